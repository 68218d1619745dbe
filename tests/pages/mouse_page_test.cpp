// The mouse page's handlers, driven through the page built from the skin file: against the
// simulated mouse (what reaches its memory) and against a fake driver (what the page shows
// when the mouse does not take a change).
#include "pages/mouse_page.h"
#include "pages/mouse_key_panel_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "keys/panels/macro_recording.h"
#include "platform/files/json_document.h"
#include "platform/input/simulated_hook.h"
#include "tests/support/fake_mouse_driver.h"
#include "tests/support/mouse_rig.h"
#include "ui/skin_file.h"

namespace korvane::pages {
namespace {

using korvane::testing::FakeMouseDriver;
using korvane::testing::MouseRig;
using korvane::testing::writeMacros;
using Region = sim::Region;

// Reads a little-endian 16-bit value from bytes at and at + 1, so both must exist. For example,
// {0x28, 0x00} gives 40, the stage index that the release tests expect.
uint16_t le16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Downcasts so a test can act as the user through click, userSetValue and setText. The cast is
// static, so c must really point to a MemoryControl.
ui::MemoryControl* memory(ui::Control* c) {
    return static_cast<ui::MemoryControl*>(c);
}

// Builds a numbered control name, for example n("DPI_slider_", 2) gives "DPI_slider_2".
std::string n(std::string_view prefix, int i) {
    return std::string(prefix) + std::to_string(i);
}

// Which of the five enable checks can be used.
std::vector<bool> usableChecks(MouseRig& rig) {
    // One entry per stage, in stage order, so tests can compare the whole row with a single
    // vector.
    std::vector<bool> usable;
    for (int i = 0; i < 5; ++i) {
        usable.push_back(rig.page->find(n("DPI_enable_check_", i))->enabled());
    }
    return usable;
}

TEST(MousePage, RefreshShowsTheProfile) {
    MouseRig rig;
    rig.connectAndLoad();
    // Slider positions of the default profile's five stages. The next array holds the text each
    // edit shows for those positions (for example 31 gives "1600").
    const int stages[] = {7, 15, 31, 52, 68};
    const char* shown[] = {"400", "800", "1600", "3250", "6450"};
    // Full-alpha ARGB colours. Only the low three bytes are stored per stage, as R, G, B.
    const ui::Argb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rig.page->find(n("DPI_slider_", i))->value(), stages[i]);
        EXPECT_EQ(rig.page->find(n("DPI_edit_", i))->text(), shown[i]);
        EXPECT_EQ(rig.page->find(n("DPI_color_option_", i))->backgroundColour(), colours[i]);
        EXPECT_TRUE(rig.page->find(n("DPI_enable_check_", i))->selected());
        EXPECT_TRUE(rig.page->find(n("DPI_layout_", i))->enabled());
        // Stage 1 is the active stage of the default profile. Only its select check is on, and
        // only its slider gets the SliderBar1 thumb.
        EXPECT_EQ(rig.page->find(n("DPI_select_check_", i))->selected(), i == 1);
        EXPECT_EQ(
            rig.page->find(n("DPI_slider_", i))->attribute("thumbimage"),
            i == 1 ? "file='Control/SliderBar1_Thumb.png'" : "file='Control/SliderBar2_Thumb.png'");
    }
    // The active stage's enable check is the only unusable one, so the active stage can never be
    // switched off from the page.
    EXPECT_EQ(usableChecks(rig), (std::vector<bool>{true, false, true, true, true}));
    // Option 3 matches the report rate byte (offset 11) that the release test reads from the
    // mouse.
    EXPECT_TRUE(rig.page->find("polling_rate_option_3")->selected());
    EXPECT_EQ(rig.page->find("pointer_speed_slider")->value(), 10);
    EXPECT_EQ(rig.page->find("double_click_slider")->value(), 500);
    EXPECT_EQ(rig.page->find("scroll_speed_slider")->value(), 3);
    EXPECT_TRUE(rig.page->find("pointer_precision_check")->selected());
    EXPECT_FALSE(rig.page->find("scrolls_page_check")->selected());
}

