// The page base and what sits beside every page: binding the key and light buttons, the
// sub-pages, painting the light buttons, the battery panel and the device tab's timers.
#include "pages/device_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "pages/device_tab.h"
#include "pages/power_panel.h"
#include "tests/support/no_devices_backend.h"
#include "tests/support/test_page_host.h"
#include "ui/memory_control.h"

namespace korvane::pages {
namespace {

using devices::CKorvaneUSBDevice;

// A window for the tab: shows and hides the tab as the window would.
class TestHost : public korvane::testing::TestPageHost {
  public:
    // The window's message handler mirrors the tab messages: kShowTab with a nonzero lParam shows
    // the tab and with zero hides it, so the offline and online cases can be read from the tab
    // control's visibility.
    TestHost() : TestPageHost(backend_, devices::DevicePaths{"/prog", "/user"}) {
        onMessage = [this](int message, int64_t, int64_t lParam) {
            if (message == message::kShowTab && tab != nullptr) {
                tab->setVisible(lParam != 0);
            }
        };
    }
    // Stays null until a fixture points it at its tab control; kShowTab messages that arrive
    // before then are ignored.
    ui::Control* tab = nullptr;

  private:
    korvane::testing::NoDevicesBackend backend_;
};

// Builds a page whose select panel mixes names the binder must accept or reject, plus two tab
// layouts with 4 and 3 pages for the sub-page cases.
std::unique_ptr<ui::MemoryControl> makePage() {
    auto page = std::make_unique<ui::MemoryControl>("KorvaneUSBDevice", "page");
    auto& panel = page->add("SelectPanel", "device_key_light");
    // The cases are lower and upper case prefixes, indices inside and past the counts, "light_"
    // with no index, and an unknown prefix.
    const char* names[] = {"key_0", "Key_3", "key_11", "light_0", "Light_3", "light_12", "light_", "other_1"};
    for (const char* n : names) {
        panel.add("DeviceKeyButton", n);
    }
    // It sits inside ledCount, so only its class keeps lightButton(1) unbound.
    panel.add("Button", "light_1");  // not a DeviceKeyButton
    auto& fs = page->add("TabLayout", "device_function_switch");
    for (int i = 0; i < 4; ++i) fs.add("Container", "f" + std::to_string(i));
    auto& ks = page->add("TabLayout", "device_key_function_switch");
    for (int i = 0; i < 3; ++i) ks.add("Container", "k" + std::to_string(i));
    return page;
}

// With both counts 11, indices 0 to 10 bind, so key_11 and light_12 stay unbound.
TEST(BindPage, BindsIndexedButtonsWithinTheCounts) {
    TestHost host;
    CKorvaneUSBDevice device(host);
    auto page = makePage();
    device.setKeyCount(11);
    device.setLedCount(11);
    DevicePage view(host, device, page.get());
    // BindPage needs a page XML set; without one the second test shows the counts dropping to 0.
    view.setPageXml("XML\\DeviceXml\\mousedevice.xml");
    view.BindPage();

    EXPECT_NE(view.keyButton(0), nullptr);
    EXPECT_NE(view.keyButton(3), nullptr);     // prefix compared without case
    EXPECT_EQ(view.keyButton(11), nullptr);    // beyond keyCount
    EXPECT_NE(view.lightButton(0), nullptr);
    EXPECT_NE(view.lightButton(3), nullptr);
    EXPECT_EQ(view.lightButton(1), nullptr);   // wrong class
    EXPECT_EQ(view.lightButton(12), nullptr);  // "light_12" with ledCount 11
    // Bound light buttons start white at full level.
    EXPECT_EQ(view.lightButton(3)->backgroundColour(), 0xFFFFFFFFu);
    // Unbound buttons are not painted and keep the control's default background of 0.
    EXPECT_EQ(page->find("light_12")->backgroundColour(), 0u);
}

// Here the page has an XML and counts but its key button sits directly under the page, with no
// select panel over it, so nothing binds.
TEST(BindPage, WithoutSelectPanelOrXmlBindsNothing) {
    TestHost host;
    CKorvaneUSBDevice device(host);
    ui::MemoryControl page("KorvaneUSBDevice", "page");
    page.add("DeviceKeyButton", "key_0");
    device.setKeyCount(2);
    device.setLedCount(2);
    DevicePage view(host, device, &page);
    view.setPageXml("x");
    view.BindPage();
    EXPECT_EQ(view.keyButton(0), nullptr);

    CKorvaneUSBDevice empty(host);
    empty.setKeyCount(5);
    empty.setLedCount(5);
    DevicePage emptyView(host, empty, nullptr);
    emptyView.BindPage();  // no XML: counts drop to 0
    EXPECT_EQ(empty.keyCount(), 0);
    EXPECT_EQ(empty.ledCount(), 0);
}

// Each case gives the sub-page type, the expected function page and the expected key page; -1
// means the key switch must stay where it was. Type 4 gives function 3 for Mouse and Keyboard but
// function 0 and key 2 for MousePad, so the device kind matters as well as the type.
TEST(ShowSubPage, SelectsPagesByTypeAndKind) {
    struct Case {
        device::DeviceKind kind;
        int type, function, key;
    };
    const Case cases[] = {
        {device::DeviceKind::Mouse, 2, 0, 1},    {device::DeviceKind::Mouse, 6, 0, 1},
        {device::DeviceKind::Mouse, 3, 1, -1},   {device::DeviceKind::Mouse, 8, 1, -1},
        {device::DeviceKind::Mouse, 4, 3, -1},   {device::DeviceKind::Keyboard, 4, 3, -1},
        {device::DeviceKind::MousePad, 4, 0, 2}, {device::DeviceKind::Mouse, 7, 0, 2},
        {device::DeviceKind::Mouse, 5, 2, -1},   {device::DeviceKind::Mouse, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case gets a new host, device and page, so a selection made by one case cannot carry
        // into the next.
        TestHost host;
        CKorvaneUSBDevice device(host);
        auto page = makePage();
        device::SupportedDevice row;
        row.kind = c.kind;
        device.setSupportedDevice(row);
        DevicePage view(host, device, page.get());
        // Both switches start away from 0 (pages 1 and 2), so a case that resets a switch can be
        // told apart from one that leaves it alone.
        page->find("device_function_switch")->selectPage(1);
        page->find("device_key_function_switch")->selectPage(2);
        // Always 2 here; a case with key -1 compares against it.
        int keyBefore = page->find("device_key_function_switch")->currentPage();
        view.ShowSubPage(c.type);
        EXPECT_EQ(view.subPageType(), c.type);
        EXPECT_EQ(page->find("device_function_switch")->currentPage(), c.function);
        EXPECT_EQ(page->find("device_key_function_switch")->currentPage(), c.key < 0 ? keyBefore : c.key);
    }
}

// With keyCount 0 and ledCount 4, only light_0 and Light_3 bind.
TEST(PaintLightFrame, PaintsButtonsOnlyForTheOwner) {
    TestHost host;
    CKorvaneUSBDevice device(host);
    auto page = makePage();
    device.setKeyCount(0);
    device.setLedCount(4);
    DevicePage view(host, device, page.get());
    view.setPageXml("x");
    view.BindPage();
    device.SetSyncColour(3, 0x80'10'20'30);  // level 0x80, blue 0x10, green 0x20, red 0x30
    device.setLightingOwner(false);
    view.PaintLightFrame();
    // The binder's starting white is still there, so a non-owner frame writes nothing.
    EXPECT_EQ(view.lightButton(3)->backgroundColour(), 0xFFFFFFFFu);  // not owner: untouched
    device.setLightingOwner(true);
    // The device is wireless here, and the owner's frame is still painted.
    device.setWireless(true);
    view.PaintLightFrame();
    // The sync colour comes back as ARGB: the level becomes alpha, then red 0x30, green 0x20 and
    // blue 0x10, so 0x80'10'20'30 is painted as 0x80302010.
    EXPECT_EQ(view.lightButton(3)->backgroundColour(), 0x80302010u);
    view.lightButton(3)->setVisible(false);
    device.SetSyncColour(3, 0);
    view.PaintLightFrame();
    EXPECT_EQ(view.lightButton(3)->backgroundColour(), 0x80302010u);  // hidden buttons keep theirs
}

// The panel built with 2 and the one built with 3 share one control tree, so the second panel's
// output overwrites the first's.
TEST(PowerPanel, ShowsChargeStateAndPhone) {
    ui::MemoryControl root("MpDevicePower", "power");
    auto& layout = root.add("Container", "device_power_Layout");
    layout.add("CircleProgress", "device_Power_progress").setRange(0, 100);
    layout.add("Label", "device_power_value");
    layout.add("Control", "device_wuxian_logo");
    layout.add("Control", "device_power_status");
    layout.add("Label", "device_phone_type");

    CMpDevicePowerUI mouse(&root, 2, 0);
    mouse.SetBatteryPanel(false);
    EXPECT_FALSE(layout.visible());
    mouse.SetBatteryPanel(true);
    EXPECT_TRUE(layout.visible());
    mouse.ShowPowerStatus({80, 1, 2, 1, 0, 0});
    // The progress shows 100 minus the charge: 80 % gives 20.
    EXPECT_EQ(root.find("device_Power_progress")->value(), 20);
    EXPECT_EQ(root.find("device_power_value")->text(), "80%");
    // With the status's second and fourth fields at 1, the wireless logo is shown and the charging
    // image is used; the pad cases below set both to 0 and get the hidden logo and the powered
    // image.
    EXPECT_TRUE(root.find("device_wuxian_logo")->visible());
    EXPECT_EQ(root.find("device_power_status")->backgroundImage(), "file='power/powering.png'");
    EXPECT_EQ(root.find("device_phone_type")->text(), "");  // only pads show the phone

    CMpDevicePowerUI pad(&root, 3, 0);
    // The phone code is the status's third field; codes 1 to 3 have their own names, while 0 and
    // an unknown 9 both fall back to the no-device name.
    const std::pair<uint8_t, const char*> phones[] = {
        {1, "Phone_type_iphone"}, {2, "Phone_type_samsung"}, {3, "Phone_type_other"}, {0, "Phone_type_no_device"}, {9, "Phone_type_no_device"}};
    for (auto [code, name] : phones) {
        pad.ShowPowerStatus({100, 0, code, 0, 0, 0});
        EXPECT_EQ(root.find("device_phone_type")->text(), name);
        EXPECT_EQ(root.find("device_phone_type")->backgroundImage(), std::string("file='power/") + name + ".png'");
    }
    EXPECT_FALSE(root.find("device_wuxian_logo")->visible());
    EXPECT_EQ(root.find("device_power_status")->backgroundImage(), "file='power/powered.png'");
}

// A device that records which operations the tab's timers ran.
class RecordingDevice : public CKorvaneUSBDevice {
public:
    using CKorvaneUSBDevice::CKorvaneUSBDevice;
    void OnConnected() override { calls.push_back("connect"); }
    void OnResync() override { calls.push_back("resync"); }
    void ReadPowerStatus() override { calls.push_back("power"); }
    void SendLightFrame() override { ++streams; }
    int IsOnline() override {
        calls.push_back("online");
        return online ? 1 : 0;
    }
    // Holds every recorded operation except frame sends, in the order they ran.
    std::vector<std::string> calls;
    // Frame sends are only counted; at one every 5 ms they would swamp the call list.
    int streams = 0;
    // Read by IsOnline, so a test can take the device offline and bring it back between timer
    // ticks.
    bool online = true;
};

// Members are built in declaration order: the host before the device and page that take it, and
// the tab control before the tab. The page has no control tree. The tab's timers run on
// host.dispatcher_, and the frame stream advances with host.clock, so the tests move the two
// separately.
struct TabFixture {
    TestHost host;
    ui::MemoryControl tabControl{"DeviceOption", "tab"};
    RecordingDevice device{host};
    DevicePage page{host, device, nullptr};
    CDeviceOptionUI tab{&tabControl, host.dispatcher_, host};
    TabFixture() {
        host.tab = &tabControl;
        tab.setPage(&page);
    }
};

TEST(DeviceTab, ClosedWiredDeviceConnectsButDoesNotKeepStreaming) {
    TabFixture f;
    f.device.setBatteryPanel(true);
    // The connect timer fires only when 500 ms have passed in full, not at 499.
    f.tab.startTimer(timer::kConnect, 500);
    f.host.dispatcher_.advance(499);
    EXPECT_TRUE(f.device.calls.empty());
    f.host.dispatcher_.advance(1);
    EXPECT_EQ(f.device.calls, std::vector<std::string>{"connect"});
    f.host.dispatcher_.advance(100);
    f.host.clock.advance(std::chrono::milliseconds(100));
    // 100 ms of clock would be 20 frames on an open channel, as the next test shows.
    EXPECT_EQ(f.device.streams, 0);  // closed channel: nothing is streamed or painted
    EXPECT_FALSE(f.page.frameStreamRunning());
    EXPECT_FALSE(f.tab.timerRunning(timer::kPower));  // power polling needs an open channel
    // An idle dispatcher means that no timer is left after the connect.
    EXPECT_TRUE(f.host.dispatcher_.idle());
}

TEST(DeviceTab, OfflineWirelessDeviceRetriesEveryThreeSeconds) {
    // An open channel needs a backend that opens; the reachability branch only
    // needs the channel's flag, so set it by hand.
    TabFixture f;
    // Wireless with an open channel takes the reachability path: the connect tick asks IsOnline
    // first and connects only if the device answers.
    f.device.setWireless(true);
    f.device.channel().setOpen(true);
    f.device.online = false;
    f.tabControl.setVisible(true);
    f.tab.startTimer(timer::kConnect, 500);
    f.host.dispatcher_.advance(500);
    EXPECT_EQ(f.device.calls, std::vector<std::string>{"online"});
    EXPECT_FALSE(f.tabControl.visible());
    EXPECT_EQ(f.tab.failCount(), 1);
    // While offline, the check repeats every 3000 ms and each failure adds one to failCount: 500
    // gives 1, 3500 gives 2, and 6500 finds the device online, resets the count, shows the tab and
    // connects.
    f.host.dispatcher_.advance(3000);
    EXPECT_EQ(f.tab.failCount(), 2);
    f.device.online = true;
    f.host.dispatcher_.advance(3000);
    EXPECT_EQ(f.tab.failCount(), 0);
    EXPECT_TRUE(f.tabControl.visible());
    ASSERT_GE(f.device.calls.size(), 2u);
    EXPECT_EQ(f.device.calls.back(), "connect");
    // Wireless sends no frames (they never go over the 2.4 GHz link) and polls reachability
    // every 3 s after 2 s.
    f.device.calls.clear();
    // The frame stream is running but sends nothing; the first reachability poll comes 2000 ms
    // after the connect at 6500, so none has run by 7500.
    f.host.dispatcher_.advance(1000);
    f.host.clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(f.device.streams, 0);
    EXPECT_TRUE(f.page.frameStreamRunning());
    f.host.dispatcher_.advance(1000);
    EXPECT_EQ(f.device.calls, std::vector<std::string>{"online"});
    f.device.online = false;
    // The poll at 11500 finds the device gone and hides the tab again.
    f.host.dispatcher_.advance(3000);
    EXPECT_FALSE(f.tabControl.visible());
    // The open flag was set by hand, so it is cleared before the fixture is torn down.
    f.device.channel().setOpen(false);
}

TEST(DeviceTab, WiredOpenDeviceStreamsEveryFiveMsAndPollsPower) {
    TabFixture f;
    f.device.setBatteryPanel(true);
    f.device.channel().setOpen(true);
    f.tab.startTimer(timer::kConnect, 500);
    f.host.dispatcher_.advance(500);
    f.host.dispatcher_.advance(100);
    f.host.clock.advance(std::chrono::milliseconds(100));
    // Frames go every 5 ms of clock, so 100 ms gives 20.
    EXPECT_EQ(f.device.streams, 20);
    // Not the owner of the lighting: nothing is sent, and the stream waits for it again.
    f.device.setLightingOwner(false);
    f.host.clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(f.device.streams, 20);
    f.device.setLightingOwner(true);
    f.host.clock.advance(std::chrono::milliseconds(1000));
    // The stream resumes once ownership is back; the test asks only for at least one more frame,
    // not an exact count.
    EXPECT_GE(f.device.streams, 21);
    // Power is read once during the connect, then every 5000 ms on the dispatcher.
    EXPECT_EQ(std::count(f.device.calls.begin(), f.device.calls.end(), "power"), 1);
    f.host.dispatcher_.advance(5000);
    EXPECT_EQ(std::count(f.device.calls.begin(), f.device.calls.end(), "power"), 2);
    // Wired devices are not polled for reachability.
    EXPECT_FALSE(f.tab.timerRunning(timer::kReachability));
    f.tab.startTimer(timer::kResync, 50);
    f.host.dispatcher_.advance(50);
    EXPECT_EQ(f.device.calls.back(), "resync");
    f.device.channel().setOpen(false);
}

}  // namespace
}  // namespace korvane::pages
