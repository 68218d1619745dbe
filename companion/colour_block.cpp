/*
 * Turns style levels, gains, energy in dB and loudness into the 0..255 integers of a colour block.
 * Each conversion clamps its result to a fixed range.
 */
#include "companion/colour_block.h"

#include <algorithm>
#include <cmath>

namespace korvane::companion {

// Level 8 gives 224. Level 9 jumps to 255 rather than 252, so full white can be reached.
int styleLevelToComponent(int level) {
    const int l = std::clamp(level, 0, 9);
    return l == 9 ? 255 : l * 28;
}

std::uint32_t energyToComponent(double db) {
    // -30 dB gives 30/60 × 255 = 127.5, which rounds to 128.
    const double v = std::round((db + 60.0) / 60.0 * 255.0);
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0));
}

double loudnessFromDb(double db) {
    return std::clamp((db + 50.0) / 50.0, 0.0, 1.0);
}

std::array<std::uint32_t, kColourValues> colourBlock(const ColourSettings& settings,
                                                     double loudness,
                                                     const std::array<std::uint32_t, 3>& bands) {
    std::array<std::uint32_t, kColourValues> block{};
    // A NaN or infinite loudness counts as silence.
    const double l = std::isfinite(loudness) ? std::clamp(loudness, 0.0, 1.0) : 0.0;
    for (std::size_t c = 0; c < 3; ++c) {
        const double base = styleLevelToComponent(settings.styleLevels[c]);
        const double gain = std::clamp(settings.gains[c], 0, 255) / 255.0;
        // Level 9, loudness 0.5 and gain 128 give 255 × 0.5 × 128/255 = 64.
        block[c] = static_cast<std::uint32_t>(std::clamp(std::round(base * l * gain), 0.0, 255.0));
        block[3 + c] = std::min<std::uint32_t>(bands[c], 255);
    }
    return block;
}

}  // namespace korvane::companion
