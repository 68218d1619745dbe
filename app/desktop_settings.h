#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/detached_process.h"

// The buttons "windowdeviceset_0" (keyboard) and "windowdeviceset_1" (mouse) open the
// desktop's own keyboard or mouse settings. The choice of program is a pure function of the
// desktop (XDG_CURRENT_DESKTOP) and what is installed; the program is started on a thread of
// its own, which ends once it has started. Where no desktop tool fits, nothing happens. No Qt.
namespace korvane::app {

enum class DesktopSettingsPage { Keyboard, Mouse };

// 0 keyboard, 1 mouse; any other index: none.
std::optional<DesktopSettingsPage> desktopSettingsPageOf(int index);

// The absolute path of an installed program found by name, or nullopt.
using ProgramLookup = std::function<std::optional<std::string>(std::string_view name)>;

// `currentDesktop` is XDG_CURRENT_DESKTOP: names separated by ':', most specific first
// (e.g. "ubuntu:GNOME"), compared without regard to case. GNOME and Unity:
// gnome-control-center keyboard|mouse. KDE: systemsettings, else kcmshell6, else kcmshell5,
// with kcm_keyboard|kcm_mouse. Another desktop's tool is never used (GNOME's refuses to run
// outside GNOME): an unknown desktop, or none of its tools installed, gives nullopt.
std::optional<LaunchCommand> desktopSettingsCommand(DesktopSettingsPage page,
                                                    std::string_view currentDesktop,
                                                    const ProgramLookup& lookup);

// Looks `name` up in the folders of `path` (a PATH value): the first executable regular file.
std::optional<std::string> findInPath(std::string_view name, std::string_view path);

class DesktopSettingsLauncher {
  public:
    // Reads an environment variable (nullopt when unset).
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // Defaults: the process environment, PATH lookup, startDetached.
    DesktopSettingsLauncher();
    DesktopSettingsLauncher(Environment environment, ProgramLookup lookup, ProgramStarter start);
    // Waits for a start that is still under way (it does not wait for the program).
    ~DesktopSettingsLauncher();
    DesktopSettingsLauncher(const DesktopSettingsLauncher&) = delete;
    DesktopSettingsLauncher& operator=(const DesktopSettingsLauncher&) = delete;

    // The button with `index` was clicked: true when a settings program is being started.
    bool open(int index);
    // Waits until the last start has finished (tests).
    void wait();

  private:
    Environment environment_;
    ProgramLookup lookup_;
    ProgramStarter start_;
    std::jthread worker_;
};

}  // namespace korvane::app
