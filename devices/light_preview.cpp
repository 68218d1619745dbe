#include "devices/light_preview.h"

#include <algorithm>

#include "platform/log/logger.h"

namespace korvane::devices {

namespace {

// One tick of the step count.
constexpr auto kTick = std::chrono::milliseconds(2);
// While idle the preview looks again this often; the changes that end an idle spell poke the
// clock, so this only bounds a missed one.
constexpr auto kIdleLook = std::chrono::seconds(1);

}  // namespace

std::optional<LightClock::Time> LightPreview::Job::due(LightClock::Time now) {
    if (!family_.channelOpen() || family_.syncActive() || (family_.wanted && !family_.wanted())) {
        lastStep_.reset();
        return now + kIdleLook;
    }
    if (!lastStep_) {
        lastStep_ = now;  // the count starts again where the idle spell ends
    }
    return *lastStep_ + kTick * std::max(1u, family_.stepTicks());
}

void LightPreview::Job::run(LightClock::Time now) {
    // A late step does not make the next ones run faster to catch up.
    const LightClock::Time due = *lastStep_ + kTick * std::max(1u, family_.stepTicks());
    lastStep_ = std::max(due, now - kTick);
    family_.step();
}

LightPreview::~LightPreview() {
    stop(std::chrono::milliseconds(0));
}

void LightPreview::start(Family family) {
    if (job_) {
        clock_.remove(*job_);
        job_.reset();
    }
    stopText_ = family.stopText;
    job_.emplace(std::move(family));
    clock_.add(*job_);
}

ThreadStop LightPreview::stop(std::chrono::milliseconds /*bound*/) {
    if (!job_) {
        return ThreadStop::NotRunning;
    }
    // A step takes microseconds: the clock lets go of the job within the bound.
    clock_.remove(*job_);
    job_.reset();
    log::debug(stopText_);
    return ThreadStop::Ended;
}

}  // namespace korvane::devices
