// The headset's device object: its profile (lighting and the sound settings under
// "SystemSetStages", the equaliser presets and the user's custom sets), the on-board lighting
// block over the command protocol, the lighting preview over its 13 lights sent as output
// reports, and its sound settings through the audio chip's control layer
// (platform/audiochip/audio_chip.h). The window's headset page (pages/headset_page.h) and its
// audio panels drive it; it knows no control. See docs/headset.md.
//
// Threads: the driving thread for everything public; the preview thread renders the frame
// under the base's light mutex.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "devices/headset_frames.h"
#include "devices/light_preview.h"
#include "devices/profiled_device.h"
#include "drivers/headset_driver.h"
#include "platform/audiochip/audio_chip.h"
#include "profile/hs6533_profile_data.h"

namespace korvane::devices {

namespace hs {
inline constexpr std::uint16_t kResyncNotification = 0x0401;
inline constexpr std::chrono::milliseconds kPreviewStopBound{1000};
// An unchanged frame is sent again after this long, so lights that missed a report catch up.
inline constexpr std::chrono::milliseconds kFrameRepeat{1000};
}  // namespace hs

class CKorvaneHS6533Device : public CKorvaneProfiledDevice<profile::CHs6533Profiledata> {
  public:
    explicit CKorvaneHS6533Device(DeviceHost& host,
                                  std::unique_ptr<drivers::HeadsetDriver> driver = nullptr);
    ~CKorvaneHS6533Device() override;

    std::string className() const override { return "KorvaneHS6533Device"; }
    drivers::HeadsetDriver& driver() override { return *driver_; }
    std::string notificationStopText() const override { return "MS设备同步线程设定退出"; }

    // ---- Profile ----
    // Loads the profile (lighting, the sound settings, the band values of the chosen preset or
    // custom set, the custom set names) and refreshes the page. Returns 1.
    int LoadProfile() override;
    const profile::SystemSetStages& settings() const { return settings_; }
    const std::vector<std::int32_t>& bands() const { return bands_; }
    const std::vector<std::string>& customEqNames() const { return customNames_; }

    // ---- On-board lighting block ----
    // The active on-board profile and its block: the lighting into the profile (saved). The
    // active profile, or 0 when nothing could be read.
    int ReadOnboardSettings();
    // The lighting as a block to on-board profile `profile`: 1, or the failure's result code.
    int WriteLightingBlock(int profile);
    int WriteDeviceSettings(int profile, int firstByte, int thirdByte, int width,
                            int height) override;
    // The block in the object's form (drivers/lighting_block.h) as last read and edited.
    const drivers::lightblock::LightingBlock& lastBlock() const { return block_; }
    int onboardProfile() const { return onboardProfile_; }

    // ---- Light frame ----
    // The colour array as output reports, while this program owns the lighting: only when it
    // changed or hs::kFrameRepeat has passed.
    void SendLightFrame() override;
    // Its frames go as output reports whenever it owns the lighting.
    bool streamsFrames() const override { return lightingOwner(); }
    // The channel values of the frame as sent (alpha applied, capped).
    std::array<drivers::headset::LightLevels, drivers::headset::kLightCount> frameLevels() const;

    // ---- Connection ----
    void OnConnected() override;
    void OnResync() override;
    void ReadPowerStatus() override;
    void HandleNotification(uint16_t code, device::DeviceKind from) override;
    ProfileApplied ApplySelectedProfile() override;
    void setPreviewEnabled(bool on) { previewEnabled_ = on; }
    bool previewRunning() const { return preview_.running(); }
    ThreadStop StopLightPreview() { return preview_.stop(hs::kPreviewStopBound); }

