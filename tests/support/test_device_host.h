#pragma once

#include <utility>

#include "devices/device_host.h"
#include "tests/support/no_devices_backend.h"

// A program for device objects under test: no devices on its bus, a 1920 × 1080 screen.
namespace korvane::testing {

class QuietDeviceHost : public devices::DeviceHost {
public:
    explicit QuietDeviceHost(devices::DevicePaths paths) : paths_(std::move(paths)) {}
    hid::Backend& backend() override { return backend_; }
    const devices::DevicePaths& paths() const override { return paths_; }
    int screenWidth() const override { return 1920; }
    int screenHeight() const override { return 1080; }

private:
    NoDevicesBackend backend_;
    devices::DevicePaths paths_;
};

}  // namespace korvane::testing
