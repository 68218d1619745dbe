#pragma once

#include <filesystem>
#include <string_view>

// Where the program finds its data and keeps the user's files.
namespace korvane::app {

// At once the main window's title, the single-instance name and the name of
// the user's data folder.
inline constexpr std::string_view kWindowTitle = "Lumeris三代RGB有线版 Keyboard";

// The program folder (holds "skin", "DefaultData", "Font"): $KORVANE_DATA_DIR
// when set, else the installed data folder as seen from the installed programs' folder
// (<prefix>/share/korvane from <prefix>/bin unless configured otherwise), else the first
// "share/korvane" one or two folders above the executable's (the build tree: the window one,
// korvanectl two).
std::filesystem::path programFolder();

// The window program: "korvane" beside this executable (installed), else one folder above
// (korvanectl in the build tree); the path beside it when neither exists.
std::filesystem::path windowProgram();

// $XDG_DATA_HOME (default ~/.local/share) + the window title; created when missing.
std::filesystem::path userFolder();

// $XDG_CONFIG_HOME (default ~/.config) + "korvane": the program's own settings (the language);
// not created here.
std::filesystem::path configFolder();

// configFolder() / "language.json": the user's language choice.
std::filesystem::path languageSettingFile();

// $XDG_RUNTIME_DIR, or the temporary folder when it is not set.
std::filesystem::path runtimeFolder();

}  // namespace korvane::app
