/*
 * Packs lighting, report rate, sensitivity stages, screen size and angle correction into the
 * mouse's settings block, and reads the lighting back out of a block. buildMouseSettingsBlock
 * starts from an all-zero block. Any byte it does not set stays 0: the cleared bytes, missing
 * stages, the correction pair when none is selected, and the read-only tail. Light modes go
 * through lightModeCodeByte on the way out. lightingFromBlock undoes the speed flip on the way in.
 */
#include "drivers/mouse_settings_block.h"

#include <algorithm>

#include "lighting/light_tables.h"

namespace korvane::drivers::mouse {

namespace {

// Writes the low byte first. For example, 800 (0x0320) lands as 0x20 at `at` and 0x03 at `at + 1`.
void put16(MouseSettingsBlock& b, std::size_t at, std::uint16_t value) {
    b[at] = static_cast<std::uint8_t>(value & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::uint8_t lightModeCodeByte(int mode, const std::function<int(int)>& modeCode) {
    // Negative modes are also folded to 0 before the lookup. So mode 12 and mode −1 are both sent
    // with mode 0's code.
    if (mode > kLastDeviceLightMode || mode < 0) {
        mode = 0;
    }
    // With no lookup, or a negative answer, the mode number itself becomes the byte. The cast
    // keeps only the low 8 bits of a code.
    const int code = modeCode ? modeCode(mode) : -1;
    return static_cast<std::uint8_t>(code < 0 ? mode : code);
}

MouseSettingsBlock buildMouseSettingsBlock(const MouseSettingsInput& in) {
    MouseSettingsBlock b{};
    const lighting::LightEffect& light = in.light;
    b[block::kFirstByte] = in.firstByte;
    b[block::kLightMode] = lightModeCodeByte(light.SelectItem, in.modeCode);
    b[block::kLevel] = light.Light;
    // The device counts speed the other way; a speed beyond the scale is its fastest.
    b[block::kSpeed] =
        static_cast<std::uint8_t>(lighting::kMaxSpeed - std::min(light.Speed, lighting::kMaxSpeed));
    b[block::kDirection] = light.Fx;
    b[block::kMultiColour] = light.MultiColor;
    b[block::kRed] = light.Red;
    b[block::kGreen] = light.Green;
    b[block::kBlue] = light.Blue;
    b[block::kReportRate] = in.reportRate;
    b[block::kActiveStage] = in.activeStage;
    // Stages beyond five are ignored. Stage i starts at byte 14 + 9 × i, so the fifth stage (i =
    // 4) fills bytes 50–58.
    const std::size_t stages = std::min(in.stages.size(), kStageCount);
    for (std::size_t i = 0; i < stages; ++i) {
        const profile::DpiStage& s = in.stages[i];
        const std::size_t at = kFirstStageByte + i * kStageRecordSize;
        b[at] = s.StageActive;
        b[at + 1] = s.StageXY;
        put16(b, at + 2, s.StageDPIX);
        put16(b, at + 4, s.StageDPIY);
        b[at + 6] = s.StageColorR;
        b[at + 7] = s.StageColorG;
        b[at + 8] = s.StageColorB;
    }
    b[block::kThirdByte] = in.thirdByte;
    put16(b, block::kWidth, in.width);
    put16(b, block::kHeight, in.height);
    // Only the first entry with a non-zero CorrectSelect is used. When none is selected, bytes 64
    // and 65 keep the block's initial 0.
    auto selected =
        std::find_if(in.corrections.begin(), in.corrections.end(),
                     [](const profile::CorrectEntry& c) { return c.CorrectSelect != 0; });
    if (selected != in.corrections.end()) {
        b[block::kCorrectMinSq] = selected->CorrectMinSq;
        b[block::kCorrectPixThresh] = selected->CorrectPixThresh;
    }
    return b;
}

lighting::LightEffect lightingFromBlock(const MouseSettingsBlock& b,
                                        const lighting::LightEffect& current,
                                        const std::function<int(int)>& modeForCode) {
    // Starting from `current` keeps every field the block has no byte for.
    lighting::LightEffect e = current;
    const int mode = modeForCode ? modeForCode(b[block::kLightMode]) : -1;
    e.SelectItem = mode >= 0 ? static_cast<std::uint8_t>(mode) : b[block::kLightMode];
    e.Light = b[block::kLevel];
    const std::uint8_t wireSpeed = b[block::kSpeed];
    // This mirrors the write side, so speeds 0 to kMaxSpeed survive a write and read unchanged. A
    // larger speed is written as wire 0 and reads back as kMaxSpeed.
    e.Speed = wireSpeed <= lighting::kMaxSpeed
                  ? static_cast<std::uint8_t>(lighting::kMaxSpeed - wireSpeed)
                  : 0;
    e.Fx = b[block::kDirection];
    e.MultiColor = b[block::kMultiColour];
    e.Red = b[block::kRed];
    e.Green = b[block::kGreen];
    e.Blue = b[block::kBlue];
    return e;
}

}  // namespace korvane::drivers::mouse
