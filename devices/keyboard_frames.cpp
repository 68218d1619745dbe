/*
 * Builds the keyboard's lighting tables at compile time from one six-row, 23-column LED matrix,
 * and renders one preview frame per step for each lighting mode. Each table is derived from the
 * matrix (cells, serpentine path, diagonal bands, rain streams, sweeps, snake order, starlight
 * candidates, flow curve), and the renderers index these tables to paint LedColour entries.
 * renderStep dispatches on the mode and keeps per-mode state in a KeyboardPreview between calls;
 * initialiseMode must run whenever the mode changes, so that the work areas are cleared and seeded
 * for the new mode. Key presses, spectrum levels and the external colour reach the renderers only
 * through setKeyState, storeSpectrum and storeExternalColour, which write into the same
 * KeyboardPreview. applyPerKeyEffects overlays effects for single keys on a frame that has already
 * been rendered.
 */
#include "devices/keyboard_frames.h"

#include <algorithm>
#include <initializer_list>

#include "lighting/reactive.h"

namespace korvane::devices::keyboard {

using lighting::EffectState;
using lighting::LedColour;
using lighting::Rgb;

namespace {

constexpr std::uint8_t N = kNoLight;
constexpr std::size_t kWheel = lighting::kColourWheelSize;
// One bit per matrix row, bit r for row r. A ripple plane stores each column's cells as these
// bits, so shifting a column's bits by one moves its cells one row up or down.
constexpr std::uint8_t kRowMask = (1u << kMatrixRows) - 1;

// ---------------------------------------------------------------------------------------------
// Tables

constexpr LightRows<kMatrixRows> kLedMatrix = {{
    // clang-format off
    {  N,  N,  0,  1,  2,  3,  4, 18,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,  N,  N,  N,  N},
    {120, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,101, 35, 36, 37, 38, 39, 40, 41},
    {121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,103, 56, 57, 58, 59, 60, 61, 16},
    {122, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 62, 75, 79, 82, 83, 17, 76, 77, 78,119},
    {123, 84,102, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94,100, 19, 95, 80, 96, 81, 97, 98, 99,118},
    {124,105,106, 20,107,126,127,108,128,129,109,125,110,111,130,112,113,114,115,116,104,117,131},
    // clang-format on
}};

// Reverse lookup from a light index to the cell that names it in the matrix. present stays false
// for indices that no matrix cell names.
struct CellEntry {
    std::uint8_t column = 0;
    std::uint8_t row = 0;
    bool present = false;
};

// Walks the matrix in row-major order and records each named light's column and row. The lights
// are used as indices into a kFrameSize array, so a matrix entry at or above kFrameSize makes
// constant evaluation fail. A light named twice would keep its last cell.
constexpr std::array<CellEntry, kFrameSize> makeCells() {
    std::array<CellEntry, kFrameSize> cells{};
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            const std::uint8_t light = kLedMatrix[r][c];
            if (light != N) {
                cells[light] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), true};
            }
        }
    }
    return cells;
}
// Evaluated at compile time. cellOfLight and the diagonal ordering read it.
constexpr std::array<CellEntry, kFrameSize> kCells = makeCells();

// A growing list for the table builders.
template <std::size_t Size>
struct Builder {
    // The lights in the order they were added. count is the number used so far.
    std::array<std::uint8_t, Size> out{};
    std::size_t count = 0;

    // Every builder runs during constant initialisation, so this throw turns an overfull table
    // into a compile error instead of a failure at run time.
    constexpr void add(std::uint8_t light) {
        if (count >= Size) {
            throw "table overflow";  // stops the build
        }
        out[count++] = light;
    }
    // Adds the lights of row `row` from column `from` to `to` (either way), skipping empty cells.
    constexpr void row(std::size_t row, int from, int to) {
        // The direction follows the order of the two arguments. For example, row(0, 18, 2) visits
        // columns 18, 17 and so on down to 2, and skips the empty cells.
        const int step = from <= to ? 1 : -1;
        for (int c = from;; c += step) {
            if (kLedMatrix[row][static_cast<std::size_t>(c)] != N) {
                add(kLedMatrix[row][static_cast<std::size_t>(c)]);
            }
            // The end test comes after the visit, so `to` is included and from == to visits
            // exactly one cell. Both ends must lie within the matrix.
            if (c == to) {
                break;
            }
        }
    }
    // The same walk as row(), down or up one column. For example, column(22, 4, 3) visits rows 4
    // and then 3.
    constexpr void column(std::size_t column, int from, int to) {
        const int step = from <= to ? 1 : -1;
        for (int r = from;; r += step) {
            if (kLedMatrix[static_cast<std::size_t>(r)][column] != N) {
                add(kLedMatrix[static_cast<std::size_t>(r)][column]);
            }
            if (r == to) {
                break;
            }
        }
    }
    // Needs exactly Size lights. Together with add()'s check, this means a builder path that
    // visits too few cells fails the build just as one that visits too many.
    constexpr std::array<std::uint8_t, Size> done() const {
        if (count != Size) {
            throw "table incomplete";
        }
        return out;
    }
};

// One path through the lights, with these segment counts: 17 on the top row, 5 down column 1, 21
// along the bottom, 2 up column 22, then 21, 21, 20 and 20 back and forth over rows 1 to 4, and 5
// in column 0. That is 132 lights, and done() checks the total against kLightCount.
constexpr std::array<std::uint8_t, kLightCount> makeSerpentine() {
    Builder<kLightCount> b;
    b.row(0, 18, 2);     // Pause back to Esc
    b.column(1, 1, 5);   // down the left edge
    b.row(5, 2, 22);     // along the bottom row
    b.column(22, 4, 3);  // up the right edge to 119
    b.row(1, 22, 2);
    b.row(2, 2, 22);
    b.row(3, 21, 2);
    b.row(4, 2, 21);
    b.column(0, 1, 5);  // the extra left column
    return b.done();
}

// A copy of the matrix with one more row at the bottom. Lights numbered kKeyPositionCount or
// higher leave their own row and go into that last row at the same column, while key lights keep
// their row. Empty cells stay N.
constexpr LightRows<kArrangementRows> makeColumnArrangement() {
    LightRows<kArrangementRows> rows{};
    for (auto& row : rows) {
        row.fill(N);
    }
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            const std::uint8_t light = kLedMatrix[r][c];
            const bool keyless = light != N && light >= kKeyPositionCount;
            rows[keyless ? kArrangementRows - 1 : r][c] = light;
        }
    }
    return rows;
}

// Spreads the starting counters over the wheel by arrangement row, with start[r] =
// r·kWheel/kArrangementRows rounded down. Row 0 always starts at 0, and each later row starts
// further round the wheel.
constexpr std::array<std::uint8_t, kArrangementRows> makeTwinkleStart() {
    std::array<std::uint8_t, kArrangementRows> start{};
    for (std::size_t r = 0; r < kArrangementRows; ++r) {
        start[r] = static_cast<std::uint8_t>(r * kWheel / kArrangementRows);
    }
    return start;
}

// Lights ordered along the drawing's diagonal (x + y with 22 px per column and 30 px per row,
// ties by row), cut into twelve bands of eleven.
constexpr std::array<std::array<std::uint8_t, kDiagonalBandSize>, kDiagonalBandCount>
makeDiagonalBands() {
    // Starts as the identity order 0, 1, 2 and so on, and is then sorted by diagonal key.
    std::array<std::uint8_t, kLightCount> order{};
    for (std::size_t i = 0; i < kLightCount; ++i) {
        order[i] = static_cast<std::uint8_t>(i);
    }
    // Computes x + y in drawing units, times 8, plus the row. Rows are below 8, so equal sums are
    // ordered by row. Example: light 0 (column 2, row 0) gives 44·8 = 352, and light 21 (column 1,
    // row 1) gives 52·8 + 1 = 417.
    const auto key = [](std::uint8_t light) {
        const CellEntry& cell = kCells[light];
        return (22 * cell.column + 30 * cell.row) * 8 + cell.row;
    };
    // Every cell has its own column and row, so no two lights share a key, and the sort gives one
    // fixed order.
    for (std::size_t i = 1; i < kLightCount; ++i) {  // insertion sort: constexpr and stable
        const std::uint8_t light = order[i];
        std::size_t j = i;
        while (j > 0 && key(order[j - 1]) > key(light)) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = light;
    }
    // perBand is kLightCount / kDiagonalBandCount, which is 132 / 12 = 11. Lights beyond
    // perBand·kDiagonalBandCount would be left out, and band slots past perBand stay N.
    constexpr std::size_t perBand = kLightCount / kDiagonalBandCount;
    std::array<std::array<std::uint8_t, kDiagonalBandSize>, kDiagonalBandCount> bands{};
    for (std::size_t b = 0; b < kDiagonalBandCount; ++b) {
        bands[b].fill(N);
        for (std::size_t k = 0; k < perBand; ++k) {
            bands[b][k] = order[b * perBand + k];
        }
    }
    return bands;
}

