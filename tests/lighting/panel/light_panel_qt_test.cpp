// The panel over the real skin file on Qt widgets: the skin check, showing a record, and the
// user's own actions routed to the handlers.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

#include "lighting/panel/light_handlers.h"
#include "lighting/panel/light_panel_controls.h"
#include "platform/qt/colour_palette.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/skin_check.h"
#include "platform/qt/skin_loader.h"
#include "tests/lighting/panel/light_test_support.h"
#include "ui/language.h"

namespace korvane::lighting::panel {
namespace {


// The skin folder under KORVANE_SOURCE_DIR, or under the working folder when it is unset.
QString skinFolder() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return QString::fromUtf8(source != nullptr ? source : ".") + QStringLiteral("/skin");
}

// Each problem checkSkin reports becomes its own failure, so one run lists every missing control.
TEST(LightPanelQt, TheSkinHoldsEveryControlThePanelLooksUp) {
    qt::SkinLoader loader(skinFolder());
    ui::RequiredControls required;
    declareLightPanelControls(required);
    for (const std::string& problem : qt::checkSkin(required, loader)) {
        ADD_FAILURE() << problem;
    }
}

// The panel built into a page's "LightControlItem", as the window builds it.
class OnWidgets : public ::testing::Test {
  protected:
    // Builds the page as the window does: a frame named LightControlItem laid out in the page, the
    // light-control skin built into it, and the panel working on the control that wraps that
    // frame.
    OnWidgets() : loader(skinFolder()) {
        page.resize(640, 560);
        item = new QFrame(&page);
        item->setObjectName(QStringLiteral("LightControlItem"));
        auto* box = new QVBoxLayout(&page);
        box->addWidget(item);
        // The one text loaded here is checked later as the label of deng_FXL_check.
        language.loadFromText(R"({"light_set_clockwise_text": "Clockwise"})");
        built = loader.buildInto(kLightControlSkin, item);
        root = qt::QtControl::of(item);
        panel = std::make_unique<CLightControlUI>(root, &language);
        panel->SetLightKind(LightKind::Keyboard);
        std::vector<std::string> names;
        // Thirty-one named modes, all marked visible.
        for (int i = 0; i < 31; ++i) {
            names.push_back("mode_" + std::to_string(i));
        }
        panel->SetModeList(names, std::vector<bool>(names.size(), true), 5, 4);
        device.panel = panel.get();
        page.show();
    }

    // Looks a control up by name through the panel's root and returns its widget as W, or null
    // when the widget is not a W.
    template <typename W>
    W* get(const char* name) {
        return qobject_cast<W*>(qt::QtControl::widgetOf(root->find(name)));
    }

