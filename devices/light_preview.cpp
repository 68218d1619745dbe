#include "devices/light_preview.h"

#include "platform/log/logger.h"

namespace korvane::devices {

namespace {

uint64_t nowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void run(const LightPreview::Family& family, std::stop_token stop) {
    uint64_t last = nowMs();
    unsigned ticks = 0;
    while (sleepFor(stop, std::chrono::milliseconds(1))) {
        if (!family.channelOpen()) {
            if (!sleepFor(stop, std::chrono::milliseconds(100))) {
                break;
            }
            continue;
        }
        if (family.syncActive()) {
            continue;
        }
        const uint64_t now = nowMs();
        if (now - last > 1) {
            last = now;
            ++ticks;
        }
        if (ticks >= family.stepTicks()) {
            ticks = 0;
            family.step();
        }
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
