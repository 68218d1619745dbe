#include "app/window_control.h"

#include "app/main_window.h"
#include "lighting/panel/light_change.h"
#include "pages/keyboard_page.h"
#include "pages/mouse_page.h"
#include "platform/log/logger.h"

namespace korvane::app {

namespace {

pages::MousePage* mousePageOf(CMainWnd& window, const devices::CKorvaneMouseDevice& mouse) {
    return dynamic_cast<pages::MousePage*>(window.pageOf(&mouse));
}

pages::KeyboardPage* keyboardPageOf(CMainWnd& window,
                                    const devices::CKorvaneKeyboardDevice& keyboard) {
    return dynamic_cast<pages::KeyboardPage*>(window.pageOf(&keyboard));
}

}  // namespace

ipc::Reply WindowControl::run(const std::vector<std::string>& arguments) {
    cli::Invocation invocation;
    for (const std::string& a : arguments) {
        if (a == "--json") {
            invocation.json = true;
        } else {
            invocation.words.push_back(a);
        }
    }
    std::string line;
    for (const std::string& w : invocation.words) {
        line += (line.empty() ? "" : " ") + w;
    }
    log::debugf("ctl: %s", line.c_str());
    const cli::Output output = cli::runCommand(invocation, *this);
    return ipc::Reply{output.exitCode, output.out, output.err};
}

// A device that arrived a moment ago may not have been read yet (its tab reads it half a second
// after it arrives): it is read now, as the tab would, so a command never acts on a profile
// that is not loaded. A device behind a receiver that cannot reach it is left to its tab.
std::vector<devices::CKorvaneUSBDevice*> WindowControl::connectedDevices() {
    std::vector<devices::CKorvaneUSBDevice*> out;
    for (devices::CKorvaneUSBDevice* d : window_.allDevices()) {
        if (!d->channelOpen()) {
            continue;
        }
        if (!d->connectionRead() && (!d->isWireless() || d->IsOnline() != 0)) {
            d->OnConnected();
        }
        out.push_back(d);
    }
    return out;
}

int WindowControl::setStageIndex(devices::CKorvaneMouseDevice& mouse, int stage, int index) {
    pages::MousePage* page = mousePageOf(window_, mouse);
    return page != nullptr ? page->ApplyStageIndex(stage, index) : mouse.SetStageIndex(stage, index);
}

int WindowControl::setActiveStage(devices::CKorvaneMouseDevice& mouse, int stage) {
    pages::MousePage* page = mousePageOf(window_, mouse);
    return page != nullptr ? page->ApplyActiveStage(stage) : mouse.SelectStage(stage);
}

int WindowControl::setStageEnabled(devices::CKorvaneMouseDevice& mouse, int stage, bool on) {
    pages::MousePage* page = mousePageOf(window_, mouse);
    return page != nullptr ? page->ApplyStageEnabled(stage, on) : mouse.SetStageEnabled(stage, on);
}

int WindowControl::setReportRate(devices::CKorvaneMouseDevice& mouse, int rate) {
    pages::MousePage* page = mousePageOf(window_, mouse);
    return page != nullptr ? page->ApplyReportRate(rate) : mouse.SetReportRate(rate);
}

int WindowControl::setReportRate(devices::CKorvaneKeyboardDevice& keyboard, int rate) {
    pages::KeyboardPage* page = keyboardPageOf(window_, keyboard);
    return page != nullptr ? page->ApplyReportRate(rate) : keyboard.SetReportRate(rate);
}

int WindowControl::setSwitch(devices::CKorvaneKeyboardDevice& keyboard,
                             devices::KeyboardSwitch which, bool on) {
    pages::KeyboardPage* page = keyboardPageOf(window_, keyboard);
    return page != nullptr ? page->ApplySwitch(which, on) : keyboard.SetSwitch(which, on);
}

devices::CKorvaneHS6533Device::AudioResult WindowControl::changeSound(
    devices::CKorvaneHS6533Device& headset, const SoundChange& change) {
    const auto result = change();
    headset.RefreshPage();
    return result;
}

// As a click on the key's light button; the page paints the light with its next frame.
int WindowControl::setCustomKeyColour(devices::CKorvaneKeyboardDevice& keyboard, int position) {
    return keyboard.SetCustomKeyColour(position);
}

// As the key panel's save; the page shows the key's new function.
cli::ControlTarget::KeyAssigned WindowControl::assignKey(devices::CKorvaneUSBDevice& device,
                                                         std::size_t position,
                                                         const keys::KeyAssignment& assignment) {
    const KeyAssigned out = cli::storeAndSendKey(device, position, assignment);
    if (pages::DevicePage* page = window_.pageOf(&device)) {
        page->KeysChanged();
    }
    return out;
}

std::filesystem::path WindowControl::skinFolder() {
    return window_.paths().programFolder / "skin";
}

// As a change on the lighting panel: the device leaves the synchronised lighting and the
// common tail stores, saves, reloads (the panel shows it) and sends it.
int WindowControl::setLighting(devices::CKorvaneUSBDevice& device,
                               const lighting::LightEffect& effect) {
    device.setSyncActive(false);
    return lighting::panel::commitLightEffect(
        device, effect, lighting::panel::ScreenSize{window_.screenWidth(), window_.screenHeight()});
}

std::vector<profile::ProfileEntry> WindowControl::profiles(devices::CKorvaneUSBDevice& device) {
    std::vector<profile::ProfileEntry> entries;
    if (profile::CDeviceProfileUI* panel = window_.profilePanelOf(&device)) {
        for (int i = 0; i < panel->Count(); ++i) {
            entries.push_back({panel->NameOf(i), panel->UUIDOf(i)});
        }
    }
    return entries;
}

int WindowControl::selectedProfile(devices::CKorvaneUSBDevice& device) {
    profile::CDeviceProfileUI* panel = window_.profilePanelOf(&device);
    return panel != nullptr ? panel->SelectedIndex() : -1;
}

// As a choice in the profile list, without its message boxes: the command line reports.
devices::CKorvaneUSBDevice::ProfileApplied WindowControl::selectProfile(
    devices::CKorvaneUSBDevice& device, int position) {
    profile::CDeviceProfileUI* panel = window_.profilePanelOf(&device);
    if (panel == nullptr || !panel->Select(position, ui::Notify::No)) {
        return {device::result::kWriteFailed, -1, device::result::kWriteFailed};
    }
    device.setProfileFileName(panel->SelectedUUID());
    return device.ApplySelectedProfile();
}

profile::ExportResult WindowControl::exportProfile(devices::CKorvaneUSBDevice& device,
                                                   const std::filesystem::path& file) {
    profile::CDeviceProfileUI* panel = window_.profilePanelOf(&device);
    return panel != nullptr ? panel->Export(file) : profile::ExportResult::NoProfile;
}

profile::ImportResult WindowControl::importProfile(devices::CKorvaneUSBDevice& device,
                                                   const std::filesystem::path& file) {
    profile::CDeviceProfileUI* panel = window_.profilePanelOf(&device);
    if (panel == nullptr) {
        return profile::ImportResult::NoList;
    }
    const profile::ImportResult check = profile::CDeviceProfileUI::CheckImportFile(file);
    return check == profile::ImportResult::Imported ? panel->Import(file) : check;
}

}  // namespace korvane::app
