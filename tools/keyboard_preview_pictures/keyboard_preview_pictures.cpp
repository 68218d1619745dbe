// Draws a few frames of every keyboard preview mode on the LedMatrix grid, one PNG per mode
// family, into the folder given as the only argument (docs/keyboard-preview/).
//
// Each row of a picture is one setting of one mode, played from initialiseMode; each cell shows
// the frame after the step written above it (colour × level / 256). Empty cells are black,
// lights have a grey rim so the keyboard's outline stays visible when they are dark.

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "devices/keyboard_frames.h"

namespace {

using namespace korvane;
using devices::keyboard::KeyboardPreview;
using lighting::EffectState;
using lighting::LedColour;

// Each light is a kCell-pixel square. kGap pixels of background separate squares, so one grid
// takes kMatrixColumns × kMatrixRows cells of kPitch pixels.
constexpr int kCell = 14;
constexpr int kGap = 2;
constexpr int kPitch = kCell + kGap;
constexpr int kGridWidth = static_cast<int>(devices::keyboard::kMatrixColumns) * kPitch;
constexpr int kGridHeight = static_cast<int>(devices::keyboard::kMatrixRows) * kPitch;
// Pixel width of the label column to the left of each row's grids.
constexpr int kLabelWidth = 250;
// Height of the "step N" caption drawn above each grid.
constexpr int kStepLabel = 16;
// Caption, grid and 12 pixels of space below it make one row.
constexpr int kRowHeight = kStepLabel + kGridHeight + 12;
constexpr int kMargin = 10;
// Height of the band for the picture title at the top.
constexpr int kTitle = 28;

// Brace initialisers in pictures() fill these fields by position, so reordering them changes which
// value lands where. The mode, light, steps, audio and perKey fields are passed to renderStep and
// applyPerKeyEffects at every step.
struct Strip {
    std::string label;
    int mode = 0;
    EffectState light;
    // play matches only the next entry, so an out-of-order or repeated step stops every later
    // frame from being collected.
    std::vector<int> shown;  // steps after which the frame is drawn, ascending
    // The preview time at step n is n × msPerStep. At 20 ms a step, step 35 is 700 ms.
    std::uint64_t msPerStep = 20;
    profile::AudioLightRecord audio{};
    std::vector<profile::LedEffectStep> steps{};
    std::vector<devices::keyboard::PerKeyEffect> perKey{};
    // Runs before step n (1-based): key events, spectrum levels, the external colour.
    std::function<void(int, KeyboardPreview&)> before{};
    // The frame as loaded before the first step (mode 20).
    std::function<void(std::vector<LedColour>&)> loaded{};
};

// One PNG: a title, then one row per strip.
struct Picture {
    std::string file;
    std::string title;
    std::vector<Strip> strips;
};

// fx is stored as the direction. Every value is cast to uint8_t, and the colour defaults to white.
EffectState light(int mode, int level, int speed, int fx, int multi, int r = 255, int g = 255,
                  int b = 255) {
    EffectState s;
    s.effect = static_cast<std::uint8_t>(mode);
    s.level = static_cast<std::uint8_t>(level);
    s.speed = static_cast<std::uint8_t>(speed);
    s.direction = static_cast<std::uint8_t>(fx);
    s.multiColour = static_cast<std::uint8_t>(multi);
    s.colour = lighting::Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(b)};
    return s;
}

// For example, every(1, 6, 5) gives 1, 7, 13, 19, 25, and every(20, 1, 5) gives the consecutive
// steps 20 to 24.
std::vector<int> every(int first, int step, int count) {
    std::vector<int> steps;
    for (int i = 0; i < count; ++i) {
        steps.push_back(first + i * step);
    }
    return steps;
}

QColor shown(const LedColour& c) {
    // Integer scaling per channel, so red 200 at level 128 is drawn as 100.
    return QColor(c.red * c.level / 256, c.green * c.level / 256, c.blue * c.level / 256);
}

