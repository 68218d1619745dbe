/*
 * Implements the shared driver operations as thin wrappers over the CommandChannel.
 * readDeviceInformation and readPowerStatus fill a local record and copy it to the caller's only
 * on kDone, so a failed read leaves the caller's record as it was. reachable and online decide
 * from the channel's wireless flag and the link query. readKeyTable and readActiveBlock are
 * multi-command sequences the family drivers build on, and writeMacros goes through bracketedWrite
 * with the guard before every command.
 */
#include "drivers/device_driver.h"

namespace korvane::drivers {

// Maps each listed result code to a fixed string; any code not listed, whatever its value, gives
// "failed".
const char* resultName(int result) {
    switch (result) {
        case device::result::kDone:
            return "done";
        case device::result::kNoAnswer:
            return "no answer";
        case device::result::kWriteFailed:
            return "write failed";
        case device::result::kUnreachable:
            return "out of the receiver's reach";
        case device::result::kStatusFF:
            return "refused (status 0xFF)";
        case device::result::kStatusFE:
            return "refused (status 0xFE)";
        case device::result::kBankRefused:
            return "no such on-board profile";
        default:
            return "failed";
    }
}

bool DeviceDriver::reachable() {
    // A cabled channel needs no link query, so it counts as reachable even when closed; callers
    // that need an open channel test isOpen themselves, as readActiveBlock does.
    if (!channel_.isWireless()) {
        return true;
    }
    // isOpen is tested first, so no link query is sent on a closed channel.
    return channel_.isOpen() && channel_.linkQuery();
}

bool DeviceDriver::online() {
    // Unlike reachable, a cabled channel is never online.
    return channel_.isOpen() && channel_.isWireless() && channel_.linkQuery();
}

int DeviceDriver::readDeviceInformation(DeviceInformation& out) {
    DeviceInformation info;
    // Reading into a local record keeps `out` unchanged on failure; writeKeyMatrix relies on this
    // to keep the last information.
    const int result = channel_.readDeviceInfo(info.bytes);
    if (result == device::result::kDone) {
        out = info;
    }
    return result;
}

int DeviceDriver::readPowerStatus(PowerStatus& out) {
    PowerStatus status{};
    const int result = channel_.readMemorySingle(0, status);
    if (result == device::result::kDone) {
        out = status;
    }
    return result;
}

int DeviceDriver::streamLight(std::span<const std::uint8_t> frame) {
    return channel_.streamLightData(frame);
}

int DeviceDriver::takeLighting() {
    return channel_.hostLighting();
}

int DeviceDriver::writeMacros(std::span<const std::uint8_t> image) {
    // true: reachable is checked before 0x01, before the macro data and before 0x02.
    return bracketedWrite(true, [&] { return channel_.writeMacros(image); });
}

int DeviceDriver::readKeyTable(std::optional<DeviceInformation>& info,
                               std::span<std::uint8_t> table) {
    using device::result::kDone;
    // Starts the write state for the read; its result is ignored, and the closing endWrite is left
    // to the caller, which readLayout sends only after the LED list.
    channel_.beginWrite();
    DeviceInformation read;
    int result = readDeviceInformation(read);
    if (result != kDone) {
        return result;
    }
    // Set only once 0x03 answered, so an empty optional tells the caller the information read
    // failed.
    info = read;
    // Three bytes per key: keyCount 104 sets a block of 312 bytes, and a one-byte count of at most
    // 255 gives 765, which fits the 16-bit size.
    if (!channel_.setBlockSize(static_cast<std::uint16_t>(read.keyCount() * 3))) {
        return device::result::kWriteFailed;
    }
    return channel_.readBlock(table);
}

int DeviceDriver::readActiveBlock(std::uint16_t stride, int& active, std::span<std::uint8_t> block) {
    using device::result::kDone;
    // Needed because reachable() returns true for a closed cabled channel.
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    if (!reachable()) {
        return device::result::kUnreachable;
    }
    std::array<std::uint8_t, 1> number{};
    int result = channel_.readMemory(0, number);
    if (result != kDone) {
        return result;
    }
    // The block sits at number × stride: profile 2 with a stride of 25 is read at address 50.
    result = channel_.readMemory(static_cast<std::uint16_t>(number[0] * stride), block);
    if (result == kDone) {
        // active is set only when both reads succeeded.
        active = number[0];
    }
    return result;
}

}  // namespace korvane::drivers
