/*
 * Implements the korvanectl commands that act on connected devices, plus the usage and help texts.
 * runCommand checks the first word against the kCommands table, answers --help, and passes the
 * words to one run function per command. Each run function splits the words with splitOptions and
 * number, finds its device through deviceFor, and changes it through ControlTarget. It then builds
 * its output from the device's state, read back after the change. written() turns a setter's
 * result into the exit code and the message, and every command gives either JSON
 * (Invocation::json) or text on stdout.
 */
#include "cli/commands.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include "cli/command_support.h"
#include "cli/key_names.h"
#include "cli/setup_commands.h"
#include "cli/sound_command.h"
#include "drivers/device_driver.h"
#include "drivers/mouse_sensitivity.h"
#include "keys/key_coding.h"
#include "keys/macro_files.h"

namespace korvane::cli {

namespace {

using devices::CKorvaneMouseDevice;
using devices::CKorvaneUSBDevice;
using Args = std::span<const std::string>;

// The mouse's stage count bounds stage numbers in stageArgument and limits how many stages
// showStages prints and runDpi counts.
constexpr int kStageCount = devices::mouse::kStageCount;
// Prefix removed from the raw mode keys by lightModeNames, so the names users type and see lack
// it.
constexpr std::string_view kModeKeyPrefix = "light_mode_";

// ---------------------------------------------------------------------------
// Help

struct CommandInfo {
    // Matched exactly against the command word by commandInfo.
    const char* name;
    // One line of usageText, and the usage line of commandHelp.
    const char* synopsis;
    // Printed by commandHelp below the synopsis; each text ends in its own newline.
    const char* help;
};

// The order of entries is the order of the Commands lines in usageText. Membership in this table
// is what isCommand, and so runCommand, accepts as a command.
constexpr CommandInfo kCommands[] = {
    {"list", "list", "The supported devices that are connected, one line each.\n"},
    {"info", "info DEVICE",
     "What DEVICE (mouse, keyboard, pad, headset) says about itself: firmware version,\n"
     "buttons, macro memory, sensor, battery, connection and the selected profile.\n"},
    {"dpi", "dpi [set STAGE DPI | set STAGE --index I | active STAGE | enable STAGE | disable STAGE]",
     "The mouse's five sensitivity stages, numbered 0 to 4 (the window's rows 1 to 5).\n"
     "  dpi                       show the stages of the selected profile\n"
     "  dpi set STAGE DPI         stage STAGE to DPI (the nearest step at or below it)\n"
     "  dpi set STAGE --index I   stage STAGE to the mouse's sensitivity step I\n"
     "  dpi active STAGE          STAGE becomes the active stage\n"
     "  dpi enable|disable STAGE  switch a stage on or off (the active stage and the last\n"
     "                            enabled one stay on)\n"},
    {"rate", "rate [set HZ] [--device mouse|keyboard]",
     "The report rate of the mouse (or the keyboard with --device keyboard).\n"
     "  rate                      show it\n"
     "  rate set HZ               125, 250, 500 or 1000; the mouse also 2000\n"},
    {"switches", "switches [winlock on|off] [wasd on|off] [6key on|off]",
     "The keyboard's switches.\n"
     "  switches                  show them\n"
     "  winlock on|off            the Windows key does nothing while on\n"
     "  wasd on|off               WASD and the arrow keys swap places\n"
     "  6key on|off               6-key rollover (for computers that need it)\n"},
    {"key", "key [list | show KEY | set KEY FUNCTION | set KEY --macro NAME [--repeat N] | default KEY]",
     "What the keys of the mouse (or the keyboard with --device keyboard) do.\n"
     "KEY is a key's own name (A, F1, Esc, Caps Lock; the mouse's Left button) or its\n"
     "position number as 'key list' shows it.\n"
     "  key list                  every key and what it does (changed ones marked)\n"
     "  key show KEY              one key\n"
     "  key set KEY FUNCTION      a key (B, Ctrl+C, Shift+F5), a mouse button (Left button),\n"
     "                            a media or system key (Play/Pause, Mute, Sleep)\n"
     "  key set KEY --macro NAME [--repeat N]\n"
     "                            a macro by name, played once or N times\n"
     "  key default KEY           what the key does from the factory\n"},
    {"light", "light [modes | set OPTIONS | key KEY --colour RRGGBB]",
     "The lighting of a device (the mouse unless --device names another).\n"
     "  light                     show it\n"
     "  light modes               the mode names\n"
     "  light key KEY --colour RRGGBB\n"
     "                            the keyboard in the custom mode: KEY's light (a key\n"
     "                            name or position, as for 'key') takes the colour\n"
     "  light set [--mode NAME] [--colour RRGGBB] [--brightness 0-5] [--speed 0-4]\n"
     "            [--direction left|right] [--multicolour on|off] [--device DEVICE]\n"
     "                            change what is given; a colour turns the multicolour off\n"
     "                            unless --multicolour says otherwise\n"},
    {"sound", "sound [eq PRESET | eq custom NAME | mic on|off|LEVEL | monitor on|off|LEVEL | voice on|off|TYPE]",
     "The headset's sound settings.\n"
     "  sound                     show them (and which this system cannot set)\n"
     "  sound eq PRESET           an equaliser preset: 1-12 or its name (pop, rock, classic,\n"
     "                            jazz, flat, dance, bass, vocal, treble, electro, cinema, game)\n"
     "  sound eq custom NAME      one of the saved custom sets\n"
     "  sound mic on|off|LEVEL    the microphone, or its level 0-100\n"
     "  sound monitor on|off|LEVEL\n"
     "                            hearing yourself through the headset, or its level\n"
     "  sound voice on|off|TYPE   the voice changer, or its voice 1-4\n"},
    {"profile", "profile [list | select NAME | export FILE | import FILE]",
     "The profiles of a device's family (the mouse unless --device names another).\n"
     "  profile list              the profiles, the selected one marked\n"
     "  profile select NAME       the device takes that profile (a number selects by\n"
     "                            position when no profile has that name)\n"
     "  profile export FILE       the selected profile to FILE (JSON)\n"
     "  profile import FILE       FILE becomes a new profile\n"},
    {"udev-rules", "udev-rules",
     "The udev rules that let the user logged in at the seat open the supported devices\n"
     "(their /dev/hidraw nodes), one per device; nobody else gets access. The installation\n"
     "puts them in the udev rules folder as 70-korvane.rules. To add them by hand:\n"
     "  korvanectl udev-rules | sudo tee /etc/udev/rules.d/70-korvane.rules\n"
     "then unplug the devices and plug them in again.\n"},
    {"autostart", "autostart [on | off | status]",
     "Whether Korvane starts at login, hidden in the system tray (an entry in the user's\n"
     "autostart folder, $XDG_CONFIG_HOME/autostart).\n"
     "  autostart [status]        say whether it does\n"
     "  autostart on | off        start it at login, or no longer\n"},
};

// Linear search by exact name; nullptr for an unknown word, which isCommand and commandHelp rely
// on.
const CommandInfo* commandInfo(const std::string& name) {
    for (const CommandInfo& c : kCommands) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Output

}  // namespace

// Two-space indentation, non-ASCII text written as UTF-8 rather than escaped, and a trailing
// newline so the JSON ends like the text output.
std::string jsonText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value) + "\n";
}

// kExitUsage marks a wrong command line; stdout stays empty.
Output usageError(const std::string& text) {
    return Output{kExitUsage, "", "korvanectl: " + text + "\n"};
}

// kExitDevice covers a device that is absent, out of reach or refusing a change.
Output deviceError(const std::string& text) {
    return Output{kExitDevice, "", "korvanectl: " + text + "\n"};
}

