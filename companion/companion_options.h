// korvane-audio's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvane::companion {

struct CompanionOptions {
    std::string inputFile;  // --input FILE.wav: the file instead of capture
    bool once = false;      // --once: play the file once (default: loop)
    bool fast = false;      // --fast: frames as fast as they can be sent (implies --once)
    std::string source;     // --source NAME: capture this PipeWire node instead of the
                            // default output's monitor
    bool verbose = false;   // --verbose
    bool help = false;
};

struct ParsedOptions {
    std::optional<CompanionOptions> options;
    std::string error;
};

ParsedOptions parseCompanionOptions(const std::vector<std::string>& arguments);

extern const char* const kCompanionUsage;

}  // namespace korvane::companion
