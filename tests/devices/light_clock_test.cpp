#include "devices/light_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace korvane::devices {
namespace {

using std::chrono::milliseconds;
using Time = LightClock::Time;

// Runs every `period` from the clock's start and records the times it ran at.
class Periodic final : public LightClock::Job {
  public:
    Periodic(milliseconds period, bool flexible) : period_(period), flexible_(flexible) {}
    std::optional<Time> due(Time now) override {
        if (!next_) next_ = now + period_;
        return *next_;
    }
    void run(Time now) override {
        ran.push_back(std::chrono::duration_cast<milliseconds>(now.time_since_epoch()).count());
        next_ = *next_ + period_;
    }
    bool flexible() const override { return flexible_; }
    std::vector<long> ran;

  private:
    milliseconds period_;
    bool flexible_;
    std::optional<Time> next_;
};

TEST(LightClock, FixedJobsKeepTheirTimesAndFlexibleOnesShareTheirWakeUps) {
    LightClock clock(LightClock::Mode::Manual);
    Periodic stream(milliseconds(5), false);
    Periodic step(milliseconds(6), true);
    clock.add(stream);
    clock.add(step);
    clock.advance(milliseconds(30));
    EXPECT_EQ(stream.ran, (std::vector<long>{5, 10, 15, 20, 25, 30}));
    // Due at 6, 12, 18, 24, 30: each runs with the frame within 2 ms of it, none lost or
    // doubled, and the steps keep their own pace (18 waits for the frame at 20).
    EXPECT_EQ(step.ran, (std::vector<long>{5, 10, 20, 25, 30}));

    // Alone, a flexible job keeps its own times.
    clock.remove(stream);
    step.ran.clear();
    clock.advance(milliseconds(18));
    EXPECT_EQ(step.ran, (std::vector<long>{36, 42, 48}));
}

TEST(LightClock, ARemovedJobIsNotRunAgain) {
    LightClock clock(LightClock::Mode::Manual);
    Periodic job(milliseconds(5), false);
    clock.add(job);
    clock.advance(milliseconds(10));
    clock.remove(job);
    clock.advance(milliseconds(50));
    EXPECT_EQ(job.ran.size(), 2u);
}

// A job on the real thread: runs, and after remove() it is neither running nor run again.
class Counting final : public LightClock::Job {
  public:
    std::optional<Time> due(Time now) override {
        if (!next_) next_ = now + milliseconds(1);
        return *next_;
    }
    void run(Time now) override {
        running = true;
        std::this_thread::sleep_for(milliseconds(2));
        ++runs;
        running = false;
        next_ = now + milliseconds(1);
    }
    std::atomic<int> runs{0};
    std::atomic<bool> running{false};

  private:
    std::optional<Time> next_;  // clock thread only
};

TEST(LightClock, TheThreadRunsJobsAndLetsGoOfARemovedOne) {
    LightClock clock;
    Counting job;
    clock.add(job);
    while (job.runs.load() < 3) std::this_thread::sleep_for(milliseconds(1));
    clock.remove(job);
    EXPECT_FALSE(job.running.load());
    const int after = job.runs.load();
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(job.runs.load(), after);
}

}  // namespace
}  // namespace korvane::devices
