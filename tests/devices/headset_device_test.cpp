// The headset object against the simulated headset and the simulated sound card: the probe with
// its defaults, the audio state read back, the equaliser, microphone and voice-changer writes
// with what the profile keeps, the lighting block and the light reports.
#include "devices/headset_device.h"

#include <gtest/gtest.h>

#include "tests/support/headset_rig.h"

namespace korvane::devices {
namespace {

using korvane::testing::HeadsetRig;
using Result = CKorvaneHS6533Device::AudioResult;
using audiochip::Flow;
using audiochip::PropertyValue;

// Drives the headset object through a HeadsetRig that joins it to a simulated sound card
// (rig.chip) and simulated firmware, then checks the property writes the card records, the
// settings the object holds and the device entry of the profile. The probe and read-back tests set
// the chip up before binding or loading; the other tests call connectAndLoad first, and some call
// clearCalls before the writes they count. Outcomes are AudioResult values: Applied, Failed after
// an injected refusal, Ignored for input out of range, StoredOnly without a card and Unavailable
// for a property marked unsupported.
TEST(HeadsetAudio, ProbeWritesDefaultsForWhatCannotBeReadAndNotesWhatIsMissing) {
    HeadsetRig rig;
    rig.chip->setEndpoints([] {
        auto endpoints = audiochip::SimAudioChip::DefaultHeadset();
        endpoints[0].properties.erase("Enable_EQ_GFX");        // unreadable: gets 0
        endpoints[1].properties.erase("MagicVoice_Selection");  // unreadable: gets 0
        return endpoints;
    }());
    // Marked before BindPage so the probe already sees it.
    rig.chip->markUnsupported("EQ_Slider3");
    rig.headsetPage->BindPage();
    ASSERT_TRUE(rig.headset->audioAttached());
    // Only the two erased properties get a default written; the unsupported slider is noted but
    // not written.
    EXPECT_EQ(rig.writes(), (std::vector<std::string>{"Enable_EQ_GFX=0", "MagicVoice_Selection=0"}));
    EXPECT_TRUE(rig.headset->propertyUnavailable("EQ_Slider3"));
    EXPECT_FALSE(rig.headset->propertyUnavailable("EQ_Slider2"));
    EXPECT_EQ(rig.headset->surroundOn(), std::optional<bool>(false));
}

TEST(HeadsetAudio, StateReadBackIntoTheSettings) {
    struct Case {
        const char* name;
        bool magicFeature;
        int selection;
        int expectedType;
        int expectedEnable;
    };
    // Selection 2 on the chip reads back as type 3, one more than the selection; with no voice
    // changer in the feature list, the profile's switch and type are kept instead of the chip's.
    const Case cases[] = {
        {"selection 2 shows type 3", true, 2, 3, 1},
        {"no voice changer on the chip keeps the stored switch and type", false, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadsetRig rig;
        rig.chip->setProperty(Flow::Recording, "MagicVoice_Selection", PropertyValue::ofInteger(c.selection));
        rig.chip->setProperty(Flow::Recording, "Enable_MAGICVOICE", PropertyValue::ofInteger(1));
        // A mute of 1 reads back as MicInSelect 0.
        rig.chip->setProperty(Flow::Recording, "MuteControl", PropertyValue::ofInteger(1));
        // The scalar 0.29 becomes the percentage 29.
        rig.chip->setProperty(Flow::Recording, "VolumeScalarControl", PropertyValue::ofFloat(0.29F));
        // A monitoring mute of 0 reads back as MicMoniterSelect 1.
        rig.chip->setProperty(Flow::Recording, "AAMuteControl", PropertyValue::ofInteger(0));
        if (!c.magicFeature) {
            rig.chip->setSupportFeature(Flow::Recording, "0,0,0,0,0,0,0");
        }
        rig.connectAndLoad();
        const profile::SystemSetStages& s = rig.headset->settings();
        EXPECT_EQ(s.MagicType, c.expectedType);
        EXPECT_EQ(s.MagicEnable, c.expectedEnable);
        EXPECT_EQ(s.MicInSelect, 0);
        EXPECT_EQ(s.MicInValue, 29);
        EXPECT_EQ(s.MicMoniterSelect, 1);
        // The value read from the chip is written into the profile too.
        EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["MicInValue"].asInt(), 29);
    }
}

TEST(HeadsetAudio, PresetsWriteEveryBandAndAreStored) {
    HeadsetRig rig;
    rig.connectAndLoad();
    EXPECT_EQ(rig.headset->ChooseEqPreset(2), Result::Applied);
    // The enable switch comes first, then the ten sliders in order.
    EXPECT_EQ(rig.writes(), (std::vector<std::string>{
                                "Enable_EQ_GFX=1", "EQ_Slider1=7", "EQ_Slider2=11", "EQ_Slider3=6",
                                "EQ_Slider4=-3", "EQ_Slider5=-11", "EQ_Slider6=-1", "EQ_Slider7=6",
                                "EQ_Slider8=13", "EQ_Slider9=6", "EQ_Slider10=13"}));
    const Json::Value device = rig.profileDevice();
    EXPECT_EQ(device["SystemSetStages"]["EqType"].asInt(), 2);
    // Preset 2's fifth band, the value written to EQ_Slider5.
    EXPECT_EQ(device["EQHzValueInfo"][2][4]["value"].asInt(), -11);
    // A failed band write does not stop the others, and the preset is still stored.
    rig.chip->clearCalls();
    rig.chip->injectFailure(korvane::testing::refusalOf("EQ_Slider1"));
    EXPECT_EQ(rig.headset->ChooseEqPreset(3), Result::Failed);
    // The refused first slider still leaves all 11 writes attempted.
    EXPECT_EQ(rig.writes().size(), 11u);
    EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["EqType"].asInt(), 3);
    // 0 and 13 are both rejected without any write.
    EXPECT_EQ(rig.headset->ChooseEqPreset(0), Result::Ignored);
    EXPECT_EQ(rig.headset->ChooseEqPreset(13), Result::Ignored);
}

TEST(HeadsetAudio, CustomSetsSaveSelectAndDeleteInPairs) {
    HeadsetRig rig;
    rig.connectAndLoad();
    std::vector<std::int32_t> a(10, 1), b(10, 2), c(10, 3);
    // An empty name with no set selected has no set to replace.
    EXPECT_EQ(rig.headset->SaveCustomSet("", a), -1);  // nothing selected
    EXPECT_EQ(rig.headset->SaveCustomSet("Alpha", a), 1);
    EXPECT_EQ(rig.headset->SaveCustomSet("Beta", b), 1);
    // Names are compared without regard to case, so "BETA" matches "Beta" and returns 0.
    EXPECT_EQ(rig.headset->SaveCustomSet("BETA", c), 0);
    EXPECT_EQ(rig.headset->SaveCustomSet("Gamma", c), 1);
    // Gamma, the third set, was saved last and is selected.
    EXPECT_EQ(rig.headset->settings().CustomEqSeletIndex, 2);
    // Deleting "Alpha" keeps Beta's and Gamma's own values.
    ASSERT_TRUE(rig.headset->DeleteCustomSet(0));
    Json::Value device = rig.profileDevice();
    ASSERT_EQ(device["CustomEQNameInfo"].size(), 2u);
    EXPECT_EQ(device["CustomEQNameInfo"][0]["Name"].asString(), "Beta");
    // After the deletion, index 0 holds Beta's bands (2) and index 1 Gamma's (3).
    EXPECT_EQ(device["CustomEQHzValueInfo"][0][0]["value"].asInt(), 2);
    EXPECT_EQ(device["CustomEQHzValueInfo"][1][0]["value"].asInt(), 3);
    // The selection moves to index 0, whose bands are shown and written to the chip.
    EXPECT_EQ(rig.headset->settings().CustomEqSeletIndex, 0);
    EXPECT_EQ(rig.headset->bands()[0], 2);
    // The chip plays the set now shown.
    EXPECT_EQ(rig.chip->property(Flow::Playback, "EQ_Slider1")->integer, 2);
    // An empty name replaces the selected set's bands.
    EXPECT_EQ(rig.headset->SaveCustomSet("", std::vector<std::int32_t>(10, 9)), 1);
    // Band 6 of Beta, the selected set, now holds 9.
    EXPECT_EQ(rig.profileDevice()["CustomEQHzValueInfo"][0][5]["value"].asInt(), 9);
    // The last set gone: preset 1.
    ASSERT_TRUE(rig.headset->DeleteCustomSet(0));
    ASSERT_TRUE(rig.headset->DeleteCustomSet(0));
    // With no set left, deleting index 0 returns false.
    EXPECT_FALSE(rig.headset->DeleteCustomSet(0));
    EXPECT_EQ(rig.headset->settings().EqType, 1);
    EXPECT_EQ(rig.headset->bands()[0], 7);
    EXPECT_EQ(rig.profileDevice()["CustomEQNameInfo"].size(), 0u);
}

TEST(HeadsetAudio, TwentySetsAtMost) {
    HeadsetRig rig;
    rig.connectAndLoad();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(rig.headset->SaveCustomSet("Set " + std::to_string(i), std::vector<std::int32_t>(10, i)), 1);
    }
    // The 21st set is refused and the list stays at 20.
    EXPECT_EQ(rig.headset->SaveCustomSet("One more", std::vector<std::int32_t>(10, 0)), -1);
    EXPECT_EQ(rig.profileDevice()["CustomEQNameInfo"].size(), 20u);
}

