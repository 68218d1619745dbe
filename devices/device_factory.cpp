/*
 * Builds the device object for a device family. Mouse, keyboard, mouse pad and headset each get
 * their own class, and every one is built on the same host. DeviceFamily::None, and any value the
 * switch does not match, gets the base CKorvaneUSBDevice, so the caller never receives null.
 */
#include "devices/device_factory.h"

#include "devices/headset_device.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "devices/pad_device.h"

namespace korvane::devices {

std::unique_ptr<CKorvaneUSBDevice> makeFamilyDevice(device::DeviceFamily family, DeviceHost& host) {
    switch (family) {
        case device::DeviceFamily::Mouse:
            return std::make_unique<CKorvaneMouseDevice>(host);
        case device::DeviceFamily::Keyboard:
            return std::make_unique<CKorvaneKeyboardDevice>(host);
        case device::DeviceFamily::MousePad:
            return std::make_unique<CKorvaneMousePadDevice>(host);
        case device::DeviceFamily::Headset:
            return std::make_unique<CKorvaneHS6533Device>(host);
        case device::DeviceFamily::None:
            break;
    }
    return std::make_unique<CKorvaneUSBDevice>(host);
}

}  // namespace korvane::devices
