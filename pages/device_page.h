// The page of a device in the window: the controls of the device's skin file bound by name,
// the key and light buttons of its drawing, the sub-pages, and what the device object tells it
// (devices/device_view.h). The page is the only code that knows a device's control names; its
// handlers change the device object (which edits the profile and writes through its driver)
// and show the result.
//
// UI thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/device_view.h"
#include "devices/usb_device.h"
#include "lighting/effect_frames.h"
#include "pages/page_host.h"
#include "ui/control.h"
#include "ui/notification.h"

namespace korvane::lighting::panel {
class CLightControlUI;
}

namespace korvane::pages {

class CDeviceOptionUI;
class CMpDevicePowerUI;
class KeyPanels;

class DevicePage : public devices::DeviceView {
  public:
    // `page` is the control built from the page's skin file; the page becomes the device's view.
    DevicePage(PageHost& host, devices::CKorvaneUSBDevice& device, ui::Control* page);
    ~DevicePage() override;
    DevicePage(const DevicePage&) = delete;
    DevicePage& operator=(const DevicePage&) = delete;

    devices::CKorvaneUSBDevice& device() { return device_; }
    const devices::CKorvaneUSBDevice& device() const { return device_; }
    PageHost& host() { return host_; }
    ui::Control* page() const { return page_.get(); }

    // The page's skin file ("XML\\DeviceXml\\mousedevice.xml"); an empty name binds nothing.
    void setPageXml(std::string xml) { pageXml_ = std::move(xml); }
    const std::string& pageXml() const { return pageXml_; }
    // The LED painted on the mouse drawing's mirrored control (-1: none).
    void setMirrorLedIndex(int index) { mirrorLedIndex_ = index; }
    int mirrorLedIndex() const { return mirrorLedIndex_; }
    void setPowerPanel(CMpDevicePowerUI* panel);
    CMpDevicePowerUI* powerPanel() const { return powerPanel_; }
    // The tab whose timers drive the device; resync requests start its timer 1002.
    void setDeviceTab(CDeviceOptionUI* tab) { tab_ = tab; }
    CDeviceOptionUI* deviceTab() const { return tab_; }
    void setLightPanel(lighting::panel::CLightControlUI* panel) { lightPanel_ = panel; }
    lighting::panel::CLightControlUI* lightPanel() const { return lightPanel_; }

    // Binds the key_ and light_ buttons of the page's "SelectPanel" within the device's key and
    // LED counts and paints the light buttons white.
    virtual void BindPage();
    ui::Control* keyButton(int index) const;
    ui::Control* lightButton(int index) const;
    // The page's refresh: the base has nothing of its own to show.
    virtual void RefreshPage() {}
    // Paints the light buttons from the colour array; the tab calls it at the screen's pace
    // while the page is on screen.
    virtual void PaintLightFrame();
    // Whether the page is on screen with a preview to paint.
    bool paintWanted() const;
    // Sends the colour array to the device on the light clock, every 5 ms while the device
    // streams (on its cable, owning the lighting), until its channel closes. The tab starts it
    // at each connection.
    void startFrameStream();
    bool frameStreamRunning() const;
    // Selects the sub-pages of "device_function_switch" and "device_key_function_switch".
    virtual void ShowSubPage(int type);
    int subPageType() const { return subPageType_; }
    // A notification of the page's controls; false when it is none of the page's.
    virtual bool OnNotify(const ui::Notification& /*n*/) { return false; }
    // The key, macro and recoil panels of the page (nullptr: none).
    virtual KeyPanels* keyPanels() const { return nullptr; }
    // The key panel stored or restored an assignment, or a macro went away: pages that show
    // what their keys do show it again.
    virtual void KeysChanged() {}

    // ---- DeviceView ----
    void refresh() override { RefreshPage(); }
    void showPowerStatus(const drivers::PowerStatus& status) override;
    void writeFailed(devices::WriteKind what, int result) override;
    void resyncRequested() override;

    // The status line's text for a failed write of `device` (language keys resolved).
    static std::string failureText(const ui::Language& language, std::string_view familyName,
                                   int result);

  protected:
    void paintLightButton(int index, const lighting::LedColour& colour);
    std::string text(std::string_view key) const;

    PageHost& host_;
    devices::CKorvaneUSBDevice& device_;

  private:
    ui::ControlRef page_;
    std::string pageXml_;
    int mirrorLedIndex_ = -1;
    CMpDevicePowerUI* powerPanel_ = nullptr;
    CDeviceOptionUI* tab_ = nullptr;
    lighting::panel::CLightControlUI* lightPanel_ = nullptr;
    std::vector<ui::ControlRef> keyButtons_;
    std::vector<ui::ControlRef> lightButtons_;
    std::vector<std::optional<ui::Argb>> painted_;  // per light button, what it was given last
    ui::ControlRef functionSwitch_;
    ui::ControlRef keyFunctionSwitch_;
    bool switchesLooked_ = false;
    int subPageType_ = 0;

    class FrameStream final : public devices::LightClock::Job {
      public:
        explicit FrameStream(devices::CKorvaneUSBDevice& device) : device_(device) {}
        std::optional<devices::LightClock::Time> due(devices::LightClock::Time now) override;
        void run(devices::LightClock::Time now) override;
        std::atomic<bool> armed{false};

      private:
        devices::CKorvaneUSBDevice& device_;
        std::optional<devices::LightClock::Time> next_;
    };
    FrameStream stream_{device_};
    bool streamAdded_ = false;
};

// "argb" of a colour-array entry: the level is the alpha.
ui::Argb ledArgb(const lighting::LedColour& colour);

}  // namespace korvane::pages