TEST(MousePage, KeyLabelsFollowEveryChange) {
    MouseRig rig;
    // The language file is loaded before connecting, so key labels come out as English text.
    ASSERT_TRUE(rig.host.language.load(korvane::testing::sourceRoot() / "skin" / "lan_en.json"));
    rig.connectAndLoad();
    // A refresh after loading fixes the default caption that the end of the test compares against.
    rig.mousePage->RefreshPage();
    ui::Control* left = rig.control("key_0");
    const std::string caption = left->text();
    EXPECT_EQ(left->attribute("marked"), "");
    // The left button made Ctrl+C: the label says so and is marked; back to itself, the caption.
    ASSERT_TRUE(rig.mouse->StoreKeyAssignment(0, {0x20, 0x01, 0x06}));
    // Storing an assignment does not relabel anything by itself. KeysChanged is what makes the
    // page read the keys again.
    rig.mousePage->KeysChanged();
    EXPECT_EQ(left->text(), "Left Ctrl+C");
    EXPECT_EQ(left->attribute("marked"), "1");
    // The tooltip carries the same assignment text as the label.
    EXPECT_NE(left->toolTip().find("Left Ctrl+C"), std::string::npos);
    // Restoring the key list's default assignment clears both the new text and the mark. A key is
    // marked only while it differs from its default.
    ASSERT_TRUE(rig.mouse->StoreKeyAssignment(0, rig.mouse->keyList()[0].defaultAssignment));
    rig.mousePage->KeysChanged();
    EXPECT_EQ(left->text(), caption);
    EXPECT_EQ(left->attribute("marked"), "");
}

