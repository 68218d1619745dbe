// What a device object needs from the program that owns it (the window or the command-line
// tool): the HID backend its channels use, the program and user folders, and the screen size
// sent with the mouse's settings.
#pragma once

#include <filesystem>

namespace korvane::hid {
class Backend;
}

namespace korvane::devices {

struct DevicePaths {
    // The program's data folder (holds "skin", "DefaultData", "Font").
    std::filesystem::path programFolder;
    // The per-user data folder named by the window title.
    std::filesystem::path userFolder;
};

class DeviceHost {
  public:
    virtual ~DeviceHost() = default;
    virtual hid::Backend& backend() = 0;
    virtual const DevicePaths& paths() const = 0;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
};

}  // namespace korvane::devices
