/*
 * Edits a copy of an audio style record in a secondary window. Init sets the three colour sliders
 * to the range 0–9 and selects the stored style's tab without a notification; a style above 3
 * falls back to 0. It then loads that style's colour into the sliders and fills the four name
 * edits. OnNotify keeps the record in step with the controls, and a click on the close or OK
 * button ends the window with 0 or 1.
 */
#include "lighting/panel/music_wnd.h"

#include "platform/log/logger.h"
#include "ui/control_lookup.h"
#include "ui/control_name.h"
#include "ui/display_scale.h"

namespace korvane::lighting::panel {
namespace {

constexpr const char* kSliders[] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};
constexpr const char* kMissing = "GetAudioLightInfo control is NULL";

// Control names count from 1, so style 0 uses "audio_select_tab1".
std::string tabName(int style) { return "audio_select_tab" + std::to_string(style + 1); }
std::string editName(int index) { return "audio_edit_name" + std::to_string(index + 1); }

// Logs the missing-control message, copies it into *error when one is given, and returns false so
// the caller can return it.
bool fail(std::string* error) {
    log::debug(kMissing);
    if (error != nullptr) *error = kMissing;
    return false;
}

}  // namespace

MusicWnd::MusicWnd(ui::Control* root, ui::SecondaryWindow& window, AudioStyleRecord record, int displayScale)
    : root_(root), window_(window), record_(std::move(record)), scale_(ui::ValidatedScale(displayScale)) {}

bool MusicWnd::Init(std::string* error) {
    ui::Control* root = root_.get();
    for (const char* slider : kSliders) {
        if (!ui::setRange(root, slider, 0, 9)) return fail(error);
    }
    const int style = record_.style <= 3 ? record_.style : 0;
    ui::setSelected(root, tabName(style), true, ui::Notify::No);
    if (!showColour(style, error)) return false;
    for (int i = 0; i < 4; ++i) ui::setText(root, editName(i), record_.name[static_cast<size_t>(i)]);
    return true;
}

bool MusicWnd::selectedStyle(int* style, std::string* error) const {
    *style = 0;
    for (int k = 0; k < 4; ++k) {
        ui::Control* option = ui::find(root_.get(), tabName(k));
        if (option == nullptr) return fail(error);
        if (option->selected()) {
            *style = k;
            return true;
        }
    }
    return true;
}

bool MusicWnd::showColour(int style, std::string* error) {
    const auto& c = record_.colour[static_cast<size_t>(style)];
    for (int i = 0; i < 3; ++i) {
        if (!ui::setValue(root_.get(), kSliders[i], c[static_cast<size_t>(i)])) return fail(error);
    }
    return true;
}

void MusicWnd::OnNotify(const ui::Notification& n) {
    if (n.is(ui::notify::kClick)) {
        if (n.from("closebtn")) window_.end(0);
        else if (n.from("okbtn")) window_.end(1);
        return;
    }
    if (n.is(ui::notify::kSelectChanged)) {
        for (int k = 0; k < 4; ++k) {
            // Both options of a changing selection report, so only the option that is now selected
            // stores its index and reloads the sliders.
            if (n.from(tabName(k)) && n.sender != nullptr && n.sender->selected()) {
                record_.style = static_cast<std::uint8_t>(k);
                showColour(k, nullptr);
            }
        }
        return;
    }
    if (n.is(ui::notify::kValueChanged)) {
        for (int i = 0; i < 3; ++i) {
            if (!n.from(kSliders[i])) continue;
            int style = 0;
            // The value goes to the style whose tab is selected, clamped to 0–9. A missing tab
            // drops the change.
            if (!selectedStyle(&style, nullptr)) return;
            const int v = ui::value(root_.get(), kSliders[i]);
            record_.colour[static_cast<size_t>(style)][static_cast<size_t>(i)] =
                static_cast<std::uint8_t>(v < 0 ? 0 : (v > 9 ? 9 : v));
        }
        return;
    }
    if (n.is(ui::notify::kKillFocus)) {
        for (int i = 0; i < 4; ++i) {
            if (!n.from(editName(i))) continue;
            std::string name = ui::text(root_.get(), editName(i));
            // An emptied name edit is refilled with that style's default name, so an empty name is
            // not stored from here.
            if (name.empty()) {
                name = DefaultStyleName(i);
                ui::setText(root_.get(), editName(i), name);
            }
            record_.name[static_cast<size_t>(i)] = name;
        }
    }
}

}  // namespace korvane::lighting::panel
