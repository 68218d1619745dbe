// The command-line tool's devices without the window: a session that polls once, device
// objects without pages, each device connected as the window's connect timer would, and every
// change made on the device objects themselves.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "cli/control_target.h"
#include "devices/device_host.h"
#include "profile/profile_list.h"
#include "session/executor.h"
#include "session/session.h"

namespace korvane::cli {

class HeadlessSession : public ControlTarget,
                        public session::SessionListener,
                        public devices::DeviceHost {
  public:
    HeadlessSession(hid::Backend& backend, devices::DevicePaths paths);
    ~HeadlessSession() override;

    // Finds the connected devices and reads each one that answers (its layout and selected
    // profile). False, with `error` set, when the HID interfaces cannot be listed.
    bool connect(std::string* error);
    // The interfaces of supported devices that connect() found but may not open (no udev rule
    // gives this user access).
    const std::vector<std::string>& deniedInterfaces() const { return session_->deniedInterfaces(); }

    // DeviceHost. There is no screen here: the size the mouse holds from the window's last
    // write is sent back unchanged (1920 × 1080 when it holds none).
    hid::Backend& backend() override { return backend_; }
    const devices::DevicePaths& paths() const override { return paths_; }
    int screenWidth() const override { return screenWidth_; }
    int screenHeight() const override { return screenHeight_; }
    std::shared_ptr<audiochip::AudioChipLibrary> openAudioChip(uint16_t vendorId,
                                                              uint16_t productId) override {
        return openAudioChip_ ? openAudioChip_(vendorId, productId) : nullptr;
    }
    // Where the headset's sound card comes from (none unless set).
    void setAudioChipSource(
        std::function<std::shared_ptr<audiochip::AudioChipLibrary>(uint16_t, uint16_t)> open) {
        openAudioChip_ = std::move(open);
    }

    // ControlTarget
    std::vector<devices::CKorvaneUSBDevice*> connectedDevices() override;
    int setStageIndex(devices::CKorvaneMouseDevice& mouse, int stage, int index) override;
    int setActiveStage(devices::CKorvaneMouseDevice& mouse, int stage) override;
    int setStageEnabled(devices::CKorvaneMouseDevice& mouse, int stage, bool on) override;
    int setReportRate(devices::CKorvaneMouseDevice& mouse, int rate) override;
    int setReportRate(devices::CKorvaneKeyboardDevice& keyboard, int rate) override;
    int setSwitch(devices::CKorvaneKeyboardDevice& keyboard, devices::KeyboardSwitch which,
                  bool on) override;
    int setCustomKeyColour(devices::CKorvaneKeyboardDevice& keyboard, int position) override;
    KeyAssigned assignKey(devices::CKorvaneUSBDevice& device, std::size_t position,
                          const keys::KeyAssignment& assignment) override;
    std::filesystem::path skinFolder() override { return paths_.programFolder / "skin"; }
    int setLighting(devices::CKorvaneUSBDevice& device, const lighting::LightEffect& effect) override;
    devices::CKorvaneHS6533Device::AudioResult changeSound(devices::CKorvaneHS6533Device&,
                                                          const SoundChange& change) override {
        return change();
    }
    std::vector<profile::ProfileEntry> profiles(devices::CKorvaneUSBDevice& device) override;
    int selectedProfile(devices::CKorvaneUSBDevice& device) override;
    devices::CKorvaneUSBDevice::ProfileApplied selectProfile(devices::CKorvaneUSBDevice& device,
                                                             int position) override;
    profile::ExportResult exportProfile(devices::CKorvaneUSBDevice& device,
                                        const std::filesystem::path& file) override;
    profile::ImportResult importProfile(devices::CKorvaneUSBDevice& device,
                                        const std::filesystem::path& file) override;

    // SessionListener: no pages; the profile list gives each device its selected profile.
    bool deviceCreated(devices::CKorvaneUSBDevice& device, int templateIndex) override;
    void commandBound(devices::CKorvaneUSBDevice&, bool) override {}
    void switchedToCable(devices::CKorvaneUSBDevice&) override {}
    void switchedToReceiver(devices::CKorvaneUSBDevice&) override {}
    void commandLost(devices::CKorvaneUSBDevice&) override {}
    void interfaceFound() override {}
    void firstScanDone() override {}

  private:
    profile::ProfileList& listOf(devices::CKorvaneUSBDevice& device);

    void learnScreen(devices::CKorvaneMouseDevice& mouse);

    hid::Backend& backend_;
    devices::DevicePaths paths_;
    std::function<std::shared_ptr<audiochip::AudioChipLibrary>(uint16_t, uint16_t)> openAudioChip_;
    int screenWidth_ = 1920;
    int screenHeight_ = 1080;
    session::ImmediateExecutor executor_;
    std::map<const devices::CKorvaneUSBDevice*, profile::ProfileList> lists_;
    std::unique_ptr<session::Session> session_;
};

}  // namespace korvane::cli
