// What a device object needs from the program that owns it (the window or the command-line
// tool): the HID backend its channels use, the program and user folders, the screen size
// sent with the mouse's settings, and the headset's audio chip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace korvane::hid {
class Backend;
}
namespace korvane::audiochip {
class AudioChipLibrary;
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
    // The control layer of the audio chip of the sound card with these USB ids; nullptr when
    // the program has none (nothing is loaded, the sound settings only reach the profile).
    virtual std::shared_ptr<audiochip::AudioChipLibrary> openAudioChip(std::uint16_t /*vendorId*/,
                                                                      std::uint16_t /*productId*/) {
        return nullptr;
    }
};

}  // namespace korvane::devices
