/*
 * Turns a 2048-sample window into 125 band values and answers power queries over frequency ranges.
 * The constructor precomputes the Hann window, the scale factors and each sub-bin's FFT bins for
 * the rate. analyse() windows the input, runs kissfft's real FFT into power_ and fills values_.
 * rangeDb() reads power_ as the last analyse() left it, all zero before the first call.
 */
#include "companion/spectrum_analyzer.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace korvane::companion {

struct SpectrumAnalyzer::Fft {
    kiss_fftr_cfg config = nullptr;
    std::vector<kiss_fft_cpx> out;
    ~Fft() { kiss_fftr_free(config); }
};

namespace {

constexpr int kN = static_cast<int>(kWindowSize);

// Example: -75 dB gives 0, -20 dB gives 550 and 0 dB gives 750; values outside that range are
// clamped.
std::uint16_t toValue(double db) {
    const double v = std::round((db - kDbFloor) * kValuesPerDb);
    return static_cast<std::uint16_t>(std::clamp(v, 0.0, static_cast<double>(kMaxBandValue)));
}

double amplitudeDb(double amplitude) {
    // Below the floor anyway; keeps log10 away from 0.
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

}  // namespace

SpectrumAnalyzer::SpectrumAnalyzer(int sampleRate)
    : rate_(sampleRate), fft_(std::make_unique<Fft>()) {
    if (sampleRate <= 0) {
        throw std::invalid_argument("sample rate must be positive");
    }
    fft_->config = kiss_fftr_alloc(kN, 0, nullptr, nullptr);
    if (fft_->config == nullptr) {
        throw std::bad_alloc();
    }
    fft_->out.resize(kN / 2 + 1);
    hann_.resize(kN);
    input_.resize(kN);
    power_.assign(kN / 2 + 1, 0.0f);
    double sum = 0;
    double sumSquares = 0;
    for (int n = 0; n < kN; ++n) {
        // Periodic Hann: the window for spectral analysis.
        const double w = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * n / kN));
        hann_[n] = static_cast<float>(w);
        sum += w;
        sumSquares += w * w;
    }
    // For this window sum(w) is 1024 and sum(w^2) is 768. A full-scale sine centred on a bin
    // therefore gives |X| = 512, which scales to amplitude 1, or 0 dB.
    amplitudeScale_ = 2.0 / sum;
    powerScale_ = 4.0 / (kN * sumSquares);

    const double binHz = static_cast<double>(rate_) / kN;
    const double nyquist = rate_ / 2.0;
    for (std::size_t i = 0; i < kBandValues; ++i) {
        const double lo = bandEdgeHz(static_cast<double>(i) / kSubBins);
        const double hi = bandEdgeHz(static_cast<double>(i + 1) / kSubBins);
        SubBin& s = subBins_[i];
        // Example at 48 kHz (23.4375 Hz per bin): sub-bin 0 spans 40 to about 41.96 Hz, so first
        // is 2 and last is 1. It holds no whole bin and is read by interpolation at a centre of
        // about 1.75.
        s.first = static_cast<int>(std::ceil(lo / binHz));
        s.last = std::min(static_cast<int>(std::ceil(hi / binHz)) - 1, kN / 2);
        s.centre = std::sqrt(lo * hi) / binHz;
        // Only low rates reach this branch: at 22050 Hz every sub-bin from 11025 Hz up is marked
        // here and stays 0.
        if (lo >= nyquist) {
            s.first = 1;
            s.last = 0;
            s.centre = -1;  // above Nyquist: always 0
        }
    }
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

void SpectrumAnalyzer::analyse(std::span<const float> window) {
    if (window.size() != kWindowSize) {
        throw std::invalid_argument("the analysis window must hold 2048 samples");
    }
    for (int n = 0; n < kN; ++n) {
        input_[n] = window[n] * hann_[n];
    }
    kiss_fftr(fft_->config, input_.data(), fft_->out.data());
    for (int k = 0; k <= kN / 2; ++k) {
        const kiss_fft_cpx c = fft_->out[k];
        power_[k] = c.r * c.r + c.i * c.i;
    }
    for (std::size_t i = 0; i < kBandValues; ++i) {
        const SubBin& s = subBins_[i];
        double amplitude = 0;
        if (s.first <= s.last) {
            float strongest = 0;
            for (int k = s.first; k <= s.last; ++k) {
                strongest = std::max(strongest, power_[k]);
            }
            amplitude = std::sqrt(strongest) * amplitudeScale_;
        } else if (s.centre >= 0) {
            // k0 is held below N/2 so that k0 + 1 stays inside power_. t is the fraction between
            // the two bins, 0.75 for a centre of 1.75.
            const int k0 = std::min(static_cast<int>(s.centre), kN / 2 - 1);
            const double t = s.centre - k0;
            amplitude = ((1.0 - t) * std::sqrt(power_[k0]) + t * std::sqrt(power_[k0 + 1])) *
                        amplitudeScale_;
        }
        values_[i] = s.centre < 0 ? 0 : toValue(amplitudeDb(amplitude));
    }
}

double SpectrumAnalyzer::rangeDb(double lowHz, double highHz) const {
    const double binHz = static_cast<double>(rate_) / kN;
    // Bin 0 (DC) is left out, and an empty range sums to 0, giving -180 dB.
    const int first = std::max(1, static_cast<int>(std::ceil(lowHz / binHz)));
    const int last = std::min(static_cast<int>(std::ceil(highHz / binHz)) - 1, kN / 2);
    double sum = 0;
    for (int k = first; k <= last; ++k) {
        sum += power_[k];
    }
    // powerScale_ makes the summed power of a full-scale sine come to about 1, or 0 dB, and the
    // 1e-18 floor puts silence at -180 dB.
    return 10.0 * std::log10(std::max(sum * powerScale_, 1e-18));
}

}  // namespace korvane::companion
