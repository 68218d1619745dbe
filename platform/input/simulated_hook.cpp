#include "platform/input/simulated_hook.h"

namespace korvane::input {

HookStatus SimulatedHook::status() {
    return HookStatus{Backend::Simulated, "macro_record_source_sim", -1, true};
}

bool SimulatedHook::start(Sink sink) {
    std::lock_guard lock(mutex_);
    if (sink_) {
        ++stops_;
    }
    sink_ = std::move(sink);
    ++starts_;
    return true;
}

void SimulatedHook::stop() {
    std::lock_guard lock(mutex_);
    if (sink_) {
        ++stops_;
    }
    sink_ = nullptr;
}

bool SimulatedHook::capturing() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(sink_);
}

void SimulatedHook::wait(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    clockMs_ += ms;
}

std::int64_t SimulatedHook::now() const {
    std::lock_guard lock(mutex_);
    return clockMs_;
}

bool SimulatedHook::press(EventKind kind, int code, Action action, std::optional<Point> position) {
    Sink sink;
    InputEvent event{kind, code, action, 0, position};
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
        event.timeMs = clockMs_;
    }
    // Called unlocked: the sink may stop the capture.
    if (!sink) {
        return false;
    }
    sink(event);
    return true;
}

int SimulatedHook::starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

int SimulatedHook::stops() const {
    std::lock_guard lock(mutex_);
    return stops_;
}

}  // namespace korvane::input
