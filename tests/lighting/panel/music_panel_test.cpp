// The lighting panel's music section and the music styles window, on their real skin files.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "lighting/panel/audio_light_handlers.h"
#include "lighting/panel/light_control.h"
#include "lighting/panel/light_families.h"
#include "lighting/panel/music_wnd.h"
#include "profile/profile_records.h"
#include "tests/support/recording_window.h"
#include "tests/support/skin_tree.h"
#include "ui/control_lookup.h"

namespace korvane::lighting::panel {
namespace {

// KORVANE_SOURCE_ROOT must be defined at build time, so the real skin files are found.
const std::filesystem::path kSkin = std::filesystem::path(KORVANE_SOURCE_ROOT) / "skin/XML";

// A keyboard as far as the music section goes: keeps the words, and on a reload shows them with
// the foreground as the target again (as its profile reader gives).
class MusicTarget : public LightingTarget, public AudioLightTarget {
  public:
    // Only the audio words matter here; the light-effect methods do nothing.
    LightKind lightKind() const override { return LightKind::Keyboard; }
    LightWords GetLightEffect() const override { return {}; }
    void SetLightEffect(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void SaveProfile() override { log.push_back("SaveProfile"); }
    int LoadProfile() override {
        log.push_back("LoadProfile");
        // Passes 1 in place of the stored third word. With no panel set, LoadProfile only logs.
        if (panel != nullptr) panel->audio().ShowAudioLight(words[0], words[1], 1);
        return 1;
    }
    int WriteDeviceSettings(int, int, int, int, int) override { return 1; }
    int zoneCount() const override { return 0; }
    void SetSyncColour(int, std::uint32_t) override {}
    bool syncActive() const override { return false; }
    void setSyncActive(bool) override {}
    bool channelOpen() const override { return true; }
    bool lightingOwner() const override { return true; }
    void setLightingOwner(bool) override {}
    void LoadLightLists() override {}
    LightLists lightLists() const override { return {}; }
    void SetAudioLight(std::uint32_t a, std::uint32_t b, std::uint32_t c) override {
        // Each write replaces all three words and logs once.
        words = {a, b, c};
        log.push_back("SetAudioLight");
    }
    std::array<std::uint32_t, 3> GetAudioLight() const override { return words; }

    // Decodes the current three words into the record's named fields.
    profile::AudioLightRecord record() const { return profile::unpackAudioLight({words[0], words[1], words[2]}); }

    std::array<std::uint32_t, 3> words{};
    std::vector<std::string> log;
    CLightControlUI* panel = nullptr;
};

class MusicSection : public ::testing::Test {
  protected:
    // handlers is declared last so that families, codes and opened exist when it is built. Its
    // first callback records each (code, value) pair it is given, and its second counts calls.
    MusicSection()
        : tree(korvane::testing::pageFromSkin(kSkin / "CustomControlXML/LightControl.ui")),
          panel(tree.get()),
          handlers(families, {[this](int code, int value) { codes.emplace_back(code, value); }, [this] { ++opened; }}) {
        families.add(LightFamily::Keyboards, &device);
        // setPanel ties the device to this panel inside families, which handlers was given.
        families.setPanel(&device, &panel);
        device.panel = &panel;
    }

    // Shows a record: mode 0, background 10/20/30, foreground 200/100/50 with the colour cycle,
    // the foreground as the target.
    void showStart() {
        profile::AudioLightRecord r{0, 10, 20, 30, 200, 100, 50, 1, 1};
        const auto w = profile::packAudioLight(r);
        // Sets the device's stored words to the record before showing it, so later edits change a
        // known record.
        device.words = {w.word1, w.word2, w.word3};
        ASSERT_TRUE(panel.audio().ShowAudioLight(w.word1, w.word2, w.word3));
    }

    // Builds a notification that names the control and points at it in the tree. It routes the
    // notification for the device and returns whether the handlers took it.
    bool send(std::string_view type, const std::string& name) {
        ui::Notification n;
        n.type = std::string(type);
        n.senderName = name;
        n.sender = tree->find(name);
        return handlers.Route(n, &device);
    }
    void edit(const std::string& name, const std::string& text) {
        // Setting the text does not route anything. The kill-focus notification that follows is
        // what the handlers act on.
        ui::setText(tree.get(), name, text);
        send(ui::notify::kKillFocus, name);
    }

