// The keyboard's lighting preview: its fixed light tables and one renderer step per light mode,
// over a 170-entry colour frame whose entry i is the light of key position i (126–131 are the
// lights without a key; 132–169 are never lit).
//
// Operation                                  function
//   preview thread step 5 (threshold)        keyboard::stepTicks, keyboard::previewStepTicks
//   ReadOnboardSettings step 2 (reset/init)  keyboard::initialiseMode
//   preview thread step 5 (one step)         keyboard::renderStep
//   preview thread step 6 (per-key effects)  keyboard::applyPerKeyEffects
//   spectrum input (Audio input)             keyboard::storeSpectrum
//   external colour input                    keyboard::storeExternalColour
//   key pressed / released                   keyboard::setKeyState
//
// Pure logic like lighting/effect_frames.h: nothing locks, nothing sleeps, nothing allocates in
// a step. The device owns a KeyboardPreview and the frame and serialises access to them (its
// preview thread steps, the window thread stores spectrum levels and the external colour).
// Odd input is safe: a short or empty frame is painted as far as it goes, levels and speeds
// clamp, unknown modes play the step list, unknown lights are ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "devices/step_list.h"
#include "lighting/effect_frames.h"
#include "lighting/light_effect.h"
#include "profile/profile_records.h"

namespace korvane::devices::keyboard {

inline constexpr std::size_t kFrameSize = 170;
inline constexpr std::size_t kKeyPositionCount = 126;
// Lights 0–131 exist: the 126 key positions and six lights without a key.
inline constexpr std::size_t kLightCount = 132;
// An empty place in a table.
inline constexpr std::uint8_t kNoLight = 170;

inline constexpr std::size_t kMatrixColumns = 23;
inline constexpr std::size_t kMatrixRows = 6;
inline constexpr std::size_t kArrangementRows = 7;
inline constexpr std::size_t kDiagonalBandCount = 12;
inline constexpr std::size_t kDiagonalBandSize = 12;
inline constexpr std::size_t kRainSteps = 52;
inline constexpr std::size_t kRainLightsPerStep = 12;
inline constexpr std::size_t kSweepSixSteps = 20;
inline constexpr std::size_t kSweepTwoSteps = 16;
inline constexpr std::size_t kSnakePlaces = 170;
inline constexpr std::size_t kStarlightCandidateCount = 104;
inline constexpr std::size_t kFlowCurveSize = 96;
inline constexpr std::size_t kRipplePlaneCount = 4;
inline constexpr std::size_t kSpectrumBands = 25;
inline constexpr std::size_t kAudioTableCount = 3;
inline constexpr std::size_t kAudioSubModeCount = 7;
inline constexpr std::size_t kExternalColourValues = 6;

// Light modes with a meaning outside the renderers.
inline constexpr int kModeStepList = 19;
inline constexpr int kModeCustom = 20;
inline constexpr int kModeAudio = 29;
inline constexpr int kModeExternal = 30;
// Audio mode whose loudness starts ripples, and the light they start at.
inline constexpr std::uint8_t kAudioModeRipple = 2;
inline constexpr std::uint8_t kAudioRippleLight = 51;
inline constexpr std::uint32_t kLoudnessRippleSum = 71;

// stepTicks result: a step on every pass of the preview loop.
inline constexpr unsigned kEveryPass = 0;

template <std::size_t Rows>
using LightRows = std::array<std::array<std::uint8_t, kMatrixColumns>, Rows>;

// [row][column]: the lights as the keys sit; kNoLight where there is none.
extern const LightRows<kMatrixRows> LedMatrix;
// Every light once: row 0 from Pause back to Esc, down the left edge (21 … 105), along the
// bottom row and up the right edge to 119, then rows 1–4 alternating direction, and last the
// extra left column 120–124 from the top.
extern const std::array<std::uint8_t, kLightCount> SerpentineOrder;
// LedMatrix with the six lights without a key moved to a seventh row below the bottom row,
// where they sit on the keyboard.
extern const LightRows<kArrangementRows> ColumnArrangement;
// Mode 15's start point on its curve for each row of ColumnArrangement (so the rows start at
// different brightness).
extern const std::array<std::uint8_t, kArrangementRows> TwinkleStart;
// Twelve diagonal bands of eleven lights (the twelfth place empty), top-left first: the lights
// ordered along the diagonal of the keyboard drawing (22 px per column, 30 px per row).
extern const std::array<std::array<std::uint8_t, kDiagonalBandSize>, kDiagonalBandCount>
    DiagonalBands;
// Mode 24: twelve drops at a time falling down the columns, one row per step.
extern const std::array<std::array<std::uint8_t, kRainLightsPerStep>, kRainSteps> RainTable;
// Mode 14's first stage: a bar of one light per row crossing from left to right.
extern const std::array<std::array<std::uint8_t, kMatrixRows>, kSweepSixSteps> SweepSix;
// Mode 14's second stage: two lights running along the home row from both ends to the centre.
extern const std::array<std::array<std::uint8_t, 2>, kSweepTwoSteps> SweepTwo;
// Mode 21: down column 0, up column 1, … (empty cells kNoLight), then kNoLight to 170 places.
extern const std::array<std::uint8_t, kSnakePlaces> SnakeOrder;
// Mode 10: the 104 keys of a full-size ANSI keyboard, ascending.
extern const std::array<std::uint8_t, kStarlightCandidateCount> StarlightCandidates;
// Mode 2's single-colour curve: a smooth crest 32 places wide on a floor of 22.
extern const std::array<std::uint8_t, kFlowCurveSize> FlowCurve96;

struct Cell {
    std::uint8_t column = 0;
    std::uint8_t row = 0;

