/*
 * Holds the stateless parts of synchronisation: which mode of each device kind belongs to each
 * sync class, the colour step for each class, the tick count that decides when a step runs, and a
 * millisecond clock that advances in whole 15,625 µs steps. The engine passes in the counters and
 * ticker it owns, so nothing here keeps state between calls.
 */
#include "lighting/panel/sync_steps.h"

#include <array>
#include <chrono>

#include "lighting/light_tables.h"

namespace korvane::lighting::panel {
namespace {

// Source kind's modes for classes 0–4 (Pulse, Steady, Blink, Cycle, Off).
constexpr std::array<int, kSyncClassCount> kKeyboardModes = {5, 6, 23, 4, 28};
// The row index is the class. syncClassFor looks a mode up in its kind's row and syncTargetMode
// reads a family's row back, so mouse mode 4 is Blink while keyboard mode 4 is Cycle.
constexpr std::array<int, kSyncClassCount> kMouseModes = {2, 3, 4, 1, 9};
constexpr std::array<int, kSyncClassCount> kPadModes = {2, 3, 4, 1, 8};  // pad and headset

const std::array<int, kSyncClassCount>* modesOf(LightKind kind) {
    switch (kind) {
        case LightKind::Keyboard:
            return &kKeyboardModes;
        case LightKind::Mouse:
            return &kMouseModes;
        case LightKind::MousePad:
        case LightKind::Headset:
            return &kPadModes;
        case LightKind::Unknown:
            break;
    }
    return nullptr;
}

SyncEmit colourAt(const Rgb& colour, std::uint8_t level) {
    return SyncEmit{colour.red, colour.green, colour.blue, level};
}

Rgb sourceColour(const SyncSource& source) {
    return Rgb{source.Red, source.Green, source.Blue};
}

}  // namespace

SyncSource syncSourceOf(const LightEffect& e) {
    return SyncSource{e.Light, e.Speed, e.Fx, e.MultiColor, e.Red, e.Green, e.Blue};
}

std::optional<SyncClass> syncClassFor(LightKind kind, int mode) {
    const auto* modes = modesOf(kind);
    if (modes == nullptr) {
        return std::nullopt;
    }
    // Returns the first class whose entry equals the mode. Unknown kinds and modes missing from
    // the row give nothing.
    for (std::uint8_t c = 0; c < kSyncClassCount; ++c) {
        if ((*modes)[c] == mode) {
            return static_cast<SyncClass>(c);
        }
    }
    return std::nullopt;
}

int syncTargetMode(LightFamily family, SyncClass syncClass) {
    // The modulo keeps an out-of-range class inside the tables.
    const auto c = static_cast<std::size_t>(syncClass) % kSyncClassCount;
    switch (family) {
        case LightFamily::Keyboards:
            return kKeyboardModes[c];
        case LightFamily::Mice:
            return kMouseModes[c];
        case LightFamily::MousePads:
        case LightFamily::Headsets:
            return kPadModes[c];
    }
    return kPadModes[c];
}

// Steps a counter around the range [0, limit). Going up past the end wraps to 0. Going down below
// 0 wraps the byte to a large value, which the limit check replaces with limit − inc, so with inc
// 1 a value of 0 becomes limit − 1.
std::uint8_t syncStep(bool up, unsigned limit, std::uint8_t value, std::uint8_t inc) {
    if (up) {
        const unsigned next = static_cast<unsigned>(value) + inc;
        return next >= limit ? 0 : static_cast<std::uint8_t>(next);
    }
    const auto next = static_cast<std::uint8_t>(value - inc);
    return next >= limit ? static_cast<std::uint8_t>(limit - inc) : next;
}

std::uint32_t SyncEmit::packed() const {
    // Red sits in the low byte and level in the top byte, so red 0x12 at level 0xFF packs to
    // 0xFF000012.
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16 | static_cast<std::uint32_t>(level) << 24;
}

SyncEmit runSyncStep(SyncClass syncClass, const SyncSource& source, SyncCounters& c,
                     std::uint64_t nowMs) {
    const std::uint8_t brightness = brightnessForLevel(source.Light);
    switch (syncClass) {
        case SyncClass::Pulse: {
            c.phase = syncStep(source.Fx != 0, kPulseCurveSize, c.phase, 1);
            Rgb colour = sourceColour(source);
            if (source.MultiColor != 0) {
                // The hue moves on by 16 only while the phase is 0 or 1, at the start of the
                // curve.
                if (c.phase <= 1) {
                    c.pulseHue = syncStep(true, kColourWheelSize, c.pulseHue, 16);
                }
                colour = wheelColour(c.pulseHue);
            }
            // The level scales brightness by the curve value out of 256, so brightness 200 with a
            // curve value of 128 gives 100.
            const auto level = static_cast<std::uint8_t>(
                (static_cast<unsigned>(brightness) * PulseCurve[c.phase % kPulseCurveSize]) >> 8);
            return colourAt(colour, level);
        }
        case SyncClass::Steady:
            return colourAt(sourceColour(source), brightness);
        case SyncClass::Blink: {
            // The toggle period is class 0's step ticks for this speed times 200 ms, so 3 ticks
            // flips the light every 600 ms. Each flip also moves the hue 14 steps.
            const std::uint64_t period = std::uint64_t{syncStepTicks(0, source.Speed)} * 200;
            if (nowMs - c.lastToggleMs >= period) {
                c.blinkOn = !c.blinkOn;
                c.lastToggleMs = nowMs;
                c.blinkHue = static_cast<std::uint8_t>(c.blinkHue + 14);
                if (c.blinkHue >= kColourWheelSize) {
                    c.blinkHue = 0;
                }
            }
            if (!c.blinkOn) {
                return SyncEmit{};
            }
            const Rgb colour =
                source.MultiColor != 0 ? wheelColour(c.blinkHue) : sourceColour(source);
            return colourAt(colour, brightness);
        }
        case SyncClass::Cycle:
            c.cycleHue = syncStep(true, kColourWheelSize, c.cycleHue, 1);
            return colourAt(wheelColour(c.cycleHue), brightness);
        case SyncClass::Off:
            return SyncEmit{};
    }
    return SyncEmit{};
}

std::uint8_t syncStepTicks(std::uint8_t syncClass, std::uint8_t speed) {
    if (syncClass >= kStepTicksRows || speed >= kStepTicksColumns) {
        return 0;
    }
    return StepTicks[syncClass][speed];
}

bool syncTickDue(SyncTicker& ticker, std::uint64_t nowMs, std::uint8_t syncClass,
                 std::uint8_t speed) {
    // With syncClockMs the clock moves in 15 or 16 ms steps, so passes where it has not moved are
    // skipped. Every other pass counts one tick, and a step is due once the count reaches the
    // table value, after which the count restarts at 0.
    if (nowMs - ticker.last <= 1) {
        return false;
    }
    ticker.last = nowMs;
    ++ticker.ticks;
    if (syncClass >= kSyncClassCount || ticker.ticks < syncStepTicks(syncClass, speed)) {
        return false;
    }
    ticker.ticks = 0;
    return true;
}

namespace {
constexpr std::uint64_t kSyncClockTickUs = 15625;

std::uint64_t steadyMicroseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

std::uint64_t syncClockMs() {
    // Truncates to a whole clock step before converting to milliseconds, so 1,010,000 µs is 64
    // steps and reads as 1000 ms.
    return steadyMicroseconds() / kSyncClockTickUs * kSyncClockTickUs / 1000;
}

int msUntilSyncClockMoves() {
    const std::uint64_t us = steadyMicroseconds();
    // Gives the time left to the next step, rounded up to a whole millisecond: at 1,010,000 µs,
    // 5,625 µs remain, which gives 6.
    const std::uint64_t left = kSyncClockTickUs - us % kSyncClockTickUs;
    return static_cast<int>((left + 999) / 1000);
}

}  // namespace korvane::lighting::panel
