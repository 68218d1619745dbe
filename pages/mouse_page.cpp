/*
 * Implements the mouse page: sensitivity stages with a slider, edit, enable check, select check
 * and colour for each stage, the report rate, pointer settings, key labels, optional settings
 * sub-pages and a mirrored LED. The binding table routes notifications to handlers that show a
 * change in the controls and write it to the mouse. The Apply methods do the same for orders from
 * outside and return the device's result. BindPage caches the settings layout, mirror LED and
 * logo. CreateKeyPanels must run before key clicks and panel notifications are handled, and the
 * destructor detaches the page from the mouse.
 */
#include "pages/mouse_page.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "devices/mouse_frames.h"
#include "drivers/mouse_key_table.h"
#include "keys/key_coding.h"
#include "lighting/panel/light_control.h"
#include "pages/key_labels.h"
#include "pages/page_bindings.h"
#include "ui/control_lookup.h"
#include "ui/control_name.h"

namespace korvane::pages {

namespace {

using K = ui::ControlKind;
namespace notify = ui::notify;

// Number of sensitivity stages and of report-rate options; each indexed control group runs from 0
// to these counts minus one.
constexpr int kStageCount = devices::mouse::kStageCount;
constexpr int kRateCount = devices::mouse::kReportRateCount;
// Pages a skin may split the mouse settings into.
constexpr int kSettingsPageCount = 8;
// Thumb images that mark the active stage's slider against the others in ShowStage.
constexpr std::string_view kThumbActive = "file='Control/SliderBar1_Thumb.png'";
constexpr std::string_view kThumbOther = "file='Control/SliderBar2_Thumb.png'";

// Every notification of the mouse page's own controls and its handler. The "brenta_" controls
// belong to another layout of this page class and are routed only where they exist.
constexpr PageBinding<MousePage> kMouseBindings[] = {
    {notify::kMoveValueChanged, "brenta_DPI_slider_", kStageCount, K::Slider,
     &MousePage::OnBrentaSliderMoved, true},
    {notify::kMoveValueChanged, "DPI_slider_", kStageCount, K::Slider,
     &MousePage::OnStageSliderMoved},
    {notify::kValueChanged, "DPI_slider_", kStageCount, K::Slider,
     &MousePage::OnStageSliderReleased},
    {notify::kKillFocus, "brenta_DPI_edit_", kStageCount, K::Edit,
     &MousePage::OnBrentaEditKillFocus, true},
    {notify::kKillFocus, "DPI_edit_", kStageCount, K::Edit, &MousePage::OnStageEditKillFocus},
    {notify::kSelectChanged, "DPI_enable_check_", kStageCount, K::Option,
     &MousePage::OnStageEnableChanged},
    {notify::kSelectChanged, "DPI_select_check_", kStageCount, K::Option,
     &MousePage::OnStageSelected},
    {notify::kSelectChanged, "polling_rate_option_", kRateCount, K::Option,
     &MousePage::OnReportRateSelected},
    {notify::kValueChanged, "pointer_speed_slider", 0, K::Slider, &MousePage::OnPointerSpeed},
    {notify::kValueChanged, "scroll_speed_slider", 0, K::Slider, &MousePage::OnScrollSpeed},
    {notify::kValueChanged, "double_click_slider", 0, K::Slider, &MousePage::OnDoubleClick},
    {notify::kSelectChanged, "pointer_precision_check", 0, K::Option,
     &MousePage::OnPointerPrecision},
    {notify::kSelectChanged, "scrolls_page_check", 0, K::Option, &MousePage::OnScrollsPage},
    {notify::kSelectChanged, "mouse_device_seting_option_", kSettingsPageCount, K::Option,
     &MousePage::OnSettingsOption, true},
};

// For example, ("DPI_slider_", 2) gives "DPI_slider_2".
std::string indexed(std::string_view prefix, int index) {
    return std::string(prefix) + std::to_string(index);
}

// Alpha is always opaque; R 0x12, G 0x34 and B 0x56 give 0xFF123456.
ui::Argb stageArgb(const profile::DpiStage& s) {
    return 0xFF000000u | (static_cast<ui::Argb>(s.StageColorR) << 16) |
           (static_cast<ui::Argb>(s.StageColorG) << 8) | s.StageColorB;
}

}  // namespace

// Adds the table's controls, the named containers and tabs, and, for each stage, each key position
// and each LED, its indexed control.
void MousePage::declareControls(ui::RequiredControls& r) {
    const char* skin = kMousePageSkin;
    declareBindings<MousePage>(kMouseBindings, skin, r);
    // Looked up by name without a notification of their own.
    r.require(skin, {{"mouse_device_key_light", K::Container},
                     {"mouse_device_seting_layout", K::Container},
                     {"light_0_", K::Any},
                     {"logo", K::Label},
                     {"DeviceProfileItem", K::Container},
                     {"LightControlItem", K::Container},
                     {"MacroControlItem", K::Container},
                     {"KeySetControlItem", K::Container},
                     {"ShootControlItem", K::Container},
                     {"device_function_switch", K::Tab},
                     {"device_key_function_switch", K::Tab}});
    for (int n = 0; n < kStageCount; ++n) {
        r.require(skin, indexed("DPI_layout_", n), K::Container);
        r.require(skin, indexed("DPI_color_option_", n), K::Button);
    }
    for (std::size_t n = 0; n < drivers::mouse::kKeyPositionCount; ++n) {
        r.require(skin, "key_" + std::to_string(n), K::Button);
    }
    for (std::size_t n = 0; n < devices::mouse::kMouseLedCount; ++n) {
        r.require(skin, "light_" + std::to_string(n), K::Button);
    }
}

// Lets the control check declare the mouse page without naming the class's static member.
void declareMousePageControls(ui::RequiredControls& required) {
    MousePage::declareControls(required);
}

MousePage::MousePage(PageHost& host, devices::CKorvaneMouseDevice& mouse, ui::Control* page)
    : DevicePage(host, mouse, page), mouse_(mouse) {
    // The base constructor made the page the device's view before the mouse part existed.
    mouse_.setView(this);
}

// The panels go first for the same reason as on the keyboard page. The view is cleared only while
// it is still this page, so a page that took the view later is left alone.
MousePage::~MousePage() {
    keyPanels_.reset();
    if (mouse_.view() == this) {
        mouse_.setView(nullptr);
    }
}

ui::Control* MousePage::panelItem(std::string_view name) const {
    return ui::find(page(), name);
}

// control("DPI_slider_", 2) finds "DPI_slider_2" under the page.
ui::Control* MousePage::control(std::string_view prefix, int index) const {
    return ui::find(page(), indexed(prefix, index));
}

void MousePage::CreateKeyPanels() {
    keyPanels_ = std::make_unique<KeyPanels>(
        *this, mouse_, host_.services(),
        [this](const std::vector<ui::MenuItem>& items) { return host_.popupMenu(items); });
}

void MousePage::OnSettingsOption(int index) {
    // Skins that split the settings into pages switch them with these options; a layout that
    // shows every setting at once has no pages and nothing to switch.
    ui::Control* layout = settingsLayout_.get();
    // Only the newly selected option switches the page; the notification of the option that lost
    // its selection does nothing.
    if (layout != nullptr && layout->pageCount() > 0 && ui::selected(page(), indexed("mouse_device_seting_option_", index))) {
        layout->selectPage(index);
    }
}

void MousePage::BindPage() {
    // The base binds first. These three controls are looked up once here and used later without
    // another search.
    DevicePage::BindPage();
    ui::Control* root = page();
    settingsLayout_ = ui::find(root, "mouse_device_seting_layout");
    mirrorLed_ = ui::find(root, "light_0_");
    logo_ = ui::find(root, "logo");
}

bool MousePage::OnNotify(const ui::Notification& n) {
    if (routeBindings<MousePage>(kMouseBindings, *this, n)) {
        return true;
    }
    // Unlike the keyboard page, without panels even a key click is not taken.
    if (!keyPanels_) {
        return false;
    }
    if (n.is(notify::kClick)) {
        if (auto key = ui::indexAfterPrefix(n.senderName, "key_")) {
            return ui::take(n, [&] { keyPanels_->showKey(*key); });
        }
    }
    return keyPanels_->route(n);
}

// ---------------------------------------------------------------------------
// Showing

void MousePage::showLayout(const drivers::mouse::SensitivityScale& scale) {
    // Sliders hold step indices from 0 to stepCount; edits take values up to editMaximum, which
    // ShowStage converts between.
    for (int n = 0; n < kStageCount; ++n) {
        ui::setRange(page(), indexed("DPI_slider_", n), 0, scale.stepCount);
        ui::setRange(page(), indexed("DPI_edit_", n), 0, scale.editMaximum());
    }
}

void MousePage::RefreshPage() {
    if (lighting::panel::CLightControlUI* panel = lightPanel()) {
        lighting::panel::fillLightPanel(*panel, mouse_);  // runs LoadLightLists
        panel->ShowLightEffect(mouse_.GetLightEffect());
    } else {
        mouse_.LoadLightLists();
    }
    // Reads the stages, report rate, pointer settings and labels from the mouse after the
    // lighting.
    showStages();
    showReportRate(mouse_.pointerSettings().ReportRate);
    showPointerSettings();
    showKeyLabels();
}

void MousePage::showKeyLabels() {
    const std::vector<profile::KeyListEntry>& keys = mouse_.keyList();
    if (captions_.empty()) {
        // Captions are taken on the first call only, one for each key of the mouse; a missing
        // button stores an empty string to keep positions aligned.
        for (int j = 0; j < mouse_.keyCount(); ++j) {
            ui::Control* button = keyButton(j);
            captions_.push_back(button != nullptr ? button->text() : std::string());
        }
    }
    const ui::Language& language = host_.services().language;
    for (std::size_t j = 0; j < keys.size() && j < captions_.size(); ++j) {
        ui::Control* button = keyButton(static_cast<int>(j));
        // A caption given as a language key follows the language.
        const std::string key = button != nullptr ? button->attribute("textkey") : std::string();
        showKeyLabel(button, language, keys[j], mouse_.macroNames(), key.empty() ? captions_[j] : language.text(key));
    }
}

void MousePage::ShowStage(int stage, int index) {
    // index is a step index: the slider shows it directly and the edit shows the scale's value for
    // it.
    const bool active = mouse_.profileData().activeStage() == stage;
    if (ui::Control* slider = control("DPI_slider_", stage)) {
        slider->setValue(index);
        slider->setAttribute("thumbimage", active ? kThumbActive : kThumbOther);
    }
    ui::setText(page(), indexed("DPI_edit_", stage),
                std::to_string(mouse_.sensitivityScale().shownValue(index)));
    ui::setSelected(page(), indexed("DPI_select_check_", stage), active, ui::Notify::No);
    // Recomputed on each call, because the active stage may have changed.
    updateEnableChecks();
}

void MousePage::updateEnableChecks() {
    // For example, with stages 0 and 2 checked and stage 0 active, enabled is 2: check 0 is
    // disabled as the active stage and check 2 stays enabled. With only stage 0 checked, the
    // unchecked checks stay enabled so they can be switched on.
    int enabled = 0;
    for (int n = 0; n < kStageCount; ++n) {
        enabled += ui::selected(page(), indexed("DPI_enable_check_", n)) ? 1 : 0;
    }
    const int active = mouse_.profileData().activeStage();
    for (int n = 0; n < kStageCount; ++n) {
        ui::Control* check = control("DPI_enable_check_", n);
        if (check == nullptr) {
            continue;
        }
        // The active stage and the last enabled one cannot be switched off.
        check->setEnabled(n != active && !(enabled == 1 && check->selected()));
    }
}

void MousePage::showStages() {
    const std::vector<profile::DpiStage>& stages = mouse_.profileData().dpiStages();
    // Stages missing from the profile are shown from a default DpiStage.
    for (int n = 0; n < kStageCount; ++n) {
        const profile::DpiStage s = static_cast<std::size_t>(n) < stages.size()
                                        ? stages[static_cast<std::size_t>(n)]
                                        : profile::DpiStage{};
        const bool on = s.StageActive != 0;
        ui::setSelected(page(), indexed("DPI_enable_check_", n), on, ui::Notify::No);
        ui::setEnabled(page(), indexed("DPI_layout_", n), on);
        ui::setBackgroundColour(page(), indexed("DPI_color_option_", n), stageArgb(s));
    }
    // A second loop, so that updateEnableChecks inside ShowStage counts the enable checks after
    // all of them are set rather than half-way through.
    for (int n = 0; n < kStageCount; ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        ShowStage(n, i < stages.size() ? stages[i].StageDPIX : 0);
    }
}

void MousePage::showReportRate(int rate) {
    // For example, a rate of -1 or kRateCount selects option 0.
    if (rate < 0 || rate >= kRateCount) {
        rate = 0;
    }
    for (int n = 0; n < kRateCount; ++n) {
        ui::setSelected(page(), indexed("polling_rate_option_", n), n == rate, ui::Notify::No);
    }
}

void MousePage::showPointerSettings() {
    const profile::MouseSystemStages s = mouse_.pointerSettings();
    ui::Control* root = page();
    // Notify::No keeps these writes from calling the pointer handlers and writing the values back.
    ui::setValue(root, "pointer_speed_slider", s.MouseSpeed);
    ui::setSelected(root, "pointer_precision_check", s.PointerPrecision != 0, ui::Notify::No);
    ui::setSelected(root, "scrolls_page_check", s.ScorllPage != 0, ui::Notify::No);
    ui::setValue(root, "scroll_speed_slider", s.WheelScorlllinse);
    ui::setValue(root, "double_click_slider", s.DoubleClickTime);
}

void MousePage::PaintLightFrame() {
    ui::Control* mirror = mirrorLed_.get();
    const int index = mirrorLedIndex();
    // Shows the LED at mirrorLedIndex from the mouse's current frame, only while the mouse owns
    // the lighting, the mirror control is visible and the index is inside the frame. The base
    // painting follows in every case.
    if (mouse_.lightingOwner() && mirror != nullptr && mirror->visible() && index >= 0) {
        const std::vector<lighting::LedColour> frame = mouse_.colours();
        if (static_cast<std::size_t>(index) < frame.size()) {
            mirror->setBackgroundColour(ledArgb(frame[static_cast<std::size_t>(index)]));
        }
    }
    DevicePage::PaintLightFrame();
}

// ---------------------------------------------------------------------------
// Handlers

void MousePage::OnStageSliderMoved(int stage) {
    // Moving only updates the display. The write happens on release, which the table routes to
    // OnStageSliderReleased.
    if (ui::Control* slider = control("DPI_slider_", stage)) {
        ShowStage(stage, slider->value());
    }
}

void MousePage::OnStageSliderReleased(int stage) {
    ui::Control* slider = control("DPI_slider_", stage);
    if (slider == nullptr || stage < 0 || stage >= kStageCount) {
        return;
    }
    // The slider's position is shown and then written as the stage's step index.
    const int index = slider->value();
    ShowStage(stage, index);
    mouse_.SetStageIndex(stage, index);
}

void MousePage::OnStageEditKillFocus(int stage) {
    ui::Control* edit = control("DPI_edit_", stage);
    if (edit == nullptr || stage < 0 || stage >= kStageCount) {
        return;
    }
    // The text becomes a step index, and ShowStage then rewrites the edit with the scale's value
    // for that index rather than the typed text.
    const int index = mouse_.sensitivityScale().indexForText(edit->text());
    ShowStage(stage, index);
    mouse_.SetStageIndex(stage, index);
}

void MousePage::OnStageEnableChanged(int stage) {
    ui::Control* check = control("DPI_enable_check_", stage);
    if (check == nullptr || stage < 0 || stage >= kStageCount) {
        return;
    }
    // The stage's layout follows its check and the other checks are recomputed before the mouse is
    // told.
    const bool on = check->selected();
    ui::setEnabled(page(), indexed("DPI_layout_", stage), on);
    updateEnableChecks();
    mouse_.SetStageEnabled(stage, on);
}

void MousePage::OnStageSelected(int stage) {
    ui::Control* check = control("DPI_select_check_", stage);
    if (stage < 0 || stage >= kStageCount || (check != nullptr && !check->selected())) {
        return;  // the option the user's choice unselected
    }
    // The active stage is stored before the loop so that ShowStage gives this stage the active
    // thumb and select check.
    mouse_.profileData().WriteDPIStageActive(stage);
    const std::vector<profile::DpiStage>& stored = mouse_.profileData().dpiStages();
    std::array<std::optional<int>, kStageCount> positions{};
    for (int n = 0; n < kStageCount; ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        const int value = i < stored.size() ? stored[i].StageDPIX : 0;
        ui::Control* slider = control("DPI_slider_", n);
        // Slider positions, which may not have been written yet, take precedence over stored
        // values; the stored value is used only where a slider is missing.
        const int position = slider != nullptr ? slider->value() : value;
        ShowStage(n, position);
        positions[i] = position;
    }
    // The mouse receives the new stage together with every position just shown.
    mouse_.SelectStage(stage, positions);
}

void MousePage::SetStageColour(int stage, uint32_t argb) {
    if (stage < 0 || stage >= kStageCount) {
        return;
    }
    ui::setBackgroundColour(page(), indexed("DPI_color_option_", stage), argb);
    // Alpha is dropped: 0xFF123456 gives R 0x12, G 0x34 and B 0x56.
    mouse_.SetStageColour(stage, lighting::Rgb{static_cast<uint8_t>(argb >> 16),
                                               static_cast<uint8_t>(argb >> 8),
                                               static_cast<uint8_t>(argb)});
}

void MousePage::OnReportRateSelected(int option) {
    const bool inRange = option >= 0 && option < kRateCount;
    if (inRange) {
        ui::Control* o = control("polling_rate_option_", option);
        if (o != nullptr && !o->selected()) {
            return;  // the option the user's choice unselected
        }
    }
    // An option outside the range is applied as rate 0 without checking any control's selection.
    const int rate = inRange ? option : 0;
    showReportRate(rate);
    mouse_.SetReportRate(rate);
}

namespace {
uint16_t word(int v) {
    // For example, -5 gives 0 and 70000 gives 65535.
    return static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF));
}
}  // namespace

