// The mouse family's device object: the wired mouse (kind 2) and the same mouse through its
// 2.4 GHz receiver (kind 6) are one object. It keeps the selected profile and the mouse's
// layout, turns the user's changes into profile edits and writes through the mouse's driver
// (drivers/mouse_driver.h), runs the lighting preview and handles the mouse's notifications.
// The window's mouse page (pages/mouse_page.h) and the command-line tool both drive it; it knows
// no control. See docs/mouse.md and docs/architecture.md.
//
// Threads:
//  - the driving thread (the window's UI thread): everything public unless said otherwise; the
//    profile data, the key table copy and the position map belong to it;
//  - the light preview thread fills the colour array and steps the lighting state, under the
//    base's light mutex.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "devices/light_preview.h"
#include "devices/step_list.h"
#include "devices/mouse_frames.h"
#include "devices/keyed_device.h"
#include "devices/usb_device.h"
#include "drivers/mouse_driver.h"
#include "drivers/mouse_sensitivity.h"
#include "profile/mouse_profile_data.h"

namespace korvane::devices {

namespace mouse {
// Notification codes of the consumer-control interfaces.
inline constexpr std::uint16_t kResyncNotification = 0x0401;
inline constexpr std::uint8_t kProfileNotification = 0x10;       // 0x10xx: profile xx & 0x0F
inline constexpr std::uint8_t kProfileStageNotification = 0x11;  // 0x11xx: also stage xx >> 4
inline constexpr std::chrono::milliseconds kThreadStopBound{1000};
inline constexpr int kStageCount = static_cast<int>(drivers::mouse::kStageCount);
inline constexpr int kReportRateCount = 5;
// Report rates in Hz by report-rate index.
inline constexpr std::array<int, kReportRateCount> kReportRatesHz = {125, 250, 500, 1000, 2000};
}  // namespace mouse

// What the mouse object tells its page beyond the common view (devices/device_view.h); the
// mouse's page implements both.
class MouseView {
  public:
    virtual ~MouseView() = default;
    // The layout was read: the stage sliders and edits take the scale's ranges.
    virtual void showLayout(const drivers::mouse::SensitivityScale& scale) = 0;
};

class CKorvaneMouseDevice : public CKorvaneKeyedDevice<profile::CMouseProfiledata> {
  public:
    // Without a driver the mouse gets the one on its own command channel; tests hand in a fake.
    explicit CKorvaneMouseDevice(DeviceHost& host,
                                 std::unique_ptr<drivers::MouseDriver> driver = nullptr);
    // Stops the preview thread.
    ~CKorvaneMouseDevice() override;

    std::string className() const override { return "KorvaneMouseDevice"; }
    void setView(DeviceView* view) override;
    drivers::MouseDriver& driver() override { return *driver_; }

    // ---- Profile ----
    // Takes the working profile entry into the object (key list, stages, system words,
    // corrections, lighting, custom-effect steps), then RefreshPage. Returns 1.
    int LoadProfile() override;

    // ---- Changes of the user or the command line ----
    // Each edits the profile, saves it and writes the settings block to on-board profile 0,
    // returning the write's result (1 done; 0 no answer or out of the receiver's reach; a
    // negative result code when the mouse refused it). The profile keeps the change either way.
    //
    // Stage `stage`'s X value becomes `index` (the Y value stays).
    int SetStageIndex(int stage, int index);
    // Stage `stage` switched on or off.
    int SetStageEnabled(int stage, bool on);
    // `stage` becomes the active stage; each stage i present in the profile takes the X value
    // positions[i] (the sliders' positions) where one is given.
    int SelectStage(int stage, std::span<const std::optional<int>> positions = {});
    int SetStageColour(int stage, lighting::Rgb colour);
    // A report-rate index outside 0–4 selects 0.
    int SetReportRate(int rate);
    // Pointer speed, precision, scrolling and double-click time: stored and saved, not sent.
    void SetPointerSettings(const profile::MouseSystemStages& settings);
    profile::MouseSystemStages pointerSettings() const;
    // The scale of the last device information read (zeros before).
    drivers::mouse::SensitivityScale sensitivityScale() const;