void drawGrid(QPainter& painter, int x0, int y0, const std::vector<LedColour>& frame) {
    using devices::keyboard::LedMatrix;
    // LedMatrix maps each grid position to a light index in the frame, or to kNoLight. frame must
    // therefore have an entry for every index the matrix holds.
    for (std::size_t r = 0; r < LedMatrix.size(); ++r) {
        for (std::size_t c = 0; c < LedMatrix[r].size(); ++c) {
            const int x = x0 + static_cast<int>(c) * kPitch;
            const int y = y0 + static_cast<int>(r) * kPitch;
            const std::uint8_t l = LedMatrix[r][c];
            if (l == devices::keyboard::kNoLight) {
                painter.fillRect(x, y, kCell, kCell, QColor(0, 0, 0));
                continue;
            }
            // The grey square stays as a one-pixel rim after the inner square is painted, so an
            // unlit light is still outlined.
            painter.fillRect(x, y, kCell, kCell, QColor(70, 70, 70));
            painter.fillRect(x + 1, y + 1, kCell - 2, kCell - 2, shown(frame[l]));
        }
    }
}

// Plays the strip and returns the frames after its shown steps.
std::vector<std::vector<LedColour>> play(const Strip& strip) {
    KeyboardPreview preview(12345);
    // The mode is set up before the frame exists. A loaded hook then overwrites the
    // default-constructed frame before step 1 runs.
    devices::keyboard::initialiseMode(strip.mode, preview);
    std::vector<LedColour> frame(devices::keyboard::kFrameSize);
    if (strip.loaded) {
        strip.loaded(frame);
    }
    std::vector<std::vector<LedColour>> frames;
    // shown is ascending, so its last entry is the last step worth running. An empty list runs no
    // steps and gives no frames.
    const int last = strip.shown.empty() ? 0 : strip.shown.back();
    std::size_t next = 0;
    for (int step = 1; step <= last; ++step) {
        // The hook runs before renderStep, so a key pressed or a spectrum stored at step n already
        // affects frame n.
        if (strip.before) {
            strip.before(step, preview);
        }
        devices::keyboard::PreviewInputs inputs;
        inputs.nowMs = static_cast<std::uint64_t>(step) * strip.msPerStep;
        inputs.steps = strip.steps;
        inputs.audio = strip.audio;
        devices::keyboard::renderStep(strip.mode, strip.light, preview, frame, inputs);
        // Per-key effects are applied to the frame renderStep just wrote, so they cover the mode's
        // colours for their lights.
        devices::keyboard::applyPerKeyEffects(strip.perKey, frame, inputs.nowMs);
        if (next < strip.shown.size() && strip.shown[next] == step) {
            frames.push_back(frame);
            ++next;
        }
    }
    return frames;
}

bool draw(const Picture& picture, const std::string& folder) {
    // Starts at 1 so a picture always has room for at least one grid. For example, five shown
    // steps widen the image to 2 × kMargin + kLabelWidth + 5 × (kGridWidth + 12).
    std::size_t columns = 1;
    for (const Strip& s : picture.strips) {
        columns = std::max(columns, s.shown.size());
    }
    const int width = kMargin * 2 + kLabelWidth + static_cast<int>(columns) * (kGridWidth + 12);
    const int height = kMargin * 2 + kTitle + static_cast<int>(picture.strips.size()) * kRowHeight;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(32, 32, 36));
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(230, 230, 230));
    QFont titleFont = font;
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.drawText(kMargin, kMargin + 18, QString::fromStdString(picture.title));
    painter.setFont(font);
    int y = kMargin + kTitle;
    for (const Strip& strip : picture.strips) {
        painter.setPen(QColor(230, 230, 230));
        // The label is wrapped to kLabelWidth − 10 pixels and centred on the grid's height. Rows
        // with an empty label read as a continuation of the row above.
        painter.drawText(QRect(kMargin, y + kStepLabel, kLabelWidth - 10, kGridHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         QString::fromStdString(strip.label));
        const auto frames = play(strip);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const int x = kMargin + kLabelWidth + static_cast<int>(i) * (kGridWidth + 12);
            painter.setPen(QColor(160, 160, 170));
            // frames[i] is labelled with shown[i], which only lines up when every shown step
            // produced a frame.
            painter.drawText(x, y + 12, QString("step %1").arg(strip.shown[i]));
            drawGrid(painter, x, y + kStepLabel, frames[i]);
        }
        y += kRowHeight;
    }
    // Ends painting before save so everything drawn is in the image.
    painter.end();
    const std::string path = folder + "/" + picture.file;
    // QImage picks the format from the file's .png suffix. A failure is reported and returned, and
    // main still draws the other pictures.
    if (!image.save(QString::fromStdString(path))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// A moving spectrum: a few smooth humps drifting across the bands, and a beat in the five bass
// bands every eighth step (a low level is a strong band: it lights a tall bar).
std::vector<std::uint32_t> spectrumAt(int step) {
    // Each level stays within 150 to 2200. Bands 0 to 4 are at 150 on steps where step % 8 is 0 or
    // 1, such as 8, 9 and 16, and at 2200 otherwise. The other bands follow wave, a product of
    // sine and cosine in [0, 1], giving 150 to 2150.
    std::vector<std::uint32_t> levels(devices::keyboard::kSpectrumBands);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i < 5) {
            levels[i] = step % 8 < 2 ? 150 : 2200;
            continue;
        }
        const double wave = 0.5 + 0.5 * std::sin(0.45 * static_cast<double>(i) + 0.35 * step) *
                                      std::cos(0.13 * static_cast<double>(i) - 0.2 * step);
        levels[i] = static_cast<std::uint32_t>(150 + 2000 * wave);
    }
    return levels;
}

