// What the keyboard, pad and headset rigs share: temporary program and user folders with the
// shipped default data, the simulated bus and its recorder, and a test host with a manual
// dispatcher.
#pragma once

#include "tests/support/mouse_rig.h"

namespace korvane::testing {

// The table's command row of `kind`.
inline device::SupportedDevice commandRow(device::DeviceKind kind) {
    for (const auto& r : device::supportedDevices()) {
        if (r.kind == kind && r.role == device::InterfaceRole::Command) {
            return r;
        }
    }
    return device::supportedDevices()[0];
}

class FamilyRig {
  public:
    FamilyRig() {
        std::filesystem::create_directories(program_ / "DefaultData");
        for (const auto& e : std::filesystem::directory_iterator(sourceRoot() / "DefaultData")) {
            std::filesystem::copy_file(e.path(), program_ / "DefaultData" / e.path().filename());
        }
    }

    // Plugs `busName` and opens the device's command interface (usage page `usagePage`) on the
    // channel's wired or wireless side, as the session does.
    void openChannel(devices::CKorvaneUSBDevice& device, const std::string& busName,
                     uint16_t usagePage, bool wireless = false) {
        ASSERT_TRUE(simulator.plug(busName));
        const std::string path = findPath(recorder, busName, usagePage);
        ASSERT_FALSE(path.empty());
        auto& channel = device.channel();
        std::lock_guard lock(channel.exchangeLock());
        device::HidChannel& hid = wireless ? channel.wireless() : channel.wired();
        ASSERT_TRUE(hid.open(path, true, true, true, false));
        channel.setOpen(true);
    }
    // The command codes written since the recorder was last cleared, light frames (0x12) left
    // out unless `withFrames`.
    std::vector<uint8_t> codesSent(bool withFrames = false) const {
        std::vector<uint8_t> codes;
        for (const auto& w : recorder.writes()) {
            if (w.bytes.size() > 3 && (withFrames || w.bytes[3] != 0x12)) {
                codes.push_back(w.bytes[3]);
            }
        }
        return codes;
    }

    TempFolder folder;
    std::filesystem::path program_ = folder / "program";
    std::filesystem::path user_ = folder / "user";
    hid::SimBackend bus;
    sim::Simulator simulator{sim::busFor(bus)};
    RecordingBackend recorder{bus};
    TestPageHost host{recorder, devices::DevicePaths{program_, user_}};
};

}  // namespace korvane::testing
