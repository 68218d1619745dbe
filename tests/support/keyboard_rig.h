// A simulated keyboard (cable and receiver), the keyboard object on it and its page built from
// the real skin file as a MemoryControl tree, with a host whose dispatcher is manual and
// temporary program and user folders.
#pragma once

#include "devices/keyboard_device.h"
#include "pages/keyboard_page.h"
#include "tests/support/family_rig.h"

namespace korvane::testing {

inline device::SupportedDevice keyboardRow() { return commandRow(device::DeviceKind::Keyboard); }

class KeyboardRig : public FamilyRig {
  public:
    KeyboardRig() {
        page = pageFromSkin(sourceRoot() / "skin/XML/DeviceXml/keyboarddevice.ui");
        keyboard = std::make_unique<devices::CKorvaneKeyboardDevice>(host);
        keyboard->setKeyCount(170);
        keyboard->setLedCount(170);
        keyboard->setProfileFileName("profile1");
        keyboard->setFamilyName("keyboard");
        keyboard->setSupportedDevice(keyboardRow());
        keyboard->setLightListIndex(0);
        keyboard->setLightGroup("brenta_light");
        keyboard->setPreviewEnabled(false);
        keyboardPage = std::make_unique<pages::KeyboardPage>(host, *keyboard, page.get());
        keyboardPage->setPageXml("XML\\DeviceXml\\keyboarddevice.xml");
        keyboardPage->BindPage();
        tabControl = std::make_unique<ui::MemoryControl>("DeviceOption", "device_option");
        tab = std::make_unique<pages::CDeviceOptionUI>(tabControl.get(), host.dispatcher_, host);
        tab->setPage(keyboardPage.get());
        keyboardPage->setDeviceTab(tab.get());
        page->setNotificationHandler(
            [this](const ui::Notification& n) { handled.push_back(keyboardPage->OnNotify(n)); });
    }
    ~KeyboardRig() {
        keyboardPage.reset();
        tab.reset();
        keyboard.reset();
    }

    // Plugs the cable (or the receiver) and opens the command channel as the session does.
    void connect(bool wireless = false) {
        openChannel(*keyboard, wireless ? "keyboard-receiver" : "keyboard", 0xFF1C, wireless);
        auto& channel = keyboard->channel();
        channel.setConnectionMode(wireless ? device::ConnectionMode::Wireless
                                           : device::ConnectionMode::Wired);
        keyboard->setWireless(wireless);
    }
    // Connected and read as the tab's connect timer does; the wire record starts empty.
    void connectAndLoad(bool wireless = false) {
        connect(wireless);
        keyboard->OnConnected();
        recorder.clear();
    }

    std::vector<uint8_t> memory(sim::Region region, size_t offset, size_t length) {
        return simulator.firmware("keyboard")->read(region, offset, length);
    }
    std::vector<uint8_t> settings(size_t offset, size_t length) {
        return memory(sim::Region::Settings, offset, length);
    }
    // Every command code written, light frames too.
    std::vector<uint8_t> codesSent() const { return FamilyRig::codesSent(true); }
    std::filesystem::path deviceFolder() const { return user_ / "keyboard"; }
    std::filesystem::path profileFile() const { return deviceFolder() / "profile1.Json"; }
    Json::Value profileDocument() const { return files::ReadJsonDocument(profileFile()); }
    void setLighting(const std::function<void(lighting::LightEffect&)>& edit) {
        lighting::LightEffect e = lighting::unpackLightEffect(keyboard->GetLightEffect());
        edit(e);
        const lighting::LightWords w = lighting::packLightEffect(e);
        keyboard->SetLightEffect(w.word1, w.word2, w.word3, w.word4);
    }
    ui::Control* control(std::string_view name) const { return page->find(name); }

    std::unique_ptr<ui::MemoryControl> page;
    std::unique_ptr<ui::MemoryControl> tabControl;
    std::unique_ptr<devices::CKorvaneKeyboardDevice> keyboard;
    std::unique_ptr<pages::KeyboardPage> keyboardPage;
    std::unique_ptr<pages::CDeviceOptionUI> tab;
    std::vector<bool> handled;
};

}  // namespace korvane::testing