// Each pair is a step and a light index. The key goes down at that step and up holdSteps later, so
// F pressed at step 1 and held 12 steps is released at step 13. The two checks are separate, so a
// hold of 0 presses and releases in the same step.
std::function<void(int, KeyboardPreview&)> keys(std::vector<std::pair<int, std::size_t>> downs,
                                                int holdSteps) {
    return [downs, holdSteps](int step, KeyboardPreview& p) {
        for (const auto& [at, light] : downs) {
            if (step == at) {
                devices::keyboard::setKeyState(p, light, true);
            }
            if (step == at + holdSteps) {
                devices::keyboard::setKeyState(p, light, false);
            }
        }
    };
}

// Fixed foreground and background colours for every audio strip. Only the sub-mode and the
// multi-colour flag vary.
profile::AudioLightRecord audioRecord(int mode, bool multi) {
    profile::AudioLightRecord a;
    a.AudioMode = static_cast<std::uint8_t>(mode);
    a.FgColorR = 0;
    a.FgColorG = 200;
    a.FgColorB = 255;
    a.BkColorR = 40;
    a.BkColorG = 0;
    a.BkColorB = 60;
    a.SevenColorFlags = multi ? 1 : 0;
    return a;
}

std::vector<Picture> pictures() {
    std::vector<Picture> list;
    // Builds a before hook that stores a fresh spectrum for the given audio sub-mode at every
    // step. Each audio strip must pass the same sub-mode number here and to audioRecord.
    const auto spectrum = [](int mode) {
        return [mode](int step, KeyboardPreview& p) {
            const auto levels = spectrumAt(step);
            devices::keyboard::storeSpectrum(p, levels, devices::keyboard::kModeAudio,
                                             static_cast<std::uint8_t>(mode));
        };
    };

    // Each light() call gives mode, level, speed, fx and multi, then an optional colour. The shown
    // steps are spaced to show the motion across five or six cells.
    list.push_back(
        {"waves.png",
         "Waves: modes 1, 2, 3, 12, 18",
         {
             {"1 column wave, colour cycling", 1, light(1, 5, 2, 1, 1), every(1, 6, 5)},
             {"1 column wave, single colour (breathing curve)", 1, light(1, 5, 2, 1, 0, 255, 80, 0),
              every(1, 6, 5)},
             {"2 column wave, colour cycling (2 places per column)", 2, light(2, 5, 2, 1, 1),
              every(1, 12, 5)},
             {"2 column wave, single colour (flow curve)", 2, light(2, 5, 2, 1, 0, 0, 160, 255),
              every(1, 8, 5)},
             {"3 swirl along SerpentineOrder, colour cycling", 3, light(3, 5, 2, 1, 1),
              every(1, 8, 5)},
             {"3 swirl, single colour", 3, light(3, 5, 2, 0, 0, 255, 0, 120), every(1, 8, 5)},
             {"12 row wave (24 places per row)", 12, light(12, 5, 2, 1, 1), every(1, 8, 5)},
             {"18 diagonal bands, 7 places apart", 18, light(18, 5, 2, 1, 0), every(1, 8, 5)},
         }});

    list.push_back(
        {"whole-keyboard.png",
         "One colour for the whole keyboard: 4, 5, 17, 23, 26, 27, 28, 30",
         {
             {"4 spectrum cycle", 4, light(4, 5, 2, 1, 0), every(1, 24, 5)},
             {"5 breathing, colour cycling (columns 7 apart)", 5, light(5, 5, 2, 1, 1),
              every(8, 16, 5)},
             {"5 breathing, single colour", 5, light(5, 3, 2, 1, 0, 255, 255, 255),
              every(8, 16, 5)},
             {"17 preset hue, Fx 1 / 2 / 3 / 0 (one step each)", 17, light(17, 5, 2, 1, 0), {1}},
             {"", 17, light(17, 5, 2, 2, 0), {1}},
             {"", 17, light(17, 5, 2, 3, 0), {1}},
             {"", 17, light(17, 5, 2, 0, 0), {1}},
             {"23 blink, colour cycling (1.4 s on, 1.4 s off)", 23, light(23, 5, 4, 1, 1),
              every(1, 35, 5), 20},
             {"26 pulse, colour cycling", 26, light(26, 5, 2, 1, 1), every(16, 40, 5)},
             {"27 colour pulse (four basic colours)", 27, light(27, 5, 2, 1, 0), every(48, 64, 5)},
             {"28 off", 28, light(28, 5, 2, 1, 0), {1}},
             {"30 external colour (255, 120, 0) at level 3",
              30,
              light(30, 3, 2, 0, 0),
              {1},
              20,
              {},
              {},
              {},
              [](int, KeyboardPreview& p) {
                  // storeExternalColour receives six values. The label names the first three.
                  const std::uint32_t colour[] = {255, 120, 0, 0, 0, 0};
                  devices::keyboard::storeExternalColour(p, colour);
              }},
         }});

    list.push_back({"static-and-custom.png",
                    "Static, rainbow and custom: 6, 11, 20",
                    {
                        {"6 static, single colour", 6, light(6, 5, 0, 0, 0, 255, 40, 40), {1}},
                        {"6 static, colour cycling: diagonal bands 12 places apart",
                         6,
                         light(6, 5, 0, 0, 1),
                         {1}},
                        {"11 rainbow: hue ramp 33 × i, each light 1 place per step", 11,
                         light(11, 5, 2, 0, 0), every(1, 16, 5)},
                        {"20 custom colours at level 5, then 2",
                         20,
                         light(20, 5, 0, 0, 0),
                         {1},
                         20,
                         {},
                         {},
                         {},
                         {},
                         [](std::vector<LedColour>& frame) {
                             // Each light's colour comes from its index; for example, light 10
                             // gets the values 20, 245, 120 and 0. The casts keep only the low
                             // eight bits. Entries past kLightCount keep their default value.
                             for (std::size_t i = 0; i < devices::keyboard::kLightCount; ++i) {
                                 frame[i] = LedColour{static_cast<std::uint8_t>(i * 2),
                                                      static_cast<std::uint8_t>(255 - i), 120, 0};
                             }
                         }},
                        {"",
                         20,
                         light(20, 2, 0, 0, 0),
                         {1},
                         20,
                         {},
                         {},
                         {},
                         {},
                         [](std::vector<LedColour>& frame) {
                             for (std::size_t i = 0; i < devices::keyboard::kLightCount; ++i) {
                                 frame[i] = LedColour{static_cast<std::uint8_t>(i * 2),
                                                      static_cast<std::uint8_t>(255 - i), 120, 0};
                             }
                         }},
                    }});

    // F (67) pressed at step 1 and J (70) at step 4, each held for 12 steps.
    const auto presses = keys({{1, 67}, {4, 70}}, 12);
    // The shown steps fall around the presses. Step 2 comes just after F goes down, 14 after F is
    // released at 13, and 20 after J is released at 16. The rainbow row shows steps 1, 4, 13 and
    // 16, exactly on each press and release.
    list.push_back({"reactive.png",
                    "Reactive, with F pressed at step 1 and J at step 4 (held 12 steps)",
                    {
                        {"7 reactive: rise 15 while held, fall 5",
                         7,
                         light(7, 5, 2, 0, 0, 255, 255, 255),
                         {2, 8, 14, 20, 40},
                         20,
                         {},
                         {},
                         {},
                         presses},
                        {"25 reactive glow, colour cycling",
                         25,
                         light(25, 5, 2, 0, 1),
                         {2, 8, 14, 20, 40},
                         20,
                         {},
                         {},
                         {},
                         presses},
                        {"8 reactive rainbow: hue + 7 per step, FadeLed",
                         8,
                         light(8, 5, 2, 0, 1),
                         {1, 4, 13, 16, 22},
                         20,
                         {},
                         {},
                         {},
                         presses},
                        {"9 ripple from each key",
                         9,
                         light(9, 5, 2, 0, 1),
                         {1, 3, 5, 8, 11},
                         20,
                         {},
                         {},
                         {},
                         presses},
                        {"9 idle (no key events): dark", 9, light(9, 5, 2, 0, 1), {1}},
                    }});

    list.push_back({"ripples.png",
                    "Ripples: 13, 16 and the four stages of 14",
                    {
                        {"13 centre ripple from column 10 (spreads every 2nd step)", 13,
                         light(13, 5, 2, 0, 1), every(1, 4, 6)},
                        {"16 bounce between columns 1 and 22", 16,
                         light(16, 5, 2, 0, 0, 0, 255, 120), every(1, 5, 6)},
                        {"14 sweep: bar (steps 1–20)", 14, light(14, 5, 2, 0, 1), every(2, 6, 4)},
                        {"14 sweep: two sparks (21–36), ripple, wait",
                         14,
                         light(14, 5, 2, 0, 1),
                         {22, 30, 36, 39, 45, 60}},
                    }});

    // every(52, 2, 6) shows steps 52 to 62 two apart. The single-colour rain row uses every(52, 1,
    // 6), six consecutive steps.
    list.push_back(
        {"particles.png",
         "Lights of their own: 10, 15, 21, 22, 24",
         {
             {"10 starlight (6 new stars a step)", 10, light(10, 5, 2, 0, 1), every(20, 1, 5)},
             {"15 twinkle, colour cycling", 15, light(15, 5, 2, 0, 1), every(1, 16, 6)},
             {"15 twinkle, single colour", 15, light(15, 5, 2, 0, 0, 255, 200, 0), every(1, 16, 6)},
             {"21 snake, forwards (down column 0, up column 1, …)", 21, light(21, 5, 2, 1, 1),
              every(10, 10, 6)},
             {"22 raindrops", 22, light(22, 5, 2, 0, 1), every(1, 30, 6)},
             {"24 rain, colour cycling", 24, light(24, 5, 2, 1, 1), every(52, 2, 6)},
             {"24 rain, single colour", 24, light(24, 5, 2, 1, 0, 80, 140, 255), every(52, 1, 6)},
         }});

    // Each entry is a full LedEffectStep in its field order.
    std::vector<profile::LedEffectStep> list19 = {
        {6, 5, 2, 1, 0, 255, 0, 0, 100, 0},     // static red, 100 ms
        {1, 5, 2, 1, 1, 0, 0, 0, 200, 0},       // column wave, 200 ms
        {5, 5, 4, 1, 0, 0, 120, 255, 2000, 0},  // breathing blue, 2 s
    };
    // At 20 ms a step, 100 ms is 5 steps and 200 ms is 10 steps. The shown pairs 5/6, 15/16 and
    // 115/116 therefore land on the changes the labels name. The list goes in the steps position,
    // after an empty audio record.
    list.push_back({"step-list.png",
                    "19: the step list (static red 100 ms, wave 200 ms, breathing 2 s)",
                    {
                        {"19, 20 ms a step: red, then the wave from step 6",
                         19,
                         light(19, 5, 2, 1, 0),
                         {1, 5, 6, 10, 15},
                         20,
                         {},
                         list19},
                        {"… breathing blue from step 16, red again at 116",
                         19,
                         light(19, 5, 2, 1, 0),
                         {16, 50, 80, 115, 116},
                         20,
                         {},
                         list19},
                        {"19 with an empty list: dark", 19, light(19, 5, 2, 1, 0), {1}},
                    }});

    list.push_back(
        {"audio.png",
         "29: the seven audio sub-modes on a moving spectrum (foreground cyan, background purple)",
         {
             {"0 spectrum bars",
              29,
              light(29, 5, 0, 0, 0),
              every(1, 3, 5),
              20,
              audioRecord(0, false),
              {},
              {},
              spectrum(0)},
             {"0 spectrum bars, colour cycling",
              29,
              light(29, 5, 0, 0, 0),
              every(1, 3, 5),
              20,
              audioRecord(0, true),
              {},
              {},
              spectrum(0)},
             {"1 bars with falling peaks",
              29,
              light(29, 5, 0, 0, 0),
              every(10, 3, 5),
              20,
              audioRecord(1, false),
              {},
              {},
              spectrum(1)},
             {"2 loudness ripples from light 51",
              29,
              light(29, 5, 0, 0, 0),
              every(4, 2, 5),
              20,
              audioRecord(2, false),
              {},
              {},
              spectrum(2)},
             {"3 rainbow turning with the strength",
              29,
              light(29, 5, 0, 0, 0),
              every(1, 6, 5),
              20,
              audioRecord(3, false),
              {},
              {},
              spectrum(3)},
             {"4 column brightness per band",
              29,
              light(29, 5, 0, 0, 0),
              every(1, 3, 5),
              20,
              audioRecord(4, true),
              {},
              {},
              spectrum(4)},
             {"5 sparkle",
              29,
              light(29, 5, 0, 0, 0),
              every(10, 2, 5),
              20,
              audioRecord(5, true),
              {},
              {},
              spectrum(5)},
             {"6 bass strength travelling out from the centre",
              29,
              light(29, 5, 0, 0, 0),
              every(12, 3, 5),
              20,
              audioRecord(6, false),
              {},
              {},
              spectrum(6)},
         }});

    // Every per-key effect is white at level 5 with Fx 1. Only the kind of effect, the
    // multi-colour flag and the speed vary.
    const auto perKey = [](std::uint8_t what, std::uint8_t multi, std::uint8_t speed) {
        lighting::LightEffect e;
        e.SelectItem = what;
        e.Light = 5;
        e.Speed = speed;
        e.Fx = 1;
        e.MultiColor = multi;
        e.Red = 255;
        e.Green = 255;
        e.Blue = 255;
        return e;
    };
    std::vector<devices::keyboard::PerKeyEffect> effects;
    for (const std::size_t l : {43, 44, 45, 46}) {  // Q W E R breathe
        effects.push_back({l, perKey(devices::keyboard::kPerKeyBreathing, 0, 4)});
    }
    for (const std::size_t l : {64, 65, 66}) {  // A S D cycle
        effects.push_back({l, perKey(devices::keyboard::kPerKeyColourCycle, 0, 4)});
    }
    for (const std::size_t l : {113, 114, 115, 96}) {  // arrows flash
        effects.push_back({l, perKey(devices::keyboard::kPerKeyFlashing, 1, 4)});
    }
    // Mode 6 at level 1 gives a dim base under the effects. The second row starts at step 13, so
    // at 100 ms a step its first frame is at 1300 ms.
    list.push_back(
        {"per-key.png",
         "Per-key effects over mode 6 (dim blue): QWER breathe, ASD cycle, arrows flash",
         {
             {"speed 4, 100 ms a step",
              6,
              light(6, 1, 0, 0, 0, 0, 60, 255),
              every(1, 2, 6),
              100,
              {},
              {},
              effects},
             {"", 6, light(6, 1, 0, 0, 0, 0, 60, 255), every(13, 2, 6), 100, {}, {}, effects},
         }});
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // The QGuiApplication must exist before fonts are set up and text is drawn into the images.
    QGuiApplication app(argc, argv);
    bool ok = true;
    for (const Picture& picture : pictures()) {
        // draw is called before reading ok, so a failed picture does not stop the remaining ones
        // from being drawn.
        ok = draw(picture, argv[1]) && ok;
    }
    // Exits with 1 if any picture could not be written.
    return ok ? 0 : 1;
}
