// The keyboard's command sequences: its layout (device information, key table and LED list),
// the on-board settings blocks, the key table, the custom-light pages and the 378-byte light
// frames of the modes the program drives. Plain records in and out, result codes back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "drivers/device_driver.h"
#include "drivers/keyboard_key_table.h"
#include "drivers/keyboard_settings_block.h"

namespace korvane::drivers {

using KeyboardKeyTable = std::array<std::uint8_t, keyboard::kKeyTableSize>;
using KeyboardLedList = std::array<std::uint8_t, keyboard::kKeyTableSize>;

// What a layout read got before it ended: the device information once 0x03 answered, the key
// table and LED list once the whole read went through.
struct KeyboardLayoutRead {
    int result = device::result::kNoAnswer;
    std::optional<DeviceInformation> info;
    std::optional<KeyboardKeyTable> keyTable;
    std::optional<KeyboardLedList> ledList;
};

struct KeyboardOnboardRead {
    int activeProfile = 0;
    keyboard::KeyboardSettingsBlock block{};
};

// One custom-light page: three bytes (red, green, blue) per LED, at LED × 3.
inline constexpr std::size_t kCustomLightPageSize = 512;
// The light frame of the host-driven modes: 126 LEDs × 3 bytes.
inline constexpr std::size_t kKeyboardFrameSize = 378;

class KeyboardDriver : public DeviceDriver {
  public:
    using DeviceDriver::DeviceDriver;

    // 0x01, 0x03, block size N × 3 (N = information byte 5), 0x07 (key table), 0x1B (LED
    // list), 0x02. Nothing is sent while the channel is closed or the keyboard is out of its
    // receiver's reach.
    virtual KeyboardLayoutRead readLayout();
    // The active on-board profile p (0x05, one byte at 0), then its block (26 bytes at
    // p × 25). Through the receiver the link query must answer first.
    virtual int readOnboardSettings(KeyboardOnboardRead& out);
    // `block` to on-board profile `profile`: 0x01, 0x06 at profile × 25, 0x02.
    virtual int writeSettings(int profile, const keyboard::KeyboardSettingsBlock& block);
    // The key list onto on-board profile `profile`'s key table: 0x03 again (kept in `info`),
    // then the table planned from the copy read with the layout as N × 3 bytes with 0x01, 0x09,
    // 0x02. Only profile 0 takes a key table: any other gives -201 before anything is sent.
    virtual int writeKeyMatrix(int profile, const KeyboardKeyTable& copy,
                               const keyboard::PositionMap& positions,
                               const std::vector<profile::KeyListEntry>& keyList, int macroCount,
                               DeviceInformation& info);
    // Custom-light page `group` (0x0A reads, 0x0B writes `length` bytes at group × 512).
    virtual int readCustomLights(int group, std::span<std::uint8_t> out);
    virtual int writeCustomLights(int group, std::span<const std::uint8_t> page);
};

}  // namespace korvane::drivers
