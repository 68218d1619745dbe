// The session on simulated devices, without a window: which device object an interface gets,
// the channel it opens, the move between cable and receiver (with its link wait off the
// driving thread), losing a device, and sleep.
#include "session/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pages/ui_executor.h"
#include "platform/hid/sim_backend.h"
#include "platform/log/logger.h"
#include "sim/simulator.h"
#include "tests/support/recording_backend.h"
#include "ui/manual_dispatcher.h"

namespace korvane::session {
namespace {

using device::DeviceKind;

// A device object that records what the session asks of it.
class CountingDevice : public devices::CKorvaneUSBDevice {
  public:
    using CKorvaneUSBDevice::CKorvaneUSBDevice;
    // Counts each OnConnected call from the session: the switch tests expect 1 after a move to the
    // receiver, 2 once the cable is back, and 0 when the window is inactive, so the count tells
    // whether the device was read again.
    void OnConnected() override { ++connects; }
    // Keeps the code together with the kind of interface it arrived on, so a test can check that a
    // cable notification comes tagged as Mouse and not as the receiver.
    void HandleNotification(uint16_t code, DeviceKind from) override {
        notifications.push_back({code, from});
    }
    int connects = 0;
    std::vector<std::pair<uint16_t, DeviceKind>> notifications;
};

// Turns each listener call into a short string in `events`, so a test can compare the whole
// ordered sequence at once, for example "created mouse 0" followed by "bound cable mouse".
class Recorder : public SessionListener {
  public:
    // The return value decides whether the session keeps the new device; with `acceptPages` false
    // the device is dropped and never bound.
    bool deviceCreated(devices::CKorvaneUSBDevice& device, int templateIndex) override {
        events.push_back("created " + device.familyName() + " " + std::to_string(templateIndex));
        return acceptPages;
    }
    // The label carries the transport, so one mouse plugged in by cable and by receiver gives two
    // distinct "bound" entries.
    void commandBound(devices::CKorvaneUSBDevice& device, bool receiver) override {
        events.push_back(std::string("bound ") + (receiver ? "receiver " : "cable ") +
                         device.familyName());
    }
    void switchedToCable(devices::CKorvaneUSBDevice& device) override {
        events.push_back("to cable " + device.familyName());
    }
    void switchedToReceiver(devices::CKorvaneUSBDevice& device) override {
        events.push_back("to receiver " + device.familyName());
    }
    void commandLost(devices::CKorvaneUSBDevice& device) override {
        events.push_back("lost " + device.familyName());
    }
    // Counted once per interface found, so one cabled mouse gives 2: its command and its
    // consumer-control interface.
    void interfaceFound() override { ++found; }
    void firstScanDone() override { ++firstScans; }
    // Each call stores the full list of refused paths; an empty list is how the session reports
    // that an earlier refusal has cleared.
    void accessDenied(const std::vector<std::string>& paths) override { denials.push_back(paths); }

    std::vector<std::string> events;
    std::vector<std::vector<std::string>> denials;
    int found = 0;
    int firstScans = 0;
    bool acceptPages = true;
};

// Gives devices a fixed 1920×1080 screen, paths that lead nowhere, and the recording backend, so
// every packet a device sends can be counted afterwards.
class Host : public devices::DeviceHost {
  public:
    explicit Host(hid::Backend& backend) : backend_(backend) {}
    hid::Backend& backend() override { return backend_; }
    const devices::DevicePaths& paths() const override { return paths_; }
    int screenWidth() const override { return 1920; }
    int screenHeight() const override { return 1080; }

  private:
    hid::Backend& backend_;
    devices::DevicePaths paths_{"/nonexistent/program", "/nonexistent/user"};
};

class SessionTest : public ::testing::Test {
  protected:
    hid::SimBackend bus;
    sim::Simulator simulator{sim::busFor(bus)};
    // Wraps the simulated bus and is handed to the host, so packets from the devices pass through
    // it on their way to the simulator.
    korvane::testing::RecordingBackend recorder{bus};
    Host host{recorder};
    ui::ManualDispatcher dispatcher;
    pages::UiExecutor executor{dispatcher};
    Recorder listener;
    // The factory makes a CountingDevice for each family and keeps a raw pointer in `made`, while
    // the returned unique_ptr goes to the session; tests use `made` to see how many objects were
    // ever created.
    Session session{host, executor, listener,
                    [this](device::DeviceFamily, devices::DeviceHost& h) {
                        auto d = std::make_unique<CountingDevice>(h);
                        made.push_back(d.get());
                        return d;
                    }};
    std::vector<CountingDevice*> made;

