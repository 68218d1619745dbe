#include "drivers/headset_driver.h"

#include <algorithm>

namespace korvane::drivers {

namespace headset {

LightReports buildLightReports(std::span<const LightLevels, kLightCount> lights) {
    // Registers by channel: first half, second half.
    static constexpr std::uint8_t kRegisters[3][2] = {{0xAA, 0xAD}, {0xAB, 0xAE}, {0xAC, 0xAF}};
    LightReports reports{};
    std::size_t r = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        for (const std::uint8_t target : kTargets) {
            for (std::size_t half = 0; half < 2; ++half) {
                LightReport& report = reports[r++];
                report[0] = kReportId;
                report[1] = target;
                report[2] = kRegisters[channel][half];
                const std::size_t first = half == 0 ? 0 : kFirstHalf;
                const std::size_t last = half == 0 ? kFirstHalf : kLightCount;
                for (std::size_t i = first; i < last; ++i) {
                    const LightLevels& l = lights[i];
                    const std::uint8_t value = channel == 0 ? l.red : channel == 1 ? l.green : l.blue;
                    report[4 + i - first] = std::min(value, kChannelCap);
                }
            }
        }
    }
    return reports;
}

lighting::LightEffect lightingFromBlock(const LightingBlock& b, const lighting::LightEffect& current,
                                        const std::function<int(int)>& modeForCode) {
    lighting::LightEffect light = current;
    const std::uint8_t code = b[block::kMode];
    const int mode = modeForCode ? modeForCode(code) : -1;
    light.SelectItem = static_cast<std::uint8_t>(mode < 0 ? code : mode);
    light.Light = b[block::kLevel];
    light.Speed = static_cast<std::uint8_t>(b[block::kSpeed] > 4 ? 0 : 4 - b[block::kSpeed]);
    light.Fx = b[block::kDirection];
    light.MultiColor = b[block::kMultiColour];
    light.Red = b[block::kRed];
    light.Green = b[block::kGreen];
    light.Blue = b[block::kBlue];
    return light;
}

LightingBlock blockForWrite(const LightingBlock& kept, const lighting::LightEffect& light,
                            const std::function<int(int)>& modeCode) {
    LightingBlock b = kept;
    const int code = modeCode ? modeCode(light.SelectItem) : -1;
    b[block::kMode] = static_cast<std::uint8_t>(code < 0 ? light.SelectItem : code);
    b[block::kLevel] = light.Light;
    b[block::kSpeed] = static_cast<std::uint8_t>(4 - std::min<int>(light.Speed, 4));
    b[block::kDirection] = light.Fx;
    b[block::kMultiColour] = light.MultiColor;
    b[block::kRed] = light.Red;
    b[block::kGreen] = light.Green;
    b[block::kBlue] = light.Blue;
    return b;
}

}  // namespace headset

int HeadsetDriver::readOnboardSettings(HeadsetOnboardRead& out) {
    std::array<std::uint8_t, headset::kBlockReadSize> read{};
    const int result = readActiveBlock(headset::kReadStride, out.activeProfile, read);
    if (result != device::result::kDone) {
        return result;
    }
    std::copy_n(read.begin(), headset::kBlockSize, out.block.begin());
    out.block[headset::block::kProfile] = static_cast<std::uint8_t>(out.activeProfile);
    return result;
}

int HeadsetDriver::writeLightingBlock(int profile, const headset::LightingBlock& block) {
    constexpr int kMaxProfile = 0xFFFF / static_cast<int>(headset::kWriteStride);
    if (profile < 0 || profile > kMaxProfile) {
        return device::result::kBankRefused;
    }
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    return bracketedWrite(false, [&] {
        return channel_.writeMemory(static_cast<std::uint16_t>(profile * headset::kWriteStride),
                                    block);
    });
}

int HeadsetDriver::sendLightReports(const headset::LightReports& reports) {
    if (!channel_.isOpen()) {
        return 0;
    }
    int taken = 0;
    for (const headset::LightReport& report : reports) {
        if (channel_.wired().setOutputReport(report)) {
            ++taken;
        }
    }
    return taken;
}

}  // namespace korvane::drivers
