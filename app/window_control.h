// The window as the command line's target: korvanectl's commands, handed over by the control
// link (app/control_service.h), act on the window's devices through their pages and panels, so
// the window shows every change as if the user had made it.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/control_target.h"
#include "platform/ipc/control_interface.h"

namespace korvane::app {

class CMainWnd;

class WindowControl : public cli::ControlTarget {
  public:
    explicit WindowControl(CMainWnd& window) : window_(window) {}

    // One forwarded command line ("--json" may come first).
    ipc::Reply run(const std::vector<std::string>& arguments);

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
    std::filesystem::path skinFolder() override;
    int setLighting(devices::CKorvaneUSBDevice& device, const lighting::LightEffect& effect) override;
    // As the page's own controls: the page shows the result.
    devices::CKorvaneHS6533Device::AudioResult changeSound(devices::CKorvaneHS6533Device& headset,
                                                          const SoundChange& change) override;
    std::vector<profile::ProfileEntry> profiles(devices::CKorvaneUSBDevice& device) override;
    int selectedProfile(devices::CKorvaneUSBDevice& device) override;
    devices::CKorvaneUSBDevice::ProfileApplied selectProfile(devices::CKorvaneUSBDevice& device,
                                                             int position) override;
    profile::ExportResult exportProfile(devices::CKorvaneUSBDevice& device,
                                        const std::filesystem::path& file) override;
    profile::ImportResult importProfile(devices::CKorvaneUSBDevice& device,
                                        const std::filesystem::path& file) override;

  private:
    CMainWnd& window_;
};

}  // namespace korvane::app
