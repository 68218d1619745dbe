// A simulated mouse (cable and receiver), the mouse object on it, and the mouse page built
// from the real skin file as a MemoryControl tree, with a host whose dispatcher is manual and
// temporary program and user folders.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "devices/mouse_device.h"
#include "keys/macro_files.h"
#include "pages/device_tab.h"
#include "pages/mouse_page.h"
#include "pages/power_panel.h"
#include "platform/files/json_document.h"
#include "platform/hid/sim_backend.h"
#include "sim/simulator.h"
#include "tests/files/temp_folder.h"
#include "tests/support/recording_backend.h"
#include "tests/support/test_page_host.h"
#include "ui/manual_dispatcher.h"
#include "tests/support/skin_tree.h"
#include "ui/memory_control.h"

namespace korvane::testing {

inline std::filesystem::path sourceRoot() {
    return KORVANE_SOURCE_ROOT;
}


inline std::unique_ptr<ui::MemoryControl> mousePageControls() {
    return pageFromSkin(sourceRoot() / "skin/XML/DeviceXml/mousedevice.ui");
}

// Runs the UI thread's work until `done` holds; false after `bound`.
inline bool waitFor(ui::ManualDispatcher& dispatcher, const std::function<bool()>& done,
                    std::chrono::seconds bound = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        dispatcher.runPending();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The mouse's command-interface row of the supported-device table.
inline device::SupportedDevice mouseRow() {
    for (const auto& r : device::supportedDevices()) {
        if (r.kind == device::DeviceKind::Mouse && r.role == device::InterfaceRole::Command) {
            return r;
        }
    }
    return device::supportedDevices()[0];
}

// The mouse object as the session sets it up.
inline void setUpMouse(devices::CKorvaneMouseDevice& mouse) {
    mouse.setKeyCount(11);
    mouse.setLedCount(15);
    mouse.setBatteryPanel(true);
    mouse.setProfileFileName("profile1");
    mouse.setFamilyName("mouse");
    mouse.setSupportedDevice(mouseRow());
    mouse.setLightListIndex(1);
    mouse.setLightGroup("brenta_light");
}

// `eventCounts.size()` macros in "macro.config" and their files, macro i with eventCounts[i]
// key events.
inline void writeMacros(const std::filesystem::path& folder, const std::vector<int>& eventCounts) {
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < eventCounts.size(); ++i) {
        const std::string guid = "2024_01_01_00_00_00_00" + std::to_string(i);
        ASSERT_TRUE(keys::writeMacroListEntry(folder, i, {"macro_" + std::to_string(i + 1), guid}));
        std::vector<Json::Value> events;
        for (int e = 0; e < eventCounts[i]; ++e) {
            Json::Value event;
            event["Type"] = 10;
            event["Button"] = 4 + e % 20;
            event["Action"] = e % 2 == 0 ? "down" : "up";
            event["Delay"] = std::to_string(10 + e);
            events.push_back(event);
        }
        ASSERT_TRUE(keys::writeMacroFile(folder / (guid + ".mac"), "m", guid, events));
    }
}

// Everything a mouse test needs. The program folder holds copies of the shipped DefaultData.
// `driver` replaces the mouse's own driver (a fake for page tests).
class MouseRig {
  public:
    explicit MouseRig(std::function<std::unique_ptr<drivers::MouseDriver>(device::CommandChannel&)>
                          driver = {})
        : makeDriver_(std::move(driver)) {
        std::filesystem::create_directories(program_ / "DefaultData");
        for (const auto& e : std::filesystem::directory_iterator(sourceRoot() / "DefaultData")) {
            std::filesystem::copy_file(e.path(), program_ / "DefaultData" / e.path().filename());
        }
        page = mousePageControls();
        powerControl = std::make_unique<ui::MemoryControl>("MpDevicePower", "device_power");
        powerControl->add("Container", "device_power_Layout");
        powerControl->add("Progress", "device_Power_progress");
        powerControl->add("Label", "device_power_value");
        powerControl->add("Label", "device_wuxian_logo");
        powerControl->add("Label", "device_power_status");
        power = std::make_unique<pages::CMpDevicePowerUI>(powerControl.get(), 2, 0);
        tabControl = std::make_unique<ui::MemoryControl>("DeviceOption", "device_option");
        makeMouse();
    }
    ~MouseRig() {
        mousePage.reset();
        tab.reset();
        mouse.reset();
    }

