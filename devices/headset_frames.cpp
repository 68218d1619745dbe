/*
 * Renders one step of the headset's lighting preview into the first 13 entries of a frame.
 * renderStep either hands the mode to its own renderer (renderOwn) or plays the profile's step
 * list, which shows each step through renderOwn with that step's settings. The shared frame
 * functions keep their phases in an EffectState, so withPreviewPhases copies the phases held in
 * HeadsetPreview in before each call and back out after it. The running-light modes keep their own
 * place, step count and per-light brightness in the same HeadsetPreview. The caller holds that
 * state between calls, and initialiseMode or a new list step clears it.
 */
#include "devices/headset_frames.h"

#include <algorithm>

#include "lighting/light_tables.h"
#include "lighting/reactive.h"

namespace korvane::devices::headset {

using lighting::EffectState;
using lighting::LedColour;

namespace {

// Indexed by speed 0–4 after stepPasses clamps it, so a higher speed means fewer loop passes
// between steps: speed 0 waits 28 passes, speed 4 waits 7.
constexpr std::array<unsigned, lighting::kSpeedCount> kStepPasses = {28, 23, 18, 13, 7};

// Fade of the running lights: the reactive frames' fade of their ordinary modes.
constexpr int kRunningFadeMode = 1;

// Each call moves phase one place along the colour wheel or the breathing curve, in the direction
// set by s.direction. With multicolour, light i takes wheel entry phase+16·i: at phase 5, light 2
// takes entry 37 modulo the wheel size. With one colour, every light keeps s.colour and only its
// alpha changes, scaled by the curve value at phase+3·i.
void frameWave(EffectState& s, std::span<LedColour> frame) {
    const std::uint8_t brightness = lighting::brightnessForLevel(s.level);
    const bool forward = s.direction != 0;
    if (s.multiColour != 0) {
        s.phase = lighting::stepPhase(s.phase, lighting::kColourWheelSize, forward);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const lighting::Rgb& rgb =
                lighting::ColourWheel[(s.phase + kWaveHueSpacing * i) % lighting::kColourWheelSize];
            frame[i] = LedColour{rgb.red, rgb.green, rgb.blue, brightness};
        }
        return;
    }
    s.phase = lighting::stepPhase(s.phase, lighting::kBreathingCurve96Size, forward);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const std::uint8_t curve =
            lighting::BreathingCurve96[(s.phase + kWaveCurveSpacing * i) % lighting::kBreathingCurve96Size];
        frame[i] = LedColour{s.colour.red, s.colour.green, s.colour.blue,
                             lighting::scaleByte(brightness, curve)};
    }
}

// Mode 6 uses the 23-place pattern; every other mode, mode 7 included, uses 8 places.
std::size_t patternPlaces(int mode) {
    return mode == kModeRunningLong ? kLongPatternPlaces : kShortPatternPlaces;
}

// The pattern sets its marked lights to full 255 and moves one place only when stepCount is even,
// so it advances every second call while the fade runs on every call and leaves a trail behind it.
// Place wraps in both directions: forward from 22 of 23 gives 0, and backward from 0 gives
// places−1. Each light's stored brightness, scaled by the level, becomes its alpha and then fades
// for the next call. Multicolour lights take wheel entries 12 apart.
void frameRunning(int mode, const EffectState& s, HeadsetPreview& p, std::span<LedColour> frame) {
    const std::size_t places = patternPlaces(mode);
    if (p.stepCount % 2 == 0) {
        for (std::size_t i = 0; i < frame.size() && i < p.brightness.size(); ++i) {
            if (patternMarked(mode, i, p.place)) {
                p.brightness[i] = 255;
            }
        }
        // Direction set: the pattern runs towards the higher lights.
        p.place = s.direction != 0 ? static_cast<std::uint8_t>((p.place + 1) % places)
                                   : static_cast<std::uint8_t>((p.place + places - 1) % places);
    }
    ++p.stepCount;
    p.phase = lighting::stepPhase(p.phase, lighting::kColourWheelSize, true);
    const std::uint8_t brightness = lighting::brightnessForLevel(s.level);
    for (std::size_t i = 0; i < frame.size() && i < p.brightness.size(); ++i) {
        const lighting::Rgb rgb =
            s.multiColour != 0
                ? lighting::ColourWheel[(p.phase + 12 * i) % lighting::kColourWheelSize]
                : s.colour;
        frame[i] = LedColour{rgb.red, rgb.green, rgb.blue,
                             lighting::scaleByte(brightness, p.brightness[i])};
        p.brightness[i] = lighting::fadeStep(p.brightness[i], kRunningFadeMode);
    }
}

// The shared frames keep their phases in the effect state; the preview keeps them across steps.
template <typename Frame>
void withPreviewPhases(const EffectState& light, HeadsetPreview& p, Frame&& frame) {
    // The work is done on a copy, so the caller's light stays unchanged; only the four phase
    // fields are written back into the preview.
    EffectState s = light;
    s.phase = p.phase;
    s.colourIndex = p.colourIndex;
    s.blinkOn = p.blinkOn;
    s.lastBlinkMs = p.lastBlinkMs;
    frame(s);
    p.phase = s.phase;
    p.colourIndex = s.colourIndex;
    p.blinkOn = s.blinkOn;
    p.lastBlinkMs = s.lastBlinkMs;
}

