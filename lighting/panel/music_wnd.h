// The music styles window: four named colours (levels 0-9 for red, green and blue) and the
// chosen style, edited on a copy of the window's record.
#pragma once

#include <string>
#include <string_view>

#include "lighting/audio_style.h"
#include "ui/control.h"
#include "ui/notification.h"
#include "ui/secondary_window.h"

namespace korvane::lighting::panel {

inline constexpr const char* kMusicSkin = "XML\\music.xml";

class MusicWnd {
public:
    MusicWnd(ui::Control* root, ui::SecondaryWindow& window, AudioStyleRecord record, int displayScale);

    // "windowinit": ranges, the chosen style's option and colour, the names. False with the
    // reason in *error when a control it needs is missing.
    bool Init(std::string* error = nullptr);
    void OnNotify(const ui::Notification& n);

    const AudioStyleRecord& record() const { return record_; }
    int scale() const { return scale_; }

private:
    // The style whose option is selected (0 without one); false when an option is missing.
    bool selectedStyle(int* style, std::string* error) const;
    bool showColour(int style, std::string* error);

    ui::ControlRef root_;
    ui::SecondaryWindow& window_;
    AudioStyleRecord record_;
    int scale_;
};

}  // namespace korvane::lighting::panel
