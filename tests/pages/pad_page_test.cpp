// The pad page against the pad object on the simulated pad: the controls it needs in its skin,
// its light buttons painted by the stream, the lighting panel showing the pad and a change made
// in the panel reaching the pad, or the status line when the pad refuses it.
#include "pages/pad_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "lighting/panel/light_handlers.h"
#include "lighting/panel/light_panel_controls.h"
#include "tests/support/pad_rig.h"
#include "tests/support/declared_controls.h"
#include "ui/skin_file.h"

namespace korvane::pages {
namespace {

using korvane::testing::PadRig;
namespace lp = lighting::panel;

TEST(PadPageSkin, EveryDeclaredControlIsThereWithAFittingKind) {
    ui::RequiredControls required;
    PadPage::declareControls(required);
    ASSERT_EQ(required.skinFiles(), std::vector<std::string>{ui::skinFileName(kPadPageSkin)});
    korvane::testing::expectDeclaredControlsInSkin(required);
}

TEST(PadPage, BindsItsFifteenLightsAndPaintsThemFromTheFrame) {
    PadRig rig;
    for (int i = 0; i < 15; ++i) {
        ASSERT_NE(rig.padPage->lightButton(i), nullptr) << i;
    }
    EXPECT_EQ(rig.padPage->lightButton(15), nullptr);
    EXPECT_EQ(rig.padPage->keyButton(0), nullptr);
    EXPECT_FALSE(rig.pad->lightLists().modeCodes.empty());  // BindPage read the light lists
    EXPECT_FALSE(rig.control("mousepad_hint")->visible());  // its lights cannot be picked

    rig.connectAndLoad();
    rig.setLighting([](lighting::LightEffect& e) {
        e.SelectItem = 3;
        e.Light = 5;
        e.Red = 0x12;
        e.Green = 0x34;
        e.Blue = 0x56;
    });
    rig.pad->PreviewStep();
    rig.padPage->PaintLightFrame();
    EXPECT_EQ(rig.padPage->lightButton(14)->backgroundColour(), 0xFF123456u);
    // The same frame goes to the pad as light data on the next tick of the frame stream.
    rig.padPage->startFrameStream();
    rig.host.clock.advance(std::chrono::milliseconds(5));
    bool streamed = false;
    for (const auto& w : rig.recorder.writes()) {
        streamed = streamed || (w.bytes.size() > 3 && w.bytes[3] == 0x12);
    }
    EXPECT_TRUE(streamed);
}

// The window's routing of the lighting panel, on the pad: the mode chosen in the panel is in
// the pad's block 0; a refused write shows in the status line and the panel keeps the choice.
TEST(PadPage, APanelChangeReachesThePadOrTheStatusLine) {
    PadRig rig;
    rig.connectAndLoad();
    rig.padPage->RefreshPage();
    ui::MemoryControl* combo = rig.control(lp::name::kModeCombo);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 1);  // the profile's mode

    lp::LightFamilies families;
    families.add(lp::LightFamily::MousePads, rig.pad.get());
    families.setPanel(rig.pad.get(), rig.lightPanel.get());
    lp::LightSync sync(families);
    lp::LightPanelHandlers handlers(sync, [] { return lp::ScreenSize{1920, 1080}; });

    combo->userSelectItem(7);
    handlers.OnModeSelect(rig.pad.get());
    EXPECT_EQ(rig.settings(1, 1)[0], 7);
    EXPECT_EQ(rig.lighting().SelectItem, 7);
    EXPECT_TRUE(rig.host.statusLines.empty());

    sim::Fault refuse;
    refuse.kind = sim::FaultKind::Status;
    refuse.value = 0xFF;
    refuse.onlyCommand = 0x06;
    rig.simulator.faults("pad").add(refuse);
    combo->userSelectItem(0);
    handlers.OnModeSelect(rig.pad.get());
    EXPECT_EQ(rig.settings(1, 1)[0], 7);
    EXPECT_EQ(rig.host.statusLines.size(), 1u);
    EXPECT_EQ(rig.lighting().SelectItem, 0);
    EXPECT_EQ(rig.control(lp::name::kModeCombo)->currentIndex(), 0);
}

}  // namespace
}  // namespace korvane::pages
