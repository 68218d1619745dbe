// A profile's light-step list played by time: each step shows its own mode, level, speed,
// direction and colour for its Time in milliseconds, then the next, round again after the last.
// The mouse, the pad and the headset play it in their custom modes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lighting/effect_frames.h"
#include "profile/profile_records.h"

namespace korvane::devices {

struct StepListPlayer {
    std::size_t step = 0;
    std::uint64_t startMs = 0;
    bool started = false;

    void reset() { *this = {}; }

    // The step playing at `nowMs` (nullptr for an empty list); `entered` tells whether a step
    // began with this call (the first one included).
    const profile::LedEffectStep* advance(std::span<const profile::LedEffectStep> steps,
                                          std::uint64_t nowMs, bool* entered = nullptr) {
        if (entered != nullptr) *entered = false;
        if (steps.empty()) {
            return nullptr;
        }
        if (!started || step >= steps.size()) {
            step = 0;
            startMs = nowMs;
            started = true;
            if (entered != nullptr) *entered = true;
        } else if (nowMs - startMs >=
                   static_cast<std::uint64_t>(std::max(steps[step].Time, std::int32_t{0}))) {
            step = (step + 1) % steps.size();
            startMs = nowMs;
            if (entered != nullptr) *entered = true;
        }
        return &steps[step];
    }
};

// The step's mode, level, speed, direction, multicolour and colour into `state`.
inline void applyStep(lighting::EffectState& state, const profile::LedEffectStep& step) {
    state.effect = step.LEDREGMode;
    state.level = step.LEDBrightness;
    state.speed = step.LEDSpeed;
    state.direction = step.LEDDirection;
    state.multiColour = step.LEDMultiColor;
    state.colour = lighting::Rgb{step.red, step.green, step.blue};
}

}  // namespace korvane::devices
