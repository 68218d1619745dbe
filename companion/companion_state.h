// What korvane-audio does with the window's commands, apart from the bus: which window frames
// go to, whether they are sent, the colour settings. Codes: platform/ipc/audio_daemon_interface.h.
#pragma once

#include <cstdint>
#include <string>

#include "companion/colour_block.h"

namespace korvane::companion {

enum class CommandResult {
    Done,     // state changed (or stayed) as the code says
    Reset,    // code 3: the caller forgets the analysis state
    Quit,     // code 5
    Unknown,  // not a known code: nothing changed
};

class CompanionState {
  public:
    // `caller`: the unique bus name of the sender (code 0 attaches it).
    CommandResult apply(int code, std::int64_t value, const std::string& caller);
    // SetStyleColour: levels 0..9 (others are clamped).
    void setStyleColour(int red, int green, int blue);
    // A unique name left the bus: detach when it is the attached window's. True if so.
    bool nameVanished(const std::string& name);

    // Frames are made and sent only while a window is attached and has said start.
    bool sending() const { return !window_.empty() && started_; }
    const std::string& window() const { return window_; }
    const ColourSettings& colour() const { return colour_; }

  private:
    std::string window_;
    bool started_ = false;
    ColourSettings colour_;
};

}  // namespace korvane::companion