// The lights of a column from top to bottom (five or six).
struct ColumnLights {
    std::array<std::uint8_t, kMatrixRows> lights{};
    std::size_t count = 0;
};

// Collects the column's named lights from the top row down and skips empty cells. Mode 24's drops
// fall in this order.
constexpr ColumnLights columnLights(std::size_t column) {
    ColumnLights list;
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        if (kLedMatrix[r][column] != N) {
            list.lights[list.count++] = kLedMatrix[r][column];
        }
    }
    return list;
}

// Mode 24's drops: stream k falls down these columns one after another, each drop one row per
// step. Every stream has seven six-light and two five-light columns (columns 0, 1 and 19–22 have
// five lights), so it takes exactly 52 steps and the table repeats without a seam. Chosen so no
// two streams share a column at the same time and every column gets four or five drops.
constexpr std::array<std::array<std::uint8_t, 9>, kRainLightsPerStep> kRainDrops = {{
    {8, 16, 19, 15, 16, 12, 18, 10, 1},
    {1, 20, 7, 11, 4, 9, 4, 8, 12},
    {8, 14, 4, 11, 22, 8, 17, 7, 0},
    {13, 9, 0, 21, 14, 18, 13, 3, 7},
    {3, 19, 1, 7, 15, 15, 9, 4, 11},
    {14, 18, 6, 13, 4, 19, 11, 21, 2},
    {17, 13, 21, 7, 6, 18, 0, 5, 8},
    {0, 12, 5, 14, 21, 17, 10, 18, 3},
    {16, 3, 22, 17, 5, 15, 1, 13, 2},
    {11, 2, 10, 14, 9, 16, 20, 5, 19},
    {9, 16, 6, 22, 12, 5, 10, 10, 22},
    {3, 20, 2, 6, 17, 6, 15, 20, 12},
}};

// Stream k starts at step k·52/12, rounded down; stream 3 starts at step 13. Each column's lights
// then fill consecutive steps, wrapping round the 52 steps, so table[s][k] is the light that
// stream k shows at step s.
constexpr std::array<std::array<std::uint8_t, kRainLightsPerStep>, kRainSteps> makeRain() {
    std::array<std::array<std::uint8_t, kRainLightsPerStep>, kRainSteps> table{};
    for (std::size_t k = 0; k < kRainLightsPerStep; ++k) {
        std::size_t t = k * kRainSteps / kRainLightsPerStep;  // streams start spread in time
        std::size_t length = 0;
        for (const std::uint8_t column : kRainDrops[k]) {
            const ColumnLights drop = columnLights(column);
            for (std::size_t i = 0; i < drop.count; ++i) {
                table[(t + i) % kRainSteps][k] = drop.lights[i];
            }
            t += drop.count;
            length += drop.count;
        }
        // The columns must add up to exactly 52 lights. That makes every step of stream k written
        // exactly once. Example: stream 0 has 6+6+5+6+6+6+6+6+5 = 52, where columns 19 and 1 have
        // five lights.
        if (length != kRainSteps) {
            throw "a rain stream must take 52 steps";
        }
    }
    return table;
}

// Row r's i-th light of n taken at step s of `steps` (rounded), so every row crosses in step.
constexpr std::array<std::array<std::uint8_t, kMatrixRows>, kSweepSixSteps> makeSweepSix() {
    std::array<std::array<std::uint8_t, kMatrixRows>, kSweepSixSteps> table{};
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        // done() is never called on this builder, so a row with fewer lights than columns is
        // allowed. Row 0 has only 17.
        Builder<kMatrixColumns> row;
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            if (kLedMatrix[r][c] != N) {
                row.add(kLedMatrix[r][c]);
            }
        }
        for (std::size_t s = 0; s < kSweepSixSteps; ++s) {
            // Every matrix row names at least one light, so count − 1 cannot wrap. For row 0, last
            // is 16.
            const std::size_t last = row.count - 1;
            // Rounds s·last/(steps − 1) to the nearest index. Step 0 takes the row's first light,
            // the final step takes its last light, and every row crosses in the same number of
            // steps.
            table[s][r] = row.out[(s * last + (kSweepSixSteps - 1) / 2) / (kSweepSixSteps - 1)];
        }
    }
    return table;
}

// Row 3 of the matrix; the two sparks of the sweep run along it.
constexpr std::size_t kHomeRow = 3;
// The middle one of columns 0 to 22. The sweep's ripple starts here.
constexpr std::size_t kCentreColumn = 11;

// Two lights on the home row move in from the two ends. c runs from 0 to 10, so the first step
// shows lights 122 and 119 (columns 0 and 22) and the last shows 73 and 62 (columns 10 and 12),
// next to the centre.
constexpr std::array<std::array<std::uint8_t, 2>, kSweepTwoSteps> makeSweepTwo() {
    std::array<std::array<std::uint8_t, 2>, kSweepTwoSteps> table{};
    constexpr std::size_t span = kCentreColumn - 1;  // from the ends to next to the centre
    for (std::size_t s = 0; s < kSweepTwoSteps; ++s) {
        const std::size_t c = (s * span + (kSweepTwoSteps - 1) / 2) / (kSweepTwoSteps - 1);
        table[s] = {kLedMatrix[kHomeRow][c], kLedMatrix[kHomeRow][kMatrixColumns - 1 - c]};
    }
    return table;
}

// Visits every cell column by column, top to bottom in even columns and bottom to top in odd ones,
// so each place neighbours the one before it. Empty cells keep their N in the order. All 6·23
// places must fit kSnakePlaces, or the constant evaluation fails.
constexpr std::array<std::uint8_t, kSnakePlaces> makeSnake() {
    std::array<std::uint8_t, kSnakePlaces> order{};
    order.fill(N);
    std::size_t place = 0;
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        for (std::size_t k = 0; k < kMatrixRows; ++k) {
            const std::size_t r = c % 2 == 0 ? k : kMatrixRows - 1 - k;
            order[place++] = kLedMatrix[r][c];
        }
    }
    return order;
}

// Key positions that are not keys of a full-size ANSI keyboard: the two special keys, the
// empty places, the ISO and JIS keys, Fn and the extra left column.
constexpr std::array<std::uint8_t, 22> kNotStarlight = {16,  17,  18,  19,  20,  62,  79,  80,
                                                        81,  82,  83,  100, 101, 102, 103, 104,
                                                        110, 120, 121, 122, 123, 124};

// Every key position below kKeyPositionCount that kNotStarlight does not list, in ascending order.
// done() makes the build fail unless the count equals kStarlightCandidateCount.
constexpr std::array<std::uint8_t, kStarlightCandidateCount> makeStarlight() {
    Builder<kStarlightCandidateCount> b;
    for (std::size_t light = 0; light < kKeyPositionCount; ++light) {
        if (std::find(kNotStarlight.begin(), kNotStarlight.end(), light) == kNotStarlight.end()) {
            b.add(static_cast<std::uint8_t>(light));
        }
    }
    return b.done();
}

// A smoothstep crest of half-width 16 centred at 48 on a floor of 22.
constexpr std::array<std::uint8_t, kFlowCurveSize> makeFlowCurve() {
    // The crest's half-width in curve places. Places further than this from the centre get the
    // floor value.
    constexpr int half = 16;
    std::array<std::uint8_t, kFlowCurveSize> curve{};
    for (std::size_t i = 0; i < kFlowCurveSize; ++i) {
        // d is the signed distance from the centre index kFlowCurveSize / 2, and t is how far
        // inside the crest the place lies.
        const int d = static_cast<int>(i) - static_cast<int>(kFlowCurveSize / 2);
        const int t = half - (d < 0 ? -d : d);  // 0 … half
        if (t <= 0) {
            curve[i] = 22;
            continue;
        }
        // 22 + 233 × s(t / half) with s(x) = x²(3 − 2x), in integers
        const int scale = half * half * half;
        // The integer form of 233·s(t/16), with scale = 16³ = 4096 and half of the scale added so
        // the result rounds. At the centre, t = 16 gives 233·256·16 / 4096 = 233, so the value is
        // 255. At i = 40, t = 8 gives (477184 + 2048) / 4096 = 117, so the value is 139.
        const int rise = 233 * t * t * (3 * half - 2 * t);
        curve[i] = static_cast<std::uint8_t>(22 + (rise + scale / 2) / scale);
    }
    return curve;
}

}  // namespace

