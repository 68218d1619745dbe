// The mouse's command sequences: its layout (device information and key table), the on-board
// settings blocks, the key table, the macro and recoil images. Plain records in and out
// (drivers/mouse_settings_block.h, drivers/mouse_key_table.h), result codes back; what the
// records mean for a profile is the device object's business (devices/mouse_device.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "drivers/device_driver.h"
#include "drivers/mouse_key_table.h"
#include "drivers/mouse_settings_block.h"

namespace korvane::drivers {

using MouseKeyTable = std::array<std::uint8_t, mouse::kKeyTableSize>;

// What a layout read got before it ended: the device information once 0x03 answered, the key
// table once the whole read (0x07 and the closing 0x02 before it) went through.
struct MouseLayoutRead {
    int result = device::result::kNoAnswer;
    std::optional<DeviceInformation> info;
    std::optional<MouseKeyTable> keyTable;
};

struct MouseOnboardRead {
    int activeProfile = 0;
    mouse::MouseSettingsBlock block{};
};

class MouseDriver : public DeviceDriver {
  public:
    using DeviceDriver::DeviceDriver;

    // 0x01, 0x03, block size N × 3 (N = information byte 5), 0x07, 0x02. Nothing is sent while
    // the channel is closed or the mouse is out of the receiver's reach.
    virtual MouseLayoutRead readLayout();
    // The active on-board profile p (0x05, one byte at 0), then its block (71 bytes at
    // p × 128). Through the receiver the link query must answer first.
    virtual int readOnboardSettings(MouseOnboardRead& out);
    // On-board profile `profile`'s block as the mouse holds it (0x05, 71 bytes at profile ×
    // 128), under the guard.
    virtual int readSettingsBlock(int profile, mouse::MouseSettingsBlock& out);
    // The first 66 bytes of `block` to on-board profile `profile`: 0x01, 0x06, 0x02. The guard
    // runs once, when the channel is open.
    virtual int writeSettings(int profile, const mouse::MouseSettingsBlock& block);
    // The key list onto on-board profile `profile`'s key table: 0x03 again (its answer, kept in
    // `info`, gives the number of buttons N), then the table planned from the copy read with the
    // layout (mouse::planKeyMatrix) as N × 3 bytes with 0x01, 0x09, 0x02. Only profile 0 takes
    // a key table: any other gives -201 before anything is sent.
    virtual int writeKeyMatrix(int profile, const MouseKeyTable& copy,
                               const mouse::PositionMap& positions,
                               const std::vector<profile::KeyListEntry>& keyList, int macroCount,
                               DeviceInformation& info);
    // 0x01, 0x17 with the image in 56-byte packets, 0x02, each behind the guard.
    virtual int writeShootData(std::span<const std::uint8_t> image);
};

}  // namespace korvane::drivers
