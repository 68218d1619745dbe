// One step of the keyboard's lighting preview per light mode, over the full 170-entry frame,
// and the per-key effects painted after every pass of the preview loop. The preview thread runs
// a step every 1 to 10 ticks and the per-key effects on every pass, so these bound its CPU use.

#include <benchmark/benchmark.h>

#include <vector>

#include "devices/keyboard_frames.h"

namespace {

using namespace korvane;
using devices::keyboard::KeyboardPreview;

lighting::EffectState busyLight(int mode) {
    lighting::EffectState light;
    light.effect = static_cast<std::uint8_t>(mode);
    light.level = 5;
    light.speed = 2;
    light.direction = 1;
    light.multiColour = 1;
    light.colour = lighting::Rgb{200, 100, 50};
    return light;
}

std::vector<std::uint32_t> spectrum(std::uint32_t at) {
    std::vector<std::uint32_t> levels(devices::keyboard::kSpectrumBands);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i] = static_cast<std::uint32_t>((at * 37 + i * 211) % 2400);
    }
    return levels;
}

// Keeps the modes that react to something busy: keys go down in the reactive modes, spectrum
// levels arrive in the audio mode, as often as the device would pass them on.
void feed(int mode, std::uint8_t audioMode, std::uint64_t step, KeyboardPreview& preview) {
    if (mode == 7 || mode == 8 || mode == 9 || mode == 25) {
        if (step % 8 == 0) {
            const std::size_t light = (step / 8 * 29) % devices::keyboard::kKeyPositionCount;
            devices::keyboard::setKeyState(preview, light, true);
            devices::keyboard::setKeyState(preview, light, false);
        }
    } else if (mode == devices::keyboard::kModeAudio && step % 3 == 0) {
        const auto levels = spectrum(static_cast<std::uint32_t>(step));
        devices::keyboard::storeSpectrum(preview, levels, mode, audioMode);
    }
}

void runSteps(benchmark::State& state, int mode, std::uint8_t audioMode) {
    KeyboardPreview preview(1);
    devices::keyboard::initialiseMode(mode, preview);
    std::vector<lighting::LedColour> frame(devices::keyboard::kFrameSize);
    const std::vector<profile::LedEffectStep> steps = {
        {1, 5, 2, 1, 1, 0, 0, 0, 40, 0},
        {9, 5, 2, 1, 1, 0, 0, 0, 40, 0},
        {24, 5, 2, 1, 1, 0, 0, 0, 40, 0},
    };
    devices::keyboard::PreviewInputs inputs;
    inputs.steps = steps;
    inputs.audio.AudioMode = audioMode;
    inputs.audio.FgColorG = 200;
    inputs.audio.BkColorB = 80;
    const lighting::EffectState light = busyLight(mode);
    std::uint64_t step = 0;
    for (auto _ : state) {
        feed(mode, audioMode, step, preview);
        inputs.nowMs = step * 2;
        devices::keyboard::renderStep(mode, light, preview, frame, inputs);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        ++step;
    }
}

void BM_KeyboardStep(benchmark::State& state) {
    runSteps(state, static_cast<int>(state.range(0)), 0);
}
BENCHMARK(BM_KeyboardStep)->DenseRange(1, 30)->ArgName("mode")->Unit(benchmark::kNanosecond);

// Mode 29 by its audio sub-mode.
void BM_KeyboardAudioStep(benchmark::State& state) {
    runSteps(state, devices::keyboard::kModeAudio, static_cast<std::uint8_t>(state.range(0)));
}
BENCHMARK(BM_KeyboardAudioStep)->DenseRange(0, 6)->ArgName("audio")->Unit(benchmark::kNanosecond);

// Every light with its own effect: the worst the per-key list can be.
void BM_KeyboardPerKeyEffects(benchmark::State& state) {
    std::vector<devices::keyboard::PerKeyEffect> effects;
    const std::uint8_t kinds[] = {devices::keyboard::kPerKeyBreathing,
                                  devices::keyboard::kPerKeyColourCycle,
                                  devices::keyboard::kPerKeyFlashing};
    for (std::size_t l = 0; l < devices::keyboard::kFrameSize; ++l) {
        lighting::LightEffect e;
        e.SelectItem = kinds[l % 3];
        e.Light = 5;
        e.Speed = static_cast<std::uint8_t>(l % 5);
        e.Fx = static_cast<std::uint8_t>(l % 2);
        e.MultiColor = static_cast<std::uint8_t>(l % 2);
        e.Red = 255;
        effects.push_back({l, e});
    }
    std::vector<lighting::LedColour> frame(devices::keyboard::kFrameSize);
    std::uint64_t now = 0;
    for (auto _ : state) {
        devices::keyboard::applyPerKeyEffects(effects, frame, now++);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeyboardPerKeyEffects)->Unit(benchmark::kNanosecond);

// Spectrum levels arriving in audio mode 2 (with the loudness sum).
void BM_KeyboardStoreSpectrum(benchmark::State& state) {
    KeyboardPreview preview(1);
    const auto levels = spectrum(5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(devices::keyboard::storeSpectrum(
            preview, levels, devices::keyboard::kModeAudio, devices::keyboard::kAudioModeRipple));
    }
}
BENCHMARK(BM_KeyboardStoreSpectrum)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
