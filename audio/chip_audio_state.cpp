/*
 * Gives the headset's chip properties a value and reads the settings back, using the typed reads
 * and writes of audio_endpoints. ProbeAndDefault walks the properties of each chosen endpoint
 * through probe. ReadChipAudioState turns raw reads into profile values through readInteger,
 * switchOn and level, and leaves a field empty whenever its read fails.
 */
#include "audio/chip_audio_state.h"

#include <cmath>
#include <string>

namespace korvane::audio {
namespace {

void probe(AudioChipLibrary& chip, const Endpoint& endpoint, std::string_view property,
           bool scalar = false) {
    // A property that reads at all is left as it is; only a failed read leads to a write, whose
    // result is not checked.
    if (ReadText(chip, endpoint, property)) {
        return;
    }
    // Scalar volumes take a float 0, all other properties an integer 0.
    if (scalar) {
        WriteFloat(chip, endpoint, property, 0.0F);
    } else {
        WriteInteger(chip, endpoint, property, 0);
    }
}

std::optional<std::int32_t> readInteger(AudioChipLibrary& chip, const Endpoint& endpoint,
                                        std::string_view property) {
    auto number = ReadNumber(chip, endpoint, property);
    // Values outside the int32 range are refused before the cast, which could not hold them; the
    // rest are truncated toward zero, so "-3.7" gives -3.
    if (!number || std::abs(*number) > 2147483647.0) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(std::trunc(*number));
}

std::optional<std::int32_t> switchOn(std::optional<std::int32_t> muted) {
    // The chip answers muted, the profile wants on: 0 becomes 1, any other value 0, and a failed
    // read stays empty.
    return muted ? std::optional<std::int32_t>(*muted == 0 ? 1 : 0) : std::nullopt;
}

std::optional<std::int32_t> level(AudioChipLibrary& chip, const Endpoint& endpoint,
                                  std::string_view property) {
    auto scalar = ReadNumber(chip, endpoint, property);
    return scalar ? std::optional<std::int32_t>(LevelFromScalar(*scalar)) : std::nullopt;
}

}  // namespace

void ProbeAndDefault(AudioChipLibrary& chip, const ChosenEndpoints& chosen) {
    if (chosen.playback) {
        const Endpoint& p = *chosen.playback;
        // One probe stands for the whole surround group.
        probe(chip, p, "VirtualSurroundEffectControl");
        probe(chip, p, "Enable_EQ_GFX");
        for (int band = 1; band <= 10; ++band) {
            // Band names count from 1: EQ_Slider1 to EQ_Slider10.
            probe(chip, p, "EQ_Slider" + std::to_string(band));
        }
        probe(chip, p, "Enable_RFX_GFX");
        probe(chip, p, "RFX_ENVIRONMENT");
        probe(chip, p, "RFX_ROOMSIZE");
    }
    if (chosen.recording) {
        const Endpoint& r = *chosen.recording;
        probe(chip, r, "Enable_ENC_LFX");
        probe(chip, r, "VolumeControl");
        probe(chip, r, "MuteControl");
        probe(chip, r, "VolumeScalarControl", true);
        probe(chip, r, "AAVolumeControl");
        probe(chip, r, "AAMuteControl");
        probe(chip, r, "AAVolumeScalarControl", true);
        probe(chip, r, "Enable_MAGICVOICE");
        probe(chip, r, "MagicVoice_Selection");
    }
}

ChipAudioState ReadChipAudioState(AudioChipLibrary& chip, const ChosenEndpoints& chosen) {
    ChipAudioState state;
    if (chosen.recording) {
        const Endpoint& r = *chosen.recording;
        state.micInSelect = switchOn(readInteger(chip, r, "MuteControl"));
        state.micInValue = level(chip, r, "VolumeScalarControl");
        state.micMoniterSelect = switchOn(readInteger(chip, r, "AAMuteControl"));
        state.micMoniterValue = level(chip, r, "AAVolumeScalarControl");
        // Feature word 0 is item 0 of the endpoint's GetSupportFeature list; without the voice
        // changer bit, magicEnable stays empty.
        if ((chosen.recordingFeatures[0] & audiochip::kFeatureMagicVoice) != 0) {
            state.magicEnable = readInteger(chip, r, "Enable_MAGICVOICE");
        }
        // Selections 0–3 map to types 1–4; any other value leaves magicType empty.
        if (auto selection = readInteger(chip, r, "MagicVoice_Selection");
            selection && *selection >= 0 && *selection <= 3) {
            state.magicType = *selection + 1;
        }
        state.maxVol = ReadNumber(chip, r, "GetMaxVol");
        state.minVol = ReadNumber(chip, r, "GetMinVol");
        state.volStep = ReadNumber(chip, r, "GetVolStep");
        state.aaMaxVol = ReadNumber(chip, r, "GetAAMaxVol");
        state.aaMinVol = ReadNumber(chip, r, "GetAAMinVol");
        state.aaVolStep = ReadNumber(chip, r, "GetAAVolStep");
        state.volume = ReadNumber(chip, r, "VolumeControl");
        state.aaVolume = ReadNumber(chip, r, "AAVolumeControl");
    }
    if (chosen.playback) {
        // eqBands[0] holds EQ_Slider1, so the index is one less than the number in the band's
        // name.
        for (std::size_t band = 0; band < state.eqBands.size(); ++band) {
            state.eqBands[band] =
                readInteger(chip, *chosen.playback, "EQ_Slider" + std::to_string(band + 1));
        }
    }
    return state;
}

}  // namespace korvane::audio
