/*
 * Switches a device's lighting mode on game events and later restores it. OnGameEvent saves the
 * mode to return to in the record's OldLedmode, selects the event's mode on the device and its
 * panel, and (re)starts timer 1066 on the owner. OnTimer copies OldLedmode back into SelectItem
 * and commits it. A new event before expiry only pushes the return back by another five seconds.
 */
#include "lighting/panel/game_event_light.h"

#include <climits>

#include "lighting/panel/light_control.h"

namespace korvane::lighting::panel {
namespace {

// Clamps a 64-bit event argument into int range before SelectMode sees it, e.g. 5000000000 gives
// INT_MAX.
int toInt(std::int64_t value) {
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

GameEventLighting::GameEventLighting(ui::Dispatcher& dispatcher, ui::Control* timerOwner,
                                     ScreenProvider screen, const LightFamilies& panels)
    : dispatcher_(dispatcher),
      timerOwner_(timerOwner),
      screen_(std::move(screen)),
      panels_(panels) {}

ScreenSize GameEventLighting::screen() const {
    return screen_ ? screen_() : ScreenSize{};
}

void GameEventLighting::OnGameEvent(LightingTarget* current, std::int64_t wParam,
                                    std::int64_t lParam) {
    if (current == nullptr) {
        return;
    }
    if (wParam >= 0 && wParam <= 2) {
        current->setSyncActive(false);
        if (CLightControlUI* panel = panels_.panelOf(current)) {
            panel->SelectMode(toInt(lParam));
        }
        LightEffect e = currentLightEffect(*current);
        // Only wParam 0 saves the return mode; 1 and 2 keep what OldLedmode already holds. With
        // SelectItem 3 it stores 3; with 0 or 25 it stores 1.
        if (wParam == 0) {
            e.OldLedmode = (e.SelectItem == 0 || e.SelectItem > 20) ? 1 : e.SelectItem;
        }
        e.SelectItem = static_cast<std::uint8_t>(lParam);
        commitLightEffect(*current, e, screen());
    }
    if (ui::Control* owner = timerOwner_.get()) {
        dispatcher_.startTimer(*owner, kGameEventTimer, kGameEventReturnMs);
    }
}

bool GameEventLighting::OnTimer(int id, LightingTarget* current) {
    if (id != kGameEventTimer) {
        return false;
    }
    if (ui::Control* owner = timerOwner_.get()) {
        dispatcher_.killTimer(*owner, kGameEventTimer);
    }
    if (current == nullptr) {
        return true;
    }
    current->setSyncActive(false);
    LightEffect e = currentLightEffect(*current);
    e.SelectItem = e.OldLedmode;
    if (CLightControlUI* panel = panels_.panelOf(current)) {
        panel->SelectMode(e.OldLedmode);
    }
    commitLightEffect(*current, e, screen());
    return true;
}

bool GameEventLighting::returnPending() const {
    const ui::Control* owner = timerOwner_.get();
    return owner != nullptr && dispatcher_.isTimerRunning(*owner, kGameEventTimer);
}

}  // namespace korvane::lighting::panel