// constinit forces constant initialisation, so any builder's throw becomes a compile error and no
// table is ever built at run time.
constinit const LightRows<kMatrixRows> LedMatrix = kLedMatrix;
constinit const std::array<std::uint8_t, kLightCount> SerpentineOrder = makeSerpentine();
constinit const LightRows<kArrangementRows> ColumnArrangement = makeColumnArrangement();
constinit const std::array<std::uint8_t, kArrangementRows> TwinkleStart = makeTwinkleStart();
constinit const std::array<std::array<std::uint8_t, kDiagonalBandSize>, kDiagonalBandCount>
    DiagonalBands = makeDiagonalBands();
constinit const std::array<std::array<std::uint8_t, kRainLightsPerStep>, kRainSteps> RainTable =
    makeRain();
constinit const std::array<std::array<std::uint8_t, kMatrixRows>, kSweepSixSteps> SweepSix =
    makeSweepSix();
constinit const std::array<std::array<std::uint8_t, 2>, kSweepTwoSteps> SweepTwo = makeSweepTwo();
constinit const std::array<std::uint8_t, kSnakePlaces> SnakeOrder = makeSnake();
constinit const std::array<std::uint8_t, kStarlightCandidateCount> StarlightCandidates =
    makeStarlight();
constinit const std::array<std::uint8_t, kFlowCurveSize> FlowCurve96 = makeFlowCurve();

// Returns false and leaves `cell` unchanged for an index past the table or one that no matrix cell
// names.
bool cellOfLight(std::size_t light, Cell& cell) {
    if (light >= kCells.size() || !kCells[light].present) {
        return false;
    }
    cell = Cell{kCells[light].column, kCells[light].row};
    return true;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Painting

void paint(std::span<LedColour> frame, std::size_t light, const Rgb& rgb, std::uint8_t level) {
    // Drops indices at or above kLightCount and past the end of the frame, so callers may pass any
    // matrix entry and any frame length.
    if (light < kLightCount && light < frame.size()) {
        frame[light] = LedColour{rgb.red, rgb.green, rgb.blue, level};
    }
}

// Zeroes the frame entries after the last light. renderStep does this after every mode, so those
// entries are always dark.
void darkenBeyondLights(std::span<LedColour> frame) {
    if (frame.size() > kLightCount) {
        std::fill(frame.begin() + kLightCount, frame.end(), LedColour{});
    }
}

// Each of the column's six cells goes through paint()'s range check.
void paintColumn(std::span<LedColour> frame, std::size_t column, const Rgb& rgb,
                 std::uint8_t level) {
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        paint(frame, kLedMatrix[r][column], rgb, level);
    }
}

void paintRow(std::span<LedColour> frame, std::size_t row, const Rgb& rgb, std::uint8_t level) {
    for (const std::uint8_t light : kLedMatrix[row]) {
        paint(frame, light, rgb, level);
    }
}

void paintAll(std::span<LedColour> frame, const Rgb& rgb, std::uint8_t level) {
    for (std::size_t i = 0; i < kLightCount; ++i) {
        paint(frame, i, rgb, level);
    }
}

// The effect's level as a brightness byte. Every renderer applies it on top of its own shading.
std::uint8_t brightnessOf(const EffectState& light) {
    return lighting::brightnessForLevel(light.level);
}

// Colour-cycling renderers take the wheel, the others the fixed colour.
Rgb hueOrFixed(const EffectState& light, std::size_t hue) {
    // Chooses by the effect's multi-colour flag alone, so the per-light hues in the work area are
    // ignored when a single colour is set.
    return light.multiColour != 0 ? lighting::wheelColour(hue) : light.colour;
}

// Reduces any hue to a wheel place that fits in a byte.
std::uint8_t wrapHue(std::size_t hue) {
    return static_cast<std::uint8_t>(hue % kWheel);
}

// Each light at its own colour (hue or fixed) and its own brightness byte.
void paintFromWorkArea(const EffectState& light, const KeyboardPreview& p,
                       std::span<LedColour> frame) {
    // Each light's level is the effect brightness scaled by that light's own byte in p.brightness.
    // Modes that drive the work area (reactive, ripple, starlight, twinkle, snake, raindrops) all
    // end here.
    const std::uint8_t brightness = brightnessOf(light);
    for (std::size_t i = 0; i < kLightCount; ++i) {
        paint(frame, i, hueOrFixed(light, p.hue[i]),
              lighting::scaleByte(brightness, p.brightness[i]));
    }
}

// Applies the mode's fade to every light's brightness once per step. Together with lightUp, this
// makes the fading trails.
void fadeAll(KeyboardPreview& p, int mode) {
    for (std::size_t i = 0; i < kLightCount; ++i) {
        p.brightness[i] = lighting::fadeStep(p.brightness[i], mode);
    }
}

bool allDark(const KeyboardPreview& p) {
    return std::all_of(p.brightness.begin(), p.brightness.begin() + kLightCount,
                       [](std::uint8_t b) { return b == 0; });
}

// Lights at 255 with the given hue. Indices at or above kLightCount are ignored, so ripple fronts
// and the snake may hand in any matrix entry.
void lightUp(KeyboardPreview& p, std::size_t light, std::uint8_t hue) {
    if (light < kLightCount) {
        p.brightness[light] = 255;
        p.hue[light] = hue;
    }
}

// The base frames keep their phases in an EffectState; the preview keeps them between steps.
EffectState working(const EffectState& light, const KeyboardPreview& p) {
    EffectState s = light;
    s.phase = p.phase;
    s.colourIndex = p.colourIndex;
    s.blinkOn = p.blinkOn;
    s.lastBlinkMs = p.lastBlinkMs;
    return s;
}

void keep(KeyboardPreview& p, const EffectState& s) {
    p.phase = s.phase;
    p.colourIndex = s.colourIndex;
    p.blinkOn = s.blinkOn;
    p.lastBlinkMs = s.lastBlinkMs;
}

// Moves the one shared phase through `range` places. It passes whether direction is non-zero, and
// stores the result back in the preview.
std::uint8_t stepShared(KeyboardPreview& p, const EffectState& light, std::size_t range) {
    p.phase = lighting::stepPhase(p.phase, range, light.direction != 0);
    return p.phase;
}

// Uniform over 0 to bound − 1. bound must be at least 1, and the result is cast to a byte, so
// bound must not exceed 256. The callers pass the wheel size, the candidate count or kLightCount.
std::uint8_t randomBelow(KeyboardPreview& p, std::size_t bound) {
    return static_cast<std::uint8_t>(
        std::uniform_int_distribution<std::size_t>(0, bound - 1)(p.random));
}

// ---------------------------------------------------------------------------------------------
// Ripples

using Plane = std::array<std::uint8_t, kMatrixColumns>;

// Ripple r uses two planes of p.ripple. Index 2r holds the cells on its current front, and index
// 2r + 1 holds every cell it has reached, which the front never enters again.
Plane& front(KeyboardPreview& p, std::size_t ripple) {
    return p.ripple[2 * ripple];
}
Plane& reached(KeyboardPreview& p, std::size_t ripple) {
    return p.ripple[2 * ripple + 1];
}

bool planeEmpty(const Plane& plane) {
    return std::all_of(plane.begin(), plane.end(), [](std::uint8_t bits) { return bits == 0; });
}

// True only when both fronts are empty; the reached planes are not checked.
bool ripplesDone(KeyboardPreview& p) {
    return planeEmpty(front(p, 0)) && planeEmpty(front(p, 1));
}

void clearRipple(KeyboardPreview& p, std::size_t ripple) {
    front(p, ripple).fill(0);
    reached(p, ripple).fill(0);
}

