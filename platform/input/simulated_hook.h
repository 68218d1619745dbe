// Scripted input for tests and the scenario runner: events are handed in by code, on a clock
// that moves only when told, so recorded delays are exact.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/input/device_hook.h"

namespace korvane::input {

class SimulatedHook : public DeviceHook {
  public:
    HookStatus status() override;
    bool start(Sink sink) override;
    void stop() override;
    bool capturing() const override;

    // Lets `ms` pass on the simulated clock.
    void wait(std::int64_t ms);
    std::int64_t now() const;
    // Hands an event, stamped with the clock, to the sink. False when nothing captures.
    bool press(EventKind kind, int code, Action action, std::optional<Point> position = std::nullopt);
    // How many captures were started and stopped (a stop without a capture is not counted).
    int starts() const;
    int stops() const;

  private:
    mutable std::mutex mutex_;
    Sink sink_;
    std::int64_t clockMs_ = 0;
    int starts_ = 0;
    int stops_ = 0;
};

}  // namespace korvane::input
