// Recording from captured input into the macro editor and on into the macro file: delays,
// repeats, the stop button, the recordings of the macro action menu, events that come from the
// capture thread, and the devices let go at every end.
#include "keys/panels/macro_recording.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "keys/macro_files.h"
#include "platform/input/evdev_hook.h"
#include "platform/input/simulated_hook.h"
#include "tests/keys/panels/panel_test_support.h"
#include "tests/platform/input/event_pipe.h"

namespace korvane::keys::panels {
namespace {

using input::Action;
using input::EventKind;
using Place = CMacroControlUI::Place;
using testing::buildPanel;
using testing::child;

// Simulated input that hands its events over from a thread of its own, as evdev does, or
// knows no pointer positions.
class ThreadedHook : public input::SimulatedHook {
  public:
    // Reports the simulated hook's status with only the positions flag replaced, so a test can
    // make the recording believe the capture gives no pointer coordinates.
    input::HookStatus status() override {
        input::HookStatus s = SimulatedHook::status();
        s.positions = positions;
        return s;
    }
    // The press runs on a new thread, and the call joins it before returning. The event has been
    // handed over by then, but, as the posting test shows, the editor gets it only when the
    // dispatcher runs.
    void pressFromThread(int code, Action action) {
        std::thread([this, code, action] { press(EventKind::Key, code, action); }).join();
    }
    bool positions = true;
};

class Recording : public ::testing::Test {
  protected:
    // Members are built in declaration order. services_, device_ and root_ are declared before
    // panel_, so all three exist when panel_'s constructor receives them.
    Recording() : root_(buildPanel(kMacroControlSkin, 0)), panel_(root_.get(), services_.bundle(), &device_) {
        // The panel reads and writes its macro list and .mac files in the fake device's folder.
        // writeMacro and saved use the same folder.
        panel_.SetFolder(device_.folder.path());
    }

    ui::MemoryControl& c(std::string_view name) { return child(*root_, name); }

    // One macro "m" (identifier g0) with `events` alternating presses and releases of keys.
    void writeMacro(int events = 0) {
        // List entry 0 names the macro "m" with identifier "g0". The macro's file is "g0.mac",
        // taken from the identifier.
        ASSERT_TRUE(writeMacroListEntry(device_.folder.path(), 0, {"m", "g0"}));
        std::vector<Json::Value> rows;
        for (int e = 0; e < events; ++e) {
            // Each row has delay 7. Event e has code 4 + e % 20 and is down for even e. For
            // example, writeMacro(2) gives code 4 pressed, then code 5 released, and code 4 comes
            // back at e = 20.
            rows.push_back(eventToJson({10, uint8_t(4 + e % 20), e % 2 == 0, 7}));
        }
        ASSERT_TRUE(writeMacroFile(device_.folder.path() / "g0.mac", "m", "g0", rows));
        // The panel rereads the list, so it sees "m" before any recording starts.
        panel_.LoadList();
    }
    // Reads the Events array back from disk. The assertions therefore see what was saved, not the
    // editor's copy.
    Json::Value saved() { return files::ReadJsonDocument(device_.folder.path() / "g0.mac")["Events"]; }
    void key(int code, Action action) { hook_.press(EventKind::Key, code, action); }
    // With no position, the event reaches the recording without pointer coordinates.
    void button(int code, Action action, std::optional<input::Point> at = std::nullopt) {
        hook_.press(EventKind::Button, code, action, at);
    }