    std::unique_ptr<ui::MemoryControl> tree;
    CLightControlUI panel;
    LightFamilies families;
    MusicTarget device;
    std::vector<std::pair<int, int>> codes;
    int opened = 0;
    AudioLightHandlers handlers;
};

TEST_F(MusicSection, TheRecordIsShownWithItsTarget) {
    showStart();
    EXPECT_TRUE(ui::selected(tree.get(), "audio_FgColor_check"));
    EXPECT_FALSE(ui::selected(tree.get(), "audio_BkColor_check"));
    EXPECT_TRUE(ui::selected(tree.get(), "deng_7audiocolor_check"));
    EXPECT_EQ(ui::text(tree.get(), "deng_audioedit_R"), "200");
    // A foreground of 200, 100 and 50 is 0xC8, 0x64 and 0x32 behind an alpha of 0xFF, which gives
    // 0xFFC86432.
    EXPECT_EQ(ui::backgroundColour(tree.get(), "deng_audiocolordp_btn", 0), 0xFFC86432u);
    // The background as the target: its colour, and no colour cycle to choose.
    const auto& w = device.words;
    // A third word of 0 makes the background the target, so the blue edit shows the background's
    // 30.
    panel.audio().ShowAudioLight(w[0], w[1], 0);
    EXPECT_EQ(ui::text(tree.get(), "deng_audioedit_B"), "30");
    EXPECT_FALSE(ui::enabled(tree.get(), "deng_7audiocolor_check"));
    // The mode without colours disables both colour layouts.
    panel.audio().ShowAudioLight((w[0] & ~0xFFu) | 3, w[1], 1);
    EXPECT_FALSE(ui::enabled(tree.get(), "light_audiocolor_layout"));
    EXPECT_FALSE(ui::enabled(tree.get(), "audiocolorpallet_layout"));
}

TEST_F(MusicSection, EachChangeIsStoredSavedAndShownAgain) {
    showStart();
    // Notify::No keeps the selection from notifying by itself, so send delivers it exactly once.
    ui::selectItem(tree.get(), "light_combo_audiomodeSelect", 4, ui::Notify::No);
    EXPECT_TRUE(send(ui::notify::kItemSelect, "light_combo_audiomodeSelect"));
    EXPECT_EQ(device.record().AudioMode, 4);
    // One change gives a store, a save and a reload, in that order.
    EXPECT_EQ(device.log, (std::vector<std::string>{"SetAudioLight", "SaveProfile", "LoadProfile"}));

    // An edit above 255 stores 255 and ends the colour cycle; an emptied one stores 0.
    edit("deng_audioedit_G", "300");
    EXPECT_EQ(device.record().FgColorG, 255);
    EXPECT_EQ(device.record().SevenColorFlags, 0);
    edit("deng_audioedit_R", "");
    EXPECT_EQ(device.record().FgColorR, 0);

    // The background as the target: the edit goes there.
    ui::setSelected(tree.get(), "audio_BkColor_check", true, ui::Notify::No);
    ui::setSelected(tree.get(), "audio_FgColor_check", false, ui::Notify::No);
    panel.audio().ShowAudioLight(device.words[0], device.words[1], 0);
    edit("deng_audioedit_B", "77");
    EXPECT_EQ(device.record().BkColorB, 77);
    // The foreground blue is still the 50 from showStart.
    EXPECT_EQ(device.record().FgColorB, 50);
}

TEST_F(MusicSection, PresetsPaletteAndNoBackground) {
    showStart();
    // A palette colour keeps the colour cycle.
    tree->find("deng_audioColor_Pallet")->setAttribute("selectcolor", "#FF112233");
    EXPECT_TRUE(send(ui::notify::kColorChanged, "deng_audioColor_Pallet"));
    EXPECT_EQ(device.record().FgColorR, 0x11);
    EXPECT_EQ(device.record().SevenColorFlags, 1);
    // A preset colour ends it.
    EXPECT_TRUE(send(ui::notify::kClick, "audiocolor_option_5"));
    // The expected blue is read back from the skin's button rather than written out in the test.
    const ui::Argb preset = ui::backgroundColour(tree.get(), "audiocolor_option_5", 0);
    EXPECT_EQ(device.record().FgColorB, preset & 0xFF);
    EXPECT_EQ(device.record().SevenColorFlags, 0);
    // No background: black whatever the target.
    EXPECT_TRUE(send(ui::notify::kClick, "Close_bkColor_btn"));
    EXPECT_EQ(device.record().BkColorR, 0);
    EXPECT_EQ(device.record().BkColorG, 0);
    EXPECT_EQ(device.record().BkColorB, 0);
    // The foreground set by the preset is left as it was.
    EXPECT_EQ(device.record().FgColorB, preset & 0xFF);
}

TEST_F(MusicSection, GainsGoToTheAnalysisAndTheirLabels) {
    ui::setValue(tree.get(), "G_light_slider", 120);
    EXPECT_TRUE(send(ui::notify::kValueChanged, "G_light_slider"));
    // A slider value of 120 is passed on as the pair (7, 120).
    EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{7, 120}}));
    EXPECT_EQ(ui::text(tree.get(), "G_light_label"), "G 120");
    EXPECT_TRUE(send(ui::notify::kClick, "music_setting_btn"));
    EXPECT_EQ(opened, 1);
    // Neither the gain nor the settings button touches the device.
    EXPECT_TRUE(device.log.empty());
}

