// The lit mouse pad's device object (kind 3): 15 LEDs and no keys. It keeps the selected
// profile's lighting (a CBasicProfiledata), the pad's on-board lighting block, writes the block
// back through the pad's driver (drivers/pad_driver.h), runs the lighting preview over its 15
// LEDs and handles the pad's resync notification. The window's pad page (pages/pad_page.h) and
// the command-line tool drive it; it knows no control. See docs/pad.md.
//
// Threads: the driving thread (the window's UI thread) for everything public except the frame
// operations; the preview thread steps the frames under the base's light mutex, which also
// guards the custom-effect steps and the reactive frame counter.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/light_preview.h"
#include "devices/step_list.h"
#include "devices/profiled_device.h"
#include "drivers/pad_driver.h"
#include "profile/basic_profile_data.h"

namespace korvane::devices {

namespace pad {
inline constexpr std::uint16_t kResyncNotification = 0x0401;
inline constexpr std::chrono::milliseconds kPreviewStopBound{1000};
// Modes the pad's preview draws itself; any other mode plays the custom effect's steps.
inline constexpr int kWaveMode = 0;
inline constexpr int kWheelMode = 1;
inline constexpr int kPulseWheelMode = 2;
inline constexpr int kStaticMode = 3;
inline constexpr int kBlinkWheelMode = 4;
inline constexpr int kFadeMode = 6;
inline constexpr int kReactiveMode = 7;
inline constexpr int kOffMode = 8;
}  // namespace pad

// What the pad object tells its page beyond the common view: the active on-board profile after
// a resync (the window's message 3328).
class PadView {
  public:
    virtual ~PadView() = default;
    virtual void showOnboardProfile(int profile) = 0;
};

class CKorvaneMousePadDevice : public CKorvaneProfiledDevice<profile::CBasicProfiledata> {
  public:
    // Without a driver the pad gets the one on its own command channel; tests hand in a fake.
    explicit CKorvaneMousePadDevice(DeviceHost& host,
                                    std::unique_ptr<drivers::PadDriver> driver = nullptr);
    // Stops the preview thread.
    ~CKorvaneMousePadDevice() override;

    std::string className() const override { return "KorvaneMousePadDevice"; }
    void setView(DeviceView* view) override;
    drivers::PadDriver& driver() override { return *driver_; }
    std::string notificationStopText() const override { return "MS设备同步线程设定退出"; }

    // ---- Profile ----
    // The profile's "LightInfo" into the lighting state and the settings block (bytes 1–8),
    // the custom-effect steps, then RefreshPage. Returns 1.
    int LoadProfile() override;

    // ---- Device ----
    // 0x01, 0x03, 0x02 (each sent); the information kept when 0x03 answered. The result.
    int ReadDeviceInfo();
    // The active on-board profile and its block (when the channel is open); the pad leaves the
    // synchronised lighting. The active profile (the last one when nothing could be read).
    int ReadOnboardSettings();
    // The stored block to on-board profile `profile` (0x01, 0x06 at profile × 64, 0x02): 1, or
    // the first failure's result code, which the page shows.
    int WriteSettingsBlock(int profile);
    int WriteDeviceSettings(int profile, int firstByte, int thirdByte, int width,
                            int height) override;
    void ReadPowerStatus() override;

    // ---- Connection ----
    // ReadDeviceInfo, the on-board block (for the pad's own bytes), ReloadProfile, the writes
    // a failure left unsent, RefreshPage, the preview thread.
    void OnConnected() override;
    // ReadOnboardSettings; the pad's lighting becomes the profile's (saved); RefreshPage; the
    // view is told the active on-board profile.
    void OnResync() override;
    // 0x0401: resync (through the page's timer when there is one).
    void HandleNotification(uint16_t code, device::DeviceKind from) override;

    // ---- Lighting preview ----
    // The command-line tool and tests connect without a preview thread.
    void setPreviewEnabled(bool on) { previewEnabled_ = on; }
    bool previewRunning() const { return preview_.running(); }
    ThreadStop StopLightPreview() { return preview_.stop(pad::kPreviewStopBound); }
    // One frame of the current mode: what the preview thread runs each time its count is reached.
    void PreviewStep();
    // The count the preview waits for at the current speed (the custom step's speed in the
    // custom modes).
    unsigned PreviewStepTicks() const;
    int FrameWave();
    int FrameReactive();
    int FrameFade();

    // ---- State for the page and tests ----
    int onboardProfile() const { return onboardProfile_; }
    const drivers::pad::PadSettingsBlock& settingsBlock() const { return block_; }

  private:
    void applyProfile() override;
    void customEffectStep();

    std::unique_ptr<drivers::PadDriver> driver_;
    PadView* padView_ = nullptr;
    drivers::pad::PadSettingsBlock block_{};
    int onboardProfile_ = 0;
    bool previewEnabled_ = true;

    // Guarded by the base's light mutex.
    std::uint32_t frameCounter_ = 0;
    std::vector<profile::LedEffectStep> customSteps_;
    StepListPlayer customPlayer_;
    lighting::EffectState customState_;

    LightPreview preview_;
};

}  // namespace korvane::devices
