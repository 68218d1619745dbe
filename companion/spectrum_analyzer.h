// One analysis window: Hann window, real FFT (kissfft), amplitudes in dB, mapped onto the
// frame's 125 band values; also the power of a frequency range for the colour block.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "companion/frame_layout.h"

namespace korvane::companion {

class SpectrumAnalyzer {
  public:
    explicit SpectrumAnalyzer(int sampleRate);
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    int sampleRate() const { return rate_; }

    // `window`: the latest kWindowSize mono samples, oldest first.
    void analyse(std::span<const float> window);

    // Per sub-bin 0..750: the strongest FFT bin inside it (or, for a sub-bin narrower than
    // one FFT bin, the amplitude interpolated at its centre); 0 above the Nyquist frequency.
    const std::array<std::uint16_t, kBandValues>& values() const { return values_; }

    // The power of [lowHz, highHz) in dB relative to a full-scale sine; kDbFloor or less
    // for silence.
    double rangeDb(double lowHz, double highHz) const;

  private:
    struct SubBin {
        int first = 0;  // FFT bins first..last, or, when first > last, interpolation at
        int last = -1;  // `centre` (in bins); nothing when centre is past Nyquist
        double centre = 0;
    };
    struct Fft;

    int rate_;
    std::unique_ptr<Fft> fft_;
    std::vector<float> hann_;
    std::vector<float> input_;
    std::vector<float> power_;   // |X[k]|^2, k = 0..N/2
    double amplitudeScale_ = 0;  // |X| -> sine amplitude: 2 / sum(w)
    double powerScale_ = 0;      // sum |X|^2 -> squared sine amplitude: 4 / (N sum(w^2))
    std::array<SubBin, kBandValues> subBins_{};
    std::array<std::uint16_t, kBandValues> values_{};
};

}  // namespace korvane::companion
