// Frame timing: 50 frames per second, anchored to the start so that the rate does not drift,
// and the share of input samples each frame advances by.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "companion/frame_layout.h"

namespace korvane::companion {

inline constexpr std::chrono::nanoseconds kFramePeriod =
    std::chrono::nanoseconds(std::chrono::seconds(1)) / kFrameRate;

// The first input sample of frame `frame` at `sampleRate`: floor(frame x rate / 50), so that
// 50 frames advance by exactly one second of samples whatever the rate.
std::int64_t frameStartSample(std::int64_t frame, int sampleRate);
std::size_t samplesInFrame(std::int64_t frame, int sampleRate);

// When the next frame is due. Deadlines are start + n x 20 ms; a loop that fell more than
// kMaxFramesBehind behind (a suspended machine, a stalled bus) starts afresh from `now`
// instead of sending the missed frames in a burst.
class FrameClock {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxFramesBehind = 5;

    explicit FrameClock(Clock::time_point start) : start_(start) {}

    Clock::time_point nextDeadline() const { return start_ + kFramePeriod * frame_; }
    // The frame due at nextDeadline() has been made (at `now`).
    void frameDone(Clock::time_point now);
    // The next frame is due at once (sending starts again).
    void restart(Clock::time_point now);

  private:
    Clock::time_point start_;
    std::int64_t frame_ = 0;
};

}  // namespace korvane::companion
