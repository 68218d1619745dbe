// What a device object tells the page that shows it. The page implements it; a device object
// without a page (the command-line tool, tests) has none, and then nothing is shown.
//
// Every call comes on the thread that drives the device object (the window's UI thread).
#pragma once

#include <string_view>

#include "drivers/device_driver.h"

namespace korvane::devices {

// The blocks a device object writes to the device.
enum class WriteKind { Settings, KeyTable, Macros, Recoil, CustomLights };
inline constexpr int kWriteKindCount = 5;
std::string_view writeKindName(WriteKind kind);

class DeviceView {
  public:
    virtual ~DeviceView() = default;
    // Show the device's profile and lighting again (the page's refresh).
    virtual void refresh() = 0;
    // The power status was read (byte 3 already says whether the device is wireless).
    virtual void showPowerStatus(const drivers::PowerStatus& status) = 0;
    // A write did not reach the device or was refused (`result` is its result code). The
    // profile keeps the change; the next connection or profile selection sends it again.
    virtual void writeFailed(WriteKind what, int result) = 0;
    // The device asked to be read again (its resync notification).
    virtual void resyncRequested() = 0;
    // The device's profile list changed outside the program (the keyboard's 0x0402): read it
    // again before the device reloads its profile.
    virtual void reloadProfileList() {}
};

}  // namespace korvane::devices
