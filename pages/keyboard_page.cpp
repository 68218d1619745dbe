/*
 * Implements the keyboard page. A binding table ties notifications of named skin controls to the
 * page's handlers, and the same table, together with a fixed list, declares the controls the skin
 * must provide. OnNotify tries the table first, then clicks on light and key buttons, and hands
 * anything else to the KeyPanels built by CreateKeyPanels. RefreshPage fills the light panel, the
 * key labels and the switch controls from the keyboard device. The handlers write one setting to
 * the device, and where the shown state depends on it they call showSwitches again so the controls
 * match what the device holds.
 */
#include "pages/keyboard_page.h"

#include <algorithm>
#include <string>

#include "keys/key_tables.h"
#include "lighting/panel/light_control.h"
#include "pages/key_labels.h"
#include "pages/page_bindings.h"
#include "ui/control_lookup.h"
#include "ui/control_name.h"

namespace korvane::pages {

namespace {

using K = ui::ControlKind;
namespace notify = ui::notify;
namespace kb = devices::keyboard;

// Sizes of the two indexed option groups; showSwitches clamps a stored value at or past these to
// option 0.
constexpr int kRates = kb::kReportRateCount;
constexpr int kDelays = kb::kRepeatDelayCount;

// A row with a non-zero count covers the controls prefix+0 to prefix+count-1. OnReportRateSelected
// and OnRepeatDelay use their argument as that index, for example "repeat_delay_check_2" for 2.
constexpr PageBinding<KeyboardPage> kKeyboardBindings[] = {
    {notify::kSelectChanged, "polling_rate_option_", kRates, K::Option,
     &KeyboardPage::OnReportRateSelected},
    {notify::kSelectChanged, "winlockflag_option", 0, K::Option, &KeyboardPage::OnWinLock},
    {notify::kSelectChanged, "wflag_option", 0, K::Option, &KeyboardPage::OnWFlag},
    {notify::kSelectChanged, "6flag_option", 0, K::Option, &KeyboardPage::OnSixKey},
    {notify::kSelectChanged, "repeat_delay_check_", kDelays, K::Option,
     &KeyboardPage::OnRepeatDelay},
    {notify::kValueChanged, "repeat_rate_slider", 0, K::Slider, &KeyboardPage::OnRepeatRate},
    {notify::kClick, "reset_repeat_btn", 0, K::Button, &KeyboardPage::OnResetRepeat},
};

// For example, ("polling_rate_option_", 3) gives "polling_rate_option_3".
std::string indexed(std::string_view prefix, int index) {
    return std::string(prefix) + std::to_string(index);
}

}  // namespace

// Adds the controls of the binding table, then the containers, tab, label and edit the page finds
// by name, then one "key_<n>" button for each key position of the keyboard driver.
void KeyboardPage::declareControls(ui::RequiredControls& r) {
    const char* skin = kKeyboardPageSkin;
    declareBindings<KeyboardPage>(kKeyboardBindings, skin, r);
    r.require(skin, {{"keyboard_device_key_light", K::Container},
                     {"DeviceProfileItem", K::Container},
                     {"LightControlItem", K::Container},
                     {"MacroControlItem", K::Container},
                     {"KeySetControlItem", K::Container},
                     {"device_function_switch", K::Tab},
                     {"repeat_delay_time_label1", K::Label},
                     {"repeat_input_richedit", K::Any}});
    for (std::size_t n = 0; n < drivers::keyboard::kKeyPositionCount; ++n) {
        r.require(skin, "key_" + std::to_string(n), K::Button);
    }
}

// Only stores the keyboard. The key panels are built later by CreateKeyPanels, so keyPanels_ is
// null until then and OnNotify and RefreshPage check for that.
KeyboardPage::KeyboardPage(PageHost& host, devices::CKorvaneKeyboardDevice& keyboard,
                           ui::Control* page)
    : DevicePage(host, keyboard, page), keyboard_(keyboard) {}

// The panels hold this page and a popup lambda that captures this, so they are destroyed first,
// while the rest of the page is still whole.
KeyboardPage::~KeyboardPage() {
    keyPanels_.reset();
}

// The menu function shows the macro action menu through the host; it captures this, which is why
// the destructor resets the panels early.
void KeyboardPage::CreateKeyPanels() {
    keyPanels_ = std::make_unique<KeyPanels>(
        *this, keyboard_, host_.services(),
        [this](const std::vector<ui::MenuItem>& items) { return host_.popupMenu(items); });
}

// The table comes first, so a bound button such as "reset_repeat_btn" never reaches the prefix
// checks. A click on "light_3" sets the custom colour of light 3. A key click is only taken while
// panels exist; otherwise it falls through to the last line and returns false.
bool KeyboardPage::OnNotify(const ui::Notification& n) {
    if (routeBindings<KeyboardPage>(kKeyboardBindings, *this, n)) {
        return true;
    }
    if (n.is(notify::kClick)) {
        if (auto light = ui::indexAfterPrefix(n.senderName, "light_")) {
            return ui::take(n, [&] { keyboard_.SetCustomKeyColour(*light); });
        }
        if (auto key = ui::indexAfterPrefix(n.senderName, "key_"); key && keyPanels_) {
            return ui::take(n, [&] { keyPanels_->showKey(*key); });
        }
    }
    // Any other notification goes to the panels, and the result is false while there are none.
    return keyPanels_ && keyPanels_->route(n);
}

void KeyboardPage::reloadProfileList() {
    // Without a reload function set by setProfileListReload, nothing is reloaded.
    if (reloadProfiles_) {
        reloadProfiles_();
    }
}

// ---------------------------------------------------------------------------
// Showing

void KeyboardPage::RefreshPage() {
    // The light lists are read in both branches: through fillLightPanel when the page has a light
    // panel, and directly otherwise.
    if (lighting::panel::CLightControlUI* panel = lightPanel()) {
        lighting::panel::fillLightPanel(*panel, keyboard_);  // runs LoadLightLists
        panel->ShowLightEffect(keyboard_.GetLightEffect());
        // The audio lighting is packed into the three words the audio part of the panel takes.
        const profile::AudioLightWords audio = profile::packAudioLight(keyboard_.audioLight());
        panel->audio().ShowAudioLight(audio.word1, audio.word2, audio.word3);
    } else {
        keyboard_.LoadLightLists();
    }
    // The macro names can change outside the panels, so the key panel gets them again on each
    // refresh.
    if (keyPanels_ && keyPanels_->keySet() != nullptr) {
        keyPanels_->keySet()->SetMacroNames(keyboard_.macroNames());
    }
    showKeyLabels();
    showSwitches();
}

// A key that does what it always did keeps the drawing's short caption ("Bksp"); a changed
// one shows what it does now and is marked.
void KeyboardPage::showKeyLabels() {
    const ui::Language& language = host_.services().language;
    const std::vector<profile::KeyListEntry>& keys = keyboard_.keyList();
    // The captions are captured only on the first call, before any label is written, so later
    // calls still have the drawing's own text. A missing button stores an empty string so the
    // indices stay the positions.
    if (captions_.empty()) {
        for (std::size_t j = 0; j < drivers::keyboard::kKeyPositionCount; ++j) {
            ui::Control* button = keyButton(static_cast<int>(j));
            captions_.push_back(button != nullptr ? button->text() : std::string());
        }
    }
    // Only positions covered by both the key list and the captions are labelled; extra entries on
    // either side are skipped.
    for (std::size_t j = 0; j < keys.size() && j < captions_.size(); ++j) {
        ui::Control* button = keyButton(static_cast<int>(j));
        if (button == nullptr) {
            continue;
        }
        // The drawing has places this keyboard has no key for: they cannot be set or lit.
        const bool present = hasKey(static_cast<int>(j));
        // On sub-page type 2 the Fn button stays disabled here, the same as in ShowSubPage.
        button->setEnabled(present && (static_cast<int>(j) != kb::kFnPosition || subPageType() != 2));
        if (ui::Control* light = lightButton(static_cast<int>(j))) {
            light->setEnabled(present);
        }
        showKeyLabel(button, language, keys[j], keyboard_.macroNames(), captions_[j]);
    }
}

// Before the layout was read every place counts as a key.
bool KeyboardPage::hasKey(int position) const {
    // A map with every entry kNoKey counts as not read yet. With {kNoKey, 5, kNoKey}, position 1
    // is a key, positions 0 and 2 are not, and position 7 is not because it is out of range.
    const drivers::keyboard::PositionMap& keys = keyboard_.layout().keys;
    const bool known = std::any_of(keys.begin(), keys.end(),
                                   [](std::uint8_t k) { return k != drivers::keyboard::kNoKey; });
    return !known || (position >= 0 && static_cast<std::size_t>(position) < keys.size() &&
                      keys[static_cast<std::size_t>(position)] != drivers::keyboard::kNoKey);
}

void KeyboardPage::showSwitches() {
    const profile::SystemStagesRecord s = keyboard_.switches();
    ui::Control* root = page();
    // Notify::No keeps these writes from firing the option handlers back into the device.
    const int rate = s.PollingRate < kRates ? s.PollingRate : 0;
    for (int n = 0; n < kRates; ++n) {
        ui::setSelected(root, indexed("polling_rate_option_", n), n == rate, ui::Notify::No);
    }
    const int delay = s.RepeatDelay < kDelays ? s.RepeatDelay : 0;
    for (int n = 0; n < kDelays; ++n) {
        ui::setSelected(root, indexed("repeat_delay_check_", n), n == delay, ui::Notify::No);
    }
    // Option n shows 250·n+250 ms, so option 0 shows 250 ms and option 2 shows 750 ms.
    ui::setText(root, "repeat_delay_time_label1",
                text("Repeat_Delay_Time") + std::to_string(250 * delay + 250) + " ms");
    ui::setValue(root, "repeat_rate_slider", s.Repeat);
    ui::setSelected(root, "winlockflag_option", s.WinFlag != 0, ui::Notify::No);
    ui::setSelected(root, "wflag_option", s.WFlag != 0, ui::Notify::No);
    ui::setSelected(root, "6flag_option", s.Key6Flag != 0, ui::Notify::No);
    // The test edit is emptied on each refresh and gets its hint as a tooltip.
    if (ui::Control* edit = ui::find(root, "repeat_input_richedit")) {
        edit->setText("");
        edit->setToolTip(text("Repeat_input_text"));
    }
}

void KeyboardPage::ShowSubPage(int type) {
    // The base switches the sub-page first. Only types 1 and 2 touch the Fn button; other types
    // leave its state.
    DevicePage::ShowSubPage(type);
    if (ui::Control* fn = keyButton(kb::kFnPosition)) {
        if (type == 1) {
            fn->setEnabled(hasKey(kb::kFnPosition));
        } else if (type == 2) {
            fn->setEnabled(false);
        }
    }
}

// ---------------------------------------------------------------------------
// Handlers

void KeyboardPage::OnReportRateSelected(int option) {
    // A missing control does not stop the rate being applied; only an option that is present and
    // unselected does.
    ui::Control* o = ui::find(page(), indexed("polling_rate_option_", option));
    if (o != nullptr && !o->selected()) {
        return;  // the option the user's choice unselected
    }
    // Goes through ApplyReportRate so the controls are redrawn after the write.
    ApplyReportRate(option);
}

// Sends the option's current selected state, so each of the three switch handlers just names its
// option and switch.
void KeyboardPage::onSwitch(std::string_view name, devices::KeyboardSwitch which) {
    keyboard_.SetSwitch(which, ui::selected(page(), name));
}

void KeyboardPage::OnWinLock(int) {
    onSwitch("winlockflag_option", devices::KeyboardSwitch::WinLock);
}

void KeyboardPage::OnWFlag(int) {
    onSwitch("wflag_option", devices::KeyboardSwitch::W);
}

void KeyboardPage::OnSixKey(int) {
    onSwitch("6flag_option", devices::KeyboardSwitch::SixKey);
}

// Uses the same guard as the report rate. showSwitches afterwards also updates the delay label in
// milliseconds.
void KeyboardPage::OnRepeatDelay(int option) {
    ui::Control* o = ui::find(page(), indexed("repeat_delay_check_", option));
    if (o != nullptr && !o->selected()) {
        return;
    }
    keyboard_.SetRepeatDelay(option);
    showSwitches();
}

void KeyboardPage::OnRepeatRate(int) {
    // No showSwitches here, because the slider already shows the value.
    keyboard_.SetRepeatRate(ui::value(page(), "repeat_rate_slider", keyboard_.switches().Repeat));
}

void KeyboardPage::OnResetRepeat(int) {
    // The reset changes the device's repeat values, so the controls are redrawn from them.
    keyboard_.ResetRepeat();
    showSwitches();
}

// ---------------------------------------------------------------------------
// Orders from outside

int KeyboardPage::ApplyReportRate(int rate) {
    // The device's result is returned unchanged, and the controls are redrawn whatever it was, so
    // they show what the device holds.
    const int result = keyboard_.SetReportRate(rate);
    showSwitches();
    return result;
}

int KeyboardPage::ApplySwitch(devices::KeyboardSwitch which, bool on) {
    // Same pattern as ApplyReportRate: write, redraw, then return the device's result.
    const int result = keyboard_.SetSwitch(which, on);
    showSwitches();
    return result;
}

}  // namespace korvane::pages
