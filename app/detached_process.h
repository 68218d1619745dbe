#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Starting another program that lives on by itself (the desktop's settings, the firmware
// updater): it is not a child of this program, so nothing waits for it and it does not end
// with us. No Qt.
namespace korvane::app {

struct LaunchCommand {
    std::filesystem::path program;  // absolute
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory;  // empty: ours
};

// The seam that tests replace: true when the program was started; otherwise false with the
// reason in *error.
using ProgramStarter = std::function<bool(const LaunchCommand& command, std::string* error)>;

// Starts `command` detached (in a session of its own) and returns once it runs or failed
// to start. Safe from any thread.
bool startDetached(const LaunchCommand& command, std::string* error);

}  // namespace korvane::app