// A column ripple: the whole column is the front; `blocked` columns count as reached already,
// so the front does not enter them.
void seedColumn(KeyboardPreview& p, std::size_t ripple, std::size_t column,
                std::initializer_list<std::size_t> blocked = {}) {
    // The whole column becomes the front. For example, bounce seeds column 21 with {22, 0}
    // blocked, so the front can only travel left.
    clearRipple(p, ripple);
    front(p, ripple)[column] = kRowMask;
    reached(p, ripple)[column] = kRowMask;
    for (const std::size_t c : blocked) {
        reached(p, ripple)[c] = kRowMask;
    }
}

// One cell becomes the front and counts as reached.
void seedCell(KeyboardPreview& p, std::size_t ripple, const Cell& cell) {
    clearRipple(p, ripple);
    const auto bit = static_cast<std::uint8_t>(1u << cell.row);
    front(p, ripple)[cell.column] = bit;
    reached(p, ripple)[cell.column] = bit;
}

// A new ripple at a light takes the ripples in turn.
void startRippleAt(KeyboardPreview& p, std::size_t light) {
    Cell cell;
    if (!cellOfLight(light, cell)) {
        return;
    }
    const std::size_t ripple = p.nextRipple % 2;
    seedCell(p, ripple, cell);
    p.nextRipple = static_cast<std::uint8_t>(1 - ripple);
}

// Grows each front by one step to its four neighbours: the same column one row up and one row
// down, and the same rows in the two neighbouring columns. Cells already reached are left out.
// Example: row 3 alone (bit 8) in column 5 becomes rows 2 and 4 in column 5 plus row 3 in columns
// 4 and 6.
void spread(KeyboardPreview& p) {
    for (std::size_t ripple = 0; ripple < 2; ++ripple) {
        Plane& f = front(p, ripple);
        Plane& seen = reached(p, ripple);
        Plane next{};
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            // Shifting left moves each cell one row down and shifting right moves it one row up. A
            // bit shifted past row 5 is removed by the mask below.
            unsigned bits = (f[c] << 1) | (f[c] >> 1);
            if (c > 0) {
                bits |= f[c - 1];
            }
            if (c + 1 < kMatrixColumns) {
                bits |= f[c + 1];
            }
            next[c] = static_cast<std::uint8_t>(bits & kRowMask & ~seen[c]);
        }
        // reached is updated only after every column's next front has been computed, so each
        // column is computed from the old front.
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            seen[c] = static_cast<std::uint8_t>(seen[c] | next[c]);
        }
        // Once every neighbour has been reached, next is empty and the ripple ends.
        f = next;
    }
}

// Lights every light on a front at full brightness with `hue`.
void lightFronts(KeyboardPreview& p, std::uint8_t hue) {
    for (std::size_t ripple = 0; ripple < 2; ++ripple) {
        const Plane& f = front(p, ripple);
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            for (std::size_t r = 0; r < kMatrixRows; ++r) {
                if ((f[c] >> r) & 1u) {
                    lightUp(p, kLedMatrix[r][c], hue);
                }
            }
        }
    }
}

// Checks ripple 0 only, which is the one bounce runs its bar in.
bool frontReaches(KeyboardPreview& p, std::size_t column) {
    return front(p, 0)[column] != 0;
}

// Moves the shared colour index round the wheel. With the 192-place wheel, 190 + 7 becomes 5.
void advanceColourIndex(KeyboardPreview& p, std::size_t by) {
    p.colourIndex = wrapHue(p.colourIndex % kWheel + by);
}

// ---------------------------------------------------------------------------------------------
// Renderers

void columnWave(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    // The wave's phase and colour come from the lighting helpers, one colour for each column.
    // Phases are carried between steps through working() and keep().
    EffectState s = working(light, p);
    lighting::stepWavePhase(s);
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        const LedColour colour = lighting::waveColour(s, c);
        paintColumn(frame, c, Rgb{colour.red, colour.green, colour.blue}, colour.level);
    }
    keep(p, s);
}

// With colour cycling, the phase moves round the wheel and each column sits two places further on.
// With a fixed colour, the brightness follows FlowCurve96 shifted by one place per column: at
// phase 40, column 8 reads curve[48], the peak of 255.
void flowWave(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    const std::uint8_t brightness = brightnessOf(light);
    if (light.multiColour != 0) {
        const std::size_t phase = stepShared(p, light, kWheel);
        for (std::size_t c = 0; c < kMatrixColumns; ++c) {
            paintColumn(frame, c, lighting::wheelColour(phase + 2 * c), brightness);
        }
        return;
    }
    const std::size_t phase = stepShared(p, light, kFlowCurveSize);
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        paintColumn(frame, c, light.colour,
                    lighting::scaleByte(brightness, FlowCurve96[(phase + c) % kFlowCurveSize]));
    }
}

// Along the serpentine path, each light sits 5 places ahead of the one before it, on the wheel or
// on the breathing curve, so the pattern runs along the path as the shared phase moves.
void swirl(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    const std::uint8_t brightness = brightnessOf(light);
    const bool multi = light.multiColour != 0;
    const std::size_t range = multi ? kWheel : lighting::kBreathingCurve96Size;
    const std::size_t phase = stepShared(p, light, range);
    for (std::size_t k = 0; k < SerpentineOrder.size(); ++k) {
        const std::size_t place = (phase + 5 * k) % range;
        if (multi) {
            paint(frame, SerpentineOrder[k], lighting::ColourWheel[place], brightness);
        } else {
            paint(frame, SerpentineOrder[k], light.colour,
                  lighting::scaleByte(brightness, lighting::BreathingCurve96[place]));
        }
    }
}

// The whole keyboard shares one level from the pulse curve. With colour cycling, the columns' hues
// are 7 wheel places apart.
void breathing(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    const std::size_t phase = stepShared(p, light, lighting::kPulseCurveSize);
    const std::uint8_t level =
        lighting::scaleByte(brightnessOf(light), lighting::PulseCurve[phase]);
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        paintColumn(frame, c, hueOrFixed(light, 7 * c), level);
    }
}

// Band b takes wheel place firstHue + huePerBand·b. The static multi-colour mode uses 12 per band,
// so its twelve bands run from place 0 to place 132.
void diagonal(std::span<LedColour> frame, std::size_t firstHue, std::size_t huePerBand,
              std::uint8_t level) {
    for (std::size_t b = 0; b < DiagonalBands.size(); ++b) {
        const Rgb& rgb = lighting::wheelColour(firstHue + huePerBand * b);
        for (const std::uint8_t l : DiagonalBands[b]) {
            paint(frame, l, rgb, level);
        }
    }
}

void staticColour(const EffectState& light, std::span<LedColour> frame) {
    if (light.multiColour != 0) {
        diagonal(frame, 0, 12, brightnessOf(light));
    } else {
        paintAll(frame, light.colour, brightnessOf(light));
    }
}

// Takes a press since the last step (and gives the key a new hue); says whether it was one.
bool takePress(KeyboardPreview& p, std::size_t i) {
    if ((p.keyState[i] & kKeyPressPending) == 0) {
        return false;
    }
    p.keyState[i] = static_cast<std::uint8_t>(p.keyState[i] & ~kKeyPressPending);
    p.hue[i] = randomBelow(p, kWheel);
    return true;
}

// A pressed or held key rises by 15 per step up to 255, and every other key falls by 5. From dark,
// a held key reaches full after 17 steps, and a released key takes 51 steps to go dark again.
void reactiveGlow(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    for (std::size_t i = 0; i < kLightCount; ++i) {
        const bool pressed = takePress(p, i);
        std::uint8_t& b = p.brightness[i];
        if (pressed || (p.keyState[i] & kKeyHeld) != 0) {
            b = static_cast<std::uint8_t>(std::min(b + 15, 255));
        } else {
            b = static_cast<std::uint8_t>(std::max(b - 5, 0));
        }
    }
    paintFromWorkArea(light, p, frame);
}

// A pressed or held key jumps to 255, and the others follow the mode's fade. Lit keys move 7 hue
// places per step, except on the step of the press, which keeps the random hue takePress() drew.
void reactiveRainbow(int mode, const EffectState& light, KeyboardPreview& p,
                     std::span<LedColour> frame) {
    for (std::size_t i = 0; i < kLightCount; ++i) {
        const bool pressed = takePress(p, i);
        std::uint8_t& b = p.brightness[i];
        if (pressed || (p.keyState[i] & kKeyHeld) != 0) {
            b = 255;
        } else {
            b = lighting::fadeStep(b, mode);
        }
        if (b != 0 && !pressed) {
            p.hue[i] = wrapHue(p.hue[i] + 7u);
        }
    }
    paintFromWorkArea(light, p, frame);
}

