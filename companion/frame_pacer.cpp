#include "companion/frame_pacer.h"

namespace korvane::companion {

std::int64_t frameStartSample(std::int64_t frame, int sampleRate) {
    return frame * sampleRate / kFrameRate;
}

std::size_t samplesInFrame(std::int64_t frame, int sampleRate) {
    return static_cast<std::size_t>(frameStartSample(frame + 1, sampleRate) -
                                    frameStartSample(frame, sampleRate));
}

void FrameClock::frameDone(Clock::time_point now) {
    ++frame_;
    if (now - nextDeadline() > kFramePeriod * kMaxFramesBehind) {
        start_ = now;
        frame_ = 1;
    }
}

void FrameClock::restart(Clock::time_point now) {
    start_ = now;
    frame_ = 0;
}

}  // namespace korvane::companion
