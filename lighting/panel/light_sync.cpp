/*
 * Runs same-mode synchronisation. StartSameMode, on the UI thread, finds the sync class of the
 * current device's mode and stores that class, with a source taken from the device's effect, under
 * stateMutex_. It then puts every device with an open channel into its own family's mode for that
 * class and wakes the engine. The engine thread loops over runPass, which refreshes a private copy
 * of the family lists and returns early when no device is synchronised. Otherwise runPass copies
 * the state under the lock and, when the ticker says a step is due, paints that step's colour.
 */
#include "lighting/panel/light_sync.h"

#include <algorithm>

#include <chrono>

#include "lighting/panel/light_control.h"
#include "platform/log/logger.h"

namespace korvane::lighting::panel {
namespace {

// The order the engine looks for a synchronised device, and the order it paints them.
constexpr LightFamily kSearchOrder[] = {LightFamily::Mice, LightFamily::Keyboards,
                                        LightFamily::MousePads, LightFamily::Headsets};
// Keyboards are painted last in each frame.
constexpr LightFamily kEmitOrder[] = {LightFamily::Mice, LightFamily::MousePads,
                                      LightFamily::Headsets, LightFamily::Keyboards};
// StartSameMode switches keyboards first.
constexpr LightFamily kActionOrder[] = {LightFamily::Keyboards, LightFamily::Mice,
                                        LightFamily::MousePads, LightFamily::Headsets};

}  // namespace

// An empty clock falls back to syncClockMs.
LightSync::LightSync(LightFamilies& families, Clock clock)
    : families_(families), clock_(clock ? std::move(clock) : Clock(syncClockMs)) {}

SyncClass LightSync::syncClass() const {
    std::lock_guard lock(stateMutex_);
    return class_;
}

SyncSource LightSync::syncSource() const {
    std::lock_guard lock(stateMutex_);
    return source_;
}

void LightSync::setSyncState(SyncClass syncClass, const SyncSource& source) {
    std::lock_guard lock(stateMutex_);
    class_ = syncClass;
    source_ = source;
}

bool LightSync::StartSameMode(LightingTarget* current, ScreenSize screen) {
    if (current == nullptr) {
        return false;
    }
    const LightEffect source = currentLightEffect(*current);
    const std::optional<SyncClass> syncClass =
        syncClassFor(current->lightKind(), source.SelectItem);
    if (!syncClass) {
        return false;
    }
    setSyncState(*syncClass, syncSourceOf(source));
    for (LightFamily family : kActionOrder) {
        const int mode = syncTargetMode(family, *syncClass);
        for (LightingTarget* device : families_.list(family)) {
            // Devices whose channel is closed keep their mode and their sync flag.
            if (!device->channelOpen()) {
                continue;
            }
            device->setSyncActive(true);
            // Each device gets the current device's effect unchanged except SelectItem, which
            // becomes its family's mode for the class. For example, a mouse started in Blink sets
            // keyboards to the keyboard Blink mode.
            LightEffect effect = source;
            effect.SelectItem = static_cast<std::uint8_t>(mode);
            if (CLightControlUI* panel = families_.panelOf(device)) {
                panel->ShowLightEffect(packLightEffect(effect));
            }
            commitLightEffect(*device, effect, screen);
        }
    }
    wakeEngine();
    return true;
}

void LightSync::UpdateSyncAvailability(int deviceCount) {
    // With a deviceCount of 1, every panel is told 0 and every listed device leaves
    // synchronisation. With 2 or more, every panel is told 1 and the sync flags stay as they are.
    const bool available = deviceCount >= 2;
    for (const auto& list : families_.lists()) {
        for (LightingTarget* device : list) {
            if (CLightControlUI* panel = families_.panelOf(device)) {
                panel->SetSyncAvailable(available ? 1 : 0);
            }
            if (!available) {
                device->setSyncActive(false);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Engine

bool LightSync::waitFor(const std::stop_token& stop, int ms) {
    std::unique_lock lock(waitMutex_);
    // The predicate is checked before sleeping, so a wake that arrives before the wait is not
    // lost. Clearing woken_ afterwards consumes that wake, and a stop request ends the wait at
    // once.
    wake_.wait_for(lock, stop, std::chrono::milliseconds(ms), [this] { return woken_; });
    woken_ = false;
    return stop.stop_requested();
}

void LightSync::wakeEngine() {
    {
        std::lock_guard lock(waitMutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

bool LightSync::anySynchronised() const {
    for (LightFamily family : kSearchOrder) {
        // Reads only the engine's own copy of the lists, so no LightFamilies lock is taken here.
        for (LightingTarget* device : lists_[static_cast<std::size_t>(family)]) {
            if (device->channelOpen() && device->syncActive()) {
                return true;
            }
        }
    }
    return false;
}

void LightSync::paint(const SyncEmit& colour) {
    const std::uint32_t packed = colour.packed();
    for (LightFamily family : kEmitOrder) {
        for (LightingTarget* device : lists_[static_cast<std::size_t>(family)]) {
            if (!device->syncActive()) {
                continue;
            }
            // Every zone gets the same packed colour, and a device that reports no zones gets
            // none.
            const int zones = device->zoneCount();
            for (int zone = 0; zone < zones; ++zone) {
                device->SetSyncColour(zone, packed);
            }
        }
    }
}

LightSync::Pass LightSync::runPass() {
    // The private copy is refreshed only when the lists' generation has moved since the last pass.
    families_.refresh(lists_, listsGeneration_);
    if (!anySynchronised()) {
        return Pass::Idle;
    }
    const std::uint64_t now = clock_();
    SyncClass syncClass;
    SyncSource source;
    {
        std::lock_guard lock(stateMutex_);
        syncClass = class_;
        source = source_;
    }
    if (!syncTickDue(ticker_, now, static_cast<std::uint8_t>(syncClass), source.Speed)) {
        // No step is due yet, though the ticker may have counted this pass.
        return Pass::Counted;
    }
    paint(runSyncStep(syncClass, source, counters_, now));
    return Pass::Stepped;
}

void LightSync::run(std::stop_token stop) {
    ticker_ = SyncTicker{0, clock_()};
    for (;;) {
        // While nothing follows the synchronised lighting the thread sleeps until the
        // same-mode action starts it (the long bound only covers a device list change).
        const int wait = runPass() == Pass::Idle ? kIdleWaitMs : std::max(1, msUntilSyncClockMoves());
        if (waitFor(stop, wait)) {
            break;
        }
    }
    log::debug("同步灯光线程设定退出");
}

void LightSyncThread(std::stop_token stop, LightSync& sync) {
    sync.run(stop);
}

}  // namespace korvane::lighting::panel
