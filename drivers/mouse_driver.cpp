/*
 * Runs the mouse's command sequences over the channel. Calls first check that the channel is open
 * and the mouse reachable. They then read into a caller's record, which changes only on success,
 * or wrap a memory, block or image write in bracketedWrite. writeKeyMatrix rereads the device
 * information before planning, so the table it writes is sized from the button count the mouse
 * reports now.
 */
#include "drivers/mouse_driver.h"

namespace korvane::drivers {

using device::result::kDone;

MouseLayoutRead MouseDriver::readLayout() {
    MouseLayoutRead read;
    if (!channel_.isOpen() || !reachable()) {
        // A closed channel reports no answer; an open one whose mouse is out of reach reports
        // unreachable.
        read.result = channel_.isOpen() ? device::result::kUnreachable : device::result::kNoAnswer;
        return read;
    }
    MouseKeyTable table{};
    read.result = readKeyTable(read.info, table);
    if (read.result != kDone) {
        return read;
    }
    // keyTable stays empty on any failed read.
    read.keyTable = table;
    // The closing call's result does not change read.result.
    channel_.endWrite();
    return read;
}

int MouseDriver::readOnboardSettings(MouseOnboardRead& out) {
    return readActiveBlock(mouse::kSettingsStride, out.activeProfile, out.block);
}

int MouseDriver::readSettingsBlock(int profile, mouse::MouseSettingsBlock& out) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    // With the 128-byte stride the highest profile is 0xFFFF / 128 = 511, which starts at 65408.
    if (profile < 0 || profile > 0xFFFF / static_cast<int>(mouse::kSettingsStride)) {
        return device::result::kBankRefused;
    }
    if (!reachable()) {
        return device::result::kUnreachable;
    }
    // Reading into a local block leaves `out` unchanged when the read fails.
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
    // A closed channel is not rejected here; it goes on to bracketedWrite.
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
    // The block size must match the planned table before writeBlock; if it cannot be set, nothing
    // is written.
    if (!channel_.setBlockSize(static_cast<std::uint16_t>(plan.table.size()))) {
        return device::result::kWriteFailed;
    }
    return bracketedWrite(false, [&] { return channel_.writeBlock(profile, plan.table); });
}

int MouseDriver::writeShootData(std::span<const std::uint8_t> image) {
    return bracketedWrite(true, [&] { return channel_.writeShootData(image); });
}

}  // namespace korvane::drivers