TEST(HeadsetAudio, MicrophoneKeepsTheStoredValueWhenTheChipRefuses) {
    HeadsetRig rig;
    rig.connectAndLoad();
    // The rig's loaded profile starts at 80.
    ASSERT_EQ(rig.headset->settings().MicInValue, 80);
    EXPECT_EQ(rig.headset->SetMicrophoneLevel(35), Result::Applied);
    // A level of 35 is written as the scalar 0.35.
    EXPECT_NEAR(rig.chip->property(Flow::Recording, "VolumeScalarControl")->scalar, 0.35F, 1e-6);
    EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["MicInValue"].asInt(), 35);

    rig.chip->injectFailure(korvane::testing::refusalOf("MuteControl"));
    EXPECT_EQ(rig.headset->SetMicrophone(false), Result::Failed);
    EXPECT_EQ(rig.headset->settings().MicInSelect, 1);
    // The refused mute write keeps the stored selection 1 in both the settings and the profile.
    EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["MicInSelect"].asInt(), 1);

    rig.chip->clearCalls();
    EXPECT_EQ(rig.headset->SetMonitoring(true), Result::Applied);
    EXPECT_EQ(rig.headset->SetMonitoringLevel(120), Result::Applied);  // kept within 0–100
    // Turning monitoring on writes a mute of 0, and 120, cut to 100, is written as the scalar 1.
    EXPECT_EQ(rig.writes(), (std::vector<std::string>{"AAMuteControl=0", "AAVolumeScalarControl=1"}));
    EXPECT_EQ(rig.headset->settings().MicMoniterValue, 100);
}

