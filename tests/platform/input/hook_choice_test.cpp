// Which backend records, and what the user is told about it.
#include "platform/input/hook_choice.h"

#include <gtest/gtest.h>

#include "platform/input/simulated_hook.h"

namespace korvane::input {
namespace {

// Probe with the given readable keyboards and mice and a zero third field. The window cases below
// set the third field to 5 with nothing readable.
InputFolderProbe readable(int keyboards, int mice) {
    return InputFolderProbe{keyboards, mice, 0};
}

// Auto picks evdev when at least one keyboard or mouse is readable; otherwise it picks the window,
// and the reason depends on the session. Wayland gives the wayland key, while X11 and Other both
// give noaccess. An explicit Evdev request keeps evdev even with nothing readable, under its own
// key.
TEST(HookChoice, EvdevWhereAKeyboardOrMouseCanBeReadElseTheWindow) {
    struct Case {
        SourceRequest request;
        SessionKind session;
        InputFolderProbe probe;
        Backend backend;
        const char* reason;
    };
    const Case cases[] = {
        {SourceRequest::Auto, SessionKind::X11, readable(1, 1), Backend::Evdev, "macro_record_source_evdev"},
        {SourceRequest::Auto, SessionKind::Wayland, readable(0, 1), Backend::Evdev, "macro_record_source_evdev"},
        {SourceRequest::Auto, SessionKind::Wayland, InputFolderProbe{0, 0, 5}, Backend::Window,
         "macro_record_source_window_wayland"},
        {SourceRequest::Auto, SessionKind::X11, InputFolderProbe{0, 0, 5}, Backend::Window,
         "macro_record_source_window_noaccess"},
        {SourceRequest::Auto, SessionKind::Other, readable(0, 0), Backend::Window,
         "macro_record_source_window_noaccess"},
        {SourceRequest::Window, SessionKind::X11, readable(2, 2), Backend::Window,
         "macro_record_source_window_forced"},
        {SourceRequest::Evdev, SessionKind::Wayland, readable(0, 0), Backend::Evdev,
         "macro_record_source_evdev_none"},
        {SourceRequest::Evdev, SessionKind::X11, readable(1, 0), Backend::Evdev, "macro_record_source_evdev"},
        {SourceRequest::Simulated, SessionKind::X11, readable(1, 1), Backend::Simulated, "macro_record_source_sim"},
    };
    for (const Case& c : cases) {
        const Choice choice = chooseBackend(c.request, c.session, [&] { return c.probe; });
        // The reason key is streamed on failure so a wrong backend names the case it came from.
        EXPECT_EQ(choice.backend, c.backend) << c.reason;
        EXPECT_EQ(choice.reasonKey, c.reason);
    }
}

TEST(HookChoice, RequestsAndSessions) {
    EXPECT_EQ(parseSourceRequest("evdev"), SourceRequest::Evdev);
    EXPECT_EQ(parseSourceRequest("window"), SourceRequest::Window);
    EXPECT_EQ(parseSourceRequest("sim"), SourceRequest::Simulated);
    EXPECT_EQ(parseSourceRequest("auto"), SourceRequest::Auto);
    // Parsing is exact and case sensitive, so "Evdev" and the empty string give no request at all.
    EXPECT_FALSE(parseSourceRequest("Evdev"));
    EXPECT_FALSE(parseSourceRequest(""));

    EXPECT_EQ(sessionKind("wayland", nullptr, nullptr), SessionKind::Wayland);
    EXPECT_EQ(sessionKind("xcb", "x11", nullptr), SessionKind::X11);
    // An X11 client under a Wayland compositor cannot see the others either.
    EXPECT_EQ(sessionKind("xcb", "wayland", "wayland-0"), SessionKind::Wayland);
    EXPECT_EQ(sessionKind("xcb", nullptr, "wayland-0"), SessionKind::Wayland);
    // An empty third argument counts like a missing one, so nothing here marks the session as X11
    // or Wayland.
    EXPECT_EQ(sessionKind("offscreen", nullptr, ""), SessionKind::Other);
}

TEST(HookChoice, TheChosenBackendCapturesAndTheGuardFollowsEvdev) {
    SimulatedHook window;
    SimulatedHook simulated;
    std::vector<bool> guard;
    // Backends are given in the order evdev, window, simulated. The last argument receives each
    // guard change, and a forced window must leave it untouched.
    ChoosingHook forcedWindow(SourceRequest::Window, SessionKind::X11, {nullptr, &window, &simulated},
                              [&guard](bool on) { guard.push_back(on); });
    EXPECT_EQ(forcedWindow.status().reasonKey, "macro_record_source_window_forced");
    ASSERT_TRUE(forcedWindow.start([](const InputEvent&) {}));
    EXPECT_TRUE(window.capturing());
    EXPECT_FALSE(simulated.capturing());
    EXPECT_TRUE(forcedWindow.capturing());
    forcedWindow.stop();
    EXPECT_FALSE(window.capturing());
    EXPECT_TRUE(guard.empty());  // only evdev needs the window to keep its keys

    // Without an evdev backend nothing is readable: the window, for lack of access.
    ChoosingHook automatic(SourceRequest::Auto, SessionKind::Wayland, {nullptr, &window, nullptr});
    // With a null evdev backend, Auto on Wayland falls back to the window with the Wayland reason,
    // as when no device can be read.
    EXPECT_EQ(automatic.status().backend, Backend::Window);
    EXPECT_EQ(automatic.status().reasonKey, "macro_record_source_window_wayland");
    {
        // The inner scope ends this hook's life, so the check after the block shows that
        // destroying the hook stops the simulated backend.
        ChoosingHook sim(SourceRequest::Simulated, SessionKind::X11, {nullptr, &window, &simulated});
        ASSERT_TRUE(sim.start([](const InputEvent&) {}));
        EXPECT_TRUE(simulated.capturing());
    }
    EXPECT_FALSE(simulated.capturing());  // let go when the hook goes
}

}  // namespace
}  // namespace korvane::input
