/*
 * Moves the music record between the panel's controls and three words. ShowAudioLight keeps the
 * words and sets the mode combo, the target checks, the multi-colour check, the edits, the palette
 * and the preview from them. ReadAudioLight updates the kept words from the controls and returns
 * them. Because both share the kept words, a read changes only the parts its controls hold and
 * leaves the rest as the last show or read left them. The colour getters each read a single
 * control for the handlers.
 */
#include "lighting/panel/audio_light_section.h"

#include "platform/log/logger.h"
#include "ui/control_lookup.h"

namespace korvane::lighting::panel {
namespace {

constexpr const char* kModeCombo = "light_combo_audiomodeSelect";
constexpr const char* kPreview = "deng_audiocolordp_btn";
constexpr const char* kMultiColour = "deng_7audiocolor_check";
constexpr const char* kBackground = "audio_BkColor_check";
constexpr const char* kForeground = "audio_FgColor_check";
constexpr const char* kPalette = "deng_audioColor_Pallet";
constexpr const char* kEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
// The mode that lights without colours of its own.
constexpr int kModeWithoutColours = 3;

// Logs the reason, passes it to the caller when asked, and returns false so callers can return its
// result directly.
bool fail(const char* text, std::string* error) {
    log::debug(text);
    if (error != nullptr) *error = text;
    return false;
}

// Byte `index` of the word, with 0 the lowest; for example, byteAt(0x11223344, 0) is 0x44.
std::uint8_t byteAt(std::uint32_t word, int index) { return static_cast<std::uint8_t>(word >> (8 * index)); }

ui::Argb argbOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (static_cast<ui::Argb>(r) << 16) | (static_cast<ui::Argb>(g) << 8) | b;
}

std::uint32_t withByte(std::uint32_t word, int index, std::uint8_t value) {
    const std::uint32_t shift = 8u * static_cast<std::uint32_t>(index);
    return (word & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value) << shift);
}

}  // namespace

bool AudioLightSection::ShowAudioLight(std::uint32_t word1, std::uint32_t word2, std::uint32_t target,
                                       std::string* error) {
    ui::Control* root = root_.get();
    ui::Control* combo = ui::find(root, kModeCombo);
    if (combo == nullptr) return fail(" SetAudioLightInfo control is NULL", error);
    ui::Control* preview = ui::find(root, kPreview);
    if (preview == nullptr) return fail("GetAudioLightInfo control is NULL", error);
    // The words are kept only after both required controls are found, so a failed show leaves the
    // previous words in place.
    kept_ = {word1, word2, target};
    const int mode = byteAt(word1, 0);
    // The item is selected without notification, so the panel's routing does not take it as a user
    // change and apply the record again.
    combo->selectItem(mode, ui::Notify::No);
    ui::Argb colour = 0;
    // A non-zero target shows the foreground: its colour from word2 bytes 0..2 and the
    // multi-colour check from byte 3. The background has no multi-colour flag, so the check is
    // disabled there.
    if (target != 0) {
        ui::setSelected(root, kBackground, false, ui::Notify::No);
        ui::setSelected(root, kForeground, true, ui::Notify::No);
        ui::setEnabled(root, kMultiColour, true);
        ui::setSelected(root, kMultiColour, byteAt(word2, 3) != 0, ui::Notify::No);
        colour = argbOf(byteAt(word2, 0), byteAt(word2, 1), byteAt(word2, 2));
    } else {
        ui::setSelected(root, kBackground, true, ui::Notify::No);
        ui::setSelected(root, kForeground, false, ui::Notify::No);
        ui::setEnabled(root, kMultiColour, false);
        colour = argbOf(byteAt(word1, 1), byteAt(word1, 2), byteAt(word1, 3));
    }
    for (int i = 0; i < 3; ++i) {
        // Shifts of 16, 8 and 0 give red, green and blue; for example, 0xFF204060 shows 32, 64 and
        // 96.
        ui::setText(root, kEdits[i], std::to_string((colour >> (16 - 8 * i)) & 0xFF));
    }
    if (ui::Control* palette = ui::find(root, kPalette)) {
        palette->setAttribute("selectcolor", ui::formatArgb(colour | 0xFF000000u));
    }
    preview->setBackgroundColour(colour | 0xFF000000u);
    // Only the layouts are disabled for mode 3; the words keep their colour bytes.
    const bool colours = mode != kModeWithoutColours;
    ui::setEnabled(root, "light_audiocolor_layout", colours);
    ui::setEnabled(root, "audiocolorpallet_layout", colours);
    return true;
}

