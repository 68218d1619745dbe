#include "session/device_watch.h"

#include "device/discovery.h"
#include "platform/log/logger.h"

namespace korvane::session {

DeviceWatch::DeviceWatch(hid::Backend& backend, device::SlotList& slots, Executor& executor,
                         Handlers handlers)
    : backend_(backend), slots_(slots), executor_(executor), handlers_(std::move(handlers)) {}

unsigned DeviceWatch::passes() const {
    std::lock_guard lock(mutex_);
    return passes_;
}

bool DeviceWatch::anyUnbound() const {
    for (const auto& slot : slots_) {
        if (!slot.isBound()) {
            return true;
        }
    }
    return false;
}

void DeviceWatch::pause(std::stop_token& stop, std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, duration, [] { return false; });
}

void DeviceWatch::run(std::stop_token stop) {
    device::HidChannel enumerator(&backend_);
    bool firstScanPending = true;
    // After a change the watch scans every 100 ms for a while, as interfaces of one device appear
    // one after the other and a receiver's link settles; then it waits for the next change.
    constexpr auto kBusyTime = std::chrono::seconds(3);
    auto busyUntil = std::chrono::steady_clock::now() + kBusyTime;
    std::vector<std::string> lastDenied;
    for (;;) {
        if (stop.stop_requested()) {
            log::debug("抓取设备线程设定退出");
            return;
        }
        if (anyUnbound()) {
            std::vector<std::string> denied;
            bool listed = device::scanInterfaces(
                backend_, enumerator, slots_,
                [&](size_t slot) {
                    if (handlers_.found) {
                        executor_.send([&, slot] { handlers_.found(slot); }, stop);
                    }
                },
                [&](const std::string& path) { denied.push_back(path); });
            if (!listed) {
                log::debug("listing the HID interfaces failed; the device watch ends");
                return;
            }
            if (denied != lastDenied) {
                lastDenied = denied;
                if (handlers_.denied) {
                    executor_.post([handler = handlers_.denied, denied = std::move(denied)] { handler(denied); });
                }
            }
            if (firstScanPending) {
                firstScanPending = false;
                if (handlers_.firstScan) {
                    executor_.post(handlers_.firstScan);
                }
            }
        }
        device::checkPresence(backend_, slots_, [&](size_t slot) {
            if (handlers_.lost) {
                executor_.send([&, slot] { handlers_.lost(slot); }, stop);
            }
        });
        {
            std::lock_guard lock(mutex_);
            ++passes_;
        }
        // Woken by the bus when interfaces come or go; a slow scan once a second also retries
        // interfaces that could not be opened.
        const bool busy = std::chrono::steady_clock::now() < busyUntil;
        if (backend_.waitForChange(stop, busy ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000))) {
            busyUntil = std::chrono::steady_clock::now() + kBusyTime;
        }
    }
}

}  // namespace korvane::session
