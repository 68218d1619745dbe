// korvane-audio's analysis without a bus: band mapping, the sign alternation seen through the
// window's arithmetic, the colour block, the frame pacing and the file player.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "companion/audio_analysis.h"
#include "companion/colour_block.h"
#include "companion/frame_layout.h"
#include "companion/frame_pacer.h"
#include "companion/spectrum_analyzer.h"
#include "companion/wav_player.h"
#include "tests/companion/window_levels.h"

namespace korvane::companion {
namespace {

using test::WindowLevels;

// The centre of band j, worked out here from the layout's definition (25 bands spread evenly
// on a log scale between 40 Hz and 16 kHz), not from the code under test.
double bandCentreHz(int band) {
    return 40.0 * std::pow(400.0, (band + 0.5) / 25.0);
}

std::vector<float> tone(double hz, double amplitude, int rate, std::size_t count,
                        std::size_t offset = 0) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz *
                                                    static_cast<double>(i + offset) / rate));
    }
    return samples;
}

// The band whose first four values add up to the most.
int peakBand(const std::array<std::uint16_t, kBandValues>& values) {
    int best = 0;
    int bestSum = -1;
    for (int j = 0; j < kBands; ++j) {
        int sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += values[static_cast<std::size_t>(j * kSubBins + k)];
        if (sum > bestSum) {
            bestSum = sum;
            best = j;
        }
    }
    return best;
}

TEST(CompanionBandLayout, BandsDivideFortyHertzToSixteenKilohertzLogarithmically) {
    EXPECT_DOUBLE_EQ(bandEdgeHz(0), 40.0);
    EXPECT_NEAR(bandEdgeHz(25), 16000.0, 1e-6);
    EXPECT_NEAR(bandEdgeHz(12.5), 800.0, 1e-6);  // the geometric middle
    EXPECT_EQ(bandOfFrequency(40.0), 0);
    EXPECT_EQ(bandOfFrequency(39.9), -1);
    EXPECT_EQ(bandOfFrequency(16000.0), -1);
    EXPECT_EQ(bandOfFrequency(15999.0), 24);
    for (int j = 0; j < kBands; ++j) {
        EXPECT_EQ(bandOfFrequency(bandCentreHz(j)), j);
    }
}

TEST(CompanionSpectrumAnalyzer, AToneLightsTheBandThatHoldsItsFrequency) {
    for (const int rate : {44100, 48000, 96000}) {
        SpectrumAnalyzer analyzer(rate);
        // At 96 kHz one FFT bin (rate / 2048 = 47 Hz) is wider than the bands below 80 Hz,
        // which then cannot be told apart.
        for (int band = rate > 48000 ? 3 : 0; band < kBands; ++band) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << " band " << band);
            analyzer.analyse(tone(bandCentreHz(band), 0.5, rate, kWindowSize));
            EXPECT_EQ(peakBand(analyzer.values()), band);
        }
    }
}

TEST(CompanionSpectrumAnalyzer, ValuesAreTenPerDecibelAboveMinusSeventyFive) {
    SpectrumAnalyzer analyzer(48000);
    // 1500 Hz is an exact bin (bin 64), so the amplitude is measured without scalloping loss.
    for (const double amplitude : {1.0, 0.5, 0.01}) {
        analyzer.analyse(tone(1500.0, amplitude, 48000, kWindowSize));
        const int band = bandOfFrequency(1500.0);
        int strongest = 0;
        for (int k = 0; k < kSubBins; ++k) {
            strongest = std::max<int>(
                strongest, analyzer.values()[static_cast<std::size_t>(band * kSubBins + k)]);
        }
        const double expected = 10.0 * (20.0 * std::log10(amplitude) + 75.0);
        EXPECT_NEAR(strongest, expected, 3.0) << amplitude;
        // The rest of the spectrum stays far below it.
        for (int j = 0; j < kBands; ++j) {
            if (std::abs(j - band) > 2) {
                for (int k = 0; k < kSubBins; ++k) {
                    EXPECT_LT(analyzer.values()[static_cast<std::size_t>(j * kSubBins + k)],
                              strongest - 300)
                        << "band " << j;
                }
            }
        }
    }
    analyzer.analyse(std::vector<float>(kWindowSize, 0.0f));
    for (const std::uint16_t v : analyzer.values())
        EXPECT_EQ(v, 0);
}

