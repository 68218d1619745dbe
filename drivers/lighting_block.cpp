/*
 * Converts the shared 21-byte lighting block between the device's wire form and the object's form,
 * and runs its read and write. A read goes readActiveBlock, then blockFromWire, and puts the
 * active profile in byte 0. A write goes blockToWire, then begin, memory write and end, and
 * firstFailure picks the result. The two forms differ only in the mode byte and the speed byte.
 */
#include "drivers/lighting_block.h"

#include <algorithm>

namespace korvane::drivers {

using device::result::kDone;

namespace lightblock {

LightingBlock blockFromWire(std::span<const std::uint8_t> wire, std::span<const int> modeCodes) {
    LightingBlock b{};
    // Only the first 21 of the 26 read bytes are kept; a shorter wire leaves the remaining bytes
    // zero.
    std::copy_n(wire.begin(), std::min(wire.size(), b.size()), b.begin());
    // The first matching index wins: with codes {5, 9, 9}, byte 9 becomes mode 1.
    const auto found = std::find(modeCodes.begin(), modeCodes.end(), b[block::kLightMode]);
    if (found != modeCodes.end()) {
        b[block::kLightMode] = static_cast<std::uint8_t>(found - modeCodes.begin());
    }
    const std::uint8_t wireSpeed = b[block::kSpeed];
    b[block::kSpeed] = static_cast<std::uint8_t>(wireSpeed > kFastestSpeed ? 0 : kFastestSpeed - wireSpeed);
    return b;
}

LightingBlock blockToWire(const LightingBlock& stored, std::span<const int> modeCodes) {
    LightingBlock b = stored;
    const std::uint8_t mode = stored[block::kLightMode];
    // An index past the list, or a negative code, leaves the mode byte as stored.
    if (mode < modeCodes.size() && modeCodes[mode] >= 0) {
        b[block::kLightMode] = static_cast<std::uint8_t>(modeCodes[mode]);
    }
    const std::uint8_t speed = stored[block::kSpeed];
    b[block::kSpeed] = static_cast<std::uint8_t>(speed > kFastestSpeed ? 0 : kFastestSpeed - speed);
    return b;
}

void lightingIntoBlock(LightingBlock& b, const lighting::LightEffect& light) {
    b[block::kLightMode] = light.SelectItem;
    b[block::kLevel] = light.Light;
    // Speed goes in unconverted; blockToWire inverts it on the way out.
    b[block::kSpeed] = light.Speed;
    b[block::kDirection] = light.Fx;
    b[block::kMultiColour] = light.MultiColor;
    b[block::kRed] = light.Red;
    b[block::kGreen] = light.Green;
    b[block::kBlue] = light.Blue;
}

lighting::LightEffect lightingFromBlock(const LightingBlock& b, lighting::LightEffect light) {
    light.SelectItem = b[block::kLightMode];
    light.Light = b[block::kLevel];
    light.Speed = b[block::kSpeed];
    light.Fx = b[block::kDirection];
    light.MultiColor = b[block::kMultiColour];
    light.Red = b[block::kRed];
    light.Green = b[block::kGreen];
    light.Blue = b[block::kBlue];
    return light;
}

}  // namespace lightblock

int LightingBlockDriver::firstFailure(std::initializer_list<int> results) {
    for (int r : results) {
        // Results are checked in the order given, so a failed begin outranks a failed write.
        if (r != kDone) {
            return r;
        }
    }
    return kDone;
}

int LightingBlockDriver::readOnboardSettings(std::span<const int> modeCodes, LightingBlockRead& out) {
    std::array<std::uint8_t, lightblock::kReadSize> wire{};
    int active = 0;
    const int result = readActiveBlock(lightblock::kReadStride, active, wire);
    if (result != kDone) {
        return result;
    }
    out.activeProfile = active;
    out.block = lightblock::blockFromWire(wire, modeCodes);
    // The conversion copied the device's own byte 0; the active profile replaces it.
    out.block[lightblock::block::kFirstByte] = static_cast<std::uint8_t>(active);
    return result;
}

int LightingBlockDriver::writeSettings(int profile, const lightblock::LightingBlock& block,
                                       std::span<const int> modeCodes) {
    // (0xFFFF − 21) / 64 = 1023: profile 1023 starts at 65472, and its 21 bytes end at 65492,
    // inside the 16-bit address range.
    constexpr int kMaxProfile =
        (0xFFFF - static_cast<int>(lightblock::kBlockSize)) / lightblock::kWriteStride;
    if (profile < 0 || profile > kMaxProfile) {
        return device::result::kBankRefused;
    }
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    const lightblock::LightingBlock wire = lightblock::blockToWire(block, modeCodes);
    // All three steps run even when an earlier one fails, so an opened write is always ended.
    const int begin = channel_.beginWrite();
    const int write =
        channel_.writeMemory(static_cast<std::uint16_t>(profile * lightblock::kWriteStride), wire);
    const int end = channel_.endWrite();
    return firstFailure({begin, write, end});
}

}  // namespace korvane::drivers
