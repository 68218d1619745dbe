// The window's control link on the D-Bus session bus (docs/ipc.md): korvanectl hands its
// command line to the running window, which runs it and answers. Names shared by the
// window's side (Qt) and the client (libdbus); no Qt, no libdbus here.
#pragma once

#include <string>

namespace korvane::ipc {

inline constexpr const char* kControlBusName = "org.korvane.Korvane";
inline constexpr const char* kControlObjectPath = "/org/korvane/Control";
inline constexpr const char* kControlInterface = "org.korvane.Control";
// Run(in as arguments, out i exitCode, out s output, out s errors)
inline constexpr const char* kControlRunMethod = "Run";

// What a command left: its exit code and what it wrote to standard output and
// standard error (UTF-8).
struct Reply {
    int exitCode = 0;
    std::string output;
    std::string errors;
};

}  // namespace korvane::ipc
