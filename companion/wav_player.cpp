/*
 * Plays a mono sample buffer out one frame at a time. The constructor counts the whole frames in
 * one pass, and next() copies each frame's samples, wrapping to the buffer start when looping.
 * Without looping, it stops after that count of frames.
 */
#include "companion/wav_player.h"

#include <algorithm>
#include <stdexcept>

#include "companion/frame_pacer.h"

namespace korvane::companion {

WavPlayer::WavPlayer(std::vector<float> mono, int sampleRate, bool loop)
    : mono_(std::move(mono)), rate_(sampleRate), loop_(loop) {
    if (mono_.empty() || sampleRate <= 0) {
        throw std::invalid_argument("a WAV player needs samples and a rate");
    }
    // The largest n with frameStartSample(n) <= size.
    const auto size = static_cast<std::int64_t>(mono_.size());
    // This is a first guess from the sample ratio; the two loops then move it to the exact largest
    // n, whatever rounding frameStartSample uses.
    std::int64_t n = size * kFrameRate / rate_;
    while (frameStartSample(n + 1, rate_) <= size) {
        ++n;
    }
    while (n > 0 && frameStartSample(n, rate_) > size) {
        --n;
    }
    passFrames_ = n;
}

bool WavPlayer::finished() const {
    // A looping player never finishes, so frame_ keeps counting past passFrames_.
    return !loop_ && frame_ >= passFrames_;
}

bool WavPlayer::next(std::vector<float>& out) {
    out.clear();
    if (finished()) {
        return false;
    }
    const std::size_t size = mono_.size();
    std::size_t count = samplesInFrame(frame_, rate_);
    // The modulo folds a frame index from any later pass back into the buffer.
    auto at = static_cast<std::size_t>(frameStartSample(frame_, rate_)) % size;
    out.reserve(count);
    // In runs up to the end of the file, then on from its start.
    while (count > 0) {
        // Each run ends at the buffer's end and the next starts at 0, so even a frame longer than
        // the whole buffer is filled by wrapping several times.
        const std::size_t run = std::min(count, size - at);
        out.insert(out.end(), mono_.begin() + static_cast<std::ptrdiff_t>(at),
                   mono_.begin() + static_cast<std::ptrdiff_t>(at + run));
        count -= run;
        at = 0;
    }
    ++frame_;
    return true;
}

}  // namespace korvane::companion
