/*
 * Turns the program's argument list into CompanionOptions or an error text. A single pass reads
 * each argument, taking the next argument as the value of --input and --source, or the part after
 * '=' in their joined form. It then checks how the options combine. The returned ParsedOptions
 * holds either the options with an empty error, or no options with the message. kCompanionUsage is
 * the help text for the same options.
 */
#include "companion/companion_options.h"

namespace korvane::companion {

const char* const kCompanionUsage =
    "usage: korvane-audio [--input FILE.wav [--once] [--fast]] [--source NAME] [--verbose]\n"
    "\n"
    "Sound analysis for the Korvane window's music lighting. Captures what the desktop plays\n"
    "(the default output's monitor, through PipeWire) and sends 50 analysis frames a second\n"
    "to the window that attached itself on the D-Bus session bus (org.korvane.AudioRecord).\n"
    "\n"
    "  --input FILE.wav  analyse this file (16/24/32-bit PCM or 32-bit float) instead of\n"
    "                    capturing; it plays in real time and loops\n"
    "  --once            play the file once, then send nothing more\n"
    "  --fast            with --input: make frames as fast as they can be sent, every frame\n"
    "                    still sent (for tests); plays once\n"
    "  --source NAME     capture this PipeWire node (node.name or object.serial) instead of\n"
    "                    the default output: a sink's monitor, or a microphone when named\n"
    "  --verbose         diagnostic lines on standard error (also KORVANE_DEBUG=1)\n"
    "  --help            this text\n";

ParsedOptions parseCompanionOptions(const std::vector<std::string>& arguments) {
    CompanionOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Takes the following argument as the value and moves i past it, and fails when there is
        // none or it is empty. Any other text is accepted, so in "--input --once" the text
        // "--once" becomes the file name.
        auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                return false;
            }
            into = arguments[++i];
            return true;
        };
        if (a == "--input") {
            if (!value(options.inputFile))
                return {std::nullopt, "--input needs a WAV file"};
        } else if (a.rfind("--input=", 0) == 0 && a.size() > 8) {
            options.inputFile = a.substr(8);
        } else if (a == "--source") {
            if (!value(options.source))
                return {std::nullopt, "--source needs a node name"};
        } else if (a.rfind("--source=", 0) == 0 && a.size() > 9) {
            options.source = a.substr(9);
        } else if (a == "--once") {
            options.once = true;
        } else if (a == "--fast") {
            options.fast = true;
        } else if (a == "--verbose" || a == "-v") {
            options.verbose = true;
        } else if (a == "--help" || a == "-h") {
            options.help = true;
        } else {
            return {std::nullopt, "unknown argument: " + a};
        }
    }
    // The combination checks run after the loop, so the order of the flags does not matter. --fast
    // turns on once before the --once check below, and since --fast already required a file, that
    // check passes for it.
    if (options.fast) {
        if (options.inputFile.empty()) {
            return {std::nullopt, "--fast needs --input"};
        }
        options.once = true;
    }
    if (options.once && options.inputFile.empty()) {
        return {std::nullopt, "--once needs --input"};
    }
    if (!options.inputFile.empty() && !options.source.empty()) {
        return {std::nullopt, "--input and --source exclude each other"};
    }
    return {options, {}};
}

}  // namespace korvane::companion
