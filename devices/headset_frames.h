// The headset's lighting preview as pure functions over its 13 lights: the mode table, the
// running-light patterns of modes 6 and 7 and the step list the other modes play.
//
//   0  colour wave: multicolour lights take wheel places 16 apart; one colour breathes along
//      the lights, 3 places of the 96-step curve apart
//   1  colour cycle, 2 breathing, 3 static, 4 flashing: the shared frames
//   6  running lights over 23 places (one light runs round, then a pause of 10 steps)
//   7  running lights over 8 places (two lights chase each other)
//   8  off
//   any other mode plays the profile's step list: each step shows its own mode (0–8) with its
//   level, speed, direction and colour for its Time in milliseconds.
//
// The caller serialises access to the state and the frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/step_list.h"
#include "lighting/effect_frames.h"
#include "profile/profile_records.h"

namespace korvane::devices::headset {

inline constexpr std::size_t kLightCount = 13;
inline constexpr int kModeWave = 0;
inline constexpr int kModeRunningLong = 6;
inline constexpr int kModeRunningShort = 7;
inline constexpr int kModeOff = 8;
inline constexpr std::size_t kLongPatternPlaces = 23;
inline constexpr std::size_t kShortPatternPlaces = 8;
// Wave spacing between neighbouring lights.
inline constexpr std::size_t kWaveHueSpacing = 16;
inline constexpr std::size_t kWaveCurveSpacing = 3;

struct HeadsetPreview {
    std::uint8_t phase = 0;
    std::uint8_t colourIndex = 0;
    bool blinkOn = false;
    std::uint64_t lastBlinkMs = 0;
    // Running lights: the pattern's turn and the steps since the mode started.
    std::uint8_t place = 0;
    std::uint32_t stepCount = 0;
    std::array<std::uint8_t, kLightCount> brightness{};
    // Step list: the step playing and when it started.
    StepListPlayer list;
};

// Passes of the preview loop between two steps at `speed` (0–4; outside clamps): 28, 23, 18,
// 13, 7.
unsigned stepPasses(int speed);
// The threshold in use: the playing step's speed while the step list plays.
unsigned previewStepPasses(int mode, const lighting::EffectState& light,
                           const HeadsetPreview& preview,
                           std::span<const profile::LedEffectStep> steps);
// Modes 0–8 except 5 have a renderer of their own.
bool hasRenderer(int mode);
// Clears phases, brightness and the step list position.
void initialiseMode(HeadsetPreview& preview);
// Whether light `light` is marked in the running pattern of `mode` (6 or 7) at turn `place`.
bool patternMarked(int mode, std::size_t light, std::uint8_t place);
// One step of `mode` into `frame` (13 entries; more are left alone). Returns the entries painted.
std::size_t renderStep(int mode, const lighting::EffectState& light, HeadsetPreview& preview,
                       std::span<lighting::LedColour> frame, std::uint64_t nowMs,
                       std::span<const profile::LedEffectStep> steps);

}  // namespace korvane::devices::headset
