// The headset's command sequences and its light reports. The on-board lighting block goes over
// the command protocol as the pad's does (read at profile × 25, written at profile × 64); the
// lights themselves are driven with 17-byte output reports to its two light
// controllers, never with the light data stream (command 0x12), which the headset does not take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "drivers/lighting_block.h"

namespace korvane::drivers {

namespace headset {

inline constexpr std::size_t kLightCount = 13;
inline constexpr std::size_t kReportSize = 17;
inline constexpr std::size_t kReportCount = 12;
inline constexpr std::uint8_t kReportId = 0xFF;
inline constexpr std::array<std::uint8_t, 2> kTargets = {0x22, 0x44};
// A channel value above this is sent as this.
inline constexpr std::uint8_t kChannelCap = 247;
// Lights 0–6 go in the first half of a channel, 7–12 in the second.
inline constexpr std::size_t kFirstHalf = 7;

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

// The on-board lighting block is the pad's (drivers/lighting_block.h).
class HeadsetDriver : public LightingBlockDriver {
  public:
    using LightingBlockDriver::LightingBlockDriver;

    // The frame's twelve output reports on the headset's interface. Returns how many the
    // headset took; the lights keep what they last got, so a lost report is only a late colour.
    virtual int sendLightReports(const headset::LightReports& reports);
};

}  // namespace korvane::drivers

