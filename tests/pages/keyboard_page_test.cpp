// The keyboard page's handlers, driven through the page built from the skin file against the
// simulated keyboard: what reaches its memory and profile, and what the page shows.
#include "pages/keyboard_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "sim/keyboard_firmware.h"
#include "tests/support/keyboard_rig.h"
#include "tests/support/declared_controls.h"
#include "ui/skin_file.h"

namespace korvane::pages {
namespace {

using korvane::testing::KeyboardRig;
using Region = sim::Region;

// The rig hands out plain controls; the cast gives access to click and userSetValue and assumes
// every control in the rig is a MemoryControl.
ui::MemoryControl* memory(ui::Control* c) {
    return static_cast<ui::MemoryControl*>(c);
}

TEST(KeyboardPageSkin, EveryDeclaredControlIsThereWithAFittingKind) {
    ui::RequiredControls required;
    KeyboardPage::declareControls(required);
    // The keyboard page declares controls from one skin file only, its own.
    ASSERT_EQ(required.skinFiles(), std::vector<std::string>{ui::skinFileName(kKeyboardPageSkin)});
    korvane::testing::expectDeclaredControlsInSkin(required);
}

TEST(KeyboardPage, SwitchesReachTheKeyboardAndRepeatStaysInTheProfile) {
    KeyboardRig rig;
    rig.connectAndLoad();
    rig.keyboardPage->RefreshPage();
    EXPECT_TRUE(rig.control("polling_rate_option_3")->selected());
    memory(rig.control("polling_rate_option_2"))->click();
    // settings(index, count) reads count setting bytes from index, so this is setting 22, now
    // holding the clicked option's number.
    EXPECT_EQ(rig.settings(22, 1)[0], 2);
    EXPECT_FALSE(rig.control("polling_rate_option_3")->selected());

    // WASD swap (19), 6-key rollover (20), Win lock (21) follow their options both ways.
    memory(rig.control("wflag_option"))->click();
    memory(rig.control("6flag_option"))->click();
    EXPECT_EQ(rig.settings(19, 3), (std::vector<uint8_t>{1, 1, 0}));
    memory(rig.control("6flag_option"))->click();
    memory(rig.control("winlockflag_option"))->click();
    EXPECT_EQ(rig.settings(19, 3), (std::vector<uint8_t>{1, 0, 1}));

    // Repeat delay and rate: the label follows, the keyboard hears nothing.
    rig.recorder.clear();
    memory(rig.control("repeat_delay_check_3"))->click();
    memory(rig.control("repeat_rate_slider"))->userSetValue(7);
    EXPECT_TRUE(rig.codesSent().empty());
    // Delay choice 3 is shown as 1000 ms.
    EXPECT_NE(rig.control("repeat_delay_time_label1")->text().find("1000 ms"), std::string::npos);
    const Json::Value stages = rig.profileDocument()["Device"][0]["SystemStages"];
    EXPECT_EQ(stages["RepeatDelay"].asInt(), 3);
    EXPECT_EQ(stages["Repeat"].asInt(), 7);
    // Reset brings the shipped repeat settings back and shows them.
    memory(rig.control("reset_repeat_btn"))->click();
    const Json::Value reset = rig.profileDocument()["Device"][0]["SystemStages"];
    EXPECT_NE(reset["RepeatDelay"].asInt(), 3);
    EXPECT_TRUE(rig.control("repeat_delay_check_" + std::to_string(reset["RepeatDelay"].asInt()))->selected());
    EXPECT_EQ(rig.control("repeat_rate_slider")->value(), reset["Repeat"].asInt());
}

TEST(KeyboardPage, KeyLabelsShowChangedKeysAndTheFnKeyFollowsThePageType) {
    KeyboardRig rig;
    ASSERT_TRUE(rig.host.language.load(korvane::testing::sourceRoot() / "skin" / "lan_en.json"));
    rig.connectAndLoad();
    rig.keyboardPage->CreateKeyPanels();
    rig.keyboardPage->RefreshPage();
    ui::Control* a = rig.control("key_64");
    // Saved so the label can be checked again once the key's assignment is stored back.
    const std::string caption = a->text();
    EXPECT_EQ(a->attribute("marked"), "");
    ASSERT_TRUE(rig.keyboard->StoreKeyAssignment(64, {0x20, 0x03, 0x06}));
    // Storing an assignment does not relabel by itself; KeysChanged makes the page read the keys
    // again.
    rig.keyboardPage->KeysChanged();
    EXPECT_EQ(a->text(), "Left Ctrl+Left Shift+C");
    EXPECT_EQ(a->attribute("marked"), "1");
    // This assignment gives back the original caption and clears the mark, so the label and the
    // mark follow whether the key differs from that assignment.
    ASSERT_TRUE(rig.keyboard->StoreKeyAssignment(64, {0x20, 0, 4}));
    rig.keyboardPage->KeysChanged();
    EXPECT_EQ(a->text(), caption);
    EXPECT_EQ(a->attribute("marked"), "");

    // Position 18 (between F4 and F5) has no key on the simulated keyboard.
    EXPECT_FALSE(rig.control("key_18")->enabled());
    EXPECT_FALSE(rig.control("light_18")->enabled());
    EXPECT_TRUE(a->enabled());

    // The Fn key's button is disabled on sub-page 2 and enabled again on sub-page 1.
    ui::Control* fn = rig.control("key_110");
    rig.keyboardPage->ShowSubPage(2);
    EXPECT_FALSE(fn->enabled());
    rig.keyboardPage->ShowSubPage(1);
    EXPECT_TRUE(fn->enabled());
}

TEST(KeyboardPage, ALightButtonColoursItsKeyOnlyInTheCustomMode) {
    KeyboardRig rig;
    rig.connectAndLoad();
    // Stays 0 if the factory key table has no key at position 64.
    uint8_t led = 0;
    for (const auto& k : sim::KeyboardFirmware::factoryKeys()) {
        if (k.position == 64) led = k.led;
    }
    // The custom light region holds 3 bytes per LED, so the key's colour starts at led * 3.
    const std::vector<uint8_t> before = rig.memory(Region::CustomLight, led * 3u, 3);
    rig.setLighting([](lighting::LightEffect& e) {
        e.SelectItem = 5;
        e.Red = 0x40;
        e.Green = 0x50;
        e.Blue = 0x60;
    });
    memory(rig.control("light_64"))->click();
    // With SelectItem 5 the click leaves the key's bytes as they were.
    EXPECT_EQ(rig.memory(Region::CustomLight, led * 3u, 3), before);
    rig.setLighting([](lighting::LightEffect& e) { e.SelectItem = 20; });
    memory(rig.control("light_64"))->click();
    // With SelectItem 20 the click writes Red, Green and Blue, in that order, into the key's three
    // bytes.
    EXPECT_EQ(rig.memory(Region::CustomLight, led * 3u, 3), (std::vector<uint8_t>{0x40, 0x50, 0x60}));
}

}  // namespace
}  // namespace korvane::pages
