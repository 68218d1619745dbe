// The common base of the device objects: one object per physical device (a mouse and its
// receiver are one). It keeps the identity the program gives it, the command channel the
// session opens and closes, the files of its family, the lighting state with the colour array
// that every lighting effect fills and that is streamed to the device, and the flags the window
// and the lighting engines set. It knows no control: the page that shows it is a DeviceView
// (devices/device_view.h) and lives above it (pages/).
//
// It is the lighting panel's and the sync engine's view of the device
// (lighting::LightingTarget): the record from its lighting state, the zones of its colour array
// and the mode lists read by LoadLightLists.
//
// Threads: the identity, the profile and the operations belong to the thread that drives the
// object (the window's UI thread, or the command-line tool's main thread). The colour array and
// the lighting state are also used by lighting threads and are guarded by lightMutex(); the
// flags are atomic.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "device/command_channel.h"
#include "device/supported_device.h"
#include "devices/device_host.h"
#include "devices/device_view.h"
#include "devices/light_clock.h"
#include "drivers/device_driver.h"
#include "lighting/effect_frames.h"
#include "lighting/light_effect.h"
#include "lighting/lighting_target.h"
#include "lighting/reactive.h"

namespace korvane::devices {

class CKorvaneUSBDevice : public lighting::LightingTarget, public lighting::AudioLightTarget {
  public:
    explicit CKorvaneUSBDevice(DeviceHost& host);
    ~CKorvaneUSBDevice() override;
    CKorvaneUSBDevice(const CKorvaneUSBDevice&) = delete;
    CKorvaneUSBDevice& operator=(const CKorvaneUSBDevice&) = delete;

    // The class text, also the element name of the page in the skin.
    virtual std::string className() const { return "KorvaneUSBDevice"; }

    // ---- Identity and setup ----
    void setKeyCount(int count) { keyCount_ = std::max(0, count); }
    int keyCount() const { return keyCount_; }
    // Sizes the colour array and the per-LED effect records, and clears them.
    void setLedCount(int count);
    int ledCount() const { return ledCount_; }
    // The index of the device's templates (its page) in the template tables.
    void setPageIndex(int index) { pageIndex_ = index; }
    int pageIndex() const { return pageIndex_; }
    void setBatteryPanel(bool on) { batteryPanel_ = on; }
    bool batteryPanel() const { return batteryPanel_; }
    void setProfileFileName(std::string name) { profileFileName_ = std::move(name); }
    const std::string& profileFileName() const { return profileFileName_; }
    void setFamilyName(std::string name) { familyName_ = std::move(name); }
    const std::string& familyName() const { return familyName_; }
    // The table row the device is bound to (presence and path are not kept).
    void setSupportedDevice(const device::SupportedDevice& row);
    device::SupportedDevice supportedDevice() const;
    device::DeviceKind kind() const;
    device::InterfaceRole role() const;
    void setLightGroup(std::string name) { lightGroup_ = std::move(name); }
    const std::string& lightGroup() const { return lightGroup_; }
    void setLightListIndex(int index) { lightListIndex_ = index; }
    int lightListIndex() const { return lightListIndex_; }
    // The page that shows the device; nullptr for none.
    virtual void setView(DeviceView* view) { view_ = view; }
    DeviceView* view() const { return view_; }

    // ---- Folders and files ----
    std::filesystem::path defaultDataFolder() const;
    std::filesystem::path defaultDataFile() const;
    // Created when missing.
    std::filesystem::path deviceDataFolder() const;
    std::filesystem::path profileFile() const;
    std::filesystem::path colourOptionsFile() const;

