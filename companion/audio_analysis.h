// From mono samples to the frames korvane-audio sends: the latest 2048 samples analysed once
// per frame, the spectrum values with alternating sign, and the colour block.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "companion/colour_block.h"
#include "companion/frame_layout.h"
#include "companion/spectrum_analyzer.h"

namespace korvane::companion {

struct AudioFrame {
    std::array<std::uint32_t, kSpectrumValues> spectrum{};
    std::array<std::uint32_t, kColourValues> colour{};
};

// Values 0..124 of a spectrum frame: the band values as signed 32-bit integers, negated when
// `negative` (two's complement in the unsigned array); values 125..499 are 0. The window reacts
// to the difference between consecutive frames, so alternating the sign turns a steady value m
// into a steady difference |m - (-m)| = 2m.
void encodeSpectrum(const std::array<std::uint16_t, kBandValues>& values, bool negative,
                    std::array<std::uint32_t, kSpectrumValues>& out);

class AudioAnalysis {
  public:
    explicit AudioAnalysis(int sampleRate);

    int sampleRate() const { return analyzer_->sampleRate(); }
    // A new rate forgets the samples and the state (reset()).
    void setSampleRate(int sampleRate);

    void push(std::span<const float> mono);
    void pushSilence(std::size_t count);

    // Analyses the latest kWindowSize samples; every call flips the spectrum's sign.
    AudioFrame makeFrame(const ColourSettings& colour);

    // Forgets the samples, the loudness and the sign: the next frame is positive.
    void reset();

    // The unsigned band values of the last frame.
    const std::array<std::uint16_t, kBandValues>& bandValues() const { return analyzer_->values(); }
    double loudness() const { return loudness_; }

    // Per frame, loudness falls to this share of its last value unless the sound is louder.
    static constexpr double kLoudnessRelease = 0.9;

  private:
    std::unique_ptr<SpectrumAnalyzer> analyzer_;
    std::vector<float> history_;  // ring of the latest kWindowSize samples
    std::size_t head_ = 0;        // where the next sample goes (the oldest one)
    std::vector<float> window_;
    bool negative_ = false;
    double loudness_ = 0;
};

}  // namespace korvane::companion