namespace {


// snprintf with a fixed 512-byte buffer, so a result longer than 511 characters is cut off there;
// the pattern and values must match as for printf.
std::string format(const char* pattern, auto... values) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// Lowercase hex with '#': (255, 128, 0) gives "#ff8000".
std::string hexColour(uint8_t r, uint8_t g, uint8_t b) {
    return format("#%02x%02x%02x", r, g, b);
}

// ---------------------------------------------------------------------------
// Arguments

std::optional<int> number(std::string_view text) {
    // from_chars accepts an optional '-' and decimal digits only, so "+3", " 3", "3x" and values
    // beyond int all give nullopt.
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // ptr != end rejects trailing characters ("12a"). An empty text is never a number.
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// A stage number 0–4, or the usage error naming the argument.
std::optional<int> stageArgument(const std::string& text, Output& error) {
    const std::optional<int> stage = number(text);
    if (!stage || *stage < 0 || *stage >= kStageCount) {
        error = usageError("'" + text + "' is not a stage: stages are numbered 0 to 4");
        return std::nullopt;
    }
    return stage;
}

// Options of the form --name VALUE (or --name=VALUE) among `args`; the rest stays positional.
struct Options {
    // The last value given wins when an option repeats, since later assignments overwrite.
    std::map<std::string, std::string> values;
    // The words that are not options, in their original order, including the action word when the
    // caller passes it.
    std::vector<std::string> positional;
};

// Walks args once, collecting --name VALUE or --name=VALUE pairs. Names outside `known` are a
// usage error. Example: {"set", "2", "--index=7"} gives positional {"set", "2"} and values {index:
// "7"}; {"set", "2", "--index", "7"} gives the same.
std::optional<Options> splitOptions(Args args, std::initializer_list<std::string_view> known,
                                    Output& error) {
    Options out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Words shorter than three characters are positional, so "--" and "-x" pass through. So
        // does any word not starting with "--".
        if (a.size() < 3 || a.rfind("--", 0) != 0) {
            out.positional.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        std::string value;
        bool hasValue = false;
        // With '=', the value is the rest of the word, possibly empty ("--colour=" yields an empty
        // value).
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        // The name is checked only after any "=value" is cut off, so "--mode=x" is checked as
        // "mode".
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            error = usageError("unknown option --" + name);
            return std::nullopt;
        }
        if (!hasValue) {
            // Without '=', the next word is the value, whatever it looks like. "--mode --speed"
            // takes "--speed" as the mode.
            if (i + 1 >= args.size()) {
                error = usageError("--" + name + " needs a value");
                return std::nullopt;
            }
            value = args[++i];
        }
        out.values[name] = value;
    }
    return out;
}

// The family a device name stands for.
std::optional<device::DeviceFamily> familyNamed(std::string_view name) {
    // Maps the words users may type to a family; several spellings are accepted for the pad and
    // the headset.
    if (name == "mouse") return device::DeviceFamily::Mouse;
    if (name == "keyboard") return device::DeviceFamily::Keyboard;
    if (name == "pad" || name == "mousepad" || name == "MousePad") return device::DeviceFamily::MousePad;
    if (name == "headset" || name == "HD") return device::DeviceFamily::Headset;
    return std::nullopt;
}

// The inverse for messages and output; the None family falls back to "device".
std::string familyWord(device::DeviceFamily family) {
    switch (family) {
        case device::DeviceFamily::Mouse: return "mouse";
        case device::DeviceFamily::Keyboard: return "keyboard";
        case device::DeviceFamily::MousePad: return "pad";
        case device::DeviceFamily::Headset: return "headset";
        case device::DeviceFamily::None: break;
    }
    return "device";
}

std::string familyWord(const CKorvaneUSBDevice& device) {
    return familyWord(device::familyOf(device.kind()));
}

// The first device of the family in connectedDevices order, whether or not it is online; deviceFor
// checks reachability afterwards.
CKorvaneUSBDevice* firstOf(ControlTarget& target, device::DeviceFamily family) {
    for (CKorvaneUSBDevice* d : target.connectedDevices()) {
        if (device::familyOf(d->kind()) == family) {
            return d;
        }
    }
    return nullptr;
}

// The device a command acts on, or the error that says why there is none.
}  // namespace

// Checks run in order: the name must be a family word (usage error), a device of that family must
// be connected (device error), and a wireless one must be online (device error). Only the first
// connected device of the family is tried.
CKorvaneUSBDevice* deviceFor(ControlTarget& target, const std::string& name, Output& error) {
    const std::optional<device::DeviceFamily> family = familyNamed(name);
    if (!family) {
        error = usageError("'" + name + "' is not a device: mouse, keyboard, pad or headset");
        return nullptr;
    }
    CKorvaneUSBDevice* device = firstOf(target, *family);
    if (device == nullptr) {
        error = deviceError("no " + name + " is connected");
        return nullptr;
    }
    // Cable devices skip the online check. A wireless device whose IsOnline() is 0 has no link
    // through its receiver.
    if (device->isWireless() && device->IsOnline() == 0) {
        error = deviceError("the " + name + " is out of its receiver's reach (switched off?)");
        return nullptr;
    }
    return device;
}

