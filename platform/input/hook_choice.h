// Which capture backend records a macro, and why: evdev where the user may read at least one
// keyboard or mouse node, else the program's own window (the only way on Wayland without
// access to the input devices); or what the user forced with --record-source or
// KORVANE_RECORD_SOURCE. The reason is a language key the macro editor shows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/device_hook.h"
#include "platform/input/evdev_hook.h"

namespace korvane::input {

enum class SourceRequest { Auto, Evdev, Window, Simulated };
// "auto", "evdev", "window", "sim"; nullopt for anything else.
std::optional<SourceRequest> parseSourceRequest(std::string_view text);

enum class SessionKind { X11, Wayland, Other };
// From the toolkit's platform name ("xcb", "wayland", …) and the environment's
// XDG_SESSION_TYPE and WAYLAND_DISPLAY (null: unset). An X11 client in a Wayland session
// counts as Wayland: other programs' windows are out of its reach.
SessionKind sessionKind(std::string_view platformName, const char* sessionType, const char* waylandDisplay);

struct Choice {
    Backend backend = Backend::None;
    std::string reasonKey;
};
// `probe` is asked only when it matters (Auto and Evdev).
Choice chooseBackend(SourceRequest request, SessionKind session, const std::function<InputFolderProbe()>& probe);

// A hook that makes the choice each time it is asked or started and hands the work to the
// chosen backend. While evdev captures, `guard(true)` lets the window keep the keys to itself
// (they are recorded from evdev; the window's buttons must not act on them).
class ChoosingHook : public DeviceHook {
  public:
    struct Backends {
        EvdevHook* evdev = nullptr;
        DeviceHook* window = nullptr;
        DeviceHook* simulated = nullptr;
    };
    ChoosingHook(SourceRequest request, SessionKind session, Backends backends,
                 std::function<void(bool)> guard = {});
    ~ChoosingHook() override;

    HookStatus status() override;
    bool start(Sink sink) override;
    void stop() override;
    bool capturing() const override;

  private:
    DeviceHook* backendFor(Backend backend) const;
    Choice choose() const;

    SourceRequest request_;
    SessionKind session_;
    Backends backends_;
    std::function<void(bool)> guard_;
    DeviceHook* active_ = nullptr;
    bool guarding_ = false;
};

}  // namespace korvane::input
