/*
 * Integer frame arithmetic on the 20 ms grid: at 11025 Hz frame 0 covers samples 0..219 and frame
 * 1 covers 220..440, so lengths alternate 220 and 221 and never drift.
 */
#include "companion/frame_pacer.h"

namespace korvane::companion {

std::int64_t frameStartSample(std::int64_t frame, int sampleRate) {
    return frame * sampleRate / kFrameRate;
}

std::size_t samplesInFrame(std::int64_t frame, int sampleRate) {
    return static_cast<std::size_t>(frameStartSample(frame + 1, sampleRate) -
                                    frameStartSample(frame, sampleRate));
}

std::uint64_t framesToMake(std::uint64_t periods) {
    return periods <= kMaxFramesBehind ? periods : 1;
}

}  // namespace korvane::companion
