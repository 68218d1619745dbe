/*
 * Runs the keyboard's command sequences on top of the shared DeviceDriver helpers. readLayout
 * chains readKeyTable and the LED list read, and sends the closing 0x02 only after both succeeded.
 * Settings and key-matrix writes check reachability once up front and then go through
 * bracketedWrite without the per-command guard. Custom-light pages are read and written whole, one
 * 512-byte page by group number.
 */
#include "drivers/keyboard_driver.h"

namespace korvane::drivers {

using device::result::kDone;

KeyboardLayoutRead KeyboardDriver::readLayout() {
    KeyboardLayoutRead read;
    if (!channel_.isOpen() || !reachable()) {
        // Tells the two refusals apart: closed gives kNoAnswer, open but out of reach gives
        // kUnreachable.
        read.result = channel_.isOpen() ? device::result::kUnreachable : device::result::kNoAnswer;
        return read;
    }
    KeyboardKeyTable table{};
    // info is filled as soon as 0x03 answers, so a read failing later still returns it.
    read.result = readKeyTable(read.info, table);
    if (read.result != kDone) {
        return read;
    }
    KeyboardLedList leds{};
    read.result = channel_.readLedList(leds);
    if (read.result != kDone) {
        return read;
    }
    // The tables are stored only when both reads succeeded; on failure they stay empty.
    read.keyTable = table;
    read.ledList = leds;
    // endWrite's result is not checked; read.result stays kDone.
    channel_.endWrite();
    return read;
}

int KeyboardDriver::readOnboardSettings(KeyboardOnboardRead& out) {
    // Reads the active profile number p, then its block at p × kSettingsStride.
    return readActiveBlock(keyboard::kSettingsStride, out.activeProfile, out.block);
}

int KeyboardDriver::writeSettings(int profile, const keyboard::KeyboardSettingsBlock& block) {
    // The largest profile whose address still fits 16 bits: with a stride of 25 that is 2621,
    // since 2621 × 25 = 65525.
    constexpr int kMaxProfile = 0xFFFF / static_cast<int>(keyboard::kSettingsStride);
    if (profile < 0 || profile > kMaxProfile) {
        return device::result::kBankRefused;
    }
    // A closed channel skips this check; beginWrite inside bracketedWrite then gives the result.
    if (channel_.isOpen() && !reachable()) {
        return device::result::kUnreachable;
    }
    // guardEach is false: the check above runs once, not before each of 0x01, 0x06 and 0x02.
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
    // Checked after reachability, so an out-of-reach keyboard reports kUnreachable even for a
    // wrong profile.
    if (profile != 0) {
        return device::result::kBankRefused;
    }
    // A failed read keeps the information of the last one.
    readDeviceInformation(info);
    // Sizes the table from the freshly read key count, or from the previous information if the
    // read failed.
    const KeyMatrixPlan plan =
        keyboard::planKeyMatrix(copy, info.keyCount(), positions, keyList, macroCount);
    // A failed block size ends the write before 0x01 is sent.
    if (!channel_.setBlockSize(static_cast<std::uint16_t>(plan.table.size()))) {
        return device::result::kWriteFailed;
    }
    return bracketedWrite(false, [&] { return channel_.writeBlock(profile, plan.table); });
}

int KeyboardDriver::readCustomLights(int group, std::span<std::uint8_t> out) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    // Reading needs only an open channel; unlike writeCustomLights there is no reachability check.
    return channel_.readPage(group, static_cast<int>(kCustomLightPageSize), out);
}

int KeyboardDriver::writeCustomLights(int group, std::span<const std::uint8_t> page) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    if (!reachable()) {
        return device::result::kUnreachable;
    }
    // The full 512-byte page length is always passed, at group × 512.
    return channel_.writePage(group, static_cast<int>(kCustomLightPageSize), page);
}

}  // namespace korvane::drivers