    // ---- Channel and state ----
    device::CommandChannel& channel() { return channel_; }
    DeviceHost& host() { return host_; }
    // The family's driver on the channel.
    virtual drivers::DeviceDriver& driver() { return baseDriver_; }
    bool isWireless() const { return wireless_.load(); }
    void setWireless(bool wireless) {
        wireless_.store(wireless);
        LightClock::shared().poke();
    }
    bool active() const { return windowActive_.load(); }
    void setWindowActive(bool active) { windowActive_.store(active); }
    bool lightingOwner() const override { return lightingOwner_.load(); }
    // A keyboard that becomes the lighting owner is told with command 0x1C.
    void setLightingOwner(bool owner) override;
    bool displayPending() const { return displayPending_.load(); }
    void markDisplayPending() { displayPending_.store(true); }
    // Only devices with a battery panel keep the flag.
    void clearDisplayPending();
    bool syncActive() const override { return syncActive_.load(); }
    void setSyncActive(bool on) override {
        syncActive_.store(on);
        LightClock::shared().poke();
    }
    bool channelOpen() const override { return channel_.isOpen(); }
    void setMainWindowValue(int value) { mainWindowValue_ = value; }
    int mainWindowValue() const { return mainWindowValue_; }
    // The 34 bytes of the device-information command as last read.
    std::array<uint8_t, device::kDeviceInfoSize> deviceInfo() const;
    drivers::DeviceInformation deviceInformation() const;
    void setKeyFunctionMap(std::map<int, int> map) { keyFunctionMap_ = std::move(map); }
    // A block whose last write failed: the next connection sends it again.
    bool writePending(WriteKind kind) const;
    // The device was read (OnConnected ran) since its channel was last opened; the session
    // clears the mark whenever it opens or moves the channel.
    bool connectionRead() const { return connectionRead_.load(); }
    void setConnectionRead(bool read) { connectionRead_.store(read); }

    // ---- Lighting state (guarded by lightMutex) ----
    std::mutex& lightMutex() const { return lightMutex_; }
    std::vector<lighting::LedColour> colours() const;
    lighting::EffectState effectState() const;
    lighting::ReactiveArea reactiveArea() const;

    // ---- Lighting as the panel and the sync engine see it ----
    lighting::LightKind lightKind() const override;
    // The four words of the lighting state (words 3 and 4 as last stored).
    lighting::LightWords GetLightEffect() const override;
    // The zones are the entries of the colour array.
    int zoneCount() const override;
    lighting::LightLists lightLists() const override;
    // The firmware code of mode `mode` (LightModeCodeList), or -1 when the list has none.
    int lightModeCode(int mode) const;
    // The first mode whose code is `code`, or -1.
    int lightModeForCode(int code) const;

    // ---- Virtual operations ----
    int LoadProfile() override { return 0; }
    virtual int FramePulseWheel();
    virtual int FramePulseBasic();
    virtual int FrameStatic();
    virtual int FrameWheel();
    virtual int FrameBlinkWheel();
    virtual int FrameBlinkBasic();
    virtual int FrameOff();
    // Sends the colour array with the light data stream while this program owns the lighting
    // and the device is on its cable. After a frame the device did not take, streaming pauses
    // for 200 ms instead of flooding a device that stopped answering.
    virtual void SendLightFrame();
    // Whether SendLightFrame would send anything now (any thread).
    virtual bool streamsFrames() const;
    // Whether someone can see the preview (the page says so while the window is shown).
    void setPreviewShown(bool shown) {
        previewShown_.store(shown);
        LightClock::shared().poke();
    }
    // The preview steps only while its frames are shown or streamed.
    bool previewWanted() const { return previewShown_.load() || streamsFrames(); }
    void SetSyncColour(int index, uint32_t packed) override;
    virtual uint32_t GetSyncColour(int index) const;
    virtual void OnConnected() {}
    virtual void OnResync() {}
    virtual void OnTimer1003() {}
    virtual void OnTimer1004() {}
    virtual void ReadPowerStatus() {}
    virtual int IsOnline() { return 1; }
    virtual int ReloadProfile() { return 0; }
    // Has the page show the device again (nothing without a page).
    virtual void RefreshPage();
    virtual std::vector<int> CollectUsedMacros() { return {}; }
    virtual int WriteKeyMatrix(int /*profile*/) { return 0; }
    virtual int WriteOwnKeys() { return 0; }
    virtual int UploadMacros(const std::vector<int>& /*macros*/) { return 0; }
    int WriteDeviceSettings(int /*profile*/, int /*firstByte*/, int /*thirdByte*/,
                            int /*width*/, int /*height*/) override {
        return 0;
    }
    // Reads the mode and area lists of the device's light-list index from
    // "DefaultData/default_light.json" and the custom-effect names from the colour
    // options file ("brenta_light.config") in the device data folder; a missing or
    // damaged file leaves its lists as they were. The families that keep macro names
    // refresh them first, then call this.
    void LoadLightLists() override;
    // A notification `code` read on the consumer-control interface of kind `from` (the
    // session's reader hands it to the thread that drives the device).
    virtual void HandleNotification(uint16_t /*code*/, device::DeviceKind /*from*/) {}
    // The diagnostic line the family's notification readers write when they end.
    virtual std::string notificationStopText() const { return "设备同步线程设定退出"; }
    virtual void FadeLed(int index, int mode);
    virtual void LightFirstNine();
    virtual void RotateRing(int direction);
    virtual void ClearReactive();
    virtual void BindProfileFiles() {}
    void SaveProfile() override {}
    void SetLightEffect(uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4) override;
    void SetAudioLight(uint32_t a, uint32_t b, uint32_t c) override;
    std::array<uint32_t, 3> GetAudioLight() const override;

