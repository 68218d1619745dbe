// The window's single-instance socket, without Qt: where it lies, and whether a window
// listens on it. The window's own side is app/single_instance.cpp.
#pragma once

#include <filesystem>
#include <string_view>

namespace korvane::ipc {

// "<runtime folder>/<window title>-<user id>.sock": the runtime folder is $XDG_RUNTIME_DIR,
// or the temporary folder when it is unset or empty. The window passes its title
// (app::kWindowTitle); so does every program that looks for the window.
std::filesystem::path instanceSocketPath(std::string_view windowTitle);

// True when a process listens on the unix stream socket at `socketPath`: a connection is
// accepted, or refused only because the listener's queue is full. The connection is
// closed at once without a byte sent, and the call never waits for the listener.
bool instanceListening(const std::filesystem::path& socketPath);

}  // namespace korvane::ipc
