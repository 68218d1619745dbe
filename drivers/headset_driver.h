// The headset's command sequences and its light reports. The on-board lighting block goes over
// the command protocol (read at profile × 25, written at profile × 64, as the headset's memory
// map has it); the lights themselves are driven with 17-byte output reports to its two light
// controllers, never with the light data stream (command 0x12), which the headset does not take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "drivers/device_driver.h"
#include "lighting/light_effect.h"

namespace korvane::drivers {

namespace headset {

inline constexpr std::size_t kLightCount = 13;
// The on-board lighting block as kept: byte 0 the active profile, 1 the light mode (a code on
// the wire), 2 level, 3 speed (4 − speed on the wire), 4 direction, 5 multicolour, 6–8 colour,
// 9–20 kept as read.
inline constexpr std::size_t kBlockSize = 21;
inline constexpr std::size_t kBlockReadSize = 26;
inline constexpr std::uint16_t kReadStride = 25;
inline constexpr std::uint16_t kWriteStride = 64;
namespace block {
inline constexpr std::size_t kProfile = 0;
inline constexpr std::size_t kMode = 1;
inline constexpr std::size_t kLevel = 2;
inline constexpr std::size_t kSpeed = 3;
inline constexpr std::size_t kDirection = 4;
inline constexpr std::size_t kMultiColour = 5;
inline constexpr std::size_t kRed = 6;
inline constexpr std::size_t kGreen = 7;
inline constexpr std::size_t kBlue = 8;
}  // namespace block

inline constexpr std::size_t kReportSize = 17;
inline constexpr std::size_t kReportCount = 12;
inline constexpr std::uint8_t kReportId = 0xFF;
inline constexpr std::array<std::uint8_t, 2> kTargets = {0x22, 0x44};
// A channel value above this is sent as this.
inline constexpr std::uint8_t kChannelCap = 247;
// Lights 0–6 go in the first half of a channel, 7–12 in the second.
inline constexpr std::size_t kFirstHalf = 7;

using LightingBlock = std::array<std::uint8_t, kBlockSize>;
using LightReport = std::array<std::uint8_t, kReportSize>;
using LightReports = std::array<LightReport, kReportCount>;

// One light's channels as sent (already scaled by its alpha).
struct LightLevels {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const LightLevels&, const LightLevels&) = default;
};

// The twelve reports of one frame, in sending order: red (registers 0xAA, 0xAD), green (0xAB,
// 0xAE), blue (0xAC, 0xAF), each channel to target 0x22 (both halves) and then to 0x44. Every
// channel value is capped at kChannelCap.
LightReports buildLightReports(std::span<const LightLevels, kLightCount> lights);

}  // namespace headset

struct HeadsetOnboardRead {
    int activeProfile = 0;
    headset::LightingBlock block{};
};

class HeadsetDriver : public DeviceDriver {
  public:
    using DeviceDriver::DeviceDriver;

    // The active on-board profile p (0x05, one byte at 0), then 26 bytes at p × 25 of which the
    // first 21 are kept, byte 0 replaced by p. The block is as on the wire (code, 4 − speed).
    virtual int readOnboardSettings(HeadsetOnboardRead& out);
    // `block` (as on the wire) to on-board profile `profile`: 0x01, 0x06 with 21 bytes at
    // profile × 64, 0x02.
    virtual int writeLightingBlock(int profile, const headset::LightingBlock& block);
    // The frame's twelve output reports on the headset's interface. Returns how many the
    // headset took; the lights keep what they last got, so a lost report is only a late colour.
    virtual int sendLightReports(const headset::LightReports& reports);
};

}  // namespace korvane::drivers

namespace korvane::drivers::headset {

// The lighting record from a block as read: the mode code back to a mode through `modeForCode`
// (a code it does not know stays as it is), 4 − the speed byte; the rest of `current` stays.
lighting::LightEffect lightingFromBlock(const LightingBlock& b, const lighting::LightEffect& current,
                                        const std::function<int(int)>& modeForCode);
// The block to write: `kept` (the block last read, bytes 9–20 go back as they came) with the
// lighting, the mode as its code (`modeCode`, −1 keeps the mode number) and 4 − speed.
LightingBlock blockForWrite(const LightingBlock& kept, const lighting::LightEffect& light,
                            const std::function<int(int)>& modeCode);

}  // namespace korvane::drivers::headset
