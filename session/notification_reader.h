// A consumer-control interface of a device, read on a thread of its own: each input report's
// first usage is a notification code, handed to the device object on the driving thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>

#include "device/hid_channel.h"
#include "device/supported_device.h"
#include "devices/device_thread.h"

namespace korvane::session {

class NotificationReader {
  public:
    // `deliver` runs on the reader's thread for every notification code read.
    NotificationReader(hid::Backend* backend, device::DeviceKind kind,
                       std::function<void(uint16_t code)> deliver, std::string stopText);
    ~NotificationReader();
    NotificationReader(const NotificationReader&) = delete;
    NotificationReader& operator=(const NotificationReader&) = delete;

    device::DeviceKind kind() const { return kind_; }
    bool isOpen() const { return open_.load(); }
    // Opens `path` (read, write, shared, overlapped) and starts reading; false when it does
    // not open.
    bool open(const std::string& path);
    // Stops the thread (within its bound: closing the channel wakes a waiting read) and
    // closes the channel.
    void close();

  private:
    void run(std::stop_token stop);

    device::HidChannel hid_;
    device::DeviceKind kind_;
    std::function<void(uint16_t)> deliver_;
    std::string stopText_;
    std::mutex lock_;  // held while the channel is opened or closed
    std::atomic<bool> open_{false};
    devices::DeviceThread thread_;
};

}  // namespace korvane::session
