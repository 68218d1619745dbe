/*
 * Runs the machine setup commands without opening any device. runSetupCommand checks that the
 * first word is a setup command, answers --help or -h anywhere after it, and then dispatches.
 * udev-rules prints the rules text, or the file name and rules as JSON. autostart applies on or
 * off, then reports the state it reads back from the autostart folder.
 */
#include "cli/setup_commands.h"

#include <json/value.h>

#include "cli/command_support.h"
#include "device/udev_rules.h"
#include "platform/autostart/autostart_entry.h"

namespace korvane::cli {
namespace {

Output runUdevRules(const Invocation& inv) {
    // words[0] is the command itself, so any further word is a usage error.
    if (inv.words.size() != 1) {
        return usageError("udev-rules takes nothing more");
    }
    if (inv.json) {
        Json::Value out;
        out["file"] = std::string(device::kUdevRulesFileName);
        out["rules"] = device::udevRules();
        return Output{kExitOk, jsonText(out), ""};
    }
    return Output{kExitOk, device::udevRules(), ""};
}

Output autostartState(const Invocation& inv, const SetupContext& context) {
    // The state is read afresh from the autostart folder on every call, so after on or off the
    // report shows what isEnabled then finds, not what was asked for.
    const bool on = autostart::isEnabled(context.autostartFolder);
    const std::filesystem::path entry = context.autostartFolder / autostart::kEntryFileName;
    if (inv.json) {
        Json::Value out;
        out["autostart"] = on;
        out["entry"] = entry.string();
        return Output{kExitOk, jsonText(out), ""};
    }
    return Output{kExitOk,
                  on ? "on: Korvane starts hidden in the tray at login (" + entry.string() + ")\n"
                     : std::string("off: Korvane does not start at login\n"),
                  ""};
}

Output runAutostart(const Invocation& inv, const SetupContext& context) {
    if (inv.words.size() > 2) {
        return usageError("autostart takes one of on, off, status");
    }
    // With no word the command only reports. Failures from enable or disable become device errors
    // carrying the message they wrote.
    const std::string what = inv.words.size() == 2 ? inv.words[1] : "status";
    std::string error;
    if (what == "on") {
        if (!autostart::enable(context.autostartFolder, context.windowProgram, &error)) {
            return deviceError(error);
        }
    } else if (what == "off") {
        if (!autostart::disable(context.autostartFolder, &error)) {
            return deviceError(error);
        }
    } else if (what != "status") {
        return usageError("'" + what + "' is not one of on, off, status");
    }
    return autostartState(inv, context);
}

}  // namespace

bool isSetupCommand(const std::string& word) { return word == "udev-rules" || word == "autostart"; }

Output runSetupCommand(const Invocation& inv, const SetupContext& context) {
    if (inv.words.empty() || !isSetupCommand(inv.words[0])) {
        return usageError("not a setup command");
    }
    // Every word is scanned, so "autostart on --help" shows the help without changing anything.
    for (std::size_t i = 1; i < inv.words.size(); ++i) {
        if (inv.words[i] == "--help" || inv.words[i] == "-h") {
            return Output{kExitOk, commandHelp(inv.words[0]), ""};
        }
    }
    // Reached only after the isSetupCommand check, so any command that is not udev-rules must be
    // autostart.
    return inv.words[0] == "udev-rules" ? runUdevRules(inv) : runAutostart(inv, context);
}

}  // namespace korvane::cli