    QWidget page;
    QFrame* item = nullptr;
    qt::SkinLoader loader;
    ui::Language language;
    QWidget* built = nullptr;
    ui::Control* root = nullptr;
    std::unique_ptr<CLightControlUI> panel;
    test::TestLightTarget device{LightKind::Keyboard};
};

// ShowLightEffect puts each field on its widget: index 3 in the mode list, green 0x40 as the text
// "64", and red 0x20, green 0x40, blue 0x60 packed as 0xFF204060 into the palette and the preview;
// Fx 0 checks deng_FXR_check.
TEST_F(OnWidgets, ShowsARecordOnTheWidgets) {
    ASSERT_NE(built, nullptr) << loader.errorString().toStdString();
    LightEffect e{.SelectItem = 3,
                  .Light = 5,
                  .Speed = 1,
                  .Fx = 0,
                  .MultiColor = 1,
                  .Red = 0x20,
                  .Green = 0x40,
                  .Blue = 0x60};
    panel->ShowLightEffect(packLightEffect(e));
    EXPECT_EQ(get<QComboBox>("light_combo_modeSelect")->currentIndex(), 3);
    EXPECT_EQ(get<QSlider>("deng_light_slider")->value(), 5);
    EXPECT_EQ(get<QSlider>("deng_speed_slider")->value(), 1);
    EXPECT_EQ(get<QLineEdit>("deng_edit_G")->text(), QStringLiteral("64"));
    EXPECT_EQ(get<qt::ColourPalette>("deng_Color_Pallet")->selectColour(), 0xFF204060u);
    EXPECT_EQ(panel->GetPaletteColour(), 0xFF204060u);
    EXPECT_EQ(root->find("deng_colordp_btn")->backgroundColour(), 0xFF204060u);
    EXPECT_TRUE(get<QCheckBox>("deng_7color_check")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("deng_FXR_check")->isChecked());
    EXPECT_FALSE(get<QRadioButton>("deng_FXL_check")->isChecked());
    EXPECT_EQ(get<QRadioButton>("deng_FXL_check")->text(), QStringLiteral("Clockwise"));

    // Mode 29 switches the colour tab to page 1, shows the audio sub-mode layout and hides the
    // speed layout; mode 4 below goes back to page 0, disables the colour layout and fills the
    // custom-group list with eight entries.
    panel->SelectMode(29);
    EXPECT_EQ(get<QStackedWidget>("light_color_tablayout")->currentIndex(), 1);
    EXPECT_FALSE(get<QWidget>("light_combo_AudiomodeSelectLayout")->isHidden());
    EXPECT_TRUE(get<QWidget>("deng_speed_layout")->isHidden());
    panel->SelectMode(4);
    EXPECT_EQ(get<QStackedWidget>("light_color_tablayout")->currentIndex(), 0);
    EXPECT_FALSE(get<QWidget>("light_color_layout")->isEnabled());
    EXPECT_EQ(get<QComboBox>("light_combo_custommodeSelect")->count(), 8);
}

TEST_F(OnWidgets, TheUsersActionsReachTheDevice) {
    ASSERT_NE(built, nullptr);
    LightFamilies families;
    families.setPanel(&device, panel.get());
    LightSync sync(families);
    LightPanelHandlers handlers(sync, [] { return ScreenSize{1920, 1080}; });
    root->setNotificationHandler([&](const ui::Notification& n) { handlers.Route(n, &device); });
    device.setRecord(LightEffect{.SelectItem = 1, .Light = 2, .Fx = 1, .MultiColor = 1});
    panel->ShowLightEffect(device.GetLightEffect());  // mode 1: everything enabled
    // Lets pending events run before the palette's size is read for the click below.
    QApplication::processEvents();

    auto* palette = get<qt::ColourPalette>("deng_Color_Pallet");
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->isEnabled());
    // The click lands a third across and three quarters down; colourAt gives the colour for the
    // same point and size, which must reach the record and the red edit.
    const QPoint at(palette->width() / 3, palette->height() * 3 / 4);
    QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, at);
    const QRgb picked = qt::ColourPalette::colourAt(at, palette->size());
    EXPECT_EQ(argbColour(device.record()), picked);
    EXPECT_EQ(device.record().MultiColor, 0);
    EXPECT_EQ(get<QLineEdit>("deng_edit_R")->text(), QString::number(qRed(picked)));

    QTest::mouseClick(get<QPushButton>("color_option_2"), Qt::LeftButton);
    EXPECT_EQ(argbColour(device.record()), 0xFFFFFF00u);

    QTest::mouseClick(get<QRadioButton>("deng_FXR_check"), Qt::LeftButton);
    EXPECT_EQ(device.record().Fx, 0);

    auto* red = get<QLineEdit>("deng_edit_R");
    // 900 is clamped when Return is pressed, and the edit then shows 255.
    red->setText(QStringLiteral("900"));
    QTest::keyClick(red, Qt::Key_Return);
    EXPECT_EQ(device.record().Red, 255);
    EXPECT_EQ(red->text(), QStringLiteral("255"));

    auto* modes = get<QComboBox>("light_combo_modeSelect");
    modes->setCurrentIndex(12);
    // setCurrentIndex does not emit activated, which QComboBox emits only on user interaction, so
    // the test emits it for the user's choice.
    modes->activated(12);
    EXPECT_EQ(device.record().SelectItem, 12);
    EXPECT_FALSE(get<QWidget>("deng_color_layout")->isEnabled());
}

}  // namespace
}  // namespace korvane::lighting::panel
