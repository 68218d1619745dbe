// The lighting preview engine every family shares: it counts the time in 2 ms ticks and, each
// time the count reaches the step of the current speed, has the family compute one frame into
// its colour array. The steps run on the program's light clock. It idles while the device's
// channel is closed, while the device follows the synchronised lighting (whose engine paints
// it instead) and while nobody looks at the preview and nothing is streamed from it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "devices/device_thread.h"
#include "devices/light_clock.h"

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
        // The diagnostic line written when the preview ends.
        std::string stopText;
        // Whether the frames are wanted (shown or streamed); empty: always.
        std::function<bool()> wanted;
    };

    explicit LightPreview(LightClock& clock = LightClock::shared()) : clock_(clock) {}
    ~LightPreview();
    LightPreview(const LightPreview&) = delete;
    LightPreview& operator=(const LightPreview&) = delete;

    // Starts stepping; a running preview is stopped first.
    void start(Family family);
    ThreadStop stop(std::chrono::milliseconds bound);
    bool running() const { return job_.has_value(); }

  private:
    class Job final : public LightClock::Job {
      public:
        explicit Job(Family family) : family_(std::move(family)) {}
        std::optional<LightClock::Time> due(LightClock::Time now) override;
        void run(LightClock::Time now) override;
        bool flexible() const override { return true; }

      private:
        Family family_;
        std::optional<LightClock::Time> lastStep_;  // none while idle
    };

    LightClock& clock_;
    std::optional<Job> job_;
    std::string stopText_;
};

}  // namespace korvane::devices
