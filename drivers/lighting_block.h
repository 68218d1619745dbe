// The on-board lighting block the mouse pad and the headset share, and the driver part that
// reads and writes it.
//
// The block as a device object keeps it (21 bytes):
//   0 first byte (after a read: the active on-board profile)   1 light mode (the mode's index;
//   its LightModeCodeList code on the wire)   2 level   3 speed (0–4; 4 − speed on the wire)
//   4 direction   5 multicolour   6–8 red, green, blue   9–20 the device's own, written back as
//   read
//
// Addresses: the read takes 26 bytes at p × 25, the write 21 bytes at q × 64. Both are 0 for
// profile 0, the only one the program writes; see docs/pad.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "drivers/device_driver.h"
#include "lighting/light_effect.h"

namespace korvane::drivers {

namespace lightblock {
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
inline constexpr std::size_t kDeviceOwnFirst = 9;
}  // namespace block

using LightingBlock = std::array<std::uint8_t, kBlockSize>;

// The object's form of a block read from the device: byte 1 becomes the first mode whose code
// in `modeCodes` equals it (unchanged when none does), byte 3 becomes 4 − byte 3 (0 above 4).
LightingBlock blockFromWire(std::span<const std::uint8_t> wire, std::span<const int> modeCodes);
// The bytes the device is sent: byte 1 the code of the stored mode (the mode itself when the
// list has none), byte 3 4 − speed (a speed above 4 goes as 0, the fastest).
LightingBlock blockToWire(const LightingBlock& block, std::span<const int> modeCodes);
// Bytes 1–8 of the object's form from a lighting record, and back (the rest of `current`
// stays).
void lightingIntoBlock(LightingBlock& block, const lighting::LightEffect& light);
lighting::LightEffect lightingFromBlock(const LightingBlock& block, lighting::LightEffect current);
}  // namespace lightblock

struct LightingBlockRead {
    int activeProfile = 0;
    lightblock::LightingBlock block{};  // in the object's form
};

class LightingBlockDriver : public DeviceDriver {
  public:
    using DeviceDriver::DeviceDriver;

    // 0x05 one byte at 0 (the active profile p), then 0x05 26 bytes at p × 25, the first 21
    // kept in the object's form with p in byte 0. `out` changes only when both answered.
    virtual int readOnboardSettings(std::span<const int> modeCodes, LightingBlockRead& out);
    // `block` (object form) to on-board profile `profile`: 0x01, 0x06 21 bytes at profile × 64,
    // 0x02, each sent whatever the one before it answered. The first failure's result (-201 for
    // a profile whose address does not fit, nothing sent); 0 with nothing sent while closed.
    virtual int writeSettings(int profile, const lightblock::LightingBlock& block,
                              std::span<const int> modeCodes);

  protected:
    // The first result that is not success, else success.
    static int firstFailure(std::initializer_list<int> results);
};

}  // namespace korvane::drivers
