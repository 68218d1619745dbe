/*
 * Turns the music lighting controls' notifications into changes of the current device's three-word
 * music record, or into gain codes for the sound analysis. Route matches each notification by kind
 * and sender and hands it to apply or onGain. apply reads the words kept by the panel's
 * AudioLightSection and edits one part of them. It then stores them on the device, shows them
 * again, and saves and reloads the profile. Devices that are not an AudioLightTarget, or that have
 * no panel, are left alone.
 */
#include "lighting/panel/audio_light_handlers.h"

#include <cstdlib>
#include <string>

#include "lighting/panel/light_control.h"
#include "platform/log/logger.h"
#include "ui/control_lookup.h"
#include "ui/control_name.h"

namespace korvane::lighting::panel {
namespace {

constexpr const char* kGainSliders[] = {"R_light_slider", "G_light_slider", "B_light_slider"};
constexpr const char* kGainLabels[] = {"R_light_label", "G_light_label", "B_light_label"};
constexpr const char* kGainPrefixes[] = {"R ", "G ", "B "};
constexpr const char* kEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
// The analysis's codes for the red, green and blue gains.
constexpr int kFirstGainCode = 6;

// Replaces byte `index` (0 is the lowest) with the low 8 bits of value; for example,
// withByte(0x11223344, 1, 0xAB) gives 0x1122AB44.
std::uint32_t withByte(std::uint32_t word, int index, std::uint32_t value) {
    const std::uint32_t shift = 8u * static_cast<std::uint32_t>(index);
    return (word & ~(0xFFu << shift)) | ((value & 0xFFu) << shift);
}

// A decimal edit: empty is 0, above 255 is 255 (and other text reads as its leading number).
std::uint32_t componentOf(const std::string& text) {
    if (text.empty()) return 0;
    // Text with no leading number reads as 0, and a negative number is clamped to 0; for example,
    // "x" and "-4" both give 0.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<std::uint32_t>(v));
}

}  // namespace

void AudioLightHandlers::apply(LightingTarget* current, bool takeColour, Change change, int index) {
    auto* target = dynamic_cast<AudioLightTarget*>(current);
    CLightControlUI* panel = families_.panelOf(current);
    if (target == nullptr || panel == nullptr) {
        return;
    }
    AudioLightSection& section = panel->audio();
    AudioWords w{};
    // With takeColour, the preview's colour is first copied into the edit target's bytes. The
    // target checks and the edits pass false, so switching target keeps the new target's stored
    // colour rather than the preview's, which still shows the old target's colour.
    if (!section.ReadAudioLight(takeColour, &w)) {
        return;
    }
    auto& [word1, word2, word3] = w;
    // ReadAudioLight sets the third word to 0 (background) or 1 (foreground). The foreground
    // colour is in word2 bytes 0..2, with the multi-colour flag in byte 3. The background colour
    // is in word1 bytes 1..3, after the mode in byte 0.
    const bool foreground = word3 == 1;
    auto setColour = [&](ui::Argb c) {
        const std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (foreground) {
            word2 = withByte(withByte(withByte(word2, 0, r), 1, g), 2, b);
        } else {
            word1 = withByte(withByte(withByte(word1, 1, r), 2, g), 3, b);
        }
    };
    switch (change) {
        case Change::None: break;
        case Change::PaletteColour: setColour(section.GetAudioPaletteColour()); break;
        case Change::PresetColour:
            setColour(section.GetAudioColourOption(index));
            // A preset colour clears the foreground's multi-colour flag (word2 byte 3).
            if (foreground) word2 = withByte(word2, 3, 0);
            break;
        case Change::EditComponent: {
            std::string text;
            // A missing edit stops here, and nothing is stored.
            if (!section.GetAudioEditText(index, &text)) return;
            const std::uint32_t v = componentOf(text);
            if (foreground) {
                // Index 0..2 is red, green or blue. The foreground writes it to word2 byte `index`
                // and clears the multi-colour flag. The background writes it to word1 byte index +
                // 1; for example, green (1) goes to byte 2.
                word2 = withByte(withByte(word2, index, v), 3, 0);
            } else {
                word1 = withByte(word1, index + 1, v);
            }
            break;
        }
        // Zeroes the background colour (word1 bytes 1..3) whichever target is being edited; the
        // mode in byte 0 is kept.
        case Change::NoBackground: word1 = withByte(withByte(withByte(word1, 1, 0), 2, 0), 3, 0); break;
    }
    // The words are stored on the device and shown again, which also makes them the section's kept
    // words. They are then saved to the profile file and reloaded; the reload re-reads that file,
    // so the save has to come first.
    target->SetAudioLight(word1, word2, word3);
    section.ShowAudioLight(word1, word2, word3);
    current->SaveProfile();
    current->LoadProfile();
}

void AudioLightHandlers::onGain(const ui::Notification& n, int channel) {
    const int value = n.sender != nullptr ? n.sender->value() : 0;
    // Red, green and blue gains go out as codes 6, 7 and 8; for example, the green slider at 120
    // sends (7, 120). A notification without a sender sends 0.
    if (hooks_.sendCode) hooks_.sendCode(kFirstGainCode + channel, value);
    // The label beside the slider, in the same panel.
    for (ui::Control* at = n.sender; at != nullptr; at = at->parent()) {
        // Climbs from the slider through its parents and stops at the first for which setText
        // succeeds, so the nearest label gets text such as "G 120".
        if (ui::setText(at, kGainLabels[channel], kGainPrefixes[channel] + std::to_string(value))) break;
    }
}

bool AudioLightHandlers::Route(const ui::Notification& n, LightingTarget* current) {
    // Each match hands the work to ui::take; a notification that matches none of the music
    // controls returns false.
    if (n.is(ui::notify::kItemSelect) && n.from("light_combo_audiomodeSelect")) {
        return ui::take(n, [&] { apply(current, true, Change::None); });
    }
    if (n.is(ui::notify::kSelectChanged)) {
        if (n.from("deng_7audiocolor_check")) return ui::take(n, [&] { apply(current, true, Change::None); });
        if (n.from("audio_BkColor_check") || n.from("audio_FgColor_check")) {
            return ui::take(n, [&] { apply(current, false, Change::None); });
        }
        return false;
    }
    if (n.is(ui::notify::kColorChanged) && n.from("deng_audioColor_Pallet")) {
        return ui::take(n, [&] { apply(current, true, Change::PaletteColour); });
    }
    if (n.is(ui::notify::kKillFocus)) {
        for (int i = 0; i < 3; ++i) {
            if (n.from(kEdits[i])) return ui::take(n, [&] { apply(current, false, Change::EditComponent, i); });
        }
        return false;
    }
    if (n.is(ui::notify::kValueChanged)) {
        for (int i = 0; i < 3; ++i) {
            if (n.from(kGainSliders[i])) return ui::take(n, [&] { onGain(n, i); });
        }
        return false;
    }
    if (n.is(ui::notify::kClick)) {
        if (n.from("Close_bkColor_btn")) return ui::take(n, [&] { apply(current, true, Change::NoBackground); });
        if (n.from("music_setting_btn")) {
            return ui::take(n, [&] {
                if (hooks_.openMusicWindow) hooks_.openMusicWindow();
            });
        }
        // A click on "audiocolor_option_N" applies preset N; for example, "audiocolor_option_4"
        // gives index 4.
        if (auto option = ui::indexAfterPrefix(n.senderName, "audiocolor_option_")) {
            return ui::take(n, [&] { apply(current, true, Change::PresetColour, *option); });
        }
    }
    return false;
}

}  // namespace korvane::lighting::panel