    // ---- Device ----
    // 1 when the channel is open, the mouse is wireless and the link query answers.
    int IsOnline() override;
    // Reads the device information and the key table, rebuilds the position map and shows the
    // sliders' ranges. Stops at the first failed step, keeping the old copies. The result.
    int ReadDeviceLayout();
    // Active on-board profile and its block: the lighting and the active stage go into the
    // profile (saved). The active profile, or 0 when nothing could be read.
    int ReadOnboardSettings();
    // 1; 0 when the wireless guard stopped it; the failure's result code when the mouse did
    // not take it.
    int WriteDeviceSettings(int profile, int firstByte, int thirdByte, int width,
                            int height) override;
    int WriteKeyMatrix(int profile) override;
    // 1; 0 when the channel is closed or the guard fails; -201 for a profile other than 0;
    // the failure's result code when the mouse did not take it.
    int WriteKeyMatrix(int profile, const std::vector<profile::KeyListEntry>& keyList);
    int WriteOwnKeys() override;
    std::vector<int> CollectUsedMacros() override;
    // 0 when sent or nothing to send; -1 when the guard, the image or the mouse stopped it;
    // above 0 the 4-byte units missing plus one when the image does not fit the macro memory.
    int UploadMacros(const std::vector<int>& macros) override;
    // The four gun files as one 0x17 image: the result of the write, 0 when the guard stopped
    // it, -1 when no image could be built.
    int UploadShootData();
    void ReadPowerStatus() override;

    // ---- Connection ----
    // ReadDeviceLayout, ReloadProfile, RefreshPage, start the preview thread; then whatever a
    // failed write left unsent goes again.
    void OnConnected() override;
    // ReadOnboardSettings, RefreshPage.
    void OnResync() override;
    // Resync request, the fade flash (0x0403 from the cable), and the on-board profile and
    // stage buttons (0x10xx, 0x11xx).
    void HandleNotification(uint16_t code, device::DeviceKind from) override;
    std::string notificationStopText() const override { return "MS 设备同步线程设定退出"; }
    // The command-line tool connects without a preview thread.
    void setPreviewEnabled(bool on) { previewEnabled_ = on; }

    // ---- Lighting ----
    int FrameWave();
    int FrameReactive();
    int FrameFadeLeds();
    bool previewRunning() const { return preview_.running(); }
    ThreadStop StopLightPreview();

    // ---- State for the page and tests ----
    int onboardProfile() const { return onboardProfile_; }
    const drivers::mouse::PositionMap& positionMap() const { return positions_; }
    const drivers::MouseKeyTable& keyTable() const { return keyTable_; }
    const drivers::mouse::MouseSettingsBlock& lastSettingsBlock() const { return settingsBlock_; }

  private:
    void previewStep();
    void customEffectStep();
    unsigned previewStepTicks() const;
    // The profile's records into the object (no page work).
    void applyProfile() override;
    // Stages grown to at least stage + 1 entries.
    std::vector<profile::DpiStage> stagesFor(int stage) const;
    // "store": the stages into the profile, save, write the settings block to profile 0.
    int storeStages(const std::vector<profile::DpiStage>& stages);
    int writeOwnSettings();
    void applyProfileNotification(int onboardProfile, std::optional<int> stage);

    std::unique_ptr<drivers::MouseDriver> driver_;
    MouseView* mouseView_ = nullptr;
    drivers::MouseKeyTable keyTable_{};
    drivers::mouse::PositionMap positions_{};
    drivers::mouse::MouseSettingsBlock settingsBlock_{};
    int onboardProfile_ = 0;
    bool blockRead_ = false;
    bool previewEnabled_ = true;

    // Guarded by the base's light mutex.
    mouse::FadeLedsState fade_;
    std::mt19937 random_{std::random_device{}()};
    std::vector<profile::LedEffectStep> customSteps_;
    StepListPlayer customPlayer_;
    lighting::EffectState customState_;

    LightPreview preview_;
};

}  // namespace korvane::devices
