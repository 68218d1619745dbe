// What the sound analysis sends the window, turned into what the first keyboard takes: the
// spectrum frames become 25 band levels handed over every third frame, the colour blocks the
// external colour. No UI, no bus.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace korvane::lighting {

inline constexpr std::size_t kSpectrumBlock = 500;
inline constexpr std::size_t kBandCount = 25;
inline constexpr std::size_t kColourBlock = 6;

class MusicInput {
public:
    // One spectrum frame (values past kSpectrumBlock are cut off; an empty frame is ignored).
    // Every third frame gives the block for the keyboard: the 25 levels, the rest 0.
    std::optional<std::array<std::uint32_t, kSpectrumBlock>> OnSpectrum(std::span<const std::uint32_t> frame);
    // One colour block (cut to kColourBlock values; empty: nullopt).
    std::optional<std::array<std::uint32_t, kColourBlock>> OnColour(std::span<const std::uint32_t> block);

    const std::array<std::uint32_t, kBandCount>& levels() const { return levels_; }

private:
    std::array<std::uint32_t, kSpectrumBlock> previous_{};
    std::array<std::uint32_t, kBandCount> levels_{};
    int frames_ = 0;
};

}  // namespace korvane::lighting
