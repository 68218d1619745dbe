/*
 * Checks the shipped skin against what the program needs from it. Each test loads Designer files
 * from the skin folder through Loaded and inspects the widget tree. It checks that files load
 * without Qt warnings and that named controls exist with the expected class and kind. It also
 * checks that key and light buttons sit on their SelectPanel drawing in the layout the LED tables
 * describe, that option groups and initial visibility behave, and that every language key and
 * image the files, the style sheet and the code name can be found. indexOf, collectButtons,
 * expectNoOverlap and centreOf serve the layout tests; the style-sheet test changes the
 * application-wide sheet and clears it again at its end.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QStackedWidget>
#include <QSvgRenderer>

#include <json/json.h>

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "app/skin_frame.h"
#include "devices/mouse_frames.h"
#include "devices/pad_frames.h"
#include "platform/qt/device_key_button.h"
#include "platform/qt/qt_control.h"
#include "lighting/panel/colour_select_wnd.h"
#include "platform/qt/skin_check.h"
#include "platform/qt/skin_style.h"
#include "skin_test_support.h"
#include "ui/required_controls.h"

namespace korvane::skin {
namespace {

using test::Loaded;

// Designer files given as paths inside the skin folder, the form that Loaded and RequiredControls
// take.
constexpr const char* kMain = "XML/main.ui";
constexpr const char* kMessageBox = "msgwnd.ui";
constexpr const char* kPalette = "XML/PalletDialog.ui";
constexpr const char* kTab = "XML/CustomControlXML/DeviceOption.ui";
constexpr const char* kPower = "XML/CustomControlXML/MpDevicePower.ui";
constexpr const char* kProfile = "XML/CustomControlXML/DeviceProfile.ui";
constexpr const char* kMouse = "XML/DeviceXml/mousedevice.ui";
constexpr const char* kKeyboard = "XML/DeviceXml/keyboarddevice.ui";
constexpr const char* kPad = "XML/DeviceXml/mousepaddevice.ui";
constexpr const char* kHeadset = "XML/DeviceXml/hs6533device.ui";

// Light indices as the keys sit on the keyboard, 23 columns by 6 rows; -1 is an empty cell.
constexpr int kLedMatrix[6][23] = {
    {-1, -1, 0, 1, 2, 3, 4, 18, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, -1, -1, -1},
    {120, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 101, 35, 36, 37, 38, 39, 40, 41},
    {121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 103, 56, 57, 58, 59, 60, 61, 16},
    {122, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 62, 75, 79, 82, 83, 17, 76, 77, 78, 119},
    {123, 84, 102, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 100, 19, 95, 80, 96, 81, 97, 98, 99,
     118},
    {124, 105, 106, 20, 107, 126, 127, 108, 128, 129, 109, 125, 110, 111, 130, 112, 113, 114, 115,
     116, 104, 117, 131},
};

// What collectButtons returns: the panel, and its buttons keyed by the number in their names.
// std::map keeps them sorted by index, which also fixes the pair order in expectNoOverlap.
struct KeyAndLightButtons {
    QWidget* panel = nullptr;
    std::map<int, QWidget*> keys;
    std::map<int, QWidget*> lights;
};

// "key_12" -> 12 for prefix "key_" (any case); nothing for other names.
std::optional<int> indexOf(const QString& name, const QString& prefix) {
    // The prefix match ignores case, so "Key_12" and "KEY_12" also give 12.
    if (!name.startsWith(prefix, Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    bool ok = false;
    const QString digits = name.mid(prefix.size());
    const int n = digits.toInt(&ok);
    // ok is false for an empty tail. The leading-digit test keeps out signed forms that toInt
    // would take, such as "key_-1", and "key_12a" already fails in toInt itself.
    if (!ok || digits.isEmpty() || !digits.front().isDigit()) {
        return std::nullopt;
    }
    return n;
}

// Checks every DeviceKeyButton of a page and returns them by number.
KeyAndLightButtons collectButtons(QWidget* page, const char* panelName, int keyCount,
                                  int lightCount) {
    KeyAndLightButtons out;
    ui::Control* panelControl = qt::QtControl::of(page)->findClass("SelectPanel");
    if (panelControl == nullptr) {
        ADD_FAILURE() << "no SelectPanel";
        return out;
    }
    EXPECT_EQ(panelControl->name(), panelName) << "the first SelectPanel is the one the page binds";
    out.panel = qt::QtControl::widgetOf(panelControl);
    // findChildren searches the whole page, so a button placed under any other widget is still
    // found, and then fails the parent check.
    for (qt::DeviceKeyButton* button : page->findChildren<qt::DeviceKeyButton*>()) {
        const QString name = button->objectName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(button->parentWidget(), out.panel) << "binding reads the panel's own children";
        // A button's geometry is in its parent's coordinates, which after the check above are the
        // panel's own, so the panel's rect() is the matching frame.
        EXPECT_TRUE(out.panel->rect().contains(button->geometry())) << "off the drawing";
        if (auto n = indexOf(name, QStringLiteral("key_"))) {
            EXPECT_LT(*n, keyCount);
            EXPECT_TRUE(out.keys.emplace(*n, button).second) << "twice";
        } else if (auto l = indexOf(name, QStringLiteral("light_"))) {
            EXPECT_LT(*l, lightCount);
            EXPECT_TRUE(out.lights.emplace(*l, button).second) << "twice";
        } else {
            ADD_FAILURE() << "neither a key nor a light";
        }
    }
    EXPECT_EQ(static_cast<int>(out.keys.size()), keyCount);
    EXPECT_EQ(static_cast<int>(out.lights.size()), lightCount);
    return out;
}

// Compares every pair once, n(n - 1) / 2 times: 8646 comparisons for the keyboard's 132 lights.
// QRect edges are inclusive, so buttons that only abut share no pixel and pass.
void expectNoOverlap(const std::map<int, QWidget*>& buttons, const char* what) {
    for (auto a = buttons.begin(); a != buttons.end(); ++a) {
        for (auto b = std::next(a); b != buttons.end(); ++b) {
            EXPECT_FALSE(a->second->geometry().intersects(b->second->geometry()))
                << what << " " << a->first << " and " << b->first << " overlap";
        }
    }
}

// QRectF keeps the half pixel: a widget at x 10 with width 5 centres at 12.5, where QRect::center
// would give 12. The exact comparisons in the pad test depend on this.
QPointF centreOf(const QWidget* w) {
    return QRectF(w->geometry()).center();
}

TEST(SkinFiles, EveryDesignerFileLoadsWithoutWarnings) {
    // Every expected file must be among test::uiFiles. Then each file loads while a
    // WarningRecorder collects Qt warnings, and every warning becomes a failure of its own.
    const QStringList files = test::uiFiles();
    for (const char* expected :
         {kMain, kMessageBox, kTab, kPower, kProfile, kMouse, kKeyboard, kPad, kHeadset}) {
        EXPECT_TRUE(files.contains(QString::fromUtf8(expected))) << expected;
    }
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // A recorder per file ties each warning to the file that raised it.
        test::WarningRecorder recorder;
        Loaded loaded(file);
        ASSERT_NE(loaded.root, nullptr) << loaded.loader.errorString().toStdString();
        for (const std::string& warning : recorder.take()) {
            ADD_FAILURE() << warning;
        }
    }
}

// Pairs each file and object name with the class name its control reports, covering both page
// roots and nested custom controls.
TEST(SkinFiles, RootsAndPanelsAreTheClassesTheProgramCreates) {
    struct Case {
        const char* file;
        const char* name;
        const char* className;
    };
    const Case cases[] = {
        {kMain, "root", "QWidget"},
        {kMessageBox, "msgwnd", "QWidget"},
        {kPalette, "PalletDialog", "QWidget"},
        {kPalette, "Pallet", "ColorPalette"},
        {kTab, "device_option", "DeviceOption"},
        {kPower, "device_power", "MpDevicePower"},
        {kProfile, "DeviceProfile", "QWidget"},
        {kMouse, "mouse_device", "KorvaneMouseDevice"},
        {kMouse, "mouse_device_key_light", "SelectPanel"},
        {kMouse, "DeviceProfileItem", "DeviceProfile"},
        {kMouse, "LightControlItem", "LightControl"},
        {kMouse, "KeySetControlItem", "KeySetControl"},
        {kMouse, "ShootControlItem", "ShootControl"},
        {kMouse, "MacroControlItem", "MacroControl"},
        {kKeyboard, "keyboard_device", "KorvaneKeyboardDevice"},
        {kKeyboard, "keyboard_device_key_light", "SelectPanel"},
        {kKeyboard, "DeviceProfileItem", "DeviceProfile"},
        {kKeyboard, "LightControlItem", "LightControl"},
        {kKeyboard, "KeySetControlItem", "KeySetControl"},
        {kKeyboard, "MacroControlItem", "MacroControl"},
        {kPad, "mousepad_device", "KorvaneMousePadDevice"},
        {kPad, "mousepad_device_key_light", "SelectPanel"},
        {kPad, "DeviceProfileItem", "DeviceProfile"},
        {kPad, "LightControlItem", "LightControl"},
        {kHeadset, "hs6533_device", "KorvaneHS6533Device"},
        {kHeadset, "hs6533_device_key_light", "SelectPanel"},
        {kHeadset, "DeviceProfileItem", "DeviceProfile"},
        {kHeadset, "LightControlItem", "LightControl"},
        {kHeadset, "MagicControlItem", "MagicControl"},
        {kHeadset, "Voice6533ControlItem", "Voice6533Control"},
        {kPower, "device_Power_progress", "CircleProgress"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        Loaded loaded(QString::fromUtf8(c.file));
        ASSERT_NE(loaded.root, nullptr);
        ui::Control* control = qt::QtControl::of(loaded.root.get())->find(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->className(), c.className);
    }
}

// Declares every control name the program looks up, with the kind it must be, and lets checkSkin
// report each absent or mismatched control against the real skin folder.
TEST(SkinFiles, EveryControlTheProgramLooksUpIsThereWithAFittingKind) {
    using K = ui::ControlKind;
    ui::RequiredControls r;
    r.require(kMain, {{"closebtn", K::Button},
                      {"maxbtn", K::Button},
                      {"restorebtn", K::Button},
                      {"minbtn", K::Button},
                      {"skinbtn", K::Button},
                      {"gamemodebtn", K::Button},
                      {"cloudbtn", K::Button},
                      {"smarteyesbtn", K::Button},
                      {"setbtn", K::Button},
                      {"control_light_status", K::Button},
                      {"device_select_prev", K::Button},
                      {"device_select_layout", K::Container},
                      {"device_select_next", K::Button},
                      {"device_power_switch", K::Tab},
                      {"device_switch", K::Tab},
                      {"No_device_Link", K::Container},
                      {"no_device_text", K::Label},
                      {"nodevice_ok_btn", K::Button},
                      {"default_btn", K::Button}});
    r.require(kMessageBox, {{"MessageTitle", K::Label},
                            {"MessageText", K::Label},
                            {"confirm_btn", K::Button},
                            {"cancel_btn", K::Button},
                            {"closebtn", K::Button}});
    r.require(kTab, {{"device_select", K::Option}, {"tab_header_device", K::Label}});
    r.require(kPower, {{"device_power_Layout", K::Container},
                       {"device_Power_progress", K::Progress},
                       {"device_power_value", K::Label},
                       {"device_wuxian_logo", K::Label},
                       {"device_power_status", K::Label},
                       {"device_phone_type", K::Label}});
    r.require(kProfile, {{"device_select_name", K::Label},
                         {"device_profile_combo", K::Combo},
                         {"device_profile_name_edit", K::Edit},
                         {"profile_fun_spread_btn", K::Button},
                         {"profile_menu_layout", K::Container},
                         {"device_add_btn", K::Button},
                         {"device_sub_btn", K::Button},
                         {"device_copy_btn", K::Button},
                         {"device_profile_edit_save_btn", K::Button},
                         {"device_import_btn", K::Button},
                         {"device_export_btn", K::Button},
                         {"device_reset_btn", K::Button},
                         {"deng_Op_tab", K::Option},
                         {"key_Op_tab", K::Option},
                         {"macro_Op_tab", K::Option},
                         {"system_Op_tab", K::Option},
                         {"cursor_Op_tab", K::Option},
                         {"6533_voice_Op_tab", K::Option},
                         {"magic_Op_tab", K::Option},
                         {"Virtual7.1_Op_tab", K::Option}});
    // Controls shared by device pages go in by loops over the pages that carry them. The pad page
    // lacks the two page switches, and only mouse and keyboard have key settings and macros.
    for (const char* page : {kMouse, kKeyboard, kPad, kHeadset}) {
        r.require(page, {{"DeviceProfileItem", K::Container}, {"LightControlItem", K::Container}});
    }
    for (const char* page : {kMouse, kKeyboard, kHeadset}) {
        r.require(page,
                  {{"device_function_switch", K::Tab}, {"device_key_function_switch", K::Tab}});
    }
    for (const char* page : {kMouse, kKeyboard}) {
        r.require(page, {{"KeySetControlItem", K::Container}, {"MacroControlItem", K::Container}});
    }
    r.require(kMouse, {{"mouse_device_key_light", K::Container},
                       {"light_0_", K::Any},
                       {"logo", K::Label},
                       {"ShootControlItem", K::Container},
                       {"mouse_device_seting_layout", K::Container},
                       {"pointer_speed_slider", K::Slider},
                       {"pointer_precision_check", K::Option},
                       {"scrolls_page_check", K::Option},
                       {"scroll_speed_slider", K::Slider},
                       {"double_click_slider", K::Slider},
                       {"windowdeviceset_0", K::Button},
                       {"windowdeviceset_1", K::Button}});
    // The mouse has five sensitivity stages, numbered 0 to 4. Each stage has a row container with
    // an enable option, a select option, a slider, an edit and a colour button, plus one
    // polling-rate option per index.
    for (int n = 0; n < 5; ++n) {
        const std::string i = std::to_string(n);
        r.require(kMouse, "DPI_layout_" + i, K::Container);
        r.require(kMouse, "DPI_enable_check_" + i, K::Option);
        r.require(kMouse, "DPI_select_check_" + i, K::Option);
        r.require(kMouse, "DPI_slider_" + i, K::Slider);
        r.require(kMouse, "DPI_edit_" + i, K::Edit);
        r.require(kMouse, "DPI_color_option_" + i, K::Button);
        r.require(kMouse, "polling_rate_option_" + i, K::Option);
    }
    r.require(kKeyboard, {{"keyboard_device_key_light", K::Container},
                          {"winlockflag_option", K::Option},
                          {"wflag_option", K::Option},
                          {"6flag_option", K::Option},
                          {"repeat_rate_slider", K::Slider},
                          {"repeat_delay_time_label1", K::Label},
                          {"repeat_input_richedit", K::Edit},
                          {"reset_repeat_btn", K::Button},
                          {"text_test", K::Label}});
    // The keyboard has four polling-rate options and four repeat-delay options, numbered 0 to 3.
    for (int n = 0; n < 4; ++n) {
        r.require(kKeyboard, "polling_rate_option_" + std::to_string(n), K::Option);
        r.require(kKeyboard, "repeat_delay_check_" + std::to_string(n), K::Option);
    }
    r.require(kPad, "mousepad_device_key_light", K::Container);
    r.require(kHeadset, {{"hs6533_device_key_light", K::Container},
                         {"MagicControlItem", K::Container},
                         {"Voice6533ControlItem", K::Container}});
    // Both classes add the controls they look up themselves.
    lighting::palette::CColorSelectWnd::declareControls(r);
    app::CSkinFrame::declareControls(r);

    qt::SkinLoader loader(test::skinFolder());
    // checkSkin returns one message per problem, so all problems are reported in one run.
    for (const std::string& problem : qt::checkSkin(r, loader)) {
        ADD_FAILURE() << problem;
    }
}

// Counts of key and light buttons per page; the pad and headset pages have lights only. Each panel
// must carry a background drawing, and no two keys or two lights may overlap.
TEST(SkinFiles, KeysAndLightsSitOnTheirDrawings) {
    struct Case {
        const char* file;
        const char* panel;
        int keys;
        int lights;
    };
    const Case cases[] = {
        {kMouse, "mouse_device_key_light", 11, 15},
        {kKeyboard, "keyboard_device_key_light", 126, 132},
        {kPad, "mousepad_device_key_light", 0, 15},
        {kHeadset, "hs6533_device_key_light", 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Loaded loaded(QString::fromUtf8(c.file));
        ASSERT_NE(loaded.root, nullptr);
        const KeyAndLightButtons buttons = collectButtons(loaded.root.get(), c.panel, c.keys, c.lights);
        ASSERT_NE(buttons.panel, nullptr);
        EXPECT_FALSE(buttons.panel->property("bkimage").toString().isEmpty()) << "no drawing";
        expectNoOverlap(buttons.keys, "keys");
        expectNoOverlap(buttons.lights, "lights");
    }
}

// Walks kLedMatrix row by row, skipping -1 cells, and checks each light's place on the drawing
// against its cell and its key.
TEST(SkinFiles, KeyboardKeysAndLightsFollowTheLightMatrix) {
    Loaded loaded(QString::fromUtf8(kKeyboard));
    ASSERT_NE(loaded.root, nullptr);
    const KeyAndLightButtons b =
        collectButtons(loaded.root.get(), "keyboard_device_key_light", 126, 132);
    ASSERT_EQ(b.lights.size(), 132u);
    int previousRowY = -1;
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        int rowY = -1;
        int previousX = -1;
        for (int column = 0; column < 23; ++column) {
            const int n = kLedMatrix[row][column];
            if (n < 0) {
                continue;
            }
            SCOPED_TRACE(n);
            QWidget* light = b.lights.at(n);
            if (rowY < 0) {
                // The first light of a row sets the row's bottom edge, which every later light in
                // that row must share.
                rowY = light->geometry().bottom();
            }
            EXPECT_EQ(light->geometry().bottom(), rowY) << "a row of the matrix is a row of lights";
            EXPECT_GT(light->x(), previousX) << "columns run left to right";
            // previousX becomes the last pixel column of this light, so the next light must start
            // to its right with no overlap. For a light at x 40 with width 20 it is 59, and the
            // next must start at 60 or beyond.
            previousX = light->x() + light->width() - 1;
            const auto key = b.keys.find(n);
            // Indices 126 and up are lights with no key, matching the keyboard's count of 126
            // keys.
            if (n >= 126) {
                EXPECT_EQ(key, b.keys.end()) << "lights without a key";
                continue;
            }
            ASSERT_NE(key, b.keys.end());
            // The key lies over its light and leaves the light's lower edge in sight.
            EXPECT_TRUE(QRectF(key->second->geometry()).contains(QPointF(centreOf(light).x(), light->y())));
            EXPECT_LT(key->second->geometry().bottom(), light->geometry().bottom());
            // Later siblings paint over earlier ones, so the light must come before its key among
            // the panel's children.
            EXPECT_LT(b.panel->children().indexOf(light),
                      b.panel->children().indexOf(key->second))
                << "the key must lie above its light";
        }
        // Each row's shared bottom edge must be lower than the previous row's.
        EXPECT_GT(rowY, previousRowY) << "rows run top to bottom";
        previousRowY = rowY;
    }
}

// Goes through the groups of MouseLedGroups in order. The topmost centre of each group's lights
// must lie below the lowest centre of the group before it, so the groups stack down the drawing
// without interleaving.
TEST(SkinFiles, MouseLightsRunFrontToBackByColumn) {
    Loaded loaded(QString::fromUtf8(kMouse));
    ASSERT_NE(loaded.root, nullptr);
    const KeyAndLightButtons b = collectButtons(loaded.root.get(), "mouse_device_key_light", 11, 15);
    ASSERT_EQ(b.lights.size(), 15u);
    double previousBack = -1;
    for (const auto& group : devices::mouse::MouseLedGroups) {
        // Sentinels: 1e9 lies below any centre and -1 above, so the first member sets both front
        // and back.
        double front = 1e9;
        double back = -1;
        for (std::uint8_t led : group.members()) {
            front = std::min(front, centreOf(b.lights.at(led)).y());
            back = std::max(back, centreOf(b.lights.at(led)).y());
        }
        EXPECT_GT(front, previousBack) << "column of LED " << int(group.members()[0]);
        previousBack = back;
    }
}

// LED 0 centres on the panel's vertical middle line. Each pair of PadLedPairs shares a height and
// mirrors across that line, so its two x centres add up to the width: on a 400-wide panel, a light
// at 120 pairs with one at 280. Pair heights must not decrease in table order.
TEST(SkinFiles, PadLightsPairUpAcrossThePad) {
    Loaded loaded(QString::fromUtf8(kPad));
    ASSERT_NE(loaded.root, nullptr);
    const KeyAndLightButtons b = collectButtons(loaded.root.get(), "mousepad_device_key_light", 0, 15);
    ASSERT_EQ(b.lights.size(), 15u);
    const int width = b.panel->width();
    EXPECT_DOUBLE_EQ(centreOf(b.lights.at(0)).x(), width / 2.0) << "LED 0 sits on the middle line";
    double previousY = -1;
    for (const auto& pair : devices::pad::PadLedPairs) {
        SCOPED_TRACE(testing::Message() << int(pair.first) << "," << int(pair.second));
        const QPointF a = centreOf(b.lights.at(pair.first));
        const QPointF c = centreOf(b.lights.at(pair.second));
        EXPECT_DOUBLE_EQ(a.y(), c.y());
        EXPECT_DOUBLE_EQ(a.x() + c.x(), width) << "mirror images";
        EXPECT_GE(a.y(), previousY) << "pairs run from the top to the bottom";
        previousY = a.y();
    }
}

// Loads each group of options and chooses each member in turn, checking whether that choice clears
// the others.
TEST(SkinFiles, OptionGroupsAreExclusiveWhereTheNamesSaySo) {
    struct Group {
        const char* file;
        std::vector<std::string> names;
        bool exclusive;
    };
    // indexed("DPI_select_check_", 5) gives the names DPI_select_check_0 to DPI_select_check_4.
    auto indexed = [](const char* prefix, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(prefix + std::to_string(i));
        }
        return out;
    };
    const Group groups[] = {
        {kMouse, indexed("DPI_select_check_", 5), true},
        {kMouse, indexed("polling_rate_option_", 5), true},
        {kMouse, indexed("DPI_enable_check_", 5), false},
        {kKeyboard, indexed("polling_rate_option_", 4), true},
        {kKeyboard, indexed("repeat_delay_check_", 4), true},
        {kKeyboard, {"winlockflag_option", "wflag_option", "6flag_option"}, false},
        {kProfile,
         {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab",
          "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"},
         true},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(std::string(g.file) + " " + g.names.front());
        Loaded loaded(QString::fromUtf8(g.file));
        ASSERT_NE(loaded.root, nullptr);
        std::vector<QAbstractButton*> buttons;
        for (const std::string& name : g.names) {
            buttons.push_back(loaded.get<QAbstractButton>(name.c_str()));
            ASSERT_NE(buttons.back(), nullptr) << name;
            // Only checkable buttons hold a chosen state, and the checks below depend on that
            // state.
            ASSERT_TRUE(buttons.back()->isCheckable()) << name;
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            for (QAbstractButton* b : buttons) {
                // Before each choice the group is reset to a known state: only the first member
                // checked in an exclusive group, all members checked otherwise.
                b->setChecked(g.exclusive ? b == buttons.front() : true);
            }
            buttons[i]->setChecked(true);
            // In an exclusive group only member i stays checked. Otherwise every member stays
            // checked, so the choice cleared none.
            for (std::size_t j = 0; j < buttons.size(); ++j) {
                EXPECT_EQ(buttons[j]->isChecked(), g.exclusive ? i == j : true)
                    << g.names[i] << " chosen, " << g.names[j];
            }
        }
    }
}

// Checks which named widgets the files hide from the start, then how the mouse page's stage rows
// pass their disabled state on.
TEST(SkinFiles, WhatStartsHiddenAndWhatStaysUsable) {
    struct Case {
        const char* file;
        const char* name;
        bool hidden;
    };
    const Case cases[] = {
        {kMain, "maxbtn", true},           {kMain, "restorebtn", true},
        {kMain, "gamemodebtn", true},      {kMain, "cloudbtn", true},
        {kMain, "smarteyesbtn", true},     {kMain, "closebtn", false},
        {kMain, "minbtn", false},          {kMain, "setbtn", false},
        {kMain, "skinbtn", false},         {kMain, "No_device_Link", false},
        {kProfile, "profile_menu_layout", true}, {kProfile, "deng_Op_tab", false},
        {kProfile, "cursor_Op_tab", false},      {kProfile, "6533_voice_Op_tab", true},
        {kProfile, "magic_Op_tab", true},        {kProfile, "Virtual7.1_Op_tab", true},
        {kKeyboard, "text_test", true},          {kKeyboard, "repeat_input_richedit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        Loaded loaded(QString::fromUtf8(c.file));
        ASSERT_NE(loaded.root, nullptr);
        QWidget* w = loaded.widget(c.name);
        ASSERT_NE(w, nullptr);
        // isHidden reflects an explicit hide from the file, whereas isVisible would be false for
        // every widget here because the loaded roots are never shown.
        EXPECT_EQ(w->isHidden(), c.hidden);
    }

    // Turning a sensitivity stage off disables its row, but never its own switch.
    Loaded mouse(QString::fromUtf8(kMouse));
    ASSERT_NE(mouse.root, nullptr);
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        QWidget* row = mouse.widget(("DPI_layout_" + std::to_string(n)).c_str());
        QWidget* check = mouse.widget(("DPI_enable_check_" + std::to_string(n)).c_str());
        ASSERT_NE(row, nullptr);
        ASSERT_NE(check, nullptr);
        // Disabling a widget disables its children. So each stage's enable switch must lie outside
        // its row to stay usable, while the select option, slider, edit and colour button inside
        // the row are disabled with it.
        row->setEnabled(false);
        EXPECT_TRUE(check->isEnabled());
        for (const char* inside : {"DPI_select_check_", "DPI_slider_", "DPI_edit_",
                                   "DPI_color_option_"}) {
            EXPECT_FALSE(mouse.widget((inside + std::to_string(n)).c_str())->isEnabled())
                << inside;
        }
    }
}

TEST(SkinFiles, TheWholeDeviceTabIsItsOption) {
    // The option lies over the tab's icon and name, so a click anywhere selects the tab.
    Loaded tab(QString::fromUtf8(kTab));
    ASSERT_NE(tab.root, nullptr);
    // childAt skips invisible widgets, and children of a root never shown are not visible, so the
    // tab is shown first.
    tab.root->show();
    QWidget* option = tab.widget("device_select");
    ASSERT_NE(option, nullptr);
    for (const char* part : {"device_tab_icon", "tab_header_device"}) {
        QWidget* w = tab.widget(part);
        ASSERT_NE(w, nullptr) << part;
        // The centre of each part is mapped into the tab's coordinates. childAt returns the
        // topmost child there, which must be the option rather than the part beneath it.
        const QPoint inTab = w->mapTo(tab.root.get(), w->rect().center());
        EXPECT_EQ(tab.root->childAt(inTab), option) << part;
    }
    // The option must also cover the whole tab exactly.
    EXPECT_EQ(option->geometry(), tab.root->rect());
}

TEST(SkinFiles, FeaturePagesSitWhereThePageSwitchSelectsThem) {
    // The device page switch: lighting, keys, recoil/magic and voice are pages of
    // "device_key_function_switch" on function page 0; macros (headset: surround)
    // are function page 1, the pointer settings 2 and the device settings 3.
    struct Case {
        const char* file;
        const char* stack;
        int page;
        const char* holds;
    };
    const Case cases[] = {
        {kMouse, "device_function_switch", 0, "device_key_function_switch"},
        {kMouse, "device_key_function_switch", 0, "LightControlItem"},
        {kMouse, "device_key_function_switch", 1, "KeySetControlItem"},
        {kMouse, "device_key_function_switch", 2, "ShootControlItem"},
        {kMouse, "device_function_switch", 1, "MacroControlItem"},
        {kMouse, "device_function_switch", 2, "pointer_speed_slider"},
        {kMouse, "device_function_switch", 3, "mouse_device_seting_layout"},
        {kMouse, "mouse_device_seting_layout", -1, "DPI_slider_4"},
        {kMouse, "mouse_device_seting_layout", -1, "polling_rate_option_4"},
        {kKeyboard, "device_function_switch", 0, "device_key_function_switch"},
        {kKeyboard, "device_key_function_switch", 0, "LightControlItem"},
        {kKeyboard, "device_key_function_switch", 1, "KeySetControlItem"},
        {kKeyboard, "device_function_switch", 1, "MacroControlItem"},
        {kKeyboard, "device_function_switch", 3, "repeat_rate_slider"},
        {kKeyboard, "device_function_switch", 3, "polling_rate_option_3"},
        {kHeadset, "device_function_switch", 0, "device_key_function_switch"},
        {kHeadset, "device_key_function_switch", 0, "LightControlItem"},
        {kHeadset, "device_key_function_switch", 1, "Voice6533ControlItem"},
        {kHeadset, "device_key_function_switch", 2, "MagicControlItem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.stack + " " + std::to_string(c.page) + " " +
                     c.holds);
        Loaded loaded(QString::fromUtf8(c.file));
        ASSERT_NE(loaded.root, nullptr);
        QWidget* container = loaded.widget(c.stack);
        ASSERT_NE(container, nullptr);
        // A page of -1 searches the named widget itself rather than one page of a stack.
        if (c.page >= 0) {
            auto* stack = qobject_cast<QStackedWidget*>(container);
            ASSERT_NE(stack, nullptr);
            ASSERT_LT(c.page, stack->count());
            container = stack->widget(c.page);
        }
        // findChild searches recursively, so the control may sit at any depth under the page.
        EXPECT_NE(container->findChild<QWidget*>(QString::fromUtf8(c.holds)), nullptr);
    }
    // The mouse and keyboard pages have exactly four function pages, 0 to 3.
    for (const char* file : {kMouse, kKeyboard}) {
        Loaded loaded(QString::fromUtf8(file));
        EXPECT_EQ(loaded.get<QStackedWidget>("device_function_switch")->count(), 4) << file;
    }
}

TEST(SkinFiles, EveryLanguageKeyHasBothTexts) {
    // The two files carry the same keys, each with a text.
    std::map<std::string, std::set<std::string>> keys;
    for (const char* code : {"en", "cn"}) {
        // The files are lan_en.json and lan_cn.json in the skin folder.
        QFile file(QDir(test::skinFolder()).filePath(QStringLiteral("lan_%1.json").arg(code)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << code;
        const QByteArray text = file.readAll();
        Json::Value root;
        std::string errors;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        ASSERT_TRUE(reader->parse(text.constData(), text.constData() + text.size(), &root, &errors))
            << code << ": " << errors;
        ASSERT_TRUE(root.isObject()) << code;
        for (const std::string& key : root.getMemberNames()) {
            // Every member must be a non-empty string.
            EXPECT_TRUE(root[key].isString() && !root[key].asString().empty()) << code << " " << key;
            keys[code].insert(key);
        }
    }
    // Each key set must contain the other, so both files carry the same keys.
    for (const std::string& key : keys["en"]) {
        EXPECT_TRUE(keys["cn"].count(key)) << key << " has no Chinese text";
    }
    for (const std::string& key : keys["cn"]) {
        EXPECT_TRUE(keys["en"].count(key)) << key << " has no English text";
    }

    // Every key a Designer file names is there.
    int named = 0;
    for (const QString& file : test::uiFiles()) {
        Loaded loaded(file);
        ASSERT_NE(loaded.root, nullptr) << file.toStdString();
        QList<QWidget*> widgets = loaded.root->findChildren<QWidget*>();
        // findChildren leaves out the root itself, so the root is added at the front to have its
        // own properties checked too.
        widgets.prepend(loaded.root.get());
        for (QWidget* w : widgets) {
            for (const char* property : {"textkey", "tooltipkey"}) {
                const QString key = w->property(property).toString();
                if (key.isEmpty()) {
                    continue;
                }
                ++named;
                EXPECT_TRUE(test::english().contains(key.toStdString()))
                    << file.toStdString() << " " << w->objectName().toStdString() << " " << property
                    << " " << key.toStdString();
                EXPECT_TRUE(test::chinese().contains(key.toStdString()))
                    << file.toStdString() << " " << w->objectName().toStdString() << " " << property
                    << " " << key.toStdString();
            }
        }
    }
    // At least one key must have been found, so the check cannot pass on files that name none.
    EXPECT_GT(named, 0);
    // The texts the code asks for by key.
    for (const char* key : {"device_name_mouse", "device_name_keyboard", "device_name_MousePad",
                            "device_name_HD", "tips_text", "message_text_22", "Repeat_Delay_Time",
                            "Repeat_input_text", "Key_Set", "close_text"}) {
        EXPECT_TRUE(test::english().contains(key) && test::chinese().contains(key)) << key;
    }
}

TEST(SkinFiles, TheDefaultDataNamesHaveTexts) {
    // The light-mode and area names of the shipped mode lists are language keys.
    QFile file(QStringLiteral(KORVANE_DEFAULT_DATA_DIR "/default_light.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "no default_light.json";
    }
    const QByteArray text = file.readAll();
    Json::Value root;
    std::string errors;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    ASSERT_TRUE(reader->parse(text.constData(), text.constData() + text.size(), &root, &errors))
        << errors;
    int names = 0;
    for (const char* list : {"DefaultLightName", "AreaLightName"}) {
        // Each list holds devices, and each device holds entries with a LightName; iterating a
        // Json::Value visits its elements or member values.
        for (const Json::Value& device : root[list]) {
            for (const Json::Value& entry : device) {
                const std::string key = entry["LightName"].asString();
                ++names;
                EXPECT_TRUE(test::english().contains(key) && test::chinese().contains(key))
                    << list << " " << key;
            }
        }
    }
    // At least one name must have been found, so an empty or misshapen file does not pass.
    EXPECT_GT(names, 0);
}

// Tells whether a path names an image Qt can read: SVG files by QSvgRenderer validity, all others
// by QImageReader's canRead. A path that does not exist is rejected before either is tried.
bool isReadableImage(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return false;
    }
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        return QSvgRenderer(path).isValid();
    }
    return QImageReader(path).canRead();
}

TEST(SkinFiles, EveryImageResolves) {
    // Every drawing is well-formed.
    QDirIterator svgs(test::skinFolder(), {QStringLiteral("*.svg")}, QDir::Files,
                      QDirIterator::Subdirectories);
    int drawings = 0;
    while (svgs.hasNext()) {
        const QString path = svgs.next();
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << path.toStdString();
        ++drawings;
    }
    EXPECT_GT(drawings, 0);

    // Images the Designer files name.
    for (const QString& file : test::uiFiles()) {
        Loaded loaded(file);
        ASSERT_NE(loaded.root, nullptr) << file.toStdString();
        QList<QWidget*> widgets = loaded.root->findChildren<QWidget*>();
        widgets.prepend(loaded.root.get());
        for (QWidget* w : widgets) {
            for (const char* property : {"bkimage", "foreimage", "normalimage", "hotimage",
                                         "pushedimage", "selectedimage", "disabledimage"}) {
                const QString image = w->property(property).toString();
                if (image.isEmpty()) {
                    continue;
                }
                // resolveSkinImage turns the property text into a path in the skin, given the
                // widget it belongs to.
                const QString path = qt::resolveSkinImage(w, image);
                EXPECT_TRUE(isReadableImage(path))
                    << file.toStdString() << " " << w->objectName().toStdString() << " "
                    << image.toStdString() << " -> " << path.toStdString();
            }
        }
    }

    // Images the style sheet names, with the "skin:" prefix.
    QFile sheet(QDir(test::skinFolder()).filePath(QStringLiteral("style.qss")));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString css = QString::fromUtf8(sheet.readAll());
    // Captures the text inside url(...), without surrounding quotes or spaces.
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*["']?([^"')]+)["']?\s*\))"));
    int urls = 0;
    // urls goes up by one after each match's loop body, so it ends as the number of matches.
    for (auto it = url.globalMatch(css); it.hasNext(); ++urls) {
        const QString name = it.next().captured(1).trimmed();
        ASSERT_TRUE(name.startsWith(QLatin1String("skin:"))) << name.toStdString();
        // mid(5) drops the five characters of "skin:", and the rest is resolved under the skin
        // folder.
        const QString path = QDir(test::skinFolder()).filePath(name.mid(5));
        EXPECT_TRUE(isReadableImage(path)) << name.toStdString();
    }
    EXPECT_GT(urls, 0);

    // Images the code names (".png"): drawings of the same name stand in.
    QWidget owner;
    // A parentless widget given the skin folder serves as the owner, so resolveSkinImage and
    // skinPixmap can find the folder for names not tied to a loaded file.
    qt::setSkinFolder(&owner, test::skinFolder());
    for (const char* name :
         {"power/powered.png", "power/powering.png", "power/power.png",
          "power/Phone_type_iphone.png", "power/Phone_type_samsung.png",
          "power/Phone_type_other.png", "power/Phone_type_no_device.png",
          "Control/SliderBar1_Thumb.png", "Control/SliderBar2_Thumb.png", "logo.svg"}) {
        SCOPED_TRACE(name);
        // Each name is wrapped as file='...', the form resolveSkinImage takes.
        const QString text = QStringLiteral("file='%1'").arg(QString::fromUtf8(name));
        EXPECT_TRUE(isReadableImage(qt::resolveSkinImage(&owner, text)));
        // skinPixmap at 28 by 16 must produce an image as well.
        EXPECT_FALSE(qt::skinPixmap(&owner, text, QSize(28, 16)).isNull());
    }
}

TEST(SkinFiles, TheSkinWindowsButtonsCarryTheirChoices) {
    Loaded loaded(QStringLiteral("XML/skin.ui"));
    ASSERT_NE(loaded.root, nullptr) << loaded.loader.errorString().toStdString();
    EXPECT_EQ(loaded.root->objectName(), QStringLiteral("skinframe"));
    auto* tab = loaded.get<QStackedWidget>("skin_tab");
    ASSERT_NE(tab, nullptr);
    // The skin window has exactly two pages, and the first is current on load.
    ASSERT_EQ(tab->count(), 2);
    EXPECT_EQ(tab->currentIndex(), 0) << "pictures first";

    // A Designer file may repeat a name: every button of the name loads, each with its choice.
    const auto pictures = tab->widget(0)->findChildren<QPushButton*>(QStringLiteral("skin_image_btn"));
    ASSERT_GE(pictures.size(), 4);
    for (QPushButton* button : pictures) {
        // Each picture button's userData holds the image it chooses. That image must be readable,
        // and it must be the same one the button shows through foreimage.
        const std::string image = qt::QtControl::of(button)->userData();
        SCOPED_TRACE(image);
        const QString path = qt::resolveSkinImage(button, QString::fromStdString(image));
        EXPECT_TRUE(QImageReader(path).canRead()) << path.toStdString();
        EXPECT_EQ(qt::resolveSkinImage(button, button->property("foreimage").toString()), path)
            << "the button shows the picture it chooses";
    }
    const auto colours = tab->widget(1)->findChildren<QPushButton*>(QStringLiteral("skin_color_btn"));
    ASSERT_GE(colours.size(), 6);
    for (QPushButton* button : colours) {
        // The top byte of each colour button's background colour must be 0xFF.
        EXPECT_EQ(qt::QtControl::of(button)->backgroundColour() >> 24, 0xFFu);
    }
    // The image named by kDefaultBackground must also resolve to a readable image.
    EXPECT_TRUE(QImageReader(qt::resolveSkinImage(loaded.root.get(), QString::fromUtf8(app::kDefaultBackground)))
                    .canRead());
}

TEST(SkinFiles, TheStyleSheetParsesAndReachesTheCustomControls) {
    // The recorder spans the whole test, so warnings from parsing the sheet, polishing and
    // painting each fail the test at its end.
    test::WarningRecorder recorder;
    const QString sheet = test::applyTheme();
    EXPECT_FALSE(sheet.isEmpty());
    Loaded loaded(QString::fromUtf8(kKeyboard));
    ASSERT_NE(loaded.root, nullptr);
    // The page is resized and polished so the style sheet is applied to it and its keys before
    // their palettes and fonts are read.
    loaded.root->resize(1000, 496);
    loaded.root->ensurePolished();
    auto* key = loaded.get<qt::DeviceKeyButton>("key_0");
    ASSERT_NE(key, nullptr);
    key->ensurePolished();
    // The keys take their face and selection colours from the style sheet.
    EXPECT_EQ(key->palette().color(QPalette::Button), QColor(0x26, 0x2b, 0x33));
    EXPECT_EQ(key->palette().color(QPalette::Highlight), QColor(0x22, 0xc3, 0xe6));
    EXPECT_EQ(key->font().pixelSize(), 8) << "keycap labels are small";
    (void)loaded.root->grab();

    // The mouse page marks the active stage through the slider's "thumbimage"; the
    // style sheet draws it once the slider is polished again.
    Loaded mouse(QString::fromUtf8(kMouse));
    ASSERT_NE(mouse.root, nullptr);
    auto* slider = mouse.get<QSlider>("DPI_slider_0");
    ASSERT_NE(slider, nullptr);
    slider->resize(200, 24);
    slider->setValue(slider->minimum());  // no coloured groove beside the thumb
    // Sets the slider's thumbimage attribute, then counts pixels within 12 of each channel of
    // 0x22, 0xc3, 0xe6, the same colour the keys take as Highlight. Unpolishing and polishing
    // again makes the style read the attribute anew, since the sheet is applied at polish time.
    auto accentPixels = [slider](const char* thumb) {
        qt::QtControl::of(slider)->setAttribute("thumbimage", thumb);
        slider->style()->unpolish(slider);
        slider->style()->polish(slider);
        const QImage image = slider->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += (std::abs(c.red() - 0x22) < 12 && std::abs(c.green() - 0xc3) < 12 &&
                          std::abs(c.blue() - 0xe6) < 12)
                             ? 1
                             : 0;
            }
        }
        return count;
    };
    // SliderBar1 as the thumb must draw more than 40 accent pixels, and SliderBar2 fewer than 5.
    EXPECT_GT(accentPixels("file='Control/SliderBar1_Thumb.png'"), 40);
    EXPECT_LT(accentPixels("file='Control/SliderBar2_Thumb.png'"), 5);
    for (const std::string& warning : recorder.take()) {
        ADD_FAILURE() << warning;
    }
    // The sheet is application-wide, so it is cleared for the tests that follow.
    qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace korvane::skin
