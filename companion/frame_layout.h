// What one analysis frame of korvane-audio holds and how often it is sent
// (docs/audio-companion.md).
#pragma once

#include <cstddef>

#include "platform/ipc/audio_daemon_interface.h"

namespace korvane::companion {

inline constexpr int kFrameRate = 50;             // frames per second
inline constexpr std::size_t kWindowSize = 2048;  // analysis window, in samples (Hann)
inline constexpr int kBands = 25;
inline constexpr int kSubBins = 5;  // per band; the window reads the first four
inline constexpr std::size_t kBandValues = kBands * kSubBins;  // values 0..124 of a frame
inline constexpr std::size_t kSpectrumValues = ipc::kSpectrumValues;
inline constexpr std::size_t kColourValues = ipc::kColourValues;
inline constexpr double kLowestHz = 40.0;
inline constexpr double kHighestHz = 16000.0;

// A band value: 10 per dB above -75 dB (relative to a full-scale sine), so 0..750.
inline constexpr int kMaxBandValue = 750;
inline constexpr double kDbFloor = -75.0;
inline constexpr double kValuesPerDb = 10.0;

// The frequency at `position` bands above 40 Hz (0..25, fractions for the sub-bins): the 25
// bands divide 40 Hz..16 kHz evenly on a logarithmic scale.
double bandEdgeHz(double position);

// The band 0..24 that holds `hz`, or -1 outside 40 Hz..16 kHz.
int bandOfFrequency(double hz);

}  // namespace korvane::companion