// Modes 1, 2 and 4 use the shared frames with the preview's phases. Static mode 3 needs no phase.
// Modes 6 and 7 use the running lights. Mode 8, and any mode not listed, falls to the off frame.
void renderOwn(int mode, const EffectState& light, HeadsetPreview& p, std::span<LedColour> frame,
               std::uint64_t nowMs) {
    switch (mode) {
        case kModeWave:
            withPreviewPhases(light, p, [&](EffectState& s) { frameWave(s, frame); });
            break;
        case 1:
            withPreviewPhases(light, p, [&](EffectState& s) { lighting::frameWheel(s, frame); });
            break;
        case 2:
            withPreviewPhases(light, p, [&](EffectState& s) { lighting::framePulseWheel(s, frame); });
            break;
        case 3:
            lighting::frameStatic(light, frame);
            break;
        case 4:
            withPreviewPhases(light, p,
                              [&](EffectState& s) { lighting::frameBlinkWheel(s, frame, nowMs); });
            break;
        case kModeRunningLong:
        case kModeRunningShort:
            frameRunning(mode, light, p, frame);
            break;
        default:
            lighting::frameOff(frame);
            break;
    }
}

// Clears the work state but not the step-list position, so a new list step starts its effect from
// the beginning while the list keeps its place.
void resetWork(HeadsetPreview& p) {
    p.phase = 0;
    p.colourIndex = 0;
    p.blinkOn = false;
    p.lastBlinkMs = 0;
    p.place = 0;
    p.stepCount = 0;
    p.brightness.fill(0);
}

// The list player returns the step due at nowMs and sets entered when a new step began; the reset
// that follows restarts that step's effect. A step whose mode has no renderer shows off instead of
// playing another list. The step's settings go onto a copy of the light through applyStep.
void renderStepList(const EffectState& light, HeadsetPreview& p, std::span<LedColour> frame,
                    std::uint64_t nowMs, std::span<const profile::LedEffectStep> steps) {
    if (steps.empty()) {
        lighting::frameOff(frame);
        return;
    }
    bool entered = false;
    const profile::LedEffectStep& step = *p.list.advance(steps, nowMs, &entered);
    if (entered) {
        resetWork(p);
    }
    if (!hasRenderer(step.LEDREGMode)) {
        lighting::frameOff(frame);
        return;
    }
    EffectState s = light;
    applyStep(s, step);
    renderOwn(step.LEDREGMode, s, p, frame, nowMs);
}

}  // namespace

// Speeds outside 0–4 are clamped: −3 gives 28 passes and 9 gives 7.
unsigned stepPasses(int speed) {
    return kStepPasses[static_cast<std::size_t>(std::clamp(speed, 0, 4))];
}

// While a step list plays, the threshold follows the step now playing. Its index is capped at the
// last step, so a position past the end still reads a valid step.
unsigned previewStepPasses(int mode, const EffectState& light, const HeadsetPreview& preview,
                           std::span<const profile::LedEffectStep> steps) {
    if (hasRenderer(mode) || steps.empty()) {
        return stepPasses(light.speed);
    }
    return stepPasses(steps[std::min(preview.list.step, steps.size() - 1)].LEDSpeed);
}

// Mode 8 counts as having a renderer, because that renderer is the off frame.
bool hasRenderer(int mode) {
    return mode >= 0 && mode <= kModeOff && mode != 5;
}

void initialiseMode(HeadsetPreview& preview) {
    resetWork(preview);
    preview.list.reset();
}

// `at` is the light's distance from the current place, taken modulo the places. Mode 7 at place 3:
// lights 3 and 11 give 0 and light 7 gives 4, so all three are marked. Mode 6 marks only the light
// equal to the place, so places 13–22 mark no light, which is the pause.
bool patternMarked(int mode, std::size_t light, std::uint8_t place) {
    const std::size_t places = patternPlaces(mode);
    const std::size_t at = (light + places - place % places) % places;
    // Mode 6: one light runs, the 10 places beyond the lights are the pause; mode 7: two lights
    // four places apart.
    return mode == kModeRunningLong ? at == 0 : at % 4 == 0;
}

// Only the first 13 entries are painted, or fewer when the frame is shorter; the returned count
// tells the caller how many entries hold new colours.
std::size_t renderStep(int mode, const EffectState& light, HeadsetPreview& preview,
                       std::span<LedColour> frame, std::uint64_t nowMs,
                       std::span<const profile::LedEffectStep> steps) {
    const std::span<LedColour> lights = frame.first(std::min(frame.size(), kLightCount));
    if (hasRenderer(mode)) {
        renderOwn(mode, light, preview, lights, nowMs);
    } else {
        renderStepList(light, preview, lights, nowMs, steps);
    }
    return lights.size();
}

}  // namespace korvane::devices::headset