namespace {


// The mouse found by deviceFor, as the mouse type needed for stage and pointer settings.
CKorvaneMouseDevice* mouseFor(ControlTarget& target, Output& error) {
    return dynamic_cast<CKorvaneMouseDevice*>(deviceFor(target, "mouse", error));
}

// What a write's result means for the exit code and the message.
Output written(const CKorvaneUSBDevice& device, int result, Output success) {
    // Any result other than kDone is a failure, whatever the success output says.
    if (result == device::result::kDone) {
        return success;
    }
    // The failure message names the result both by name and by number.
    Output failed = deviceError(
        "the " + familyWord(device) + " did not take the change (" + drivers::resultName(result) +
        ", result " + std::to_string(result) +
        "); it is kept in the profile and sent again at the next connection");
    // Keeps the success stdout on failure, so the stored state is still printed along with exit
    // code 1.
    failed.out = success.out;
    return failed;
}

// Name of the selected profile, or an empty string when selectedProfile is negative or beyond the
// list.
std::string profileName(ControlTarget& target, CKorvaneUSBDevice& device) {
    const std::vector<profile::ProfileEntry> entries = target.profiles(device);
    const int selected = target.selectedProfile(device);
    if (selected >= 0 && static_cast<std::size_t>(selected) < entries.size()) {
        return entries[static_cast<std::size_t>(selected)].name;
    }
    return {};
}

// ---------------------------------------------------------------------------
// list and info

Output runList(const Invocation& inv, ControlTarget& target) {
    // An array even with no devices, so --json prints [] in that case.
    Json::Value json(Json::arrayValue);
    std::string text;
    for (CKorvaneUSBDevice* d : target.connectedDevices()) {
        const device::SupportedDevice row = d->supportedDevice();
        const drivers::DeviceInformation info = d->deviceInformation();
        // A cable device counts as online. A wireless one is online only when IsOnline() is
        // nonzero.
        const bool online = !d->isWireless() || d->IsOnline() != 0;
        Json::Value entry;
        entry["family"] = familyWord(*d);
        entry["vendorId"] = format("%04x", row.vendorId);
        entry["productId"] = format("%04x", row.productId);
        entry["connection"] = d->isWireless() ? "receiver" : "cable";
        entry["online"] = online;
        entry["firmwareVersion"] = format("0x%04x", info.firmwareVersion());
        json.append(entry);
        text += format("%-9s %04x:%04x  %-8s  firmware 0x%04x%s\n", familyWord(*d).c_str(),
                       row.vendorId, row.productId, d->isWireless() ? "receiver" : "cable",
                       info.firmwareVersion(), online ? "" : "  (out of reach)");
    }
    // The text for no devices replaces the empty text. The JSON output stays [].
    if (json.empty()) {
        text = "No supported device is connected.\n";
    }
    return Output{kExitOk, inv.json ? jsonText(json) : text, ""};
}

// Unlike list, reads the device information afresh from the driver, and stops with a device error
// if that read fails.
Output runInfo(const Invocation& inv, ControlTarget& target) {
    // Exactly "info DEVICE"; the device word is words[1].
    if (inv.words.size() != 2) {
        return usageError("info needs one device: mouse, keyboard, pad or headset");
    }
    Output error;
    CKorvaneUSBDevice* d = deviceFor(target, inv.words[1], error);
    if (d == nullptr) {
        return error;
    }
    drivers::DeviceInformation info;
    const int read = d->driver().readDeviceInformation(info);
    if (read != device::result::kDone) {
        return deviceError("the " + inv.words[1] + " did not say what it is (" +
                           drivers::resultName(read) + ")");
    }
    const device::SupportedDevice row = d->supportedDevice();
    Json::Value json;
    json["family"] = familyWord(*d);
    json["vendorId"] = format("%04x", row.vendorId);
    json["productId"] = format("%04x", row.productId);
    json["connection"] = d->isWireless() ? "receiver" : "cable";
    json["firmwareVersion"] = format("0x%04x", info.firmwareVersion());
    json["buttons"] = info.keyCount();
    json["macroMemory"] = static_cast<Json::UInt64>(info.macroCapacity());
    json["profile"] = profileName(target, *d);
    std::string text = format("%s %04x:%04x through its %s\n", familyWord(*d).c_str(),
                              row.vendorId, row.productId, d->isWireless() ? "receiver" : "cable");
    text += format("  firmware version  0x%04x\n  buttons           %d\n"
                   "  macro memory      %zu bytes\n",
                   info.firmwareVersion(), info.keyCount(), info.macroCapacity());
    // Only mice get a sensor block. The sensitivity scale is derived from the same information
    // bytes just read.
    if (device::familyOf(d->kind()) == device::DeviceFamily::Mouse) {
        const auto scale = drivers::mouse::SensitivityScale::fromDeviceInfo(info.bytes);
        Json::Value sensor;
        sensor["id"] = format("0x%04x", scale.sensor);
        sensor["lowest"] = scale.shownValue(0);
        // The highest value is the one shown for index stepCount, so the steps run 0..stepCount
        // inclusive.
        sensor["highest"] = scale.shownValue(scale.stepCount);
        sensor["steps"] = scale.stepCount;
        json["sensor"] = sensor;
        text += format("  sensor            0x%04x, %d to %d DPI in %d steps\n", scale.sensor,
                       scale.shownValue(0), scale.shownValue(scale.stepCount), scale.stepCount);
    }
    // Battery data only for devices with a battery panel. A failed power read just leaves the
    // battery out, with no error.
    if (d->batteryPanel()) {
        drivers::PowerStatus power{};
        if (d->driver().readPowerStatus(power) == device::result::kDone) {
            static const char* const kStates[] = {"not charging", "charging", "charged"};
            // power[1] indexes kStates (0 not charging, 1 charging, 2 charged); any other value
            // shows "unknown". power[0] is printed as a percentage.
            const char* state = power[1] < 3 ? kStates[power[1]] : "unknown";
            json["battery"]["charge"] = power[0];
            json["battery"]["state"] = state;
            text += format("  battery           %d %%, %s\n", power[0], state);
        }
    }
    // The profile line goes last and is read back from the JSON value.
    text += "  profile           \"" + json["profile"].asString() + "\"\n";
    return Output{kExitOk, inv.json ? jsonText(json) : text, ""};
}

// ---------------------------------------------------------------------------
// dpi

Json::Value stageJson(const CKorvaneMouseDevice& mouse, int n) {
    // A stage beyond the stored list shows as a default DpiStage instead of indexing past the
    // vector.
    const auto& stages = mouse.profileData().dpiStages();
    const profile::DpiStage s = static_cast<std::size_t>(n) < stages.size()
                                    ? stages[static_cast<std::size_t>(n)]
                                    : profile::DpiStage{};
    Json::Value stage;
    stage["stage"] = n;
    // StageDPIX is a step index; shownValue turns it into DPI for display, and the raw index is
    // kept as "index".
    stage["dpi"] = mouse.sensitivityScale().shownValue(s.StageDPIX);
    stage["index"] = s.StageDPIX;
    stage["enabled"] = s.StageActive != 0;
    // "active" compares with the profile's active stage number, which is separate from "enabled".
    stage["active"] = mouse.profileData().activeStage() == n;
    stage["colour"] = hexColour(s.StageColorR, s.StageColorG, s.StageColorB);
    return stage;
}

std::string stageLine(const Json::Value& s) {
    // '*' marks the active stage. The fields come from a stageJson object, so text and JSON show
    // the same values.
    return format("%c stage %d  %6d DPI  (step %d)  %-3s  %s\n", s["active"].asBool() ? '*' : ' ',
                  s["stage"].asInt(), s["dpi"].asInt(), s["index"].asInt(),
                  s["enabled"].asBool() ? "on" : "off", s["colour"].asCString());
}

// Always prints kStageCount stages, even if the profile stores fewer; missing ones appear with
// default values.
Output showStages(const Invocation& inv, ControlTarget& target, CKorvaneMouseDevice& mouse) {
    Json::Value json;
    json["profile"] = profileName(target, mouse);
    json["activeStage"] = mouse.profileData().activeStage();
    const auto scale = mouse.sensitivityScale();
    json["lowest"] = scale.shownValue(0);
    json["highest"] = scale.shownValue(scale.stepCount);
    std::string text = "Sensitivity stages of profile \"" + json["profile"].asString() + "\" (" +
                       std::to_string(scale.shownValue(0)) + " to " +
                       std::to_string(scale.shownValue(scale.stepCount)) + " DPI):\n";
    for (int n = 0; n < kStageCount; ++n) {
        Json::Value stage = stageJson(mouse, n);
        text += stageLine(stage);
        json["stages"].append(stage);
    }
    return Output{kExitOk, inv.json ? jsonText(json) : text, ""};
}

// The stage is read back after the change. JSON adds the result name, and text puts the optional
// note above the stage line.
Output stageChanged(const Invocation& inv, CKorvaneMouseDevice& mouse, int stage, int result,
                    const std::string& note = {}) {
    const Json::Value json = stageJson(mouse, stage);
    Json::Value out = json;
    out["result"] = drivers::resultName(result);
    return written(mouse, result,
                   Output{kExitOk, inv.json ? jsonText(out) : note + stageLine(json), ""});
}

// With no arguments, shows the stages. Otherwise "set", "active", "enable" and "disable", each
// validated before the mouse is looked up. The exception is the DPI range check, which needs the
// mouse's scale.
Output runDpi(const Invocation& inv, ControlTarget& target) {
    Output error;
    Args args(inv.words);
    args = args.subspan(1);
    if (args.empty()) {
        CKorvaneMouseDevice* mouse = mouseFor(target, error);
        return mouse != nullptr ? showStages(inv, target, *mouse) : error;
    }
    const std::string& action = args[0];
    if (action == "set") {
        auto options = splitOptions(args.subspan(1), {"index"}, error);
        if (!options) {
            return error;
        }
        const bool byIndex = options->values.count("index") != 0;
        // "set STAGE DPI" has two positionals and "set STAGE --index I" one. Giving both a DPI and
        // --index is a usage error.
        const std::size_t wanted = byIndex ? 1 : 2;
        if (options->positional.size() != wanted) {
            return usageError(byIndex ? "dpi set STAGE --index I takes one stage"
                                      : "dpi set needs a stage and a value: dpi set STAGE DPI");
        }
        const std::optional<int> stage = stageArgument(options->positional[0], error);
        if (!stage) {
            return error;
        }
        // With --index, its value is the number checked. Otherwise the second positional is.
        const std::string& valueText = byIndex ? options->values["index"] : options->positional[1];
        const std::optional<int> value = number(valueText);
        if (!value || *value < 0) {
            return usageError("'" + valueText + "' is not a " + (byIndex ? "step number" : "DPI value"));
        }
        CKorvaneMouseDevice* mouse = mouseFor(target, error);
        if (mouse == nullptr) {
            return error;
        }
        const auto scale = mouse->sensitivityScale();
        // A scale whose step is 0 means no sensitivity range is known, so no DPI can be turned
        // into an index.
        if (scale.step == 0) {
            return deviceError("the mouse did not say its sensitivity range");
        }
        int index = *value;
        std::string note;
        if (byIndex) {
            // Steps run from 0 to stepCount inclusive, so stepCount itself is accepted.
            if (index > scale.stepCount) {
                return usageError("step " + valueText + " is beyond the mouse's last step " +
                                  std::to_string(scale.stepCount));
            }
        } else {
            const int lowest = scale.shownValue(0);
            const int highest = scale.shownValue(scale.stepCount);
            if (*value < lowest || *value > highest) {
                return usageError(valueText + " DPI is outside the mouse's range, " +
                                  std::to_string(lowest) + " to " + std::to_string(highest));
            }
            // indexForValue picks a step, per the help text the nearest at or below the value. If
            // the step's DPI differs from the request, a note says which value was used.
            index = scale.indexForValue(*value);
            if (scale.shownValue(index) != *value) {
                note = "The mouse has no step at " + valueText + " DPI: the nearest below is " +
                       std::to_string(scale.shownValue(index)) + ".\n";
            }
        }
        // The setter's result goes through stageChanged, which reports the stage as stored after
        // the call.
        return stageChanged(inv, *mouse, *stage, target.setStageIndex(*mouse, *stage, index), note);
    }
    if (action == "active" || action == "enable" || action == "disable") {
        if (args.size() != 2) {
            return usageError("dpi " + action + " takes one stage");
        }
        const std::optional<int> stage = stageArgument(args[1], error);
        if (!stage) {
            return error;
        }
        CKorvaneMouseDevice* mouse = mouseFor(target, error);
        if (mouse == nullptr) {
            return error;
        }
        if (action == "active") {
            return stageChanged(inv, *mouse, *stage, target.setActiveStage(*mouse, *stage));
        }
        // Enabling has no restriction. Disabling refuses the active stage and the only enabled
        // stage.
        const bool on = action == "enable";
        if (!on) {
            const auto& stages = mouse->profileData().dpiStages();
            // Counts enabled stages among the first kStageCount entries only.
            const int enabled = static_cast<int>(
                std::count_if(stages.begin(), stages.begin() + std::min<std::size_t>(stages.size(), kStageCount),
                              [](const profile::DpiStage& s) { return s.StageActive != 0; }));
            if (mouse->profileData().activeStage() == *stage) {
                return usageError("stage " + args[1] + " is the active stage and stays on");
            }
            // The last-enabled rule applies only when the stage is on now. Disabling a stage that
            // is already off goes through even if only one stage is enabled.
            const bool isOn = static_cast<std::size_t>(*stage) < stages.size() &&
                              stages[static_cast<std::size_t>(*stage)].StageActive != 0;
            if (isOn && enabled <= 1) {
                return usageError("stage " + args[1] + " is the last stage switched on");
            }
        }
        return stageChanged(inv, *mouse, *stage, target.setStageEnabled(*mouse, *stage, on));
    }
    return usageError("dpi does not know '" + action + "': set, active, enable or disable");
}

// ---------------------------------------------------------------------------
// rate

Output runRate(const Invocation& inv, ControlTarget& target) {
    // Accepts "rate" or "rate set HZ", with --device choosing mouse (the default) or keyboard.
    Output error;
    auto options = splitOptions(Args(inv.words).subspan(1), {"device"}, error);
    if (!options) {
        return error;
    }
    const std::vector<std::string>& p = options->positional;
    // Either no positionals, or exactly "set HZ".
    if (!p.empty() && !(p.size() == 2 && p[0] == "set")) {
        return usageError("rate takes nothing or: rate set HZ");
    }
    const std::string deviceName = options->values.count("device") ? options->values["device"] : "mouse";
    const std::optional<device::DeviceFamily> family = familyNamed(deviceName);
    const bool keyboard = family == device::DeviceFamily::Keyboard;
    // An unknown device name passes this check, so deviceFor reports it later as not a device.
    if (family && !keyboard && family != device::DeviceFamily::Mouse) {
        return usageError("only the mouse and the keyboard have a report rate");
    }
    // The keyboard and the mouse have their own rate tables. The device stores an index into the
    // table, not Hz.
    const std::span<const int> rates =
        keyboard ? std::span<const int>(devices::keyboard::kReportRatesHz)
                 : std::span<const int>(devices::mouse::kReportRatesHz);
    std::optional<int> rate;
    if (p.size() == 2) {
        const std::optional<int> hz = number(p[1]);
        // Maps Hz to its table index; a non-number never matches. Example: for the mouse, "1000"
        // gives the index of 1000 in kReportRatesHz.
        for (std::size_t i = 0; hz && i < rates.size(); ++i) {
            if (rates[i] == *hz) {
                rate = static_cast<int>(i);
            }
        }
        if (!rate) {
            std::string list;
            for (std::size_t i = 0; i < rates.size(); ++i) {
                // Builds a list like "125, 250, 500 or 1000": a comma between items, "or" before
                // the last.
                list += (i == 0 ? "" : i + 1 == rates.size() ? " or " : ", ") + std::to_string(rates[i]);
            }
            return usageError("'" + p[1] + "' is not a report rate of the " + deviceName + ": " + list);
        }
    }
    CKorvaneUSBDevice* device = deviceFor(target, deviceName, error);
    if (device == nullptr) {
        return error;
    }
    int result = device::result::kDone;
    int index = 0;
    // The device's own type decides which setter and which stored index field are used.
    if (auto* kb = dynamic_cast<devices::CKorvaneKeyboardDevice*>(device)) {
        if (rate) {
            result = target.setReportRate(*kb, *rate);
        }
        index = kb->switches().PollingRate;
    } else if (auto* mouse = dynamic_cast<CKorvaneMouseDevice*>(device)) {
        if (rate) {
            result = target.setReportRate(*mouse, *rate);
        }
        index = mouse->pointerSettings().ReportRate;
    }
    // A stored index outside the table is shown as the table's first rate, not read out of range.
    if (index < 0 || static_cast<std::size_t>(index) >= rates.size()) {
        index = 0;
    }
    const int hz = rates[static_cast<std::size_t>(index)];
    Json::Value json;
    json["hz"] = hz;
    if (rate) {
        json["result"] = drivers::resultName(result);
    }
    // The rate shown is the one stored after any change; without "set", result stays kDone.
    return written(*device, result,
                   Output{kExitOk, inv.json ? jsonText(json) : format("Report rate: %d Hz\n", hz), ""});
}

// ---------------------------------------------------------------------------
// switches

struct SwitchWord {
    // The word used on the command line and as the JSON key.
    const char* word;
    devices::KeyboardSwitch which;
    // Left column of the text output.
    const char* label;
};
constexpr SwitchWord kSwitchWords[] = {
    {"winlock", devices::KeyboardSwitch::WinLock, "Windows key locked"},
    {"wasd", devices::KeyboardSwitch::W, "WASD and arrows swapped"},
    {"6key", devices::KeyboardSwitch::SixKey, "6-key rollover"},
};

// Reads one switch's flag from the keyboard's stored system record; nonzero means on.
bool switchOn(const profile::SystemStagesRecord& s, devices::KeyboardSwitch which) {
    switch (which) {
        case devices::KeyboardSwitch::WinLock: return s.WinFlag != 0;
        case devices::KeyboardSwitch::W: return s.WFlag != 0;
        case devices::KeyboardSwitch::SixKey: return s.Key6Flag != 0;
    }
    return false;
}

Output runSwitches(const Invocation& inv, ControlTarget& target) {
    Output error;
    auto options = splitOptions(Args(inv.words).subspan(1), {"device"}, error);
    if (!options) {
        return error;
    }
    // Only "keyboard" is allowed for --device; the switches always go to the keyboard.
    if (options->values.count("device") && options->values["device"] != "keyboard") {
        return usageError("only the keyboard has these switches");
    }
    const std::vector<std::string>& p = options->positional;
    // Positionals come in pairs. An empty list shows the switches without changing any.
    if (p.size() % 2 != 0) {
        return usageError("switches takes pairs: winlock|wasd|6key on|off");
    }
    std::vector<std::pair<devices::KeyboardSwitch, bool>> changes;
    // Every pair is checked before the keyboard is looked up, so a bad later pair leaves earlier
    // ones unapplied.
    for (std::size_t i = 0; i < p.size(); i += 2) {
        const auto* w = std::find_if(std::begin(kSwitchWords), std::end(kSwitchWords),
                                     [&](const SwitchWord& s) { return p[i] == s.word; });
        if (w == std::end(kSwitchWords)) {
            return usageError("'" + p[i] + "' is not a switch: winlock, wasd or 6key");
        }
        if (p[i + 1] != "on" && p[i + 1] != "off") {
            return usageError(p[i] + " takes on or off, not '" + p[i + 1] + "'");
        }
        changes.emplace_back(w->which, p[i + 1] == "on");
    }
    auto* keyboard = dynamic_cast<devices::CKorvaneKeyboardDevice*>(deviceFor(target, "keyboard", error));
    if (keyboard == nullptr) {
        return error;
    }
    int result = device::result::kDone;
    // All changes are sent even after a failure. The first non-kDone result is the one reported.
    for (const auto& [which, on] : changes) {
        const int r = target.setSwitch(*keyboard, which, on);
        if (result == device::result::kDone) {
            result = r;
        }
    }
    // Shows all three switches as stored after the changes.
    const profile::SystemStagesRecord s = keyboard->switches();
    Json::Value json;
    std::string text;
    for (const SwitchWord& w : kSwitchWords) {
        json[w.word] = switchOn(s, w.which);
        text += format("%-26s %s\n", w.label, switchOn(s, w.which) ? "on" : "off");
    }
    if (!changes.empty()) {
        json["result"] = drivers::resultName(result);
    }
    return written(*keyboard, result, Output{kExitOk, inv.json ? jsonText(json) : text, ""});
}

// ---------------------------------------------------------------------------
// key

const std::vector<profile::KeyListEntry>* keyListOf(CKorvaneUSBDevice& device) {
    // Keyboards and mice each keep their key list. Other families have none, which runKey reports
    // as no keys to set.
    if (auto* kb = dynamic_cast<devices::CKorvaneKeyboardDevice*>(&device)) {
        return &kb->keyList();
    }
    if (auto* mouse = dynamic_cast<CKorvaneMouseDevice*>(&device)) {
        return &mouse->keyList();
    }
    return nullptr;
}

// The key list has a place for every key the family may have: a keyboard's own layout says
// which it has; a place without a default function is no key.
bool isKey(CKorvaneUSBDevice& device, std::size_t position) {
    // A position whose default assignment equals an empty KeyAssignment is not a key.
    const std::vector<profile::KeyListEntry>* list = keyListOf(device);
    if (list == nullptr || position >= list->size() ||
        (*list)[position].defaultAssignment == keys::KeyAssignment{}) {
        return false;
    }
    // On a keyboard, the layout must also have a key at that position (not kNoKey).
    if (auto* kb = dynamic_cast<devices::CKorvaneKeyboardDevice*>(&device)) {
        const auto& keys = kb->layout().keys;
        return position < keys.size() && keys[position] != drivers::keyboard::kNoKey;
    }
    return true;
}

std::string functionName(const KeyNames& names, const std::vector<keys::MacroInfo>& macros,
                         const keys::KeyAssignment& a) {
    if (keys::isMacroAssignment(a)) {
        // A macro index past the macro list shows as "#N". A repeat assignment adds its count,
        // e.g. macro "Fire", 3 times.
        const std::string name = a.first < macros.size() ? macros[a.first].name : "#" + std::to_string(a.first);
        return "macro \"" + name + "\"" +
               (a.type == keys::type::kMacroRepeat ? format(", %d times", a.second) : "");
    }
    return names.nameOf(a);
}

// "key" is the name of the key's default function, which serves as its own name. "function" is
// what it does now.
Json::Value keyJson(const KeyNames& names, const std::vector<keys::MacroInfo>& macros,
                    std::size_t position, const profile::KeyListEntry& e) {
    Json::Value k;
    k["position"] = static_cast<int>(position);
    k["key"] = names.nameOf(e.defaultAssignment);
    k["function"] = functionName(names, macros, e.assignment);
    // Changed when the current assignment differs from the factory default.
    k["changed"] = !(e.assignment == e.defaultAssignment);
    return k;
}

// '*' marks changed keys, then the position and the key name, left-aligned in 14 columns.
std::string keyLine(const Json::Value& k) {
    return format("%c %3d  %-14s %s\n", k["changed"].asBool() ? '*' : ' ', k["position"].asInt(),
                  k["key"].asCString(), k["function"].asCString());
}

// Handles list, show, set and default for the mouse (the default) or keyboard. The word count and
// the options are checked first, then the device, then the key and function names. Only then is
// the assignment sent through assignKey.
Output runKey(const Invocation& inv, ControlTarget& target) {
    Output error;
    auto options = splitOptions(Args(inv.words).subspan(1), {"device", "macro", "repeat"}, error);
    if (!options) {
        return error;
    }
    auto& v = options->values;
    const std::vector<std::string>& p = options->positional;
    // No positional words means "list".
    const std::string action = p.empty() ? "list" : p[0];
    if (action != "list" && action != "show" && action != "set" && action != "default") {
        return usageError("key does not know '" + action + "': list, show, set or default");
    }
    const bool byMacro = v.count("macro") != 0;
    // Words expected including the action: list 1, show 2, default 2, set with --macro 2, set with
    // a function 3. Example: "key set A Ctrl+C" has 3, "key set A --macro Fire" has 2.
    const std::size_t wanted = action == "list" ? 1 : action == "set" && !byMacro ? 3 : 2;
    // An empty positional list counts as one word, the implied "list".
    if (std::max<std::size_t>(p.size(), 1) != wanted) {
        return usageError(action == "list"  ? "key list takes nothing more"
                          : action == "set" ? "key set takes a key and a function (or --macro NAME)"
                                            : "key " + action + " takes one key");
    }
    if ((byMacro || v.count("repeat")) && action != "set") {
        return usageError("--macro and --repeat go with 'key set'");
    }
    std::optional<int> repeat;
    if (v.count("repeat")) {
        repeat = number(v["repeat"]);
        // --repeat needs --macro and a number 1 to 255. It makes an assignment that plays the
        // macro that many times.
        if (!byMacro || !repeat || *repeat < 1 || *repeat > 255) {
            return usageError("--repeat takes 1 to 255 and goes with --macro");
        }
    }
    const std::string deviceName = v.count("device") ? v["device"] : "mouse";
    const std::optional<device::DeviceFamily> family = familyNamed(deviceName);
    // An unknown device name passes here and is reported by deviceFor.
    if (family && family != device::DeviceFamily::Mouse && family != device::DeviceFamily::Keyboard) {
        return usageError("only the mouse and the keyboard have keys to set");
    }
    CKorvaneUSBDevice* device = deviceFor(target, deviceName, error);
    if (device == nullptr) {
        return error;
    }
    const std::vector<profile::KeyListEntry>* list = keyListOf(*device);
    if (list == nullptr) {
        return usageError("the " + deviceName + " has no keys to set");
    }
    // Key names come from the skin folder. Macro names come from the device's data folder and are
    // indexed by their position in that list.
    const KeyNames names(target.skinFolder());
    const std::vector<keys::MacroInfo> macros = keys::readMacroList(device->deviceDataFolder());
    if (action == "list") {
        Json::Value json(Json::arrayValue);
        std::string text;
        for (std::size_t j = 0; j < list->size(); ++j) {
            if (isKey(*device, j)) {
                const Json::Value k = keyJson(names, macros, j, (*list)[j]);
                json.append(k);
                text += keyLine(k);
            }
        }
        return Output{kExitOk, inv.json ? jsonText(json) : text, ""};
    }
    // KEY may be a name or a position number; it must also be a real key by isKey.
    const std::optional<std::size_t> position = names.position(*list, p[1]);
    if (!position || !isKey(*device, *position)) {
        return usageError("the " + deviceName + " has no key '" + p[1] + "' (see: korvanectl key list" +
                          (deviceName == "mouse" ? "" : " --device " + deviceName) + ")");
    }
    if (action == "show") {
        const Json::Value k = keyJson(names, macros, *position, (*list)[*position]);
        return Output{kExitOk, inv.json ? jsonText(k) : keyLine(k), ""};
    }
    // "default" sends the factory assignment as it stands. "set" replaces it below.
    keys::KeyAssignment assignment = (*list)[*position].defaultAssignment;
    if (byMacro) {
        const auto found = std::find_if(macros.begin(), macros.end(), [&](const keys::MacroInfo& m) {
            return m.name == v["macro"];
        });
        if (found == macros.end()) {
            return usageError("there is no macro called '" + v["macro"] + "'");
        }
        // The macro is encoded by its index in the macro list. The repeat run mode and count are
        // used only with --repeat.
        assignment = keys::encodeMacro(static_cast<int>(found - macros.begin()),
                                       repeat ? keys::kRunModeRepeat : 0, repeat.value_or(0));
    } else if (action == "set") {
        const bool mouse = device::familyOf(device->kind()) == device::DeviceFamily::Mouse;
        // The mouse flag tells names.function which functions fit the family.
        const std::optional<keys::KeyAssignment> function = names.function(p[2], mouse);
        if (!function) {
            return usageError("'" + p[2] + "' is not a function the " + deviceName +
                              " can give a key: a key (B, Ctrl+C), a mouse button, a media or "
                              "system key");
        }
        assignment = *function;
    }
    const ControlTarget::KeyAssigned done = target.assignKey(*device, *position, assignment);
    // The key list is fetched again after assignKey, so the output shows the stored assignment.
    const Json::Value k = keyJson(names, macros, *position, (*keyListOf(*device))[*position]);
    // A positive macros count is how many units the macros exceed the device's memory, and it is
    // reported as its own error.
    if (done.macros > 0) {
        return deviceError("the macros do not fit into the " + deviceName + "'s memory (" +
                           std::to_string(done.macros) + " units too many)");
    }
    // Key write failure comes first. Any other nonzero macros value (not positive, given the check
    // above) counts as kWriteFailed.
    const int result = done.keys != device::result::kDone ? done.keys
                       : done.macros != 0               ? device::result::kWriteFailed
                                                        : device::result::kDone;
    Json::Value json = k;
    json["result"] = drivers::resultName(result);
    return written(*device, result, Output{kExitOk, inv.json ? jsonText(json) : keyLine(k), ""});
}

// ---------------------------------------------------------------------------
// light

Json::Value lightJson(const CKorvaneUSBDevice& device, const lighting::LightEffect& e) {
    const std::vector<std::string> names = lightModeNames(device);
    Json::Value json;
    // SelectItem indexes the mode names; a value past the list is shown as its number.
    json["mode"] = e.SelectItem < names.size() ? names[e.SelectItem] : std::to_string(e.SelectItem);
    json["modeNumber"] = e.SelectItem;
    json["brightness"] = e.Light;
    json["speed"] = e.Speed;
    // Fx nonzero is shown as "left", zero as "right"; runLight writes it the same way.
    json["direction"] = e.Fx != 0 ? "left" : "right";
    json["multicolour"] = e.MultiColor != 0;
    json["colour"] = hexColour(e.Red, e.Green, e.Blue);
    return json;
}

// In multicolour mode the colour is not printed, since "all colours" replaces it.
std::string lightText(const Json::Value& j) {
    return format("Mode %s, brightness %d of 5, speed %d of 4, direction %s, %s\n",
                  j["mode"].asCString(), j["brightness"].asInt(), j["speed"].asInt(),
                  j["direction"].asCString(),
                  j["multicolour"].asBool() ? "all colours"
                                            : ("colour " + j["colour"].asString()).c_str());
}

// No option gives nullopt with `error` untouched. A value that is not a number gives nullopt with
// `error` set.
std::optional<int> boundedArgument(const std::map<std::string, std::string>& values,
                                   const std::string& name, int highest, Output& error) {
    auto it = values.find(name);
    if (it == values.end()) {
        return std::nullopt;
    }
    const std::optional<int> value = number(it->second);
    if (!value || *value < 0 || *value > highest) {
        error = usageError("--" + name + " takes 0 to " + std::to_string(highest) + ", not '" +
                           it->second + "'");
    }
    return value;
}

// RRGGBB (with or without '#') into the record's colour.
bool setColour(lighting::LightEffect& e, const std::string& text, Output& error) {
    // One leading '#' is dropped. Exactly six hex digits must remain.
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    unsigned value = 0;
    // Base 16 from_chars takes no "0x" prefix: "0x12ab" stops at 'x' and fails the end check.
    auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (hex.size() != 6 || ec != std::errc() || ptr != hex.data() + hex.size()) {
        error = usageError("'" + text + "' is not a colour: RRGGBB in hexadecimal");
        return false;
    }
    // Example: "#ff8000" is 0xff8000, giving red 0xff, green 0x80, blue 0x00.
    e.Red = static_cast<uint8_t>(value >> 16);
    e.Green = static_cast<uint8_t>(value >> 8);
    e.Blue = static_cast<uint8_t>(value);
    return true;
}

// One key's light in the keyboard's custom mode: the lighting takes the colour (as the panel's
// colour choice), then the key's light takes it (as a click on the light).
Output runLightKey(const Invocation& inv, ControlTarget& target, Options& options) {
    auto& v = options.values;
    const std::vector<std::string>& p = options.positional;
    // "--color" is accepted as another spelling; when both are given, --colour wins.
    const std::string colourText = v.count("colour") ? v["colour"] : v.count("color") ? v["color"] : "";
    if (p.size() != 1 || colourText.empty()) {
        return usageError("light key takes one key and --colour RRGGBB");
    }
    // Only colour and device options may accompany "light key"; mode, speed and the rest are
    // refused.
    for (const auto& [name, value] : v) {
        if (name != "colour" && name != "color" && name != "device") {
            return usageError("light key takes only --colour (and --device keyboard)");
        }
    }
    if (v.count("device") && v["device"] != "keyboard") {
        return usageError("only the keyboard has a colour per key");
    }
    Output error;
    auto* keyboard = dynamic_cast<devices::CKorvaneKeyboardDevice*>(deviceFor(target, "keyboard", error));
    if (keyboard == nullptr) {
        return error;
    }
    // Starts from the keyboard's current effect, so only the colour changes.
    lighting::LightEffect e = lighting::unpackLightEffect(keyboard->GetLightEffect());
    if (!setColour(e, colourText, error)) {
        return error;
    }
    if (e.SelectItem != devices::keyboard::kCustomMode) {
        // Loads the light lists only to name the custom mode in the message, falling back to its
        // number.
        keyboard->LoadLightLists();
        const std::vector<std::string> modes = lightModeNames(*keyboard);
        const std::string custom = devices::keyboard::kCustomMode < static_cast<int>(modes.size())
                                       ? modes[devices::keyboard::kCustomMode]
                                       : std::to_string(devices::keyboard::kCustomMode);
        return deviceError("the keyboard's lighting is not in its custom mode (korvanectl light set "
                           "--device keyboard --mode " + custom + ")");
    }
    const KeyNames names(target.skinFolder());
    // KEY is looked up as in "key", in the keyboard's key list.
    const std::optional<std::size_t> position = names.position(keyboard->keyList(), p[0]);
    if (!position || !isKey(*keyboard, *position)) {
        return usageError("the keyboard has no key '" + p[0] +
                          "' (see: korvanectl key list --device keyboard)");
    }
    // The panel colour is set first, then the key takes it. Both calls are made, and the first
    // non-kDone result is reported.
    int result = target.setLighting(*keyboard, e);
    const int colour = target.setCustomKeyColour(*keyboard, static_cast<int>(*position));
    if (result == device::result::kDone) {
        result = colour;
    }
    Json::Value json;
    json["position"] = static_cast<int>(*position);
    json["key"] = names.nameOf(keyboard->keyList()[*position].defaultAssignment);
    json["colour"] = hexColour(e.Red, e.Green, e.Blue);
    json["result"] = drivers::resultName(result);
    const std::string text = format("%s: %s\n", json["key"].asCString(), json["colour"].asCString());
    return written(*keyboard, result, Output{kExitOk, inv.json ? jsonText(json) : text, ""});
}

// Shows, lists modes or changes the lighting of the mouse (or the --device). "light key" is handed
// to runLightKey with the options already split.
Output runLight(const Invocation& inv, ControlTarget& target) {
    Output error;
    Args args(inv.words);
    args = args.subspan(1);
    // The first word is the action unless it is an option, so "light --device keyboard" shows the
    // keyboard's lighting.
    std::string action = args.empty() || args[0].rfind("--", 0) == 0 ? "" : args[0];
    auto options = splitOptions(args.subspan(action.empty() ? 0 : 1),
                                {"mode", "colour", "color", "brightness", "speed", "direction",
                                 "multicolour", "device"},
                                error);
    if (!options) {
        return error;
    }
    // Handled before the positional check, since runLightKey reads its key from the positionals.
    if (action == "key") {
        return runLightKey(inv, target, *options);
    }
    if (!options->positional.empty()) {
        return usageError("light does not take '" + options->positional.front() + "'");
    }
    auto& v = options->values;
    // Without an action only --device may be given; any other option needs "set".
    if (action.empty() && v.size() > (v.count("device") ? 1u : 0u)) {
        return usageError("changes go with 'light set'");
    }
    if (!action.empty() && action != "set" && action != "modes") {
        return usageError("light does not know '" + action + "': modes, set or key");
    }
    CKorvaneUSBDevice* device = deviceFor(target, v.count("device") ? v["device"] : "mouse", error);
    if (device == nullptr) {
        return error;
    }
    // The lists are loaded before lightModeNames, which reads them.
    device->LoadLightLists();
    const std::vector<std::string> names = lightModeNames(*device);
    if (action == "modes") {
        Json::Value json(Json::arrayValue);
        std::string text;
        for (std::size_t i = 0; i < names.size(); ++i) {
            json.append(names[i]);
            text += format("%2zu  %s\n", i, names[i].c_str());
        }
        return Output{kExitOk, inv.json ? jsonText(json) : text, ""};
    }
    // The stored effect is unpacked and only the options given change it.
    lighting::LightEffect e = lighting::unpackLightEffect(device->GetLightEffect());
    if (action.empty()) {
        const Json::Value json = lightJson(*device, e);
        return Output{kExitOk, inv.json ? jsonText(json) : lightText(json), ""};
    }
    // "light set" with nothing but --device is a usage error.
    if (v.size() == (v.count("device") ? 1u : 0u)) {
        return usageError("light set needs something to change: --mode, --colour, --brightness, "
                          "--speed, --direction or --multicolour");
    }
    if (auto it = v.find("mode"); it != v.end()) {
        const auto found = std::find(names.begin(), names.end(), it->second);
        const std::optional<int> n = number(it->second);
        if (found != names.end()) {
            e.SelectItem = static_cast<uint8_t>(found - names.begin());
        } else if (n && *n >= 0 && static_cast<std::size_t>(*n) < names.size()) {
            e.SelectItem = static_cast<uint8_t>(*n);
        } else {
            return usageError("'" + it->second + "' is not a light mode of the " +
                              familyWord(*device) + " (see: korvanectl light modes)");
        }
    }
    const std::string colourText = v.count("colour") ? v["colour"] : v.count("color") ? v["color"] : "";
    if (!colourText.empty()) {
        if (!setColour(e, colourText, error)) {
            return error;
        }
        // A colour switches multicolour off. The --multicolour step comes after this one, so an
        // explicit "--multicolour on" still wins.
        e.MultiColor = 0;
    }
    if (auto b = boundedArgument(v, "brightness", 5, error)) {
        e.Light = static_cast<uint8_t>(*b);
    } else if (error.exitCode != kExitOk) {
        return error;
    }
    if (auto s = boundedArgument(v, "speed", 4, error)) {
        e.Speed = static_cast<uint8_t>(*s);
    } else if (error.exitCode != kExitOk) {
        return error;
    }
    if (auto it = v.find("direction"); it != v.end()) {
        if (it->second != "left" && it->second != "right") {
            return usageError("--direction takes left or right, not '" + it->second + "'");
        }
        e.Fx = it->second == "left" ? 1 : 0;
    }
    if (auto it = v.find("multicolour"); it != v.end()) {
        if (it->second != "on" && it->second != "off") {
            return usageError("--multicolour takes on or off, not '" + it->second + "'");
        }
        e.MultiColor = it->second == "on" ? 1 : 0;
    }
    const int result = target.setLighting(*device, e);
    // Output is read back from the device's stored effect after setLighting, not taken from the
    // local copy.
    Json::Value json = lightJson(*device, lighting::unpackLightEffect(device->GetLightEffect()));
    const std::string text = lightText(json);
    json["result"] = drivers::resultName(result);
    return written(*device, result, Output{kExitOk, inv.json ? jsonText(json) : text, ""});
}

// ---------------------------------------------------------------------------
// profile

const char* importProblem(profile::ImportResult r) {
    // Text for the import message. Imported gives an empty text, since runProfile only calls it on
    // failure.
    switch (r) {
        case profile::ImportResult::Imported: return "";
        case profile::ImportResult::NoList: return "there is no profile list";
        case profile::ImportResult::Unreadable: return "it cannot be read";
        case profile::ImportResult::TooLarge: return "it is too large for a profile";
        case profile::ImportResult::Damaged: return "it is not JSON (damaged or not text)";
        case profile::ImportResult::NotAProfile: return "it is not a profile (no \"profilename\" and \"profileUUID\")";
        case profile::ImportResult::WriteFailed: return "the new profile could not be written";
    }
    return "it was refused";
}

// Text for the export message, likewise empty for success.
const char* exportProblem(profile::ExportResult r) {
    switch (r) {
        case profile::ExportResult::Exported: return "";
        case profile::ExportResult::NoProfile: return "no profile is selected";
        case profile::ExportResult::ProfileUnreadable: return "the selected profile's file is missing or damaged";
        case profile::ExportResult::WriteFailed: return "the file could not be written";
    }
    return "it failed";
}

// '*' marks the selected profile. Positions are list indices, the same numbers "profile select"
// accepts.
Output listProfiles(const Invocation& inv, ControlTarget& target, CKorvaneUSBDevice& device) {
    const std::vector<profile::ProfileEntry> entries = target.profiles(device);
    const int selected = target.selectedProfile(device);
    Json::Value json(Json::arrayValue);
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Json::Value e;
        e["position"] = static_cast<int>(i);
        e["name"] = entries[i].name;
        e["id"] = entries[i].uuid;
        e["selected"] = static_cast<int>(i) == selected;
        json.append(e);
        text += format("%c %2zu  %s\n", static_cast<int>(i) == selected ? '*' : ' ', i,
                       entries[i].name.c_str());
    }
    return Output{kExitOk, inv.json ? jsonText(json) : text, ""};
}

