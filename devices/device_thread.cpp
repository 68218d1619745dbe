/*
 * Runs a device object's worker thread. start() launches the body on a jthread that shares a Done
 * record with the object. The body sets that record's flag when it returns, and stop() waits on it
 * for at most the bound. stop() then joins the thread anyway, so the thread never outlives the
 * call. The destructor and start() stop the thread without a bound or a log line. sleepFor gives
 * bodies a wait that a stop request can cut short.
 */
#include "devices/device_thread.h"

#include "platform/log/logger.h"
#include "platform/log/thread_name.h"

namespace korvane::devices {

// A plain request and join: the destructor waits as long as the body takes, with no bound.
DeviceThread::~DeviceThread() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void DeviceThread::start(std::function<void(std::stop_token)> body, const char* name) {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    // The thread keeps its own shared_ptr to Done, so the flag it sets stays alive even after
    // stop() resets done_.
    auto done = std::make_shared<Done>();
    done_ = done;
    thread_ = std::jthread([body = std::move(body), done, name](std::stop_token stop) {
        log::nameThisThread(name);
        body(stop);
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->cv.notify_all();
    });
}

// For example, with a 500 ms bound and a body that exits after 100 ms, the wait returns true and
// the result is Ended. A body still running at 500 ms gives TimedOut, but only once join()
// returns.
ThreadStop DeviceThread::stop(std::chrono::milliseconds bound, const std::function<void()>& wake) {
    if (!thread_.joinable()) {
        return ThreadStop::NotRunning;
    }
    thread_.request_stop();
    // The wake-up runs after the stop request, so a thread it unblocks sees the request when it
    // checks its token.
    if (wake) {
        wake();
    }
    bool ended = false;
    {
        std::unique_lock lock(done_->mutex);
        ended = done_->cv.wait_for(lock, bound, [&] { return done_->done; });
    }
    log::debug(ended ? "线程退出：：对象处于激发状态\n" : "线程退出：：对象处于非激发状态，超时\n");
    thread_.join();
    done_.reset();
    return ended ? ThreadStop::Ended : ThreadStop::TimedOut;
}

// The predicate is always false, so only the timeout or a stop request ends the wait. The local
// mutex exists only to satisfy condition_variable_any. For example, a 50 ms sleep that is not
// stopped returns true after about 50 ms; a stop during it returns false at once.
bool sleepFor(const std::stop_token& stop, std::chrono::milliseconds ms) {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    cv.wait_for(lock, stop, ms, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace korvane::devices
