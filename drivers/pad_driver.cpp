#include "drivers/pad_driver.h"

#include <algorithm>

namespace korvane::drivers {

using device::result::kDone;

namespace pad {

PadSettingsBlock blockFromWire(std::span<const std::uint8_t> wire, std::span<const int> modeCodes) {
    PadSettingsBlock b{};
    std::copy_n(wire.begin(), std::min(wire.size(), b.size()), b.begin());
    const auto found = std::find(modeCodes.begin(), modeCodes.end(), b[block::kLightMode]);
    if (found != modeCodes.end()) {
        b[block::kLightMode] = static_cast<std::uint8_t>(found - modeCodes.begin());
    }
    const std::uint8_t wireSpeed = b[block::kSpeed];
    b[block::kSpeed] = static_cast<std::uint8_t>(wireSpeed > kFastestSpeed ? 0 : kFastestSpeed - wireSpeed);
    return b;
}

PadSettingsBlock blockToWire(const PadSettingsBlock& stored, std::span<const int> modeCodes) {
    PadSettingsBlock b = stored;
    const std::uint8_t mode = stored[block::kLightMode];
    if (mode < modeCodes.size() && modeCodes[mode] >= 0) {
        b[block::kLightMode] = static_cast<std::uint8_t>(modeCodes[mode]);
    }
    const std::uint8_t speed = stored[block::kSpeed];
    b[block::kSpeed] = static_cast<std::uint8_t>(speed > kFastestSpeed ? 0 : kFastestSpeed - speed);
    return b;
}

}  // namespace pad

namespace {
// The first result that is not success, else success.
int firstFailure(std::initializer_list<int> results) {
    for (int r : results) {
        if (r != kDone) {
            return r;
        }
    }
    return kDone;
}
}  // namespace

int PadDriver::readDeviceInfo(DeviceInformation& out) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    const int begin = channel_.beginWrite();
    const int info = readDeviceInformation(out);
    const int end = channel_.endWrite();
    return firstFailure({begin, info, end});
}

int PadDriver::readOnboardSettings(std::span<const int> modeCodes, PadOnboardRead& out) {
    std::array<std::uint8_t, pad::kReadSize> wire{};
    int active = 0;
    const int result = readActiveBlock(pad::kReadStride, active, wire);
    if (result != kDone) {
        return result;
    }
    out.activeProfile = active;
    out.block = pad::blockFromWire(wire, modeCodes);
    out.block[pad::block::kFirstByte] = static_cast<std::uint8_t>(active);
    return result;
}

int PadDriver::writeSettings(int profile, const pad::PadSettingsBlock& block,
                             std::span<const int> modeCodes) {
    constexpr int kMaxProfile = (0xFFFF - static_cast<int>(pad::kBlockSize)) / pad::kWriteStride;
    if (profile < 0 || profile > kMaxProfile) {
        return device::result::kBankRefused;
    }
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    const pad::PadSettingsBlock wire = pad::blockToWire(block, modeCodes);
    const int begin = channel_.beginWrite();
    const int write =
        channel_.writeMemory(static_cast<std::uint16_t>(profile * pad::kWriteStride), wire);
    const int end = channel_.endWrite();
    return firstFailure({begin, write, end});
}

}  // namespace korvane::drivers
