// The commands that set up the machine rather than act on a device: the udev rules that let
// the user open the devices, and starting the window at login. korvanectl runs them itself,
// without devices and never through the window.
#pragma once

#include <filesystem>
#include <string>

#include "cli/commands.h"

namespace korvane::cli {

struct SetupContext {
    // Where the autostart entry goes (the user's XDG autostart folder).
    std::filesystem::path autostartFolder;
    // The window program the entry starts.
    std::filesystem::path windowProgram;
};

bool isSetupCommand(const std::string& word);

// "udev-rules" and "autostart [on|off|status]"; `--help` gives the command's help.
Output runSetupCommand(const Invocation& invocation, const SetupContext& context);

}  // namespace korvane::cli
