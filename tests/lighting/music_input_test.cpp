// Spectrum frames into band levels, handed to the keyboard every third frame; colour blocks.

#include "lighting/music_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane::lighting {
namespace {

std::vector<std::uint32_t> frameWith(std::size_t band, std::int32_t value) {
    std::vector<std::uint32_t> frame(kSpectrumBlock, 0);
    for (std::size_t k = 0; k < 5; ++k) frame[5 * band + k] = static_cast<std::uint32_t>(value);
    return frame;
}

TEST(MusicInput, EveryThirdFrameHandsTheLevelsOver) {
    MusicInput input;
    // Band 3 changes by 100 in each of its four used values: s = 400 per frame.
    EXPECT_FALSE(input.OnSpectrum(frameWith(3, 100)));
    EXPECT_EQ(input.levels()[3], 100u);  // (0 + 400) / 4
    EXPECT_FALSE(input.OnSpectrum(frameWith(3, -100)));
    EXPECT_EQ(input.levels()[3], 225u);  // (100 + 800) / 4: signed difference 200 each
    const auto block = input.OnSpectrum(frameWith(3, 100));
    ASSERT_TRUE(block);
    EXPECT_EQ((*block)[3], 256u);  // (225 + 800) / 4
    for (std::size_t i = 0; i < kSpectrumBlock; ++i) {
        if (i != 3) EXPECT_EQ((*block)[i], 0u) << i;
    }
    // The count starts again.
    EXPECT_FALSE(input.OnSpectrum(frameWith(3, 100)));
    EXPECT_FALSE(input.OnSpectrum(frameWith(3, 100)));
    EXPECT_TRUE(input.OnSpectrum(frameWith(3, 100)));
}

TEST(MusicInput, AFrameLikeTheLastLetsEveryLevelFallToAQuarter) {
    MusicInput input;
    input.OnSpectrum(frameWith(7, 4000));
    const std::uint32_t before = input.levels()[7];
    input.OnSpectrum(frameWith(7, 4000));
    EXPECT_EQ(input.levels()[7], before / 4);
}

TEST(MusicInput, TheFifthValueOfAGroupAndValuesPastTheBandsDoNotCount) {
    MusicInput input;
    std::vector<std::uint32_t> frame(kSpectrumBlock, 0);
    frame[4] = 1000;    // fifth of band 0
    frame[125] = 1000;  // past the 25 bands
    frame[499] = 1000;
    input.OnSpectrum(frame);
    for (std::uint32_t level : input.levels()) EXPECT_EQ(level, 0u);
}

TEST(MusicInput, CutEmptyAndShortBlocks) {
    MusicInput input;
    EXPECT_FALSE(input.OnSpectrum({}));
    EXPECT_FALSE(input.OnColour({}));
    // A long frame is cut to the block; its extra values change nothing.
    std::vector<std::uint32_t> longFrame(kSpectrumBlock + 100, 0);
    longFrame[kSpectrumBlock + 5] = 999;
    EXPECT_FALSE(input.OnSpectrum(longFrame));
    // A short frame changes only its own part; the rest stays as the last frame had it.
    std::vector<std::uint32_t> full = frameWith(10, 80);
    input.OnSpectrum(full);
    const std::uint32_t level10 = input.levels()[10];
    const auto block = input.OnSpectrum(std::vector<std::uint32_t>(5, 0));  // band 0 only
    ASSERT_TRUE(block);
    EXPECT_EQ((*block)[10], level10 / 4);
    // Colour: cut to six, short ones filled with 0.
    const std::vector<std::uint32_t> colour = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(*input.OnColour(colour), (std::array<std::uint32_t, kColourBlock>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(*input.OnColour(std::vector<std::uint32_t>{9}), (std::array<std::uint32_t, kColourBlock>{9, 0, 0, 0, 0, 0}));
}

TEST(MusicInput, ExtremeValuesDoNotWrap) {
    MusicInput input;
    input.OnSpectrum(frameWith(0, INT32_MAX));
    input.OnSpectrum(frameWith(0, INT32_MIN));
    // |INT32_MIN - INT32_MAX| does not fit 32 bits: it is held at the largest value.
    EXPECT_GT(input.levels()[0], 0x7FFFFFFFu);
}

}  // namespace
}  // namespace korvane::lighting
