// The client side of the window's control link (docs/ipc.md), on libdbus: no Qt, so that
// korvanectl can forward its command line to a running window.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/ipc/control_interface.h"

namespace korvane::ipc {

enum class LinkStatus {
    NoBus,     // no session bus can be reached
    NoWindow,  // the bus is there, but no window owns kControlBusName
    Answered,  // the window ran the command; the reply holds its result
    Failed,    // the call went wrong or was not answered in time
};
const char* toString(LinkStatus status);

// The session bus's address: $DBUS_SESSION_BUS_ADDRESS, else "unix:path=$XDG_RUNTIME_DIR/bus"
// when that is a socket of this user (where a systemd user bus listens); empty when neither.
// Never starts a bus.
std::string sessionBusAddress();

// Asks the window to run `arguments` (a command line without the program's name, UTF-8) and
// waits at most `timeout` (at least 1 ms is used) for its answer. Answered fills `reply`;
// every other status leaves it alone and says why in `error` (when given). Arguments that
// are not UTF-8 text without NUL characters cannot travel: Failed, unless no window runs
// (NoWindow). Opens its own private connection and closes it before returning; safe to
// call from any thread, but blocks that thread.
LinkStatus callWindow(const std::vector<std::string>& arguments, Reply& reply,
                      std::chrono::milliseconds timeout, std::string* error);

}  // namespace korvane::ipc
