// A simulated mouse pad, the pad object on it and its page built from the real skin file as a
// MemoryControl tree (with the lighting panel's own skin file in its place), with a host whose
// dispatcher is manual and temporary program and user folders.
#pragma once

#include "devices/pad_device.h"
#include "lighting/panel/light_control.h"
#include "pages/pad_page.h"
#include "tests/support/family_rig.h"

namespace korvane::testing {

inline device::SupportedDevice padRow() { return commandRow(device::DeviceKind::MousePad); }

class PadRig : public FamilyRig {
  public:
    PadRig() {
        page = pageFromSkin(sourceRoot() / "skin/XML/DeviceXml/mousepaddevice.ui");
        panelTree = pageFromSkin(sourceRoot() / "skin/XML/CustomControlXML/LightControl.ui");
        pad = std::make_unique<devices::CKorvaneMousePadDevice>(host);
        pad->setKeyCount(0);
        pad->setLedCount(15);
        pad->setProfileFileName("profile1");
        pad->setFamilyName("MousePad");
        pad->setSupportedDevice(padRow());
        pad->setLightListIndex(2);
        pad->setLightGroup("brenta_light");
        pad->setPreviewEnabled(false);
        padPage = std::make_unique<pages::PadPage>(host, *pad, page.get());
        padPage->setPageXml(pages::kPadPageSkin);
        padPage->BindPage();
        lightPanel = std::make_unique<lighting::panel::CLightControlUI>(panelTree.get());
        padPage->setLightPanel(lightPanel.get());
        tabControl = std::make_unique<ui::MemoryControl>("DeviceOption", "device_option");
        tab = std::make_unique<pages::CDeviceOptionUI>(tabControl.get(), host.dispatcher_, host);
        tab->setPage(padPage.get());
        padPage->setDeviceTab(tab.get());
    }
    ~PadRig() {
        padPage.reset();
        tab.reset();
        pad.reset();
    }

    // Plugs the pad and opens its command channel as the session does (default mode).
    void connect() { openChannel(*pad, "pad", 0xFF1C); }
    // Connected and read as the tab's connect timer does; the wire record starts empty.
    void connectAndLoad() {
        connect();
        pad->OnConnected();
        recorder.clear();
    }

    std::vector<uint8_t> settings(size_t offset, size_t length) {
        return simulator.firmware("pad")->read(sim::Region::Settings, offset, length);
    }
    void poke(size_t offset, std::vector<uint8_t> bytes) {
        ASSERT_TRUE(simulator.firmware("pad")->write(sim::Region::Settings, offset, bytes));
    }
    std::filesystem::path profileFile() const { return user_ / "MousePad" / "profile1.Json"; }
    Json::Value profileDocument() const { return files::ReadJsonDocument(profileFile()); }
    lighting::LightEffect lighting() const { return lighting::unpackLightEffect(pad->GetLightEffect()); }
    void setLighting(const std::function<void(lighting::LightEffect&)>& edit) {
        lighting::LightEffect e = lighting();
        edit(e);
        const lighting::LightWords w = lighting::packLightEffect(e);
        pad->SetLightEffect(w.word1, w.word2, w.word3, w.word4);
    }
    ui::MemoryControl* control(std::string_view name) const {
        ui::Control* c = page->find(name);
        if (c == nullptr) c = panelTree->find(name);
        return static_cast<ui::MemoryControl*>(c);
    }

    std::unique_ptr<ui::MemoryControl> page;
    std::unique_ptr<ui::MemoryControl> panelTree;
    std::unique_ptr<ui::MemoryControl> tabControl;
    std::unique_ptr<devices::CKorvaneMousePadDevice> pad;
    std::unique_ptr<lighting::panel::CLightControlUI> lightPanel;
    std::unique_ptr<pages::PadPage> padPage;
    std::unique_ptr<pages::CDeviceOptionUI> tab;
};

}  // namespace korvane::testing
