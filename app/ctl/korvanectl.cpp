// korvanectl: the command-line face of the device core, without a window and without Qt. When
// the window runs, the command line goes to it over the session bus and it acts as if the user
// had changed its page; otherwise korvanectl finds the devices itself, acts on them and ends.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_paths.h"
#include "cli/commands.h"
#include "cli/headless_session.h"
#include "cli/setup_commands.h"
#include "device/udev_rules.h"
#include "platform/autostart/autostart_entry.h"
#include "platform/audiochip/alsa_audio_chip.h"
#include "platform/audiochip/alsa_mixer.h"
#include "platform/audiochip/sim_audio_chip.h"
#include "platform/hid/hidraw_backend.h"
#include "platform/hid/sim_backend.h"
#include "platform/hid/wire_trace.h"
#include "platform/ipc/control_client.h"
#include "platform/ipc/instance_socket.h"
#include "platform/log/logger.h"
#include "sim/simulator.h"

namespace {

using namespace korvane;

// The window may be busy with a device for a while; a command waits this long for it.
constexpr std::chrono::seconds kWindowTimeout{20};

// The parsed command line: the program's own options as fields, and in words the command and its
// arguments in their order.
struct Options {
    // No value means real devices; any value, even the empty list that "--simulate=" gives,
    // selects the simulator.
    std::optional<std::vector<std::string>> simulate;
    std::string simState;
    std::string trace;
    bool json = false;
    bool verbose = false;
    bool help = false;
    std::vector<std::string> words;
};

// Splits at commas and drops empty items, so "a,,b," gives {"a","b"} and "" gives nothing. Using
// <= takes the text after the last comma; start then becomes size+1 and ends the loop.
std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string item(text.substr(start, comma - start));
        if (!item.empty()) out.push_back(item);
        start = comma + 1;
    }
    return out;
}

// The program's options may stand anywhere; every other word belongs to the command.
std::optional<Options> parse(int argc, char** argv, std::string& error) {
    Options o;
    // True whenever the word is this option, as name=value or as name followed by a separate word.
    // A trailing option with no value sets error and still returns true, so each caller checks
    // error right after.
    auto value = [&](int& i, std::string_view a, std::string_view name, std::string& out) {
        const std::string prefix = std::string(name) + "=";
        if (a.rfind(prefix, 0) == 0) {
            out = std::string(a.substr(prefix.size()));
            return true;
        }
        if (a != name) {
            return false;
        }
        if (i + 1 >= argc) {
            error = std::string(name) + " needs a value";
            out.clear();
            return true;
        }
        // Advancing i consumes the value, so it is not seen again as a command word.
        out = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::string text;
        if (value(i, a, "--simulate", text)) {
            if (!error.empty()) return std::nullopt;
            o.simulate = splitList(text);
        } else if (value(i, a, "--sim-state", o.simState) || value(i, a, "--hid-trace", o.trace)) {
            if (!error.empty()) return std::nullopt;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--verbose" || a == "-v") {
            o.verbose = true;
        } else if ((a == "--help" || a == "-h") && o.words.empty()) {
            o.help = true;
        } else {
            o.words.emplace_back(a);
        }
    }
    // Only the first word is checked: a leading dash there is an unknown option unless it names a
    // command, while later dashed words pass to the command as they are.
    if (!o.words.empty() && o.words[0].rfind("-", 0) == 0 && !cli::isCommand(o.words[0])) {
        error = "unknown option " + o.words[0];
        return std::nullopt;
    }
    if (!o.simState.empty() && !o.simulate) {
        error = "--sim-state goes with --simulate";
        return std::nullopt;
    }
    if (o.simulate) {
        // Every name must be a model the simulator knows; the error lists all known models,
        // comma-separated.
        const auto known = sim::Simulator::modelNames();
        for (const auto& name : *o.simulate) {
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                error = "'" + name + "' is not a simulated device (" + [&] {
                    std::string all;
                    for (const auto& k : known) all += (all.empty() ? "" : ", ") + k;
                    return all;
                }() + ")";
                return std::nullopt;
            }
        }
    }
    return o;
}

// Writes both texts, even empty ones, and returns the exit code so callers can return its result
// directly.
int print(const cli::Output& output) {
    std::fputs(output.out.c_str(), stdout);
    std::fputs(output.err.c_str(), stderr);
    return output.exitCode;
}

