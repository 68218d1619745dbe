// The window's arithmetic for spectrum frames, as a test replays it: per value the difference
// to the previous frame (read as signed 32-bit), per band j the sum of values 5j..5j+3, and
// level = (level + sum) / 4 in unsigned integers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace korvane::companion::test {

class WindowLevels {
  public:
    void feed(const std::vector<std::uint32_t>& frame) {
        std::vector<std::uint32_t> current(500, 0);
        std::copy_n(frame.begin(), std::min<std::size_t>(frame.size(), 500), current.begin());
        std::vector<std::uint32_t> d(500);
        for (std::size_t i = 0; i < 500; ++i) {
            const std::int64_t diff =
                static_cast<std::int64_t>(static_cast<std::int32_t>(current[i])) -
                static_cast<std::int32_t>(previous_[i]);
            d[i] = static_cast<std::uint32_t>(diff < 0 ? -diff : diff);
        }
        previous_ = current;
        for (std::size_t j = 0; j < 25; ++j) {
            const std::uint32_t s = d[5 * j] + d[5 * j + 1] + d[5 * j + 2] + d[5 * j + 3];
            levels_[j] = (levels_[j] + s) / 4;
        }
    }
    const std::vector<std::uint32_t>& levels() const { return levels_; }
    int peakBand() const {
        return static_cast<int>(std::max_element(levels_.begin(), levels_.end()) - levels_.begin());
    }

  private:
    std::vector<std::uint32_t> previous_ = std::vector<std::uint32_t>(500, 0);
    std::vector<std::uint32_t> levels_ = std::vector<std::uint32_t>(25, 0);
};

// The band with the largest sum of its first four values, read as signed magnitudes.
inline int peakBandOf(const std::vector<std::uint32_t>& frame) {
    int best = -1;
    std::int64_t bestSum = -1;
    for (std::size_t j = 0; j < 25 && 5 * j + 3 < frame.size(); ++j) {
        std::int64_t sum = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto v = static_cast<std::int32_t>(frame[5 * j + k]);
            sum += v < 0 ? -static_cast<std::int64_t>(v) : v;
        }
        if (sum > bestSum) {
            bestSum = sum;
            best = static_cast<int>(j);
        }
    }
    return best;
}

}  // namespace korvane::companion::test
