/*
 * Pins down the keyboard frame code: the fixed tables that place 132 lights in a 6 × 23 matrix and
 * the orders taken from it, ticks per mode and speed, what initialiseMode resets, the output and
 * carried state of each renderer step, the audio modes, the timed step list, odd input and per-key
 * effects. The Preview helper pairs a KeyboardPreview seeded with 7 with a frame and inputs. It
 * initialises the mode once and feeds every step the same objects, so phase, brightness, hues and
 * counters carry from one renderStep to the next. Expected colours are worked out from the tables;
 * light levels 5, 4, 3 and 2 show in the frame as 255, 205, 150 and 110.
 */
#include "devices/keyboard_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <vector>

#include "lighting/reactive.h"

namespace korvane::devices::keyboard {
namespace {

using lighting::BreathingCurve96;
using lighting::ColourWheel;
using lighting::EffectState;
using lighting::LedColour;
using lighting::PulseCurve;
using lighting::Rgb;

// Short name for the empty-cell marker, so the tables below read as grids.
constexpr std::uint8_t N = kNoLight;

// Builds the expected colour of a light from an RGB and a frame level.
LedColour led(const Rgb& rgb, std::uint8_t level) {
    return LedColour{rgb.red, rgb.green, rgb.blue, level};
}

// Speed is fixed at 2 for every renderer case. Level, direction and the multi-colour flag vary,
// and the default single colour is 10, 20, 30.
EffectState lightState(std::uint8_t level, std::uint8_t direction, std::uint8_t multi,
                       Rgb colour = {10, 20, 30}) {
    EffectState s;
    s.level = level;
    s.speed = 2;
    s.direction = direction;
    s.multiColour = multi;
    s.colour = colour;
    return s;
}

// kFrameSize is larger than the light count: entries from 132 on exist and must stay cleared.
std::vector<LedColour> newFrame() {
    return std::vector<LedColour>(kFrameSize);
}

// One step of `mode` from a fresh initialisation.
struct Preview {
    // Seed 7 makes the random draws of starlight and twinkle repeat from run to run, which the
    // starlight comparison relies on.
    KeyboardPreview preview{7};
    std::vector<LedColour> frame = newFrame();
    PreviewInputs inputs;

    // Each run starts from the state initialiseMode leaves for its mode.
    explicit Preview(int mode) { initialiseMode(mode, preview); }
    void step(int mode, const EffectState& light) {
        // Every step reuses the same preview, frame and inputs, so state and the previous frame
        // carry over.
        renderStep(mode, light, preview, frame, inputs);
    }
};

Cell cellOf(std::size_t light) {
    Cell cell;
    // A light with no cell is recorded as a failure, and a default Cell is returned so the caller
    // can go on.
    EXPECT_TRUE(cellOfLight(light, cell)) << light;
    return cell;
}

// Lights of a column from top to bottom, skipping empty cells; front() is the column's top light
// and back() its bottom one.
std::vector<std::uint8_t> columnLights(std::size_t column) {
    std::vector<std::uint8_t> lights;
    for (const auto& row : LedMatrix) {
        if (row[column] != N) {
            lights.push_back(row[column]);
        }
    }
    return lights;
}

// Valid lights run from 0 to kLightCount − 1.
bool isLight(std::uint8_t l) {
    return l < kLightCount;
}

// ---------------------------------------------------------------------------------------------
// Tables

// The keyboard as it sits, row by row.
const LightRows<kMatrixRows> kKeyboardRows = {{
    // clang-format off
    {  N,  N,  0,  1,  2,  3,  4, 18,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,  N,  N,  N,  N},
    {120, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,101, 35, 36, 37, 38, 39, 40, 41},
    {121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,103, 56, 57, 58, 59, 60, 61, 16},
    {122, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 62, 75, 79, 82, 83, 17, 76, 77, 78,119},
    {123, 84,102, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94,100, 19, 95, 80, 96, 81, 97, 98, 99,118},
    {124,105,106, 20,107,126,127,108,128,129,109,125,110,111,130,112,113,114,115,116,104,117,131},
    // clang-format on
}};

// The grid above writes the keyboard out key by key, six rows of 23 columns, with row 0's first
// two and last four cells empty and lights 120 to 124 down column 0. LedMatrix must equal it row
// by row.
TEST(KeyboardTables, LedMatrixHoldsTheKeysAsTheySit) {
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        EXPECT_EQ(LedMatrix[r], kKeyboardRows[r]) << "row " << r;
    }
}

// Every one of the lights must appear exactly once, and cellOfLight must give back the very column
// and row where it was found.
TEST(KeyboardTables, EveryLightSitsInExactlyOneCell) {
    std::array<int, kLightCount> seen{};
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            const std::uint8_t l = LedMatrix[r][c];
            if (l == N) {
                continue;
            }
            ASSERT_TRUE(isLight(l)) << int(l);
            ++seen[l];
            EXPECT_EQ(cellOf(l),
                      (Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r)}));
        }
    }
    for (std::size_t l = 0; l < kLightCount; ++l) {
        EXPECT_EQ(seen[l], 1) << l;
    }
    // Numbers past the last light, starting with 132, must fail the lookup.
    Cell cell;
    for (const std::size_t none :
         {std::size_t{132}, std::size_t{169}, std::size_t{170}, std::size_t{100000}}) {
        EXPECT_FALSE(cellOfLight(none, cell)) << none;
    }
}

// SerpentineOrder holds every light once. It starts along row 0 from right to left, goes down the
// left edge, along the bottom, up the right edge, and then back and forth through the inner rows.
TEST(KeyboardTables, SerpentineOrderWalksTheEdgeThenTheRows) {
    std::set<std::uint8_t> seen(SerpentineOrder.begin(), SerpentineOrder.end());
    EXPECT_EQ(seen.size(), kLightCount);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), isLight));

    // row 0 from Pause back to Esc, then down the left edge
    const std::vector<std::uint8_t> start = {15, 14, 13, 12, 11, 10, 9,  8,  7,  6,   5,  18,
                                             4,  3,  2,  1,  0,  21, 42, 63, 84, 105, 106};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), SerpentineOrder.begin()));
    // along the bottom row to its end, up the right edge to 119, back along row 1 from 41
    const auto at119 = std::find(SerpentineOrder.begin(), SerpentineOrder.end(), 119);
    // 119 comes after 131 and 118 on the right edge and is followed by 41, the right end of row 1.
    // Row 1 then runs left through 21 lights to 22 at column 2, where row 2 turns back with 43.
    ASSERT_NE(at119, SerpentineOrder.end());
    EXPECT_EQ(*(at119 - 1), 118);
    EXPECT_EQ(*(at119 - 2), 131);
    EXPECT_EQ(*(at119 + 1), 41);
    const auto at22 = std::find(SerpentineOrder.begin(), SerpentineOrder.end(), 22);
    EXPECT_EQ(at22 - at119, 21);
    EXPECT_EQ(*(at22 + 1), 43);  // and row 2 the other way
}

// Each light appears once, and the filled places cover exactly the 138 cells. Place p is column p
// / 6; even columns run top to bottom and odd ones bottom to top. So place 1 is column 0, row 1
// (light 120), and place 6 is column 1, row 5 (light 105).
TEST(KeyboardTables, SnakeOrderIsAPathThroughTheColumns) {
    std::array<int, kLightCount> seen{};
    std::size_t cells = 0;
    for (std::size_t place = 0; place < kSnakePlaces; ++place) {
        const std::uint8_t l = SnakeOrder[place];
        if (l == N) {
            continue;
        }
        ASSERT_TRUE(isLight(l)) << place;
        ++seen[l];
        cells = place + 1;
    }
    for (std::size_t l = 0; l < kLightCount; ++l) {
        EXPECT_EQ(seen[l], 1) << l;
    }
    // 23 columns of 6 cells, then empty places; every move goes to a neighbouring cell
    EXPECT_EQ(cells, kMatrixColumns * kMatrixRows);
    EXPECT_EQ(SnakeOrder[0], N);  // column 0 starts at its empty top
    EXPECT_EQ(SnakeOrder[1], 120);
    EXPECT_EQ(SnakeOrder[6], 105);  // column 1 from the bottom
    for (std::size_t place = 1; place < kMatrixColumns * kMatrixRows; ++place) {
        const std::size_t c = place / kMatrixRows;
        const std::size_t k = place % kMatrixRows;
        const std::size_t r = c % 2 == 0 ? k : kMatrixRows - 1 - k;
        EXPECT_EQ(SnakeOrder[place], LedMatrix[r][c]) << place;
    }
}