    // Expects exactly one object, which is what lets the switch and loss tests show that the
    // session reuses a device instead of making a new one.
    CountingDevice& mouse() {
        EXPECT_EQ(made.size(), 1u);
        return *made.front();
    }
    // Runs the driving thread's queue until `done` holds.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            dispatcher.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool saw(const std::string& event) const {
        return std::find(listener.events.begin(), listener.events.end(), event) !=
               listener.events.end();
    }
    // Counts the packets the recorder holds under 0xAA; tests call recorder.clear() right before a
    // switch so the count covers that switch alone.
    int linkQueries() const { return static_cast<int>(recorder.packets(0xAA).size()); }
};

TEST_F(SessionTest, ACableMakesOneDeviceWhoseChannelAndReaderOpen) {
    ASSERT_TRUE(simulator.plug("mouse"));
    // pollOnce scans and binds on the calling thread, so the events can be checked straight after
    // it without pumping.
    ASSERT_TRUE(session.pollOnce());
    EXPECT_EQ(listener.events, (std::vector<std::string>{"created mouse 0", "bound cable mouse"}));
    EXPECT_EQ(listener.found, 2);  // the command and the consumer-control interface
    CountingDevice& m = mouse();
    EXPECT_TRUE(m.channel().isOpen());
    EXPECT_FALSE(m.isWireless());
    EXPECT_FALSE(m.channel().isWireless());
    EXPECT_TRUE(session.readerOpen(m, DeviceKind::Mouse));
    // Its notifications reach the device on the driving thread.
    ASSERT_TRUE(simulator.notify("mouse", 0x1102));
    // The notification is handed over through the dispatcher, so it arrives only once the queue is
    // pumped.
    ASSERT_TRUE(pumpUntil([&] { return !m.notifications.empty(); }));
    EXPECT_EQ(m.notifications.front(), std::make_pair(uint16_t{0x1102}, DeviceKind::Mouse));
}

TEST_F(SessionTest, ADeviceThisUserMayNotOpenIsToldOnceAndClearedOnceItOpens) {
    bus.setAccessDenied("mouse", true);
    ASSERT_TRUE(simulator.plug("mouse"));
    ASSERT_TRUE(session.pollOnce());
    const std::vector<std::string> both{"sim:mouse#vid_320f&pid_221c&mi_01&col03",
                                        "sim:mouse#vid_320f&pid_221c&mi_01&col04"};
    ASSERT_EQ(listener.denials.size(), 1u);
    EXPECT_EQ(listener.denials[0], both);
    EXPECT_EQ(session.deniedInterfaces(), both);
    // While access is refused, no device object is made at all.
    EXPECT_TRUE(made.empty());
    // The same refusal again is no news.
    ASSERT_TRUE(session.pollOnce());
    EXPECT_EQ(listener.denials.size(), 1u);
    // Access granted (the rules installed, the device plugged in again): bound, and cleared.
    bus.setAccessDenied("mouse", false);
    // After access is granted, this scan both binds the mouse and reports an empty denial list,
    // giving exactly two denial reports in all.
    ASSERT_TRUE(session.pollOnce());
    ASSERT_EQ(listener.denials.size(), 2u);
    EXPECT_TRUE(listener.denials[1].empty());
    EXPECT_TRUE(session.deniedInterfaces().empty());
    EXPECT_TRUE(saw("bound cable mouse"));
    EXPECT_TRUE(mouse().channel().isOpen());
}

TEST_F(SessionTest, CableAndReceiverSwitchTheSameDeviceBothWays) {
    ASSERT_TRUE(simulator.plug("mouse"));
    ASSERT_TRUE(simulator.plug("mouse-receiver"));
    // Both the cable and the receiver appear in one scan; they share one device object, which uses
    // the cable while its receiver reader is opened as well.
    ASSERT_TRUE(session.pollOnce());
    CountingDevice& m = mouse();
    EXPECT_FALSE(m.isWireless());  // the cable wins
    EXPECT_TRUE(saw("bound receiver mouse"));
    EXPECT_TRUE(session.readerOpen(m, DeviceKind::MouseReceiver));

    // Pulling the cable moves the device to its receiver; the link is waited for off the
    // driving thread, which hears of it only afterwards.
    listener.events.clear();
    recorder.clear();
    ASSERT_TRUE(simulator.unplug("mouse"));
    ASSERT_TRUE(session.pollOnce());
    EXPECT_TRUE(m.isWireless());
    EXPECT_TRUE(m.channel().isWireless());
    EXPECT_TRUE(m.channel().isOpen());
    EXPECT_FALSE(session.readerOpen(m, DeviceKind::Mouse));
    // Still empty here: the "to receiver" call is posted only after the link wait finishes on its
    // own thread.
    EXPECT_TRUE(listener.events.empty());
    ASSERT_TRUE(pumpUntil([&] { return saw("to receiver mouse"); }));
    EXPECT_EQ(m.connects, 1);
    // The receiver answers the first query, so the wait ends after one query.
    EXPECT_EQ(linkQueries(), 1);  // answered at once

    // Plugging it back moves it to the cable.
    listener.events.clear();
    ASSERT_TRUE(simulator.plug("mouse"));
    ASSERT_TRUE(session.pollOnce());
    EXPECT_FALSE(m.isWireless());
    EXPECT_FALSE(m.channel().isWireless());
    // The move back to the cable needs no link wait, so it is reported during pollOnce and the
    // device is read again straight away.
    EXPECT_EQ(listener.events.front(), "to cable mouse");
    EXPECT_EQ(m.connects, 2);
    EXPECT_EQ(made.size(), 1u);  // one object all along
}

TEST_F(SessionTest, AReceiverThatCannotReachItsMouseIsAskedTwentySixTimes) {
    ASSERT_TRUE(simulator.plug("mouse"));
    ASSERT_TRUE(simulator.plug("mouse-receiver"));
    ASSERT_TRUE(session.pollOnce());
    CountingDevice& m = mouse();
    // With the link down, the receiver never answers, so the wait runs through every query it
    // allows.
    ASSERT_TRUE(simulator.link("mouse-receiver", false));
    recorder.clear();
    ASSERT_TRUE(simulator.unplug("mouse"));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.pollOnce());
    // The driving thread is free at once; the wait takes 26 × 50 ms on its own thread.
    EXPECT_LT(linkQueries(), 26);
    ASSERT_TRUE(pumpUntil([&] { return saw("to receiver mouse"); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(26 * 50));
    EXPECT_EQ(linkQueries(), 26);
    // The device is read once more even though the receiver never answered.
    EXPECT_EQ(m.connects, 1);  // read again whether or not it answered
}

TEST_F(SessionTest, AnInactiveDeviceMovesWithoutTheWait) {
    ASSERT_TRUE(simulator.plug("mouse"));
    ASSERT_TRUE(simulator.plug("mouse-receiver"));
    ASSERT_TRUE(session.pollOnce());
    // An inactive window makes the move happen inside pollOnce, with no link query and no new
    // read.
    mouse().setWindowActive(false);
    recorder.clear();
    ASSERT_TRUE(simulator.unplug("mouse"));
    ASSERT_TRUE(session.pollOnce());
    EXPECT_TRUE(saw("to receiver mouse"));
    EXPECT_EQ(linkQueries(), 0);
    EXPECT_EQ(mouse().connects, 0);
}

TEST_F(SessionTest, LosingTheLastInterfaceClosesTheChannelAndKeepsTheObject) {
    ASSERT_TRUE(simulator.plug("mouse-receiver"));
    ASSERT_TRUE(session.pollOnce());
    CountingDevice& m = mouse();
    EXPECT_TRUE(saw("bound receiver mouse"));
    EXPECT_TRUE(m.isWireless());
    ASSERT_TRUE(simulator.unplug("mouse-receiver"));
    ASSERT_TRUE(session.pollOnce());
    // Losing the only interface reports the loss and closes the channel, but the object stays in
    // `made` to be reopened later.
    EXPECT_TRUE(saw("lost mouse"));
    EXPECT_FALSE(m.channel().isOpen());
    EXPECT_FALSE(session.readerOpen(m, DeviceKind::MouseReceiver));
    // Back again: the same object, opened again.
    ASSERT_TRUE(simulator.plug("mouse-receiver"));
    ASSERT_TRUE(session.pollOnce());
    EXPECT_TRUE(m.channel().isOpen());
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(SessionTest, WhileAsleepNothingIsActedOn) {
    ASSERT_TRUE(simulator.plug("mouse"));
    ASSERT_TRUE(session.pollOnce());
    CountingDevice& m = mouse();
    session.setAwake(false);
    listener.events.clear();
    ASSERT_TRUE(simulator.unplug("mouse"));
    ASSERT_TRUE(session.pollOnce());
    // Asleep, the scan still updates the slot list, so the command slot below shows as unbound,
    // yet the session makes no listener call and leaves the channel open.
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(m.channel().isOpen());  // its loss was not acted on
    EXPECT_FALSE(session.slotList()[static_cast<size_t>(
                                        device::findRow(m.supportedDevice().vendorId,
                                                        m.supportedDevice().productId,
                                                        DeviceKind::Mouse,
                                                        device::InterfaceRole::Command))]
                     .isBound());
}

TEST_F(SessionTest, ADeviceWithoutAPageIsDropped) {
    listener.acceptPages = false;
    ASSERT_TRUE(simulator.plug("mouse"));
    ASSERT_TRUE(session.pollOnce());
    // Refused by the listener, the device never reaches allDevices and never gets a channel bound.
    EXPECT_TRUE(session.allDevices().empty());
    EXPECT_FALSE(saw("bound cable mouse"));
}

}  // namespace
}  // namespace korvane::session
