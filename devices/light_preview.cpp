#include "devices/light_preview.h"

#include <algorithm>

#include "platform/log/logger.h"

namespace korvane::devices {

namespace {

// One tick of the step count.
constexpr auto kTick = std::chrono::milliseconds(2);

void run(const LightPreview::Family& family, std::stop_token stop) {
    // The thread sleeps until its next step is due instead of counting 1 ms wake-ups.
    auto lastStep = std::chrono::steady_clock::now();
    for (;;) {
        if (stop.stop_requested()) break;
        if (!family.channelOpen()) {
            if (!sleepFor(stop, std::chrono::milliseconds(100))) break;
            lastStep = std::chrono::steady_clock::now();
            continue;
        }
        if (family.syncActive()) {
            // The synchronised lighting paints the device meanwhile.
            if (!sleepFor(stop, std::chrono::milliseconds(20))) break;
            lastStep = std::chrono::steady_clock::now();
            continue;
        }
        const auto due = lastStep + kTick * std::max(1u, family.stepTicks());
        const auto now = std::chrono::steady_clock::now();
        if (due > now && !sleepFor(stop, std::chrono::ceil<std::chrono::milliseconds>(due - now))) break;
        // A late step does not make the next ones run faster to catch up.
        lastStep = std::max(due, std::chrono::steady_clock::now() - kTick);
        family.step();
    }
    log::debug(family.stopText);
}

}  // namespace

void LightPreview::start(Family family) {
    thread_.start([family = std::move(family)](std::stop_token stop) { run(family, stop); });
}

ThreadStop LightPreview::stop(std::chrono::milliseconds bound) {
    return thread_.stop(bound);
}

}  // namespace korvane::devices
