/*
 * Applies the window's numbered commands to three pieces of state: the attached caller's name, the
 * started flag and the colour settings. It also reports which commands the caller must act on
 * itself. sending() is true only while a name is held and started is set.
 */
#include "companion/companion_state.h"

#include <algorithm>

#include "platform/ipc/audio_daemon_interface.h"

namespace korvane::companion {

namespace code = ipc::audio_code;

CommandResult CompanionState::apply(int c, std::int64_t value, const std::string& caller) {
    switch (c) {
        case code::kAttach:
            // A window that comes again (or a new one) starts from "stopped".
            window_ = caller;
            started_ = false;
            return CommandResult::Done;
        case code::kStart:
            started_ = true;
            return CommandResult::Done;
        case code::kStop:
            started_ = false;
            return CommandResult::Done;
        // Reset and Quit change nothing here; the result tells the caller to act.
        case code::kReset:
            return CommandResult::Reset;
        case code::kDetach:
            window_.clear();
            started_ = false;
            return CommandResult::Done;
        case code::kQuit:
            return CommandResult::Quit;
        case code::kRedGain:
        case code::kGreenGain:
        case code::kBlueGain:
            // The gain slot is the code's distance from kRedGain, and values are clamped, so -5
            // stores 0 and 300 stores 255.
            colour_.gains[static_cast<std::size_t>(c - code::kRedGain)] =
                static_cast<int>(std::clamp<std::int64_t>(value, 0, 255));
            return CommandResult::Done;
        default:
            return CommandResult::Unknown;
    }
}

void CompanionState::setStyleColour(int red, int green, int blue) {
    colour_.styleLevels = {std::clamp(red, 0, 9), std::clamp(green, 0, 9), std::clamp(blue, 0, 9)};
}

bool CompanionState::nameVanished(const std::string& name) {
    if (window_.empty() || name != window_) {
        return false;
    }
    window_.clear();
    started_ = false;
    return true;
}

}  // namespace korvane::companion
