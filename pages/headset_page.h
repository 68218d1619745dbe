// The headset's page: its 13 light buttons and the lighting panel, the voice tab (equaliser
// presets and custom sets, microphone and monitoring: CVoice6533ControlUI), the voice-changer
// tab (CMagicControlUI) and the surround tab. One binding table (kHeadsetBindings in
// headset_page.cpp) routes the audio panels' notifications and declares their controls.
//
// UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "devices/headset_device.h"
#include "pages/device_page.h"
#include "ui/required_controls.h"

namespace korvane::pages {

inline constexpr const char* kHeadsetPageSkin = "XML\\DeviceXml\\hs6533device.xml";
inline constexpr const char* kVoicePanelSkin = "XML\\CustomControlXML\\Voice6533Control.xml";
inline constexpr const char* kMagicPanelSkin = "XML\\CustomControlXML\\MagicControl.xml";
inline constexpr const char* kSurroundPanelSkin = "XML\\CustomControlXML\\VirtualSet.xml";

// The voice tab's controls: shows the equaliser, the custom sets and the microphone.
class CVoice6533ControlUI {
  public:
    explicit CVoice6533ControlUI(ui::Control* root) : root_(root) {}
    ui::Control* root() const { return root_; }
    void ShowEqType(int eqType);
    void ShowBands(const std::vector<std::int32_t>& bands);
    // The custom set names with `selected` current (−1: none).
    void ShowCustomSets(const std::vector<std::string>& names, int selected);
    void ShowMicrophone(const profile::SystemSetStages& s);
    // Notes and disabled controls where this system cannot set a property; `noCard` says the
    // settings only reach the profile.
    void ShowAvailability(const devices::CKorvaneHS6533Device& headset);

  private:
    ui::Control* root_;
};

// The voice-changer tab's controls.
class CMagicControlUI {
  public:
    explicit CMagicControlUI(ui::Control* root) : root_(root) {}
    void ShowVoiceChanger(const profile::SystemSetStages& s);
    void ShowAvailability(const devices::CKorvaneHS6533Device& headset);

  private:
    ui::Control* root_;
};

class HeadsetPage : public DevicePage {
  public:
    HeadsetPage(PageHost& host, devices::CKorvaneHS6533Device& headset, ui::Control* page);

    devices::CKorvaneHS6533Device& headset() { return headset_; }
    CVoice6533ControlUI& voicePanel() { return voice_; }

    // The light buttons, then the audio chip is attached.
    void BindPage() override;
    // Lighting panel, equaliser, microphone, voice changer and surround.
    void RefreshPage() override;
    bool OnNotify(const ui::Notification& n) override;

    // ---- Handlers ----
    void OnEqOption(int option);
    void OnCustomSetSelected(int);
    void OnBandSlider(int band);
    void OnSaveCustomSet(int);
    void OnDeleteCustomSet(int);
    void OnMicrophone(int);
    void OnMicrophoneLevel(int);
    void OnMonitoring(int);
    void OnMonitoringLevel(int);
    void OnVoiceChanger(int);
    void OnVoiceType(int option);

    static void declareControls(ui::RequiredControls& required);

  private:
    void showAudio();
    void showSurround();
    // The status line says what became of a sound setting that did not reach the chip.
    void report(devices::CKorvaneHS6533Device::AudioResult result);

    devices::CKorvaneHS6533Device& headset_;
    CVoice6533ControlUI voice_;
    CMagicControlUI magic_;
    // Shown values are being set: the notifications they raise are not the user's.
    bool showing_ = false;
};

}  // namespace korvane::pages
