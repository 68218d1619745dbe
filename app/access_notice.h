#pragma once

#include <string>
#include <vector>

namespace korvane::ui {
class Control;
class Language;
}  // namespace korvane::ui

// What the main window says while a supported device is connected that this user may not
// open (no udev rule gives them its hidraw node): the "no device" panel tells the fix instead
// of "waiting for a device", and the status line names the device nodes.
namespace korvane::app {

class AccessNotice {
  public:
    // Takes the interfaces refused now (empty: none) and sets the panel's texts by language
    // key, so a language switch keeps them. True when a device node not refused before is
    // among them: then the window says so in its status line (statusText) and comes forward.
    bool update(ui::Control* root, const ui::Language& language, const std::vector<std::string>& paths);

    // The status line's text for the nodes refused now.
    std::string statusText(const ui::Language& language) const;

    bool active() const { return !nodes_.empty(); }

  private:
    std::vector<std::string> nodes_;  // the refused device nodes, in order, each once
};

}  // namespace korvane::app