TEST(MousePage, AtLeastOneStageStaysEnabled) {
    MouseRig rig;
    rig.connectAndLoad();
    // Active stage 1 cannot be switched off; switching off 0, 2 and 3 leaves 1 and 4.
    for (int i : {0, 2, 3}) {
        // Each click switches that stage off, and its whole layout row is disabled with it.
        memory(rig.page->find(n("DPI_enable_check_", i)))->click();
        EXPECT_FALSE(rig.page->find(n("DPI_layout_", i))->enabled()) << i;
    }
    // Stages 1 and 4 stay enabled. Stage 4's check is still usable because stage 1 remains
    // enabled. Switched-off checks stay usable so they can be turned back on.
    EXPECT_EQ(usableChecks(rig), (std::vector<bool>{true, false, true, true, true}));
    // settings(offset, length) reads the settings block back from the simulated mouse's memory.
    // Here it reads all 71 bytes.
    std::vector<uint8_t> block = rig.settings(0, 71);
    for (int i = 0; i < 5; ++i) {
        // Stage i's entry starts at 14 + 9 * i, and its first byte is the enable flag.
        EXPECT_EQ(block[14 + 9 * i], i == 1 || i == 4 ? 1 : 0) << i;
    }
    // Making stage 4 active and switching stage 1 off leaves 4 alone, its check unusable.
    memory(rig.page->find("DPI_select_check_4"))->click();
    // Stage 4 is now active and the only enabled stage, so its check locks. Stage 1 is no longer
    // active, so its check becomes usable again.
    memory(rig.page->find("DPI_enable_check_1"))->click();
    EXPECT_EQ(usableChecks(rig), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(rig.settings(14 + 9, 1)[0], 0);
    // Enabling one makes the others usable again (the active one stays fixed).
    memory(rig.page->find("DPI_enable_check_2"))->click();
    // Check 4 stays locked even with another stage enabled, because it is the active stage.
    EXPECT_EQ(usableChecks(rig), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_TRUE(rig.page->find("DPI_layout_2")->enabled());
    // Stage 2's enable flag is at 14 + 18, and it is back to 1.
    EXPECT_EQ(rig.settings(14 + 18, 1)[0], 1);
}

TEST(MousePage, LastEnabledStageOfAProfileCannotBeSwitchedOff) {
    MouseRig rig;
    // The profile is rewritten before connecting, so the load reads stage 0 as active with only
    // stage 2 enabled.
    Json::Value doc = files::ReadJsonDocument(rig.program_ / "DefaultData" / "mouse.Json");
    Json::Value& stages = doc["Device"][0]["DPIStages"];
    stages["StageActive"] = 0;
    for (Json::ArrayIndex i = 0; i < 5; ++i) {
        stages["StageDPIs"][i]["StageActive"] = i == 2 ? 1 : 0;
    }
    std::filesystem::create_directories(rig.deviceFolder());
    ASSERT_TRUE(files::WriteJsonDocument(rig.profileFile(), doc));
    rig.connectAndLoad();
    // Two checks lock: check 0, because that stage is active even though it is switched off, and
    // check 2, because it is the only enabled stage.
    EXPECT_EQ(usableChecks(rig), (std::vector<bool>{false, true, false, true, true}));
}

TEST(MousePage, SelectingAStageMakesItActiveAndStoresEveryPosition) {
    MouseRig rig;
    rig.connectAndLoad();
    // setValue raises no user notification, so this move alone is neither written nor stored.
    rig.page->find("DPI_slider_0")->setValue(9);  // moved without a release
    // Selecting a stage stores every slider's position. That is how the move of stage 0 to 9
    // reaches the mouse's bytes 16–17 and the profile file.
    memory(rig.page->find("DPI_select_check_3"))->click();
    EXPECT_EQ(rig.mouse->profileData().activeStage(), 3);
    const std::vector<uint8_t> block = rig.settings(0, 71);
    // Byte 12 of the block is the active stage.
    EXPECT_EQ(block[12], 3);
    EXPECT_EQ(block[14 + 2], 9);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rig.page->find(n("DPI_select_check_", i))->selected(), i == 3) << i;
        EXPECT_EQ(
            rig.page->find(n("DPI_slider_", i))->attribute("thumbimage"),
            i == 3 ? "file='Control/SliderBar1_Thumb.png'" : "file='Control/SliderBar2_Thumb.png'")
            << i;
    }
    // The newly active stage 3 takes over the locked check.
    EXPECT_EQ(usableChecks(rig), (std::vector<bool>{true, true, true, false, true}));
    const Json::Value entry = files::ReadJsonDocument(rig.profileFile())["Device"][0];
    EXPECT_EQ(entry["DPIStages"]["StageActive"].asInt(), 3);
    EXPECT_EQ(entry["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 9);
}

TEST(MousePage, TypedSensitivityIsConvertedShownAndStored) {
    struct Case {
        const char* typed;
        int index;
        const char* shown;
    };
    // Each case gives the typed text, the slider index it snaps to, and the text shown afterwards.
    // 2700 and 2650 both give 49 ("2650"). Text below the range or empty gives 0 ("50"). Text far
    // above the range gives the top index 96 ("12050").
    const Case cases[] = {{"2700", 49, "2650"},
                          {"2650", 49, "2650"},
                          {"30", 0, "50"},
                          {"", 0, "50"},
                          {"1234567", 96, "12050"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh rig per case, so every case starts from the default profile.
        MouseRig rig;
        rig.connectAndLoad();
        ui::Control* edit = rig.page->find("DPI_edit_1");
        edit->setText(c.typed);
        // Losing focus is what commits the typed text. Setting the text alone changes nothing.
        edit->emitNotification(ui::notify::kKillFocus);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(rig.page->find("DPI_slider_1")->value(), c.index);
        const std::vector<uint8_t> stage = rig.settings(14 + 9, 9);
        // Bytes 2 and 3 of stage 1's entry hold its X index, little-endian.
        EXPECT_EQ(stage[2] | (stage[3] << 8), c.index);
    }
}

// The palette's colour for a stage beyond the stored stage list: the list grows to take it.
TEST(MousePage, AStageColourBeyondTheStoredStagesGrowsTheList) {
    MouseRig rig;
    // writeProfile edits the profile entry before it is loaded. Here the stored stage list is cut
    // to two entries.
    rig.writeProfile([](Json::Value& entry) {
        Json::Value& stages = entry["DPIStages"]["StageDPIs"];
        // An ASSERT inside the lambda returns only from the lambda, not from the test.
        ASSERT_GT(stages.size(), 2u);
        stages.resize(2);
    });
    rig.connectAndLoad();
    ASSERT_EQ(rig.mouse->profileData().dpiStages().size(), 2u);
    rig.mousePage->SetStageColour(4, 0xFF0A0B0C);
    const std::vector<profile::DpiStage> stages = rig.mouse->profileData().dpiStages();
    // The list is padded up to stage 4, giving five entries. The padding reaches the mouse block
    // and the profile file too.
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(stages[4].StageColorR, 0x0A);
    EXPECT_EQ(stages[4].StageColorG, 0x0B);
    EXPECT_EQ(stages[4].StageColorB, 0x0C);
    EXPECT_EQ(rig.profileDocument()["Device"][0]["DPIStages"]["StageDPIs"].size(), 5u);
    // Stage 4's colour is at 14 + 36 + 6. The alpha byte 0xFF is dropped.
    EXPECT_EQ(rig.settings(14 + 36 + 6, 3), (std::vector<uint8_t>{0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(rig.page->find("DPI_color_option_4")->backgroundColour(), 0xFF0A0B0Cu);
}

TEST(MousePage, StageColourAndPointerSettings) {
    MouseRig rig;
    rig.connectAndLoad();
    rig.mousePage->SetStageColour(2, 0xFF102030);
    EXPECT_EQ(rig.page->find("DPI_color_option_2")->backgroundColour(), 0xFF102030u);
    // Stage 2's entry starts at 14 + 18, and its colour follows at +6 in R, G, B order.
    EXPECT_EQ(rig.settings(14 + 18 + 6, 3), (std::vector<uint8_t>{0x10, 0x20, 0x30}));

    // Pointer settings go into the profile only.
    rig.recorder.clear();
    memory(rig.page->find("pointer_speed_slider"))->userSetValue(15);
    memory(rig.page->find("scrolls_page_check"))->click();
    memory(rig.page->find("double_click_slider"))->userSetValue(700);
    // No code at all reaches the mouse for pointer, scroll or double-click settings.
    EXPECT_TRUE(rig.codesSent().empty());
    const Json::Value system =
        files::ReadJsonDocument(rig.profileFile())["Device"][0]["SystemStages"];
    EXPECT_EQ(system["MouseSpeed"].asInt(), 15);
    // The keys are read with their names exactly as the profile spells them.
    EXPECT_EQ(system["ScorllPage"].asInt(), 1);
    EXPECT_EQ(system["DoubleClickTime"].asInt(), 700);
    // The scroll line setting was not touched and keeps the profile's 3.
    EXPECT_EQ(system["WheelScorlllinse"].asInt(), 3);
}

TEST(MousePage, BrentaControlsOnlyShowTheirNumbers) {
    MouseRig rig;
    // The extra row is added before connectAndLoad, so the page binds the brenta controls when it
    // loads.
    auto& extra = rig.page->add("QWidget", "brenta_row");
    auto& slider = extra.add("QSlider", "brenta_DPI_slider_1");
    slider.setRange(0, 10000);
    auto& edit = extra.add("QLineEdit", "brenta_DPI_edit_1");
    rig.connectAndLoad();
    // The true argument marks a drag. The edit shows the raw slider value (1234) with no stage
    // conversion.
    slider.userSetValue(1234, true);
    EXPECT_EQ(edit.text(), "1234");
    const struct {
        const char* typed;
        int value;
    } cases[] = {{"9000", 6500}, {"100", 200}, {"3200", 3200}, {"x", 200}};
    for (const auto& c : cases) {
        edit.setText(c.typed);
        edit.emitNotification(ui::notify::kKillFocus);
        EXPECT_EQ(edit.text(), std::to_string(c.value));
        EXPECT_EQ(slider.value(), c.value);
    }
    EXPECT_TRUE(rig.codesSent().empty());
    // Notifications of other controls are not the mouse's.
    rig.handled.clear();
    memory(rig.page->find("windowdeviceset_0"))->click();
    // A click on a control outside the mouse page gives one entry, false.
    EXPECT_EQ(rig.handled, std::vector<bool>{false});
}

TEST(MousePage, StageSliderReleasedWritesTheIndexToOnboardProfileZero) {
    MouseRig rig;
    rig.connectAndLoad();
    ui::Control* slider = rig.page->find("DPI_slider_2");
    ASSERT_NE(slider, nullptr);

    // Dragging shows the value and sends nothing.
    static_cast<ui::MemoryControl*>(slider)->userSetValue(60, true);
    EXPECT_EQ(rig.page->find("DPI_edit_2")->text(), "4850");
    EXPECT_TRUE(rig.codesSent().empty());

    static_cast<ui::MemoryControl*>(slider)->userSetValue(40);
    // Both notifications, the drag and the release, were taken by the page.
    EXPECT_EQ(rig.handled, (std::vector<bool>{true, true}));
    EXPECT_EQ(rig.page->find("DPI_edit_2")->text(), "2050");
    // The release sends exactly this one code sequence.
    EXPECT_EQ(rig.codesSent(), (std::vector<uint8_t>{0x01, 0x06, 0x06, 0x02}));

    const std::vector<uint8_t> block = rig.settings(0, 71);
    // Stage 2's entry starts at 14 + 18. Its X is at +2 and its Y at +4, so only X takes the new
    // index.
    EXPECT_EQ(le16(block, 14 + 2 * 9 + 2), 40);  // stage 2, X
    EXPECT_EQ(le16(block, 14 + 2 * 9 + 4), 31);  // Y unchanged
    // The other stages keep their default X positions, and stage 2 now holds 40.
    const uint16_t others[] = {7, 15, 40, 52, 68};
    for (size_t n = 0; n < 5; ++n) {
        EXPECT_EQ(le16(block, 14 + n * 9 + 2), others[n]) << n;
        EXPECT_EQ(block[14 + n * 9], 1) << n;
    }
    // Byte 0 selects onboard profile zero, as the test name says.
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[11], 3);  // report rate of the profile
    EXPECT_EQ(block[12], 1);  // active stage
    EXPECT_EQ(block[59], 1);
    EXPECT_EQ(le16(block, 60), 2560);
    EXPECT_EQ(le16(block, 62), 1440);
    // Bytes 66–70 are never written.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 66, block.end()),
              (std::vector<uint8_t>{0, 0, 0x64, 0, 0x01}));
    // The same index is kept in the profile file.
    EXPECT_EQ(rig.profileDocument()["Device"][0]["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(),
              40);
}


TEST(MousePage, ReportRateOptionSelectsAndStores) {
    MouseRig rig;
    rig.connectAndLoad();
    EXPECT_TRUE(rig.page->find("polling_rate_option_3")->selected());
    // Clicking option 1 writes report rate 1 to byte 11 of the block.
    static_cast<ui::MemoryControl*>(rig.page->find("polling_rate_option_1"))->click();
    EXPECT_EQ(rig.settings(11, 1)[0], 1);
    // The options are exclusive: only the clicked one stays selected.
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(rig.page->find("polling_rate_option_" + std::to_string(n))->selected(), n == 1)
            << n;
    }
    // The profile keeps the choice as the index of the report stage.
    EXPECT_EQ(rig.profileDocument()["Device"][0]["ReportStages"]["StageActive"].asInt(), 1);
    // An option outside 0–4 selects 0.
    rig.mousePage->OnReportRateSelected(7);
    EXPECT_EQ(rig.settings(11, 1)[0], 0);
    EXPECT_TRUE(rig.page->find("polling_rate_option_0")->selected());
}



TEST(MousePage, PowerStatusGoesToTheBatteryPanel) {
    struct Case {
        bool wireless;
        std::vector<uint8_t> status;
        const char* text;
        int progress;
        bool mark;
        const char* image;
    };
    // In both cases the progress is 100 minus the percentage (80 gives 20, 55 gives 45). The
    // wireless mark shows only on a wireless connection.
    const Case cases[] = {
        {false, {80, 0, 0, 1, 0, 0}, "80%", 20, false, "file='power/powered.png'"},
        {true, {55, 1, 0, 0, 7, 0}, "55%", 45, true, "file='power/powering.png'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MouseRig rig;
        rig.connect(c.wireless);
        // The status bytes are placed in the simulated Power region at offset 0, where
        // ReadPowerStatus reads them.
        ASSERT_TRUE(rig.simulator.firmware("mouse")->write(Region::Power, 0, c.status));
        rig.mouse->ReadPowerStatus();
        ui::Control* panel = rig.powerControl.get();
        EXPECT_EQ(panel->find("device_power_value")->text(), c.text);
        EXPECT_EQ(panel->find("device_Power_progress")->value(), c.progress);
        EXPECT_EQ(panel->find("device_wuxian_logo")->visible(), c.mark);
        EXPECT_EQ(panel->find("device_power_status")->backgroundImage(), c.image);
        ASSERT_EQ(rig.host.messages.size(), 1u);
        EXPECT_EQ(rig.host.messages[0].message, message::kDevicePower);
        // Exactly one kDevicePower message goes to the host, carrying status byte 4 as its wParam.
        EXPECT_EQ(rig.host.messages[0].wParam, c.status[4]);
    }
    // Out of reach: nothing is read.
    MouseRig rig;
    rig.connect(true);
    // The link between mouse and receiver is cut, so the receiver answers for an unreachable
    // mouse.
    ASSERT_TRUE(rig.simulator.link("mouse-receiver", false));
    rig.recorder.clear();
    rig.mouse->ReadPowerStatus();
    // Only this single code goes out. No power read follows.
    EXPECT_EQ(rig.codesSent(), std::vector<uint8_t>{0xAA});
    EXPECT_TRUE(rig.host.messages.empty());
    // The panel is left empty rather than showing stale values.
    EXPECT_EQ(rig.powerControl->find("device_power_value")->text(), "");
}


TEST(MouseKeyPanelDevice, KeysMacrosAndProfilesForThePanels) {
    MouseRig rig;
    // The device folder gets three macros with two events each.
    writeMacros(rig.deviceFolder(), {2, 2, 2});
    rig.connectAndLoad();
    std::vector<std::string> names;
    // The callback receives the list of macro names whenever the panel passes it on.
    MouseKeyPanelDevice panel(*rig.mouse, [&](const std::vector<std::string>& n) { names = n; });
    EXPECT_EQ(panel.kind(), 2);
    panel.storeKeyAssignment(0, {0x70, 1, 0});
    panel.storeKeyAssignment(1, {0x70, 2, 0});
    panel.storeKeyAssignment(2, {0x71, 0, 4});
    auto assignment = [&](int key) {
        return files::ReadJsonDocument(rig.profileFile())["Device"][0]["KeyList"][key]["Assignment"]
            .asInt();
    };
    // The profile packs an assignment's three bytes into one number, so {0x70, 1, 0} is saved as
    // 0x700100.
    EXPECT_EQ(assignment(0), 0x700100);  // saved at once

    EXPECT_EQ(panel.uploadUsedMacros(), 0);
    EXPECT_EQ(rig.memory(Region::Macro, 0, 6),
              (std::vector<uint8_t>{0xAA, 0x55, 16 + 18 + 24, 0, 3, 0}));
    panel.writeKeyTable();
    // The key table holds three bytes per key. The two 0x70 keys' macro numbers appear one lower
    // than stored (1 becomes 0, 2 becomes 1).
    EXPECT_EQ(rig.memory(Region::KeyTable, 0, 9),
              (std::vector<uint8_t>{0x70, 0, 0, 0x70, 1, 0, 0x71, 2, 4}));

    // Macro 1 deleted: its key takes the default, the key of macro 2 moves down.
    panel.macroDeleted(1);
    // Key 0 used the deleted macro and reverts to its default. Key 1's macro number drops from 2
    // to 1, and key 2 is unchanged.
    EXPECT_EQ(assignment(0), 0x100100);
    EXPECT_EQ(assignment(1), 0x700100);
    EXPECT_EQ(assignment(2), 0x710004);
    EXPECT_EQ(names, (std::vector<std::string>{"macro_1", "macro_2", "macro_3"}));

    // A second profile file in the device folder is listed before the rig's own profile.
    testing::writeText(rig.deviceFolder() / "2024_02_02.Json", "{}");
    EXPECT_EQ(panel.profileFiles(),
              (std::vector<std::filesystem::path>{rig.deviceFolder() / "2024_02_02.Json",
                                                  rig.profileFile()}));
}


// A rig whose mouse talks to a fake driver, connected and loaded.
struct FakeRig {
    // The MouseRig gets a factory that makes the fake driver and keeps a pointer to it. driver is
    // declared before rig, so its nullptr initialiser runs first; declared after rig, it would
    // overwrite the pointer the factory set.
    FakeRig()
        : rig([this](device::CommandChannel& channel) {
              auto made = std::make_unique<FakeMouseDriver>(channel);
              driver = made.get();
              return made;
          }) {
        // The channel must be open before the layout and profile are read.
        rig.mouse->channel().setOpen(true);  // what the session does when the mouse arrives
        rig.mouse->ReadDeviceLayout();
        rig.mouse->ReloadProfile();
        rig.mouse->RefreshPage();
        // Writes made while loading are dropped, so each test counts only its own writes.
        driver->writes.clear();
    }
    ~FakeRig() { rig.mouse->channel().setOpen(false); }
    // Reads stage X from the profile file on disk, not from the mouse.
    int storedX(int stage) {
        return rig.profileDocument()["Device"][0]["DPIStages"]["StageDPIs"][stage]["StageDPIX"]
            .asInt();
    }

    FakeMouseDriver* driver = nullptr;
    MouseRig rig;
};

TEST(MousePageMacros, TheMacroActionMenuOffersAndStartsTheRecordings) {
    MouseRig rig;
    writeMacros(rig.deviceFolder(), {2});
    ASSERT_TRUE(rig.host.language.load(korvane::testing::sourceRoot() / "skin" / "lan_en.json"));
    // The macro editor's skin is placed in the page before CreateKeyPanels, so the panels find the
    // editor controls.
    static_cast<ui::MemoryControl*>(rig.page->find("MacroControlItem"))
        ->add(korvane::testing::pageFromSkin(korvane::testing::sourceRoot() /
                                             "skin/XML/CustomControlXML/MacroControl.ui"));
    input::SimulatedHook hook;
    keys::panels::MacroRecording recording(hook, rig.host.dispatcher_);
    // The host's recording object lets the page start recordings through the simulated hook.
    rig.host.recording = &recording;
    rig.connectAndLoad();
    rig.mousePage->CreateKeyPanels();
    KeyPanels* panels = rig.mousePage->keyPanels();
    ASSERT_NE(panels, nullptr);
    ASSERT_NE(panels->macros(), nullptr);
    keys::panels::CMacroControlUI& editor = *panels->macros();
    ASSERT_EQ(editor.EventCount(), 2);
    EXPECT_EQ(rig.control("macro_record_source_text")->text(), "Recording simulated keys and buttons.");
    // Kept as a language key, so a language switch shows it anew.
    EXPECT_EQ(rig.control("macro_record_source_text")->attribute("textkey"), "macro_record_source_sim");

    // The menu: the recordings before and after, the mouse buttons, the key replacement, each
    // with its text in both languages.
    const std::vector<std::string> commands = {
        "redio_previous_record_time", "redio_previous_constant_time", "redio_previous_ignore_time",
        "redio_later_record_time", "redio_later_constant_time", "redio_later_ignore_time",
        "left_down", "left_up", "left_click", "middle_down", "middle_up", "middle_click",
        "right_down", "right_up", "right_click", "forward_down", "forward_up", "forward_click",
        "back_down", "back_up", "back_click", "macro_action_edit"};
    for (const char* code : {"en", "cn"}) {
        ui::Language language;
        ASSERT_TRUE(language.load(ui::Language::fileFor(korvane::testing::sourceRoot() / "skin", code)));
        // Both language files must give each menu command a text under "macro_menu_" plus the
        // command.
        const std::vector<ui::MenuItem> items = KeyPanels::macroActionMenu(language);
        ASSERT_EQ(items.size(), commands.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].command, commands[i]);
            EXPECT_TRUE(language.contains("macro_menu_" + commands[i])) << code << " " << commands[i];
        }
    }

    // "After, with the fixed delay" from the menu of the first event.
    memory(rig.control("macro_fixed_time_edit"))->setText("45");
    // Selecting the first event raises no notification, so only the activation below opens the
    // menu.
    rig.control("macro_action_list")->selectItem(0, ui::Notify::No);
    // menuAnswer is the command the fake host picks from the next menu it is shown.
    rig.host.menuAnswer = "redio_later_constant_time";
    memory(rig.control("macro_action_list"))->emitNotification("itemactivate", 0);
    ASSERT_EQ(rig.host.menus.size(), 1u);
    EXPECT_EQ(rig.host.menus[0].size(), commands.size());
    EXPECT_TRUE(recording.Active());
    EXPECT_EQ(recording.Target(), &editor);
    EXPECT_TRUE(hook.capturing());
    // The start button is hidden while a recording runs.
    EXPECT_FALSE(rig.control("macro_btn_starredio")->visible());
    ASSERT_TRUE(hook.press(input::EventKind::Key, 48 /* B */, input::Action::Down));
    // The key is inserted after the chosen event, at index 1, with the fixed delay of 45.
    EXPECT_EQ(editor.EventAt(1), (keys::MacroEvent{keys::event_kind::kKey, 0x05, true, 45}));
    memory(rig.control("macro_btn_stopredio"))->click();
    EXPECT_FALSE(recording.Active());
    EXPECT_FALSE(hook.capturing());
    EXPECT_EQ(editor.EventCount(), 3);

    // The record button appends, with the recorded times unless the fixed delay is chosen.
    memory(rig.control("macro_btn_starredio"))->click();
    EXPECT_TRUE(hook.capturing());
    hook.press(input::EventKind::Key, 46 /* C */, input::Action::Down);
    hook.wait(70);
    hook.press(input::EventKind::Key, 46, input::Action::Up);
    memory(rig.control("macro_btn_stopredio"))->click();
    EXPECT_FALSE(hook.capturing());
    ASSERT_EQ(editor.EventCount(), 5);
    // The 70 ms wait becomes the delay of the event before it. The last event, with nothing after
    // it, gets 0.
    EXPECT_EQ(editor.EventAt(3), (keys::MacroEvent{keys::event_kind::kKey, 0x06, true, 70}));
    EXPECT_EQ(editor.EventAt(4), (keys::MacroEvent{keys::event_kind::kKey, 0x06, false, 0}));
}

TEST(MousePageWrites, AChangeTheMouseDoesNotTakeIsShownAndKept) {
    const std::pair<int, const char*> cases[] = {
        {device::result::kStatusFF, "refused"},
        {device::result::kStatusFE, "refused"},
        {device::result::kNoAnswer, "no answer"},
        {device::result::kUnreachable, "out of the receiver's reach"},
        {device::result::kWriteFailed, "not sent"},
    };
    for (const auto& [result, reason] : cases) {
        SCOPED_TRACE(reason);
        FakeRig f;
        // The status text has two %s fields: the device name first, then the reason text.
        ASSERT_TRUE(f.rig.host.language.loadFromText(
            R"({"device_name_mouse": "Gaming mouse",
                "status_write_failed": "%s: the change was not taken (%s).",
                "status_reason_no_answer": "no answer", "status_reason_refused": "refused",
                "status_reason_unreachable": "out of the receiver's reach",
                "status_reason_failed": "not sent"})"));
        // The next write gets this result instead of a success.
        f.driver->queueResults({result});
        static_cast<ui::MemoryControl*>(f.rig.control("DPI_slider_2"))->userSetValue(40);
        ASSERT_EQ(f.driver->writes.size(), 1u);
        // The refused write still carried the new index 40 at stage 2's X.
        EXPECT_EQ(le16(f.driver->writes[0].bytes, 14 + 2 * 9 + 2), 40);
        ASSERT_EQ(f.rig.host.statusLines.size(), 1u);
        EXPECT_EQ(f.rig.host.statusLines[0],
                  std::string("Gaming mouse: the change was not taken (") + reason + ").");
        // The page and the profile keep the user's choice.
        EXPECT_EQ(f.rig.control("DPI_edit_2")->text(), "2050");
        EXPECT_EQ(f.storedX(2), 40);
    }
}

// Starts from a connected, loaded rig, then refuses the report rate change so that the change is
// marked to be sent again.
TEST(MousePageWrites, TheNextConnectionSendsWhatWasRefused) {
    FakeRig f;
    f.driver->queueResults({device::result::kStatusFF});
    static_cast<ui::MemoryControl*>(f.rig.control("polling_rate_option_1"))->click();
    ASSERT_EQ(f.driver->writes.size(), 1u);
    // A change that goes through clears the mark: nothing is sent twice.
    f.rig.host.statusLines.clear();
    // The next successful write carries the whole block, so the refused rate goes out with it and
    // the mark is cleared.
    static_cast<ui::MemoryControl*>(f.rig.control("DPI_slider_0"))->userSetValue(9);
    ASSERT_EQ(f.driver->writes.size(), 2u);
    EXPECT_TRUE(f.rig.host.statusLines.empty());
    // After this connection sequence no write follows, because nothing is marked.
    f.rig.mouse->OnConnected();
    f.rig.mouse->StopLightPreview();
    EXPECT_EQ(f.driver->writes.size(), 2u);

    // Refused again, then connected: the settings go out once more with both changes.
    f.driver->queueResults({device::result::kNoAnswer});
    // This refused write marks the settings again.
    static_cast<ui::MemoryControl*>(f.rig.control("DPI_slider_0"))->userSetValue(10);
    ASSERT_EQ(f.driver->writes.size(), 3u);
    f.rig.mouse->OnConnected();
    f.rig.mouse->StopLightPreview();
    // The reconnection sends one settings write that holds both the rate (1) and stage 0's new
    // index (10).
    ASSERT_EQ(f.driver->writes.size(), 4u);
    EXPECT_EQ(f.driver->writes[3].what, "settings");
    EXPECT_EQ(f.driver->writes[3].bytes[11], 1);  // report rate
    EXPECT_EQ(le16(f.driver->writes[3].bytes, 14 + 2), 10);
}

TEST(MousePageWrites, OrdersFromOutsideActAsTheUserWould) {
    FakeRig f;
    // Each Apply call returns the write's result and updates the page and profile just as the
    // user's action would.
    EXPECT_EQ(f.rig.mousePage->ApplyStageIndex(2, 31), device::result::kDone);
    EXPECT_EQ(f.rig.control("DPI_slider_2")->value(), 31);
    EXPECT_EQ(f.rig.control("DPI_edit_2")->text(), "1600");
    EXPECT_EQ(f.storedX(2), 31);
    EXPECT_EQ(f.rig.mousePage->ApplyActiveStage(4), device::result::kDone);
    EXPECT_TRUE(f.rig.control("DPI_select_check_4")->selected());
    EXPECT_FALSE(f.rig.control("DPI_select_check_1")->selected());
    // The newly active stage's enable check locks, as it does after a click.
    EXPECT_FALSE(f.rig.control("DPI_enable_check_4")->enabled());
    f.driver->queueResults({device::result::kStatusFE});
    // The refused result is returned, but the option stays selected.
    EXPECT_EQ(f.rig.mousePage->ApplyReportRate(0), device::result::kStatusFE);
    EXPECT_TRUE(f.rig.control("polling_rate_option_0")->selected());
    EXPECT_EQ(f.rig.mousePage->ApplyStageEnabled(0, false), device::result::kDone);
    EXPECT_FALSE(f.rig.control("DPI_layout_0")->enabled());
    // The last write carries every change, including the refused report rate 0 and stage 0
    // switched off.
    const auto& last = f.driver->writes.back().bytes;
    EXPECT_EQ(last[12], 4);
    EXPECT_EQ(last[11], 0);
    EXPECT_EQ(last[14], 0);
}

// Widget name → kind (as the page code sees it) of a Designer file.
std::map<std::string, ui::ControlKind> skinKinds(const std::filesystem::path& file) {
    // Maps each control name to the kind the page code would see. On duplicate names, emplace
    // keeps the first one met.
    std::map<std::string, ui::ControlKind> kinds;
    auto page = korvane::testing::pageFromSkin(file);
    // A std::function lets the lambda call itself for each child, depth-first.
    std::function<void(ui::Control*)> walk = [&](ui::Control* c) {
        kinds.emplace(c->name(), c->kind());
        for (ui::Control* child : c->children()) {
            walk(child);
        }
    };
    walk(page.get());
    return kinds;
}

TEST(MousePageSkin, EveryDeclaredControlIsThereWithAFittingKind) {
    ui::RequiredControls required;
    declareMousePageControls(required);
    ASSERT_EQ(required.skinFiles(), std::vector<std::string>{ui::skinFileName(kMousePageSkin)});
    const auto kinds = skinKinds(korvane::testing::sourceRoot() / "skin" / required.skinFiles().front());
    ASSERT_FALSE(kinds.empty());
    for (const ui::RequiredControl& c : required.entries()) {
        const auto it = kinds.find(c.name);
        ASSERT_NE(it, kinds.end()) << c.name;
        // Collects, for each control the page code declares, its name and kind, checks that they
        // come from one skin file only, and then looks up each name in that file's control tree.
        // An empty tree stops the test, so a skin that fails to load cannot pass with no lookups.
        // Each match must have a kind that ui::kindFits accepts for the declared kind.
        EXPECT_TRUE(ui::kindFits(c.kind, it->second))
            << c.name << " is a " << ui::kindName(it->second);
    }
}

}  // namespace
}  // namespace korvane::pages
