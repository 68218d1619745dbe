// What a device page needs from the window that holds it besides its controls: the UI
// services, the window's own messages, its status line and popup menus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/light_clock.h"
#include "ui/popup_menu.h"
#include "ui/ui_services.h"

namespace korvane::keys::panels {
class MacroRecording;
}

namespace korvane::pages {

class DevicePage;

// Plain window messages a page sends to its window.
namespace message {
inline constexpr int kDeviceProfile = 3328;  // wParam = active on-board profile
inline constexpr int kDevicePower = 3329;    // wParam = power status byte 4
inline constexpr int kShowTab = 3331;        // wParam = page index, lParam = 1 show / 0 hide
}  // namespace message

class PageHost {
  public:
    virtual ~PageHost() = default;
    virtual ui::UiServices services() = 0;
    // Runs the window's handler of `message` (UI thread).
    virtual void sendMessage(int message, std::int64_t wParam, std::int64_t lParam) = 0;
    // Shows `text` in the window's status line for a few seconds.
    virtual void showStatus(std::string_view text) = 0;
    // A popup menu at the pointer; the chosen command, or nothing when dismissed.
    virtual std::optional<std::string> popupMenu(const std::vector<ui::MenuItem>& items) = 0;
    // The window's macro recording from live input (one for all pages); nullptr: the record
    // buttons only switch the editor's recording state.
    virtual keys::panels::MacroRecording* macroRecording() { return nullptr; }
    // Whether the user can see the window (shown and not minimised). Pages paint their previews
    // only then.
    virtual bool windowShown() const { return true; }
    // Whether `page` is the one the window shows (shown window, selected tab).
    virtual bool pageOnScreen(const DevicePage& /*page*/) const { return windowShown(); }
    // The clock that steps previews and streams frames.
    virtual devices::LightClock& lightClock() { return devices::LightClock::shared(); }
};

}  // namespace korvane::pages