// The command line as the window receives it.
std::vector<std::string> forwarded(const Options& o) {
    // parse took --json out of words, so it is put back in front for the window to see.
    std::vector<std::string> words = o.words;
    if (o.json) {
        words.insert(words.begin(), "--json");
    }
    return words;
}

// Runs the command in the window when one runs. Nothing when none does.
std::optional<int> runInWindow(const Options& o) {
    ipc::Reply reply;
    std::string error;
    const ipc::LinkStatus status = ipc::callWindow(forwarded(o), reply, kWindowTimeout, &error);
    switch (status) {
        case ipc::LinkStatus::Answered:
            return print(cli::Output{reply.exitCode, reply.output, reply.errors});
        case ipc::LinkStatus::Failed:
            std::fprintf(stderr, "korvanectl: the Korvane window did not answer: %s\n", error.c_str());
            // Once the window was found, a failed answer is not followed by a local run; the
            // device exit code is returned instead.
            return cli::kExitDevice;
        case ipc::LinkStatus::NoBus:
        case ipc::LinkStatus::NoWindow:
            // No bus or no window: go on to the instance check below.
            break;
    }
    // Two programs on one device would take each other's answers: a window that cannot be
    // reached is not worked around.
    if (ipc::instanceListening(ipc::instanceSocketPath(app::kWindowTitle))) {
        std::fprintf(stderr,
                     "korvanectl: the Korvane window runs but cannot be reached over the session "
                     "bus (%s); close it, or start it with a session bus, and try again\n",
                     error.empty() ? ipc::toString(status) : error.c_str());
        return cli::kExitDevice;
    }
    // Empty: the caller opens the devices itself.
    return std::nullopt;
}

