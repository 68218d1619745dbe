// Waits for hidraw nodes to come or go, as udev announces them.
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

struct udev;
struct udev_monitor;

namespace korvane::hid {

class UdevWatch {
  public:
    // nullptr where udev does not run (no /run/udev/control) or its monitor cannot be made.
    static std::unique_ptr<UdevWatch> open();
    ~UdevWatch();
    UdevWatch(const UdevWatch&) = delete;
    UdevWatch& operator=(const UdevWatch&) = delete;

    // Returns when a hidraw node was added or removed (true), after `longest`, or on a stop
    // request.
    bool wait(const std::stop_token& stop, std::chrono::milliseconds longest);

  private:
    UdevWatch() = default;
    ::udev* udev_ = nullptr;
    ::udev_monitor* monitor_ = nullptr;
    int wake_ = -1;  // eventfd written by the stop request
};

}  // namespace korvane::hid