// New ripples are seeded first, then the board fades, the fronts are lit and then spread. So a
// press lights its own key in the same step it is taken.
void reactiveRipple(int mode, const EffectState& light, KeyboardPreview& p,
                    std::span<LedColour> frame) {
    for (std::size_t i = 0; i < kLightCount; ++i) {
        if (takePress(p, i)) {
            startRippleAt(p, i);
        }
    }
    fadeAll(p, mode);
    lightFronts(p, p.colourIndex);
    spread(p);
    advanceColourIndex(p, 7);
    paintFromWorkArea(light, p, frame);
}

// Six random candidates per step at random hues. The same light may be drawn twice; the earlier
// lights fade with the mode.
void starlight(int mode, const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    fadeAll(p, mode);
    for (int star = 0; star < 6; ++star) {
        const std::uint8_t l = StarlightCandidates[randomBelow(p, StarlightCandidates.size())];
        lightUp(p, l, randomBelow(p, kWheel));
    }
    paintFromWorkArea(light, p, frame);
}

// Each light's hue moves one place per step from where prepareMode left it, which is 33·i by
// default, so neighbouring lights stay far apart on the wheel.
void rainbowHues(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    const std::uint8_t brightness = brightnessOf(light);
    for (std::size_t i = 0; i < kLightCount; ++i) {
        p.hue[i] = wrapHue(p.hue[i] % kWheel + 1);
        paint(frame, i, lighting::ColourWheel[p.hue[i]], brightness);
    }
}

// Each row sits 24 wheel places after the row above it.
void rowWave(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    const std::size_t phase = stepShared(p, light, kWheel);
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        paintRow(frame, r, lighting::wheelColour(phase + 24 * r), brightnessOf(light));
    }
}

constexpr std::size_t kCentreRippleColumn = 10;

// Fronts are lit every step but spread only every second step, so each ring stays lit for two
// steps. As soon as both fronts are empty, a new column ripple starts at column 10.
void centreRipple(int mode, const EffectState& light, KeyboardPreview& p,
                  std::span<LedColour> frame) {
    ++p.stepCount;
    fadeAll(p, mode);
    lightFronts(p, p.colourIndex);
    if (p.stepCount % 2 == 0) {
        spread(p);
        advanceColourIndex(p, 9);
    }
    if (ripplesDone(p)) {
        seedColumn(p, 0, kCentreRippleColumn);
    }
    paintFromWorkArea(light, p, frame);
}

enum SweepStage : std::uint8_t { kSweepBar = 0, kSweepSparks, kSweepRipple, kSweepWait };

// Repeats four stages: a bar crossing all rows, two sparks moving in from the ends, a column
// ripple out from column 11, and a wait until every light has faded. Ripple 1 is cleared when the
// ripple stage starts, so the end of that stage depends on ripple 0 alone.
void sweep(int mode, const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    fadeAll(p, mode);
    switch (p.stage) {
        case kSweepBar:
            for (const std::uint8_t l : SweepSix[p.place % kSweepSixSteps]) {
                lightUp(p, l, p.colourIndex);
            }
            if (++p.place >= kSweepSixSteps) {
                p.stage = kSweepSparks;
                p.place = 0;
            }
            break;
        case kSweepSparks:
            for (const std::uint8_t l : SweepTwo[p.place % kSweepTwoSteps]) {
                lightUp(p, l, p.colourIndex);
            }
            if (++p.place >= kSweepTwoSteps) {
                p.stage = kSweepRipple;
                p.place = 0;
                seedColumn(p, 0, kCentreColumn);
                clearRipple(p, 1);
            }
            break;
        case kSweepRipple:
            lightFronts(p, p.colourIndex);
            spread(p);
            if (ripplesDone(p)) {
                p.stage = kSweepWait;
            }
            break;
        default:
            if (allDark(p)) {
                p.stage = kSweepBar;
                p.place = 0;
            }
            break;
    }
    advanceColourIndex(p, 3);
    paintFromWorkArea(light, p, frame);
}

// Each counter advances 2 places per step. On wrapping past the wheel, the light draws a new
// random hue. Brightness comes from the pulse curve at counter·128/192; counter 96 reads place 64.
void twinkle(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    for (const std::uint8_t l : SerpentineOrder) {
        unsigned next = p.counter[l] + 2u;
        if (next >= kWheel) {
            next -= kWheel;
            p.hue[l] = randomBelow(p, kWheel);
        }
        p.counter[l] = static_cast<std::uint8_t>(next % kWheel);
        // 192 counter places over the 128 places of the breathing curve
        p.brightness[l] = lighting::PulseCurve[p.counter[l] * lighting::kPulseCurveSize / kWheel];
    }
    paintFromWorkArea(light, p, frame);
}

// Mode 16 runs a column bar from column 1 to 22 and back: stage 0 moves right, 1 moves left.
void bounce(int mode, const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    constexpr std::size_t kLeftEnd = 1;
    constexpr std::size_t kRightEnd = kMatrixColumns - 1;
    fadeAll(p, mode);
    lightFronts(p, p.colourIndex);
    // Both ends are judged on the front lit in this step, before spread() moves it on.
    const bool atRight = p.stage == 0 && frontReaches(p, kRightEnd);
    const bool atLeft = p.stage != 0 && frontReaches(p, kLeftEnd);
    spread(p);
    if (atRight) {
        p.stage = 1;
        // At the right end, a new column is seeded one column in, with the end column and column 0
        // blocked, so the front can only travel back. Column 0 is blocked in every seed, so the
        // bar stays within columns 1 to 22.
        seedColumn(p, 0, kRightEnd - 1, {kRightEnd, 0});
    } else if (atLeft) {
        p.stage = 0;
        seedColumn(p, 0, kLeftEnd + 1, {kLeftEnd, 0});
    } else if (ripplesDone(p)) {  // nothing running: start again from the left end
        p.stage = 0;
        seedColumn(p, 0, kLeftEnd, {0});
    }
    advanceColourIndex(p, 5);
    paintFromWorkArea(light, p, frame);
}

// The direction byte chooses one of four fixed wheel places. Any value other than 1, 2 or 3 takes
// 174.
std::size_t presetHue(std::uint8_t fx) {
    switch (fx) {
        case 1:
            return 25;
        case 2:
            return 70;
        case 3:
            return 95;
        default:
            return 174;
    }
}

void diagonalWave(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    // The diagonal bands take consecutive hues 7 apart, starting from the shared phase, so the
    // colours move across the diagonal.
    diagonal(frame, stepShared(p, light, kWheel), 7, brightnessOf(light));
}

// Writes only the level. The colours must already be in the frame, because this renderer never
// sets them.
void custom(const EffectState& light, std::span<LedColour> frame) {
    const std::uint8_t brightness = brightnessOf(light);
    for (std::size_t i = 0; i < kLightCount && i < frame.size(); ++i) {
        frame[i].level = brightness;
    }
}

// The head moves one place per step along SnakeOrder, in the effect's direction. The tail is left
// to the mode's fade.
void snake(int mode, const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    fadeAll(p, mode);
    p.place = lighting::stepPhase(p.place, kSnakePlaces, light.direction != 0);
    lightUp(p, SnakeOrder[p.place], p.colourIndex);
    advanceColourIndex(p, 2);
    paintFromWorkArea(light, p, frame);
}

// Each light's counter runs from 0 to 191. When it wraps, the light gets a new hue. The brightness
// reads the pulse curve from its middle upwards: counter 0 reads place 64 and counter 191 reads
// place 64 + 63 = 127. prepareMode staggers the counters by 7·c per column.
void raindrops(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    for (std::size_t i = 0; i < kLightCount; ++i) {
        unsigned next = p.counter[i] + 1u;
        if (next >= kWheel) {
            next = 0;
            p.hue[i] = randomBelow(p, kWheel);
        }
        p.counter[i] = static_cast<std::uint8_t>(next);
        // a drop lands at full brightness and dies away along the curve's falling half
        p.brightness[i] = lighting::PulseCurve[lighting::kPulseCurveSize / 2 + next / 3];
    }
    paintFromWorkArea(light, p, frame);
}

constexpr int kRainStreakFloor = 235;

