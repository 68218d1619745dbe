// korvane_audio_probe: attaches to the running korvane-audio like the window, takes frames
// and prints, per frame, the peak band (the band with the largest first four values) and
// the colour block; the last line is "peak band B in N of M frames" for the band seen most
// often among frames with sound. Exit 0 when enough frames came, 1 otherwise.
// usage: korvane_audio_probe [--frames N] [--skip N] [--quit] [--timeout SECONDS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/ipc/audio_daemon_interface.h"
#include "tests/companion/audio_window_standin.h"
#include "tests/companion/window_levels.h"

int main(int argc, char** argv) {
    using namespace korvane::companion::test;
    namespace code = korvane::ipc::audio_code;
    std::size_t frames = 50;
    std::size_t skip = 0;
    bool quit = false;
    long timeout = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::strtoul(argv[++i], nullptr, 10);
        } else if (a == "--skip" && i + 1 < argc) {
            skip = std::strtoul(argv[++i], nullptr, 10);
        } else if (a == "--timeout" && i + 1 < argc) {
            timeout = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--quit") {
            quit = true;
        } else {
            std::fprintf(stderr,
                         "usage: korvane_audio_probe [--frames N] [--skip N] [--quit] "
                         "[--timeout SECONDS]\n");
            return 2;
        }
    }
    AudioWindowStandIn window;
    const std::chrono::seconds wait(timeout);
    if (!window.ok() || !window.waitForCompanion(wait)) {
        std::fprintf(stderr, "korvane_audio_probe: no korvane-audio on the session bus\n");
        return 1;
    }
    if (window.command(code::kAttach, 0) < 0 || window.command(code::kReset, 0) < 0 ||
        window.command(code::kStart, 0) < 0) {
        std::fprintf(stderr, "korvane_audio_probe: korvane-audio does not answer\n");
        return 1;
    }
    const std::size_t wanted = frames + skip;
    window.pumpUntil([&] { return window.count(WindowEvent::Colour) >= wanted; }, wait);
    const auto spectra = window.spectra();
    const auto colours = window.colours();
    std::map<int, std::size_t> peaks;
    std::size_t withSound = 0;
    for (std::size_t i = skip; i < spectra.size() && i < colours.size() && i < wanted; ++i) {
        const int band = peakBandOf(spectra[i]);
        const auto& c = colours[i];
        std::printf("frame %zu peak %d colour %u %u %u %u %u %u\n", i, band, c[0], c[1], c[2], c[3],
                    c[4], c[5]);
        std::uint32_t strongest = 0;
        for (std::size_t v = 0; v < 125; ++v) {
            const auto value = static_cast<std::int32_t>(spectra[i][v]);
            strongest = std::max<std::uint32_t>(
                strongest, static_cast<std::uint32_t>(value < 0 ? -value : value));
        }
        // Below 20 dB over the floor is taken as silence.
        if (strongest > 200) {
            ++peaks[band];
            ++withSound;
        }
    }
    if (quit) {
        window.command(code::kQuit, 0);
    }
    const std::size_t got = spectra.size() > skip ? std::min(spectra.size(), wanted) - skip : 0;
    int best = -1;
    std::size_t bestCount = 0;
    for (const auto& [band, count] : peaks) {
        if (count > bestCount) {
            best = band;
            bestCount = count;
        }
    }
    std::printf("peak band %d in %zu of %zu frames (%zu with sound)\n", best, bestCount, got,
                withSound);
    return got >= frames ? 0 : 1;
}
