/*
 * Serves the command line on a device session of its own when no window runs, as the ControlTarget
 * the commands act through, and it hands itself to that session twice. connect polls the HID
 * interfaces once, turns off previews, opens the headset's sound card and brings up each device
 * that answers; a mouse also yields the screen size kept for lighting writes. Each device gets a
 * profile list keyed by its object's address, filled when the session creates the device and
 * loaded again on every profile call. The setters pass straight to the device objects, with no
 * page to show the change.
 */
#include "cli/headless_session.h"

#include "devices/headset_device.h"

#include "devices/mouse_device.h"
#include "devices/pad_device.h"
#include "platform/log/logger.h"

namespace korvane::cli {

HeadlessSession::HeadlessSession(hid::Backend& backend, devices::DevicePaths paths)
    : backend_(backend),
      paths_(std::move(paths)),
      session_(std::make_unique<session::Session>(
          *this, executor_, *this, nullptr, session::Session::Options{.readNotifications = false})) {}

HeadlessSession::~HeadlessSession() {
    // Resetting here ends the session before any other member is destroyed, whatever order they
    // are declared in.
    session_.reset();
}

bool HeadlessSession::connect(std::string* error) {
    // A failed poll stops at once with no device brought up; the error text is optional, and a
    // null pointer just skips it.
    if (!session_->pollOnce()) {
        if (error != nullptr) {
            *error = "the HID interfaces cannot be listed";
        }
        return false;
    }
    for (devices::CKorvaneUSBDevice* device : connectedDevices()) {
        if (auto* mouse = dynamic_cast<devices::CKorvaneMouseDevice*>(device)) {
            mouse->setPreviewEnabled(false);
        }
        if (auto* pad = dynamic_cast<devices::CKorvaneMousePadDevice*>(device)) {
            pad->setPreviewEnabled(false);
        }
        if (auto* headset = dynamic_cast<devices::CKorvaneHS6533Device*>(device)) {
            // What binding its page does in the window: the sound card is reached first.
            headset->setPreviewEnabled(false);
            headset->AttachAudioLibrary();
        }
        // What the window's connect timer does: a device behind its receiver must answer first.
        if (device->isWireless() && device->IsOnline() == 0) {
            log::debugf("%s: out of its receiver's reach", device->familyName().c_str());
            continue;
        }
        device->OnConnected();
        if (auto* mouse = dynamic_cast<devices::CKorvaneMouseDevice*>(device)) {
            // Runs after OnConnected, so the settings block is read only from a mouse that has
            // been brought up.
            learnScreen(*mouse);
        }
    }
    return true;
}

void HeadlessSession::learnScreen(devices::CKorvaneMouseDevice& mouse) {
    drivers::mouse::MouseSettingsBlock block{};
    // Any result but kDone leaves the stored screen size as it was.
    if (mouse.driver().readSettingsBlock(0, block) != device::result::kDone) {
        return;
    }
    // Each size is two bytes, low byte first: bytes 0x80, 0x07 give 0x780, that is 1920.
    const int width = block[drivers::mouse::block::kWidth] | (block[drivers::mouse::block::kWidth + 1] << 8);
    const int height = block[drivers::mouse::block::kHeight] | (block[drivers::mouse::block::kHeight + 1] << 8);
    // A zero width or height is ignored, so a blank block cannot wipe a size learnt earlier.
    if (width > 0 && height > 0) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
}

bool HeadlessSession::deviceCreated(devices::CKorvaneUSBDevice& device, int /*templateIndex*/) {
    // operator[] makes the list on first use; the device's profile file is then named by the
    // list's selected UUID, and creation is always accepted.
    profile::ProfileList& list = lists_[&device];
    list.SetKind(static_cast<int>(device.kind()));
    list.SetPaths(device.deviceDataFolder(), device.defaultDataFile());
    list.Load();
    device.setProfileFileName(list.SelectedUUID());
    return true;
}

profile::ProfileList& HeadlessSession::listOf(devices::CKorvaneUSBDevice& device) {
    profile::ProfileList& list = lists_[&device];
    // A list first made here, for a device deviceCreated never saw, has no folder yet, so its kind
    // and paths are set once; Load runs on every call.
    if (list.DeviceDataFolder().empty()) {
        list.SetKind(static_cast<int>(device.kind()));
        list.SetPaths(device.deviceDataFolder(), device.defaultDataFile());
    }
    list.Load();
    return list;
}

std::vector<devices::CKorvaneUSBDevice*> HeadlessSession::connectedDevices() {
    std::vector<devices::CKorvaneUSBDevice*> out;
    for (devices::CKorvaneUSBDevice* d : session_->allDevices()) {
        // Keeps allDevices' order, dropping devices whose command channel is closed.
        if (d->channelOpen()) {
            out.push_back(d);
        }
    }
    return out;
}

int HeadlessSession::setStageIndex(devices::CKorvaneMouseDevice& mouse, int stage, int index) {
    return mouse.SetStageIndex(stage, index);
}

int HeadlessSession::setActiveStage(devices::CKorvaneMouseDevice& mouse, int stage) {
    return mouse.SelectStage(stage);
}

int HeadlessSession::setStageEnabled(devices::CKorvaneMouseDevice& mouse, int stage, bool on) {
    return mouse.SetStageEnabled(stage, on);
}

int HeadlessSession::setReportRate(devices::CKorvaneMouseDevice& mouse, int rate) {
    return mouse.SetReportRate(rate);
}

int HeadlessSession::setReportRate(devices::CKorvaneKeyboardDevice& keyboard, int rate) {
    return keyboard.SetReportRate(rate);
}

int HeadlessSession::setSwitch(devices::CKorvaneKeyboardDevice& keyboard,
                               devices::KeyboardSwitch which, bool on) {
    return keyboard.SetSwitch(which, on);
}

int HeadlessSession::setCustomKeyColour(devices::CKorvaneKeyboardDevice& keyboard, int position) {
    return keyboard.SetCustomKeyColour(position);
}

ControlTarget::KeyAssigned HeadlessSession::assignKey(devices::CKorvaneUSBDevice& device,
                                                      std::size_t position,
                                                      const keys::KeyAssignment& assignment) {
    // The same helper the window's target can use, so both give the same stored, macros and keys
    // results.
    return storeAndSendKey(device, position, assignment);
}

// The lighting panel's common tail, without the panel.
int HeadlessSession::setLighting(devices::CKorvaneUSBDevice& device,
                                 const lighting::LightEffect& effect) {
    // The device leaves synchronised lighting before its own effect is packed into four words and
    // stored.
    device.setSyncActive(false);
    const lighting::LightWords words = lighting::packLightEffect(effect);
    device.SetLightEffect(words.word1, words.word2, words.word3, words.word4);
    device.SaveProfile();
    device.LoadProfile();
    // Sends the screen size learnt from a mouse, or the stored size if none was learnt.
    return device.WriteDeviceSettings(0, 0, 1, screenWidth_, screenHeight_);
}

std::vector<profile::ProfileEntry> HeadlessSession::profiles(devices::CKorvaneUSBDevice& device) {
    return listOf(device).Entries();
}

int HeadlessSession::selectedProfile(devices::CKorvaneUSBDevice& device) {
    return listOf(device).SelectedPosition();
}

devices::CKorvaneUSBDevice::ProfileApplied HeadlessSession::selectProfile(
    devices::CKorvaneUSBDevice& device, int position) {
    profile::ProfileList& list = listOf(device);
    list.Select(position);
    // The file name must follow the new selection before ApplySelectedProfile runs, so the device
    // takes the chosen profile.
    device.setProfileFileName(list.SelectedUUID());
    return device.ApplySelectedProfile();
}

profile::ExportResult HeadlessSession::exportProfile(devices::CKorvaneUSBDevice& device,
                                                     const std::filesystem::path& file) {
    return listOf(device).Export(file);
}

profile::ImportResult HeadlessSession::importProfile(devices::CKorvaneUSBDevice& device,
                                                     const std::filesystem::path& file) {
    return listOf(device).Import(file);
}

}  // namespace korvane::cli