TEST(HeadsetAudio, VoiceChangerTurnsTheEchoOffAndTypesFollowTheChip) {
    HeadsetRig rig;
    rig.connectAndLoad();
    EXPECT_EQ(rig.headset->SetVoiceChanger(true), Result::Applied);
    EXPECT_EQ(rig.headset->SetVoiceType(3), Result::Applied);
    // Enabling the voice changer also turns the echo off, and type 3 is sent as selection 2.
    EXPECT_EQ(rig.writes(), (std::vector<std::string>{"Enable_MAGICVOICE=1", "Enable_MICECHO=0",
                                                      "MagicVoice_Selection=2"}));
    EXPECT_EQ(rig.headset->SetVoiceType(0), Result::Ignored);
    rig.chip->injectFailure(korvane::testing::refusalOf("MagicVoice_Selection"));
    EXPECT_EQ(rig.headset->SetVoiceType(4), Result::Failed);
    // The refused write for type 4 leaves the type at 3.
    EXPECT_EQ(rig.headset->settings().MagicType, 3);
    EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["MagicEnable"].asInt(), 1);
}

TEST(HeadsetAudio, WithoutASoundCardOnlyTheProfileChanges) {
    // Built with false, the rig has no sound card to attach.
    HeadsetRig rig(false);
    rig.connectAndLoad();
    EXPECT_FALSE(rig.headset->audioAttached());
    EXPECT_EQ(rig.headset->SetMicrophoneLevel(10), Result::StoredOnly);
    EXPECT_EQ(rig.headset->ChooseEqPreset(7), Result::StoredOnly);
    const Json::Value s = rig.profileDevice()["SystemSetStages"];
    EXPECT_EQ(s["MicInValue"].asInt(), 10);
    EXPECT_EQ(s["EqType"].asInt(), 7);
}