// Only the field of the control that changed is taken: the others keep the profile's values
// even where a control could not show them.
void MousePage::storePointer(std::string_view name,
                             void (*apply)(profile::MouseSystemStages&, const ui::Control&)) {
    ui::Control* c = ui::find(page(), name);
    if (c == nullptr) {
        return;
    }
    // Read-modify-write of the whole record, so the lambda changes only its own field.
    profile::MouseSystemStages s = mouse_.pointerSettings();
    apply(s, *c);
    mouse_.SetPointerSettings(s);
}

void MousePage::OnPointerSpeed(int) {
    storePointer("pointer_speed_slider", [](profile::MouseSystemStages& s, const ui::Control& c) {
        s.MouseSpeed = word(c.value());
    });
}

void MousePage::OnScrollSpeed(int) {
    storePointer("scroll_speed_slider", [](profile::MouseSystemStages& s, const ui::Control& c) {
        s.WheelScorlllinse = word(c.value());
    });
}

void MousePage::OnDoubleClick(int) {
    storePointer("double_click_slider", [](profile::MouseSystemStages& s, const ui::Control& c) {
        s.DoubleClickTime = word(c.value());
    });
}

void MousePage::OnPointerPrecision(int) {
    storePointer("pointer_precision_check",
                 [](profile::MouseSystemStages& s, const ui::Control& c) {
                     s.PointerPrecision = c.selected() ? 1 : 0;
                 });
}