    void makeMouse() {
        mousePage.reset();
        tab.reset();
        mouse.reset();
        mouse = std::make_unique<devices::CKorvaneMouseDevice>(
            host, makeDriver_ ? makeDriver_(placeholder_) : nullptr);
        setUpMouse(*mouse);
        mousePage = std::make_unique<pages::MousePage>(host, *mouse, page.get());
        mousePage->setPageXml("XML\\DeviceXml\\mousedevice.xml");
        mousePage->setMirrorLedIndex(14);
        mousePage->setPowerPanel(power.get());
        mousePage->BindPage();
        tab = std::make_unique<pages::CDeviceOptionUI>(tabControl.get(), host.dispatcher_, host);
        tab->setPage(mousePage.get());
        mousePage->setDeviceTab(tab.get());
        page->setNotificationHandler(
            [this](const ui::Notification& n) { handled.push_back(mousePage->OnNotify(n)); });
    }

    // Plugs the cable (or the receiver) in and opens the command channel as the session
    // does.
    void connect(bool wireless = false) {
        const std::string bus = wireless ? "mouse-receiver" : "mouse";
        ASSERT_TRUE(simulator.plug(bus));
        const std::string path = korvane::testing::findPath(recorder, bus, 0xFF1C);
        ASSERT_FALSE(path.empty());
        auto& channel = mouse->channel();
        std::lock_guard lock(channel.exchangeLock());
        device::HidChannel& hid = wireless ? channel.wireless() : channel.wired();
        ASSERT_TRUE(hid.open(path, true, true, true, false));
        channel.setOpen(true);
        channel.setConnectionMode(wireless ? device::ConnectionMode::Wireless
                                           : device::ConnectionMode::Wired);
        mouse->setWireless(wireless);
    }

    // Connected, with the shipped profile on the page; the wire record starts empty.
    void connectAndLoad(bool wireless = false) {
        connect(wireless);
        mouse->ReadDeviceLayout();
        mouse->ReloadProfile();
        mouse->RefreshPage();
        recorder.clear();
    }

    // The consumer-control interface of `bus`: its path.
    std::string consumerPath(const std::string& bus) {
        return korvane::testing::findPath(recorder, bus, 0x000C);
    }

    std::vector<uint8_t> memory(sim::Region region, size_t offset, size_t length) {
        return simulator.firmware("mouse")->read(region, offset, length);
    }
    std::vector<uint8_t> settings(size_t offset, size_t length) {
        return memory(sim::Region::Settings, offset, length);
    }
    // Command codes written since the last clear, in order.
    std::vector<uint8_t> codesSent() const {
        std::vector<uint8_t> codes;
        for (const auto& w : recorder.writes()) {
            if (w.bytes.size() > 3) {
                codes.push_back(w.bytes[3]);
            }
        }
        return codes;
    }

    std::filesystem::path deviceFolder() const { return user_ / "mouse"; }
    std::filesystem::path profileFile() const { return deviceFolder() / "profile1.Json"; }
    Json::Value profileDocument() const { return files::ReadJsonDocument(profileFile()); }
    // Mouse light mode i gets code base + i in default_light.json.
    void useModeCodes(int base) {
        const auto file = program_ / "DefaultData" / "default_light.json";
        Json::Value doc = files::ReadJsonDocument(file);
        Json::Value& modes = doc["DefaultLightName"][1];
        for (Json::ArrayIndex i = 0; i < modes.size(); ++i) {
            modes[i]["value"] = base + static_cast<int>(i);
        }
        files::WriteJsonDocument(file, doc);
    }
    // Writes the shipped default profile, changed by `edit`, as the rig's profile file.
    void writeProfile(const std::function<void(Json::Value& entry)>& edit) {
        Json::Value doc = files::ReadJsonDocument(program_ / "DefaultData" / "mouse.Json");
        edit(doc["Device"][0]);
        std::filesystem::create_directories(deviceFolder());
        ASSERT_TRUE(files::WriteJsonDocument(profileFile(), doc));
    }
    ui::Control* control(std::string_view name) const { return page->find(name); }

    TempFolder folder;
    std::filesystem::path program_ = folder / "program";
    std::filesystem::path user_ = folder / "user";
    hid::SimBackend bus;
    sim::Simulator simulator{sim::busFor(bus)};
    RecordingBackend recorder{bus};
    TestPageHost host{recorder, devices::DevicePaths{program_, user_}};
    std::unique_ptr<ui::MemoryControl> page;
    std::unique_ptr<ui::MemoryControl> powerControl;
    std::unique_ptr<pages::CMpDevicePowerUI> power;
    std::unique_ptr<ui::MemoryControl> tabControl;
    std::unique_ptr<devices::CKorvaneMouseDevice> mouse;
    std::unique_ptr<pages::MousePage> mousePage;
    std::unique_ptr<pages::CDeviceOptionUI> tab;
    std::vector<bool> handled;

  private:
    std::function<std::unique_ptr<drivers::MouseDriver>(device::CommandChannel&)> makeDriver_;
    // A driver is made before the mouse that owns the real channel: the fakes never use
    // theirs, so a channel of their own on the same bus serves.
    device::CommandChannel placeholder_{&bus};
};

}  // namespace korvane::testing
