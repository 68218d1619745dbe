// The headset page and its audio panels, driven through controls built from the skin files
// against the simulated headset and sound card: what the chip hears, what the profile keeps
// and what the page shows.
#include "pages/headset_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/support/headset_rig.h"
#include "tests/support/declared_controls.h"
#include "ui/skin_file.h"

namespace korvane::pages {
namespace {

using korvane::testing::HeadsetRig;

TEST(HeadsetPageSkin, EveryDeclaredControlIsThereWithAFittingKind) {
    ui::RequiredControls required;
    HeadsetPage::declareControls(required);
    EXPECT_EQ(required.skinFiles().size(), 4u);  // the page and its three audio panels
    korvane::testing::expectDeclaredControlsInSkin(required);
}

TEST(HeadsetPage, PresetsAndABandMovedOutOfAPreset) {
    HeadsetRig rig;
    rig.connectAndLoad();
    rig.headsetPage->RefreshPage();
    EXPECT_TRUE(rig.control("6533_eq_option_5")->selected());  // the shipped flat preset
    EXPECT_FALSE(rig.control("custom_eq_option_layout")->enabled());

    rig.control("6533_eq_option_4")->click();
    EXPECT_EQ(rig.writes().front(), "Enable_EQ_GFX=1");
    EXPECT_EQ(rig.control("6533_eq_hz_slider_5")->value(), -7);
    EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["EqType"].asInt(), 4);

    // Moving a band while preset 4 plays: the custom set, nothing chosen in its list.
    rig.chip->clearCalls();
    rig.control("6533_eq_hz_slider_0")->userSetValue(9);
    EXPECT_EQ(rig.writes(), std::vector<std::string>{"EQ_Slider1=9"});
    EXPECT_TRUE(rig.control("6533_eq_option_13")->selected());
    EXPECT_FALSE(rig.control("6533_eq_option_4")->selected());
    EXPECT_TRUE(rig.control("custom_eq_option_layout")->enabled());
    EXPECT_EQ(rig.control("custom_eq_name_combo")->currentIndex(), -1);
    EXPECT_EQ(rig.control("eq_band_value_0")->text(), "9");
    // Nothing stored until the set is saved.
    EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["EqType"].asInt(), 4);
}

TEST(HeadsetPage, SavingAndDeletingCustomSets) {
    HeadsetRig rig;
    rig.connectAndLoad();
    rig.headsetPage->RefreshPage();
    rig.control("6533_eq_hz_slider_2")->userSetValue(5);
    rig.control("custom_eq_name_edit")->setText("Night");
    rig.control("hs_EQ_btn_save")->click();
    ui::MemoryControl* combo = rig.control("custom_eq_name_combo");
    ASSERT_EQ(combo->itemCount(), 1);
    EXPECT_EQ(combo->itemText(0), "Night");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(rig.profileDevice()["CustomEQHzValueInfo"][0][2]["value"].asInt(), 5);

    // The same name in other letters: the page says so and nothing is added.
    rig.control("custom_eq_name_edit")->setText("NIGHT");
    rig.control("hs_EQ_btn_save")->click();
    ASSERT_EQ(rig.host.messageBox.presented().size(), 1u);
    EXPECT_EQ(rig.host.messageBox.presented()[0].text, "message_text_5");
    EXPECT_EQ(combo->itemCount(), 1);

    // Deleting the last set: back to preset 1 with its bands.
    rig.control("hs_EQ_btn_delete")->click();
    EXPECT_EQ(combo->itemCount(), 0);
    EXPECT_TRUE(rig.control("6533_eq_option_1")->selected());
    EXPECT_FALSE(rig.control("custom_eq_option_layout")->enabled());
    EXPECT_EQ(rig.control("6533_eq_hz_slider_1")->value(), 11);
    EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["EqType"].asInt(), 1);
}

TEST(HeadsetPage, MicrophoneVoiceChangerAndWhatTheChipCannotDo) {
    HeadsetRig rig;
    rig.chip->markUnsupported("AAMuteControl");
    rig.connectAndLoad();
    rig.headsetPage->RefreshPage();
    EXPECT_TRUE(rig.control("mic_monitor_unavailable_label")->visible());
    EXPECT_FALSE(rig.control("6533_MicMoniter_option")->enabled());
    EXPECT_FALSE(rig.control("mic_in_unavailable_label")->visible());

    rig.control("6533_MicIn_slider")->userSetValue(42);
    rig.control("6533_MicIn_option")->click();
    EXPECT_EQ(rig.writes(), (std::vector<std::string>{"VolumeScalarControl=0.42", "MuteControl=1"}));
    EXPECT_EQ(rig.control("mic_in_value_label")->text(), "42");

    // A refused write: the switch shows what the chip still does, the status line says why.
    rig.chip->injectFailure(korvane::testing::refusalOf("MuteControl"));
    rig.control("6533_MicIn_option")->click();
    EXPECT_FALSE(rig.control("6533_MicIn_option")->selected());
    ASSERT_FALSE(rig.host.statusLines.empty());

    rig.control("magic_enable_option")->click();
    EXPECT_TRUE(rig.control("magic_option_layout")->enabled());
    rig.control("magic_option_3")->click();
    EXPECT_EQ(rig.chip->property(audiochip::Flow::Recording, "MagicVoice_Selection")->integer, 2);
    EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["MagicType"].asInt(), 3);
}

TEST(HeadsetPage, WithoutASoundCardTheNotesSaySoAndTheProfileStillChanges) {
    HeadsetRig rig(false);
    ASSERT_TRUE(rig.host.language.load(korvane::testing::sourceRoot() / "skin" / "lan_en.json"));
    rig.connectAndLoad();
    rig.headsetPage->RefreshPage();
    EXPECT_TRUE(rig.control("eq_unavailable_label")->visible());
    EXPECT_NE(rig.control("eq_unavailable_label")->text().find("sound card"), std::string::npos);
    rig.control("6533_eq_option_9")->click();
    EXPECT_EQ(rig.profileDevice()["SystemSetStages"]["EqType"].asInt(), 9);
}

}  // namespace
}  // namespace korvane::pages