// Handles list (the default), select, export and import on the profiles of the mouse or the
// --device family. Export failures exit 1 and import failures exit 2.
Output runProfile(const Invocation& inv, ControlTarget& target) {
    Output error;
    Args args(inv.words);
    auto options = splitOptions(args.subspan(1), {"device"}, error);
    if (!options) {
        return error;
    }
    const std::vector<std::string>& p = options->positional;
    const std::string action = p.empty() ? "list" : p[0];
    const std::size_t wanted = action == "list" ? 1 : 2;
    if (action != "list" && action != "select" && action != "export" && action != "import") {
        return usageError("profile does not know '" + action + "': list, select, export or import");
    }
    // An empty positional list counts as one word, the implied "list". Every other action takes
    // one more word.
    if (std::max<std::size_t>(p.size(), 1) != wanted) {
        return usageError(action == "list" ? "profile list takes nothing more"
                                           : "profile " + action + " takes one " +
                                                 (action == "select" ? "name" : "file"));
    }
    const std::string deviceName = options->values.count("device") ? options->values["device"] : "mouse";
    CKorvaneUSBDevice* device = deviceFor(target, deviceName, error);
    if (device == nullptr) {
        return error;
    }
    if (action == "list") {
        return listProfiles(inv, target, *device);
    }
    if (action == "select") {
        const std::vector<profile::ProfileEntry> entries = target.profiles(*device);
        int position = -1;
        // Takes the first profile whose name profileNamesEqual matches.
        for (std::size_t i = 0; i < entries.size() && position < 0; ++i) {
            if (profile::profileNamesEqual(entries[i].name, p[1])) {
                position = static_cast<int>(i);
            }
        }
        // Position is tried only when no name matches, so a profile named "2" wins over position
        // 2.
        if (position < 0) {
            const std::optional<int> n = number(p[1]);
            if (n && *n >= 0 && static_cast<std::size_t>(*n) < entries.size()) {
                position = *n;
            }
        }
        if (position < 0) {
            return usageError("no profile is called '" + p[1] + "' (see: korvanectl profile list)");
        }
        // The list is printed after the selection so it shows the new '*'.
        const CKorvaneUSBDevice::ProfileApplied applied = target.selectProfile(*device, position);
        Output out = listProfiles(inv, target, *device);
        // A positive macros count means the profile's macros are that many units too large, and
        // gets its own error.
        if (applied.macros > 0) {
            return deviceError("the profile's macros do not fit into the " + deviceName +
                               "'s memory (" + std::to_string(applied.macros) + " units too many)");
        }
        // Settings failure takes precedence, then keys. Any other nonzero macros value counts as
        // kWriteFailed.
        const int result = applied.settings != device::result::kDone ? applied.settings
                           : applied.keys != device::result::kDone   ? applied.keys
                           : applied.macros != 0                      ? device::result::kWriteFailed
                                                                      : device::result::kDone;
        return written(*device, result, out);
    }
    const std::filesystem::path file(p[1]);
    if (action == "export") {
        const profile::ExportResult r = target.exportProfile(*device, file);
        if (r != profile::ExportResult::Exported) {
            // Export failures use exit code 1, with the reason from exportProblem.
            return Output{kExitDevice, "", "korvanectl: cannot export to " + p[1] + ": " + exportProblem(r) + "\n"};
        }
        return Output{kExitOk, inv.json ? jsonText(Json::Value(p[1])) : "Exported to " + p[1] + "\n", ""};
    }
    const profile::ImportResult r = target.importProfile(*device, file);
    if (r != profile::ImportResult::Imported) {
        // Import failures use the usage exit code 2.
        return usageError("cannot import " + p[1] + ": " + importProblem(r));
    }
    return listProfiles(inv, target, *device);
}

}  // namespace

