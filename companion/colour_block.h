// The six values of a colour block: red, green, blue (the style colour scaled by loudness
// and the gains of codes 6/7/8), then bass, mid and treble energy, each 0..255.
#pragma once

#include <array>
#include <cstdint>

#include "companion/frame_layout.h"

namespace korvane::companion {

struct ColourSettings {
    std::array<int, 3> styleLevels{9, 9, 9};  // SetStyleColour, 0..9 each; white until set
    std::array<int, 3> gains{255, 255, 255};  // codes 6, 7, 8; 255 = unity
};

// A style level 0..9 as a colour component: level x 28, with 9 as full 255.
int styleLevelToComponent(int level);

// The energy ranges of values 3..5.
inline constexpr double kBassHighHz = 250.0;
inline constexpr double kTrebleLowHz = 4000.0;
// Energy in dB (relative to a full-scale sine) as 0..255: -60 dB and below is 0, 0 dB is 255.
std::uint32_t energyToComponent(double db);

// Loudness (RMS in dB relative to a full-scale sine) as 0..1: -50 dB is 0, 0 dB is 1.
double loudnessFromDb(double db);

// `loudness` 0..1 (clamped); bands: bass, mid, treble already 0..255.
std::array<std::uint32_t, kColourValues> colourBlock(const ColourSettings& settings,
                                                     double loudness,
                                                     const std::array<std::uint32_t, 3>& bands);

}  // namespace korvane::companion
