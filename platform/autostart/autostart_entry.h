#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Starting the window at login, hidden in the tray: an entry in the user's XDG autostart
// folder, written and removed here. No Qt: korvanectl and the settings window share it.
namespace korvane::autostart {

// The program's desktop file id, so that desktops listing the autostart entries show the
// program's own name and icon.
inline constexpr std::string_view kEntryFileName = "org.korvane.Korvane.desktop";

// $XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart; empty when neither is set.
std::filesystem::path defaultFolder();

// The entry's text: starts `program --hidden`.
std::string entryText(const std::filesystem::path& program);

// True when `folder` holds the entry and the desktop has not switched it off
// (Hidden=true, X-GNOME-Autostart-enabled=false).
bool isEnabled(const std::filesystem::path& folder);

// Writes the entry atomically (making the folder when missing) for `program`, an absolute
// path. False with the reason in *error.
bool enable(const std::filesystem::path& folder, const std::filesystem::path& program, std::string* error);

// Removes the entry; true when none is left (also when there was none).
bool disable(const std::filesystem::path& folder, std::string* error);

}  // namespace korvane::autostart
