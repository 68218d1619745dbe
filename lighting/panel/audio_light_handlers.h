// The routes of the music-lighting controls: the audio section of the lighting panel, its
// palette and colour edits, and the music settings window's button.
#pragma once

#include <string_view>

#include "lighting/lighting_target.h"
#include "ui/notification.h"

namespace korvane::lighting::panel {

class AudioLightHandlers {
public:
    // Takes the notification when it is one of the music-lighting controls'; false otherwise.
    bool Route(const ui::Notification& n, LightingTarget* current);

private:
    // Music lighting is not part of this version: the control is known and its use logged.
    void NotAvailable(std::string_view control);
};

}  // namespace korvane::lighting::panel
