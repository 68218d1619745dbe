#include "platform/hid/udev_watch.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "platform/log/logger.h"

namespace korvane::hid {

std::unique_ptr<UdevWatch> UdevWatch::open() {
    std::error_code ec;
    if (!std::filesystem::exists("/run/udev/control", ec)) {
        return nullptr;
    }
    std::unique_ptr<UdevWatch> watch(new UdevWatch);
    watch->udev_ = udev_new();
    if (watch->udev_ == nullptr) return nullptr;
    watch->monitor_ = udev_monitor_new_from_netlink(watch->udev_, "udev");
    if (watch->monitor_ == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(watch->monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(watch->monitor_) < 0) {
        log::debug("udev: no monitor; the device watch polls");
        return nullptr;
    }
    watch->wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watch->wake_ < 0) return nullptr;
    return watch;
}

UdevWatch::~UdevWatch() {
    if (wake_ >= 0) ::close(wake_);
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    if (udev_ != nullptr) udev_unref(udev_);
}

bool UdevWatch::wait(const std::stop_token& stop, std::chrono::milliseconds longest) {
    std::stop_callback wakeOnStop(stop, [this] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    });
    if (stop.stop_requested()) return false;
    pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(longest.count())) <= 0 || (fds[0].revents & POLLIN) == 0) return false;
    // Every waiting announcement is taken; the caller scans once for all of them.
    while (udev_device* d = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(d);
    }
    return true;
}

}  // namespace korvane::hid
