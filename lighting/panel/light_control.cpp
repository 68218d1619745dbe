/*
 * Drives the lighting panel's controls from a device's record and mode. Each control is reached
 * through a Slot named in kSlotNames and cached after its first successful lookup. ShowLightEffect
 * unpacks the four words into the controls. SelectMode and SetSyncAvailable feed ApplyLayout,
 * which resets parts of the panel and then applies the per-mode layout of the current kind. Until
 * fillLightPanel sets the kind it is Unknown, and ApplyLayout finds no layout.
 */
#include "lighting/panel/light_control.h"

#include "ui/control_lookup.h"

#include "lighting/panel/light_panel_controls.h"
#include "lighting/panel/light_panel_language.h"
#include "lighting/panel/panel_layout.h"
#include "ui/argb_text.h"

namespace korvane::lighting::panel {
namespace {

// Returned when the palette control is missing or its colour attribute does not parse.
constexpr ui::Argb kNoPaletteColour = 0xFF000000;
constexpr std::string_view kAudioModeCombo = "light_combo_audiomodeSelect";

// Indexed by CLightControlUI's slots.
constexpr std::array<std::string_view, 25> kSlotNames = {
    name::kModeCombo,         name::kCustomCombo,  name::kZZCCCombo,    name::kLightSlider,
    name::kSpeedSlider,       name::kEditRed,      name::kEditGreen,    name::kEditBlue,
    name::kPalette,           name::kPreview,      name::kMultiColour,  name::kFxLeft,
    name::kFxRight,           name::kSameMode,     name::kEffectLayout, name::kColourLayout,
    name::kPaletteLayout,     name::kLightLayout,  name::kSpeedLayout,  name::kFxLayout,
    name::kLightColourLayout, name::kCustomLayout, name::kZZCCLayout,   name::kAudioLayout,
    name::kColourTabs,
};

// Copies a fixed key table into the vector the fill functions take; the views still point into the
// table.
template <std::size_t N>
std::vector<std::string_view> keysOf(const std::array<std::string_view, N>& keys) {
    return {keys.begin(), keys.end()};
}

}  // namespace

CLightControlUI::CLightControlUI(ui::Control* root, const ui::Language* language)
    : root_(root), language_(language) {
    // Position i of kSlotNames must name the control of Slot i. The assert checks only the count,
    // so a reordered enum or table still compiles and finds the wrong controls.
    static_assert(kSlotNames.size() == kSlotCount);
    // The mode combo is not filled here; that waits for SetModeList, which needs the device's
    // lists.
    fillSubCombo(kZZCCCombo, keysOf(kZZCCModeKeys));
    fillSubCombo(kCustomCombo, keysOf(kCustomGroupKeys));
    fillCombo(ui::find(root_.get(), kAudioModeCombo), keysOf(kAudioModeKeys));
    fillCombo(ui::find(root_.get(), kAudioModeCombo), keysOf(kAudioModeKeys));
}

ui::Control* CLightControlUI::get(Slot slot) const {
    // refs_ is mutable so const getters can fill the cache. A failed lookup leaves the ref empty,
    // so the name is searched again on the next call.
    ui::ControlRef& ref = refs_[static_cast<std::size_t>(slot)];
    if (!ref) {
        if (ui::Control* root = root_.get()) {
            ref = root->find(kSlotNames[static_cast<std::size_t>(slot)]);
        }
    }
    return ref.get();
}

std::string CLightControlUI::text(std::string_view key) const {
    return language_ != nullptr ? language_->text(key) : std::string(key);
}

void CLightControlUI::setEnabled(Slot slot, bool enabled) {
    if (ui::Control* c = get(slot)) {
        c->setEnabled(enabled);
    }
}

void CLightControlUI::setVisible(Slot slot, bool visible) {
    if (ui::Control* c = get(slot)) {
        c->setVisible(visible);
    }
}

// ---------------------------------------------------------------------------
// Mode list and record

void CLightControlUI::SetModeList(const std::vector<std::string>& names,
                                  const std::vector<bool>& visible, int lightMax, int speedMax) {
    modeNames_ = names;
    modeVisible_ = visible;
    if (ui::Control* combo = get(kModeCombo)) {
        combo->clearItems();
    }
    fillModeCombo();
    if (ui::Control* slider = get(kLightSlider)) {
        slider->setMaximum(lightMax);
    }
    if (ui::Control* slider = get(kSpeedSlider)) {
        slider->setMaximum(speedMax);
    }
}

void CLightControlUI::fillModeCombo() {
    ui::Control* combo = get(kModeCombo);
    if (combo == nullptr) {
        return;
    }
    // The selection from before the refill is restored without a notification, so refilling does
    // not trigger a mode change. It is restored only when one existed (not −1).
    const int current = combo->currentIndex();
    combo->clearItems();
    for (std::size_t i = 0; i < modeNames_.size(); ++i) {
        const int index = combo->addItem(text(modeNames_[i]), modeNames_[i]);
        // A mode with no visibility entry stays visible, e.g. with 8 names and 6 flags, items 6
        // and 7 show.
        combo->setItemVisible(index, i >= modeVisible_.size() || modeVisible_[i]);
    }
    if (current >= 0) {
        combo->selectItem(current, ui::Notify::No);
    }
}

void CLightControlUI::fillSubCombo(Slot slot, const std::vector<std::string_view>& keys) {
    fillCombo(get(slot), keys);
}

void CLightControlUI::fillCombo(ui::Control* combo, const std::vector<std::string_view>& keys) {
    if (combo == nullptr) {
        return;
    }
    const int current = combo->currentIndex();
    combo->clearItems();
    for (std::string_view key : keys) {
        combo->addItem(text(key), key);
    }
    if (current >= 0) {
        combo->selectItem(current, ui::Notify::No);
    }
}

void CLightControlUI::ShowLightEffect(std::uint32_t word1, std::uint32_t word2, std::uint32_t word3,
                                      std::uint32_t word4) {
    const LightEffect e = unpackLightEffect(LightWords{word1, word2, word3, word4});
    SelectMode(e.SelectItem);
    SetLight(e.Light);
    SetSpeed(e.Speed);
    SetRedText(std::to_string(e.Red));
    SetGreenText(std::to_string(e.Green));
    SetBlueText(std::to_string(e.Blue));
    // Also sets the preview's background, so both show the record's colour.
    SetPaletteColour(argbColour(e));
    SetMultiColour(e.MultiColor);
    SelectZZCCMode(e.ZZCCLedMode);
    SetFx(e.Fx);
    ApplyLayout(e.SelectItem);
}

void CLightControlUI::SelectMode(int mode) {
    if (ui::Control* combo = get(kModeCombo)) {
        // Notify::No keeps the handlers from being notified of a selection made by code, such as a
        // game event's.
        combo->selectItem(mode, ui::Notify::No);
    }
    // Kept for SetSyncAvailable when the combo cannot report a mode.
    lastMode_ = mode;
    ApplyLayout(mode);
}

int CLightControlUI::GetMode() const {
    const ui::Control* combo = get(kModeCombo);
    return combo != nullptr ? combo->currentIndex() : -1;
}

// ---------------------------------------------------------------------------
// Single controls

void CLightControlUI::SetLight(int value) {
    if (ui::Control* slider = get(kLightSlider)) {
        slider->setValue(value);
    }
}

int CLightControlUI::GetLight() const {
    const ui::Control* slider = get(kLightSlider);
    return slider != nullptr ? slider->value() : 0;
}

void CLightControlUI::SetSpeed(int value) {
    if (ui::Control* slider = get(kSpeedSlider)) {
        slider->setValue(value);
    }
}

int CLightControlUI::GetSpeed() const {
    const ui::Control* slider = get(kSpeedSlider);
    return slider != nullptr ? slider->value() : 0;
}

void CLightControlUI::SetColourText(Component component, std::string_view value) {
    // Relies on the three edit slots being consecutive in Slot and on Component being 0 to 2: Blue
    // (2) gives kEditRed + 2, which is kEditBlue.
    const auto slot = static_cast<Slot>(kEditRed + static_cast<int>(component));
    if (ui::Control* edit = get(slot)) {
        edit->setText(value);
    }
}

std::string CLightControlUI::GetColourText(Component component) const {
    const auto slot = static_cast<Slot>(kEditRed + static_cast<int>(component));
    const ui::Control* edit = get(slot);
    return edit != nullptr ? edit->text() : std::string();
}

void CLightControlUI::SetPaletteColour(ui::Argb argb) {
    if (ui::Control* palette = get(kPalette)) {
        // The colour is stored as text in the palette's attribute, written by formatArgb and read
        // back by parseArgb in GetPaletteColour.
        palette->setAttribute(kPaletteColourAttribute, ui::formatArgb(argb));
    }
    SetPreviewColour(argb);
}

ui::Argb CLightControlUI::GetPaletteColour() const {
    const ui::Control* palette = get(kPalette);
    if (palette == nullptr) {
        return kNoPaletteColour;
    }
    return ui::parseArgb(palette->attribute(kPaletteColourAttribute)).value_or(kNoPaletteColour);
}

void CLightControlUI::SetPreviewColour(ui::Argb argb) {
    if (ui::Control* preview = get(kPreview)) {
        preview->setBackgroundColour(argb);
    }
}

void CLightControlUI::SetMultiColour(int flag) {
    if (ui::Control* check = get(kMultiColour)) {
        check->setSelected(flag != 0, ui::Notify::No);
    }
}

bool CLightControlUI::GetMultiColour() const {
    const ui::Control* check = get(kMultiColour);
    return check != nullptr && check->selected();
}

void CLightControlUI::SetFx(int flag) {
    // The option that becomes selected goes first, so an exclusive pair never has none.
    ui::Control* on = get(flag != 0 ? kFxLeft : kFxRight);
    ui::Control* off = get(flag != 0 ? kFxRight : kFxLeft);
    if (on != nullptr) {
        on->setSelected(true, ui::Notify::No);
    }
    if (off != nullptr) {
        off->setSelected(false, ui::Notify::No);
    }
}

void CLightControlUI::SelectZZCCMode(int index) {
    if (ui::Control* combo = get(kZZCCCombo)) {
        combo->selectItem(index, ui::Notify::No);
    }
}

int CLightControlUI::GetZZCCMode() const {
    const ui::Control* combo = get(kZZCCCombo);
    return combo != nullptr ? combo->currentIndex() : -1;
}

void CLightControlUI::SelectCustomMode(int index) {
    if (ui::Control* combo = get(kCustomCombo)) {
        combo->selectItem(index, ui::Notify::No);
    }
}

int CLightControlUI::GetCustomMode() const {
    const ui::Control* combo = get(kCustomCombo);
    return combo != nullptr ? combo->currentIndex() : -1;
}

ui::Argb CLightControlUI::GetColourOption(int n) const {
    ui::Control* root = root_.get();
    if (root == nullptr) {
        return 0;
    }
    // Looked up on every call rather than cached in a slot; n = 3 searches for kColourOptionPrefix
    // followed by "3".
    const ui::Control* option =
        root->find(std::string(name::kColourOptionPrefix) + std::to_string(n));
    return option != nullptr ? option->backgroundColour() : 0;
}

// ---------------------------------------------------------------------------
// Layout

void CLightControlUI::SetSyncAvailable(int flag) {
    // Only the low byte is kept: 256 is stored as 0 and counts as unavailable.
    syncAvailable_ = static_cast<std::uint8_t>(flag);
    const int mode = GetMode();
    // Falls back to the last mode given to SelectMode when the combo is missing or has no
    // selection.
    ApplyLayout(mode >= 0 ? mode : lastMode_);
}

void CLightControlUI::setFxTexts(std::string_view leftKey, std::string_view rightKey) {
    for (auto [slot, key] : {std::pair{kFxLeft, leftKey}, std::pair{kFxRight, rightKey}}) {
        if (ui::Control* option = get(slot)) {
            // The key is stored on the option so ApplyLanguage can translate it again.
            option->setAttribute("textkey", key);
            option->setText(text(key));
        }
    }
}

void CLightControlUI::ApplyLayout(int mode) {
    const ModeLayout* layout = layoutFor(kind_, mode);
    if (layout == nullptr) {
        return;
    }
    // The same-mode option is hidden and the direction section enabled on every call, so each ends
    // up shown or disabled only if this mode's layout says so.
    setVisible(kSameMode, false);
    setEnabled(kFxLayout, true);
    // Keyboard kinds reset more: the sub-mode sections are hidden, speed is shown, and the default
    // direction texts and first colour page are set. Later steps may override these.
    if (hasKeyboardDefaults(kind_)) {
        setVisible(kCustomLayout, false);
        setVisible(kZZCCLayout, false);
        setVisible(kAudioLayout, false);
        setVisible(kSpeedLayout, true);
        setEnabled(kLightColourLayout, true);
        setFxTexts(kFxLeftDefaultKey, kFxRightDefaultKey);
        if (ui::Control* tabs = get(kColourTabs)) {
            tabs->selectPage(0);
        }
    }
    setEnabled(kEffectLayout, true);
    const std::pair<Slot, Enable> columns[] = {
        {kMultiColour, layout->multiColour},
        {kColourLayout, layout->colour},
        {kPaletteLayout, layout->palette},
        {kLightLayout, layout->light},
        {kSpeedLayout, layout->speed},
        {kFxLayout, layout->fx},
        {kLightColourLayout, layout->lightColour},
    };
    for (const auto& [slot, state] : columns) {
        // Keep leaves the section as the previous mode or the keyboard reset above left it.
        if (state != Enable::Keep) {
            setEnabled(slot, state == Enable::On);
        }
    }
    // Needs both this mode's layout and a device that reported sync support through
    // SetSyncAvailable.
    if (layout->sameMode && syncAvailable_ != 0) {
        setVisible(kSameMode, true);
    }
    if (!layout->fxLeftKey.empty()) {
        setFxTexts(layout->fxLeftKey, layout->fxRightKey);
    }
    // Runs after the keyboard reset, so hiding speed wins over the speed section being shown
    // there.
    if (layout->hideSpeed) {
        setVisible(kSpeedLayout, false);
    }
    if (layout->showZZCC) {
        setVisible(kZZCCLayout, true);
    }
    if (layout->showCustom) {
        setVisible(kCustomLayout, true);
    }
    if (layout->showAudio) {
        setVisible(kAudioLayout, true);
    }
    // Page 0 means leave the page as it is; keyboards were already returned to page 0 above.
    if (layout->colourPage != 0) {
        if (ui::Control* tabs = get(kColourTabs)) {
            tabs->selectPage(layout->colourPage);
        }
    }
}

void CLightControlUI::ApplyLanguage() {
    fillModeCombo();
    fillSubCombo(kZZCCCombo, keysOf(kZZCCModeKeys));
    fillSubCombo(kCustomCombo, keysOf(kCustomGroupKeys));
    fillCombo(ui::find(root_.get(), kAudioModeCombo), keysOf(kAudioModeKeys));
    for (Slot slot : {kFxLeft, kFxRight}) {
        if (ui::Control* option = get(slot)) {
            // Reads back the key setFxTexts stored, so the options show the last layout's texts in
            // the new language. An option never given a key keeps its text.
            const std::string key = option->attribute("textkey");
            if (!key.empty()) {
                option->setText(text(key));
            }
        }
    }
}

void fillLightPanel(CLightControlUI& panel, LightingTarget& device) {
    // The kind is set before the mode list so that ApplyLayout, run when a mode is selected, finds
    // this kind's layouts. The lists are loaded on the device before they are read.
    const LightKind kind = device.lightKind();
    panel.SetLightKind(kind);
    device.LoadLightLists();
    const LightLists lists = device.lightLists();
    panel.SetModeList(lists.modeNames, lists.modeVisible, lightMaximum(kind), speedMaximum(kind));
}

}  // namespace korvane::lighting::panel
