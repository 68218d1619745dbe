// What the command line acts on: the devices of a session of its own (the command-line tool on
// its own), or the window's devices through their pages when the window runs. The commands
// (cli/commands.h) read the device objects directly and make every change through here, so
// the window can make it as the user would and show it.
//
// One thread: the one that drives the devices.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "devices/headset_device.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "devices/usb_device.h"
#include "keys/key_assignment.h"
#include "lighting/light_effect.h"
#include "profile/profile_list.h"

namespace korvane::cli {

class ControlTarget {
  public:
    virtual ~ControlTarget() = default;

    // The device objects whose command channel is open, in the session's family order.
    virtual std::vector<devices::CKorvaneUSBDevice*> connectedDevices() = 0;

    // ---- The mouse ----
    virtual int setStageIndex(devices::CKorvaneMouseDevice& mouse, int stage, int index) = 0;
    virtual int setActiveStage(devices::CKorvaneMouseDevice& mouse, int stage) = 0;
    virtual int setStageEnabled(devices::CKorvaneMouseDevice& mouse, int stage, bool on) = 0;
    virtual int setReportRate(devices::CKorvaneMouseDevice& mouse, int rate) = 0;

    // ---- The keyboard ----
    virtual int setReportRate(devices::CKorvaneKeyboardDevice& keyboard, int rate) = 0;
    virtual int setSwitch(devices::CKorvaneKeyboardDevice& keyboard, devices::KeyboardSwitch which,
                          bool on) = 0;
    // In the custom lighting mode: the key's light takes the lighting's current colour, as a
    // click on its light button does. The custom-light write's result.
    virtual int setCustomKeyColour(devices::CKorvaneKeyboardDevice& keyboard, int position) = 0;

    // ---- Keys of the mouse and the keyboard ----
    // Key `position` does `assignment`: stored, saved, and sent with the macros it needs as the
    // key panel's "save to device" does.
    struct KeyAssigned {
        bool stored = false;  // false: no such key
        int macros = 0;       // UploadMacros's result: 0 sent, -1 failed, above 0 the overflow
        int keys = 0;         // the key table write's result
    };
    virtual KeyAssigned assignKey(devices::CKorvaneUSBDevice& device, std::size_t position,
                                  const keys::KeyAssignment& assignment) = 0;
    // Where the program's language files are (the command line names keys by their English
    // texts).
    virtual std::filesystem::path skinFolder() = 0;

    // ---- Any device with lighting ----
    // The lighting record becomes `effect`: stored, saved and sent; the device leaves the
    // synchronised lighting. The settings write's result.
    virtual int setLighting(devices::CKorvaneUSBDevice& device,
                            const lighting::LightEffect& effect) = 0;

    // ---- Profiles of a device's family ----
    // A change of the headset's sound settings: `change` runs on the headset, and the window
    // shows the result on its page.
    using SoundChange = std::function<devices::CKorvaneHS6533Device::AudioResult()>;
    virtual devices::CKorvaneHS6533Device::AudioResult changeSound(
        devices::CKorvaneHS6533Device& headset, const SoundChange& change) = 0;

    virtual std::vector<profile::ProfileEntry> profiles(devices::CKorvaneUSBDevice& device) = 0;
    virtual int selectedProfile(devices::CKorvaneUSBDevice& device) = 0;
    // The device takes profile `position` as after a selection in the window.
    virtual devices::CKorvaneUSBDevice::ProfileApplied selectProfile(
        devices::CKorvaneUSBDevice& device, int position) = 0;
    virtual profile::ExportResult exportProfile(devices::CKorvaneUSBDevice& device,
                                                const std::filesystem::path& file) = 0;
    virtual profile::ImportResult importProfile(devices::CKorvaneUSBDevice& device,
                                                const std::filesystem::path& file) = 0;
};

// What the key panel's save does for one key, on the device object itself: the targets run it
// and then show the outcome their own way.
template <typename Device>
ControlTarget::KeyAssigned storeAndSendKey(Device& device, std::size_t position,
                                           const keys::KeyAssignment& assignment) {
    ControlTarget::KeyAssigned out;
    out.stored = device.StoreKeyAssignment(position, assignment);
    if (!out.stored) {
        return out;
    }
    device.SaveProfile();
    out.macros = device.UploadMacros(device.CollectUsedMacros());
    out.keys = device.WriteOwnKeys();
    device.SaveProfile();
    return out;
}

// The mouse or keyboard behind `device` run through storeAndSendKey; other families have no keys.
inline ControlTarget::KeyAssigned storeAndSendKey(devices::CKorvaneUSBDevice& device,
                                                  std::size_t position,
                                                  const keys::KeyAssignment& assignment) {
    if (auto* mouse = dynamic_cast<devices::CKorvaneMouseDevice*>(&device)) {
        return storeAndSendKey(*mouse, position, assignment);
    }
    if (auto* keyboard = dynamic_cast<devices::CKorvaneKeyboardDevice*>(&device)) {
        return storeAndSendKey(*keyboard, position, assignment);
    }
    return {};
}

}  // namespace korvane::cli