void MousePage::OnScrollsPage(int) {
    storePointer("scrolls_page_check", [](profile::MouseSystemStages& s, const ui::Control& c) {
        s.ScorllPage = c.selected() ? 1 : 0;
    });
}

void MousePage::OnBrentaSliderMoved(int stage) {
    // Copies the value into the edit only; nothing is written to the mouse.
    if (ui::Control* slider = control("brenta_DPI_slider_", stage)) {
        ui::setText(page(), indexed("brenta_DPI_edit_", stage), std::to_string(slider->value()));
    }
}

void MousePage::OnBrentaEditKillFocus(int stage) {
    ui::Control* edit = control("brenta_DPI_edit_", stage);
    if (edit == nullptr) {
        return;
    }
    // Text that reads outside kBrentaMinimum to kBrentaMaximum is clamped, and the edit and slider
    // are both set to the clamped value.
    const int value = std::clamp(keys::readDecimal(edit->text()), kBrentaMinimum, kBrentaMaximum);
    edit->setText(std::to_string(value));
    ui::setValue(page(), indexed("brenta_DPI_slider_", stage), value);
}

// ---------------------------------------------------------------------------
// Orders from outside

int MousePage::ApplyStageIndex(int stage, int index) {
    // A stage out of range fails without touching any control.
    if (stage < 0 || stage >= kStageCount) {
        return device::result::kWriteFailed;
    }
    if (ui::Control* slider = control("DPI_slider_", stage)) {
        slider->setValue(index);
    }
    ShowStage(stage, index);
    return mouse_.SetStageIndex(stage, index);
}