// Every light fades by 5 and moves 3 hue places per step. Each step lights one light of each of
// the twelve streams, and the streams' hues are 16 places apart.
void rain(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame) {
    for (std::size_t i = 0; i < kLightCount; ++i) {
        p.brightness[i] = static_cast<std::uint8_t>(std::max(p.brightness[i] - 5, 0));
        p.hue[i] = wrapHue(p.hue[i] % kWheel + 3);
    }
    p.place = lighting::stepPhase(p.place, kRainSteps, light.direction != 0);
    for (std::size_t k = 0; k < kRainLightsPerStep; ++k) {
        lightUp(p, RainTable[p.place][k], wrapHue(p.colourIndex + 16 * k));
    }
    advanceColourIndex(p, 3);
    // A light is hit every eleven steps or so and only falls by 5 a step, so the brightness
    // is shown from 235 up: a drop leaves a streak of four rows instead of a lit keyboard.
    const std::uint8_t brightness = brightnessOf(light);
    for (std::size_t i = 0; i < kLightCount; ++i) {
        // Maps brightness 235 to 255 onto a level of 0 to 255. A newly lit light shows at full,
        // and brightness 245 gives 10·255/20 = 127. Four steps later, at 235, the light is dark.
        const int streak = std::max(p.brightness[i] - kRainStreakFloor, 0);
        paint(frame, i, hueOrFixed(light, p.hue[i]),
              lighting::scaleByte(
                  brightness, static_cast<std::uint8_t>(streak * 255 / (255 - kRainStreakFloor))));
    }
}

void externalColour(const EffectState& light, const KeyboardPreview& p,
                    std::span<LedColour> frame) {
    // Values above 255 are capped, and only the first three values are used here.
    const auto channel = [](std::uint32_t v) {
        return static_cast<std::uint8_t>(std::min(v, 255u));
    };
    const Rgb rgb{channel(p.externalColour[0]), channel(p.externalColour[1]),
                  channel(p.externalColour[2])};
    paintAll(frame, rgb, brightnessOf(light));
}

// ---------------------------------------------------------------------------------------------
// Audio sub-modes

// 0–255 on the same scale as the bars: 255 where a band lights all six rows.
std::uint8_t levelStrength(std::uint32_t level) {
    // Computes x = 600·level/2000 and y = 700 − x, clamped to 0…600 and scaled to a byte. Level 0
    // gives 255, level 1000 gives 400·255/600 = 170, and level 2334 or more gives 0.
    const std::int64_t y = 700 - static_cast<std::int64_t>(600ull * level / 2000);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(y, 0, 600) * 255 / 600);
}

// The mean over all spectrum bands.
std::uint8_t meanStrength(const KeyboardPreview& p) {
    unsigned sum = 0;
    for (const std::uint32_t level : p.spectrum) {
        sum += levelStrength(level);
    }
    return static_cast<std::uint8_t>(sum / kSpectrumBands);
}

Rgb mix(const Rgb& from, const Rgb& to, std::uint8_t t) {
    const auto channel = [t](std::uint8_t a, std::uint8_t b) {
        // Moves linearly from a towards b by t/255, so t = 0 gives a and t = 255 gives b. Example:
        // 0 to 200 at t = 128 gives 100.
        return static_cast<std::uint8_t>(a + (static_cast<int>(b) - a) * t / 255);
    };
    return Rgb{channel(from.red, to.red), channel(from.green, to.green),
               channel(from.blue, to.blue)};
}

struct AudioColours {
    Rgb foreground;
    Rgb background;
    bool multi = false;

    // The foreground is one wheel hue per call when the record's seven-colour flag is set.
    Rgb fore(std::size_t hue) const { return multi ? lighting::wheelColour(hue) : foreground; }
};

AudioColours audioColours(const profile::AudioLightRecord& audio) {
    return AudioColours{Rgb{audio.FgColorR, audio.FgColorG, audio.FgColorB},
                        Rgb{audio.BkColorR, audio.BkColorG, audio.BkColorB},
                        audio.SevenColorFlags != 0};
}

// Colour-cycling bars go from green at the bottom to red at the top.
std::size_t meterHue(std::size_t row) {
    // Row r takes hue 64·r/5, from 0 at the top row to 64 at the bottom row.
    return 64 * row / (kMatrixRows - 1);
}

// Column c shows band c, so only the first 23 bands appear. Lit rows count up from the bottom: a
// bar of 2 rows lights rows 4 and 5.
void audioBars(const AudioColours& colours, std::uint8_t brightness, const KeyboardPreview& p,
               std::span<LedColour> frame) {
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        const std::size_t lit = spectrumBarRows(p.spectrum[c]);
        for (std::size_t r = 0; r < kMatrixRows; ++r) {
            const bool on = r >= kMatrixRows - lit;
            paint(frame, kLedMatrix[r][c], on ? colours.fore(meterHue(r)) : colours.background,
                  brightness);
        }
    }
}

// Bars half-way between background and foreground under a peak that holds for eight steps and
// then sinks a row every third step.
void audioPeaks(const AudioColours& colours, std::uint8_t brightness, KeyboardPreview& p,
                std::span<LedColour> frame) {
    // Per-column state: the peak's height in rows and the steps left before it sinks.
    auto& peak = p.audioTables[0];
    auto& hold = p.audioTables[1];
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        const std::size_t lit = spectrumBarRows(p.spectrum[c]);
        // A taller or equal bar lifts the peak and holds it for 8 steps. After that it drops a
        // row, and each later drop waits for a hold of 2, so the peak sinks one row every third
        // step.
        if (lit >= peak[c]) {
            peak[c] = static_cast<std::uint32_t>(lit);
            hold[c] = 8;
        } else if (hold[c] > 0) {
            --hold[c];
        } else {
            // Reached only when the peak is above the bar, so the peak is at least 1 and the
            // subtraction cannot go below 0. The min trims any stale height above six rows.
            peak[c] = std::min<std::uint32_t>(peak[c], kMatrixRows) - 1;
            hold[c] = 2;
        }
        for (std::size_t r = 0; r < kMatrixRows; ++r) {
            const std::uint8_t l = kLedMatrix[r][c];
            // A peak of height h sits on row 6 − h: height 6 is the top row and height 1 the
            // bottom row.
            if (peak[c] > 0 && r == kMatrixRows - peak[c]) {
                paint(frame, l, colours.fore(7 * c), brightness);
            } else if (r >= kMatrixRows - lit) {
                paint(frame, l, mix(colours.background, colours.fore(7 * c), 128), brightness);
            } else {
                paint(frame, l, colours.background, brightness);
            }
        }
    }
}

void audioRipple(const AudioColours& colours, std::uint8_t brightness, KeyboardPreview& p,
                 std::span<LedColour> frame) {
    // Ripples are started by storeSpectrum, not here. This step only fades, lights and spreads
    // them, and each light's brightness then sets how far its colour moves from the background
    // towards the foreground.
    fadeAll(p, lighting::kFadeModeAudio);
    lightFronts(p, p.colourIndex);
    spread(p);
    advanceColourIndex(p, 5);
    for (std::size_t i = 0; i < kLightCount; ++i) {
        paint(frame, i, mix(colours.background, colours.fore(p.hue[i]), p.brightness[i]),
              brightness);
    }
}

// The rainbow turns faster the stronger the spectrum (its colours are the wheel's own).
void audioRainbow(std::uint8_t brightness, KeyboardPreview& p, std::span<LedColour> frame) {
    // Moves 1 + mean/64 places per step, from 1 at silence up to 4 at a mean strength of 255.
    p.phase = wrapHue(p.phase % kWheel + 1 + meanStrength(p) / 64);
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        paintColumn(frame, c, lighting::wheelColour(p.phase + 7 * c), brightness);
    }
}

void audioColumns(const AudioColours& colours, std::uint8_t brightness, const KeyboardPreview& p,
                  std::span<LedColour> frame) {
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        paintColumn(frame, c,
                    mix(colours.background, colours.fore(7 * c), levelStrength(p.spectrum[c])),
                    brightness);
    }
}

void audioSparkle(const AudioColours& colours, std::uint8_t brightness, KeyboardPreview& p,
                  std::span<LedColour> frame) {
    fadeAll(p, lighting::kFadeModeAudio);
    // mean/51 gives from 0 to 5 sparks per step, each on a random light with a random hue.
    const int sparks = meanStrength(p) / 51;
    for (int s = 0; s < sparks; ++s) {
        lightUp(p, randomBelow(p, kLightCount), randomBelow(p, kWheel));
    }
    for (std::size_t i = 0; i < kLightCount; ++i) {
        paint(frame, i, mix(colours.background, colours.fore(p.hue[i]), p.brightness[i]),
              brightness);
    }
}