// The options block, one synopsis per kCommands entry in table order, then the exit codes.
std::string usageText() {
    std::string text =
        "usage: korvanectl [OPTIONS] COMMAND [ARGUMENTS]\n"
        "\n"
        "Options:\n"
        "  --json              machine-readable output (JSON)\n"
        "  --simulate=LIST     act on simulated devices (comma-separated: mouse,\n"
        "                      mouse-receiver, keyboard, keyboard-receiver, pad, headset)\n"
        "  --sim-state FILE    with --simulate: the simulated devices' memory is read from\n"
        "                      FILE at start and written back at the end\n"
        "  --hid-trace FILE    every HID report into FILE\n"
        "  --verbose, -v       diagnostic lines on standard error\n"
        "  --help, -h          this text; 'korvanectl COMMAND --help' for one command\n"
        "\n"
        "Commands:\n";
    for (const CommandInfo& c : kCommands) {
        text += format("  %s\n", c.synopsis);
    }
    text +=
        "\n"
        "When the Korvane window runs, the command goes to it and it acts as if the user had\n"
        "changed its page. Exit codes: 0 done, 1 the device refused, did not answer or is not\n"
        "connected, 2 the command line is wrong.\n";
    return text;
}

// An empty string for an unknown command.
std::string commandHelp(const std::string& command) {
    const CommandInfo* c = commandInfo(command);
    return c != nullptr ? std::string("usage: korvanectl [OPTIONS] ") + c->synopsis + "\n\n" + c->help
                        : std::string();
}

