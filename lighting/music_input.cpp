#include "lighting/music_input.h"

#include <algorithm>
#include <cstdlib>

namespace korvane::lighting {

std::optional<std::array<std::uint32_t, kSpectrumBlock>> MusicInput::OnSpectrum(std::span<const std::uint32_t> frame) {
    if (frame.empty()) {
        return std::nullopt;
    }
    // A short frame leaves the rest of the block as the previous frame had it.
    std::array<std::uint32_t, kSpectrumBlock> current = previous_;
    std::copy_n(frame.begin(), std::min(frame.size(), kSpectrumBlock), current.begin());
    ++frames_;
    std::array<std::uint32_t, kSpectrumBlock> difference{};
    for (std::size_t i = 0; i < kSpectrumBlock; ++i) {
        // The values are signed; the difference of two of them may not fit 32 bits.
        const std::int64_t d = static_cast<std::int64_t>(static_cast<std::int32_t>(current[i])) -
                               static_cast<std::int32_t>(previous_[i]);
        difference[i] = static_cast<std::uint32_t>(std::min<std::int64_t>(std::llabs(d), 0xFFFFFFFF));
    }
    previous_ = current;
    for (std::size_t j = 0; j < kBandCount; ++j) {
        // The fifth value of each group of five is not used.
        std::uint64_t s = 0;
        for (std::size_t k = 0; k < 4; ++k) s += difference[5 * j + k];
        levels_[j] = static_cast<std::uint32_t>(std::min<std::uint64_t>((levels_[j] + s) / 4, 0xFFFFFFFF));
    }
    if (frames_ < 3) {
        return std::nullopt;
    }
    frames_ = 0;
    std::array<std::uint32_t, kSpectrumBlock> block{};
    std::copy(levels_.begin(), levels_.end(), block.begin());
    return block;
}

std::optional<std::array<std::uint32_t, kColourBlock>> MusicInput::OnColour(std::span<const std::uint32_t> block) {
    if (block.empty()) {
        return std::nullopt;
    }
    std::array<std::uint32_t, kColourBlock> colour{};
    std::copy_n(block.begin(), std::min(block.size(), kColourBlock), colour.begin());
    return colour;
}

}  // namespace korvane::lighting
