// The keyboard family's device object: the wired keyboard (kind 1) and the same keyboard
// through its receiver (kind 9) are one object. It keeps the selected profile, the keyboard's
// layout (key table, LED list, position maps), its switches and custom lighting groups, turns
// changes into profile edits and writes through the keyboard's driver
// (drivers/keyboard_driver.h), runs the lighting preview over its 170-light frame and handles
// the keyboard's notifications. The window's keyboard page (pages/keyboard_page.h) and the
// command-line tool drive it; it knows no control. See docs/keyboard.md.
//
// Threads: as the mouse (devices/mouse_device.h): the driving thread for everything public,
// the preview thread for the frame and the preview state under the base's light mutex.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "devices/keyboard_frames.h"
#include "devices/light_preview.h"
#include "devices/keyed_device.h"
#include "devices/usb_device.h"
#include "drivers/keyboard_driver.h"
#include "profile/keyboard_profile_data.h"

namespace korvane::devices {

namespace keyboard {
inline constexpr std::uint16_t kResyncNotification = 0x0401;
// Resync after the profile list changed on the keyboard's side: the list is read again.
inline constexpr std::uint16_t kReloadNotification = 0x0402;
inline constexpr std::uint8_t kProfileNotification = 0x10;
inline constexpr std::uint8_t kProfileStageNotification = 0x11;
inline constexpr std::chrono::milliseconds kPreviewStopBound{1000};
// The custom lighting mode: its colours are per key, loaded from the profile's groups.
inline constexpr int kCustomMode = 20;
inline constexpr int kMusicMode = 29;
inline constexpr int kExternalMode = 30;
inline constexpr int kReportRateCount = drivers::keyboard::kReportRateCount;
// Report rates in Hz by report-rate index.
inline constexpr std::array<int, kReportRateCount> kReportRatesHz = {125, 250, 500, 1000};
inline constexpr int kRepeatDelayCount = 4;
// The Fn key's position: usable on the first page type only.
inline constexpr int kFnPosition = 110;
}  // namespace keyboard

// The keyboard's switches as the page and the command line name them.
enum class KeyboardSwitch { WinLock, W, SixKey };

class CKorvaneKeyboardDevice : public CKorvaneKeyedDevice<profile::CKeyboardProfiledata>, public lighting::CustomGroupTarget {
  public:
    // Without a driver the keyboard gets the one on its own command channel.
    explicit CKorvaneKeyboardDevice(DeviceHost& host,
                                    std::unique_ptr<drivers::KeyboardDriver> driver = nullptr);
    ~CKorvaneKeyboardDevice() override;

    std::string className() const override { return "KorvaneKeyboardDevice"; }
    drivers::KeyboardDriver& driver() override { return *driver_; }
    std::string notificationStopText() const override { return "MS 设备同步线程设定退出"; }

    // ---- Profile ----
    // Binds the files, loads the profile and takes it into the object (key list, lighting,
    // switches, custom groups, effect steps), then RefreshPage. Returns 1.
    int LoadProfile() override;
    profile::SystemStagesRecord switches() const { return system_; }
    // The music lighting record: kept and written into the working profile entry.
    void SetAudioLight(uint32_t word1, uint32_t word2, uint32_t word3) override;
    profile::AudioLightRecord audioLight() const;

    // ---- Changes of the user or the command line ----
    // Stored, saved and sent with the settings block: the write's result.
    int SetReportRate(int rate);
    int SetSwitch(KeyboardSwitch which, bool on);
    // Stored and saved only: the keyboard does not keep them.
    void SetRepeatDelay(int delay);
    void SetRepeatRate(int rate);
    // Repeat rate and delay back to the profile defaults (stored and saved only).
    void ResetRepeat();

