/*
 * CDeviceOptionUI routes the tab control's timers to its page's device. onTimer kills each timer
 * before dispatching, so each behaves as one-shot, and the handlers restart the ones that repeat.
 * kConnect either retries every 3 s while a wireless device is offline, or connects: it starts the
 * frame stream, the preview timer, the power poll and the reachability poll. Nothing runs until
 * setPage has given the tab a page. The destructor kills every timer and detaches the handler, so
 * no callback reaches a destroyed object.
 */
#include "pages/device_tab.h"

#include "pages/device_page.h"
#include "pages/page_host.h"
#include "platform/log/logger.h"
#include "ui/control_lookup.h"
#include "ui/dispatcher.h"

namespace korvane::pages {

CDeviceOptionUI::CDeviceOptionUI(ui::Control* tab, ui::Dispatcher& dispatcher, PageHost& host)
    : tab_(tab), dispatcher_(dispatcher), host_(host) {
    if (tab != nullptr) {
        // The timer id arrives in wParam.
        tab->setTimerHandler([this](const ui::Notification& n) { onTimer(static_cast<int>(n.wParam)); });
    }
}

CDeviceOptionUI::~CDeviceOptionUI() {
    if (ui::Control* tab = tab_.get()) {
        for (int id : {timer::kStream, timer::kConnect, timer::kResync, timer::kSlot15, timer::kSlot16,
                       timer::kPower, timer::kReachability}) {
            dispatcher_.killTimer(*tab, id);
        }
        tab->setTimerHandler(nullptr);
    }
}

bool CDeviceOptionUI::tabVisible() const {
    ui::Control* tab = tab_.get();
    return tab != nullptr && tab->visible();
}

void CDeviceOptionUI::showTab(bool visible) {
    if (page_ != nullptr) {
        host_.sendMessage(message::kShowTab, page_->device().pageIndex(), visible ? 1 : 0);
    }
}

void CDeviceOptionUI::startTimer(int id, int ms) {
    if (ui::Control* tab = tab_.get()) {
        dispatcher_.startTimer(*tab, id, ms);
    }
}

void CDeviceOptionUI::killTimer(int id) {
    if (ui::Control* tab = tab_.get()) {
        dispatcher_.killTimer(*tab, id);
    }
}

bool CDeviceOptionUI::timerRunning(int id) const {
    ui::Control* tab = tab_.get();
    return tab != nullptr && dispatcher_.isTimerRunning(*tab, id);
}

void CDeviceOptionUI::onTimer(int id) {
    // Killing first makes every timer one-shot; a handler that wants to repeat starts it again.
    killTimer(id);
    if (page_ == nullptr) {
        return;
    }
    devices::CKorvaneUSBDevice& device = page_->device();
    switch (id) {
        case timer::kConnect: onConnect(); break;
        case timer::kStream: onStream(); break;
        case timer::kResync: device.OnResync(); break;
        case timer::kSlot15: device.OnTimer1003(); break;
        case timer::kSlot16: device.OnTimer1004(); break;
        case timer::kPower: onPower(); break;
        case timer::kReachability: onReachability(); break;
        default: break;
    }
}

void CDeviceOptionUI::onConnect() {
    devices::CKorvaneUSBDevice& d = page_->device();
    const bool open = d.channel().isOpen();
    // The failure count wraps modulo 20, so 19 failures followed by one more gives 0. A wired
    // device, or a closed channel, connects straight away.
    if (d.isWireless() && open && d.IsOnline() == 0) {
        failCount_ = (failCount_ + 1) % 20;
        if (tabVisible()) {
            showTab(false);
        }
        startTimer(timer::kConnect, 3000);
        return;
    }
    if (d.isWireless()) {
        showTab(true);
    }
    d.OnConnected();
    log::debugf("connected: %s", d.familyName().c_str());
    failCount_ = 0;
    page_->startFrameStream();
    d.setPreviewShown(page_->paintWanted());
    // The preview is painted every 33 ms, or every 500 ms for a wireless device.
    startTimer(timer::kStream, d.isWireless() ? kWirelessPaintMs : kPaintMs);
    if (d.batteryPanel() && d.channel().isOpen()) {
        // Power is first read after 50 ms, then every 5 s from onPower. Reachability is first
        // checked after 2 s, then every 3 s.
        startTimer(timer::kPower, 50);
    }
    if (d.isWireless() && d.channel().isOpen()) {
        startTimer(timer::kReachability, 2000);
    }
}

void CDeviceOptionUI::onStream() {
    // The frames themselves go out on the light clock; this timer paints the preview, only
    // while the page is on screen.
    devices::CKorvaneUSBDevice& d = page_->device();
    // Returning without a restart stops the preview; pageShownChanged starts it again.
    if (!d.channel().isOpen() || !page_->paintWanted()) {
        d.setPreviewShown(false);
        return;
    }
    page_->PaintLightFrame();
    startTimer(timer::kStream, d.isWireless() ? kWirelessPaintMs : kPaintMs);
}

void CDeviceOptionUI::pageShownChanged() {
    if (page_ == nullptr) {
        return;
    }
    devices::CKorvaneUSBDevice& d = page_->device();
    const bool paint = d.channel().isOpen() && page_->paintWanted();
    d.setPreviewShown(paint);
    // The timer restarts with no delay only if the stream is armed and the timer is not already
    // running, so repeated show events do not stack restarts.
    if (paint && !timerRunning(timer::kStream) && page_->frameStreamRunning()) {
        startTimer(timer::kStream, 0);
    } else if (!paint) {
        killTimer(timer::kStream);
    }
}

void CDeviceOptionUI::onPower() {
    devices::CKorvaneUSBDevice& d = page_->device();
    d.ReadPowerStatus();
    if (d.batteryPanel()) {
        startTimer(timer::kPower, 5000);
    }
}

void CDeviceOptionUI::onReachability() {
    devices::CKorvaneUSBDevice& d = page_->device();
    if (d.isWireless()) {
        const bool online = d.IsOnline() != 0;
        // The tab changes only on a transition between online and offline, compared with its
        // current visibility.
        if (online && !tabVisible()) {
            showTab(true);
            // What failed while it was out of reach was promised for its return.
            d.resendPendingWrites();
            if (d.batteryPanel()) {
                d.ReadPowerStatus();
            }
        } else if (!online && tabVisible()) {
            showTab(false);
        }
    }
    // Polling continues only while the wireless channel is open; a closed channel ends it until
    // the next connect.
    if (d.isWireless() && d.channel().isOpen()) {
        startTimer(timer::kReachability, 3000);
    }
}

}  // namespace korvane::pages