    testing::Services services_;
    testing::FakeDevice device_;
    std::unique_ptr<ui::MemoryControl> root_;
    CMacroControlUI panel_;
    ThreadedHook hook_;
};

TEST_F(Recording, KeysWithTheTimeBetweenThemIntoTheMacroFile) {
    writeMacro();
    MacroRecording recording(hook_, services_.dispatcher);
    // In these tests the third argument chooses the delays: 1 uses measured time, 2 uses the fixed
    // time in macro_fixed_time_edit, and 3 records 0.
    ASSERT_TRUE(recording.Start(panel_, Place::Append, 1));
    EXPECT_TRUE(hook_.capturing());
    EXPECT_TRUE(panel_.Recording());
    EXPECT_FALSE(c("macro_btn_starredio").visible());
    EXPECT_EQ(panel_.RecordSourceKey(), "macro_record_source_sim");

    // Each event's delay is the time until the next recorded event. Ctrl down at 0 and A down at
    // 250 give Ctrl 250. A down to A up is 40 + 60 = 100, and the repeats in between add nothing.
    // A up at 350 to Ctrl up at 600 gives 250, because Volume Up is not recorded. The last event
    // has 0, since nothing follows it yet.
    key(KEY_LEFTCTRL, Action::Down);
    hook_.wait(250);
    key(KEY_A, Action::Down);
    hook_.wait(40);
    key(KEY_A, Action::Repeat);
    key(KEY_A, Action::Down);  // a repeat told as a press
    hook_.wait(60);
    key(KEY_A, Action::Up);
    hook_.wait(250);
    key(KEY_VOLUMEUP, Action::Down);  // no row: left out
    key(KEY_LEFTCTRL, Action::Up);
    ASSERT_EQ(panel_.EventCount(), 4);
    EXPECT_EQ(panel_.EventAt(0), (MacroEvent{event_kind::kModifier, 0x01, true, 250}));
    EXPECT_EQ(panel_.EventAt(1), (MacroEvent{event_kind::kKey, 0x04, true, 100}));
    EXPECT_EQ(panel_.EventAt(2), (MacroEvent{event_kind::kKey, 0x04, false, 250}));
    EXPECT_EQ(panel_.EventAt(3), (MacroEvent{event_kind::kModifier, 0x01, false, 0}));

    // Stop lets go of the capture, ends the panel's recording state and writes the macro file.
    recording.Stop();
    EXPECT_FALSE(hook_.capturing());
    EXPECT_FALSE(panel_.Recording());
    EXPECT_FALSE(recording.Active());
    const Json::Value events = saved();
    ASSERT_EQ(events.size(), 4u);
    // In the file a modifier event has Type 9, and the delay is stored as a string.
    EXPECT_EQ(events[0]["Type"].asInt(), 9);
    EXPECT_EQ(events[0]["Delay"].asString(), "250");
    EXPECT_EQ(events[1]["Button"].asInt(), 4);
    EXPECT_EQ(events[1]["Delay"].asString(), "100");
    EXPECT_EQ(events[2]["Action"].asString(), "up");
    EXPECT_EQ(events[3]["Delay"].asString(), "0");
    // Nothing more reaches the editor.
    EXPECT_FALSE(hook_.press(EventKind::Key, KEY_B, Action::Down));
    EXPECT_EQ(panel_.EventCount(), 4);
}

TEST_F(Recording, FixedAndNoDelays) {
    writeMacro();
    c("macro_fixed_time_edit").setText("30");
    MacroRecording recording(hook_, services_.dispatcher);
    ASSERT_TRUE(recording.Start(panel_, Place::Append, 2));
    key(KEY_B, Action::Down);
    hook_.wait(500);
    key(KEY_B, Action::Up);
    // With fixed delays every event gets the edit's 30, including the last one, whatever time
    // actually passed (500 here).
    EXPECT_EQ(panel_.DelayAt(0), "30");
    EXPECT_EQ(panel_.DelayAt(1), "30");
    // Starting while a recording runs saves the earlier one first and starts the capture again.
    // This is why starts() counts 2.
    ASSERT_TRUE(recording.Start(panel_, Place::Append, 3));  // the first recording is saved
    EXPECT_EQ(saved().size(), 2u);
    key(KEY_C, Action::Down);
    hook_.wait(500);
    key(KEY_C, Action::Up);
    EXPECT_EQ(panel_.DelayAt(2), "0");
    EXPECT_EQ(panel_.DelayAt(3), "0");
    EXPECT_EQ(hook_.starts(), 2);
}

// The callback is asked only for left-button events, four times here. The left press and release
// over the stop button are both left out, while the right press at the same place is kept.
TEST_F(Recording, TheClickOnTheStopButtonIsNotRecorded) {
    writeMacro();
    const input::Point onStop{5, 5};
    std::vector<std::optional<input::Point>> asked;
    MacroRecording recording(hook_, services_.dispatcher,
                             [&](const ui::Control& control, std::optional<input::Point> at) {
                                 EXPECT_EQ(control.name(), "macro_btn_stopredio");
                                 asked.push_back(at);
                                 return at == onStop;
                             });
    ASSERT_TRUE(recording.Start(panel_, Place::Append, 3));
    button(input::button_code::kLeft, Action::Down, input::Point{100, 100});
    button(input::button_code::kLeft, Action::Up, input::Point{100, 100});
    button(input::button_code::kRight, Action::Down, onStop);  // only the left button stops
    button(input::button_code::kLeft, Action::Down, onStop);
    button(input::button_code::kLeft, Action::Up, onStop);
    recording.Stop();
    ASSERT_EQ(panel_.EventCount(), 3);
    EXPECT_EQ(panel_.EventAt(0), (MacroEvent{event_kind::kMouseButton, 0x01, true, 0}));
    EXPECT_EQ(panel_.EventAt(1), (MacroEvent{event_kind::kMouseButton, 0x01, false, 0}));
    EXPECT_EQ(panel_.EventAt(2), (MacroEvent{event_kind::kMouseButton, 0x02, true, 0}));
    EXPECT_EQ(asked.size(), 4u);
}

// Without positions the callback gets no point and must answer for where the pointer is now. The
// press is dropped because the pointer is on the button, but the release is recorded because it
// has moved away, even though its press was not recorded.
TEST_F(Recording, WithoutPositionsThePointerIsAskedWhereItIsNow) {
    writeMacro();
    hook_.positions = false;
    bool pointerOnStop = true;
    int asked = 0;
    MacroRecording recording(hook_, services_.dispatcher, [&](const ui::Control&, std::optional<input::Point> at) {
        EXPECT_FALSE(at);
        ++asked;
        return pointerOnStop;
    });
    ASSERT_TRUE(recording.Start(panel_, Place::Append, 3));
    button(input::button_code::kLeft, Action::Down);
    pointerOnStop = false;
    button(input::button_code::kLeft, Action::Up);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(panel_.EventCount(), 1);
    EXPECT_EQ(panel_.EventAt(0), (MacroEvent{event_kind::kMouseButton, 0x01, false, 0}));
}

// Event 1 (code 5 released) is selected. Inserting before it puts Z's pair at 1 and 2 and moves
// the selection to 3. Inserting after 3 then puts the extra button's pair at 4 and 5. In each
// recorded pair the first event gets the measured time and the second gets 0.
TEST_F(Recording, BeforeAndAfterTheSelectedEvent) {
    writeMacro(2);  // key 4 pressed, key 5 released
    MacroRecording recording(hook_, services_.dispatcher);
    c("macro_action_list").selectItem(1, ui::Notify::No);
    ASSERT_TRUE(recording.Start(panel_, Place::Before, 1));
    key(KEY_Z, Action::Down);
    hook_.wait(20);
    key(KEY_Z, Action::Up);
    EXPECT_EQ(panel_.SelectedEvent(), 3);  // the selected event moved down and stays selected
    ASSERT_TRUE(recording.Start(panel_, Place::After, 1));
    button(input::button_code::kExtra, Action::Down);
    hook_.wait(15);
    button(input::button_code::kExtra, Action::Up);
    recording.Stop();
    ASSERT_EQ(panel_.EventCount(), 6);
    EXPECT_EQ(panel_.EventAt(1), (MacroEvent{event_kind::kKey, 0x1D, true, 20}));
    EXPECT_EQ(panel_.EventAt(2), (MacroEvent{event_kind::kKey, 0x1D, false, 0}));
    EXPECT_EQ(panel_.EventAt(3)->button, 5);
    EXPECT_EQ(panel_.EventAt(4), (MacroEvent{event_kind::kMouseButton, 0x10, true, 15}));
    EXPECT_EQ(panel_.EventAt(5), (MacroEvent{event_kind::kMouseButton, 0x10, false, 0}));
    EXPECT_EQ(saved().size(), 6u);
}

// A replacement takes the first key press only. The new event keeps the replaced event's down flag
// (released) and its delay (7), the recording ends by itself, and the file is updated at once.
TEST_F(Recording, AReplacementTakesOneKeyKeepsThePressStateAndEnds) {
    writeMacro(2);
    MacroRecording recording(hook_, services_.dispatcher);
    c("macro_action_list").selectItem(1, ui::Notify::No);  // key 5, released, delay 7
    ASSERT_TRUE(recording.Start(panel_, Place::Replace, 3));
    key(KEY_LEFTALT, Action::Up);  // a release left over from before: no key is replaced by it
    EXPECT_TRUE(recording.Active());
    key(KEY_RIGHTSHIFT, Action::Down);
    EXPECT_FALSE(recording.Active());
    EXPECT_FALSE(hook_.capturing());
    EXPECT_FALSE(panel_.Recording());
    ASSERT_EQ(panel_.EventCount(), 2);
    EXPECT_EQ(panel_.EventAt(1), (MacroEvent{event_kind::kModifier, 0x20, false, 7}));
    EXPECT_EQ(saved()[1]["Type"].asInt(), 9);

    // Nothing selected, nothing to replace.
    c("macro_action_list").selectItem(-1, ui::Notify::No);
    // Replace needs a selected event. With none, Start fails before capturing anything.
    EXPECT_FALSE(recording.Start(panel_, Place::Replace, 3));
    EXPECT_FALSE(hook_.capturing());
    EXPECT_FALSE(panel_.Recording());
}

// Events from the capture thread are posted to the dispatcher. The release posted before Stop is
// discarded when it runs afterwards, so the editor and the file keep only the press.
TEST_F(Recording, EventsFromTheCaptureThreadArePostedAndNoneAfterTheStop) {
    writeMacro();
    MacroRecording recording(hook_, services_.dispatcher);
    ASSERT_TRUE(recording.Start(panel_, Place::Append, 1));
    hook_.pressFromThread(KEY_A, Action::Down);
    EXPECT_EQ(panel_.EventCount(), 0);  // not on the capture thread
    services_.dispatcher.runPending();
    EXPECT_EQ(panel_.EventCount(), 1);
    hook_.pressFromThread(KEY_A, Action::Up);
    recording.Stop();
    services_.dispatcher.runPending();
    EXPECT_EQ(panel_.EventCount(), 1);
    EXPECT_EQ(saved().size(), 1u);
}

// The list starts two short of the limit. A and B fill it, C and D are dropped, and the recording
// keeps running instead of stopping.
TEST_F(Recording, AtFourThousandEventsFurtherOnesAreDropped) {
    writeMacro(kMaxMacroEvents - 2);
    MacroRecording recording(hook_, services_.dispatcher);
    ASSERT_TRUE(recording.Start(panel_, Place::Append, 1));
    for (int code : {KEY_A, KEY_B, KEY_C, KEY_D}) key(code, Action::Down);
    EXPECT_TRUE(recording.Active());
    recording.Stop();
    EXPECT_EQ(panel_.EventCount(), kMaxMacroEvents);
    EXPECT_EQ(saved().size(), static_cast<Json::ArrayIndex>(kMaxMacroEvents));
    EXPECT_EQ(panel_.EventAt(kMaxMacroEvents - 1)->button, 0x05);  // B; C and D are dropped
}

// Destroying the recording does what Stop does: the capture ends and the file is written.
TEST_F(Recording, GoingAwayLetsGoAndSaves) {
    writeMacro();
    {
        MacroRecording recording(hook_, services_.dispatcher);
        ASSERT_TRUE(recording.Start(panel_, Place::Append, 1));
        key(KEY_Q, Action::Down);
    }
    EXPECT_FALSE(hook_.capturing());
    EXPECT_FALSE(panel_.Recording());
    EXPECT_EQ(saved().size(), 1u);
}

// The whole way from evdev records in a device node to the macro file.
class EvdevRecording : public Recording {
  protected:
    // SIGPIPE is ignored so that a write to a FIFO with no reader fails with an error instead of
    // ending the test process.
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
    input::EvdevHookOptions options() {
        input::EvdevHookOptions o;
        o.folder = nodes_.path();
        // Every node is taken as both keyboard and mouse, so key and button records from the same
        // node are both read.
        o.classify = [](int) { return input::DeviceClass::KeyboardAndMouse; };
        return o;
    }
    // Runs what the capture thread posted until the editor holds `count` events (or it never
    // will: a failure, not a measure of time).
    void awaitEvents(int count) {
        // The limit only stops a test whose events never arrive. Reaching the count ends the loop
        // at once.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (panel_.EventCount() < count && std::chrono::steady_clock::now() < until) {
            services_.dispatcher.runPending();
            std::this_thread::yield();
        }
    }
    korvane::testing::TempFolder nodes_;
};

TEST_F(EvdevRecording, FromADeviceNodeIntoTheMacroFile) {
    using input::testing::key;
    using input::testing::report;
    writeMacro();
    // The node is a FIFO named event4 in the folder the hook watches.
    ASSERT_EQ(::mkfifo((nodes_ / "event4").c_str(), 0600), 0);
    input::EvdevHook evdev(options());
    MacroRecording recording(evdev, services_.dispatcher);
    ASSERT_TRUE(recording.Start(panel_, Place::Append, 1));
    EXPECT_EQ(panel_.RecordSourceKey(), "macro_record_source_evdev");
    // Opening a FIFO for writing blocks until a reader has it open, so this returns only after the
    // hook has opened event4.
    const int node = ::open((nodes_ / "event4").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(node, 0);
    // Key values 1, 2 and 0 are press, repeat and release. A held from 1000 to 1400 gives 400. A's
    // release to the middle button at 1650 gives 250, because PROG1 is left out. The middle button
    // to Shift at 1700 gives 50.
    ASSERT_TRUE(input::testing::writeRecords(
        node, {key(1000, KEY_A, 1), report(1000), key(1300, KEY_A, 2), report(1300), key(1350, KEY_A, 2),
               report(1350), key(1400, KEY_A, 0), report(1400), key(1410, KEY_PROG1, 1), report(1410),
               key(1650, BTN_MIDDLE, 1), report(1650), key(1700, KEY_LEFTSHIFT, 1), report(1700)}));
    awaitEvents(4);
    ASSERT_EQ(panel_.EventCount(), 4);
    EXPECT_EQ(panel_.EventAt(0), (MacroEvent{event_kind::kKey, 0x04, true, 400}));
    EXPECT_EQ(panel_.EventAt(1), (MacroEvent{event_kind::kKey, 0x04, false, 250}));
    EXPECT_EQ(panel_.EventAt(2), (MacroEvent{event_kind::kMouseButton, 0x04, true, 50}));
    EXPECT_EQ(panel_.EventAt(3)->type, event_kind::kModifier);

    // The device goes away mid-recording: what it held is released, so the macro does not
    // leave Shift and the middle button pressed.
    ::close(node);
    awaitEvents(6);
    ASSERT_EQ(panel_.EventCount(), 6);
    EXPECT_EQ(panel_.EventAt(4)->down, false);
    EXPECT_EQ(panel_.EventAt(5)->down, false);
    recording.Stop();
    // After the stop the hook holds no device open.
    EXPECT_EQ(evdev.openDevices(), 0);
    EXPECT_EQ(saved().size(), 6u);
}

}  // namespace
}  // namespace korvane::keys::panels