    // The selected profile goes to the device: reload and show it, send the settings, the
    // macros its keys use and the key table.
    struct ProfileApplied {
        int settings = 0;
        int macros = 0;  // UploadMacros's result: 0 sent, -1 failed, above 0 the overflow
        int keys = 0;
    };
    virtual ProfileApplied ApplySelectedProfile();
    // The writes whose last attempt failed, sent again once the device is connected again or
    // back in its receiver's reach.
    void resendPendingWrites();

  protected:
    // Milliseconds on a steady clock, for the blink frames.
    static uint64_t nowMs();
    // Keeps the device information of a successful read.
    void storeDeviceInformation(const drivers::DeviceInformation& info);
    // Records the outcome of a write of `kind`: a failure marks the block to be sent again and,
    // while a device is connected, tells the page; success clears the mark.
    int noteWrite(WriteKind kind, int result);
    // What the mouse and the keyboard share:
    // 1 when the channel is open, the device is wireless and the link query answers.
    int onlineThroughReceiver();
    // The device information read again (when open), then the macro image of `macros` from
    // the device data folder sent with `driver` (0 sent or nothing to send; -1 the guard, the
    // image or the device stopped it; above 0 the 4-byte units missing plus one).
    int uploadMacroImage(const std::vector<int>& macros);
    // The power status to the view: wired, or wireless while the link answers; skipped while
    // a configuration exchange runs.
    void readPowerStatusToView();
    // The firmware codes of the light modes (LightModeCodeList), the lists read first when
    // they were not yet.
    std::vector<int> lightModeCodes();
    // The number of macros in the device data folder's "macro.config".
    int macroCount() const;
    // The position → key map learnt at an earlier connection of a device with `keyCount` keys
    // ("keymap.json" in the device data folder); empty when there is none for that many keys
    // and `positions` positions, or the file is damaged.
    std::vector<std::uint8_t> rememberedKeyMap(int keyCount, std::size_t positions) const;
    void rememberKeyMap(int keyCount, std::span<const std::uint8_t> map) const;
    // One light frame with the light data stream; after a frame the device did not take,
    // streaming pauses for 200 ms instead of flooding a device that stopped answering.
    void streamFrame(std::span<const uint8_t> bytes);

    DeviceHost& host_;
    device::CommandChannel channel_;
    DeviceView* view_ = nullptr;

    mutable std::mutex lightMutex_;
    std::vector<lighting::LedColour> colours_;
    std::vector<std::array<uint8_t, 14>> ledEffects_;
    lighting::EffectState effect_;
    lighting::ReactiveArea reactive_;
    std::array<uint32_t, 3> audioLight_{};
    mutable std::mutex lightListsMutex_;
    lighting::LightLists lightLists_;

  private:
    drivers::DeviceDriver baseDriver_{channel_};
    mutable std::mutex infoMutex_;
    drivers::DeviceInformation deviceInfo_;
    mutable std::mutex identityMutex_;
    device::SupportedDevice supported_;
    int keyCount_ = 0;
    int ledCount_ = 0;
    int pageIndex_ = 0;
    bool batteryPanel_ = false;
    std::string profileFileName_;
    std::string familyName_;
    std::string lightGroup_;
    int mainWindowValue_ = -1;
    int lightListIndex_ = 0;
    std::map<int, int> keyFunctionMap_;
    std::array<std::atomic<bool>, kWriteKindCount> pending_{};
    std::atomic<bool> connectionRead_{false};
    std::atomic<bool> wireless_{false};
    std::atomic<bool> windowActive_{true};
    std::atomic<bool> lightingOwner_{true};
    std::atomic<bool> previewShown_{true};
    std::atomic<bool> displayPending_{false};
    std::atomic<bool> syncActive_{false};
    std::chrono::steady_clock::time_point streamPausedUntil_{};
};

}  // namespace korvane::devices
