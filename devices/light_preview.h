// The lighting preview engine every family shares: a thread that counts the time in 2 ms ticks
// and, each time the count reaches the step of the current speed, has the family compute one
// frame into its colour array. It idles while the device's channel is closed and while the
// device follows the synchronised lighting, whose engine paints it instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "devices/device_thread.h"

namespace korvane::devices {

class LightPreview {
  public:
    struct Family {
        std::function<bool()> channelOpen;
        std::function<bool()> syncActive;
        // The current speed step in ticks (lighting::stepTicksForSpeed of the speed in use).
        std::function<unsigned()> stepTicks;
        // Computes one frame.
        std::function<void()> step;
        // The diagnostic line written when the thread ends.
        std::string stopText;
    };

    // Starts the thread; a running one is stopped first.
    void start(Family family);
    ThreadStop stop(std::chrono::milliseconds bound);
    bool running() const { return thread_.running(); }

  private:
    DeviceThread thread_;
};

}  // namespace korvane::devices
