// The lighting-owner switch and game-event lighting with its 5 s return.
#include <gtest/gtest.h>

#include "lighting/panel/game_event_light.h"
#include "lighting/panel/light_owner.h"
#include "tests/lighting/panel/light_test_support.h"
#include "ui/manual_dispatcher.h"

namespace korvane::lighting::panel {
namespace {

using test::DeviceWithPanel;
using test::TestLightTarget;

class Owner : public ::testing::Test {
  protected:
    // owner is declared last, so every family is registered before it is used. Each broadcast pair
    // it sends is recorded.
    Owner()
        : window("Container", "root"),
          owner(families, [this](int w, int l) { broadcasts.emplace_back(w, l); }) {
        // The status text starts with the "on" text, matching the owner state at start.
        window.add("Button", "control_light_status").setText("控制灯光");
        families.add(LightFamily::Keyboards, &keyboard);
        families.add(LightFamily::Mice, &mouse);
        families.add(LightFamily::MousePads, &pad);
        families.add(LightFamily::Headsets, &headset);
        owner.setStatusControl(&window);
    }
    std::string status() { return window.find("control_light_status")->text(); }

    ui::MemoryControl window;
    TestLightTarget keyboard{LightKind::Keyboard}, mouse{LightKind::Mouse},
        pad{LightKind::MousePad}, headset{LightKind::Headset};
    LightFamilies families;
    std::vector<std::pair<int, int>> broadcasts;
    LightOwnerSwitch owner;
};

TEST_F(Owner, ToggleGivesTheLightingUpAndTakesItBack) {
    EXPECT_TRUE(owner.lightOwner());
    owner.Toggle();
    EXPECT_FALSE(owner.lightOwner());
    EXPECT_EQ(status(), "不控制灯光");
    // Turning off sends one broadcast, the pair (1, 0).
    EXPECT_EQ(broadcasts, (std::vector<std::pair<int, int>>{{1, 0}}));
    for (TestLightTarget* d : {&keyboard, &mouse, &pad}) {
        EXPECT_EQ(d->ownerCalls, std::vector<bool>{false});
    }
    EXPECT_TRUE(headset.ownerCalls.empty());  // headsets are not told

    owner.Toggle();
    EXPECT_TRUE(owner.lightOwner());
    EXPECT_EQ(status(), "控制灯光");
    EXPECT_EQ(broadcasts.back(), (std::pair<int, int>{1, 1}));
    // Turning back on appends true after the earlier false.
    EXPECT_EQ(keyboard.ownerCalls, (std::vector<bool>{false, true}));
}

TEST_F(Owner, NoticesSetTheStateWithoutABroadcast) {
    // A notice of (1, 0) sets the state and tells the devices, but sends no broadcast.
    owner.OnNotice(1, 0);
    EXPECT_FALSE(owner.lightOwner());
    EXPECT_EQ(status(), "不控制灯光");
    EXPECT_FALSE(mouse.lightingOwner());
    owner.OnNotice(2, 1);  // not a notice we know
    // Only the values 0 and 1 act; 5 leaves the state off.
    owner.OnNotice(1, 5);
    EXPECT_FALSE(owner.lightOwner());
    owner.OnNotice(1, 1);
    EXPECT_TRUE(owner.lightOwner());
    EXPECT_EQ(status(), "控制灯光");
    EXPECT_TRUE(mouse.lightingOwner());
    EXPECT_TRUE(broadcasts.empty());
}

TEST_F(Owner, SleepTakesTheLightingAwayUntilResume) {
    // Sleep clears each device's owner flag but keeps the owner state itself on.
    owner.OnSuspend();
    EXPECT_FALSE(owner.awake());
    EXPECT_TRUE(owner.lightOwner());
    EXPECT_FALSE(pad.lightingOwner());
    owner.OnNotice(1, 1);  // allowed again while asleep: still nothing until resume
    EXPECT_FALSE(pad.lightingOwner());
    owner.OnResume();
    EXPECT_TRUE(owner.awake());
    EXPECT_TRUE(pad.lightingOwner());
    EXPECT_TRUE(keyboard.lightingOwner());

    // Turn off, then sleep and resume: the devices stay off, and only the toggle sent a broadcast.
    owner.Toggle();
    owner.OnSuspend();
    owner.OnResume();
    EXPECT_FALSE(mouse.lightingOwner());  // resume hands back the owner state, which is off
    EXPECT_EQ(broadcasts.size(), 1u);
}

class GameEvents : public ::testing::Test {
  protected:
    GameEvents()
        : window("Container", "root"),
          events(dispatcher, &window,
                 [] {
                     // This size shows up as the last two arguments of WriteDeviceSettings.
                     return ScreenSize{1280, 720};
                 },
                 panels),
          d(LightKind::Keyboard) {
        panels.setPanel(&d.device, &d.panel);
        window.setTimerHandler([this](const ui::Notification& n) {
            // Each timer notification's wParam is passed on as the timer id, together with the
            // panel's device.
            events.OnTimer(static_cast<int>(n.wParam), &d.device);
        });
    }