bool AudioLightSection::ReadAudioLight(bool takeColour, AudioWords* words, std::string* error) {
    ui::Control* root = root_.get();
    ui::Control* combo = ui::find(root, kModeCombo);
    ui::Control* preview = ui::find(root, kPreview);
    ui::Control* multi = ui::find(root, kMultiColour);
    ui::Control* background = ui::find(root, kBackground);
    ui::Control* foreground = ui::find(root, kForeground);
    if (combo == nullptr || preview == nullptr || multi == nullptr || background == nullptr || foreground == nullptr) {
        return fail("GetAudioLightInfo control is NULL", error);
    }
    // Binds to kept_ itself, so the updates below last for the next read and show.
    auto& [word1, word2, target] = kept_;
    const int mode = combo->currentIndex();
    // No selection (-1) stores mode 0.
    word1 = withByte(word1, 0, static_cast<std::uint8_t>(mode < 0 ? 0 : mode));
    word2 = withByte(word2, 3, multi->selected() ? 1 : 0);
    // When only the background check is on, the target is background (0). When both checks read as
    // selected, the target becomes the one the kept target was not: kept 1 becomes 0, and kept 0
    // becomes 1. When the background check is off, the target is foreground (1).
    target = background->selected() && (target == 1 || !foreground->selected()) ? 0 : 1;
    if (takeColour) {
        // The preview's red, green and blue go into the newly chosen target's colour bytes; the
        // alpha is dropped.
        const ui::Argb c = preview->backgroundColour();
        const auto r = static_cast<std::uint8_t>(c >> 16), g = static_cast<std::uint8_t>(c >> 8),
                   b = static_cast<std::uint8_t>(c);
        if (target == 1) {
            word2 = withByte(withByte(withByte(word2, 0, r), 1, g), 2, b);
        } else {
            word1 = withByte(withByte(withByte(word1, 1, r), 2, g), 3, b);
        }
    }
    *words = kept_;
    return true;
}

ui::Argb AudioLightSection::GetAudioColourOption(int n) const {
    const std::string name = "audiocolor_option_" + std::to_string(n);
    ui::Control* option = ui::find(root_.get(), name);
    if (option == nullptr) {
        log::debug(name);
        // The name of the missing option is logged; the 0 returned has zero alpha as well.
        log::debug("GetLightAudioColor");
        return 0;
    }
    return option->backgroundColour();
}

ui::Argb AudioLightSection::GetAudioPaletteColour() const {
    ui::Control* palette = ui::find(root_.get(), kPalette);
    if (palette == nullptr) return 0xFF000000u;
    // A missing palette, or an attribute that parseArgb cannot read, gives opaque black.
    return ui::parseArgb(palette->attribute("selectcolor")).value_or(0xFF000000u);
}

bool AudioLightSection::GetAudioEditText(int i, std::string* text, std::string* error) const {
    text->clear();
    // An index outside 0..2 returns true with empty text, which the handlers' componentOf reads as
    // 0.
    if (i < 0 || i > 2) return true;
    ui::Control* edit = ui::find(root_.get(), kEdits[i]);
    if (edit == nullptr) return fail("GetLightAudioColor control is NULL", error);
    *text = edit->text();
    return true;
}

}  // namespace korvane::lighting::panel
