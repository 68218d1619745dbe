// The mouse's threads: notifications from the consumer-control interfaces, the light preview,
// and stopping them.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "lighting/light_tables.h"
#include "platform/log/logger.h"
#include "session/notification_reader.h"
#include "tests/support/mouse_rig.h"

namespace korvane::devices {
namespace {

using testing::MouseRig;
using testing::waitFor;

// Collects the debug lines while it lives.
class LogLines {
  public:
    LogLines() {
        // Logging is switched on only while this object lives; lines arrive from the device
        // threads, so the list is guarded by the mutex.
        log::setEnabled(true);
        log::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~LogLines() {
        // Clears the sink before the object goes away, so no thread writes into a destroyed list.
        log::setSink({});
        log::setEnabled(false);
    }
    // Counts the lines that contain text anywhere in them, not just lines equal to it.
    int count(std::string_view text) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(
            std::count_if(lines_.begin(), lines_.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The consumer-control interfaces of the rig's mouse, read as the session reads them: each
// notification goes to the mouse on the rig's UI thread.
class Consumers {
  public:
    explicit Consumers(MouseRig& rig) : rig_(rig) {}
    ~Consumers() { closeAll(); }

    session::NotificationReader& open(const std::string& bus) {
        const device::DeviceKind kind =
            bus == "mouse" ? device::DeviceKind::Mouse : device::DeviceKind::MouseReceiver;
        auto reader = std::make_unique<session::NotificationReader>(
            &rig_.recorder, kind,
            [this, kind](uint16_t code) {
                rig_.host.dispatcher_.post(
                    [this, kind, code] { rig_.mouse->HandleNotification(code, kind); });
            },
            rig_.mouse->notificationStopText());
        // EXPECT rather than ASSERT keeps a reader that failed to open in the list, so closeAll
        // still reaches it.
        EXPECT_TRUE(reader->open(rig_.consumerPath(bus))) << bus;
        readers_.push_back(std::move(reader));
        return *readers_.back();
    }
    void closeAll() {
        // close() on an already closed reader does nothing, so closeAll can run again in the
        // destructor.
        for (auto& r : readers_) {
            r->close();
        }
    }

  private:
    MouseRig& rig_;
    std::vector<std::unique_ptr<session::NotificationReader>> readers_;
};

bool resyncTimerRunning(MouseRig& rig) {
    // The resync timer belongs to the tab control, not to the mouse.
    return rig.host.dispatcher_.isTimerRunning(*rig.tabControl, pages::timer::kResync);
}

TEST(MouseNotifications, ResyncRequestStartsTheTabTimer) {
    MouseRig rig;
    rig.connect();
    rig.mouse->ReloadProfile();
    Consumers consumers(rig);
    consumers.open("mouse");
    // 0x0401 is the resync request.
    ASSERT_TRUE(rig.simulator.notify("mouse", 0x0401));
    ASSERT_TRUE(waitFor(rig.host.dispatcher_, [&] { return resyncTimerRunning(rig); }));
    // 50 ms later the tab runs OnResync: the on-board settings are read.
    rig.recorder.clear();
    // The timer waits 50 ms: at 49 ms no 0x05 read has gone out, and the 50th ms fires it and
    // stops the timer.
    rig.host.dispatcher_.advance(49);
    EXPECT_TRUE(rig.recorder.packets(0x05).empty());
    rig.host.dispatcher_.advance(1);
    EXPECT_FALSE(resyncTimerRunning(rig));
    EXPECT_EQ(rig.recorder.packets(0x05).size(), 3u);  // active profile, then 56 + 15 bytes
}

TEST(MouseNotifications, ProfileAndStageButtonsRefreshThePage) {
    MouseRig rig;
    rig.connect();
    rig.mouse->ReloadProfile();
    rig.mouse->RefreshPage();
    Consumers consumers(rig);
    consumers.open("mouse");
    // The onboardProfile() wait below shows the notification has been handled before the page is
    // checked.
    ASSERT_TRUE(rig.simulator.notify("mouse", 0x1132));  // profile 2, stage 3
    ASSERT_TRUE(waitFor(rig.host.dispatcher_, [&] { return rig.mouse->onboardProfile() == 2; }));
    EXPECT_EQ(rig.mouse->profileData().activeStage(), 3);
    EXPECT_TRUE(rig.page->find("DPI_select_check_3")->selected());
    EXPECT_FALSE(rig.page->find("DPI_select_check_1")->selected());
    EXPECT_EQ(rig.page->find("DPI_slider_3")->attribute("thumbimage"),
              "file='Control/SliderBar1_Thumb.png'");

    ASSERT_TRUE(rig.simulator.notify("mouse", 0x1001));  // profile 1, stage unchanged
    ASSERT_TRUE(waitFor(rig.host.dispatcher_, [&] { return rig.mouse->onboardProfile() == 1; }));
    // A stage field that is unchanged leaves the active stage at 3.
    EXPECT_EQ(rig.mouse->profileData().activeStage(), 3);
}

TEST(MouseNotifications, FlashFadesAllLedsOnlyInModeSixFromTheCable) {
    struct Case {
        const char* bus;
        int mode;
        bool flash;
    };
    // Only the cable in mode 6 flashes; another mode, or the receiver, leaves the LEDs dark.
    const Case cases[] = {{"mouse", 6, true}, {"mouse", 3, false}, {"mouse-receiver", 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bus) + " mode " + std::to_string(c.mode));
        MouseRig rig;
        rig.connect();
        ASSERT_TRUE(rig.simulator.plug("mouse-receiver"));
        Consumers consumers(rig);
        consumers.open(c.bus);
        lighting::LightEffect e;
        e.SelectItem = static_cast<uint8_t>(c.mode);
        e.Light = 5;
        e.Red = 255;
        const lighting::LightWords w = lighting::packLightEffect(e);
        rig.mouse->SetLightEffect(w.word1, w.word2, w.word3, w.word4);
        // One fade frame brings the level to 0 first, so a flash shows as a change.
        rig.mouse->FrameFadeLeds();
        ASSERT_EQ(rig.mouse->colours()[0].level, 0);
        // The resync request after the flash tells when the thread has handled both.
        ASSERT_TRUE(rig.simulator.notify(c.bus, 0x0403));
        ASSERT_TRUE(rig.simulator.notify(c.bus, 0x0401));
        ASSERT_TRUE(waitFor(rig.host.dispatcher_, [&] { return resyncTimerRunning(rig); }));
        rig.mouse->FrameFadeLeds();
        for (const lighting::LedColour& led : rig.mouse->colours()) {
            // A flash sets every LED to level 254; without one they stay at 0.
            EXPECT_EQ(led.level, c.flash ? 254 : 0);
        }
    }
}

TEST(MouseThreads, PreviewFillsTheColoursAndEveryThreadStopsWithinItsBound) {
    LogLines log;
    MouseRig rig;
    rig.connect();
    ASSERT_TRUE(rig.simulator.plug("mouse-receiver"));
    rig.mouse->OnConnected();
    ASSERT_TRUE(rig.mouse->previewRunning());
    Consumers consumers(rig);
    session::NotificationReader& cable = consumers.open("mouse");
    session::NotificationReader& receiver = consumers.open("mouse-receiver");

    // The shipped profile's mode 1 turns the wheel: the colours change by themselves.
    const std::vector<lighting::LedColour> first = rig.mouse->colours();
    // The wait gives up only as waitFor allows; the colours must change while nothing else drives
    // them.
    ASSERT_TRUE(waitFor(rig.host.dispatcher_, [&] { return rig.mouse->colours() != first; }));
    // The page paints the light buttons and the mirrored LED; the device sends the frame.
    rig.mousePage->PaintLightFrame();
    rig.mouse->SendLightFrame();
    EXPECT_NE(rig.page->find("light_0_")->backgroundColour(), 0u);
    EXPECT_FALSE(rig.recorder.packets(0x12).empty());

    // Reopening the cable's interface replaces its reader.
    cable.close();
    ASSERT_TRUE(cable.open(rig.consumerPath("mouse")));
    EXPECT_TRUE(cable.isOpen());
    // Closing the cable's reader writes this line once; reopening adds none.
    EXPECT_EQ(log.count("MS 设备同步线程设定退出"), 1);

    cable.close();
    EXPECT_FALSE(cable.isOpen());
    EXPECT_TRUE(receiver.isOpen());
    EXPECT_EQ(log.count("MS 设备同步线程设定退出"), 2);
    cable.close();  // closed already: nothing
    // The second close of the cable also counts only once, and the receiver's reader stays open.
    EXPECT_EQ(log.count("线程退出：：对象处于激发状态"), 2);

    // The first stop ends the thread and logs once; a second stop finds nothing running.
    EXPECT_EQ(rig.mouse->StopLightPreview(), ThreadStop::Ended);
    EXPECT_FALSE(rig.mouse->previewRunning());
    EXPECT_EQ(log.count("MS灯光线程设定退出"), 1);
    EXPECT_EQ(rig.mouse->StopLightPreview(), ThreadStop::NotRunning);

    // A new connection starts a new preview; destroying the mouse stops it.
    rig.mouse->OnConnected();
    // Closes the receiver's reader, which gives the third sync exit line. The page and the tab are
    // dropped before the mouse, so destroying the mouse stops the second preview.
    consumers.closeAll();
    rig.mousePage.reset();
    rig.tab.reset();
    rig.mouse.reset();
    EXPECT_EQ(log.count("MS灯光线程设定退出"), 2);
    EXPECT_EQ(log.count("MS 设备同步线程设定退出"), 3);
    // No thread hit its wait timeout.
    EXPECT_EQ(log.count("对象处于非激发状态，超时"), 0);
}

TEST(MouseThreads, PreviewIdlesWhileSynchronisedOrClosed) {
    MouseRig rig;
    rig.connect();
    rig.mouse->OnConnected();
    rig.mouse->setSyncActive(true);
    rig.mouse->SetSyncColour(3, 0x80102030);
    // The sync engine's colour stays: the preview draws nothing while synchronised.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.mouse->GetSyncColour(3), 0x80102030u);
    rig.mouse->setSyncActive(false);
    ASSERT_TRUE(
        waitFor(rig.host.dispatcher_, [&] { return rig.mouse->GetSyncColour(3) != 0x80102030u; }));
    // With the channel closed the preview idles, but it still ends when stopped.
    rig.mouse->channel().setOpen(false);
    EXPECT_EQ(rig.mouse->StopLightPreview(), ThreadStop::Ended);
}

}  // namespace
}  // namespace korvane::devices