    // ---- Device ----
    int IsOnline() override;
    // Device information, key table and LED list; the position maps. The result.
    int ReadDeviceLayout();
    // The active on-board profile and its block: lighting and switches into the profile
    // (saved); a changed mode (or the custom mode) starts its preview afresh. The active
    // profile, or 0 when nothing could be read.
    int ReadOnboardSettings();
    // The settings block to on-board profile `profile`: 1, 0 when the guard stopped it, or the
    // failure's result code.
    int WriteSettingsBlock(int profile, int firstByte);
    int WriteDeviceSettings(int profile, int firstByte, int thirdByte, int width,
                            int height) override;
    int WriteKeyMatrix(int profile) override;
    int WriteKeyMatrix(int profile, const std::vector<profile::KeyListEntry>& keyList);
    int WriteOwnKeys() override;
    std::vector<int> CollectUsedMacros() override;
    // Keys bound to macros that no longer exist take their default again (saved when any did).
    void PruneMissingMacros();
    int UploadMacros(const std::vector<int>& macros) override;
    // Custom-light page 0 into the frame and the profile's group 0 (saved).
    int ReadCustomLights();
    // The frame as the selected group's page; only in the custom mode (otherwise 0).
    int WriteCustomLights();
    // In the custom mode: position `position` takes the current colour; the frame is stored as
    // the selected group (saved) and, on the cable, sent as that group's page. 0 outside the
    // custom mode or for a position out of range; through the receiver 1 (stored only).
    int SetCustomKeyColour(int position);
    void ReadPowerStatus() override;
    // Sends the frame only in the two host-driven modes, only on the cable: 378 bytes.
    void SendLightFrame() override;
    bool streamsFrames() const override;

    // ---- Custom groups (lighting panel) ----
    void SelectCustomGroup(int group) override;
    void RefreshCustomGroup() override;
    void FillCustomGroup(bool on) override;

    // ---- Connection ----
    void OnConnected() override;
    void OnResync() override;
    void HandleNotification(uint16_t code, device::DeviceKind from) override;
    void setPreviewEnabled(bool on) { previewEnabled_ = on; }
    ProfileApplied ApplySelectedProfile() override;

    // ---- Inputs of the host-driven modes ----
    // The 25 spectrum levels of the music mode (29).
    void SetSpectrum(std::span<const std::uint32_t> levels);
    // The colour of the external mode (30): red, green, blue and three further values.
    void SetExternalColour(std::span<const std::uint32_t> values);
    bool previewRunning() const { return preview_.running(); }
    ThreadStop StopLightPreview() { return preview_.stop(keyboard::kPreviewStopBound); }

    // ---- State for the page and tests ----
    int onboardProfile() const { return onboardProfile_; }
    const drivers::keyboard::Layout& layout() const { return layout_; }
    const drivers::KeyboardKeyTable& keyTable() const { return keyTable_; }
    const drivers::keyboard::KeyboardSettingsBlock& lastSettingsBlock() const {
        return settingsBlock_;
    }
    bool reloadRequested() const { return reloadRequested_; }

  private:
    void resolveLayout();
    void applyProfile() override;
    int writeOwnSettings();
    // The frame from the selected group's colours.
    void loadCustomGroupIntoFrame();
    std::vector<profile::KeyColor> frameAsGroup() const;
    std::array<std::uint8_t, drivers::kCustomLightPageSize> customPage() const;
    void startPreview();
    void previewStep();

    std::unique_ptr<drivers::KeyboardDriver> driver_;
    profile::SystemStagesRecord system_;
    drivers::KeyboardKeyTable keyTable_{};
    drivers::KeyboardLedList ledList_{};
    drivers::keyboard::Layout layout_;
    drivers::keyboard::KeyboardSettingsBlock settingsBlock_{};
    int onboardProfile_ = 0;
    bool blockRead_ = false;
    bool reloadRequested_ = false;
    bool previewEnabled_ = true;
    std::chrono::steady_clock::time_point customPausedUntil_{};
    // Guarded by the base's light mutex.
    keyboard::KeyboardPreview state_{std::random_device{}()};
    int previewMode_ = -1;
    profile::AudioLightRecord audio_;
    std::vector<profile::LedEffectStep> steps_;
    LightPreview preview_;
};

}  // namespace korvane::devices