constexpr std::size_t kBassBands = 5;

// The bass strength enters at the centre column and travels outwards one column per step.
void audioCentre(const AudioColours& colours, std::uint8_t brightness, KeyboardPreview& p,
                 std::span<LedColour> frame) {
    // Holds the strength per column. The left half takes each value from its right neighbour and
    // the right half from its left neighbour. The loop orders mean each column reads the old
    // value, so a value at the centre reaches columns 0 and 22 eleven steps later.
    auto& history = p.audioTables[2];
    for (std::size_t c = 0; c < kCentreColumn; ++c) {
        history[c] = history[c + 1];
    }
    for (std::size_t c = kMatrixColumns - 1; c > kCentreColumn; --c) {
        history[c] = history[c - 1];
    }
    // the bass bands: beats travel outwards
    unsigned bass = 0;
    for (std::size_t band = 0; band < kBassBands; ++band) {
        bass += levelStrength(p.spectrum[band]);
    }
    // The mean strength of the first five bands enters at the centre.
    history[kCentreColumn] = bass / kBassBands;
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        const std::size_t distance = c > kCentreColumn ? c - kCentreColumn : kCentreColumn - c;
        const auto strength = static_cast<std::uint8_t>(std::min<std::uint32_t>(history[c], 255));
        // The hue rises by 12 for each column of distance from the centre.
        paintColumn(frame, c, mix(colours.background, colours.fore(12 * distance), strength),
                    brightness);
    }
}

