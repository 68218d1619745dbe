#include "session/device_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/hid/sim_backend.h"
#include "sim/simulator.h"
#include "pages/ui_executor.h"
#include "ui/manual_dispatcher.h"

namespace korvane::session {
namespace {

// Runs the watch on its thread and the handlers on this one.
class WatchTest : public ::testing::Test {
protected:
    hid::SimBackend bus;
    sim::Simulator simulator{sim::busFor(bus)};
    ui::ManualDispatcher dispatcher;
    pages::UiExecutor executor{dispatcher};
    device::SlotList slots = device::makeSlotList();
    std::vector<std::string> events;
    int firstScans = 0;
    DeviceWatch watch{bus, slots, executor,
                      DeviceWatch::Handlers{
                          [this](size_t s) { events.push_back("found " + std::to_string(s)); },
                          [this](size_t s) { events.push_back("lost " + std::to_string(s)); },
                          [this] { ++firstScans; },
                          [this](const std::vector<std::string>& paths) { denials.push_back(paths); }}};
    std::vector<std::vector<std::string>> denials;
    std::jthread thread;

    void start() {
        thread = std::jthread([this](std::stop_token stop) { watch.run(stop); });
    }
    // Runs the UI side until `done` holds (bounded by a generous real-time limit).
    template <typename Pred>
    bool pumpUntil(Pred done) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            dispatcher.advance(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Lets the watch make `n` more passes.
    void passes(unsigned n) {
        unsigned target = watch.passes() + n;
        ASSERT_TRUE(pumpUntil([&] { return watch.passes() >= target; }));
    }
    ~WatchTest() override {
        // A synchronous send gives up on the stop request, so this never hangs.
        thread.request_stop();
        if (thread.joinable()) thread.join();
    }
};

TEST_F(WatchTest, NothingPluggedPostsTheFirstScanOnceAndNothingElse) {
    start();
    passes(3);
    EXPECT_EQ(firstScans, 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(WatchTest, BothInterfacesOfADeviceAreFoundAndLost) {
    start();
    passes(1);
    ASSERT_TRUE(simulator.plug("mouse"));
    ASSERT_TRUE(pumpUntil([&] { return events.size() >= 2; }));
    // In enumeration order: the consumer collection comes first in the descriptor.
    EXPECT_EQ(events, (std::vector<std::string>{"found 5", "found 4"}));
    EXPECT_EQ(slots[4].path, "sim:mouse#vid_320f&pid_221c&mi_01&col04");
    ASSERT_TRUE(simulator.unplug("mouse"));
    ASSERT_TRUE(pumpUntil([&] { return events.size() >= 4; }));
    // The presence check walks the slots in order.
    EXPECT_EQ(events[2], "lost 4");
    EXPECT_EQ(events[3], "lost 5");
    EXPECT_FALSE(slots[4].isBound());
}

TEST_F(WatchTest, ASecondIdenticalDeviceIsNotReported) {
    ASSERT_TRUE(simulator.plug("mouse"));
    start();
    ASSERT_TRUE(pumpUntil([&] { return events.size() >= 2; }));
    ASSERT_TRUE(simulator.plug("mouse", "mouse-2"));
    passes(3);
    EXPECT_EQ(events.size(), 2u);
    // Once the first goes, the twin takes its slots.
    ASSERT_TRUE(simulator.unplug("mouse"));
    ASSERT_TRUE(pumpUntil([&] { return events.size() >= 6; }));
    EXPECT_EQ(events[4], "found 5");
    EXPECT_EQ(events[5], "found 4");
    EXPECT_EQ(slots[4].path.rfind("sim:mouse-2#", 0), 0u);
}

TEST_F(WatchTest, ARefusedDeviceIsReportedWhenTheRefusalChangesOnly) {
    bus.setAccessDenied("mouse", true);
    ASSERT_TRUE(simulator.plug("mouse"));
    ASSERT_TRUE(simulator.plug("keyboard"));
    start();
    ASSERT_TRUE(pumpUntil([&] { return !denials.empty() && events.size() >= 2; }));
    EXPECT_EQ(denials[0], (std::vector<std::string>{"sim:mouse#vid_320f&pid_221c&mi_01&col03",
                                                    "sim:mouse#vid_320f&pid_221c&mi_01&col04"}));
    passes(3);
    EXPECT_EQ(denials.size(), 1u) << "every scan refused again, but nothing changed";
    // The keyboard, which this user may open, was found all along.
    EXPECT_EQ(events, (std::vector<std::string>{"found 1", "found 0"}));
    bus.setAccessDenied("mouse", false);
    ASSERT_TRUE(pumpUntil([&] { return denials.size() >= 2 && events.size() >= 4; }));
    EXPECT_TRUE(denials[1].empty());
    EXPECT_EQ(events[2], "found 5");
    EXPECT_EQ(events[3], "found 4");
}

TEST_F(WatchTest, StopEndsTheWatchWhileItWaitsForTheWindow) {
    ASSERT_TRUE(simulator.plug("keyboard"));
    start();
    // Nobody runs the UI side: the watch blocks in its synchronous send until stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    thread.request_stop();
    thread.join();
    SUCCEED();
}

}  // namespace
}  // namespace korvane::session
