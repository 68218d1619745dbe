// The device session: the slot list and the device watch, the device objects of every family,
// and what happens when an interface comes or goes — a device object created the first time its
// family member is seen, its command channel opened and closed, a mouse or keyboard moved
// between its cable and its receiver, and the consumer-control interfaces read on their own
// threads, their notifications handed to the device objects.
//
// The window and the command-line tool both drive their devices through a session; what the
// window adds (pages, tabs, timers) it does in its SessionListener.
//
// Threads: the found and lost handlers, createDevice and the listener's calls run on the driving
// thread (the Executor's). The watch runs on the thread that calls watch(); the notification
// readers and the wait for a receiver's link run on threads of their own and hand their results
// to the driving thread. The slot list is changed only by the watch, while the driving thread
// waits for a found or lost handler or does not look.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "device/supported_device.h"
#include "devices/device_host.h"
#include "devices/usb_device.h"
#include "session/device_watch.h"
#include "session/executor.h"
#include "session/notification_reader.h"

namespace korvane::session {

class SessionListener {
  public:
    virtual ~SessionListener() = default;
    // A device object was made for `templateIndex`'s templates: build its page. False when no
    // page can be built; the object is then dropped, as if the device had no templates.
    virtual bool deviceCreated(devices::CKorvaneUSBDevice& device, int templateIndex) = 0;
    // The device's command interface was bound (its channel opened, or open already);
    // `receiver` when it came through the receiver.
    virtual void commandBound(devices::CKorvaneUSBDevice& device, bool receiver) = 0;
    // The device moved to its cable (and was read again when active).
    virtual void switchedToCable(devices::CKorvaneUSBDevice& device) = 0;
    // The device moved to its receiver; when it was active the link was waited for and the
    // device read again before this.
    virtual void switchedToReceiver(devices::CKorvaneUSBDevice& device) = 0;
    // The device's last command interface went away; its channel is closed.
    virtual void commandLost(devices::CKorvaneUSBDevice& device) = 0;
    // A found interface was handled (the window comes to the front).
    virtual void interfaceFound() = 0;
    // The watch's first full scan is done.
    virtual void firstScanDone() = 0;
    // The interfaces of supported devices that this user may not open (no udev rule grants
    // them), whenever that list changes; empty once none is refused.
    virtual void accessDenied(const std::vector<std::string>& /*paths*/) {}
};

// The device object of a family.
using DeviceFactory = std::function<std::unique_ptr<devices::CKorvaneUSBDevice>(
    device::DeviceFamily family, devices::DeviceHost& host)>;

class Session {
  public:
    struct Options {
        // Read the consumer-control interfaces (the command-line tool does not).
        bool readNotifications = true;
    };
    // The families' lists, in the order the window keeps them.
    enum FamilyList { kPads = 0, kMice, kKeyboards, kHeadsets, kFamilyCount };

    Session(devices::DeviceHost& host, Executor& executor, SessionListener& listener,
            DeviceFactory factory, Options options);
    Session(devices::DeviceHost& host, Executor& executor, SessionListener& listener,
            DeviceFactory factory = nullptr)
        : Session(host, executor, listener, std::move(factory), Options{}) {}
    // Stops the readers and the link wait and closes every channel.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The device watch (the window's thread slot 0): scans every 100 ms while a slot is
    // unbound and hands found and lost interfaces to the driving thread, waiting for each.
    void watch(std::stop_token stop);
    // One pass of the watch on the calling (driving) thread: a scan when a slot is unbound and
    // the presence check, each found or lost interface handled at once. False when the
    // interfaces could not be listed.
    bool pollOnce();
    unsigned watchPasses() const;

    // ---- Driving thread ----
    void onDeviceFound(size_t slot);
    void onDeviceLost(size_t slot);
    // While the system sleeps, found and lost interfaces are not acted on (the slots keep the
    // state the watch gave them).
    void setAwake(bool awake) { awake_.store(awake); }
    bool awake() const { return awake_.load(); }
    // Makes the device object (and, through the listener, the page) of a template before its
    // device is found; nullptr when none could be made.
    devices::CKorvaneUSBDevice* createDevice(int templateIndex, const device::SupportedDevice& row);
    // Stops the readers and the link wait and closes every channel; the device objects stay.
    void shutdown();

    // The device object bound to a slot (a receiver's: its wired partner's object), if any.
    devices::CKorvaneUSBDevice* deviceForSlot(size_t slot) const;
    std::vector<devices::CKorvaneUSBDevice*> devices(FamilyList list) const;
    std::vector<devices::CKorvaneUSBDevice*> allDevices() const;
    const device::SlotList& slotList() const { return slots_; }
    // The interfaces the last scan could not open for lack of permission (driving thread).
    const std::vector<std::string>& deniedInterfaces() const { return denied_; }
    // Whether a consumer-control interface of kind `kind` is read for `device`.
    bool readerOpen(const devices::CKorvaneUSBDevice& device, device::DeviceKind kind) const;

  private:
    devices::CKorvaneUSBDevice* findDevice(device::DeviceFamily family,
                                           const device::SupportedDevice& row) const;
    devices::CKorvaneUSBDevice* deviceForSecondary(size_t slot) const;
    bool deviceExists(size_t slot) const;
    void onAccessDenied(const std::vector<std::string>& paths);
    void bindCommand(size_t slot);
    void switchConnection(devices::CKorvaneUSBDevice& device);
    void waitForLink(devices::CKorvaneUSBDevice& device);
    void openReader(devices::CKorvaneUSBDevice& device, const device::SupportedDevice& row);
    void closeReader(devices::CKorvaneUSBDevice& device, device::DeviceKind kind);
    NotificationReader* readerFor(const devices::CKorvaneUSBDevice& device,
                                  device::DeviceKind kind) const;

    devices::DeviceHost& host_;
    Executor& executor_;
    SessionListener& listener_;
    DeviceFactory factory_;
    Options options_;
    device::SlotList slots_;
    std::vector<std::string> denied_;
    std::array<std::vector<std::unique_ptr<devices::CKorvaneUSBDevice>>, kFamilyCount> families_;
    struct Reader {
        const devices::CKorvaneUSBDevice* device;
        std::unique_ptr<NotificationReader> reader;
    };
    std::vector<Reader> readers_;
    DeviceWatch watch_;
    std::atomic<bool> awake_{true};
    // Work handed to the driving thread holds a weak handle; it expires with the session.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::jthread linkWait_;
};

}  // namespace korvane::session