    ui::ManualDispatcher dispatcher;
    ui::MemoryControl window;
    LightFamilies panels;
    GameEventLighting events;
    DeviceWithPanel d;
};

TEST_F(GameEvents, StartFromMode25StoresMode1AndReturnsAfterFiveSeconds) {
    // The record starts in mode 25 with a stored mode of 13.
    d.device.setRecord(LightEffect{.SelectItem = 25, .Light = 4, .Red = 9, .OldLedmode = 13});
    d.device.setSyncActive(true);

    // Event 0 with mode 7. Mode 25 is above 20, so the stored mode becomes 1, and sync is turned
    // off.
    events.OnGameEvent(&d.device, 0, 7);
    LightEffect e = d.device.record();
    EXPECT_EQ(e.SelectItem, 7);
    EXPECT_EQ(e.OldLedmode, 1);
    EXPECT_EQ(e.Red, 9);
    EXPECT_FALSE(d.device.syncActive());
    EXPECT_EQ(d.panel.GetMode(), 7);
    EXPECT_EQ(d.device.log,
              (std::vector<std::string>{"SetLightEffect", "SaveProfile", "LoadProfile",
                                        "WriteDeviceSettings(0,0,1,1280,720)"}));
    EXPECT_TRUE(events.returnPending());

    // After 4999 ms nothing has returned yet. Sync is turned on again so the test can check that
    // the return clears it at 5000 ms.
    dispatcher.advance(4999);
    EXPECT_EQ(d.device.record().SelectItem, 7);
    d.device.setSyncActive(true);
    dispatcher.advance(1);
    EXPECT_EQ(d.device.record().SelectItem, 1);
    EXPECT_EQ(d.panel.GetMode(), 1);
    EXPECT_FALSE(d.device.syncActive());
    EXPECT_FALSE(events.returnPending());
    // The return adds four log entries to the four from the start.
    EXPECT_EQ(d.device.log.size(), 8u);
}

TEST_F(GameEvents, TheStoredModeIsTheCurrentOneUnlessItIs0OrAbove20) {
    // Pairs of (current mode, stored mode). Modes 0 and anything above 20 store 1.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {5, 5}, {20, 20}, {21, 1}, {255, 1}};
    for (auto [mode, stored] : cases) {
        // The record is reset on every round, so each event reads a fresh current mode.
        d.device.setRecord(LightEffect{.SelectItem = static_cast<std::uint8_t>(mode)});
        events.OnGameEvent(&d.device, 0, 3);
        EXPECT_EQ(d.device.record().OldLedmode, stored) << mode;
    }
}

TEST_F(GameEvents, ANewEventRestartsThePeriodAndOnlyStartKeepsTheMode) {
    d.device.setRecord(LightEffect{.SelectItem = 6});
    events.OnGameEvent(&d.device, 0, 23);  // Game_Start: keeps 6
    // The clock moves 3 s, which is before the first return falls due.
    dispatcher.advance(3000);
    events.OnGameEvent(&d.device, 2, 28);  // Game_Kill: switches, keeps the stored mode
    EXPECT_EQ(d.device.record().SelectItem, 28);
    EXPECT_EQ(d.device.record().OldLedmode, 6);
    dispatcher.advance(4000);  // 7 s after the first, 4 s after the second
    EXPECT_EQ(d.device.record().SelectItem, 28);
    events.OnGameEvent(&d.device, 5, 2);  // unknown: only restarts the period
    EXPECT_EQ(d.device.record().SelectItem, 28);
    // Still no return 4999 ms after the unknown event, which shows that it restarted the period.
    dispatcher.advance(4999);
    EXPECT_EQ(d.device.record().SelectItem, 28);
    dispatcher.advance(1);
    EXPECT_EQ(d.device.record().SelectItem, 6);
}

TEST_F(GameEvents, WithoutADeviceNothingStarts) {
    events.OnGameEvent(nullptr, 0, 4);
    EXPECT_FALSE(events.returnPending());
    // A timer id other than kGameEventTimer is not taken and returns false.
    EXPECT_FALSE(events.OnTimer(1011, &d.device));
    // The game-event timer is taken even without a device, but it changes nothing.
    EXPECT_TRUE(events.OnTimer(kGameEventTimer, nullptr));
    EXPECT_TRUE(d.device.log.empty());
}

}  // namespace
}  // namespace korvane::lighting::panel
