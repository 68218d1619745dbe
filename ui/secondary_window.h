#pragma once

// What the logic of a secondary window (palette, settings, about) may do to the window it
// runs in: end its modal run with a result, and the caption buttons' system commands.
// The toolkit's shell implements it; tests record the calls.
#include "ui/notification.h"

namespace korvane::ui {

class SecondaryWindow {
  public:
    virtual ~SecondaryWindow() = default;
    // Ends the modal run; the opener gets `result`.
    virtual void end(int result) = 0;
    virtual void minimise() = 0;
    virtual void maximise() = 0;
    virtual void restore() = 0;
};

// The caption buttons every secondary window has: "minbtn", "maxbtn", "restorebtn" clicked run
// their system command. True when the click was one of them.
bool routeCaptionButton(const Notification& n, SecondaryWindow& window);

}  // namespace korvane::ui