    // ---- Sound settings (headset_audio.cpp) ----
    enum class AudioResult {
        Applied,      // the chip took it (and the profile keeps it)
        Failed,       // the chip refused it; the profile keeps the old value
        Unavailable,  // this system cannot set it; the profile keeps the old value
        StoredOnly,   // no sound card reached: only the profile changed
        Ignored,      // nothing to do (an index out of range, no set selected)
    };
    // The chip's control layer from the host, the endpoints, the probe with its defaults, then
    // the chip's state into the settings. Without a chip the settings stay the profile's.
    void AttachAudioLibrary();
    bool audioAttached() const { return static_cast<bool>(endpoints_.playback); }
    // A property this system cannot set (the backend said so while probing).
    bool propertyUnavailable(std::string_view property) const;
    // Reads the chip's microphone, monitoring and voice-changer state into the settings.
    void ReadAudioState();
    // The profile's sound settings to the chip (equaliser, microphone, monitoring, voice).
    void ApplyAudioSettings();
    // The virtual surround effect as the chip reported it; nullopt when it cannot be read.
    std::optional<bool> surroundOn() const { return surround_; }
    // Equaliser: a preset (1–12), the custom set (13), a custom set by index, one band moved.
    AudioResult ChooseEqPreset(int preset);
    AudioResult ChooseCustomEq();
    AudioResult ChooseCustomSet(int index);
    AudioResult MoveBand(int band, int value);
    // Saves the bands as a custom set: −1 nothing done, 0 the name exists, 1 saved.
    int SaveCustomSet(const std::string& name, const std::vector<std::int32_t>& bands);
    // Removes custom set `index` (names and values together). False when there was none.
    bool DeleteCustomSet(int index);
    AudioResult SetMicrophone(bool on);
    AudioResult SetMicrophoneLevel(int level);
    AudioResult SetMonitoring(bool on);
    AudioResult SetMonitoringLevel(int level);
    AudioResult SetVoiceChanger(bool on);
    AudioResult SetVoiceType(int type);

  private:
    void applyProfile() override;
    void loadBands();
    void storeSettings();
    void startPreview();
    void previewStep();
    drivers::lightblock::LightingBlock blockFromLighting() const;
    // The block as the headset holds it, the lighting left as it is; false when unread.
    bool readBlock();
    // Audio helpers.
    audiochip::AudioChipLibrary* chip() const { return chip_.get(); }
    const audiochip::Endpoint* endpoint(bool playback) const;
    // The chip's result code, or nullopt when there is no chip or endpoint to ask.
    std::optional<int> writeInteger(bool playback, std::string_view property, std::int32_t value);
    std::optional<int> writeFloat(bool playback, std::string_view property, float value);
    std::optional<double> readNumber(bool playback, std::string_view property);
    void probe(bool playback, std::string_view property);
    // What became of a write of `property` that returned `result`.
    AudioResult outcome(std::string_view property, std::optional<int> result) const;
    AudioResult writeBands();
    // Runs `write` unless the property is unavailable; the profile takes `value` into `field`
    // (saved) only when the chip took it or there is no chip.
    template <typename Write>
    AudioResult storeWhenTaken(std::string_view property, Write&& write, std::int32_t& field,
                               std::int32_t value);
    std::vector<std::vector<std::int32_t>> customRows();
    void storeCustomSets(const std::vector<std::string>& names,
                         const std::vector<std::vector<std::int32_t>>& rows);

    std::unique_ptr<drivers::HeadsetDriver> driver_;
    profile::SystemSetStages settings_;
    std::vector<std::int32_t> bands_;
    std::vector<std::string> customNames_;
    drivers::lightblock::LightingBlock block_{};
    int onboardProfile_ = 0;
    bool blockRead_ = false;
    bool previewEnabled_ = true;
    LightPreview preview_;
    // Guarded by the base's light mutex.
    headset::HeadsetPreview state_;
    std::vector<profile::LedEffectStep> steps_;
    int previewMode_ = -1;
    // The last frame sent and when (driving thread).
    std::optional<std::array<drivers::headset::LightLevels, drivers::headset::kLightCount>> sent_;
    std::chrono::steady_clock::time_point sentAt_{};
    // Sound.
    std::shared_ptr<audiochip::AudioChipLibrary> chip_;
    // The surround effect as probed; nullopt when it could not be read.
    std::optional<bool> surround_;
    audiochip::ChosenEndpoints endpoints_;
    std::set<std::string, std::less<>> unavailable_;
};

}  // namespace korvane::devices
