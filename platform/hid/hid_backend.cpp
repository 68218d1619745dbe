/*
 * Default behaviour shared by the HID backends: readable names for the status enums, a tryOpen
 * that can only report Other on failure, and a waitForChange that polls.
 */
#include "platform/hid/hid_backend.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace korvane::hid {

const char* toString(IoStatus status) {
    switch (status) {
        case IoStatus::Ok: return "ok";
        case IoStatus::Timeout: return "timeout";
        case IoStatus::Cancelled: return "cancelled";
        case IoStatus::Disconnected: return "disconnected";
        case IoStatus::Error: return "error";
    }
    // Reached only by values cast from integers outside the enumeration.
    return "unknown";
}

const char* toString(OpenFailure failure) {
    switch (failure) {
        case OpenFailure::None: return "none";
        case OpenFailure::NoPermission: return "no permission";
        case OpenFailure::Other: return "other";
    }
    return "unknown";
}

// Delegates to open(). HidrawBackend overrides this so it can report NoPermission.
std::unique_ptr<Device> Backend::tryOpen(const std::string& path, const OpenMode& mode,
                                         OpenFailure& failure) {
    std::unique_ptr<Device> device = open(path, mode);
    failure = device ? OpenFailure::None : OpenFailure::Other;
    return device;
}

}  // namespace korvane::hid

namespace korvane::hid {

bool Backend::waitForChange(const std::stop_token& stop, std::chrono::milliseconds longest) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // The predicate is always false, so only the timeout (longest, capped at 100 ms) or a stop
    // request ends the wait. The result is true either way, so callers rescan.
    cv.wait_for(lock, stop, std::min(longest, std::chrono::milliseconds(100)), [] { return false; });
    return true;
}

}  // namespace korvane::hid
