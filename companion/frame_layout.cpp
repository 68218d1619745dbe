/*
 * Maps between positions on the 25-band logarithmic scale and frequencies: every band spans the
 * same ratio, 400 to the power 1/25 (about 1.27), so bandEdgeHz(1) is about 50.8 Hz.
 */
#include "companion/frame_layout.h"

#include <cmath>

namespace korvane::companion {

double bandEdgeHz(double position) {
    return kLowestHz * std::pow(kHighestHz / kLowestHz, position / kBands);
}

int bandOfFrequency(double hz) {
    // The negated test also sends NaN to -1; the clamp below keeps rounding at the edges inside
    // 0..24.
    if (!(hz >= kLowestHz) || hz >= kHighestHz) {
        return -1;
    }
    const double position = kBands * std::log(hz / kLowestHz) / std::log(kHighestHz / kLowestHz);
    const int band = static_cast<int>(std::floor(position));
    return band < 0 ? 0 : (band >= kBands ? kBands - 1 : band);
}

}  // namespace korvane::companion
