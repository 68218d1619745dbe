// A simulated headset, the headset object on it with a simulated sound card, and its page built
// from the real skin files (the page and its three audio panels) as a MemoryControl tree, with
// a host whose dispatcher is manual and temporary program and user folders.
#pragma once

#include "devices/headset_device.h"
#include "pages/headset_page.h"
#include "platform/audiochip/sim_audio_chip.h"
#include "sim/headset_firmware.h"
#include "tests/support/family_rig.h"

namespace korvane::testing {

// The sound card refuses `property` (kFailed) from now on.
inline audiochip::SimFailure refusalOf(const std::string& property) {
    audiochip::SimFailure failure;
    failure.property = property;
    return failure;
}

class HeadsetRig : public FamilyRig {
  public:
    explicit HeadsetRig(bool withChip = true) {
        if (withChip) {
            host.audioChip = chip;
        }
        page = pageFromSkin(sourceRoot() / "skin/XML/DeviceXml/hs6533device.ui");
        // The audio panels as the window expands them into their holders.
        for (const auto& [holder, file] :
             {std::pair{"Voice6533ControlItem", "Voice6533Control.ui"},
              std::pair{"MagicControlItem", "MagicControl.ui"},
              std::pair{"VirtualSetControlItem", "VirtualSet.ui"}}) {
            auto* item = static_cast<ui::MemoryControl*>(page->find(holder));
            item->add(pageFromSkin(sourceRoot() / "skin/XML/CustomControlXML" / file));
        }
        headset = std::make_unique<devices::CKorvaneHS6533Device>(host);
        headset->setLedCount(13);
        headset->setProfileFileName("profile1");
        headset->setFamilyName("HD");
        headset->setSupportedDevice(commandRow(device::DeviceKind::Headset));
        headset->setLightListIndex(3);
        headset->setLightGroup("brenta_light");
        headset->setPreviewEnabled(false);
        headsetPage = std::make_unique<pages::HeadsetPage>(host, *headset, page.get());
        headsetPage->setPageXml("XML\\DeviceXml\\hs6533device.xml");
        page->setNotificationHandler(
            [this](const ui::Notification& n) { handled.push_back(headsetPage->OnNotify(n)); });
    }
    ~HeadsetRig() {
        headsetPage.reset();
        headset.reset();
    }

    // Binds the page (which attaches the sound card), plugs the headset and opens its channel.
    void connect() {
        headsetPage->BindPage();
        openChannel(*headset, "headset", 0x000C);
    }
    void connectAndLoad() {
        connect();
        headset->OnConnected();
        recorder.clear();
        chip->clearCalls();
    }

    std::shared_ptr<sim::HeadsetFirmware> firmware() {
        return std::dynamic_pointer_cast<sim::HeadsetFirmware>(simulator.firmware("headset"));
    }
    std::vector<uint8_t> settings(size_t offset, size_t length) {
        return simulator.firmware("headset")->read(sim::Region::Settings, offset, length);
    }
    // The property writes since the last clear, as "property=value".
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const audiochip::ChipCall& c : chip->propertyCalls()) {
            if (c.op == "Write") {
                out.push_back(c.property + "=" + c.value);
            }
        }
        return out;
    }
    std::filesystem::path profileFile() const { return user_ / "HD" / "profile1.Json"; }
    Json::Value profileDevice() const { return files::ReadJsonDocument(profileFile())["Device"][0]; }
    ui::MemoryControl* control(std::string_view name) const {
        return static_cast<ui::MemoryControl*>(page->find(name));
    }

    std::shared_ptr<audiochip::SimAudioChip> chip = std::make_shared<audiochip::SimAudioChip>();
    std::unique_ptr<ui::MemoryControl> page;
    std::unique_ptr<devices::CKorvaneHS6533Device> headset;
    std::unique_ptr<pages::HeadsetPage> headsetPage;
    std::vector<bool> handled;
};

}  // namespace korvane::testing