// Each rain step lights kRainLightsPerStep distinct lights, no two in one column.
TEST(KeyboardTables, RainDropsFallDownTheColumns) {
    for (std::size_t s = 0; s < kRainSteps; ++s) {
        std::set<std::uint8_t> step(RainTable[s].begin(), RainTable[s].end());
        EXPECT_EQ(step.size(), kRainLightsPerStep) << "step " << s;
        EXPECT_TRUE(std::all_of(step.begin(), step.end(), isLight)) << "step " << s;
        std::set<std::uint8_t> columns;
        for (const std::uint8_t l : step) {
            columns.insert(cellOf(l).column);
        }
        EXPECT_EQ(columns.size(), kRainLightsPerStep) << "two drops in a column at step " << s;
    }
    // From one step to the next a stream moves one light down its column, or starts at the top
    // of a column after the bottom of the last one (also across the end of the table).
    std::array<int, kMatrixColumns> drops{};
    // Follows each stream k through every step, wrapping from the last step to the first. A stream
    // either moves one light down its column, or leaves one column's bottom light for another
    // column's top light. Each such restart counts for the column it enters, and every column must
    // be entered at least four times.
    for (std::size_t k = 0; k < kRainLightsPerStep; ++k) {
        for (std::size_t s = 0; s < kRainSteps; ++s) {
            const Cell from = cellOf(RainTable[s][k]);
            const Cell to = cellOf(RainTable[(s + 1) % kRainSteps][k]);
            const auto below = columnLights(from.column);
            const auto top = columnLights(to.column);
            if (from.column == to.column && to.row > from.row) {
                const auto at = std::find(below.begin(), below.end(), RainTable[s][k]);
                ASSERT_NE(at + 1, below.end());
                EXPECT_EQ(*(at + 1), RainTable[(s + 1) % kRainSteps][k]) << k << " " << s;
            } else {
                EXPECT_EQ(RainTable[s][k], below.back()) << k << " " << s;
                EXPECT_EQ(RainTable[(s + 1) % kRainSteps][k], top.front()) << k << " " << s;
                ++drops[to.column];
            }
        }
    }
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        EXPECT_GE(drops[c], 4) << "column " << c;
    }
}

// Each row of SweepSix moves left to right within its own row, from the row's first light to its
// last. Row 0 starts at light 0 and ends at 15 because its first two and last four cells are
// empty.
TEST(KeyboardTables, SweepsCrossTheKeyboard) {
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        int lastColumn = -1;
        for (std::size_t s = 0; s < kSweepSixSteps; ++s) {
            const Cell cell = cellOf(SweepSix[s][r]);
            EXPECT_EQ(cell.row, r) << s;
            EXPECT_GE(int(cell.column), lastColumn) << "row " << r << " step " << s;
            lastColumn = cell.column;
        }
        EXPECT_EQ(SweepSix[0][r], r == 0 ? 0 : LedMatrix[r][0]);
        EXPECT_EQ(SweepSix[kSweepSixSteps - 1][r], r == 0 ? 15 : LedMatrix[r][kMatrixColumns - 1]);
    }
    // SweepTwo moves two lights along row 3 as mirror images, their columns adding up to 22. They
    // start from 122 and 119 at the edges, and the left one ends at column 10.
    int lastLeft = -1;
    for (std::size_t s = 0; s < kSweepTwoSteps; ++s) {
        const Cell left = cellOf(SweepTwo[s][0]);
        const Cell right = cellOf(SweepTwo[s][1]);
        EXPECT_EQ(left.row, 3);
        EXPECT_EQ(right.row, 3);
        EXPECT_EQ(left.column + right.column, kMatrixColumns - 1);  // mirror images
        EXPECT_GE(int(left.column), lastLeft);
        lastLeft = left.column;
    }
    EXPECT_EQ(SweepTwo[0][0], 122);
    EXPECT_EQ(SweepTwo[0][1], 119);
    EXPECT_EQ(cellOf(SweepTwo[kSweepTwoSteps - 1][0]).column, 10);
}

TEST(KeyboardTables, StarlightCandidatesAreTheAnsiKeys) {
    // StarlightCandidates is sorted, holds no duplicate and only lights below kKeyPositionCount.
    // Each light of the first list below must be in it, and each light of the second list must
    // not.
    std::set<std::uint8_t> candidates(StarlightCandidates.begin(), StarlightCandidates.end());
    EXPECT_EQ(candidates.size(), kStarlightCandidateCount);
    EXPECT_TRUE(std::is_sorted(StarlightCandidates.begin(), StarlightCandidates.end()));
    for (const std::uint8_t l : candidates) {
        EXPECT_LT(l, kKeyPositionCount);
    }
    for (const int in : {0, 15, 21, 75, 108, 118, 119, 125}) {  // Esc, Pause, Grave, Enter, Space…
        EXPECT_EQ(candidates.count(static_cast<std::uint8_t>(in)), 1u) << in;
    }
    for (const int out : {16, 18, 62, 102, 104, 110, 120, 124, 126}) {
        EXPECT_EQ(candidates.count(static_cast<std::uint8_t>(out)), 0u) << out;
    }
}

// Bands are ordered by key = 22 × column + 30 × row: every light of a band must have a key no
// smaller than the largest key in the band before, and each band ends with an empty entry. Light
// 120 at row 1, column 0 gives 30 and opens the first band; 131 at row 5, column 22 gives 634 and
// sits in the last.
TEST(KeyboardTables, DiagonalBandsFollowTheDrawingsDiagonal) {
    std::array<int, kLightCount> seen{};
    int lastKey = -1;
    for (std::size_t b = 0; b < kDiagonalBandCount; ++b) {
        int bandMax = -1;
        for (const std::uint8_t l : DiagonalBands[b]) {
            if (l == N) {
                continue;
            }
            ASSERT_TRUE(isLight(l));
            ++seen[l];
            const Cell cell = cellOf(l);
            const int key = 22 * cell.column + 30 * cell.row;
            EXPECT_GE(key, lastKey) << "band " << b;  // no light goes back along the diagonal
            bandMax = std::max(bandMax, key);
        }
        EXPECT_EQ(DiagonalBands[b].back(), N);
        lastKey = bandMax;
    }
    for (std::size_t l = 0; l < kLightCount; ++l) {
        EXPECT_EQ(seen[l], 1) << l;
    }
    EXPECT_EQ(DiagonalBands[0][0], 120);  // the top-left corner first
    EXPECT_EQ(DiagonalBands[kDiagonalBandCount - 1][10], 131);
}

// Rows of the arrangement above its last copy the matrix, with lights at or above
// kKeyPositionCount blanked. The last row holds, per column, only such a light from the matrix's
// bottom row, so those lights appear one row lower.
TEST(KeyboardTables, ColumnArrangementPutsTheKeylessLightsBelow) {
    for (std::size_t r = 0; r < kArrangementRows; ++r) {
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            const std::uint8_t l = ColumnArrangement[r][c];
            const std::uint8_t matrix = r < kMatrixRows ? LedMatrix[r][c] : N;
            if (r == kArrangementRows - 1) {
                const std::uint8_t bottom = LedMatrix[kMatrixRows - 1][c];
                EXPECT_EQ(l, bottom >= kKeyPositionCount && bottom != N ? bottom : N) << c;
            } else if (matrix != N && matrix >= kKeyPositionCount) {
                EXPECT_EQ(l, N) << r << " " << c;
            } else {
                EXPECT_EQ(l, matrix) << r << " " << c;
            }
        }
    }
    // TwinkleStart, the per-row counter starts that mode 15 uses, is sorted and stays inside the
    // colour wheel.
    EXPECT_TRUE(std::is_sorted(TwinkleStart.begin(), TwinkleStart.end()));
    EXPECT_LT(TwinkleStart.back(), lighting::kColourWheelSize);
}

