/*
 * A colour picker window with a palette, red, green and blue edits, a show button, a seven-colour
 * option, preset slots and collected slots the user fills. The presets' and the collected slots'
 * colours and choices are written to a JSON file through ColourFile. OnNotify routes the
 * notifications. Colour changes from the palette, the edits or a preset set currentColour_ and go
 * through ApplyToCollected, which paints and saves the selected collected slot and paints the show
 * button. On OK the show button's colour becomes the result, so a collected slot picked without
 * further change is returned as well. WindowInit shows the current colour and loads the collected
 * slots.
 */
#include "lighting/panel/colour_select_wnd.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "lighting/panel/light_panel_controls.h"
#include "platform/files/json_fields.h"
#include "platform/log/logger.h"
#include "ui/display_scale.h"
#include "ui/argb_text.h"
#include "ui/control_lookup.h"
#include "ui/control_name.h"

namespace korvane::lighting::palette {
namespace {

// The skin's attributes for what a slot looks like while it is the selected one, and its frame.
constexpr std::string_view kSelectedColourAttribute = "selectedbkcolor";
// Set to "0" on each slot that is painted with a stored colour.
constexpr std::string_view kBorderAttribute = "bordersize";
// The same palette control as the lighting panel's.
constexpr std::string_view kPaletteColourAttribute = panel::kPaletteColourAttribute;


// For example, indexedName("x", 3) is "x3"; the preset and collected slot names are built this
// way.
std::string indexedName(std::string_view prefix, int index) {
    return std::string(prefix) + std::to_string(index);
}

// A slot counts as filled only when its user data is kFilledSlot; its colour alone does not decide
// it.
bool isFilled(const ui::Control& slot) { return ui::namesEqual(slot.userData(), kFilledSlot); }

// Each component is masked to 8 bits and the alpha is set to 0xFF; for example, (0x12, 0x34, 0x56)
// gives 0xFF123456, and 300 for red becomes 0x2C.
ui::Argb opaque(int red, int green, int blue) {
    return 0xFF000000u | (static_cast<ui::Argb>(red & 0xFF) << 16) |
           (static_cast<ui::Argb>(green & 0xFF) << 8) | static_cast<ui::Argb>(blue & 0xFF);
}

}  // namespace

CColorSelectWnd::CColorSelectWnd(ui::Control* root, ui::SecondaryWindow& window, ColourFile file)
    : root_(root), window_(window), file_(std::move(file)) {}

ui::Control* CColorSelectWnd::find(std::string_view name) const {
    ui::Control* root = root_.get();
    return root != nullptr ? root->find(name) : nullptr;
}

ui::Control* CColorSelectWnd::indexed(std::string_view prefix, int index) const {
    // A negative index finds nothing, so while collectedIndex_ is -1, ApplyToCollected paints no
    // slot.
    return index < 0 ? nullptr : find(indexedName(prefix, index));
}

void CColorSelectWnd::SetScale(int dpi) { scale_ = ui::ValidatedScale(dpi); }

// ---- operations ----

void CColorSelectWnd::showComponents(ui::Argb colour) {
    ui::setText(root_.get(), name::kEditR, std::to_string((colour >> 16) & 0xFF));
    ui::setText(root_.get(), name::kEditG, std::to_string((colour >> 8) & 0xFF));
    ui::setText(root_.get(), name::kEditB, std::to_string(colour & 0xFF));
}

void CColorSelectWnd::setPaletteColour(ui::Argb colour) {
    ui::setAttribute(root_.get(), name::kPalette, kPaletteColourAttribute, ui::formatArgb(colour));
}

void CColorSelectWnd::ShowPickedColour(ui::Argb colour) {
    if (ui::Control* show = find(name::kShow)) {
        // The seven-colour image is cleared before the colour is set. WindowInit calls
        // SetSevenColourFlag afterwards to put the image back when the flag is on.
        show->setBackgroundImage("");
        show->setBackgroundColour(colour);
    }
    setPaletteColour(colour);
    currentColour_ = colour;
    showComponents(colour);
}

void CColorSelectWnd::SetSevenColourFlag(bool on) {
    sevenColourFlag_ = on;
    // The box is set without notification, so OnNotify does not receive a check event for this
    // change. An empty image name removes the seven-colour picture from the show button.
    ui::setSelected(root_.get(), name::kSevenColour, on, ui::Notify::No);
    ui::setBackgroundImage(root_.get(), name::kShow, on ? kSevenColourImage : std::string_view());
}

void CColorSelectWnd::EnableSevenColour(bool on) {
    ui::setEnabled(root_.get(), name::kSevenColour, on);
    ui::setVisible(root_.get(), name::kSevenColourLayout, on);
    // Disabling also unchecks the box, without notification; sevenColourFlag_ and the show
    // button's image are left unchanged.
    if (!on) {
        ui::setSelected(root_.get(), name::kSevenColour, false, ui::Notify::No);
    }
}

void CColorSelectWnd::ApplyToCollected() {
    ui::Control* slot = indexed(name::kCollected, collectedIndex_);
    // Only a selected collected slot takes the colour. It is marked filled, given no border and
    // re-selected without notification, and then all slots are saved.
    if (slot != nullptr && slot->selected()) {
        slot->setBackgroundColour(currentColour_);
        slot->setAttribute(kSelectedColourAttribute, ui::formatArgb(currentColour_));
        slot->setSelected(true, ui::Notify::No);
        slot->setUserData(kFilledSlot);
        slot->setAttribute(kBorderAttribute, "0");
        SaveCollected();
    }
    // The show button and the seven-colour flag change in every case, so choosing a colour always
    // ends seven-colour mode.
    ui::setBackgroundColour(root_.get(), name::kShow, currentColour_);
    SetSevenColourFlag(false);
}

void CColorSelectWnd::SaveCollected() {
    // Update hands the document to the lambda. Slots missing from the skin are skipped, which
    // leaves their file entries unchanged. collectedIndex_ is written as it is, including -1. A
    // failed write is only logged.
    const bool written = file_.Update([this](Json::Value& document) {
        Json::Value& info = files::objectMember(document, key::kRoot);
        Json::Value& slots = files::arrayMember(info, key::kCollected);
        for (int i = 0; i < kCollectedCount; ++i) {
            const ui::Control* slot = indexed(name::kCollected, i);
            if (slot == nullptr) {
                continue;
            }
            Json::Value& entry = files::objectElement(slots, static_cast<Json::ArrayIndex>(i));
            entry[key::kColour] = colourText(slot->backgroundColour());
            entry[key::kUserData] = slot->userData();
        }
        info[key::kCollectedChoice] = collectedIndex_;
    });
    if (!written) {
        log::debugf("palette: the collected colours were not saved");
    }
}

void CColorSelectWnd::SavePresets() {
    // Writes each existing preset's colour at its index, and presetIndex_ as the choice; a failed
    // write is only logged.
    const bool written = file_.Update([this](Json::Value& document) {
        Json::Value& info = files::objectMember(document, key::kRoot);
        Json::Value& presets = files::arrayMember(info, key::kPresets);
        for (int i = 0; i < kPresetCount; ++i) {
            const ui::Control* preset = indexed(name::kPreset, i);
            if (preset == nullptr) {
                continue;
            }
            Json::Value& entry = files::objectElement(presets, static_cast<Json::ArrayIndex>(i));
            entry[key::kColour] = colourText(preset->backgroundColour());
        }
        info[key::kPresetChoice] = presetIndex_;
    });
    if (!written) {
        log::debugf("palette: the preset choice was not saved");
    }
}

void CColorSelectWnd::LoadCollected() {
    const Json::Value document = file_.Load();
    const Json::Value& slots =
        files::asArray(files::member(files::member(document, key::kRoot), key::kCollected));
    for (int i = 0; i < kCollectedCount; ++i) {
        const Json::Value& entry = files::element(slots, static_cast<Json::ArrayIndex>(i));
        const Json::Value& colourValue = files::member(entry, key::kColour);
        // Entries without a colour leave their slot as the skin draws it.
        if (colourValue.isNull()) {
            continue;
        }
        const ui::Argb colour = parseColourText(files::toText(colourValue));
        const std::string userData = files::toText(files::member(entry, key::kUserData));
        ui::Control* slot = indexed(name::kCollected, i);
        if (slot == nullptr) {
            continue;
        }
        // Each slot with an entry is reset to white. Only when its saved user data marks it filled
        // is it painted with the saved colour and given no border.
        slot->setBackgroundColour(0xFFFFFFFF);
        slot->setAttribute(kSelectedColourAttribute, ui::formatArgb(0xFFFFFFFF));
        slot->setUserData(userData);
        if (isFilled(*slot)) {
            slot->setBackgroundColour(colour);
            slot->setAttribute(kSelectedColourAttribute, ui::formatArgb(colour));
            slot->setAttribute(kBorderAttribute, "0");
        }
    }
    // No slot is selected after loading, so colour changes fill nothing until the user selects
    // one; the saved choice is not read back.
    collectedIndex_ = -1;
}

void CColorSelectWnd::WindowInit() {
    file_.Load();
    // ShowPickedColour clears the show button's image, so SetSevenColourFlag must follow it to
    // restore the seven-colour picture when the flag is on.
    ShowPickedColour(currentColour_);
    SetSevenColourFlag(sevenColourFlag_);
    LoadCollected();
}

// ---- notifications ----

ui::Argb CColorSelectWnd::readEdits() {
    auto component = [this](std::string_view editName) {
        ui::Control* edit = find(editName);
        if (edit == nullptr) {
            return 0;
        }
        const std::string text = edit->text();
        errno = 0;
        char* end = nullptr;
        // The whole text must be a base-10 number that strtol reads without a range error. For
        // example, "12a" and "" become 0 and the edit shows "0", while "300" becomes 255 and shows
        // "255". A missing edit gives 0 and nothing is written.
        const long value = std::strtol(text.c_str(), &end, 10);
        const bool number = !text.empty() && end != text.c_str() && *end == '\0' && errno == 0;
        // The edits take digits only; anything else they might still hold reads as 0.
        if (!number || value < 0) {
            edit->setText("0");
            return 0;
        }
        if (value > 255) {
            edit->setText("255");
            return 255;
        }
        return static_cast<int>(value);
    };
    const int red = component(name::kEditR);
    const int green = component(name::kEditG);
    const int blue = component(name::kEditB);
    // For example, edits reading "255", "0" and "x" give 0xFFFF0000, and the third edit is
    // rewritten to "0".
    return opaque(red, green, blue);
}

void CColorSelectWnd::onPresetSelected(int index, ui::Control* sender) {
    presetIndex_ = index;
    // The preset choice is saved before the colour is applied.
    SavePresets();
    const ui::Argb colour = sender->backgroundColour();
    currentColour_ = colour;
    setPaletteColour(colour);
    // Paints the selected collected slot, if any, and the show button, and clears the seven-colour
    // flag.
    ApplyToCollected();
    showComponents(colour);
}

void CColorSelectWnd::onCollectedSelected(int index, ui::Control* sender) {
    collectedIndex_ = index;
    if (!isFilled(*sender)) {
        return;  // an empty slot: the next colour change fills it
    }
    // Saving here writes the newly chosen collected index to the file.
    SaveCollected();
    const ui::Argb colour = sender->backgroundColour();
    // The result is read from "color_show_btn", so the current colour stays as it is.
    ui::setBackgroundColour(root_.get(), name::kShow, colour);
    // Picking a stored colour ends seven-colour mode, like any other colour choice.
    SetSevenColourFlag(false);
    setPaletteColour(colour);
    showComponents(colour);
}

void CColorSelectWnd::onOk() {
    if (find(name::kPalette) == nullptr) {
        // Without a palette the window ends with kNoPalette, and currentColour_ stays as it was.
        window_.end(result::kNoPalette);
        return;
    }
    // The show button's background is the result, or 0 when the button is missing; a filled
    // collected slot picked last therefore wins over the previous currentColour_.
    currentColour_ = ui::backgroundColour(root_.get(), name::kShow, 0);
    window_.end(result::kConfirmed);
}

void CColorSelectWnd::OnNotify(const ui::Notification& n) {
    if (n.is(ui::notify::kWindowInit)) {
        WindowInit();
        return;
    }
    // Notifications that routeCaptionButton handles stop here.
    if (ui::routeCaptionButton(n, window_)) return;
    if (n.is(ui::notify::kClick)) {
        // Any click ends routing in this branch, whether or not one of its senders matched.
        if (n.from("closebtn") || n.from("laterbtn")) {
            window_.end(result::kClosed);
        } else if (n.from(name::kOk)) {
            onOk();
        } else if (n.from(name::kSevenColour)) {
            // Qt's toolkit sends a click where the skin framework sent "checkclick".
            SetSevenColourFlag(ui::selected(root_.get(), name::kSevenColour));
        }
        return;
    }
    if (n.is("checkclick") && n.from(name::kSevenColour)) {
        SetSevenColourFlag(ui::selected(root_.get(), name::kSevenColour));
        return;
    }
    if (n.is(ui::notify::kSelectChanged)) {
        // An exclusive group also reports the option it unselected; only the chosen one counts.
        if (n.sender == nullptr || !n.sender->selected()) {
            return;
        }
        // The sender's name is the collected or preset prefix followed by the slot number; names
        // with neither prefix are ignored.
        if (auto i = ui::indexAfterPrefix(n.senderName, name::kCollected)) {
            onCollectedSelected(*i, n.sender);
        } else if (auto p = ui::indexAfterPrefix(n.senderName, name::kPreset)) {
            onPresetSelected(*p, n.sender);
        }
        return;
    }
    if (n.is(ui::notify::kColorChanged) && n.from(name::kPalette)) {
        ui::Control* palette = find(name::kPalette);
        // The palette's own attribute is preferred. If the palette is missing or its attribute
        // cannot be parsed, the notification's wParam is taken as the colour.
        const auto picked = palette != nullptr
                                ? ui::parseArgb(palette->attribute(kPaletteColourAttribute))
                                : std::nullopt;
        const ui::Argb colour = picked ? *picked : static_cast<ui::Argb>(n.wParam);
        currentColour_ = colour;
        ApplyToCollected();
        // The palette is not written here, whereas the edit path below writes it.
        showComponents(colour);
        return;
    }
    if (n.is(ui::notify::kKillFocus) &&
        (n.from(name::kEditR) || n.from(name::kEditG) || n.from(name::kEditB))) {
        // The edits are read when one of them loses focus; the clamped colour is sent to the
        // palette and then applied.
        currentColour_ = readEdits();
        setPaletteColour(currentColour_);
        ApplyToCollected();
    }
}

void CColorSelectWnd::declareControls(ui::RequiredControls& required) {
    using K = ui::ControlKind;
    const std::string_view skin = kPaletteSkin;
    // Each named control, and each preset and collected slot from 0 up to kPresetCount - 1 and
    // kCollectedCount - 1, is declared against the palette skin with the kind it must have.
    required.require(skin, {{name::kPalette, K::Any},
                            {name::kShow, K::Button},
                            {name::kEditR, K::Edit},
                            {name::kEditG, K::Edit},
                            {name::kEditB, K::Edit},
                            {name::kSevenColour, K::Option},
                            {name::kSevenColourLayout, K::Container},
                            {name::kOk, K::Button},
                            {"closebtn", K::Button},
                            {"laterbtn", K::Button}});
    for (int i = 0; i < kPresetCount; ++i) {
        required.require(skin, indexedName(name::kPreset, i), K::Option);
    }
    for (int i = 0; i < kCollectedCount; ++i) {
        required.require(skin, indexedName(name::kCollected, i), K::Option);
    }
}

}  // namespace korvane::lighting::palette
