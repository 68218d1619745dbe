// The music lighting controls of the lighting panel: the record's changes (each stored on the
// current device, saved in its profile and shown again), the colour gains sent to the sound
// analysis, and the music styles window's button.
#pragma once

#include <functional>
#include <string_view>

#include "lighting/lighting_target.h"
#include "lighting/panel/light_families.h"
#include "ui/notification.h"

namespace korvane::lighting::panel {

class AudioLightHandlers {
public:
    struct Hooks {
        // A command code and its value for the sound analysis (6-8: the colour gains).
        std::function<void(int code, int value)> sendCode;
        std::function<void()> openMusicWindow;
    };

    AudioLightHandlers(LightFamilies& families, Hooks hooks) : families_(families), hooks_(std::move(hooks)) {}

    // Takes the notification when it is one of the music lighting controls'.
    bool Route(const ui::Notification& n, LightingTarget* current);

private:
    enum class Change { None, PaletteColour, EditComponent, PresetColour, NoBackground };
    // Reads the panel's words, applies the change, and stores, saves and shows them.
    void apply(LightingTarget* current, bool takeColour, Change change, int index = 0);
    void onGain(const ui::Notification& n, int channel);

    LightFamilies& families_;
    Hooks hooks_;
};

}  // namespace korvane::lighting::panel
