// The keyboard's page: the drawing of its keys with their labels and light buttons, the report
// rate and the three switches, key repeat, the key panel and the macro editor. Its binding table
// (kKeyboardBindings in keyboard_page.cpp) routes the page's notifications and declares the
// controls it needs in the skin.
//
// UI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/keyboard_device.h"
#include "pages/device_page.h"
#include "pages/key_panels.h"
#include "ui/required_controls.h"

namespace korvane::pages {

inline constexpr const char* kKeyboardPageSkin = "XML\\DeviceXml\\keyboarddevice.xml";

class KeyboardPage : public DevicePage {
  public:
    KeyboardPage(PageHost& host, devices::CKorvaneKeyboardDevice& keyboard, ui::Control* page);
    ~KeyboardPage() override;

    devices::CKorvaneKeyboardDevice& keyboard() { return keyboard_; }
    KeyPanels* keyPanels() const override { return keyPanels_.get(); }
    void CreateKeyPanels();

    // The lighting in its panel (or the light lists read again), the key labels and the
    // switch controls.
    void RefreshPage() override;
    void KeysChanged() override { showKeyLabels(); }
    // The base sub-pages; the Fn key can be reassigned on the first page type only.
    void ShowSubPage(int type) override;
    // The binding table, then key buttons (key panel) and light buttons (custom colour).
    bool OnNotify(const ui::Notification& n) override;
    // The profile list changed on the keyboard's side: the profile panel reads it again and
    // the keyboard takes its selection.
    void reloadProfileList() override;
    // The profile panel of this page (the window's), for reloadProfileList.
    void setProfileListReload(std::function<void()> reload) { reloadProfiles_ = std::move(reload); }

    // ---- Handlers ----
    void OnReportRateSelected(int option);
    void OnWinLock(int);
    void OnWFlag(int);
    void OnSixKey(int);
    void OnRepeatDelay(int option);
    void OnRepeatRate(int);
    void OnResetRepeat(int);

    // ---- Orders from outside the page (the command line through the window) ----
    int ApplyReportRate(int rate);
    int ApplySwitch(devices::KeyboardSwitch which, bool on);

    static void declareControls(ui::RequiredControls& required);

  private:
    void showKeyLabels();
    bool hasKey(int position) const;
    void showSwitches();
    void onSwitch(std::string_view name, devices::KeyboardSwitch which);

    devices::CKorvaneKeyboardDevice& keyboard_;
    std::unique_ptr<KeyPanels> keyPanels_;
    std::function<void()> reloadProfiles_;
    // The drawing's own captions of the key buttons, by position.
    std::vector<std::string> captions_;
};

}  // namespace korvane::pages
