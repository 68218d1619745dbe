#include "drivers/mouse_driver.h"

namespace korvane::drivers {

using device::result::kDone;

MouseLayoutRead MouseDriver::readLayout() {
    MouseLayoutRead read;
    if (!channel_.isOpen() || !reachable()) {
        read.result = channel_.isOpen() ? device::result::kUnreachable : device::result::kNoAnswer;
        return read;
    }
    // The answer to 0x01 is not looked at: the information read decides.
    channel_.beginWrite();
    DeviceInformation info;
    read.result = readDeviceInformation(info);
    if (read.result != kDone) {
        return read;
    }
    read.info = info;
    if (!channel_.setBlockSize(static_cast<std::uint16_t>(info.keyCount() * 3))) {
        read.result = device::result::kWriteFailed;
        return read;
    }
    MouseKeyTable table{};
    read.result = channel_.readBlock(table);
    if (read.result != kDone) {
        return read;
    }
    read.keyTable = table;
    channel_.endWrite();
    return read;
}

int MouseDriver::readOnboardSettings(MouseOnboardRead& out) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    if (!reachable()) {
        return device::result::kUnreachable;
    }
    std::array<std::uint8_t, 1> active{};
    int result = channel_.readMemory(0, active);
    if (result != kDone) {
        return result;
    }
    mouse::MouseSettingsBlock block{};
    const auto address = static_cast<std::uint16_t>(active[0] * mouse::kSettingsStride);
    result = channel_.readMemory(address, block);
    if (result != kDone) {
        return result;
    }
    out.activeProfile = active[0];
    out.block = block;
    return kDone;
}

int MouseDriver::readSettingsBlock(int profile, mouse::MouseSettingsBlock& out) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    if (profile < 0 || profile > 0xFFFF / static_cast<int>(mouse::kSettingsStride)) {
        return device::result::kBankRefused;
    }
    if (!reachable()) {
        return device::result::kUnreachable;
    }
    mouse::MouseSettingsBlock block{};
    const int result =
        channel_.readMemory(static_cast<std::uint16_t>(profile * mouse::kSettingsStride), block);
    if (result == kDone) {
        out = block;
    }
    return result;
}

int MouseDriver::writeSettings(int profile, const mouse::MouseSettingsBlock& block) {
    constexpr int kMaxProfile = 0xFFFF / static_cast<int>(mouse::kSettingsStride);
    if (profile < 0 || profile > kMaxProfile) {
        return device::result::kBankRefused;
    }
    if (channel_.isOpen() && !reachable()) {
        return device::result::kUnreachable;
    }
    return bracketedWrite(false, [&] {
        return channel_.writeMemory(static_cast<std::uint16_t>(profile * mouse::kSettingsStride),
                                    std::span(block).first(mouse::kSettingsWriteSize));
    });
}

int MouseDriver::writeKeyMatrix(int profile, const MouseKeyTable& copy,
                                const mouse::PositionMap& positions,
                                const std::vector<profile::KeyListEntry>& keyList, int macroCount,
                                DeviceInformation& info) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    if (!reachable()) {
        return device::result::kUnreachable;
    }
    if (profile != 0) {
        return device::result::kBankRefused;
    }
    // A failed read keeps the information of the last one.
    readDeviceInformation(info);
    const mouse::KeyMatrixPlan plan =
        mouse::planKeyMatrix(copy, info.keyCount(), positions, keyList, macroCount);
    if (!channel_.setBlockSize(static_cast<std::uint16_t>(plan.table.size()))) {
        return device::result::kWriteFailed;
    }
    return bracketedWrite(false, [&] { return channel_.writeBlock(profile, plan.table); });
}

int MouseDriver::writeShootData(std::span<const std::uint8_t> image) {
    return bracketedWrite(true, [&] { return channel_.writeShootData(image); });
}

}  // namespace korvane::drivers