TEST(CompanionSpectrumAnalyzer, BandsAboveNyquistStayZero) {
    // 16 kHz sampling: nothing above 8 kHz exists; white-ish noise fills everything below.
    SpectrumAnalyzer analyzer(16000);
    std::vector<float> noise(kWindowSize);
    std::uint32_t seed = 12345;
    for (float& s : noise) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(static_cast<std::int32_t>(seed)) / 2147483648.0f * 0.5f;
    }
    analyzer.analyse(noise);
    for (std::size_t i = 0; i < kBandValues; ++i) {
        const double lowEdge = bandEdgeHz(static_cast<double>(i) / kSubBins);
        if (lowEdge >= 8000.0) {
            EXPECT_EQ(analyzer.values()[i], 0) << i;
        } else if (lowEdge > 200.0 && lowEdge < 7000.0) {
            EXPECT_GT(analyzer.values()[i], 200) << i;
        }
    }
}

TEST(CompanionSpectrumEncoding, OddFramesAreNegatedInTwosComplement) {
    std::array<std::uint16_t, kBandValues> values{};
    values[0] = 5;
    values[124] = 750;
    std::array<std::uint32_t, kSpectrumValues> out{};
    out.fill(99);
    encodeSpectrum(values, false, out);
    EXPECT_EQ(out[0], 5u);
    EXPECT_EQ(out[124], 750u);
    encodeSpectrum(values, true, out);
    EXPECT_EQ(out[0], 0xFFFFFFFBu);
    EXPECT_EQ(static_cast<std::int32_t>(out[124]), -750);
    EXPECT_EQ(out[1], 0u);  // zero stays zero either way
    for (std::size_t i = kBandValues; i < kSpectrumValues; ++i)
        EXPECT_EQ(out[i], 0u);
}

TEST(CompanionSignAlternation, ASteadyToneGivesSteadyLevelsInTheWindow) {
    const int rate = 48000;
    AudioAnalysis analysis(rate);
    const double hz = bandCentreHz(14);
    WindowLevels window;
    std::vector<std::uint32_t> previousLevels;
    std::size_t offset = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const std::size_t step = samplesInFrame(frame, rate);
        analysis.push(tone(hz, 0.5, rate, step, offset));
        offset += step;
        const AudioFrame made = analysis.makeFrame({});
        window.feed({made.spectrum.begin(), made.spectrum.end()});
        if (frame >= 20) {
            // Settled: the window sees the same level every frame (integer division may
            // move it by one).
            for (int j = 0; j < kBands; ++j) {
                EXPECT_NEAR(window.levels()[static_cast<std::size_t>(j)],
                            previousLevels[static_cast<std::size_t>(j)], 2.0)
                    << "frame " << frame << " band " << j;
            }
            // level = (level + s) / 4 settles at s / 3, with s = 2 x the band's four values.
            int sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += analysis.bandValues()[static_cast<std::size_t>(14 * kSubBins + k)];
            EXPECT_NEAR(window.levels()[14], 2.0 * sum / 3.0, 3.0);
            EXPECT_EQ(window.peakBand(), 14);
        }
        previousLevels = window.levels();
    }
    EXPECT_GT(window.levels()[14], 1000u);
}

TEST(CompanionSignAlternation, WithoutItASteadyToneFadesToNothing) {
    // Why the sign flips: frames that repeat give the window no difference to show.
    const int rate = 48000;
    AudioAnalysis analysis(rate);
    WindowLevels window;
    std::size_t offset = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const std::size_t step = samplesInFrame(frame, rate);
        analysis.push(tone(bandCentreHz(14), 0.5, rate, step, offset));
        offset += step;
        analysis.makeFrame({});
        std::array<std::uint32_t, kSpectrumValues> unsignedFrame{};
        encodeSpectrum(analysis.bandValues(), false, unsignedFrame);
        window.feed({unsignedFrame.begin(), unsignedFrame.end()});
    }
    EXPECT_LT(window.levels()[14], 10u);
}

