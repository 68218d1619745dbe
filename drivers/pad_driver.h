// The mouse pad's command sequences: the device information, the on-board lighting block read
// and written back. The pad has no keys and no receiver; its channel stays in the default mode
// (24-byte payloads).
//
// The block as the pad object keeps it (`PadSettingsBlock`, 21 bytes):
//   0 first byte (after a read: the active on-board profile)   1 light mode (the mode's index;
//   its LightModeCodeList code on the wire)   2 level   3 speed (0–4; 4 − speed on the wire)
//   4 direction   5 multicolour   6–8 red, green, blue   9–20 the pad's own, written back as read
//
// Addresses: the read takes 26 bytes at p × 25, the write 21 bytes at q × 64. Both are 0 for
// profile 0, the only one the program writes; see docs/pad.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "drivers/device_driver.h"

namespace korvane::drivers {

namespace pad {
inline constexpr std::size_t kBlockSize = 21;
inline constexpr std::size_t kReadSize = 26;
inline constexpr std::uint16_t kReadStride = 25;
inline constexpr std::uint16_t kWriteStride = 64;
inline constexpr int kSlowestSpeed = 0;
inline constexpr int kFastestSpeed = 4;

namespace block {
inline constexpr std::size_t kFirstByte = 0;
inline constexpr std::size_t kLightMode = 1;
inline constexpr std::size_t kLevel = 2;
inline constexpr std::size_t kSpeed = 3;
inline constexpr std::size_t kDirection = 4;
inline constexpr std::size_t kMultiColour = 5;
inline constexpr std::size_t kRed = 6;
inline constexpr std::size_t kGreen = 7;
inline constexpr std::size_t kBlue = 8;
inline constexpr std::size_t kPadOwnFirst = 9;
}  // namespace block

using PadSettingsBlock = std::array<std::uint8_t, kBlockSize>;

// The object's form of a block read from the pad: byte 1 becomes the first mode whose code in
// `modeCodes` equals it (unchanged when none does), byte 3 becomes 4 − byte 3 (0 above 4).
PadSettingsBlock blockFromWire(std::span<const std::uint8_t> wire,
                               std::span<const int> modeCodes);
// The bytes the pad is sent: byte 1 the code of the stored mode (the mode itself when the list
// has none), byte 3 4 − speed (a speed above 4 goes as 0, the fastest).
PadSettingsBlock blockToWire(const PadSettingsBlock& block, std::span<const int> modeCodes);
}  // namespace pad

struct PadOnboardRead {
    int activeProfile = 0;
    pad::PadSettingsBlock block{};  // in the object's form
};

class PadDriver : public DeviceDriver {
  public:
    using DeviceDriver::DeviceDriver;

    // 0x01, 0x03, 0x02, each sent whatever the one before it answered; `out` takes the
    // information when 0x03 answered. The first failure's result; 0 with nothing sent while
    // the channel is closed.
    virtual int readDeviceInfo(DeviceInformation& out);
    // 0x05 one byte at 0 (the active profile p), then 0x05 26 bytes at p × 25, the first 21
    // kept in the object's form with p in byte 0. `out` changes only when both answered.
    virtual int readOnboardSettings(std::span<const int> modeCodes, PadOnboardRead& out);
    // `block` (object form) to on-board profile `profile`: 0x01, 0x06 21 bytes at profile × 64,
    // 0x02, each sent whatever the one before it answered. The first failure's result (-201 for
    // a profile whose address does not fit, nothing sent); 0 with nothing sent while closed.
    virtual int writeSettings(int profile, const pad::PadSettingsBlock& block,
                              std::span<const int> modeCodes);
};

}  // namespace korvane::drivers
