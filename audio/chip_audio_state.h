// What the headset does with the chip once its endpoints are chosen: give every property it
// relies on a value, and read the settings the chip holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "audio/audio_endpoints.h"

namespace korvane::audio {

// For each property the headset uses: read it, and write its default (0) when the read fails,
// so the chip never runs on an undefined value. Playback: the surround effect, the equaliser
// switch and ten bands, the room effect; recording: noise reduction, the microphone and
// monitoring volumes and switches, the voice changer. Endpoints not chosen are skipped.
void ProbeAndDefault(AudioChipLibrary& chip, const ChosenEndpoints& chosen);

// The settings as the chip holds them. Empty where the read failed (or was not made): the
// profile keeps its value there.
struct ChipAudioState {
    std::optional<std::int32_t> micInSelect;       // 1 = microphone on (not muted)
    std::optional<std::int32_t> micInValue;        // 0–100
    std::optional<std::int32_t> micMoniterSelect;  // 1 = monitoring on
    std::optional<std::int32_t> micMoniterValue;   // 0–100
    std::optional<std::int32_t> magicEnable;       // read only when the voice changer exists
    std::optional<std::int32_t> magicType;         // 1–4
    // The raw volume ranges and values, and the equaliser bands, as the chip answers them.
    std::optional<double> maxVol, minVol, volStep, aaMaxVol, aaMinVol, aaVolStep;
    std::optional<double> volume, aaVolume;
    std::array<std::optional<std::int32_t>, 10> eqBands{};
};

ChipAudioState ReadChipAudioState(AudioChipLibrary& chip, const ChosenEndpoints& chosen);

}  // namespace korvane::audio
