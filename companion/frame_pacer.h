// Frame timing: 50 frames per second on a fixed 20 ms grid (a periodic timer keeps it without
// drift), and the share of input samples each frame advances by.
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

// How many frames to make when the timer says `periods` periods have passed since it was last
// read: each of them while the loop is at most kMaxFramesBehind late (a file keeps its pace),
// but only one after a longer stall (a suspended machine, a stalled bus) instead of a burst of
// stale frames.
inline constexpr std::uint64_t kMaxFramesBehind = 5;
std::uint64_t framesToMake(std::uint64_t periods);

}  // namespace korvane::companion
