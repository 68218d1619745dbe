#include "drivers/keyboard_driver.h"

namespace korvane::drivers {

using device::result::kDone;

KeyboardLayoutRead KeyboardDriver::readLayout() {
    KeyboardLayoutRead read;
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
    const int keys = info.keyCount();
    if (!channel_.setBlockSize(static_cast<std::uint16_t>(keys * 3))) {
        read.result = device::result::kWriteFailed;
        return read;
    }
    KeyboardKeyTable table{};
    read.result = channel_.readBlock(table);
    if (read.result != kDone) {
        return read;
    }
    KeyboardLedList leds{};
    read.result = channel_.readLedList(leds);
    if (read.result != kDone) {
        return read;
    }
    read.keyTable = table;
    read.ledList = leds;
    channel_.endWrite();
    return read;
}

int KeyboardDriver::readOnboardSettings(KeyboardOnboardRead& out) {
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
    keyboard::KeyboardSettingsBlock block{};
    const auto address = static_cast<std::uint16_t>(active[0] * keyboard::kSettingsStride);
    result = channel_.readMemory(address, block);
    if (result != kDone) {
        return result;
    }
    out.activeProfile = active[0];
    out.block = block;
    return kDone;
}

int KeyboardDriver::writeSettings(int profile, const keyboard::KeyboardSettingsBlock& block) {
    constexpr int kMaxProfile = 0xFFFF / static_cast<int>(keyboard::kSettingsStride);
    if (profile < 0 || profile > kMaxProfile) {
        return device::result::kBankRefused;
    }
    if (channel_.isOpen() && !reachable()) {
        return device::result::kUnreachable;
    }
    return bracketedWrite(false, [&] {
        return channel_.writeMemory(
            static_cast<std::uint16_t>(profile * keyboard::kSettingsStride), block);
    });
}

int KeyboardDriver::writeKeyMatrix(int profile, const KeyboardKeyTable& copy,
                                   const keyboard::PositionMap& positions,
                                   const std::vector<profile::KeyListEntry>& keyList,
                                   int macroCount, DeviceInformation& info) {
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
    const KeyMatrixPlan plan =
        keyboard::planKeyMatrix(copy, info.keyCount(), positions, keyList, macroCount);
    if (!channel_.setBlockSize(static_cast<std::uint16_t>(plan.table.size()))) {
        return device::result::kWriteFailed;
    }
    return bracketedWrite(false, [&] { return channel_.writeBlock(profile, plan.table); });
}

int KeyboardDriver::readCustomLights(int group, std::span<std::uint8_t> out) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    return channel_.readPage(group, static_cast<int>(kCustomLightPageSize), out);
}

int KeyboardDriver::writeCustomLights(int group, std::span<const std::uint8_t> page) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    if (!reachable()) {
        return device::result::kUnreachable;
    }
    return channel_.writePage(group, static_cast<int>(kCustomLightPageSize), page);
}

}  // namespace korvane::drivers