void audio(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame,
           const profile::AudioLightRecord& record) {
    const AudioColours colours = audioColours(record);
    const std::uint8_t brightness = brightnessOf(light);
    // Dispatches on the record's audio mode. Mode 0 and any unlisted value draw plain bars.
    switch (record.AudioMode) {
        case 1:
            audioPeaks(colours, brightness, p, frame);
            break;
        case kAudioModeRipple:
            audioRipple(colours, brightness, p, frame);
            break;
        case 3:
            audioRainbow(brightness, p, frame);
            break;
        case 4:
            audioColumns(colours, brightness, p, frame);
            break;
        case 5:
            audioSparkle(colours, brightness, p, frame);
            break;
        case 6:
            audioCentre(colours, brightness, p, frame);
            break;
        default:  // 0, and audio modes this keyboard does not know
            audioBars(colours, brightness, p, frame);
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reset, step list, dispatch

void resetWorkAreas(KeyboardPreview& p) {
    p.phase = 0;
    p.colourIndex = 0;
    p.blinkOn = false;
    p.lastBlinkMs = 0;
    p.stepCount = 0;
    p.place = 0;
    p.stage = 0;
    p.brightness.fill(0);
    p.hue.fill(0);
    p.counter.fill(0);
    for (Plane& plane : p.ripple) {
        plane.fill(0);
    }
    p.nextRipple = 0;
    for (auto& table : p.audioTables) {
        table.fill(0);
    }
    p.loudnessSum = 0;
}

// Seeds each mode's work area after a reset: a centre column ripple for 13, staggered counters for
// 15 and 22, and the left-end bar for 16. Every other mode spreads hues 33 places apart, so light
// 6 gets 198 % 192 = 6.
void prepareMode(int mode, KeyboardPreview& p) {
    switch (mode) {
        case 13:
            seedColumn(p, 0, kCentreRippleColumn);
            return;
        case 15:
            // Each arrangement row starts at its TwinkleStart counter, with the matching
            // brightness. Hues are 7 places apart per column.
            for (std::size_t r = 0; r < kArrangementRows; ++r) {
                for (std::size_t c = 0; c < kMatrixColumns; ++c) {
                    const std::uint8_t l = ColumnArrangement[r][c];
                    if (l != N) {
                        p.counter[l] = TwinkleStart[r];
                        p.brightness[l] = lighting::PulseCurve[TwinkleStart[r] *
                                                               lighting::kPulseCurveSize / kWheel];
                        p.hue[l] = wrapHue(7 * c);
                    }
                }
            }
            return;
        case 16:
            seedColumn(p, 0, 1, {0});
            return;
        case 22:
            for (std::size_t r = 0; r < kArrangementRows; ++r) {
                for (std::size_t c = 0; c < kMatrixColumns; ++c) {
                    const std::uint8_t l = ColumnArrangement[r][c];
                    if (l != N) {
                        // 192 − 8c − 35r, kept positive before the modulo
                        p.hue[l] = wrapHue(kWheel * 2 - 8 * c - 35 * r % kWheel);
                        p.counter[l] = static_cast<std::uint8_t>(7 * c);
                    }
                }
            }
            return;
        default:
            // Runs over the whole frame size, not only the lights.
            for (std::size_t i = 0; i < kFrameSize; ++i) {
                p.hue[i] = wrapHue(33 * i);
            }
            return;
    }
}

// Declared ahead of stepList because each of the two calls the other.
void renderMode(int mode, const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame,
                const PreviewInputs& in);

// The step list: each step draws its own mode with its own settings for Time milliseconds
// (0 or less: a single step); a step that names no renderer is dark.
void stepList(const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame,
              const PreviewInputs& in) {
    if (in.steps.empty()) {
        lighting::frameOff(frame);
        return;
    }
    bool entered = false;
    // Picks the step that holds nowMs and sets `entered` when it changes. A new step then gets
    // freshly reset and seeded work areas for its own mode.
    const profile::LedEffectStep& step = *p.list.advance(in.steps, in.nowMs, &entered);
    if (entered) {
        resetWorkAreas(p);
        prepareMode(step.LEDREGMode, p);
    }
    if (!hasRenderer(step.LEDREGMode)) {
        lighting::frameOff(frame);
        return;
    }
    // The step's settings go onto a copy, so the outer effect is the same at the next step.
    EffectState s = light;
    applyStep(s, step);
    renderMode(step.LEDREGMode, s, p, frame, in);
}

void renderMode(int mode, const EffectState& light, KeyboardPreview& p, std::span<LedColour> frame,
                const PreviewInputs& in) {
    // Built once for the shared lighting frames (modes 4, 23, 26 and 27), whose phases keep()
    // writes back. The other cases ignore it.
    EffectState s = working(light, p);
    switch (mode) {
        case 1:
            columnWave(light, p, frame);
            break;
        case 2:
            flowWave(light, p, frame);
            break;
        case 3:
            swirl(light, p, frame);
            break;
        case 4:
            lighting::frameWheel(s, frame);
            keep(p, s);
            break;
        case 5:
            breathing(light, p, frame);
            break;
        case 6:
            staticColour(light, frame);
            break;
        case 7:
        case 25:
            reactiveGlow(light, p, frame);
            break;
        case 8:
            reactiveRainbow(mode, light, p, frame);
            break;
        case 9:
            reactiveRipple(mode, light, p, frame);
            break;
        case 10:
            starlight(mode, light, p, frame);
            break;
        case 11:
            rainbowHues(light, p, frame);
            break;
        case 12:
            rowWave(light, p, frame);
            break;
        case 13:
            centreRipple(mode, light, p, frame);
            break;
        case 14:
            sweep(mode, light, p, frame);
            break;
        case 15:
            twinkle(light, p, frame);
            break;
        case 16:
            bounce(mode, light, p, frame);
            break;
        case 17:
            paintAll(frame, lighting::wheelColour(presetHue(light.direction)), brightnessOf(light));
            break;
        case 18:
            diagonalWave(light, p, frame);
            break;
        case 20:
            custom(light, frame);
            break;
        case 21:
            snake(mode, light, p, frame);
            break;
        case 22:
            raindrops(light, p, frame);
            break;
        case 23:
            lighting::frameBlinkWheel(s, frame, in.nowMs);
            keep(p, s);
            break;
        case 24:
            rain(light, p, frame);
            break;
        case 26:
            lighting::framePulseWheel(s, frame);
            keep(p, s);
            break;
        case 27:
            lighting::framePulseBasic(s, frame);
            keep(p, s);
            break;
        case 28:
            lighting::frameOff(frame);
            break;
        case kModeAudio:
            audio(light, p, frame, in.audio);
            break;
        case kModeExternal:
            externalColour(light, p, frame);
            break;
        // Any mode not listed here, the step-list mode among them, is drawn from the profile's
        // effect steps.
        default:
            stepList(light, p, frame, in);
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public operations

unsigned stepTicks(int mode, int speed) {
    // Maps speeds 0 to 4 to 10, 8, 5, 3 and 1 steps. Speeds outside the range are clamped first,
    // so −3 gives 10.
    static constexpr std::array<unsigned, lighting::kSpeedCount> kTicks = {10, 8, 5, 3, 1};
    const auto s = static_cast<std::size_t>(std::clamp(speed, 0, int{lighting::kMaxSpeed}));
    // Modes 16 and 18 ignore the speed, and the music mode always steps every 2. The external mode
    // steps every 1 at speed 0 and kEveryPass otherwise.
    switch (mode) {
        case 16:
        case 18:
            return 3;
        case kModeAudio:
            return 2;
        case kModeExternal:
            return s == 0 ? 1 : kEveryPass;
        default:
            return kTicks[s];
    }
}

bool hasRenderer(int mode) {
    // Modes 1 to kModeExternal have a renderer of their own, except the step-list mode.
    return mode >= 1 && mode <= kModeExternal && mode != kModeStepList;
}

unsigned previewStepTicks(int mode, const EffectState& light, const KeyboardPreview& preview,
                          std::span<const profile::LedEffectStep> steps) {
    // A mode with its own renderer, or an empty list, uses the mode's own timing.
    if (hasRenderer(mode) || steps.empty()) {
        return stepTicks(mode, light.speed);
    }
    // The list position is clamped to the last step. A step without a renderer keeps the outer
    // mode's timing, but with the step's speed.
    const profile::LedEffectStep& step = steps[std::min(preview.list.step, steps.size() - 1)];
    return stepTicks(hasRenderer(step.LEDREGMode) ? step.LEDREGMode : mode, step.LEDSpeed);
}

// Resets first and seeds last; in the other order, the reset would wipe the seed. The list
// restarts at its first step.
void initialiseMode(int mode, KeyboardPreview& preview) {
    resetWorkAreas(preview);
    preview.list.reset();
    prepareMode(mode, preview);
}

// Returns the number of entries written, which is always the whole frame. Entries past the lights
// are darkened after every mode.
std::size_t renderStep(int mode, const EffectState& light, KeyboardPreview& preview,
                       std::span<LedColour> frame, const PreviewInputs& inputs) {
    renderMode(mode, light, preview, frame, inputs);
    darkenBeyondLights(frame);
    return frame.size();
}

// A press sets both held and pending. A release clears only held, so a press released before the
// next step still shows once through takePress().
void setKeyState(KeyboardPreview& preview, std::size_t light, bool pressed) {
    if (light >= kFrameSize) {
        return;
    }
    std::uint8_t& state = preview.keyState[light];
    state = pressed ? static_cast<std::uint8_t>(state | kKeyHeld | kKeyPressPending)
                    : static_cast<std::uint8_t>(state & ~kKeyHeld);
}

// Computes rows = (700 − x)·6/600 with x = 600·level/2000, clamped to 0…6. Level 0 gives 6 rows,
// 1000 gives 4, 2000 gives 1 and 2400 gives 0.
std::uint8_t spectrumBarRows(std::uint32_t level) {
    const std::int64_t x = static_cast<std::int64_t>(600ull * level / 2000);
    const std::int64_t rows = ((600 - x) + 100) * 6 / 600;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(rows, 0, kMatrixRows));
}

bool storeSpectrum(KeyboardPreview& preview, std::span<const std::uint32_t> levels, int lightMode,
                   std::uint8_t audioMode) {
    for (std::size_t i = 0; i < kSpectrumBands; ++i) {
        // Missing bands read as 0, and levels past kSpectrumBands are ignored.
        preview.spectrum[i] = i < levels.size() ? levels[i] : 0;
    }
    // Loudness is added up only in the music mode's ripple sub-mode. The spectrum is stored in
    // every mode.
    if (lightMode != kModeAudio || audioMode != kAudioModeRipple) {
        return false;
    }
    std::uint64_t sum = 0;
    for (const std::uint32_t v : preview.spectrum) {
        const std::uint64_t x = 600ull * v / 2000;
        // Each band gives 600 − x, or 500 when x is above 600. Level 0 gives 600 and level 2000
        // gives 0.
        sum += x > 600 ? 500 : 600 - x;
    }
    const std::uint64_t mean = sum / kSpectrumBands;
    // Adds 25 − mean·25/600 per call. All bands at 0 add 0, all at 2000 add 25, and all above 2000
    // add 5.
    preview.loudnessSum += static_cast<std::uint32_t>(25 - mean * 25 / 600);
    if (preview.loudnessSum < kLoudnessRippleSum) {
        return false;
    }
    // The sum restarts at 0 once it reaches the threshold, and each time it does, one ripple
    // starts at kAudioRippleLight.
    preview.loudnessSum = 0;
    startRippleAt(preview, kAudioRippleLight);
    return true;
}

void storeExternalColour(KeyboardPreview& preview, std::span<const std::uint32_t> values) {
    for (std::size_t i = 0; i < kExternalColourValues; ++i) {
        // Missing values read as 0, so a short input darkens the channels it leaves out.
        preview.externalColour[i] = i < values.size() ? values[i] : 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Per-key effects

std::vector<PerKeyEffect> perKeyEffectsFromRecords(
    std::span<const std::array<std::uint8_t, lighting::kLightEffectSize>> records) {
    // A record's index becomes the light it applies to. Records with SelectItem 0 are skipped.
    std::vector<PerKeyEffect> effects;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const lighting::LightEffect effect = lighting::lightEffectFromBytes(records[i]);
        if (effect.SelectItem != 0) {
            effects.push_back(PerKeyEffect{i, effect});
        }
    }
    return effects;
}

void applyPerKeyEffects(std::span<const PerKeyEffect> effects, std::span<LedColour> frame,
                        std::uint64_t nowMs) {
    // Drawn over the rendered frame from the absolute time nowMs, so keys with the same speed keep
    // in step with each other. Out-of-range lights are skipped, and an unknown SelectItem leaves
    // its light as it was.
    for (const PerKeyEffect& entry : effects) {
        if (entry.light >= kLightCount || entry.light >= frame.size()) {
            continue;
        }
        const lighting::LightEffect& e = entry.effect;
        const std::uint8_t brightness = lighting::brightnessForLevel(e.Light);
        const std::uint64_t places = nowMs / lighting::stepTicksForSpeed(e.Speed);
        const bool forward = e.Fx != 0;
        const Rgb fixed{e.Red, e.Green, e.Blue};
        switch (e.SelectItem) {
            case kPerKeyBreathing: {
                // One pulse-curve place per time unit, run forwards or backwards by Fx.
                const std::size_t at = places % lighting::kPulseCurveSize;
                const std::size_t phase = forward ? at : lighting::kPulseCurveSize - 1 - at;
                // colour cycling moves 16 wheel places with every breath
                const std::size_t hue = (places / lighting::kPulseCurveSize) * 16;
                const Rgb rgb = e.MultiColor != 0 ? lighting::wheelColour(hue) : fixed;
                frame[entry.light] =
                    LedColour{rgb.red, rgb.green, rgb.blue,
                              lighting::scaleByte(brightness, lighting::PulseCurve[phase])};
                break;
            }
            case kPerKeyColourCycle: {
                // Moves one wheel place per time unit; Fx chooses the direction.
                const std::size_t at = places % kWheel;
                const Rgb& rgb = lighting::ColourWheel[forward ? at : kWheel - 1 - at];
                frame[entry.light] = LedColour{rgb.red, rgb.green, rgb.blue, brightness};
                break;
            }
            case kPerKeyFlashing: {
                // Counts half blink periods: odd halves are dark. With colour cycling, the hue
                // moves 16 places with each on-and-off pair.
                const std::uint64_t half = nowMs / lighting::blinkPeriodMs(e.Speed);
                if (half % 2 != 0) {
                    frame[entry.light] = LedColour{};
                    break;
                }
                const Rgb rgb = e.MultiColor != 0 ? lighting::wheelColour((half / 2) * 16) : fixed;
                frame[entry.light] = LedColour{rgb.red, rgb.green, rgb.blue, brightness};
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace korvane::devices::keyboard
