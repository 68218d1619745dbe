/*
 * Tests the probe-and-default pass and the reading of the chip's state into settings, both on a
 * SimAudioChip. ProbeAndDefault is expected to read each property on its endpoint and write a
 * default only where that read failed; writesOf reduces the call log to "property=value" strings
 * in order for comparison. ReadChipAudioState maps raw chip values onto settings, leaving a
 * setting empty when its read fails, its value is out of range, or its feature is absent.
 */
#include "audio/chip_audio_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/audiochip/sim_audio_chip.h"

namespace korvane::audio {
namespace {

using audiochip::ChipCall;
using audiochip::Flow;
using audiochip::PropertyOp;
using audiochip::PropertyValue;
using audiochip::SimAudioChip;
using audiochip::SimFailure;

// Keeps only write calls, in the order the chip saw them.
std::vector<std::string> writesOf(const SimAudioChip& chip) {
    std::vector<std::string> out;
    for (const ChipCall& c : chip.propertyCalls()) {
        if (c.op == "Write") {
            out.push_back(c.property + "=" + c.value);
        }
    }
    return out;
}

TEST(ProbeAndDefault, WritesDefaultsOnlyWhereTheReadFailed) {
    SimAudioChip chip;
    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    SimFailure failure;
    failure.property = "EQ_Slider7";
    failure.op = PropertyOp::Read;
    // The same failure is injected again with another property, so both the EQ_Slider7 and
    // VolumeScalarControl reads fail.
    chip.injectFailure(failure);
    failure.property = "VolumeScalarControl";
    chip.injectFailure(failure);
    chip.clearCalls();

    ProbeAndDefault(chip, chosen);
    // Both defaults are 0, and the scalar one must go out as a float with the parameter word -1.
    EXPECT_EQ(writesOf(chip),
              (std::vector<std::string>{"EQ_Slider7=0", "VolumeScalarControl=0"}));
    const auto calls = chip.propertyCalls();
    const auto scalar = std::find_if(calls.begin(), calls.end(), [](const ChipCall& c) {
        return c.op == "Write" && c.property == "VolumeScalarControl";
    });
    ASSERT_NE(scalar, calls.end());
    EXPECT_EQ(scalar->parameters, (audiochip::PropertyParameters{-1}));
    EXPECT_EQ(chip.property(Flow::Recording, "VolumeScalarControl")->kind,
              PropertyValue::Kind::Float);
}

TEST(ProbeAndDefault, ProbesEveryPropertyOnItsEndpointOnce) {
    // Built with no endpoints, then given one default playback endpoint and one active type-2
    // recording endpoint whose feature list is seven zeros.
    SimAudioChip chip(std::vector<audiochip::SimEndpointConfig>{});
    chip.setEndpoints({audiochip::SimEndpointConfig{},
                       audiochip::SimEndpointConfig{Flow::Recording, 2, true, "0,0,0,0,0,0,0", {}}});
    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    chip.clearCalls();
    ProbeAndDefault(chip, chosen);  // nothing set: every read fails, every default is written
    std::vector<std::string> playback;
    std::vector<std::string> recording;
    for (const ChipCall& c : chip.propertyCalls()) {
        if (c.op == "Write") {
            (c.flow == static_cast<int>(Flow::Playback) ? playback : recording)
                .push_back(c.property);
        }
    }
    EXPECT_EQ(playback.size(), 15U);
    EXPECT_EQ(playback.front(), "VirtualSurroundEffectControl");
    EXPECT_EQ(recording, (std::vector<std::string>{
                             "Enable_ENC_LFX", "VolumeControl", "MuteControl",
                             "VolumeScalarControl", "AAVolumeControl", "AAMuteControl",
                             "AAVolumeScalarControl", "Enable_MAGICVOICE",
                             "MagicVoice_Selection"}));
    // Each property is read once and, the read failing, written once: 2 × (15 + 9) = 48 calls.
    EXPECT_EQ(chip.propertyCalls().size(), 2U * (15U + 9U));
}

TEST(ReadChipAudioState, MapsTheChipsValuesOntoTheSettings) {
    SimAudioChip chip;
    chip.setProperty(Flow::Recording, "VolumeScalarControl", PropertyValue::ofFloat(0.29F));
    chip.setProperty(Flow::Recording, "MagicVoice_Selection", PropertyValue::ofInteger(2));
    chip.setProperty(Flow::Recording, "Enable_MAGICVOICE", PropertyValue::ofInteger(1));
    chip.setProperty(Flow::Playback, "EQ_Slider3", PropertyValue::ofInteger(-6));
    const ChipAudioState state = ReadChipAudioState(chip, ChooseEndpoints(chip));
    // Besides the inline notes: scalar 0.29 gives level 29, MagicVoice_Selection 2 gives magicType
    // 3, EQ_Slider3 lands in eqBands[2], and the unset values come from the chip's defaults.
    EXPECT_EQ(state.micInSelect, 1);       // MuteControl 0
    EXPECT_EQ(state.micInValue, 29);
    EXPECT_EQ(state.micMoniterSelect, 0);  // AAMuteControl 1
    EXPECT_EQ(state.micMoniterValue, 50);
    EXPECT_EQ(state.magicEnable, 1);
    EXPECT_EQ(state.magicType, 3);
    EXPECT_EQ(state.maxVol, 100.0);
    EXPECT_EQ(state.volume, 80.0);
    EXPECT_EQ(state.eqBands[2], -6);
    EXPECT_EQ(state.eqBands[0], 0);
}

TEST(ReadChipAudioState, WithoutTheVoiceChangerItsSwitchIsNotRead) {
    SimAudioChip chip;
    // Seven zero items clear the voice-changer bit, so its switch is neither read nor reported.
    chip.setSupportFeature(Flow::Recording, "0,0,0,0,0,0,0");
    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    chip.clearCalls();
    const ChipAudioState state = ReadChipAudioState(chip, chosen);
    EXPECT_FALSE(state.magicEnable.has_value());
    for (const ChipCall& c : chip.calls()) {
        EXPECT_NE(c.property, "Enable_MAGICVOICE");
    }
}

TEST(ReadChipAudioState, FailedOrOutOfRangeReadsLeaveTheSettingUnknown) {
    SimAudioChip chip;
    chip.markUnsupported("MuteControl");
    chip.markUnsupported("AAVolumeScalarControl");
    // Selection 4 is out of range, so magicType is left empty, as are the settings whose
    // properties are unsupported.
    chip.setProperty(Flow::Recording, "MagicVoice_Selection", PropertyValue::ofInteger(4));
    const ChipAudioState state = ReadChipAudioState(chip, ChooseEndpoints(chip));
    EXPECT_FALSE(state.micInSelect.has_value());
    EXPECT_FALSE(state.micMoniterValue.has_value());
    EXPECT_FALSE(state.magicType.has_value());
    EXPECT_EQ(state.micInValue, 80);  // the others are still read
}

}  // namespace
}  // namespace korvane::audio
