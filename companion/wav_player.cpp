#include "companion/wav_player.h"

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
    std::int64_t n = size * kFrameRate / rate_;
    while (frameStartSample(n + 1, rate_) <= size) {
        ++n;
    }
    while (n > 0 && frameStartSample(n, rate_) > size) {
        --n;
    }
    passFrames_ = n;
}

bool WavPlayer::finished() const { return !loop_ && frame_ >= passFrames_; }

bool WavPlayer::next(std::vector<float>& out) {
    out.clear();
    if (finished()) {
        return false;
    }
    const auto size = static_cast<std::int64_t>(mono_.size());
    const std::int64_t begin = frameStartSample(frame_, rate_);
    const std::int64_t end = frameStartSample(frame_ + 1, rate_);
    out.reserve(static_cast<std::size_t>(end - begin));
    for (std::int64_t i = begin; i < end; ++i) {
        out.push_back(mono_[static_cast<std::size_t>(i % size)]);
    }
    ++frame_;
    return true;
}

}  // namespace korvane::companion
