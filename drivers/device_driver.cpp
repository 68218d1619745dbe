#include "drivers/device_driver.h"

namespace korvane::drivers {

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
    if (!channel_.isWireless()) {
        return true;
    }
    return channel_.isOpen() && channel_.linkQuery();
}

bool DeviceDriver::online() {
    return channel_.isOpen() && channel_.isWireless() && channel_.linkQuery();
}

int DeviceDriver::readDeviceInformation(DeviceInformation& out) {
    DeviceInformation info;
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
    return bracketedWrite(true, [&] { return channel_.writeMacros(image); });
}

}  // namespace korvane::drivers
