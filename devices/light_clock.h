// One thread for the whole program that runs every device's lighting work at its deadline: the
// preview steps and the frames streamed to the devices. Each job says when it next wants to
// run; the thread sleeps until the earliest of those (or until poked), so a program whose
// devices animate themselves, or that has none, does not wake at all.
//
// Tests use the manual mode: no thread, a virtual time moved on by advance().
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korvane::devices {

class LightClock {
  public:
    using Time = std::chrono::steady_clock::time_point;

    class Job {
      public:
        virtual ~Job() = default;
        // When the job next wants to run; nothing: only after a poke.
        virtual std::optional<Time> due(Time now) = 0;
        virtual void run(Time now) = 0;
        // A job that may run up to kSlack before or after its due time, so that it shares
        // a wake-up with the others (preview steps; the frame stream keeps its times).
        virtual bool flexible() const { return false; }
    };

    static constexpr std::chrono::milliseconds kSlack{2};

    enum class Mode { Thread, Manual };

    explicit LightClock(Mode mode = Mode::Thread);
    ~LightClock();
    LightClock(const LightClock&) = delete;
    LightClock& operator=(const LightClock&) = delete;

    // The program's clock; its thread starts with the first job.
    static LightClock& shared();

    void add(Job& job);
    // Once this returns the job is not running and is not run again (from a job's own run it
    // only unlinks).
    void remove(Job& job);
    // Something a job's due time depends on changed: look again now.
    void poke();

    Time now() const;
    // Manual mode: moves the virtual time on, running what falls due on the way in time order.
    void advance(std::chrono::milliseconds by);

  private:
    // Runs the due jobs of one pass; returns the earliest next due time.
    std::optional<Time> pass(Time now);
    void loop();

    const Mode mode_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a plain one: the stop is a flag under mutex_
    bool stopping_ = false;
    std::condition_variable passDone_;
    std::vector<Job*> jobs_;
    std::atomic<std::uint64_t> membership_{0};  // counts removals (changed under mutex_)
    std::vector<Job*> passJobs_;     // the pass's copy of jobs_ (clock thread only)
    std::vector<std::optional<Time>> passDue_;
    bool inPass_ = false;
    std::uint64_t pokes_ = 0;
    Time manualNow_{};
    std::thread::id threadId_;
    std::thread thread_;
};

}  // namespace korvane::devices
