// The music section of the lighting panel: the mode, the edit target (foreground or
// background), the multi-colour check and the colour controls, shown from and read into the
// record's three words (profile/profile_records.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/argb_text.h"
#include "ui/control.h"

namespace korvane::lighting::panel {

using AudioWords = std::array<std::uint32_t, 3>;

class AudioLightSection {
public:
    // `root` holds the panel's controls.
    explicit AudioLightSection(ui::Control* root) : root_(root) {}

    // Keeps the words and shows them; false (with the reason) when a control it needs is
    // missing from the skin.
    bool ShowAudioLight(std::uint32_t word1, std::uint32_t word2, std::uint32_t target, std::string* error = nullptr);
    // The kept words with the mode, the multi-colour check and the edit target read from the
    // controls; with `takeColour` the shown colour goes into the target's colour first.
    bool ReadAudioLight(bool takeColour, AudioWords* words, std::string* error = nullptr);
    // The preset colour n (0 when missing).
    ui::Argb GetAudioColourOption(int n) const;
    // The palette's colour (opaque black when missing).
    ui::Argb GetAudioPaletteColour() const;
    // The text of the red (0), green (1) or blue (2) edit.
    bool GetAudioEditText(int i, std::string* text, std::string* error = nullptr) const;

    const AudioWords& kept() const { return kept_; }

private:
    ui::ControlRef root_;
    AudioWords kept_{};
};

}  // namespace korvane::lighting::panel