// A supported device this user may not open would otherwise look like no device at all.
void warnAboutDeniedDevices(const std::vector<std::string>& paths) {
    std::vector<std::string> nodes;
    for (const std::string& path : paths) {
        // Paths are cut at '#' so several interfaces of one node give one warning, in first-seen
        // order.
        const std::string node = path.substr(0, path.find('#'));
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) {
            nodes.push_back(node);
        }
    }
    for (const std::string& node : nodes) {
        std::fprintf(stderr, "korvanectl: no permission to open %s, a supported device\n", node.c_str());
    }
    // The install hint comes once, after all nodes, and only when at least one node was refused.
    if (!nodes.empty()) {
        std::fprintf(stderr,
                     "korvanectl: install the udev rules (they come with the Korvane package; by hand: "
                     "korvanectl udev-rules | sudo tee /etc/udev/rules.d/%s), then unplug the device "
                     "and plug it in again\n",
                     std::string(device::kUdevRulesFileName).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "korvanectl: %s\n", error.c_str());
        std::fputs(cli::usageText().c_str(), stderr);
        return cli::kExitUsage;
    }
    // Help is answered before logging, windows or devices are touched.
    if (options->help) {
        std::fputs(cli::usageText().c_str(), stdout);
        return cli::kExitOk;
    }
    if (options->verbose) {
        log::setEnabled(true);
    }
    const cli::Invocation invocation{options->words, options->json};
    // No words gives the full usage text, and an unknown first word gives a pointer to --help;
    // both end with the usage exit code.
    if (invocation.words.empty() || !cli::isCommand(invocation.words[0])) {
        return print(cli::Output{cli::kExitUsage, "",
                                 invocation.words.empty()
                                     ? "korvanectl: no command given\n" + cli::usageText()
                                     : "korvanectl: unknown command '" + invocation.words[0] +
                                           "' (see: korvanectl --help)\n"});
    }

    // Setting up the machine needs neither devices nor the window.
    if (cli::isSetupCommand(invocation.words[0])) {
        // The setup commands get the autostart folder and the window program's path; no backend is
        // made for them.
        return print(cli::runSetupCommand(
            invocation, cli::SetupContext{autostart::defaultFolder(), app::windowProgram()}));
    }

    // Simulated devices are this process's own: no window can share them.
    if (!options->simulate) {
        // A window that answered, failed, or runs but cannot be reached decides the exit code;
        // only when none runs does this process open the devices.
        if (auto code = runInWindow(*options)) {
            return *code;
        }
    }

    std::unique_ptr<hid::Backend> backend;
    std::unique_ptr<sim::Simulator> simulator;
    if (options->simulate) {
        // The simulator is built on the simulated backend before the pointer moves into backend;
        // moving a unique_ptr keeps the same object, so the simulator still works on it.
        auto sim = std::make_unique<hid::SimBackend>();
        simulator = std::make_unique<sim::Simulator>(sim::busFor(*sim));
        backend = std::move(sim);
        // Saved state is loaded before the named models are plugged in.
        if (!options->simState.empty() && !simulator->loadState(options->simState, &error)) {
            std::fprintf(stderr, "korvanectl: cannot read %s: %s\n", options->simState.c_str(),
                         error.c_str());
            return cli::kExitUsage;
        }
        for (const auto& name : *options->simulate) {
            if (!simulator->plug(name)) {
                std::fprintf(stderr, "korvanectl: cannot plug simulated device '%s'\n", name.c_str());
                return cli::kExitUsage;
            }
        }
    } else {
        backend = std::make_unique<hid::HidrawBackend>();
    }
    if (!options->trace.empty()) {
        // Shared with the backend until it is detached with setTrace(nullptr) at the end.
        auto trace = std::make_shared<hid::WireTrace>(options->trace);
        if (!trace->isOpen()) {
            std::fprintf(stderr, "korvanectl: cannot write %s: %s\n", options->trace.c_str(),
                         std::strerror(errno));
            return cli::kExitUsage;
        }
        backend->setTrace(trace);
    }

    // Without the shipped defaults a first profile would be made empty: refuse instead.
    const std::filesystem::path programFolder = app::programFolder();
    std::error_code ec;
    // Checked before any session starts, so this refusal leaves the devices untouched.
    if (!std::filesystem::is_directory(programFolder / "DefaultData", ec)) {
        std::fprintf(stderr,
                     "korvanectl: the program's data is not in %s (no DefaultData folder); set "
                     "KORVANE_DATA_DIR to the folder that holds it\n",
                     programFolder.c_str());
        return cli::kExitDevice;
    }
    // The headset's sound card: simulated beside simulated devices (kept in the state file with
    // them), otherwise the machine's through ALSA.
    std::shared_ptr<audiochip::SimAudioChip> simChip;
    if (simulator) {
        simChip = std::make_shared<audiochip::SimAudioChip>();
        // The chip's properties come from the "audio" entry of the simulator's extra state and are
        // written back there before the state is saved.
        simChip->restoreProperties(simulator->extraState()["audio"]);
    }
    int code = cli::kExitOk;
    {
        // The session lives in this block, so it is destroyed before the trace is detached and the
        // state is saved.
        cli::HeadlessSession session(*backend, devices::DevicePaths{programFolder, app::userFolder()});
        if (simChip) {
            // With simulation, every device gets the one shared simulated chip whatever its ids;
            // otherwise each call builds an ALSA chip for the vendor and product id it is given.
            session.setAudioChipSource([simChip](uint16_t, uint16_t) { return simChip; });
        } else {
            session.setAudioChipSource([](uint16_t vendorId, uint16_t productId) {
                return std::make_shared<audiochip::AlsaAudioChip>(
                    std::make_unique<audiochip::AlsaMixer>(), vendorId, productId);
            });
        }
        if (!session.connect(&error)) {
            std::fprintf(stderr, "korvanectl: %s\n", error.c_str());
            code = cli::kExitDevice;
        } else {
            // The warning about denied devices comes before the command runs, so it is shown even
            // when the command then finds no device.
            warnAboutDeniedDevices(session.deniedInterfaces());
            code = print(cli::runCommand(invocation, session));
        }
    }
    // Detached only after the session is gone, so the trace holds all of the session's traffic.
    backend->setTrace(nullptr);
    if (simChip) {
        Json::Value extra = simulator->extraState();
        extra["audio"] = simChip->savedProperties();
        simulator->setExtraState(extra);
    }
    // An unwritable state file turns success into the device exit code, but a failing code from
    // the command is kept.
    if (simulator && !options->simState.empty() && !simulator->saveState(options->simState)) {
        std::fprintf(stderr, "korvanectl: cannot write %s\n", options->simState.c_str());
        if (code == cli::kExitOk) {
            code = cli::kExitDevice;
        }
    }
    return code;
}
