// The palette dialog's logic on the real skin's control tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/logger.h"
#include "tests/lighting/panel/palette_test_support.h"
#include "ui/required_controls.h"

namespace korvane::lighting::palette {
namespace {

// The opening colour 0xFF123456 splits into the decimal edits 0x12 = 18, 0x34 = 52 and 0x56 = 86.
TEST(PaletteDialog, OpeningShowsTheColourAndSeedsTheColourFileFromTheDefault) {
    PaletteRig rig;
    ASSERT_FALSE(std::filesystem::exists(rig.userFile()));
    rig.open(0xFF123456);

    EXPECT_EQ(rig.shown(), 0xFF123456u);
    // Without the multi-colour choice, the display button carries no image, only the colour.
    EXPECT_EQ(rig.control("color_show_btn").backgroundImage(), "");
    EXPECT_EQ(rig.paletteColour(), "#FF123456");
    EXPECT_EQ(rig.text("color_edit_r"), "18");
    EXPECT_EQ(rig.text("color_edit_g"), "52");
    EXPECT_EQ(rig.text("color_edit_b"), "86");
    EXPECT_EQ(rig.dialog->currentColour(), 0xFF123456u);
    EXPECT_EQ(rig.dialog->presetIndex(), 4);
    // -1 means no slot is chosen, so later colour changes fill nothing until a slot is clicked.
    EXPECT_EQ(rig.dialog->collectedIndex(), -1);
    // The user's file is the default copy.
    EXPECT_EQ(rig.document(), files::ReadJsonDocument(rig.defaults / kColourFileName));
    // Opened for a sensitivity stage: no multi-colour choice.
    EXPECT_FALSE(rig.control("7color").enabled());
    EXPECT_FALSE(rig.control("7color").selected());
    EXPECT_FALSE(rig.control("7color_layout").visible());
    EXPECT_FALSE(rig.dialog->sevenColourFlag());
}

TEST(PaletteDialog, LoadedSlotsShowTheirColourOnlyWhenFilled) {
    PaletteRig rig;
    Json::Value doc = files::ReadJsonDocument(rig.defaults / kColourFileName);
    Json::Value& slots = doc[key::kRoot][key::kCollected];
    // Three stored states: a colour marked filled, a colour marked "0", and a slot marked filled
    // with no colour.
    slots[0] = Json::objectValue;
    slots[0]["color"] = "FF00AA55";
    slots[0]["UserData"] = "1";
    slots[1]["color"] = "FF0000FF";
    slots[1]["UserData"] = "0";  // not filled: the colour is not shown
    slots[2] = Json::objectValue;  // no colour: the skin's look stays
    slots[2]["UserData"] = "1";
    std::filesystem::create_directories(rig.user);
    ASSERT_TRUE(files::WriteJsonDocument(rig.userFile(), doc));
    // Slot 2 is painted before opening, so the test can see that opening leaves it untouched.
    rig.slot(2).setBackgroundColour(0xFF010101);

    rig.open(0xFF000000);
    EXPECT_EQ(rig.slot(0).backgroundColour(), 0xFF00AA55u);
    EXPECT_EQ(rig.slot(0).userData(), "1");
    // A filled slot loses its border, and its selected background is set to the same colour in
    // "#AARRGGBB" form.
    EXPECT_EQ(rig.slot(0).attribute("bordersize"), "0");
    EXPECT_EQ(rig.slot(0).attribute("selectedbkcolor"), "#FF00AA55");
    // Slot 1 keeps the skin's white rather than its stored FF0000FF, because it is marked "0".
    EXPECT_EQ(rig.slot(1).backgroundColour(), 0xFFFFFFFFu);
    EXPECT_EQ(rig.slot(1).userData(), "0");
    EXPECT_EQ(rig.slot(2).backgroundColour(), 0xFF010101u);
    // With no colour, slot 2 is left alone completely; even its filled mark is not set.
    EXPECT_EQ(rig.slot(2).userData(), "");
}

TEST(PaletteDialog, AnEmptySlotChosenIsFilledByTheNextChangeAndSaved) {
    PaletteRig rig;
    rig.open(0xFF808080);
    rig.slot(3).click();
    EXPECT_EQ(rig.dialog->collectedIndex(), 3);
    // Choosing only records the choice: nothing is shown or saved.
    EXPECT_EQ(rig.shown(), 0xFF808080u);
    // collected() reads the saved file, and the slot there is still unfilled.
    EXPECT_EQ(rig.collected(3)["UserData"].asString(), "0");

    rig.pick(0xFF102030);
    EXPECT_EQ(rig.slot(3).backgroundColour(), 0xFF102030u);
    EXPECT_EQ(rig.slot(3).userData(), "1");
    EXPECT_TRUE(rig.slot(3).selected());
    EXPECT_EQ(rig.collected(3)["color"].asString(), "FF102030");
    EXPECT_EQ(rig.collected(3)["UserData"].asString(), "1");
    // The chosen slot's index is saved along with its fill.
    EXPECT_EQ(rig.document()[key::kRoot][key::kCollectedChoice].asInt(), 3);
    EXPECT_EQ(rig.shown(), 0xFF102030u);
    // 0x20 = 32, the green of the new colour.
    EXPECT_EQ(rig.text("color_edit_g"), "32");
    // The other slots are written as they are.
    EXPECT_EQ(rig.collected(4)["color"].asString(), "FFFFFFFF");
    EXPECT_EQ(rig.collected(4)["UserData"].asString(), "0");
}

// Every colour change fills the chosen slot while it stays selected.
TEST(PaletteDialog, EveryKindOfChangeFillsTheChosenSlot) {
    struct Case {
        const char* what;
        void (*change)(PaletteRig&);
        // Zero here means "use preset 6's colour from the skin", because that colour is only known
        // at run time.
        ui::Argb colour;
    };
    const std::vector<Case> cases = {
        {"palette", [](PaletteRig& r) { r.pick(0xFF0A0B0C); }, 0xFF0A0B0C},
        {"edit", [](PaletteRig& r) { r.type("color_edit_r", "200"); }, 0xFFC80000},
        {"preset", [](PaletteRig& r) { r.preset(6).click(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaletteRig rig;
        rig.open(0xFF000000);
        // Slot 7 is chosen before each kind of change, on a fresh rig.
        rig.slot(7).click();
        c.change(rig);
        const ui::Argb wanted = c.colour != 0 ? c.colour : rig.preset(6).backgroundColour();
        EXPECT_EQ(rig.slot(7).backgroundColour(), wanted);
        EXPECT_EQ(rig.collected(7)["color"].asString(), colourText(wanted));
        EXPECT_EQ(rig.collected(7)["UserData"].asString(), "1");
    }
}

TEST(PaletteDialog, WithoutAChosenSlotChangesFillNothing) {
    PaletteRig rig;
    rig.open(0xFF000000);
    rig.pick(0xFF445566);
    for (int i = 0; i < kCollectedCount; ++i) {
        EXPECT_NE(rig.slot(i).userData(), "1") << i;
    }
    // Nothing is saved when no slot is chosen: the file still equals the default.
    EXPECT_EQ(rig.document(), files::ReadJsonDocument(rig.defaults / kColourFileName));
}

TEST(PaletteDialog, ConfirmingAfterPickingACollectedColourReturnsIt) {
    PaletteRig rig;
    Json::Value doc = files::ReadJsonDocument(rig.defaults / kColourFileName);
    // Slot 2 is filled in the file before opening, so clicking it shows a stored colour.
    doc[key::kRoot][key::kCollected][2]["color"] = "FF00AA55";
    doc[key::kRoot][key::kCollected][2]["UserData"] = "1";
    std::filesystem::create_directories(rig.user);
    ASSERT_TRUE(files::WriteJsonDocument(rig.userFile(), doc));
    rig.open(0xFFFF0000);
    rig.slot(2).click();
    // Slot 7 is not selected, so its report must leave the choice at 2.
    rig.slot(7).emitNotification(ui::notify::kSelectChanged);  // an unselected slot's report
    EXPECT_EQ(rig.dialog->collectedIndex(), 2);
    EXPECT_EQ(rig.shown(), 0xFF00AA55u);
    EXPECT_EQ(rig.paletteColour(), "#FF00AA55");
    // 0x55 = 85, the blue of the slot's colour.
    EXPECT_EQ(rig.text("color_edit_b"), "85");
    EXPECT_EQ(rig.document()[key::kRoot][key::kCollectedChoice].asInt(), 2);
    // Choosing a slot leaves the colour being edited; the result is what is shown.
    EXPECT_EQ(rig.dialog->currentColour(), 0xFFFF0000u);
    // Confirming ends the run with result 1 and copies the shown colour into currentColour.
    rig.control("okbtn").click();
    EXPECT_EQ(rig.window.results, std::vector<int>{1});
    EXPECT_EQ(rig.dialog->currentColour(), 0xFF00AA55u);
}

TEST(PaletteDialog, ButtonsEndTheRunWithTheirResults) {
    struct Case {
        const char* button;
        bool withPalette;
        int result;
    };
    // Close and later end the run with 0, and ok with 1. Ok gives 2 when the "Pallet" control has
    // been taken out of the tree.
    for (const Case& c : {Case{"closebtn", true, 0}, Case{"laterbtn", true, 0}, Case{"okbtn", true, 1},
                          Case{"okbtn", false, 2}}) {
        SCOPED_TRACE(std::string(c.button) + (c.withPalette ? "" : " without palette"));
        PaletteRig rig;
        rig.open(0xFF010203);
        rig.pick(0xFF0000FF);
        if (!c.withPalette) {
            ui::Control* palette = rig.root->find("Pallet");
            ASSERT_NE(palette, nullptr);
            // take detaches the palette from its parent. The cast relies on the rig's tree being
            // built from MemoryControl objects.
            ASSERT_NE(dynamic_cast<ui::MemoryControl*>(palette->parent())->take(palette), nullptr);
        }
        // The click is handed to OnNotify directly, with no sender and the button's name.
        rig.dialog->OnNotify(ui::Notification{"click", nullptr, c.button});
        EXPECT_EQ(rig.window.results, std::vector<int>{c.result});
    }
}

TEST(PaletteDialog, CaptionButtonsGiveSystemCommands) {
    PaletteRig rig;
    rig.open(0);
    // Min, max and restore each map to one window call, but menubtn makes none. None of the four
    // ends the run.
    for (const char* b : {"minbtn", "maxbtn", "restorebtn", "menubtn"}) {
        rig.dialog->OnNotify(ui::Notification{"click", nullptr, b});
    }
    EXPECT_EQ(rig.window.calls, (std::vector<std::string>{"minimise", "maximise", "restore"}));
    EXPECT_TRUE(rig.window.results.empty());
}

TEST(PaletteDialog, EditsAreClampedAndCorrected) {
    struct Case {
        const char* edit;
        const char* typed;
        const char* shown;
        ui::Argb colour;
    };
    // From the opening colour 0xFF102030 (16, 32, 48).
    const std::vector<Case> cases = {
        {"color_edit_g", "300", "255", 0xFF10FF30},
        {"color_edit_b", "", "0", 0xFF102000},
        {"color_edit_r", "255", "255", 0xFFFF2030},
        {"color_edit_r", "0", "0", 0xFF002030},
        {"color_edit_g", "-7", "0", 0xFF100030},
        {"color_edit_b", "1x", "0", 0xFF102000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " '" + c.typed + "'");
        PaletteRig rig;
        // Each case starts on its own rig from the same colour, so only the one channel changes.
        rig.open(0xFF102030);
        rig.type(c.edit, c.typed);
        EXPECT_EQ(rig.text(c.edit), c.shown);
        EXPECT_EQ(rig.dialog->currentColour(), c.colour);
        // The palette gets the corrected colour in formatArgb's text form, not the typed value.
        EXPECT_EQ(rig.paletteColour(), ui::formatArgb(c.colour));
        EXPECT_EQ(rig.shown(), c.colour);
    }
}

TEST(PaletteDialog, APresetIsTheSkinsColourAndItsChoiceIsSaved) {
    PaletteRig rig;
    rig.open(0xFF000000);
    // Preset 1 then 9: the group unselects 1, and that unselect report comes next.
    rig.preset(1).click();
    rig.preset(9).click();
    // The toolkit also reports the option its group unselected: that report changes nothing.
    ASSERT_FALSE(rig.preset(1).selected());
    rig.preset(1).emitNotification(ui::notify::kSelectChanged);
    const ui::Argb colour = rig.preset(9).backgroundColour();
    // This guards the rest of the test, which would pass trivially if the skin gave preset 9 the
    // colour 0.
    ASSERT_NE(colour, 0u) << "the skin gives preset 9 no colour";
    EXPECT_EQ(rig.dialog->presetIndex(), 9);
    EXPECT_EQ(rig.dialog->currentColour(), colour);
    EXPECT_EQ(rig.shown(), colour);
    EXPECT_EQ(rig.paletteColour(), ui::formatArgb(colour));
    // The edit shows the preset colour's red byte in decimal.
    EXPECT_EQ(rig.text("color_edit_r"), std::to_string((colour >> 16) & 0xFF));
    const Json::Value info = rig.document()[key::kRoot];
    EXPECT_EQ(info[key::kPresetChoice].asInt(), 9);
    // Every preset is written to the file with its skin colour, not only the chosen one.
    for (int i = 0; i < kPresetCount; ++i) {
        EXPECT_EQ(info[key::kPresets][i]["color"].asString(), colourText(rig.preset(i).backgroundColour()));
    }
}

TEST(PaletteDialog, TheMultiColourChoiceShowsItsImageUntilTheNextColour) {
    PaletteRig rig;
    // The dialog is shown without rig.open, which leaves the "7color" check enabled.
    rig.dialog->ShowPickedColour(0xFF000000);
    rig.root->showWindow();  // opened with the choice available
    ASSERT_TRUE(rig.control("7color").enabled());
    // The tick is set quietly and the check click is sent by hand, the same pair of events a
    // user's click would give.
    rig.control("7color").setSelected(true, ui::Notify::No);
    rig.dialog->OnNotify(ui::Notification{"checkclick", &rig.control("7color"), "7color"});
    EXPECT_TRUE(rig.dialog->sevenColourFlag());
    EXPECT_EQ(rig.control("color_show_btn").backgroundImage(), kSevenColourImage);

    // Any picked colour clears the flag, unticks the check and removes the image.
    rig.pick(0xFF00FF00);
    EXPECT_FALSE(rig.dialog->sevenColourFlag());
    EXPECT_FALSE(rig.control("7color").selected());
    EXPECT_EQ(rig.control("color_show_btn").backgroundImage(), "");

    rig.dialog->SetSevenColourFlag(true);
    // Disabling the choice while the flag is set unticks the check and hides its layout.
    rig.dialog->EnableSevenColour(false);
    EXPECT_FALSE(rig.control("7color").selected());
    EXPECT_FALSE(rig.control("7color_layout").visible());
}

TEST(PaletteDialog, AScaleOutsideTheListIs96) {
    PaletteRig rig;
    std::vector<std::string> lines;
    // Log lines are caught in a local list; the sink and switch are reset afterwards so other
    // tests log as before.
    log::setEnabled(true);
    log::setSink([&lines](std::string_view l) { lines.emplace_back(l); });
    rig.dialog->SetScale(144);
    EXPECT_EQ(rig.dialog->scale(), 144);
    // 100 is not one of the accepted scales, so 96 is used and one error line is logged.
    rig.dialog->SetScale(100);
    EXPECT_EQ(rig.dialog->scale(), 96);
    log::setSink({});
    log::setEnabled(false);
    EXPECT_EQ(lines, std::vector<std::string>{"SET_WND DPI SET ERROR"});
}

TEST(PaletteDialog, TheSkinHoldsEveryControlTheDialogLooksUp) {
    auto root = paletteFromSkin();
    ASSERT_NE(root, nullptr);
    ui::RequiredControls required;
    // declareControls lists each name and kind the dialog looks up. Each must exist in the real
    // skin with a kind that fits.
    CColorSelectWnd::declareControls(required);
    for (const ui::RequiredControl& c : required.entries()) {
        ui::Control* found = root->find(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_TRUE(ui::kindFits(c.kind, found->kind())) << c.name;
    }
    EXPECT_EQ(root->find("Pallet")->className(), "ColorPalette");
    // Presets carry their colours; the two rows of options are separate groups, so a slot stays
    // chosen while presets are picked.
    for (int i = 0; i < kPresetCount; ++i) {
        // Each preset must carry its own colour and belong to a different group from the slot row,
        // compared here against slot 0.
        auto* p = dynamic_cast<ui::MemoryControl*>(root->find("color_option_" + std::to_string(i)));
        EXPECT_NE(p->backgroundColour(), 0u) << i;
        EXPECT_NE(p->attribute("group"),
                  dynamic_cast<ui::MemoryControl*>(root->find("collect_color_option_0"))->attribute("group"));
    }
}

}  // namespace
}  // namespace korvane::lighting::palette