TEST(CompanionSignAlternation, ResetStartsAgainWithAPositiveFrameAndSilence) {
    AudioAnalysis analysis(48000);
    analysis.push(tone(1000.0, 0.5, 48000, kWindowSize));
    const AudioFrame first = analysis.makeFrame({});
    const AudioFrame second = analysis.makeFrame({});
    const std::size_t i = static_cast<std::size_t>(bandOfFrequency(1000.0) * kSubBins);
    EXPECT_GT(static_cast<std::int32_t>(first.spectrum[i]), 0);
    EXPECT_LT(static_cast<std::int32_t>(second.spectrum[i]), 0);
    analysis.makeFrame({});  // the next would be negative
    analysis.reset();
    EXPECT_EQ(analysis.loudness(), 0.0);
    analysis.push(tone(1000.0, 0.5, 48000, kWindowSize / 2));
    EXPECT_GT(static_cast<std::int32_t>(analysis.makeFrame({}).spectrum[i]), 0);

    // The samples before a reset are gone.
    analysis.reset();
    const AudioFrame afterReset = analysis.makeFrame({});
    for (std::size_t v = 0; v < kSpectrumValues; ++v)
        ASSERT_EQ(afterReset.spectrum[v], 0u) << v;
    EXPECT_EQ(afterReset.colour, (std::array<std::uint32_t, 6>{0, 0, 0, 0, 0, 0}));
}

TEST(CompanionColourBlock, StyleLevelsBecomeComponents) {
    EXPECT_EQ(styleLevelToComponent(0), 0);
    EXPECT_EQ(styleLevelToComponent(1), 28);
    EXPECT_EQ(styleLevelToComponent(5), 140);
    EXPECT_EQ(styleLevelToComponent(8), 224);
    EXPECT_EQ(styleLevelToComponent(9), 255);
    EXPECT_EQ(styleLevelToComponent(12), 255);
    EXPECT_EQ(styleLevelToComponent(-3), 0);
}

TEST(CompanionColourBlock, TheStyleColourIsScaledByLoudnessAndGains) {
    ColourSettings settings;  // white, unity gains
    EXPECT_EQ(colourBlock(settings, 1.0, {10, 20, 30}),
              (std::array<std::uint32_t, 6>{255, 255, 255, 10, 20, 30}));
    EXPECT_EQ(colourBlock(settings, 0.0, {1, 2, 3}),
              (std::array<std::uint32_t, 6>{0, 0, 0, 1, 2, 3}));

    settings.styleLevels = {9, 5, 0};
    settings.gains = {255, 128, 255};
    // 255 x 0.5 = 127.5 -> 128; 140 x 0.5 x 128/255 = 35.1 -> 35; 0 stays 0.
    EXPECT_EQ(colourBlock(settings, 0.5, {0, 0, 0}),
              (std::array<std::uint32_t, 6>{128, 35, 0, 0, 0, 0}));
    settings.gains = {0, 255, 255};
    EXPECT_EQ(colourBlock(settings, 1.0, {0, 0, 0})[0], 0u);
    // Out-of-range inputs are held to the ranges.
    EXPECT_EQ(colourBlock(settings, 7.0, {999, 0, 0}),
              (std::array<std::uint32_t, 6>{0, 140, 0, 255, 0, 0}));
    EXPECT_EQ(colourBlock(settings, std::nan(""), {0, 0, 0})[1], 0u);
}