    friend bool operator==(const Cell&, const Cell&) = default;
};
// Where light `light` sits in LedMatrix; false for a light that has no cell.
bool cellOfLight(std::size_t light, Cell& cell);

// Key state bits.
inline constexpr std::uint8_t kKeyHeld = 0x01;
inline constexpr std::uint8_t kKeyPressPending = 0x02;  // pressed since the last step

// Everything the renderers keep between steps. Copyable; the generator is seeded by the
// caller, so a preview is repeatable.
struct KeyboardPreview {
    explicit KeyboardPreview(std::uint32_t seed = 0) : random(seed) {}

    std::uint8_t phase = 0;        // the mode's shared phase
    std::uint8_t colourIndex = 0;  // hue of new lights, basic colour of mode 27
    bool blinkOn = false;
    std::uint64_t lastBlinkMs = 0;
    std::uint32_t stepCount = 0;  // steps since the mode started
    std::uint8_t place = 0;       // snake place, rain step, mode 14's step within its stage
    std::uint8_t stage = 0;       // mode 14's stage
    std::array<std::uint8_t, kFrameSize> brightness{};
    std::array<std::uint8_t, kFrameSize> hue{};
    std::array<std::uint8_t, kFrameSize> keyState{};
    std::array<std::uint8_t, kFrameSize> counter{};
    // Two ripples, each a front plane and a reached plane (one byte per LedMatrix column, bit r
    // for row r): [0] front and [1] reached of the first, [2] and [3] of the second. A step
    // moves the front one cell in each direction onto cells not yet reached, so a point grows
    // into a diamond ring and a column into two bars moving apart.
    std::array<std::array<std::uint8_t, kMatrixColumns>, kRipplePlaneCount> ripple{};
    std::uint8_t nextRipple = 0;  // the ripple a new start takes (0 or 1)
    std::array<std::uint32_t, kSpectrumBands> spectrum{};
    // Audio sub-modes: peak rows, peak hold, centre history.
    std::array<std::array<std::uint32_t, kSpectrumBands>, kAudioTableCount> audioTables{};
    std::uint32_t loudnessSum = 0;
    // Red, green, blue and three further values, as the colour block brings them.
    std::array<std::uint32_t, kExternalColourValues> externalColour{};
    // Step list: the step playing and when it started.
    StepListPlayer list;
    std::mt19937 random;
};

// What a step reads besides the light state.
struct PreviewInputs {
    std::uint64_t nowMs = 0;  // steady clock, for the blink frames and the step list
    std::span<const profile::LedEffectStep> steps;  // the profile's step list (mode 19)
    profile::AudioLightRecord audio;                // mode 29's sub-mode and colours
};

// Preview ticks between two steps of `mode` at `speed`: 10, 8, 5, 3, 1 for speed 0–4 (a speed
// above 4 reads as 4, below 0 as 0); modes 16 and 18: 3; mode 29: 2 (a step once the count is
// above 1); mode 30: 1 at speed 0 and kEveryPass at 1–4. The thread steps when its count has
// reached the result; kEveryPass means on every pass of its loop.
unsigned stepTicks(int mode, int speed);

// The threshold in use: for a mode that plays the step list, that of the step playing (its
// mode and speed); otherwise stepTicks(mode, light.speed).
unsigned previewStepTicks(int mode, const lighting::EffectState& light,
                          const KeyboardPreview& preview,
                          std::span<const profile::LedEffectStep> steps);

// Modes 1–30 except 19 have a renderer; every other mode plays the step list.
bool hasRenderer(int mode);

// Resets the preview (phases, per-light bytes, ripple planes, audio tables, the step list
// position; the generator, key states, spectrum levels and external colour stay) and prepares
// `mode`: mode 13 seeds a ripple in column 10, 15 sets counters from TwinkleStart and hues
// 7 × column, 16 seeds a ripple in column 1, 22 sets hues (192 − 8 × column − 35 × row) mod 192
// and counters 7 × column; every other mode gets the hue ramp (33 × i) mod 192. Mode 20's
// colours are the caller's (the frame is not touched here).
void initialiseMode(int mode, KeyboardPreview& preview);

// One step of `mode` into `frame` (entries past 131 are made dark). `light` gives level, speed,
// direction, multicolour and colour. Returns frame.size().
std::size_t renderStep(int mode, const lighting::EffectState& light, KeyboardPreview& preview,
                       std::span<lighting::LedColour> frame, const PreviewInputs& inputs);

// A key went down or up. The reactive modes read it: 7 and 25 rise while held, 8 lights the key
// and 9 starts a ripple at it on the next step (a press and release between two steps still
// counts). A light outside the frame is ignored.
void setKeyState(KeyboardPreview& preview, std::size_t light, bool pressed);

// Rows spectrum level `level` lights in column i of the first audio sub-mode:
// ((600 − 600 × level / 2000) + 100) × 6 / 600, limited to 0–6.
std::uint8_t spectrumBarRows(std::uint32_t level);

// Stores up to 25 spectrum levels (missing ones read 0). In light mode 29 with audio mode 2 it
// also adds the block's loudness to the running sum and, once the sum reaches 71, clears it and
// starts a ripple at light 51; returns whether it did.
bool storeSpectrum(KeyboardPreview& preview, std::span<const std::uint32_t> levels, int lightMode,
                   std::uint8_t audioMode);

// Stores up to six values of the colour block (missing ones read 0).
void storeExternalColour(KeyboardPreview& preview, std::span<const std::uint32_t> values);

// ---- Per-key effects ----

// A light's own effect, painted over the frame after every pass. The record's SelectItem uses
// the keyboard's mode numbers: 4 colour cycling, 5 breathing, 23 flashing; 0 and any other
// value do nothing. Light, Speed, Fx, MultiColor and the colour act as for the whole keyboard.
inline constexpr std::uint8_t kPerKeyColourCycle = 4;
inline constexpr std::uint8_t kPerKeyBreathing = 5;
inline constexpr std::uint8_t kPerKeyFlashing = 23;

struct PerKeyEffect {
    std::size_t light = 0;
    lighting::LightEffect effect;
};

// The per-LED effect records the device keeps (record i belongs to light i), as a list; records
// whose SelectItem is 0 are left out.
std::vector<PerKeyEffect> perKeyEffectsFromRecords(
    std::span<const std::array<std::uint8_t, lighting::kLightEffectSize>> records);

// Paints every entry's light by the clock: breathing walks PulseCurve one place per
// SpeedStepTicks[speed] ms, colour cycling walks ColourWheel at the same pace, flashing is on for
// blinkPeriodMs(speed) and off as long. Fx 0 runs the curve and wheel backwards. Entries for
// lights outside the frame are ignored; later entries for a light paint over earlier ones.
void applyPerKeyEffects(std::span<const PerKeyEffect> effects, std::span<lighting::LedColour> frame,
                        std::uint64_t nowMs);

}  // namespace korvane::devices::keyboard