// FlowCurve96 rests on a floor of 22, climbs to 255 at its middle place 48, and mirrors around it,
// so places i and 96 − i hold the same value.
TEST(KeyboardTables, FlowCurveIsOneCrestOnAFloor) {
    EXPECT_EQ(FlowCurve96[0], 22);
    EXPECT_EQ(FlowCurve96[kFlowCurveSize / 2], 255);
    for (std::size_t i = 1; i < kFlowCurveSize; ++i) {
        EXPECT_EQ(FlowCurve96[i], FlowCurve96[kFlowCurveSize - i]) << i;  // symmetric about 48
        EXPECT_GE(FlowCurve96[i], 22);
        if (i <= kFlowCurveSize / 2) {
            EXPECT_GE(FlowCurve96[i], FlowCurve96[i - 1]) << i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Thresholds

TEST(KeyboardStepTicks, ByModeAndSpeed) {
    // Ticks per render step by mode and speed. Most modes follow 10, 8, 5, 3, 1 for speeds 0 to 4;
    // out-of-range speeds clamp, so −3 reads as 0 and 9 as 4; unknown modes such as 0, 99 and −1
    // use the same table. Modes 16 and 18 take 3 and mode 29 takes 2 at speeds 0 and 4 alike. Mode
    // 30 gives 1 at speed 0 and kEveryPass at 1 and 4.
    struct Case {
        int mode;
        int speed;
        unsigned ticks;
    };
    const Case cases[] = {
        {1, 0, 10},  {1, 1, 8},  {1, 2, 5},  {1, 3, 3},           {1, 4, 1},
        {24, 2, 5},  {16, 0, 3}, {16, 4, 3}, {18, 0, 3},          {18, 4, 3},
        {29, 0, 2},  {29, 4, 2}, {30, 0, 1}, {30, 1, kEveryPass}, {30, 4, kEveryPass},
        {5, -3, 10}, {5, 9, 1},  {0, 2, 5},  {99, 3, 3},          {-1, 0, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepTicks(c.mode, c.speed), c.ticks) << c.mode << " " << c.speed;
    }
}

TEST(KeyboardStepTicks, TheStepListUsesThePlayingStep) {
    // Step 0 plays mode 16, which takes 3 ticks at any speed. Step 1 plays mode 5 at speed 4,
    // which takes 1. Step 2 plays mode 19, which has no renderer, so it is timed as the passed
    // mode at the step's speed 0, giving 10.
    const std::vector<profile::LedEffectStep> steps = {
        {16, 5, 0, 1, 0, 0, 0, 0, 100, 0},  // mode 16 at speed 0
        {5, 5, 4, 1, 0, 0, 0, 0, 100, 0},   // mode 5 at speed 4
        {19, 5, 0, 1, 0, 0, 0, 0, 100, 0},  // no renderer: the list's mode at the step's speed
    };
    KeyboardPreview preview;
    const EffectState light = lightState(5, 1, 0);  // speed 2
    EXPECT_EQ(previewStepTicks(19, light, preview, steps), 3u);
    preview.list.step = 1;
    EXPECT_EQ(previewStepTicks(19, light, preview, steps), 1u);
    preview.list.step = 2;
    EXPECT_EQ(previewStepTicks(19, light, preview, steps), 10u);
    preview.list.step = 9;  // past the end: the last step
    EXPECT_EQ(previewStepTicks(0, light, preview, steps), 10u);
    // An empty list falls back to the passed mode at the light's speed 2, giving 5. A passed mode
    // with its own renderer, here 1, also ignores the list.
    EXPECT_EQ(previewStepTicks(19, light, preview, {}), 5u);
    EXPECT_EQ(previewStepTicks(1, light, preview, steps), 5u);  // a renderer: its own speed
}

// ---------------------------------------------------------------------------------------------
// Initialisation

TEST(KeyboardInitialise, ResetsTheWorkAreasAndKeepsTheInputs) {
    // Fills every work area with non-zero values. initialiseMode must clear them all, while
    // keyState and externalColour, which are inputs, survive, and the next random draw still
    // equals that of a fresh preview seeded with 3.
    KeyboardPreview preview(3);
    preview.phase = 9;
    preview.colourIndex = 40;
    preview.stepCount = 12;
    preview.brightness.fill(200);
    preview.counter.fill(5);
    preview.ripple[1].fill(0x3F);
    preview.audioTables[2].fill(77);
    preview.loudnessSum = 50;
    preview.list.step = 2;
    preview.list.started = true;
    preview.keyState[4] = kKeyHeld;
    preview.externalColour = {1, 2, 3, 4, 5, 6};
    KeyboardPreview sameSeed(3);

    initialiseMode(1, preview);
    EXPECT_EQ(preview.phase, 0);
    EXPECT_EQ(preview.colourIndex, 0);
    EXPECT_EQ(preview.stepCount, 0u);
    EXPECT_TRUE(std::all_of(preview.brightness.begin(), preview.brightness.end(),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(preview.counter.begin(), preview.counter.end(),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(preview.ripple[1], decltype(preview.ripple)::value_type{});
    EXPECT_EQ(preview.audioTables[2], decltype(preview.audioTables)::value_type{});
    EXPECT_EQ(preview.loudnessSum, 0u);
    EXPECT_EQ(preview.list.step, 0u);
    EXPECT_FALSE(preview.list.started);
    EXPECT_EQ(preview.keyState[4], kKeyHeld);
    EXPECT_EQ(preview.externalColour[5], 6u);
    EXPECT_EQ(preview.random(), sameSeed.random());
}

TEST(KeyboardInitialise, HueRampForModesWithoutTheirOwn) {
    // Modes without hue setup of their own start light i at hue 33 × i mod 192: light 6 at 198 −
    // 192 = 6, and light 131 at 4323 − 22 × 192 = 99.
    for (const int mode : {0, 1, 11, 19, 20, 29, 31}) {
        SCOPED_TRACE(mode);
        KeyboardPreview preview;
        initialiseMode(mode, preview);
        for (const std::size_t i : {0, 1, 5, 6, 100, 131}) {
            EXPECT_EQ(preview.hue[i], (33 * i) % 192) << i;
        }
    }
}

TEST(KeyboardInitialise, RipplesStartInTheirColumns) {
    struct Case {
        int mode;
        std::size_t column;
    };
    // Ripple entries hold one bit per row, as the audio ripple's 1 << row shows, so 0x3F seeds all
    // six rows of one column. Mode 13 seeds column 10 and mode 16 seeds column 1; ripple[2] stays
    // empty.
    for (const Case c : {Case{13, 10}, Case{16, 1}}) {
        SCOPED_TRACE(c.mode);
        KeyboardPreview preview;
        initialiseMode(c.mode, preview);
        for (std::size_t col = 0; col < kMatrixColumns; ++col) {
            EXPECT_EQ(preview.ripple[0][col], col == c.column ? 0x3F : 0) << col;
        }
        EXPECT_EQ(preview.ripple[2], decltype(preview.ripple)::value_type{});
    }
}

TEST(KeyboardInitialise, ArrangementModesSetHuesAndCounters) {
    struct Case {
        int mode;
        std::size_t light;
        std::uint8_t hue;
        std::uint8_t counter;
    };
    // Lights 126 and 131 use arrangement row 6, one below their matrix row. That is how 131 gets
    // (192 − 176 − 210) mod 192 = 190, and how 126 takes TwinkleStart[6].
    const Case cases[] = {
        // mode 15: hue 7 × column, counter from the row's start
        {15, 0, 14, TwinkleStart[0]},    // row 0, column 2
        {15, 41, 154, TwinkleStart[1]},  // row 1, column 22
        {15, 126, 35, TwinkleStart[6]},  // keyless light below column 5
        // mode 22: hue (192 − 8 × column − 35 × row) mod 192, counter 7 × column
        {22, 120, 157, 0},    // row 1, column 0
        {22, 41, 173, 154},   // row 1, column 22
        {22, 131, 190, 154},  // row 6, column 22
        {22, 0, 176, 14},     // row 0, column 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " light " << c.light);
        KeyboardPreview preview;
        initialiseMode(c.mode, preview);
        EXPECT_EQ(preview.hue[c.light], c.hue);
        EXPECT_EQ(preview.counter[c.light], c.counter);
    }
}

// ---------------------------------------------------------------------------------------------
// Renderers

TEST(KeyboardRender, ColumnWaveHuesSevenApart) {
    // From phase 190, one forward step gives 191. Both runs fit a place of phase + 1 + 7 × column
    // after the step, wrapped to the range: 191 + 1 + 7c wraps to 7c on the 192-hue wheel, and
    // from a fresh start columns 0 and 1 read curve places 2 and 9.
    Preview run(1);
    run.preview.phase = 190;
    run.step(1, lightState(5, 1, 1));
    EXPECT_EQ(run.preview.phase, 191);
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        for (const std::uint8_t l : columnLights(c)) {
            EXPECT_EQ(run.frame[l], led(ColourWheel[7 * c], 255)) << int(l);
        }
    }
    // single colour: the 96-entry curve, 7 places per column
    Preview single(1);
    single.step(1, lightState(3, 1, 0));
    EXPECT_EQ(single.frame[120], led({10, 20, 30}, lighting::scaleByte(150, BreathingCurve96[2])));
    EXPECT_EQ(single.frame[21], led({10, 20, 30}, lighting::scaleByte(150, BreathingCurve96[9])));
}

TEST(KeyboardRender, FlowWaveAndSwirlSpacing) {
    // With multi-colour, column c takes hue 1 + 2c after one step. In single colour, stepping from
    // phase 40 reads FlowCurve96 at 41 + c, so the crest shifts one place per column.
    Preview multi(2);
    multi.step(2, lightState(5, 1, 1));  // phase 1: column c takes hue 1 + 2c
    for (const std::size_t c : {0, 7, 22}) {
        EXPECT_EQ(multi.frame[columnLights(c)[1]], led(ColourWheel[1 + 2 * c], 255)) << c;
    }
    Preview single(2);
    single.preview.phase = 40;
    single.step(2, lightState(5, 1, 0));
    for (const std::size_t c : {0, 7, 22}) {
        EXPECT_EQ(single.frame[columnLights(c)[1]].level,
                  lighting::scaleByte(255, FlowCurve96[41 + c]))
            << c;
    }
    // Swirl spaces hues 5 apart along SerpentineOrder: the k-th light takes (1 + 5k) mod 192, so k
    // = 131 gives 656 − 576 = 80.
    Preview swirl(3);
    swirl.step(3, lightState(5, 1, 1));
    for (const std::size_t k : {0, 1, 17, 131}) {
        EXPECT_EQ(swirl.frame[SerpentineOrder[k]], led(ColourWheel[(1 + 5 * k) % 192], 255)) << k;
    }
}

TEST(KeyboardRender, RowWaveHuesTwentyFourApart) {
    // Backwards from 0 the phase wraps to 191, and rows sit 24 hues apart, so row 1 shows (191 +
    // 24) mod 192 = 23, at level 4's 205.
    Preview run(12);
    run.step(12, lightState(4, 0, 0));  // backwards: phase 191
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        EXPECT_EQ(run.frame[LedMatrix[r][4]], led(ColourWheel[(191 + 24 * r) % 192], 205)) << r;
    }
}

TEST(KeyboardRender, BreathingFollowsThePulseCurve) {
    // Seventy forward steps leave the phase at 70 on the 128-place PulseCurve. With multi-colour,
    // columns still take hue 7 × column.
    Preview run(5);
    for (int step = 1; step <= 70; ++step) {
        run.step(5, lightState(5, 1, 1));
    }
    EXPECT_EQ(run.preview.phase, 70);
    const std::uint8_t level = lighting::scaleByte(255, PulseCurve[70]);
    for (const std::size_t c : {0, 3, 22}) {
        EXPECT_EQ(run.frame[columnLights(c)[0]], led(ColourWheel[7 * c], level)) << c;
    }
    Preview single(5);
    single.step(5, lightState(2, 0, 0));  // backwards from 0: 127
    EXPECT_EQ(single.preview.phase, 127);
    EXPECT_EQ(single.frame[64], led({10, 20, 30}, lighting::scaleByte(110, PulseCurve[127])));
}

TEST(KeyboardRender, StaticAndDiagonalBands) {
    // Static single colour paints every light in the chosen colour at level 3's 150.
    Preview single(6);
    single.step(6, lightState(3, 0, 0, {200, 100, 0}));
    for (const std::size_t l : {0, 64, 131}) {
        EXPECT_EQ(single.frame[l], led({200, 100, 0}, 150));
    }
    // Multi-colour static gives diagonal band b hue 12b, while mode 18 moves the bands: one step
    // from phase 20 gives 21, so band b shows 21 + 7b.
    Preview bands(6);
    bands.step(6, lightState(5, 0, 1));
    Preview moving(18);
    moving.preview.phase = 20;
    moving.step(18, lightState(5, 1, 0));
    for (std::size_t b = 0; b < kDiagonalBandCount; ++b) {
        const std::uint8_t l = DiagonalBands[b][3];
        EXPECT_EQ(bands.frame[l], led(ColourWheel[12 * b], 255)) << b;
        EXPECT_EQ(moving.frame[l], led(ColourWheel[21 + 7 * b], 255)) << b;
    }
}

TEST(KeyboardRender, PresetHueChosenByFx) {
    struct Case {
        std::uint8_t fx;
        std::size_t hue;
    };
    // The direction byte picks one preset hue for the whole keyboard: 1, 2 and 3 give 25, 70 and
    // 95, and anything else gives 174.
    for (const Case c : {Case{1, 25}, Case{2, 70}, Case{3, 95}, Case{0, 174}, Case{9, 174}}) {
        Preview run(17);
        run.step(17, lightState(5, c.fx, 1));
        EXPECT_EQ(run.frame[50], led(ColourWheel[c.hue], 255)) << int(c.fx);
        EXPECT_EQ(run.frame[131], run.frame[50]);
    }
}

TEST(KeyboardRender, BaseRenderersForFourTwentyThreeAndTwentySixToTwentyEight) {
    // These modes hand their step to shared lighting functions. So 130 steps of each must end with
    // the same phase, colourIndex and every light as 130 direct calls; mode 23's blink gets the
    // 5000 ms clock through the inputs.
    struct Case {
        int mode;
        std::size_t (*frame)(EffectState&, std::span<LedColour>);
    };
    const Case cases[] = {
        {4, lighting::frameWheel},
        {26, lighting::framePulseWheel},
        {27, lighting::framePulseBasic},
        {28, [](EffectState&, std::span<LedColour> f) { return lighting::frameOff(f); }},
        {23, [](EffectState& s,
                std::span<LedColour> f) { return lighting::frameBlinkWheel(s, f, 5000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Preview run(c.mode);
        run.inputs.nowMs = 5000;
        EffectState base = lightState(5, 1, 1);
        for (int step = 0; step < 130; ++step) {
            run.step(c.mode, base);
        }
        EffectState expected = lightState(5, 1, 1);
        std::vector<LedColour> reference(kFrameSize);
        for (int step = 0; step < 130; ++step) {
            c.frame(expected, reference);
        }
        EXPECT_EQ(run.preview.phase, expected.phase);
        EXPECT_EQ(run.preview.colourIndex, expected.colourIndex);
        for (std::size_t l = 0; l < kLightCount; ++l) {
            ASSERT_EQ(run.frame[l], reference[l]) << l;
        }
    }
}

TEST(KeyboardRender, ReactiveRisesFifteenAndFallsFive) {
    // Modes 7 and 25 share the reactive rule. A held key rises 15 per step up to 255, and a
    // released key falls 5 per step down to 0. One step gives 15; 21 steps would give 315 and are
    // capped. Full brightness shows as frame level 254.
    for (const int mode : {7, 25}) {
        SCOPED_TRACE(mode);
        Preview run(mode);
        const EffectState light = lightState(5, 0, 0, {255, 255, 255});
        run.step(mode, light);
        EXPECT_EQ(run.frame[67].level, 0);  // idle: dark
        setKeyState(run.preview, 67, true);
        run.step(mode, light);
        EXPECT_EQ(run.preview.brightness[67], 15);
        for (int step = 0; step < 20; ++step) {
            run.step(mode, light);
        }
        EXPECT_EQ(run.preview.brightness[67], 255);  // held: capped
        EXPECT_EQ(run.frame[67], led({255, 255, 255}, 254));
        setKeyState(run.preview, 67, false);
        run.step(mode, light);
        EXPECT_EQ(run.preview.brightness[67], 250);
        for (int step = 0; step < 60; ++step) {
            run.step(mode, light);
        }
        EXPECT_EQ(run.preview.brightness[67], 0);
        // a tap between two steps still lights the key once
        setKeyState(run.preview, 70, true);
        setKeyState(run.preview, 70, false);
        run.step(mode, light);
        // The pending press gives one rise of 15 even though the key is already up; the next step
        // falls to 10.
        EXPECT_EQ(run.preview.brightness[70], 15);
        run.step(mode, light);
        EXPECT_EQ(run.preview.brightness[70], 10);
        EXPECT_EQ(run.frame[66].level, 0);  // others untouched
    }
}

TEST(KeyboardRender, ReactiveRainbowAdvancesHuesAndFades) {
    // In mode 8, a tap lights the key to 255 at once, at frame level 254. Each later step fades it
    // by fadeStep with 8 and, while it is still lit, turns its hue 7 further.
    Preview run(8);
    const EffectState light = lightState(5, 0, 1);
    setKeyState(run.preview, 45, true);
    setKeyState(run.preview, 45, false);
    run.step(8, light);
    EXPECT_EQ(run.preview.brightness[45], 255);
    const std::uint8_t hue = run.preview.hue[45];
    EXPECT_EQ(run.frame[45], led(ColourWheel[hue], 254));
    std::uint8_t expected = 255;
    for (int step = 1; step <= 30; ++step) {
        run.step(8, light);
        expected = lighting::fadeStep(expected, 8);
        EXPECT_EQ(run.preview.brightness[45], expected) << step;
        if (expected != 0) {
            EXPECT_EQ(run.preview.hue[45], (hue + 7 * step) % 192) << step;
        }
    }
    EXPECT_EQ(run.preview.brightness[45], 0);
    EXPECT_EQ(run.frame[45].level, 0);
}

TEST(KeyboardRender, RippleSpreadsOneCellAStepAndFades) {
    // Mode 9 spreads one cell further per step, counting row plus column distance. J lights at
    // once; the next step fades J by 40 to 215 and lights its four neighbours. The diagonal cell
    // at row 2, column 7 is at distance 2 and waits for the third step.
    Preview run(9);
    const EffectState light = lightState(5, 0, 1);
    setKeyState(run.preview, 70, true);  // J: row 3, column 8
    run.step(9, light);
    EXPECT_EQ(run.preview.brightness[70], 255);
    run.step(9, light);
    EXPECT_EQ(run.preview.brightness[70], 215);  // faded once, not lit again
    for (const std::uint8_t n :
         {LedMatrix[2][8], LedMatrix[4][8], LedMatrix[3][7], LedMatrix[3][9]}) {
        EXPECT_EQ(run.preview.brightness[n], 255) << int(n);
    }
    EXPECT_EQ(run.preview.brightness[LedMatrix[2][7]], 0);
    run.step(9, light);  // the ring at distance 2
    EXPECT_EQ(run.preview.brightness[LedMatrix[2][7]], 255);
    EXPECT_EQ(run.preview.brightness[LedMatrix[3][10]], 255);
    EXPECT_EQ(run.preview.brightness[LedMatrix[3][9]], 215);
    for (int step = 0; step < 40; ++step) {
        run.step(9, light);
    }
    EXPECT_TRUE(std::all_of(run.preview.brightness.begin(), run.preview.brightness.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

TEST(KeyboardRender, CentreRippleSpreadsEverySecondStep) {
    // Mode 13 seeds column 10 and spreads only every second step. Column 9 is still dark after
    // step two; at step three columns 9 and 11 are full, while column 10 has faded once by
    // fadeStep with 13.
    Preview run(13);
    const EffectState light = lightState(5, 0, 0);
    run.step(13, light);
    EXPECT_EQ(run.preview.brightness[LedMatrix[3][10]], 255);
    EXPECT_EQ(run.preview.brightness[LedMatrix[3][9]], 0);
    run.step(13, light);
    EXPECT_EQ(run.preview.brightness[LedMatrix[3][9]], 0);
    run.step(13, light);
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        EXPECT_EQ(run.preview.brightness[LedMatrix[r][9]], 255) << r;
        EXPECT_EQ(run.preview.brightness[LedMatrix[r][11]], 255) << r;
        EXPECT_EQ(run.preview.brightness[LedMatrix[r][10]], lighting::fadeStep(255, 13)) << r;
    }
    // once the ripple has left the keyboard it starts again from column 10
    int restarts = 0;
    // Counting the steps where the centre of row 3 is back at 255 shows the ripple restarting at
    // least twice in 60 steps.
    for (int step = 0; step < 60; ++step) {
        run.step(13, light);
        restarts += run.preview.brightness[LedMatrix[3][10]] == 255 ? 1 : 0;
    }
    EXPECT_GE(restarts, 2);
}

TEST(KeyboardRender, BounceRunsBetweenColumnsOneAndTwentyTwo) {
    // Mode 16 lights exactly one column of row 3 per step and bounces: 1 up to 22, 21 down to 1,
    // then 2 onward, without repeating an end column. Fifty steps cover 22 + 21 and then 2 to 8.
    Preview run(16);
    const EffectState light = lightState(5, 0, 0);
    std::vector<int> columns;
    for (int step = 0; step < 50; ++step) {
        run.step(16, light);
        int lit = -1;
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            if (run.preview.brightness[LedMatrix[3][c]] == 255) {
                EXPECT_EQ(lit, -1) << "two columns lit at step " << step;
                lit = static_cast<int>(c);
            }
        }
        columns.push_back(lit);
    }
    std::vector<int> expected;
    for (int c = 1; c <= 22; ++c) {
        expected.push_back(c);
    }
    for (int c = 21; c >= 1; --c) {
        expected.push_back(c);
    }
    for (int c = 2; expected.size() < columns.size(); ++c) {
        expected.push_back(c);
    }
    EXPECT_EQ(columns, expected);
}

TEST(KeyboardRender, SweepRunsItsFourStages) {
    // Mode 14 runs SweepSix for 20 steps in stage 0 and SweepTwo for 16 in stage 1, then a ripple
    // from the centre in stage 2. It returns to stage 0 only once every light is dark.
    Preview run(14);
    const EffectState light = lightState(5, 0, 0);
    run.step(14, light);
    for (const std::uint8_t l : SweepSix[0]) {
        EXPECT_EQ(run.preview.brightness[l], 255);
    }
    for (int step = 1; step < 20; ++step) {
        run.step(14, light);
    }
    EXPECT_EQ(run.preview.stage, 1);
    run.step(14, light);
    EXPECT_EQ(run.preview.brightness[SweepTwo[0][0]], 255);
    EXPECT_EQ(run.preview.brightness[SweepTwo[0][1]], 255);
    for (int step = 1; step < 16; ++step) {
        run.step(14, light);
    }
    EXPECT_EQ(run.preview.stage, 2);
    run.step(14, light);
    EXPECT_EQ(run.preview.brightness[LedMatrix[0][11]], 255);  // the ripple from the centre
    int steps = 0;
    while (run.preview.stage != 0 && steps < 200) {
        run.step(14, light);
        ++steps;
    }
    EXPECT_EQ(run.preview.stage, 0);
    EXPECT_TRUE(std::all_of(run.preview.brightness.begin(), run.preview.brightness.end(),
                            [](std::uint8_t b) { return b == 0; }));  // waited for the dark
    run.step(14, light);
    EXPECT_EQ(run.preview.brightness[SweepSix[0][3]], 255);  // and begins again
}

TEST(KeyboardRender, StarlightLightsSixCandidates) {
    // Mode 10's first step lights between one and six starlight candidates at 255, each drawn in
    // its own hue at frame level 254. A star that leaves 255 on the next step has faded by
    // fadeStep with 10.
    Preview run(10);
    const EffectState light = lightState(5, 0, 1);
    run.step(10, light);
    const std::set<std::uint8_t> candidates(StarlightCandidates.begin(), StarlightCandidates.end());
    std::size_t lit = 0;
    for (std::size_t l = 0; l < kLightCount; ++l) {
        if (run.preview.brightness[l] != 0) {
            EXPECT_EQ(run.preview.brightness[l], 255);
            EXPECT_EQ(candidates.count(static_cast<std::uint8_t>(l)), 1u) << l;
            EXPECT_EQ(run.frame[l], led(ColourWheel[run.preview.hue[l]], 254));
            ++lit;
        }
    }
    EXPECT_GE(lit, 1u);
    EXPECT_LE(lit, 6u);
    const auto before = run.preview.brightness;
    run.step(10, light);
    for (std::size_t l = 0; l < kLightCount; ++l) {
        if (before[l] == 255 && run.preview.brightness[l] != 255) {
            EXPECT_EQ(run.preview.brightness[l], lighting::fadeStep(255, 10));
        }
    }
    // the same seed gives the same stars
    Preview again(10);
    again.step(10, light);
    again.step(10, light);
    EXPECT_EQ(again.preview.brightness, run.preview.brightness);
}

TEST(KeyboardRender, PerLightCountersAndHues) {
    // Mode 11 turns every light's hue by one per step, wrapping 191 to 0. Light 8 starts at 33 × 8
    // mod 192 = 72 and shows 73.
    Preview rainbow(11);
    rainbow.preview.hue[7] = 191;
    rainbow.step(11, lightState(5, 0, 0));
    EXPECT_EQ(rainbow.preview.hue[8], (33 * 8 + 1) % 192);
    EXPECT_EQ(rainbow.preview.hue[7], 0);
    EXPECT_EQ(rainbow.frame[8], led(ColourWheel[(33 * 8 + 1) % 192], 255));

    // Mode 15 advances counters by two per step here. Light 50 goes from 190 to 192, wraps to 0
    // and draws a new hue. Light 51 starts from its row's TwinkleStart[2] and reads PulseCurve at
    // counter × 128 / 192.
    Preview twinkle(15);
    twinkle.preview.counter[50] = 190;
    twinkle.preview.hue[50] = 3;
    twinkle.step(15, lightState(5, 0, 1));
    EXPECT_EQ(twinkle.preview.counter[50], 0);  // wrapped: a new hue (the generator's)
    EXPECT_EQ(twinkle.preview.counter[51], TwinkleStart[2] + 2);
    EXPECT_EQ(twinkle.preview.brightness[51], PulseCurve[(TwinkleStart[2] + 2) * 128 / 192]);

    // Mode 22 advances counters by one. Light 44 wrapping from 191 to 0 lands a new drop at 255,
    // while light 45 reads PulseCurve at 64 + counter / 3.
    Preview drops(22);
    const std::uint8_t before = drops.preview.counter[44];
    drops.step(22, lightState(5, 0, 1));
    EXPECT_EQ(drops.preview.counter[44], before + 1);
    drops.preview.counter[44] = 191;
    drops.step(22, lightState(5, 0, 1));
    EXPECT_EQ(drops.preview.counter[44], 0);
    EXPECT_EQ(drops.preview.brightness[44], 255);  // a new drop lands
    EXPECT_EQ(drops.preview.brightness[45], PulseCurve[64 + (drops.preview.counter[45] / 3)]);
}

TEST(KeyboardRender, SharedPhaseWrapsBothWays) {
    // The shared phase steps one place forward for direction 1 and one back for 0. It wraps within
    // each mode's range: 192 on the hue wheel, 96 on single-colour flow curves, and 128 on
    // PulseCurve.
    struct Case {
        int mode;
        std::uint8_t multi;
        std::uint8_t range;  // 192 hues, 128 or 96 curve places
    };
    const Case cases[] = {
        {1, 1, 192}, {1, 0, 96},  {2, 1, 192}, {2, 0, 96},   {3, 1, 192},  {3, 0, 96},
        {4, 0, 192}, {5, 0, 128}, {5, 1, 128}, {12, 0, 192}, {18, 0, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " multi " << int(c.multi));
        const std::uint8_t last = static_cast<std::uint8_t>(c.range - 1);
        struct Move {
            std::uint8_t direction;
            std::uint8_t from;
            std::uint8_t to;
        };
        for (const Move m : {Move{1, last, 0}, Move{1, 3, 4}, Move{0, 0, last}, Move{0, 3, 2}}) {
            Preview run(c.mode);
            run.preview.phase = m.from;
            run.step(c.mode, lightState(5, m.direction, c.multi));
            EXPECT_EQ(run.preview.phase, m.to) << int(m.direction) << " from " << int(m.from);
        }
    }
}

TEST(KeyboardRender, SnakeAndRainStepByDirectionAndWrap) {
    // Snake (mode 21) walks 170 places and rain (mode 24) 52 steps, both wrapping in either
    // direction. After the step, the snake's new head, unless it is an empty place, and every drop
    // of the new rain step sit at 255.
    struct Case {
        int mode;
        std::uint8_t start;
        std::uint8_t direction;
        std::uint8_t next;
    };
    const Case cases[] = {
        {21, 0, 1, 1},  {21, 169, 1, 0}, {21, 0, 0, 169}, {21, 140, 0, 139},
        {24, 51, 1, 0}, {24, 0, 0, 51},  {24, 10, 1, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " from " << int(c.start));
        Preview run(c.mode);
        run.preview.place = c.start;
        run.step(c.mode, lightState(5, c.direction, 1));
        EXPECT_EQ(run.preview.place, c.next);
        if (c.mode == 21) {
            const std::uint8_t head = SnakeOrder[c.next];
            if (head != N) {
                EXPECT_EQ(run.preview.brightness[head], 255);
            }
        } else {
            for (const std::uint8_t l : RainTable[c.next]) {
                EXPECT_EQ(run.preview.brightness[l], 255);
            }
        }
    }
}

TEST(KeyboardRender, RainFallsFiveAndTurnsHuesThree) {
    // two lights the first step's drops miss
    std::vector<std::uint8_t> dry;
    // The first two lights that table step 1 does not hit, so their change comes from fading
    // alone. 100 falls by 5 to 95, hue 190 turns by 3 and wraps to 1, and 3 clamps to 0 instead of
    // wrapping.
    for (std::uint8_t l = 0; dry.size() < 2; ++l) {
        if (std::find(RainTable[1].begin(), RainTable[1].end(), l) == RainTable[1].end()) {
            dry.push_back(l);
        }
    }
    Preview run(24);
    run.preview.brightness[dry[0]] = 100;
    run.preview.hue[dry[0]] = 190;
    run.preview.brightness[dry[1]] = 3;
    run.step(24, lightState(5, 1, 1));
    EXPECT_EQ(run.preview.brightness[dry[0]], 95);
    EXPECT_EQ(run.preview.hue[dry[0]], 1);
    EXPECT_EQ(run.preview.brightness[dry[1]], 0);
    EXPECT_EQ(run.frame[dry[0]].level, 0);  // far below the streak
    // A fresh drop shows at frame level 254; one step later its brightness is 250 and its level
    // lies strictly between dark and full.
    const std::uint8_t drop = RainTable[1][0];
    EXPECT_EQ(run.frame[drop].level, 254);
    run.step(24, lightState(5, 1, 1));
    EXPECT_EQ(run.preview.brightness[drop], 250);
    EXPECT_GT(run.frame[drop].level, 0);
    EXPECT_LT(run.frame[drop].level, 255);
}

TEST(KeyboardRender, CustomKeepsColoursAtTheLevel) {
    // Custom mode keeps each light's colour already in the frame and only sets the level, 110 for
    // level 2. Entries past the last light are cleared.
    Preview run(20);
    for (std::size_t i = 0; i < kFrameSize; ++i) {
        run.frame[i] = LedColour{static_cast<std::uint8_t>(i), 5, 6, 99};
    }
    run.step(20, lightState(2, 0, 0));
    EXPECT_EQ(run.frame[0], (LedColour{0, 5, 6, 110}));
    EXPECT_EQ(run.frame[131], (LedColour{131, 5, 6, 110}));
    EXPECT_EQ(run.frame[132], LedColour{});
}

TEST(KeyboardRender, ExternalColourAtTheLevel) {
    // The first three values of the block colour the whole keyboard; the rest do not show in the
    // frame. Values above 255 clamp to 255 and missing ones read 0, so 300, 0x1FF gives 255, 255,
    // 0.
    Preview run(kModeExternal);
    const std::uint32_t block[] = {255, 120, 7, 1, 2, 3};
    storeExternalColour(run.preview, block);
    run.step(kModeExternal, lightState(3, 0, 1));
    EXPECT_EQ(run.frame[0], (LedColour{255, 120, 7, 150}));
    EXPECT_EQ(run.frame[131], run.frame[0]);

    const std::uint32_t odd[] = {300, 0x1FF};  // above a byte: full; missing: 0
    storeExternalColour(run.preview, odd);
    EXPECT_EQ(run.preview.externalColour[2], 0u);
    run.step(kModeExternal, lightState(5, 0, 0));
    EXPECT_EQ(run.frame[60], (LedColour{255, 255, 0, 255}));
}

// ---------------------------------------------------------------------------------------------
// Audio

TEST(KeyboardAudio, BarRowsFromLevels) {
    // Bar height in rows falls as the level rises: 6 up to 333, 5 at 500, 4 at 1000, 2 at 1500, 1
    // at 2000, and none from 2333 upward, including the largest uint32.
    struct Case {
        std::uint32_t level;
        std::uint8_t rows;
    };
    const Case cases[] = {
        {0, 6},    {333, 6},  {500, 5},
        {1000, 4}, {1500, 2}, {2000, 1},
        {2333, 0}, {2400, 0}, {std::numeric_limits<std::uint32_t>::max(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spectrumBarRows(c.level), c.rows) << c.level;
    }
}

TEST(KeyboardAudio, SpectrumBarsDrawTheirHeights) {
    // Column c reads level c, and column 6 has no level, so it reads 0, a full bar. A cell is
    // foreground when its row is among the bottom height rows (r ≥ 6 − height) and background
    // otherwise, both at level 4's 205.
    Preview run(kModeAudio);
    run.inputs.audio.AudioMode = 0;
    run.inputs.audio.FgColorR = 0;
    run.inputs.audio.FgColorG = 200;
    run.inputs.audio.FgColorB = 255;
    run.inputs.audio.BkColorR = 30;
    const std::vector<std::uint32_t> levels = {0, 500, 1000, 2000, 2400, 1500};
    storeSpectrum(run.preview, levels, kModeAudio, 0);
    run.step(kModeAudio, lightState(4, 0, 0));
    const std::uint8_t heights[] = {6, 5, 4, 1, 0, 2, 6};  // column 6 reads level 0 (missing)
    for (std::size_t c = 0; c < std::size(heights); ++c) {
        for (std::size_t r = 0; r < kMatrixRows; ++r) {
            const std::uint8_t l = LedMatrix[r][c];
            if (l == N) {
                continue;
            }
            const bool on = r >= kMatrixRows - heights[c];
            EXPECT_EQ(run.frame[l], on ? (LedColour{0, 200, 255, 205}) : (LedColour{30, 0, 0, 205}))
                << "column " << c << " row " << r;
        }
    }
}

TEST(KeyboardAudio, LoudnessStartsARippleAtLightFiftyOne) {
    struct Case {
        std::uint32_t level;
        int callsToRipple;  // 0: never within 40 calls
    };
    // 2000: x = 600, each call adds 25; 4000: x above 600 reads 500, each call adds 5;
    // 1000: x = 300, adds 13; 0: adds nothing
    for (const Case c : {Case{2000, 3}, Case{4000, 15}, Case{1000, 6}, Case{0, 0}}) {
        // The call that first returns true is recorded. The counts fit a threshold above 70 and at
        // most 75: 25 × 3 = 75, 5 × 15 = 75 and 13 × 6 = 78 fire, while 50, 70 and 65, one call
        // earlier, do not.
        SCOPED_TRACE(c.level);
        KeyboardPreview preview;
        initialiseMode(kModeAudio, preview);
        const std::vector<std::uint32_t> levels(kSpectrumBands, c.level);
        int ripple = 0;
        for (int call = 1; call <= 40 && ripple == 0; ++call) {
            if (storeSpectrum(preview, levels, kModeAudio, kAudioModeRipple)) {
                ripple = call;
            }
        }
        EXPECT_EQ(ripple, c.callsToRipple);
        if (ripple != 0) {
            // Firing empties loudnessSum and seeds the ripple in the ripple light's column with
            // the bit of its row.
            EXPECT_EQ(preview.loudnessSum, 0u);
            const Cell cell = cellOf(kAudioRippleLight);
            EXPECT_EQ(preview.ripple[0][cell.column], 1u << cell.row);
        }
    }
    // other modes only store the levels
    for (const auto& [mode, audioMode] : {std::pair{kModeAudio, 0}, std::pair{5, 2}}) {
        KeyboardPreview preview;
        const std::vector<std::uint32_t> levels(kSpectrumBands, 2000);
        for (int call = 0; call < 5; ++call) {
            EXPECT_FALSE(
                storeSpectrum(preview, levels, mode, static_cast<std::uint8_t>(audioMode)));
        }
        EXPECT_EQ(preview.loudnessSum, 0u);
        // Band 24 holding 2000 shows the levels were still stored.
        EXPECT_EQ(preview.spectrum[24], 2000u);
    }
}

TEST(KeyboardAudio, RippleSubModeDrawsTheLoudnessRipple) {
    // Three loud calls seed the ripple. The first step draws the ripple light in the foreground
    // green over a black background, and the next step spreads it to the following light.
    Preview run(kModeAudio);
    run.inputs.audio.AudioMode = kAudioModeRipple;
    run.inputs.audio.FgColorG = 255;
    const std::vector<std::uint32_t> loud(kSpectrumBands, 2000);
    for (int call = 0; call < 3; ++call) {
        storeSpectrum(run.preview, loud, kModeAudio, kAudioModeRipple);
    }
    run.step(kModeAudio, lightState(5, 0, 0));
    EXPECT_EQ(run.frame[kAudioRippleLight], (LedColour{0, 255, 0, 255}));
    EXPECT_EQ(run.frame[kAudioRippleLight + 1], (LedColour{0, 0, 0, 255}));  // background black
    run.step(kModeAudio, lightState(5, 0, 0));
    EXPECT_EQ(run.frame[kAudioRippleLight + 1], (LedColour{0, 255, 0, 255}));
}

TEST(KeyboardAudio, EverySubModeFillsTheLightsOnly) {
    // Each sub-mode 0 to 8 is fed a rising spectrum 30 times over a frame pre-filled with 9s. It
    // must redraw every light at level 255 and clear everything past the last light.
    for (std::uint8_t audioMode = 0; audioMode <= 8; ++audioMode) {
        SCOPED_TRACE(int(audioMode));
        Preview run(kModeAudio);
        run.inputs.audio.AudioMode = audioMode;
        run.inputs.audio.BkColorB = 90;
        run.inputs.audio.SevenColorFlags = 1;
        std::vector<std::uint32_t> levels(kSpectrumBands);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            levels[i] = static_cast<std::uint32_t>(i * 100);
        }
        std::fill(run.frame.begin(), run.frame.end(), LedColour{9, 9, 9, 9});
        for (int step = 0; step < 30; ++step) {
            storeSpectrum(run.preview, levels, kModeAudio, audioMode);
            run.step(kModeAudio, lightState(5, 0, 0));
        }
        for (std::size_t l = 0; l < kLightCount; ++l) {
            EXPECT_EQ(run.frame[l].level, 255) << l;  // every light drawn at the level
        }
        for (std::size_t l = kLightCount; l < kFrameSize; ++l) {
            EXPECT_EQ(run.frame[l], LedColour{}) << l;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Step list

TEST(KeyboardStepList, EachStepLastsItsOwnTime) {
    // Step fields in order: mode, level, speed, direction, multi-colour flag, red, green, blue,
    // time in ms, and one more not used here.
    const std::vector<profile::LedEffectStep> steps = {
        {6, 5, 0, 0, 0, 255, 0, 0, 100, 0},  // static red, 100 ms
        {6, 3, 0, 0, 0, 0, 255, 0, 50, 0},   // static green, 50 ms
    };
    struct Case {
        std::uint64_t nowMs;
        LedColour colour;
    };
    const LedColour red{255, 0, 0, 255};
    const LedColour green{0, 255, 0, 150};
    // The first step starts at 1000 ms, so red lasts to 1099 and green from 1100 to 1149, and the
    // 150 ms cycle repeats at 1150 and 1250. Each step's own level applies, 5 as 255 and 3 as 150,
    // not the light's level 1.
    const Case cases[] = {{1000, red}, {1099, red}, {1100, green}, {1149, green},
                          {1150, red}, {1249, red}, {1250, green}};
    // kModeStepList, 0, 31 and −4 all play the list.
    for (const int mode : {kModeStepList, 0, 31, -4}) {
        SCOPED_TRACE(mode);
        Preview run(mode);
        run.inputs.steps = steps;
        for (const Case& c : cases) {
            run.inputs.nowMs = c.nowMs;
            run.step(mode, lightState(1, 0, 1));
            EXPECT_EQ(run.frame[40], c.colour) << c.nowMs;
        }
    }
}

TEST(KeyboardStepList, ZeroAndNegativeTimesLastOneStep) {
    // A step with a time of 0 or below lasts exactly one render step, whatever the clock. The
    // rendererless mode 19 draws dark, and after the third step the list wraps back to red.
    const std::vector<profile::LedEffectStep> steps = {
        {6, 5, 0, 0, 0, 255, 0, 0, 0, 0},
        {6, 5, 0, 0, 0, 0, 0, 255, -20, 0},
        {19, 5, 0, 0, 0, 0, 255, 0, 0, 0},  // no renderer: dark
    };
    Preview run(kModeStepList);
    run.inputs.steps = steps;
    run.inputs.nowMs = 500;  // the clock need not move
    const LedColour expected[] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {}, {255, 0, 0, 255}};
    for (const LedColour& colour : expected) {
        run.step(kModeStepList, lightState(5, 0, 0));
        EXPECT_EQ(run.frame[3], colour);
    }
}

TEST(KeyboardStepList, AStepStartsItsModeAfresh) {
    const std::vector<profile::LedEffectStep> steps = {
        {13, 5, 0, 0, 1, 0, 0, 0, 100, 0},  // centre ripple
        {1, 5, 0, 1, 1, 0, 0, 0, 100, 0},   // column wave
    };
    // Entering a step reinitialises its mode. The ripple is seeded on the first step, and the
    // column wave afterwards starts from phase 0, so one forward step gives phase 1 and light 120
    // hue 2. The step's level 5 overrides the light's level 0.
    Preview run(kModeStepList);
    run.inputs.steps = steps;
    run.inputs.nowMs = 0;
    run.step(kModeStepList, lightState(0, 0, 0));
    EXPECT_EQ(run.preview.brightness[LedMatrix[2][10]], 255);  // the ripple was seeded
    EXPECT_EQ(run.frame[LedMatrix[2][10]].level, 254);         // at the step's own level
    run.inputs.nowMs = 100;
    run.step(kModeStepList, lightState(0, 0, 0));
    EXPECT_EQ(run.preview.phase, 1);  // the wave starts from phase 0
    EXPECT_EQ(run.frame[120], led(ColourWheel[2], 255));
}

TEST(KeyboardStepList, AnEmptyListIsDark) {
    // An empty list clears the whole frame, including what an earlier step left.
    Preview run(kModeStepList);
    std::fill(run.frame.begin(), run.frame.end(), LedColour{1, 2, 3, 4});
    run.step(kModeStepList, lightState(5, 0, 0));
    EXPECT_TRUE(std::all_of(run.frame.begin(), run.frame.end(),
                            [](const LedColour& c) { return c == LedColour{}; }));
}

// ---------------------------------------------------------------------------------------------
// Odd input

TEST(KeyboardOddInput, AnyFrameSizeAndAnyMode) {
    // Covers every mode from −2 to 33 plus 255, on frames of 0, 1, 40, kFrameSize and 300 entries,
    // with a held key and a list step of zero time. Each of 60 steps must return the frame size
    // and leave every entry past the last light cleared.
    std::vector<int> modes;
    for (int mode = -2; mode <= 33; ++mode) {
        modes.push_back(mode);
    }
    modes.push_back(255);
    const std::vector<profile::LedEffectStep> steps = {{9, 5, 0, 0, 1, 0, 0, 0, 0, 0}};
    for (const int mode : modes) {
        SCOPED_TRACE(mode);
        for (const std::size_t size :
             {std::size_t{0}, std::size_t{1}, std::size_t{40}, kFrameSize, std::size_t{300}}) {
            KeyboardPreview preview(1);
            initialiseMode(mode, preview);
            setKeyState(preview, 2, true);
            std::vector<LedColour> frame(size, LedColour{7, 7, 7, 7});
            PreviewInputs inputs;
            inputs.steps = steps;
            for (int step = 0; step < 60; ++step) {
                inputs.nowMs = static_cast<std::uint64_t>(step) * 3;
                EXPECT_EQ(renderStep(mode, lightState(9, 1, 1), preview, frame, inputs), size);
            }
            for (std::size_t l = kLightCount; l < size; ++l) {
                ASSERT_EQ(frame[l], LedColour{}) << l;
            }
        }
    }
}

TEST(KeyboardOddInput, LevelAboveFiveReadsAsFive) {
    // Level 200 is treated as 5 and shows 255.
    Preview run(6);
    run.step(6, lightState(200, 0, 0, {1, 2, 3}));
    EXPECT_EQ(run.frame[10], (LedColour{1, 2, 3, 255}));
}

TEST(KeyboardOddInput, KeyEventsOutsideTheFrameAreIgnored) {
    // Indices at or past kFrameSize change nothing, while the last valid index records both
    // kKeyHeld and kKeyPressPending.
    KeyboardPreview preview;
    setKeyState(preview, kFrameSize, true);
    setKeyState(preview, 100000, true);
    EXPECT_TRUE(std::all_of(preview.keyState.begin(), preview.keyState.end(),
                            [](std::uint8_t s) { return s == 0; }));
    setKeyState(preview, kFrameSize - 1, true);
    EXPECT_EQ(preview.keyState[kFrameSize - 1], kKeyHeld | kKeyPressPending);
}

// ---------------------------------------------------------------------------------------------
// Per-key effects

lighting::LightEffect perKey(std::uint8_t what, std::uint8_t speed, std::uint8_t fx,
                             std::uint8_t multi = 0) {
    // Builds a per-key record at level 4 (205 in the frame) in colour 200, 100, 50. SelectItem
    // picks the per-key effect and Fx its direction.
    lighting::LightEffect e;
    e.SelectItem = what;
    e.Light = 4;
    e.Speed = speed;
    e.Fx = fx;
    e.MultiColor = multi;
    e.Red = 200;
    e.Green = 100;
    e.Blue = 50;
    return e;
}

TEST(KeyboardPerKey, BreathingCyclingAndFlashingByTheClock) {
    struct Case {
        const char* name;
        lighting::LightEffect effect;
        std::uint64_t nowMs;
        LedColour expected;
    };
    // speed 4: a curve place every 7 ms; blink period 1400 ms
    const Case cases[] = {
        {"breathing forwards", perKey(kPerKeyBreathing, 4, 1), 7 * 40,
         LedColour{200, 100, 50, lighting::scaleByte(205, PulseCurve[40])}},
        {"breathing backwards", perKey(kPerKeyBreathing, 4, 0), 7 * 40,
         LedColour{200, 100, 50, lighting::scaleByte(205, PulseCurve[127 - 40])}},
        {"breathing wraps", perKey(kPerKeyBreathing, 4, 1), 7 * (128 + 3),
         LedColour{200, 100, 50, lighting::scaleByte(205, PulseCurve[3])}},
        {"breathing in colour", perKey(kPerKeyBreathing, 4, 1, 1), 7 * (256 + 3),
         led(ColourWheel[32], lighting::scaleByte(205, PulseCurve[3]))},
        {"cycling forwards", perKey(kPerKeyColourCycle, 0, 1), 28 * 50, led(ColourWheel[50], 205)},
        {"cycling backwards", perKey(kPerKeyColourCycle, 0, 0), 28 * 50,
         led(ColourWheel[191 - 50], 205)},
        {"cycling wraps", perKey(kPerKeyColourCycle, 0, 1), 28 * 200, led(ColourWheel[8], 205)},
        {"flashing on", perKey(kPerKeyFlashing, 4, 1), 1399, LedColour{200, 100, 50, 205}},
        {"flashing off", perKey(kPerKeyFlashing, 4, 1), 1400, LedColour{}},
        {"flashing on again", perKey(kPerKeyFlashing, 4, 1), 2800, LedColour{200, 100, 50, 205}},
        {"flashing in colour", perKey(kPerKeyFlashing, 4, 1, 1), 2800, led(ColourWheel[16], 205)},
        {"nothing", perKey(0, 4, 1), 700, LedColour{1, 1, 1, 1}},
        {"unknown effect", perKey(17, 4, 1), 700, LedColour{1, 1, 1, 1}},
    };
    // Breathing at 7 × 40 ms reads PulseCurve[40] forwards and [87] backwards, and 131 places wrap
    // to 3. Cycling at 28 ms per hue reads hue 50 or 191 − 50, and 200 places wrap to 8. Flashing
    // is on below 1400 ms, off from 1400, and on again at 2800. Effect 0 and the unknown 17 leave
    // the light as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LedColour> frame(kFrameSize, LedColour{1, 1, 1, 1});
        // Only light 30 carries an effect, so its neighbours must keep their colour.
        const PerKeyEffect effects[] = {{30, c.effect}};
        applyPerKeyEffects(effects, frame, c.nowMs);
        EXPECT_EQ(frame[30], c.expected);
        EXPECT_EQ(frame[29], (LedColour{1, 1, 1, 1}));
        EXPECT_EQ(frame[31], (LedColour{1, 1, 1, 1}));
    }
}

TEST(KeyboardPerKey, LightsOutsideTheFrameAreIgnored) {
    // Lights at or past the frame's end are skipped, and so is kLightCount even inside a full
    // frame. An empty span is accepted.
    std::vector<LedColour> frame(10);
    const PerKeyEffect effects[] = {{9, perKey(kPerKeyColourCycle, 0, 1)},
                                    {10, perKey(kPerKeyColourCycle, 0, 1)},
                                    {kLightCount, perKey(kPerKeyColourCycle, 0, 1)}};
    applyPerKeyEffects(effects, frame, 0);
    EXPECT_EQ(frame[9], led(ColourWheel[0], 205));
    applyPerKeyEffects(effects, std::span<LedColour>{}, 0);
    std::vector<LedColour> full(kFrameSize);
    applyPerKeyEffects(effects, full, 0);
    EXPECT_EQ(full[kLightCount], LedColour{});
}

TEST(KeyboardPerKey, RecordsBecomeAListOfTheirLights) {
    // Records are indexed by light, and only those with an effect set produce an entry, in light
    // order. A level byte alone at record 7 gives nothing, and no records give an empty list.
    std::vector<std::array<std::uint8_t, lighting::kLightEffectSize>> records(kFrameSize);
    records[3] = lighting::lightEffectBytes(perKey(kPerKeyBreathing, 2, 1));
    records[150] = lighting::lightEffectBytes(perKey(kPerKeyFlashing, 1, 0, 1));
    records[7][1] = 5;  // a level without an effect: still nothing
    const auto effects = perKeyEffectsFromRecords(records);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].light, 3u);
    EXPECT_EQ(effects[0].effect, perKey(kPerKeyBreathing, 2, 1));
    EXPECT_EQ(effects[1].light, 150u);
    EXPECT_EQ(effects[1].effect.SelectItem, kPerKeyFlashing);
    EXPECT_TRUE(perKeyEffectsFromRecords({}).empty());
}

}  // namespace
}  // namespace korvane::devices::keyboard
