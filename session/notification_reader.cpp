/*
 * Runs one blocking reader thread for each consumer-control interface. open starts the thread once
 * the channel opens, run reads reports and passes each report's first usage to deliver_, and close
 * stops the thread before closing the channel. open_ tells the thread whether a read is worth
 * trying, and lock_ keeps an open and a close of the channel apart.
 */
#include "session/notification_reader.h"

#include <optional>
#include <vector>

#include "platform/log/logger.h"

namespace korvane::session {

namespace {
// The bound, 1 s, that close hands to thread_.stop.
constexpr std::chrono::milliseconds kStopBound{1000};
}  // namespace

NotificationReader::NotificationReader(hid::Backend* backend, device::DeviceKind kind,
                                       std::function<void(uint16_t)> deliver,
                                       std::string stopText)
    : hid_(backend), kind_(kind), deliver_(std::move(deliver)), stopText_(std::move(stopText)) {}

NotificationReader::~NotificationReader() {
    close();
}

bool NotificationReader::open(const std::string& path) {
    {
        std::lock_guard lock(lock_);
        hid_.close();
        if (hid_.open(path, true, true, true, false)) {
            open_.store(true);
        }
    }
    if (open_.load()) {
        thread_.start([this](std::stop_token stop) { run(stop); }, "device events");
    }
    return open_.load();
}

void NotificationReader::close() {
    if (!open_.load()) {
        return;
    }
    // The reader waits without a time-out: closing its channel wakes it.
    thread_.stop(kStopBound, [this] { hid_.close(); });
    // After the thread has stopped, open_ is cleared and the channel closed again under the lock,
    // so a later open starts from a closed channel.
    std::lock_guard lock(lock_);
    open_.store(false);
    hid_.close();
}

void NotificationReader::run(std::stop_token stop) {
    std::vector<uint8_t> report;
    // Each pass sleeps 1 ms and then checks for a stop; the loop ends as soon as sleepFor reports
    // one.
    while (devices::sleepFor(stop, std::chrono::milliseconds(1))) {
        if (!open_.load()) {
            continue;
        }
        // At least 3 bytes, even when the interface reports a shorter or zero input length.
        report.assign(std::max<std::size_t>(hid_.inputReportLength(), 3), 0);
        std::size_t n = 0;
        if (!hid_.read(report, n, device::kInfinite) || n == 0) {
            // Closed or gone: wait for the session to reopen or close it.
            if (!devices::sleepFor(stop, std::chrono::milliseconds(100))) {
                break;
            }
            continue;
        }
        log::debug("接收到自动添加设备的同步信息要求  TEST");
        if (std::optional<uint16_t> code = hid_.firstUsage(std::span(report).first(n))) {
            deliver_(*code);
        }
    }
    log::debug(stopText_);
}

}  // namespace korvane::session
