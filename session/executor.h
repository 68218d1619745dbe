// The thread that drives the device objects, as the session reaches it: the window's UI
// thread (through its dispatcher) or the command-line tool's main thread.
#pragma once

#include <functional>
#include <stop_token>

namespace korvane::session {

class Executor {
  public:
    virtual ~Executor() = default;
    using Task = std::function<void()>;

    // Any thread: runs `task` on the driving thread later, in posting order.
    virtual void post(Task task) = 0;
    // Any thread: runs `task` there and waits until it has run (at once when called on the
    // driving thread). False without running it when `stop` is requested first or the
    // executor goes away; a task that has started is waited for.
    virtual bool send(Task task, std::stop_token stop) = 0;
};

// Runs every task at once on the calling thread: for a program whose only thread drives the
// devices and that starts no watch (the command-line tool, tests).
class ImmediateExecutor : public Executor {
  public:
    void post(Task task) override { task(); }
    bool send(Task task, std::stop_token stop) override {
        if (stop.stop_requested()) {
            return false;
        }
        task();
        return true;
    }
};

}  // namespace korvane::session