int MousePage::ApplyActiveStage(int stage) {
    if (stage < 0 || stage >= kStageCount) {
        return device::result::kWriteFailed;
    }
    // Unlike OnStageSelected, only stages whose slider exists are shown again, and SelectStage
    // gets the stage alone without positions.
    ui::setSelected(page(), indexed("DPI_select_check_", stage), true, ui::Notify::No);
    mouse_.profileData().WriteDPIStageActive(stage);
    for (int n = 0; n < kStageCount; ++n) {
        ui::Control* slider = control("DPI_slider_", n);
        if (slider != nullptr) {
            ShowStage(n, slider->value());
        }
    }
    return mouse_.SelectStage(stage);
}

int MousePage::ApplyStageEnabled(int stage, bool on) {
    if (stage < 0 || stage >= kStageCount) {
        return device::result::kWriteFailed;
    }
    // Mirrors OnStageEnableChanged, setting the check itself without a notification.
    ui::setSelected(page(), indexed("DPI_enable_check_", stage), on, ui::Notify::No);
    ui::setEnabled(page(), indexed("DPI_layout_", stage), on);
    updateEnableChecks();
    return mouse_.SetStageEnabled(stage, on);
}

int MousePage::ApplyReportRate(int rate) {
    // The rate goes to the mouse as given; only the shown option falls back to 0 when it is out of
    // range.
    showReportRate(rate);
    return mouse_.SetReportRate(rate);
}

}  // namespace korvane::pages
