/*
 * Reads the pad's device information between beginWrite and endWrite, always running all three
 * steps, and returns the first failing result.
 */
#include "drivers/pad_driver.h"

namespace korvane::drivers {

int PadDriver::readDeviceInfo(DeviceInformation& out) {
    if (!channel_.isOpen()) {
        return device::result::kNoAnswer;
    }
    const int begin = channel_.beginWrite();
    const int info = readDeviceInformation(out);
    const int end = channel_.endWrite();
    return firstFailure({begin, info, end});
}

}  // namespace korvane::drivers
