/*
 * Connects the headset's page to its device. One table of bindings both tells the skin checker
 * which audio controls must exist and routes their notifications to the handlers. RefreshPage
 * fills the lighting panel, or only loads the light lists when there is no panel. It then redraws
 * the voice and voice-changer panels through showAudio and the surround state through
 * showSurround. Each handler reads the control that fired, passes the value to the headset, and
 * gives the returned AudioResult to report. It then redraws from the device's settings, so the
 * panels show what the device kept rather than what was clicked.
 */
#include "pages/headset_page.h"

#include <string>

#include "lighting/panel/light_control.h"
#include "pages/page_bindings.h"
#include "ui/control_lookup.h"
#include "ui/control_name.h"

namespace korvane::pages {

namespace {

using K = ui::ControlKind;
namespace notify = ui::notify;
using Result = devices::CKorvaneHS6533Device::AudioResult;

// Option loops run from 1 to kEqOptions − 1, so the custom preset is the last option visited and
// option 0 is never touched.
constexpr int kEqOptions = profile::kCustomEqPreset + 1;  // 0 unused, 1–12 presets, 13 custom
// Band sliders are numbered from 0, unlike the options, while their availability properties count
// from 1.
constexpr int kBands = static_cast<int>(profile::kEqBandCount);
constexpr int kVoiceTypes = 5;  // 0 unused, 1–4

// A row with a nonzero count names a family of controls whose names end in an index.
// declareControls reads these same rows, so a row added here is both routed and required of the
// skin.
constexpr PageBinding<HeadsetPage> kHeadsetBindings[] = {
    {notify::kSelectChanged, "6533_eq_option_", kEqOptions, K::Option, &HeadsetPage::OnEqOption},
    {notify::kItemSelect, "custom_eq_name_combo", 0, K::Combo, &HeadsetPage::OnCustomSetSelected},
    {notify::kValueChanged, "6533_eq_hz_slider_", kBands, K::Slider, &HeadsetPage::OnBandSlider},
    {notify::kClick, "hs_EQ_btn_save", 0, K::Button, &HeadsetPage::OnSaveCustomSet},
    {notify::kClick, "hs_EQ_btn_delete", 0, K::Button, &HeadsetPage::OnDeleteCustomSet},
    {notify::kSelectChanged, "6533_MicIn_option", 0, K::Option, &HeadsetPage::OnMicrophone},
    {notify::kValueChanged, "6533_MicIn_slider", 0, K::Slider, &HeadsetPage::OnMicrophoneLevel},
    {notify::kSelectChanged, "6533_MicMoniter_option", 0, K::Option, &HeadsetPage::OnMonitoring},
    {notify::kValueChanged, "6533_MicMoniter_slider", 0, K::Slider,
     &HeadsetPage::OnMonitoringLevel},
    {notify::kSelectChanged, "magic_enable_option", 0, K::Option, &HeadsetPage::OnVoiceChanger},
    {notify::kSelectChanged, "magic_option_", kVoiceTypes, K::Option, &HeadsetPage::OnVoiceType},
};

// The index is appended in decimal, so indexed("magic_option_", 3) gives "magic_option_3".
std::string indexed(std::string_view prefix, int index) {
    return std::string(prefix) + std::to_string(index);
}

// Controls whose property this system cannot set, by the property that decides.
struct Availability {
    // The name passed to the headset's propertyUnavailable.
    const char* property;
    // The label made visible when the property is unavailable.
    const char* note;
    // The controls disabled when the property is unavailable. The list may be empty when the
    // controls are decided elsewhere, as for the band sliders.
    std::initializer_list<const char*> controls;
};

}  // namespace

// A row whose name starts with "magic_" is required of the magic panel skin, and every other row
// is required of the voice panel skin.
void HeadsetPage::declareControls(ui::RequiredControls& r) {
    for (const PageBinding<HeadsetPage>& b : kHeadsetBindings) {
        const bool magic = b.name.starts_with("magic_");
        // Option 0 of the indexed families is not in the skin: the handlers ignore it.
        if (b.count > 0) {
            // Indexed families are required from 1 to count − 1. For example, magic_option_ with
            // count 5 requires magic_option_1 to magic_option_4.
            for (int i = 1; i < b.count; ++i) {
                r.require(magic ? kMagicPanelSkin : kVoicePanelSkin, indexed(b.name, i), b.kind);
            }
            // Band sliders start at 0, so slider 0 is added here; with n bands, sliders 0 to n − 1
            // are all required.
            if (b.name == "6533_eq_hz_slider_") {
                r.require(kVoicePanelSkin, indexed(b.name, 0), b.kind);
            }
            continue;
        }
        r.require(magic ? kMagicPanelSkin : kVoicePanelSkin, b.name, b.kind);
    }
    // These are controls the code reaches by name that have no row in the binding table.
    r.require(kVoicePanelSkin, {{"custom_eq_option_layout", K::Container},
                                {"custom_eq_name_edit", K::Edit},
                                {"eq_unavailable_label", K::Label},
                                {"mic_in_unavailable_label", K::Label},
                                {"mic_monitor_unavailable_label", K::Label}});
    r.require(kMagicPanelSkin, {{"magic_option_layout", K::Container},
                                {"magic_unavailable_label", K::Label}});
    r.require(kSurroundPanelSkin, {{"virtual_state_label", K::Label},
                                   {"virtual_unavailable_label", K::Label}});
    r.require(kHeadsetPageSkin, {{"hs6533_device_key_light", K::Container},
                                 {"DeviceProfileItem", K::Container},
                                 {"LightControlItem", K::Container},
                                 {"Voice6533ControlItem", K::Container},
                                 {"MagicControlItem", K::Container},
                                 {"VirtualSetControlItem", K::Container},
                                 {"device_function_switch", K::Tab},
                                 {"device_key_function_switch", K::Tab},
                                 {"hs6533_hint", K::Label}});
    // The light buttons are named light_0 up to light_(kLightCount − 1) on the page skin.
    for (std::size_t n = 0; n < drivers::headset::kLightCount; ++n) {
        r.require(kHeadsetPageSkin, "light_" + std::to_string(n), K::Button);
    }
}

// ---------------------------------------------------------------------------
// Panels

void CVoice6533ControlUI::ShowEqType(int eqType) {
    // Exactly the option equal to eqType is selected. An eqType outside 1 to kEqOptions − 1 leaves
    // every option unselected.
    for (int n = 1; n < kEqOptions; ++n) {
        ui::setSelected(root_, indexed("6533_eq_option_", n), n == eqType, ui::Notify::No);
    }
    // The saved-set combo and the name edit are usable only while the custom preset is shown.
    ui::setEnabled(root_, "custom_eq_option_layout", eqType == profile::kCustomEqPreset);
}

void CVoice6533ControlUI::ShowBands(const std::vector<std::int32_t>& bands) {
    for (int b = 0; b < kBands; ++b) {
        // Bands missing from the vector are shown as 0, and entries beyond kBands are ignored.
        const int v = static_cast<std::size_t>(b) < bands.size() ? bands[static_cast<std::size_t>(b)] : 0;
        ui::setValue(root_, indexed("6533_eq_hz_slider_", b), v);
        ui::setText(root_, indexed("eq_band_value_", b), std::to_string(v));
    }
}

void CVoice6533ControlUI::ShowCustomSets(const std::vector<std::string>& names, int selected) {
    ui::Control* combo = ui::find(root_, "custom_eq_name_combo");
    // With no combo in the skin, the custom sets are simply not shown.
    if (combo == nullptr) {
        return;
    }
    combo->clearItems();
    for (const std::string& name : names) {
        combo->addItem(name);
    }
    // A selection out of range clears it. For example, with 3 names a selected value of 3 becomes
    // −1.
    combo->selectItem(selected >= 0 && selected < static_cast<int>(names.size()) ? selected : -1,
                      ui::Notify::No);
}

void CVoice6533ControlUI::ShowMicrophone(const profile::SystemSetStages& s) {
    // Any nonzero setting counts as on; the level sliders and their labels take the stored values
    // directly.
    ui::setSelected(root_, "6533_MicIn_option", s.MicInSelect != 0, ui::Notify::No);
    ui::setValue(root_, "6533_MicIn_slider", s.MicInValue);
    ui::setText(root_, "mic_in_value_label", std::to_string(s.MicInValue));
    ui::setSelected(root_, "6533_MicMoniter_option", s.MicMoniterSelect != 0, ui::Notify::No);
    ui::setValue(root_, "6533_MicMoniter_slider", s.MicMoniterValue);
    ui::setText(root_, "mic_monitor_value_label", std::to_string(s.MicMoniterValue));
}

namespace {

// The note is shown and the listed controls are disabled exactly when the property is unavailable,
// and both are reversed when it becomes available.
void showAvailable(ui::Control* root, const devices::CKorvaneHS6533Device& headset,
                   const Availability& a) {
    const bool unavailable = headset.propertyUnavailable(a.property);
    ui::setVisible(root, a.note, unavailable);
    for (const char* c : a.controls) {
        ui::setEnabled(root, c, !unavailable);
    }
}

}  // namespace

void CVoice6533ControlUI::ShowAvailability(const devices::CKorvaneHS6533Device& headset) {
    // The EQ note follows the first band's property. Its control list is empty because the loop
    // below decides each slider on its own property.
    showAvailable(root_, headset, {"EQ_Slider1", "eq_unavailable_label", {}});
    for (int b = 0; b < kBands; ++b) {
        // Slider b maps to property EQ_Slider(b + 1); for example, slider 0 checks "EQ_Slider1".
        ui::setEnabled(root_, indexed("6533_eq_hz_slider_", b),
                       !headset.propertyUnavailable("EQ_Slider" + std::to_string(b + 1)));
    }
    for (int n = 1; n < kEqOptions; ++n) {
        // Every preset option follows the first band's property.
        ui::setEnabled(root_, indexed("6533_eq_option_", n), !headset.propertyUnavailable("EQ_Slider1"));
    }
    showAvailable(root_, headset,
                  {"MuteControl", "mic_in_unavailable_label", {"6533_MicIn_option", "6533_MicIn_slider"}});
    showAvailable(root_, headset,
                  {"AAMuteControl", "mic_monitor_unavailable_label",
                   {"6533_MicMoniter_option", "6533_MicMoniter_slider"}});
}

void CMagicControlUI::ShowVoiceChanger(const profile::SystemSetStages& s) {
    ui::setSelected(root_, "magic_enable_option", s.MagicEnable != 0, ui::Notify::No);
    // The voice types can be picked only while the changer is on; n is compared with MagicType to
    // select one.
    ui::setEnabled(root_, "magic_option_layout", s.MagicEnable != 0);
    for (int n = 1; n < kVoiceTypes; ++n) {
        ui::setSelected(root_, indexed("magic_option_", n), n == s.MagicType, ui::Notify::No);
    }
}

void CMagicControlUI::ShowAvailability(const devices::CKorvaneHS6533Device& headset) {
    // When the property is available the layout is left as ShowVoiceChanger set it. This is why
    // showAudio calls ShowVoiceChanger before this method.
    const bool unavailable = headset.propertyUnavailable("Enable_MAGICVOICE");
    ui::setVisible(root_, "magic_unavailable_label", unavailable);
    ui::setEnabled(root_, "magic_enable_option", !unavailable);
    if (unavailable) {
        ui::setEnabled(root_, "magic_option_layout", false);
    }
}

// ---------------------------------------------------------------------------
// Page

HeadsetPage::HeadsetPage(PageHost& host, devices::CKorvaneHS6533Device& headset, ui::Control* page)
    : DevicePage(host, headset, page),
      headset_(headset),
      voice_(ui::find(page, "Voice6533ControlItem")),
      magic_(ui::find(page, "MagicControlItem")) {}

// The base class binds first. The hint is then hidden, and the audio library is attached last.
void HeadsetPage::BindPage() {
    DevicePage::BindPage();
    // The headset's lights cannot be picked one by one.
    ui::setVisible(page(), "hs6533_hint", false);
    headset_.AttachAudioLibrary();
}

bool HeadsetPage::OnNotify(const ui::Notification& n) {
    // While a slider is dragged only its value label changes. The headset receives the value when
    // the slider raises kValueChanged through the binding table.
    if (n.is(notify::kMoveValueChanged)) {
        // The value beside a slider follows it while it is dragged.
        if (auto band = ui::indexAfterPrefix(n.senderName, "6533_eq_hz_slider_")) {
            return ui::take(n, [&] {
                ui::setText(page(), indexed("eq_band_value_", *band), std::to_string(ui::value(page(), n.senderName)));
            });
        }
        if (ui::namesEqual(n.senderName, "6533_MicIn_slider")) {
            return ui::take(n, [&] {
                ui::setText(page(), "mic_in_value_label", std::to_string(ui::value(page(), n.senderName)));
            });
        }
        if (ui::namesEqual(n.senderName, "6533_MicMoniter_slider")) {
            return ui::take(n, [&] {
                ui::setText(page(), "mic_monitor_value_label", std::to_string(ui::value(page(), n.senderName)));
            });
        }
    }
    // All other notifications, including move notifications from other controls, go through the
    // binding table.
    return routeBindings<HeadsetPage>(kHeadsetBindings, *this, n);
}

void HeadsetPage::RefreshPage() {
    // Without a lighting panel the light lists are still loaded, so the headset's light state is
    // read either way.
    if (lighting::panel::CLightControlUI* panel = lightPanel()) {
        lighting::panel::fillLightPanel(*panel, headset_);  // runs LoadLightLists
        panel->ShowLightEffect(headset_.GetLightEffect());
    } else {
        headset_.LoadLightLists();
    }
    showAudio();
    showSurround();
}

// The saved-set selection is passed only while the custom preset is active; otherwise the combo
// shows no selection.
void HeadsetPage::showAudio() {
    const profile::SystemSetStages& s = headset_.settings();
    voice_.ShowEqType(s.EqType);
    voice_.ShowBands(headset_.bands());
    voice_.ShowCustomSets(headset_.customEqNames(),
                          s.EqType == profile::kCustomEqPreset ? s.CustomEqSeletIndex : -1);
    voice_.ShowMicrophone(s);
    voice_.ShowAvailability(headset_);
    magic_.ShowVoiceChanger(s);
    magic_.ShowAvailability(headset_);
    // Without audio, all four notes get the no-card text and are forced visible, overriding what
    // the ShowAvailability calls above decided. With audio, only their text changes and their
    // visibility stays as ShowAvailability set it.
    if (!headset_.audioAttached()) {
        // Nothing to set here: the notes say the settings only reach the profile.
        for (const char* note : {"eq_unavailable_label", "mic_in_unavailable_label",
                                 "mic_monitor_unavailable_label", "magic_unavailable_label"}) {
            ui::setText(page(), note, text("audio_no_card_text"));
            ui::setVisible(page(), note, true);
        }
    } else {
        for (const char* note : {"eq_unavailable_label", "mic_in_unavailable_label",
                                 "mic_monitor_unavailable_label", "magic_unavailable_label"}) {
            ui::setText(page(), note, text("audio_unavailable_text"));
        }
    }
}

// An empty optional means the state is unknown. The note is then shown and the state label reads
// off.
void HeadsetPage::showSurround() {
    ui::Control* root = page();
    const std::optional<bool> on = headset_.surroundOn();
    ui::setVisible(root, "virtual_unavailable_label", !on.has_value());
    ui::setText(root, "virtual_state_label",
                text(on.value_or(false) ? "virtual_state_on_text" : "virtual_state_off_text"));
}

// Only Failed and Unavailable put text on the status line; Applied, StoredOnly and Ignored leave
// it as it was.
void HeadsetPage::report(Result result) {
    switch (result) {
        case Result::Failed:
            host_.showStatus(text("audio_failed_text"));
            break;
        case Result::Unavailable:
            host_.showStatus(text("audio_unavailable_text"));
            break;
        case Result::Applied:
        case Result::StoredOnly:
        case Result::Ignored:
            break;
    }
}

// ---------------------------------------------------------------------------
// Handlers

void HeadsetPage::OnEqOption(int option) {
    // An option group also reports the option that was unselected, so only the option now selected
    // acts.
    if (option < 1 || !ui::selected(page(), indexed("6533_eq_option_", option))) {
        return;  // the option that lost its selection, or the unused option 0
    }
    // The custom preset goes through ChooseCustomEq; any other option number is passed as the
    // preset itself.
    if (option == profile::kCustomEqPreset) {
        report(headset_.ChooseCustomEq());
    } else {
        report(headset_.ChooseEqPreset(option));
    }
    showAudio();
}

void HeadsetPage::OnCustomSetSelected(int) {
    // The notification's argument is unused; the combo's current index is read instead, and −1
    // means nothing is chosen.
    const int index = ui::currentIndex(page(), "custom_eq_name_combo");
    if (index < 0) {
        return;
    }
    report(headset_.ChooseCustomSet(index));
    showAudio();
}

void HeadsetPage::OnBandSlider(int band) {
    // This is read before MoveBand, so it reflects the preset that was active before this move.
    const bool wasCustom = headset_.settings().EqType == profile::kCustomEqPreset;
    const int value = ui::value(page(), indexed("6533_eq_hz_slider_", band));
    report(headset_.MoveBand(band, value));
    // The label shows the slider's own value, not a value read back from the device.
    ui::setText(page(), indexed("eq_band_value_", band), std::to_string(value));
    // The first move away from a preset redraws only the options and the combo, not the whole
    // panel.
    if (!wasCustom) {
        // Now the custom set, with no saved set chosen yet.
        voice_.ShowEqType(profile::kCustomEqPreset);
        ui::selectItem(page(), "custom_eq_name_combo", -1, ui::Notify::No);
    }
}

void HeadsetPage::OnSaveCustomSet(int) {
    std::vector<std::int32_t> bands;
    // One value is taken per slider, in band order 0 to kBands − 1.
    for (int b = 0; b < kBands; ++b) {
        bands.push_back(ui::value(page(), indexed("6533_eq_hz_slider_", b)));
    }
    const std::string name = ui::text(page(), "custom_eq_name_edit");
    const int result = headset_.SaveCustomSet(name, bands);
    // A result of 0 shows the message and changes nothing. A result of 1 clears the name and
    // redraws. Any other result leaves the page as it was.
    if (result == 0) {
        host_.services().messages.ShowMessage(page(), "", "message_text_5", true,
                                              ui::MessageButtons::Confirm);
        return;
    }
    if (result == 1) {
        ui::setText(page(), "custom_eq_name_edit", "");
        showAudio();
    }
}

void HeadsetPage::OnDeleteCustomSet(int) {
    const int index = ui::currentIndex(page(), "custom_eq_name_combo");
    if (index < 0) {
        return;
    }
    // The deletion's outcome is not reported; the redraw shows the remaining sets.
    headset_.DeleteCustomSet(index);
    showAudio();
}

void HeadsetPage::OnMicrophone(int) {
    // Each microphone handler below redraws from the settings the device kept after the call.
    report(headset_.SetMicrophone(ui::selected(page(), "6533_MicIn_option")));
    voice_.ShowMicrophone(headset_.settings());
}

void HeadsetPage::OnMicrophoneLevel(int) {
    report(headset_.SetMicrophoneLevel(ui::value(page(), "6533_MicIn_slider")));
    voice_.ShowMicrophone(headset_.settings());
}

void HeadsetPage::OnMonitoring(int) {
    report(headset_.SetMonitoring(ui::selected(page(), "6533_MicMoniter_option")));
    voice_.ShowMicrophone(headset_.settings());
}

void HeadsetPage::OnMonitoringLevel(int) {
    report(headset_.SetMonitoringLevel(ui::value(page(), "6533_MicMoniter_slider")));
    voice_.ShowMicrophone(headset_.settings());
}

void HeadsetPage::OnVoiceChanger(int) {
    report(headset_.SetVoiceChanger(ui::selected(page(), "magic_enable_option")));
    magic_.ShowVoiceChanger(headset_.settings());
}

void HeadsetPage::OnVoiceType(int option) {
    // The same rule as the EQ options applies: option 0 and the option just unselected are
    // ignored.
    if (option < 1 || !ui::selected(page(), indexed("magic_option_", option))) {
        return;
    }
    report(headset_.SetVoiceType(option));
    magic_.ShowVoiceChanger(headset_.settings());
}

}  // namespace korvane::pages