TEST(CompanionColourBlock, LoudnessAndEnergyFollowTheSound) {
    AudioAnalysis analysis(48000);
    ColourSettings settings;
    settings.styleLevels = {9, 4, 1};
    AudioFrame silent = analysis.makeFrame(settings);
    EXPECT_EQ(silent.colour, (std::array<std::uint32_t, 6>{0, 0, 0, 0, 0, 0}));

    // A full-scale 1 kHz tone: loudness 1, so the style colour itself; the energy is in "mid".
    analysis.push(tone(1000.0, 1.0, 48000, kWindowSize));
    const AudioFrame loud = analysis.makeFrame(settings);
    EXPECT_EQ(loud.colour[0], 255u);
    EXPECT_EQ(loud.colour[1], 112u);
    EXPECT_EQ(loud.colour[2], 28u);
    EXPECT_GT(loud.colour[4], 240u);
    EXPECT_LT(loud.colour[3], loud.colour[4] / 2);
    EXPECT_LT(loud.colour[5], loud.colour[4] / 2);

    // A bass tone moves the energy to "bass"; a quieter one dims the colour.
    analysis.reset();
    analysis.push(tone(100.0, 0.1, 48000, kWindowSize));
    const AudioFrame bass = analysis.makeFrame(settings);
    EXPECT_GT(bass.colour[3], bass.colour[4]);
    EXPECT_GT(bass.colour[3], bass.colour[5]);
    EXPECT_GT(bass.colour[0], 0u);
    EXPECT_LT(bass.colour[0], 255u);

    // After the sound stops the colour fades over a few frames rather than at once.
    analysis.pushSilence(kWindowSize);
    const std::uint32_t first = analysis.makeFrame(settings).colour[0];
    EXPECT_GT(first, 0u);
    std::uint32_t last = first;
    for (int i = 0; i < 100; ++i)
        last = analysis.makeFrame(settings).colour[0];
    EXPECT_EQ(last, 0u);
}

TEST(CompanionFramePacing, FiftyFramesAdvanceByExactlyOneSecondOfSamples) {
    for (const int rate : {8000, 11025, 22050, 44100, 48000, 96000, 192000}) {
        SCOPED_TRACE(rate);
        std::size_t total = 0;
        std::size_t smallest = SIZE_MAX;
        std::size_t largest = 0;
        for (std::int64_t frame = 0; frame < 50 * 7; ++frame) {
            const std::size_t n = samplesInFrame(frame, rate);
            total += n;
            smallest = std::min(smallest, n);
            largest = std::max(largest, n);
        }
        EXPECT_EQ(total, static_cast<std::size_t>(rate) * 7);
        EXPECT_LE(largest - smallest, 1u);
        EXPECT_EQ(smallest, static_cast<std::size_t>(rate / 50));
    }
    EXPECT_EQ(samplesInFrame(0, 48000), 960u);
    EXPECT_EQ(frameStartSample(3, 11025), 661);  // floor(3 x 220.5)
}

TEST(CompanionFramePacing, LateFramesAreCaughtUpButALongStallIsSkipped) {
    EXPECT_EQ(kFramePeriod, std::chrono::milliseconds(20));
    EXPECT_EQ(framesToMake(0), 0u);
    EXPECT_EQ(framesToMake(1), 1u);
    EXPECT_EQ(framesToMake(3), 3u) << "a little late: every frame, so a file keeps its pace";
    EXPECT_EQ(framesToMake(kMaxFramesBehind), kMaxFramesBehind);
    EXPECT_EQ(framesToMake(kMaxFramesBehind + 1), 1u) << "after a stall: no burst";
    EXPECT_EQ(framesToMake(1500), 1u);
}

TEST(CompanionWavPlayer, PlaysOnceOrLoopsFrameStepByFrameStep) {
    std::vector<float> samples(22050 + 300);  // 1 s at 22050 Hz and a part of a frame step
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i);

    WavPlayer once(samples, 22050, false);
    EXPECT_EQ(once.framesPerPass(), 50);
    std::vector<float> out;
    std::size_t total = 0;
    int frames = 0;
    while (once.next(out)) {
        EXPECT_EQ(out.front(), static_cast<float>(total));
        total += out.size();
        ++frames;
    }
    EXPECT_EQ(frames, 50);
    EXPECT_EQ(total, 22050u);  // the last part of a step is not played
    EXPECT_TRUE(once.finished());
    EXPECT_TRUE(out.empty());

    WavPlayer loop(samples, 22050, true);
    for (int i = 0; i < 51; ++i)
        ASSERT_TRUE(loop.next(out));
    // Frame 50 runs from sample 22050 past the end (22350) on from the start.
    ASSERT_EQ(out.size(), 441u);
    EXPECT_EQ(out[0], 22050.0f);
    EXPECT_EQ(out[299], 22349.0f);
    EXPECT_EQ(out[300], 0.0f);
    ASSERT_TRUE(loop.next(out));
    EXPECT_EQ(out.front(), static_cast<float>(51 * 441 - 22350));
    EXPECT_FALSE(loop.finished());
}

}  // namespace
}  // namespace korvane::companion
