#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "device/hid_channel.h"
#include "device/supported_device.h"

#include "session/executor.h"

// The device watch: scans the HID interfaces every 100 ms while a slot is
// unbound, binds what matches, checks that bound interfaces are still there,
// and tells the window synchronously.
namespace korvane::session {

class DeviceWatch {
public:
    struct Handlers {
        std::function<void(size_t slot)> found;  // run on the driving thread, the watch waits
        std::function<void(size_t slot)> lost;   // likewise
        std::function<void()> firstScan;         // posted once, after the first full scan
        // The interfaces of supported devices the system refused this user to open, posted
        // when the list differs from the last scan's (an empty list once none is refused).
        std::function<void(const std::vector<std::string>& paths)> denied;
    };

    // `slots` is changed only by the watch; the handlers read it while it waits.
    DeviceWatch(hid::Backend& backend, device::SlotList& slots, Executor& executor,
                Handlers handlers);

    // The thread body: returns when `stop` is requested (checked at least once
    // per pass; the 100 ms pause wakes at once) or when listing the interfaces
    // fails.
    void run(std::stop_token stop);

    // Passes completed so far (for tests and benchmarks).
    unsigned passes() const;

private:
    bool anyUnbound() const;
    void pause(std::stop_token& stop, std::chrono::milliseconds duration);

    hid::Backend& backend_;
    device::SlotList& slots_;
    Executor& executor_;
    Handlers handlers_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    unsigned passes_ = 0;
};

}  // namespace korvane::session
