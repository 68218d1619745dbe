// korvanectl's commands: their words, their help, their output as text or JSON, and their
// exit codes. The same code answers the command-line tool on its own and, through the window's
// control link, the running window (which hands in its own ControlTarget).
#pragma once

#include <string>
#include <vector>

#include "cli/control_target.h"

namespace korvane::cli {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDevice = 1;  // the device refused, did not answer or is not there
inline constexpr int kExitUsage = 2;   // the command line is wrong

struct Output {
    int exitCode = kExitOk;
    std::string out;  // standard output
    std::string err;  // standard error: plain words naming what went wrong
};

struct Invocation {
    // The command and its arguments ("dpi", "set", "2", "1600").
    std::vector<std::string> words;
    bool json = false;
};

// The general help (commands and options) and one command's help; an empty text for an
// unknown command.
std::string usageText();
std::string commandHelp(const std::string& command);
bool isCommand(const std::string& word);

// Runs one command. `list` needs nothing more than the target; the others act on the first
// connected device of their family.
Output runCommand(const Invocation& invocation, ControlTarget& target);

// The light mode names the command line takes ("wave", "static", ...) for a device, by mode
// number; made from the mode list's language keys.
std::vector<std::string> lightModeNames(const devices::CKorvaneUSBDevice& device);

}  // namespace korvane::cli
