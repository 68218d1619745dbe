/*
 * Runs registered jobs at the times they ask for, either on one thread started with the first job
 * or, in manual mode, on the caller's thread under a virtual time. Each pass copies the job list
 * under the lock, runs the jobs that are due and collects their next due times. The thread then
 * sleeps until the earliest of those times or until add or poke raises the poke count. The removal
 * counter and the in-pass flag let remove wait out a running pass.
 */
#include "devices/light_clock.h"

#include <algorithm>

#include "platform/log/thread_name.h"

namespace korvane::devices {

LightClock::LightClock(Mode mode) : mode_(mode) {}

LightClock::~LightClock() {
    // Only a thread started by add needs stopping; manual mode never has one.
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
}

LightClock& LightClock::shared() {
    static LightClock clock;
    return clock;
}

void LightClock::add(Job& job) {
    std::lock_guard lock(mutex_);
    if (std::find(jobs_.begin(), jobs_.end(), &job) == jobs_.end()) {
        jobs_.push_back(&job);
    }
    // Counting a poke makes a sleeping loop pass again, so the new job's due time is seen at once.
    ++pokes_;
    if (mode_ == Mode::Thread && !thread_.joinable()) {
        thread_ = std::thread([this] { loop(); });
        threadId_ = thread_.get_id();
    }
    wake_.notify_all();
}

void LightClock::remove(Job& job) {
    std::unique_lock lock(mutex_);
    std::erase(jobs_, &job);
    ++membership_;
    // On the clock thread itself (a job's run removing a job) the pass in progress is the caller's
    // own, so waiting would never end.
    if (std::this_thread::get_id() != threadId_) {
        passDone_.wait(lock, [&] { return !inPass_; });
    }
}

void LightClock::poke() {
    std::lock_guard lock(mutex_);
    ++pokes_;
    wake_.notify_all();
}

LightClock::Time LightClock::now() const {
    if (mode_ == Mode::Manual) {
        std::lock_guard lock(mutex_);
        return manualNow_;
    }
    return std::chrono::steady_clock::now();
}

std::optional<LightClock::Time> LightClock::pass(Time now) {
    std::uint64_t membership = 0;
    {
        std::lock_guard lock(mutex_);
        // Jobs added later wait for the next pass; a removal after this point makes stillThere
        // look the job up again.
        passJobs_ = jobs_;
        membership = membership_.load();
        inPass_ = true;
    }
    const auto stillThere = [&](Job* job) {
        // Removals are rare: take the lock and look only when one happened during this pass.
        if (membership_.load() == membership) return true;
        std::lock_guard lock(mutex_);
        return std::find(jobs_.begin(), jobs_.end(), job) != jobs_.end();
    };
    const auto at = [&] { return mode_ == Mode::Manual ? now : std::chrono::steady_clock::now(); };
    passDue_.assign(passJobs_.size(), std::nullopt);
    for (std::size_t i = 0; i < passJobs_.size(); ++i) {
        Job* job = passJobs_[i];
        if (!stillThere(job)) continue;
        std::optional<Time> due = job->due(now);
        // A flexible job also runs when it falls due within kSlack of now: due at 10 ms with now
        // at 8 ms, it runs now.
        if (due && *due <= (job->flexible() ? now + kSlack : now)) {
            job->run(now);
            // The new due time is asked after the run, at the real time in thread mode because the
            // run itself took time.
            due = job->due(at());
        }
        passDue_[i] = due;
    }
    // The next wake-up: the earliest fixed time, or a flexible one's when no fixed time falls
    // within its slack (it then waits for that one).
    std::optional<Time> fixed;
    for (std::size_t i = 0; i < passJobs_.size(); ++i) {
        if (passDue_[i] && !passJobs_[i]->flexible() && (!fixed || *passDue_[i] < *fixed)) fixed = passDue_[i];
    }
    std::optional<Time> next = fixed;
    for (std::size_t i = 0; i < passJobs_.size(); ++i) {
        if (!passDue_[i] || !passJobs_[i]->flexible()) continue;
        const Time d = *passDue_[i];
        // Example: a flexible job due at 10 ms and a fixed one at 11 ms share a wake-up at 11;
        // with the fixed one at 13 the wake-up is at 10.
        const Time wake = fixed && *fixed >= d && *fixed <= d + kSlack ? *fixed : d;
        if (!next || wake < *next) next = wake;
    }
    {
        std::lock_guard lock(mutex_);
        inPass_ = false;
    }
    passDone_.notify_all();
    return next;
}

void LightClock::loop() {
    log::nameThisThread("light clock");
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // The poke count is read before the pass, so a poke that comes during the pass ends
            // the next wait at once.
            seen = pokes_;
        }
        const std::optional<Time> next = pass(std::chrono::steady_clock::now());
        std::unique_lock lock(mutex_);
        const auto woken = [&] { return stopping_ || pokes_ != seen; };
        if (next) {
            wake_.wait_until(lock, *next, woken);
        } else {
            wake_.wait(lock, woken);
        }
    }
}

void LightClock::advance(std::chrono::milliseconds by) {
    Time end;
    {
        std::lock_guard lock(mutex_);
        end = manualNow_ + by;
    }
    // Time moves from due time to due time; a job due exactly at end still runs, because only a
    // time beyond end stops the loop.
    for (;;) {
        const Time at = now();
        const std::optional<Time> next = pass(at);
        std::lock_guard lock(mutex_);
        if (!next || *next > end) {
            manualNow_ = end;
            return;
        }
        // Due now again (a job that keeps asking for the present) still lets time pass.
        manualNow_ = std::max(*next, manualNow_ + std::chrono::microseconds(1));
    }
}

}  // namespace korvane::devices