TEST_F(MusicSection, WithoutADeviceOrWithAControlMissingNothingChanges) {
    ui::Notification n;
    n.type = std::string(ui::notify::kItemSelect);
    n.senderName = "light_combo_audiomodeSelect";
    // With a null device the notification is still taken, and true is returned.
    EXPECT_TRUE(handlers.Route(n, nullptr));  // taken, but nothing to change
    // A skin without the mode list: the section says which operation stopped.
    ui::MemoryControl bare("LightControl", "LightControlItem");
    bare.add("Button", "deng_audiocolordp_btn");
    AudioLightSection section(&bare);
    std::string error;
    EXPECT_FALSE(section.ShowAudioLight(0, 0, 1, &error));
    EXPECT_EQ(error, " SetAudioLightInfo control is NULL");
    AudioWords words{};
    EXPECT_FALSE(section.ReadAudioLight(true, &words, &error));
    EXPECT_EQ(error, "GetAudioLightInfo control is NULL");
    std::string text;
    EXPECT_FALSE(section.GetAudioEditText(1, &text, &error));
    EXPECT_EQ(error, "GetLightAudioColor control is NULL");
    // With the controls missing, the fallbacks are 0 for a preset and opaque black for the
    // palette.
    EXPECT_EQ(section.GetAudioColourOption(3), 0u);
    EXPECT_EQ(section.GetAudioPaletteColour(), 0xFF000000u);
}

using Window = korvane::testing::RecordingWindow;

TEST(MusicWindow, EditsTheChosenStyleAndNames) {
    auto tree = korvane::testing::pageFromSkin(kSkin / "music.ui");
    Window window;
    AudioStyleRecord start;
    start.style = 1;
    start.name = {"A", "B", "C", "D"};
    start.colour = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 0}}};
    MusicWnd wnd(tree.get(), window, start, 130);
    // The window is built with 130, but scale() reports 96.
    EXPECT_EQ(wnd.scale(), 96);
    // The handler is installed before Init, so control changes made afterwards reach OnNotify.
    tree->setNotificationHandler([&](const ui::Notification& n) { wnd.OnNotify(n); });
    ASSERT_TRUE(wnd.Init());
    // Style numbers count from 0 and tab names from 1, so style 1 is shown on tab2.
    EXPECT_TRUE(ui::selected(tree.get(), "audio_select_tab2"));
    // Shows style 1's green, colour[1][1], which is 5.
    EXPECT_EQ(ui::value(tree.get(), "audio_g_slider"), 5);
    EXPECT_EQ(ui::text(tree.get(), "audio_edit_name3"), "C");

    ui::setSelected(tree.get(), "audio_select_tab3", true);
    EXPECT_EQ(wnd.record().style, 2);
    // Choosing tab3 switches to style 2, and the red slider shows colour[2][0], which is 7.
    EXPECT_EQ(ui::value(tree.get(), "audio_r_slider"), 7);
    ui::setValue(tree.get(), "audio_b_slider", 2);
    // setValue alone sends nothing, so the change notification is emitted by hand.
    tree->find("audio_b_slider")->emitNotification(ui::notify::kValueChanged);
    // Only the blue of style 2 changes.
    EXPECT_EQ(wnd.record().colour[2], (std::array<std::uint8_t, 3>{7, 8, 2}));
    EXPECT_EQ(wnd.record().colour[1], (std::array<std::uint8_t, 3>{4, 5, 6}));

    ui::setText(tree.get(), "audio_edit_name4", "");
    tree->find("audio_edit_name4")->emitNotification(ui::notify::kKillFocus);
    // An emptied name is replaced by a fixed default, both in the record and in the edit.
    EXPECT_EQ(wnd.record().name[3], "第四组");
    EXPECT_EQ(ui::text(tree.get(), "audio_edit_name4"), "第四组");

    tree->find("okbtn")->emitNotification(ui::notify::kClick);
    // OK ends the window once.
    EXPECT_EQ(window.ended(), 1);
}

TEST(MusicWindow, AMissingSliderStopsTheStart) {
    // A bare tree with none of the window's controls makes Init fail and name the operation that
    // stopped.
    ui::MemoryControl bare("QWidget", "MusicWnd");
    Window window;
    MusicWnd wnd(&bare, window, AudioStyleRecord{}, 96);
    std::string error;
    EXPECT_FALSE(wnd.Init(&error));
    EXPECT_EQ(error, "GetAudioLightInfo control is NULL");
}

}  // namespace
}  // namespace korvane::lighting::panel
