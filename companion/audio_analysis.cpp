/*
 * Keeps a ring buffer of the latest mono samples and turns it into frames. push and pushSilence
 * write at head_. makeFrame unrolls the ring oldest-first into window_, runs the spectrum
 * analyser, encodes its values with a sign that alternates every frame, and derives a decaying
 * loudness and three band energies for the colour block. setSampleRate rebuilds the analyser only
 * when the rate changes, but always resets the ring, the sign and the loudness.
 */
#include "companion/audio_analysis.h"

#include <algorithm>
#include <cmath>

#include "companion/frame_pacer.h"

namespace korvane::companion {

void encodeSpectrum(const std::array<std::uint16_t, kBandValues>& values, bool negative,
                    std::array<std::uint32_t, kSpectrumValues>& out) {
    // Entries beyond the band values stay zero.
    out.fill(0);
    for (std::size_t i = 0; i < kBandValues; ++i) {
        // A negative value is negated as a 32-bit signed number, then stored as its unsigned bit
        // pattern; for example, 5 becomes 0xFFFFFFFB.
        const std::int32_t v = negative ? -static_cast<std::int32_t>(values[i]) : values[i];
        out[i] = static_cast<std::uint32_t>(v);
    }
}

AudioAnalysis::AudioAnalysis(int sampleRate)
    : analyzer_(std::make_unique<SpectrumAnalyzer>(sampleRate)),
      history_(kWindowSize, 0.0f),
      window_(kWindowSize, 0.0f) {}

void AudioAnalysis::setSampleRate(int sampleRate) {
    if (sampleRate != analyzer_->sampleRate()) {
        analyzer_ = std::make_unique<SpectrumAnalyzer>(sampleRate);
    }
    reset();
}

void AudioAnalysis::push(std::span<const float> mono) {
    // Only the latest window matters.
    if (mono.size() > kWindowSize) {
        mono = mono.last(kWindowSize);
    }
    for (const float sample : mono) {
        history_[head_] = sample;
        head_ = (head_ + 1) % kWindowSize;
    }
}

// Writing more than a window of zeros would only overwrite zeros, so the count is capped.
void AudioAnalysis::pushSilence(std::size_t count) {
    for (std::size_t i = 0; i < std::min(count, kWindowSize); ++i) {
        history_[head_] = 0.0f;
        head_ = (head_ + 1) % kWindowSize;
    }
}

AudioFrame AudioAnalysis::makeFrame(const ColourSettings& colour) {
    // head_ is the oldest sample, so the two copies lay the ring out oldest to newest.
    const auto oldest = history_.begin() + static_cast<std::ptrdiff_t>(head_);
    std::copy(oldest, history_.end(), window_.begin());
    std::copy(history_.begin(), oldest, window_.begin() + (history_.end() - oldest));
    analyzer_->analyse(window_);

    AudioFrame frame;
    encodeSpectrum(analyzer_->values(), negative_, frame.spectrum);
    negative_ = !negative_;

    // Loudness of the latest frame step: RMS relative to a full-scale sine (RMS 1/sqrt 2).
    const std::size_t step =
        std::clamp<std::size_t>(samplesInFrame(0, analyzer_->sampleRate()), 1, kWindowSize);
    double squares = 0;
    for (std::size_t i = kWindowSize - step; i < kWindowSize; ++i) {
        squares += static_cast<double>(window_[i]) * window_[i];
    }
    const double rms = std::sqrt(squares / static_cast<double>(step));
    // Scaling by sqrt 2 puts a full-scale sine at 0 dB. The 1e-9 floor keeps log10 away from zero
    // during silence.
    const double now = loudnessFromDb(20.0 * std::log10(std::max(rms * std::sqrt(2.0), 1e-9)));
    // Loudness rises at once but falls by only kLoudnessRelease per frame.
    loudness_ = std::max(now, loudness_ * kLoudnessRelease);

    const std::array<std::uint32_t, 3> bands = {
        energyToComponent(analyzer_->rangeDb(kLowestHz, kBassHighHz)),
        energyToComponent(analyzer_->rangeDb(kBassHighHz, kTrebleLowHz)),
        energyToComponent(analyzer_->rangeDb(kTrebleLowHz, kHighestHz)),
    };
    frame.colour = colourBlock(colour, loudness_, bands);
    return frame;
}

// Clears the history so the next frame starts from silence and a positive sign.
void AudioAnalysis::reset() {
    std::fill(history_.begin(), history_.end(), 0.0f);
    head_ = 0;
    negative_ = false;
    loudness_ = 0;
}

}  // namespace korvane::companion
