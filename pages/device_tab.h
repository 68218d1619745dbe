#pragma once

#include "ui/control.h"

namespace korvane::ui {
class Dispatcher;
}

// The device tab ("DeviceOption"): the header of a device page in the tab row.
// Its timers drive the device object: connect, paint the light preview, resync,
// power polling and the reachability poll of a wireless device. The light frames themselves
// are streamed on the light clock (devices/light_clock.h), started here at each connection.
namespace korvane::pages {

class DevicePage;
class PageHost;

namespace timer {
inline constexpr int kStream = 1000;
inline constexpr int kConnect = 1001;
inline constexpr int kResync = 1002;
inline constexpr int kSlot15 = 1003;
inline constexpr int kSlot16 = 1004;
inline constexpr int kPower = 1005;
inline constexpr int kReachability = 1007;
}  // namespace timer

// The preview is painted about 30 times a second (the wireless tab keeps its slower tick).
inline constexpr int kPaintMs = 33;
inline constexpr int kWirelessPaintMs = 500;

// A resync request starts timer 1002 this long after the notification.
inline constexpr int kResyncDelayMs = 50;

class CDeviceOptionUI {
public:
    // `tab` is the tab control; its timers are handled here from now on.
    CDeviceOptionUI(ui::Control* tab, ui::Dispatcher& dispatcher, PageHost& host);
    ~CDeviceOptionUI();
    CDeviceOptionUI(const CDeviceOptionUI&) = delete;
    CDeviceOptionUI& operator=(const CDeviceOptionUI&) = delete;

    ui::Control* control() const { return tab_.get(); }
    // The page whose device the timers drive.
    void setPage(DevicePage* page) { page_ = page; }
    DevicePage* page() const { return page_; }

    bool tabVisible() const;
    // Shows or hides the tab through the window (which keeps the selection right).
    void showTab(bool visible);

    void startTimer(int id, int ms);
    void killTimer(int id);
    bool timerRunning(int id) const;
    void onTimer(int id);
    // The window was shown, hidden or minimised, or another tab was selected: the preview is
    // painted (and stepped, unless streamed) only while the page is on screen.
    void pageShownChanged();

    // Consecutive failed reachability checks at connect time (wraps at 20).
    int failCount() const { return failCount_; }

private:
    void onConnect();
    void onStream();
    void onPower();
    void onReachability();

    ui::ControlRef tab_;
    ui::Dispatcher& dispatcher_;
    PageHost& host_;
    DevicePage* page_ = nullptr;
    int failCount_ = 0;
};

}  // namespace korvane::pages