bool isCommand(const std::string& word) {
    return commandInfo(word) != nullptr;
}

// The prefix is stripped where present, and underscores become hyphens: "light_mode_a_b" gives
// "a-b". The order matches the light list, so an index here is a mode number.
std::vector<std::string> lightModeNames(const CKorvaneUSBDevice& device) {
    std::vector<std::string> names;
    for (const std::string& key : device.lightLists().modeNames) {
        std::string name = key.rfind(kModeKeyPrefix, 0) == 0 ? key.substr(kModeKeyPrefix.size()) : key;
        std::replace(name.begin(), name.end(), '_', '-');
        names.push_back(name);
    }
    return names;
}

// With no words, the usage text goes to stderr with exit 2. Otherwise the command word is checked
// against kCommands before anything else.
Output runCommand(const Invocation& inv, ControlTarget& target) {
    if (inv.words.empty()) {
        return Output{kExitUsage, "", "korvanectl: no command given\n" + usageText()};
    }
    const std::string& command = inv.words[0];
    if (!isCommand(command)) {
        return usageError("unknown command '" + command + "' (see: korvanectl --help)");
    }
    // --help or -h anywhere after the command wins over every other argument, even invalid ones.
    for (std::size_t i = 1; i < inv.words.size(); ++i) {
        if (inv.words[i] == "--help" || inv.words[i] == "-h") {
            return Output{kExitOk, commandHelp(command), ""};
        }
    }
    if (command == "list") {
        if (inv.words.size() != 1) {
            return usageError("list takes nothing more");
        }
        return runList(inv, target);
    }
    // Setup commands are refused here, with a message saying korvanectl runs them itself.
    if (isSetupCommand(command)) {
        return usageError(command + " is run by korvanectl itself, not by the window");
    }
    if (command == "info") return runInfo(inv, target);
    if (command == "dpi") return runDpi(inv, target);
    if (command == "rate") return runRate(inv, target);
    if (command == "switches") return runSwitches(inv, target);
    if (command == "key") return runKey(inv, target);
    if (command == "light") return runLight(inv, target);
    if (command == "sound") return runSound(inv, target);
    // Any command word not matched above, profile among them, is handled by runProfile.
    return runProfile(inv, target);
}

}  // namespace korvane::cli