TEST(HeadsetAudio, AnUnsupportedPropertyIsUnavailableAndNothingIsStored) {
    HeadsetRig rig;
    rig.chip->markUnsupported("AAMuteControl");
    rig.connectAndLoad();
    EXPECT_EQ(rig.headset->SetMonitoring(true), Result::Unavailable);
    EXPECT_EQ(rig.headset->settings().MicMoniterSelect, 0);
    // Nothing reaches the card and the setting stays 0.
    EXPECT_TRUE(rig.writes().empty());
}

TEST(HeadsetLighting, BlockAndLightReports) {
    HeadsetRig rig;
    rig.connectAndLoad();
    // The factory block: multicolour, level 4, speed byte 2.
    EXPECT_EQ(rig.headset->ReadOnboardSettings(), 0);
    EXPECT_EQ(lighting::unpackLightEffect(rig.headset->GetLightEffect()).Speed, 2);
    lighting::LightEffect e = lighting::unpackLightEffect(rig.headset->GetLightEffect());
    e.Speed = 3;
    const lighting::LightWords w = lighting::packLightEffect(e);
    rig.headset->SetLightEffect(w.word1, w.word2, w.word3, w.word4);
    EXPECT_EQ(rig.headset->WriteLightingBlock(0), 1);
    // The stored byte is 4 minus the speed, so speed 3 gives 1.
    EXPECT_EQ(rig.settings(3, 1)[0], 1);  // 4 − 3

    // A white light at full alpha reaches both controllers as 247, once while it stays so.
    for (int i = 0; i < 13; ++i) {
        rig.headset->SetSyncColour(i, 0xFFFFFFFF);
    }
    rig.headset->SendLightFrame();
    rig.headset->SendLightFrame();
    const sim::HeadsetLighting lit = rig.firmware()->lighting();
    // The second frame, with unchanged colours, adds no reports to the 12.
    EXPECT_EQ(lit.reports, 12u);
    // Light 12 on controller 0x44 shows the white as 247 in each channel.
    EXPECT_EQ(lit.colour(0x44, 12), (std::array<uint8_t, 3>{247, 247, 247}));
    EXPECT_EQ(rig.firmware()->commandCount(0x12), 0u);
    // Not the lighting owner: nothing is sent.
    rig.headset->setLightingOwner(false);
    rig.headset->SetSyncColour(0, 0xFF0000FF);
    rig.headset->SendLightFrame();
    // With ownership given up, the count stays at 12.
    EXPECT_EQ(rig.firmware()->lighting().reports, 12u);
}

}  // namespace
}  // namespace korvane::devices
