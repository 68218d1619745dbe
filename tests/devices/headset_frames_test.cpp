// The headset's preview renderers: the step thresholds, the wave's spacing, the running lights'
// patterns and the step list.
#include "devices/headset_frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "lighting/light_tables.h"

namespace korvane::devices::headset {
namespace {

using lighting::EffectState;
using lighting::LedColour;

// Checks the headset's preview renderers using EffectState values from light: level 5, speed 2,
// colour (10, 20, 30), with mode, multicolour and direction chosen per test. renderStep fills one
// frame of kLightCount colours and advances the HeadsetPreview it is given, so tests keep one
// preview across calls when they check motion, fading or timing. stepPasses maps a speed to a
// count of passes, and previewStepPasses takes the step list's speed for mode 12 and the mode's
// own speed otherwise.
EffectState light(int mode, bool multi, int direction = 1) {
    EffectState s;
    s.effect = static_cast<uint8_t>(mode);
    s.level = 5;
    s.speed = 2;
    s.direction = static_cast<uint8_t>(direction);
    s.multiColour = multi ? 1 : 0;
    s.colour = {10, 20, 30};
    return s;
}

TEST(HeadsetPreview, StepPassesBySpeedAndForTheStepList) {
    const unsigned expected[] = {28, 23, 18, 13, 7};
    for (int speed = 0; speed < 5; ++speed) EXPECT_EQ(stepPasses(speed), expected[speed]);
    // Speeds outside 0 to 4 take the nearer end of the table.
    EXPECT_EQ(stepPasses(-1), 28u);
    EXPECT_EQ(stepPasses(9), 7u);
    HeadsetPreview p;
    // The third field is the step's speed, 4, which gives 7 passes.
    const std::vector<profile::LedEffectStep> steps = {{3, 5, 4, 0, 0, 1, 2, 3, 100, 0}};
    EXPECT_EQ(previewStepPasses(12, light(12, false), p, steps), 7u);  // the step's speed
    EXPECT_EQ(previewStepPasses(3, light(3, false), p, steps), 18u);   // the mode's own
}

TEST(HeadsetPreview, WaveSpacesHuesSixteenAndTheCurveThreeApart) {
    std::vector<LedColour> frame(kLightCount);
    HeadsetPreview p;
    renderStep(kModeWave, light(0, true), p, frame, 0, {});
    for (std::size_t i = 0; i < kLightCount; ++i) {
        // Each light's hue is 16 places further round the 192-entry wheel, at the brightness of
        // level 5.
        const lighting::Rgb& rgb = lighting::ColourWheel[(p.phase + 16 * i) % 192];
        EXPECT_EQ(frame[i], (LedColour{rgb.red, rgb.green, rgb.blue, lighting::brightnessForLevel(5)})) << i;
    }
    HeadsetPreview q;
    renderStep(kModeWave, light(0, false), q, frame, 0, {});
    for (std::size_t i = 0; i < kLightCount; ++i) {
        // In single colour the breathing curve is read 3 places apart per light and only scales
        // the level.
        const uint8_t curve = lighting::BreathingCurve96[(q.phase + 3 * i) % 96];
        EXPECT_EQ(frame[i].level, lighting::scaleByte(lighting::brightnessForLevel(5), curve)) << i;
        EXPECT_EQ(frame[i].red, 10);
    }
}

TEST(HeadsetPreview, RunningLightsLightTheirPatternEverySecondStepAndFade) {
    struct Case {
        int mode;
        int direction;
        std::vector<std::size_t> firstLit;  // lit by the first step
        std::size_t secondTurnLit;          // a light the pattern reaches at its next turn
    };
    const Case cases[] = {
        {kModeRunningLong, 1, {0}, 1},
        {kModeRunningLong, 0, {0}, 22 % 13},  // turned down, place 22 is beyond the lights
        {kModeRunningShort, 1, {0, 4, 8, 12}, 1},
        {kModeRunningShort, 0, {0, 4, 8, 12}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.direction);
        std::vector<LedColour> frame(kLightCount);
        HeadsetPreview p;
        const EffectState s = light(c.mode, false, c.direction);
        // The first step lights exactly the pattern's starting places.
        renderStep(c.mode, s, p, frame, 0, {});
        for (std::size_t i = 0; i < kLightCount; ++i) {
            const bool lit = std::find(c.firstLit.begin(), c.firstLit.end(), i) != c.firstLit.end();
            EXPECT_EQ(frame[i].level > 0, lit) << i;
        }
        const uint8_t first = frame[0].level;
        renderStep(c.mode, s, p, frame, 0, {});  // no new lights on an odd step: all fade
        EXPECT_LT(frame[0].level, first);
        renderStep(c.mode, s, p, frame, 0, {});
        if (!(c.mode == kModeRunningLong && c.direction == 0)) {
            // By the third step the pattern has moved on, so this light is near full brightness
            // again.
            EXPECT_EQ(p.brightness[c.secondTurnLit] > 200, true) << c.secondTurnLit;
        }
    }
    // These checks only fix what patternMarked returns for these arguments.
    EXPECT_TRUE(patternMarked(kModeRunningLong, 5, 5));
    EXPECT_FALSE(patternMarked(kModeRunningLong, 5, 4));
    EXPECT_TRUE(patternMarked(kModeRunningShort, 6, 2));
}

TEST(HeadsetPreview, OtherModesPlayTheStepListByTime) {
    // The three durations add up to 250 ms.
    const std::vector<profile::LedEffectStep> steps = {
        {3, 5, 0, 0, 0, 255, 0, 0, 100, 0},  // static red for 100 ms
        {8, 5, 0, 0, 0, 0, 0, 0, 50, 0},     // off for 50 ms
        {3, 5, 0, 0, 0, 0, 0, 255, 100, 0},  // static blue
    };
    std::vector<LedColour> frame(kLightCount);
    HeadsetPreview p;
    const EffectState s = light(15, false);
    renderStep(15, s, p, frame, 1000, steps);
    EXPECT_EQ(frame[3].red, 255);
    renderStep(15, s, p, frame, 1099, steps);
    EXPECT_EQ(frame[3].red, 255);
    // 100 ms after 1000 the red step has run out and the dark step begins.
    renderStep(15, s, p, frame, 1100, steps);
    EXPECT_EQ(frame[3], LedColour{});
    renderStep(15, s, p, frame, 1150, steps);
    EXPECT_EQ(frame[3].blue, 255);
    // 1250 is 250 ms, one whole round, after 1000, so the first step plays again.
    renderStep(15, s, p, frame, 1250, steps);  // round again
    EXPECT_EQ(frame[3].red, 255);
    // No steps: dark.
    HeadsetPreview q;
    // An empty step list leaves the frame dark.
    renderStep(15, s, q, frame, 0, {});
    EXPECT_EQ(frame[0], LedColour{});
}

}  // namespace
}  // namespace korvane::devices::headset
