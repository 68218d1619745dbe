// What the command line acts on: the devices of a session of its own (the command-line tool on
// its own), or the window's devices through their pages when the window runs. The commands
// (cli/commands.h) read the device objects directly and make every change through here, so
// the window can make it as the user would and show it.
//
// One thread: the one that drives the devices.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "devices/mouse_device.h"
#include "devices/usb_device.h"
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

    // ---- Any device with lighting ----
    // The lighting record becomes `effect`: stored, saved and sent; the device leaves the
    // synchronised lighting. The settings write's result.
    virtual int setLighting(devices::CKorvaneUSBDevice& device,
                            const lighting::LightEffect& effect) = 0;

    // ---- Profiles of a device's family ----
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

}  // namespace korvane::cli
