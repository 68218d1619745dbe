#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keys/panels/key_set_control.h"
#include "keys/panels/macro_control.h"
#include "keys/panels/shoot_control.h"
#include "pages/device_page.h"
#include "pages/family_key_panel_device.h"
#include "profile/profile_records.h"
#include "ui/control_lookup.h"
#include "ui/notification.h"
#include "ui/popup_menu.h"
#include "ui/ui_services.h"

// The key, macro and recoil panels of a device page with the routing of their
// notifications.
namespace korvane::pages {

using ui::MenuItem;
using ui::PopupMenu;

class KeyPanels {
public:
    // Builds the panels on the page's "KeySetControlItem", "MacroControlItem" and
    // "ShootControlItem" (each may be missing) for the mouse or the keyboard. A recoil change
    // reaches a device that takes recoil patterns at once.
    template <typename Device>
    KeyPanels(DevicePage& page, Device& device, ui::UiServices services, PopupMenu menu);

    // Handles a notification of these panels; false when it is none of theirs.
    bool route(const ui::Notification& n);
    // A command of the macro action menu; false when it is not one of the macro editor's.
    // `probe`: only whether it is.
    bool menuCommand(const std::string& command, bool probe);
    // A key button of the page was clicked: the key panel shows that key.
    void showKey(int position);

    keys::panels::CKeySetControlUI* keySet() { return keySet_.get(); }
    keys::panels::CMacroControlUI* macros() { return macros_.get(); }
    keys::panels::CShootControlUI* shoot() { return shoot_.get(); }

    // The commands of the macro action menu, with their language keys.
    static std::vector<MenuItem> macroActionMenu(const ui::Language& language);

private:
    bool routeKeySet(const ui::Notification& n);
    bool routeMacros(const ui::Notification& n);
    bool routeShoot(const ui::Notification& n);

    void build(const std::vector<std::string>& macroNames, int kind);
    // Recording from live input through the window's recording, else only the editor's state.
    void startRecording(keys::panels::CMacroControlUI::Place place, int delayMode);
    void stopRecording();

    DevicePage& page_;
    std::function<std::vector<profile::KeyListEntry>()> keyList_;
    std::function<void()> uploadRecoil_;
    ui::UiServices services_;
    PopupMenu menu_;
    std::unique_ptr<keys::panels::KeyPanelDevice> adapter_;
    std::unique_ptr<keys::panels::CKeySetControlUI> keySet_;
    std::unique_ptr<keys::panels::CMacroControlUI> macros_;
    std::unique_ptr<keys::panels::CShootControlUI> shoot_;
};

template <typename Device>
KeyPanels::KeyPanels(DevicePage& page, Device& device, ui::UiServices services, PopupMenu menu)
    : page_(page),
      keyList_([&device] { return device.keyList(); }),
      services_(services),
      menu_(std::move(menu)) {
    if constexpr (requires { device.UploadShootData(); }) {
        uploadRecoil_ = [&device] { device.UploadShootData(); };
    }
    adapter_ = std::make_unique<FamilyKeyPanelDevice<Device>>(
        device, [this](const std::vector<std::string>& names) {
            if (keySet_) keySet_->SetMacroNames(names);
        });
    build(device.macroNames(), static_cast<int>(device.kind()));
}

}  // namespace korvane::pages
