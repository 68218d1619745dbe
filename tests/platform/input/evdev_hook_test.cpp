// The evdev backend over a folder of FIFOs standing in for /dev/input: the nodes there at the
// start, nodes that appear while recording, a node that goes away with a key held, and every
// node let go at the stop.
#include "platform/input/evdev_hook.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>

#include "tests/files/temp_folder.h"
#include "tests/platform/input/event_pipe.h"

namespace korvane::input {
namespace {

using testing::key;
using testing::report;
using testing::writeRecords;

// The name of the node an open descriptor reads.
std::string nodeName(int fd) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).filename().string();
}

class EventQueue {
  public:
    void push(const InputEvent& event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        changed_.notify_all();
    }
    // The first `count` events; what came by then if they do not come at all (a failure, not a
    // measure of time).
    std::vector<InputEvent> first(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return events_.size() >= count; });
        return events_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<InputEvent> events_;
};

class EvdevFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);  // a write to a node nobody reads fails instead
        classes_ = {{"event0", DeviceClass::Keyboard},
                    {"event1", DeviceClass::Mouse},
                    {"event2", DeviceClass::KeyboardAndMouse},
                    {"event3", DeviceClass::Other}};
    }
    void TearDown() override {
        for (auto& [name, fd] : writers_) ::close(fd);
    }

    EvdevHookOptions options() {
        EvdevHookOptions o;
        o.folder = folder_.path();
        o.classify = [this](int fd) {
            const auto it = classes_.find(nodeName(fd));
            return it == classes_.end() ? DeviceClass::Other : it->second;
        };
        o.open = [this](const std::filesystem::path& node) {
            if (node.filename() == "event7") {  // as a node only root may read
                errno = EACCES;
                return -1;
            }
            return ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        };
        return o;
    }
    void makeNode(const std::string& name) { ASSERT_EQ(::mkfifo((folder_ / name).c_str(), 0600), 0); }
    // Opens the writing end; waits until the hook has opened the reading end.
    int writer(const std::string& name) {
        const int fd = ::open((folder_ / name).c_str(), O_WRONLY | O_CLOEXEC);
        writers_[name] = fd;
        return fd;
    }

    korvane::testing::TempFolder folder_;
    std::map<std::string, DeviceClass> classes_;
    std::map<std::string, int> writers_;
};

InputEvent keyEvent(int code, Action action, std::int64_t ms) {
    return InputEvent{EventKind::Key, code, action, ms, std::nullopt};
}

TEST_F(EvdevFolder, TheProbeCountsReadableKeyboardsAndMice) {
    for (const char* name : {"event0", "event1", "event2", "event3", "event7", "mouse0"}) makeNode(name);
    const EvdevHook hook(options());
    const InputFolderProbe probe = hook.probe();
    EXPECT_EQ(probe.keyboards, 2);
    EXPECT_EQ(probe.mice, 2);
    EXPECT_EQ(probe.unreadable, 1);
    EXPECT_EQ(probe.readable(), 4);
}

TEST_F(EvdevFolder, RecordsFromEveryNodeAndFollowsThemComingAndGoing) {
    for (const char* name : {"event0", "event1", "event3"}) makeNode(name);
    EvdevHook hook(options());
    const HookStatus status = hook.status();
    EXPECT_EQ(status.backend, Backend::Evdev);
    EXPECT_EQ(status.devices, 2);
    EXPECT_FALSE(status.positions);

    EventQueue queue;
    ASSERT_TRUE(hook.start([&queue](const InputEvent& e) { queue.push(e); }));
    EXPECT_TRUE(hook.capturing());
    EXPECT_EQ(hook.openDevices(), 2);  // the third is neither keyboard nor mouse

    const int keyboard = writer("event0");
    const int mouse = writer("event1");
    ASSERT_TRUE(writeRecords(keyboard, {key(1000, KEY_LEFTSHIFT, 1), report(1000), key(1250, KEY_A, 1),
                                        report(1250), key(1400, KEY_A, 2), report(1400)}));
    EXPECT_EQ(queue.first(3).size(), 3u);
    ASSERT_TRUE(writeRecords(mouse, {key(1500, BTN_LEFT, 1), report(1500)}));
    EXPECT_EQ(queue.first(4).back(), (InputEvent{EventKind::Button, BTN_LEFT, Action::Down, 1500, std::nullopt}));

    // A keyboard plugged while recording: its node appears, and is read.
    makeNode("event2");
    const int plugged = writer("event2");
    ASSERT_TRUE(writeRecords(plugged, {key(1600, KEY_Z, 1), report(1600), key(1610, KEY_Z, 0), report(1610)}));
    EXPECT_EQ(queue.first(6).back(), keyEvent(KEY_Z, Action::Up, 1610));

    // The first keyboard goes away with Shift and A held: both are released.
    ::close(keyboard);
    writers_.erase("event0");
    std::vector<InputEvent> events = queue.first(8);
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[6].code, KEY_A);
    EXPECT_EQ(events[6].action, Action::Up);
    EXPECT_EQ(events[7].code, KEY_LEFTSHIFT);
    EXPECT_EQ(events[7].action, Action::Up);

    // The others go on.
    ASSERT_TRUE(writeRecords(mouse, {key(1700, BTN_LEFT, 0), report(1700)}));
    EXPECT_EQ(queue.first(9).back(), (InputEvent{EventKind::Button, BTN_LEFT, Action::Up, 1700, std::nullopt}));
    EXPECT_EQ(hook.openDevices(), 2);

    // Stopping closes every node: nobody reads the FIFOs any more.
    hook.stop();
    EXPECT_FALSE(hook.capturing());
    EXPECT_EQ(hook.openDevices(), 0);
    EXPECT_FALSE(writeRecords(mouse, {key(1800, BTN_LEFT, 1), report(1800)}));
    EXPECT_EQ(errno, EPIPE);
    EXPECT_FALSE(writeRecords(plugged, {key(1800, KEY_Z, 1), report(1800)}));
    EXPECT_EQ(queue.first(9).size(), 9u);
}

TEST_F(EvdevFolder, TheDestructorLetsGoToo) {
    makeNode("event1");
    int mouse = -1;
    {
        EvdevHook hook(options());
        ASSERT_TRUE(hook.start([](const InputEvent&) {}));
        mouse = writer("event1");
    }
    EXPECT_FALSE(writeRecords(mouse, {key(1, BTN_LEFT, 1), report(1)}));
    EXPECT_EQ(errno, EPIPE);
}

TEST_F(EvdevFolder, AFolderThatCannotBeWatchedOrReadCapturesNothing) {
    EvdevHookOptions o = options();
    o.folder = folder_ / "missing";
    EvdevHook hook(o);
    EXPECT_EQ(hook.status().devices, 0);
    EXPECT_EQ(hook.status().reasonKey, "macro_record_source_evdev_none");
    EXPECT_FALSE(hook.start([](const InputEvent&) {}));
    EXPECT_FALSE(hook.capturing());
}

}  // namespace
}  // namespace korvane::input
