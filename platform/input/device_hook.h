// Capture of the user's key and mouse button events while a macro is recorded, behind one
// small interface with a backend per way of getting them: evdev (every keyboard and mouse of
// the machine the user may read), the program's own window, and a simulated source for tests.
// A hook only listens: it never grabs a device and never holds events back from other programs.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/input/input_event.h"

namespace korvane::input {

enum class Backend { None, Evdev, Window, Simulated };
const char* backendName(Backend backend);

// What a hook captures from and why, for the user. `reasonKey` is a language key.
struct HookStatus {
    Backend backend = Backend::None;
    std::string reasonKey;
    // Readable keyboards and mice (evdev), or -1 where that means nothing.
    int devices = -1;
    // Whether events carry the pointer's position; without it "where the pointer is now" is
    // the best answer (evdev knows no desktop positions).
    bool positions = true;
};

// Every reason a hook or the choice between hooks gives.
inline constexpr std::array<std::string_view, 7> kStatusTextKeys = {
    "macro_record_source_evdev",          "macro_record_source_evdev_none",
    "macro_record_source_window_wayland", "macro_record_source_window_noaccess",
    "macro_record_source_window_forced",  "macro_record_source_sim",
    "macro_record_source_none"};

class DeviceHook {
  public:
    // Called for every event while capturing; on the hook's own thread or on the UI thread,
    // by backend. Never called once stop() has returned.
    using Sink = std::function<void(const InputEvent&)>;

    virtual ~DeviceHook() = default;
    // What start() would capture from now.
    virtual HookStatus status() = 0;
    // Starts capturing into `sink` (a running capture is stopped first). False when nothing
    // can be captured; the hook is then stopped.
    virtual bool start(Sink sink) = 0;
    // Stops and lets go of every device. Safe to call at any time, more than once.
    virtual void stop() = 0;
    virtual bool capturing() const = 0;
};

}  // namespace korvane::input
