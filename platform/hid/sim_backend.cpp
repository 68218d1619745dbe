/*
 * Simulates a HID bus in memory: firmware objects are plugged in, their report descriptors are
 * parsed into interfaces and collections with synthetic paths, and callers open per-collection
 * handles on those paths. Input reports that the firmware sends through its BusHost are routed by
 * report id into the queues of the matching open read handles. Writes pass through a per-device
 * gate to the firmware's receiveOutputReport. All shared state lives in one SimBus under a single
 * mutex, and the backend, every handle and every host hold or reach it, so handles stay usable
 * after an unplug or after the backend is gone. Unplugging is deferred to whichever thread holds
 * the gate, and that thread detaches the firmware.
 */
#include "platform/hid/sim_backend.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>
#include <utility>

#include "platform/hid/wire_trace.h"
#include "platform/log/logger.h"

namespace korvane::hid {

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

// A negative timeout means wait forever. Zero gives a deadline of "now", so a read with 0 checks
// its queue once and then returns Timeout.
Deadline deadlineFor(int timeoutMs) {
    if (timeoutMs < 0) {
        return std::nullopt;
    }
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Builds the suffix that follows "sim:<name>" in a path. For example, vendor 0x1234, product
// 0xabcd, interface 2 and collection 3 give "#vid_1234&pid_abcd&mi_02&col03". An interface of -1
// drops the "&mi_" part and a collection of 0 drops the "&col" part.
std::string pathMarkers(uint16_t vendorId, uint16_t productId, int interfaceNumber,
                        int collectionNumber) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "#vid_%04x&pid_%04x", vendorId, productId);
    if (interfaceNumber >= 0) {
        n += std::snprintf(text + n, sizeof text - n, "&mi_%02x", interfaceNumber);
    }
    if (collectionNumber > 0) {
        std::snprintf(text + n, sizeof text - n, "&col%02x", collectionNumber);
    }
    return text;
}

// The checks the Windows HID class driver makes before an output report
// reaches the device; the simulator makes them too so that a host bug shows
// up here and not only on real hardware.
bool acceptableOutputReport(const Collection& collection, std::span<const uint8_t> report) {
    // The report must be non-empty, the collection must have output reports at all, the report
    // must be no longer than the declared length, and its first byte must be a report id the
    // collection owns. Shorter reports are accepted, and send pads them.
    return !report.empty() && collection.outputReportByteLength > 0 &&
           report.size() <= collection.outputReportByteLength && collection.ownsReportId(report[0]);
}

// readyAt is the earliest time a read may hand the report out; it is the delivery time plus the
// firmware's delay plus the bus latency.
struct QueuedReport {
    Clock::time_point readyAt;
    std::vector<uint8_t> bytes;
};

struct BusDevice;

// One open handle; its mutable fields are guarded by SimBus::mutex.
struct HandleState {
    // These are positions in BusDevice::interfaces and in that interface's collections, not
    // interface or collection numbers.
    size_t interfaceIndex = 0;
    size_t collectionIndex = 0;
    OpenMode mode;
    std::deque<QueuedReport> queue;
    // Bumped by cancel. Each read or write captures the value when it starts and ends with
    // Cancelled once the value differs, so a cancel only affects calls already in progress.
    uint64_t cancelGeneration = 0;
    bool closed = false;
    // Its reader waits here: woken by its own queue, cancel, close or unplug, not by every
    // report another handle of the device sends.
    std::condition_variable readable;
};

// This is what the firmware receives through attach. It holds references only, and it is a member
// of its BusDevice, so it lives exactly as long as that device.
class BusHost final : public VirtualDeviceHost {
  public:
    BusHost(SimBus& bus, BusDevice& device) : bus_(bus), device_(device) {}
    void sendInputReport(uint8_t interfaceNumber, std::span<const uint8_t> report,
                         std::chrono::microseconds delay) override;
    void requestUnplug() override;

  private:
    SimBus& bus_;
    BusDevice& device_;
};

struct BusInterface {
    uint8_t number = 0;
    std::vector<Collection> collections;
    std::vector<InterfaceInfo> infos;  // one per collection, same order
};

// A plugged device. The firmware is called through a "gate": at most one
// thread at a time runs receiveOutputReport or attach for it, and the gate is
// a flag under the bus mutex (not a mutex of its own) so that writers waiting
// for it can be cancelled and time out.
struct BusDevice : std::enable_shared_from_this<BusDevice> {
    // host is built with a reference to this object before the rest of the object is constructed;
    // it only stores the reference.
    BusDevice(SimBus& bus, std::shared_ptr<VirtualDevice> fw)
        : firmware(std::move(fw)), host(bus, *this) {}

    std::shared_ptr<VirtualDevice> firmware;
    std::string name;
    Attributes attributes;
    std::vector<BusInterface> interfaces;
    BusHost host;

    // Guarded by SimBus::mutex.
    bool unplugged = false;
    // Set as soon as an unplug is asked for, so that new opens and gate waits stop at once.
    // unplugged becomes true only after the firmware has been detached.
    bool unplugRequested = false;
    bool gateBusy = false;
    // Lets unplug tell that it was called on the thread already inside the firmware, where waiting
    // for the gate would never end.
    std::thread::id gateOwner;
    // Points at the state_ of each SimDeviceHandle that is still open; close removes its entry
    // under the bus mutex.
    std::vector<HandleState*> handles;
    std::condition_variable changed;  // cancel, close, gate or unplug (writers wait here)
};

}  // namespace

// Holds everything the backend, the handles and the hosts share. The single mutex also guards the
// mutable fields of every BusDevice and HandleState.
class SimBus {
  public:
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<BusDevice>> devices;  // in plug order
    std::set<std::string> denied;                     // device names this user may not open
    std::chrono::microseconds latency{0};
    std::shared_ptr<WireTrace> trace;
    // Counts plugs and unplugs; waiters of waitForChange watch it.
    std::uint64_t generation = 0;
    std::condition_variable_any membership;

    // The caller holds mutex. Devices are erased from the list when they are marked unplugged, so
    // only devices that are plugged or whose unplug is pending are found.
    std::shared_ptr<BusDevice> findLocked(const std::string& name) const {
        for (const auto& device : devices) {
            if (device->name == name) {
                return device;
            }
        }
        return nullptr;
    }

    // Does not check gateBusy; every caller has either seen the gate free or owns the device
    // before publishing it.
    void takeGateLocked(BusDevice& device) {
        device.gateBusy = true;
        device.gateOwner = std::this_thread::get_id();
    }

    // Releases the gate; when an unplug was requested meanwhile, the holder
    // detaches the firmware first, so that whoever sees Disconnected knows the
    // firmware has been told.
    void releaseGate(std::unique_lock<std::mutex>& lock, BusDevice& device) {
        if (device.unplugRequested && !device.unplugged) {
            // The mutex is dropped around attach(nullptr) so the firmware can call back into the
            // bus without deadlocking. The gate stays busy meanwhile, so no writer reaches the
            // firmware.
            lock.unlock();
            device.firmware->attach(nullptr);
            lock.lock();
            markUnpluggedLocked(device);
        }
        device.gateBusy = false;
        device.gateOwner = {};
        device.changed.notify_all();
    }

    // Clearing the queues and notifying each reader makes pending reads see unplugged and return
    // Disconnected. Removing the device from the list hides it from enumerate, tryOpen and
    // findLocked, while open handles keep it alive through their shared_ptr.
    void markUnpluggedLocked(BusDevice& device) {
        device.unplugged = true;
        for (HandleState* handle : device.handles) {
            handle->queue.clear();
            handle->readable.notify_all();
        }
        std::erase_if(devices, [&](const auto& d) { return d.get() == &device; });
        ++generation;
        membership.notify_all();
        device.changed.notify_all();
        log::debugf("sim: %s unplugged", device.name.c_str());
    }

    // Waits until the firmware gate is free and takes it.
    IoStatus acquireGate(std::unique_lock<std::mutex>& lock, BusDevice& device,
                         const HandleState& handle, uint64_t generation, const Deadline& deadline) {
        for (;;) {
            // Cancellation is checked before disconnection, so a writer that was cancelled reports
            // Cancelled even if the device is also going away.
            if (handle.closed || handle.cancelGeneration != generation) {
                return IoStatus::Cancelled;
            }
            // A pending unplug already counts as Disconnected, so no new writer enters the
            // firmware once detaching has been asked for.
            if (device.unplugged || device.unplugRequested) {
                return IoStatus::Disconnected;
            }
            if (!device.gateBusy) {
                takeGateLocked(device);
                return IoStatus::Ok;
            }
            if (!deadline) {
                device.changed.wait(lock);
            } else if (device.changed.wait_until(lock, *deadline) == std::cv_status::timeout &&
                       device.gateBusy) {
                return IoStatus::Timeout;
            }
        }
    }

    // Routes an input report first by interface number and then by its first byte, which must be a
    // report id of one collection. A copy goes to every open read handle on that collection. The
    // trace records it once, after the mutex has been dropped.
    void deliver(BusDevice& device, uint8_t interfaceNumber, std::span<const uint8_t> report,
                 std::chrono::microseconds delay) {
        if (report.empty()) {
            return;
        }
        std::shared_ptr<WireTrace> traceCopy;
        std::string path;
        {
            std::lock_guard lock(mutex);
            if (device.unplugged) {
                return;
            }
            auto iface =
                std::find_if(device.interfaces.begin(), device.interfaces.end(),
                             [&](const BusInterface& i) { return i.number == interfaceNumber; });
            if (iface == device.interfaces.end()) {
                log::debugf("sim: %s sent a report on unknown interface %u", device.name.c_str(),
                            interfaceNumber);
                return;
            }
            auto owner =
                std::find_if(iface->collections.begin(), iface->collections.end(),
                             [&](const Collection& c) { return c.ownsReportId(report[0]); });
            if (owner == iface->collections.end()) {
                log::debugf("sim: %s sent input report id %u that no collection owns",
                            device.name.c_str(), report[0]);
                return;
            }
            size_t interfaceIndex = static_cast<size_t>(iface - device.interfaces.begin());
            size_t collectionIndex = static_cast<size_t>(owner - iface->collections.begin());
            // Negative delays are clamped. For example, a delay of -5 µs with 1000 µs latency
            // makes the report ready 1 ms from now.
            auto readyAt = Clock::now() + std::max(delay, std::chrono::microseconds{0}) + latency;
            for (HandleState* handle : device.handles) {
                if (handle->closed || !handle->mode.read ||
                    handle->interfaceIndex != interfaceIndex ||
                    handle->collectionIndex != collectionIndex) {
                    continue;
                }
                auto& queue = handle->queue;
                // Keeps the queue sorted by readyAt. upper_bound places the report after others
                // with the same time, so equal times keep send order, while a report with a
                // shorter delay can overtake earlier ones.
                auto at = std::upper_bound(
                    queue.begin(), queue.end(), readyAt,
                    [](Clock::time_point t, const QueuedReport& q) { return t < q.readyAt; });
                queue.insert(at, QueuedReport{readyAt, {report.begin(), report.end()}});
                // Past the depth limit the front is dropped, which is the earliest-ready report
                // and can be the one just inserted.
                if (queue.size() > SimBackend::kInputQueueDepth) {
                    queue.pop_front();
                }
                handle->readable.notify_all();
            }
            traceCopy = trace;
            path = iface->infos[collectionIndex].path;
        }
        if (traceCopy) {
            traceCopy->record(TraceDirection::In, path, report);
        }
    }

    void requestUnplug(BusDevice& device) {
        // Keeps the device alive while markUnpluggedLocked erases it from devices, which may drop
        // the last other owner, because this call runs on its BusHost.
        auto keep = device.shared_from_this();
        std::unique_lock lock(mutex);
        if (device.unplugged || device.unplugRequested) {
            return;
        }
        device.unplugRequested = true;
        device.changed.notify_all();
        if (device.gateBusy) {
            return;  // the gate's holder detaches when it is done
        }
        // Takes and releases the gate at once, so the detach in releaseGate runs on this thread.
        takeGateLocked(device);
        releaseGate(lock, device);
    }
};

void BusHost::sendInputReport(uint8_t interfaceNumber, std::span<const uint8_t> report,
                              std::chrono::microseconds delay) {
    bus_.deliver(device_, interfaceNumber, report, delay);
}

void BusHost::requestUnplug() {
    bus_.requestUnplug(device_);
}

namespace {

// An open handle on one collection. It shares ownership of the bus and of the device, so path,
// attributes and collection stay valid after an unplug, and every I/O call then reports
// Disconnected.
class SimDeviceHandle final : public Device {
  public:
    SimDeviceHandle(std::shared_ptr<SimBus> bus, std::shared_ptr<BusDevice> device,
                    size_t interfaceIndex, size_t collectionIndex, const OpenMode& mode)
        : bus_(std::move(bus)),
          device_(std::move(device)),
          collection_(device_->interfaces[interfaceIndex].collections[collectionIndex]),
          path_(device_->interfaces[interfaceIndex].infos[collectionIndex].path),
          interfaceNumber_(device_->interfaces[interfaceIndex].number) {
        state_.interfaceIndex = interfaceIndex;
        state_.collectionIndex = collectionIndex;
        state_.mode = mode;
        // Registering the address of state_ is valid only because the handle is heap-allocated by
        // tryOpen and unregisters it in close.
        device_->handles.push_back(&state_);  // the caller holds the bus mutex
    }

    // close is idempotent, so an explicit close before destruction is harmless.
    ~SimDeviceHandle() override { close(); }

    const std::string& path() const override { return path_; }
    const Attributes& attributes() const override { return device_->attributes; }
    const Collection& collection() const override { return collection_; }

    // The checks run in this order: closed gives Cancelled, unplugged gives Disconnected, and a
    // missing read access or an empty buffer gives Error. A report longer than buffer is truncated
    // to the buffer's size, and the rest of it is discarded with it.
    IoStatus read(std::span<uint8_t> buffer, size_t& transferred, int timeoutMs) override {
        transferred = 0;
        std::unique_lock lock(bus_->mutex);
        if (state_.closed) {
            return IoStatus::Cancelled;
        }
        if (device_->unplugged) {
            return IoStatus::Disconnected;
        }
        if (!state_.mode.read || buffer.empty()) {
            return IoStatus::Error;
        }
        const uint64_t generation = state_.cancelGeneration;
        const Deadline deadline = deadlineFor(timeoutMs);
        for (;;) {
            if (state_.closed || state_.cancelGeneration != generation) {
                return IoStatus::Cancelled;
            }
            if (device_->unplugged) {
                return IoStatus::Disconnected;
            }
            const auto now = Clock::now();
            auto& queue = state_.queue;
            // Only the front can be ready first, because deliver keeps the queue sorted by
            // readyAt.
            if (!queue.empty() && queue.front().readyAt <= now) {
                const auto& bytes = queue.front().bytes;
                transferred = std::min(bytes.size(), buffer.size());
                std::copy_n(bytes.begin(), transferred, buffer.begin());
                queue.pop_front();
                return IoStatus::Ok;
            }
            if (deadline && now >= *deadline) {
                return IoStatus::Timeout;
            }
            // Sleeps until the earlier of the caller's deadline and the moment the front report
            // becomes ready; new reports, cancel, close and unplug wake it sooner.
            Deadline wakeAt = deadline;
            if (!queue.empty() && (!wakeAt || queue.front().readyAt < *wakeAt)) {
                wakeAt = queue.front().readyAt;
            }
            if (wakeAt) {
                state_.readable.wait_until(lock, *wakeAt);
            } else {
                state_.readable.wait(lock);
            }
        }
    }

    IoStatus write(std::span<const uint8_t> report, size_t& transferred, int timeoutMs) override {
        transferred = 0;
        IoStatus status = send(report, false, deadlineFor(timeoutMs));
        if (status == IoStatus::Ok) {
            // On success the count is the caller's length, not the padded length handed to the
            // firmware.
            transferred = report.size();
        }
        return status;
    }

    bool setOutputReport(std::span<const uint8_t> report) override {
        // A control transfer gives up after 5 s like the USB stack's.
        return send(report, true, deadlineFor(5000)) == IoStatus::Ok;
    }

    // Wakes both kinds of waiters: a writer blocked at the gate or in the latency wait (changed),
    // and a reader (readable).
    void cancel() override {
        std::lock_guard lock(bus_->mutex);
        if (!state_.closed) {
            ++state_.cancelGeneration;
            device_->changed.notify_all();
            state_.readable.notify_all();
        }
    }

    // Leaving handles stops deliver from queuing for this handle and removes it from sharing
    // checks in tryOpen. The wakeups let blocked calls see closed and return Cancelled.
    void close() override {
        std::lock_guard lock(bus_->mutex);
        if (state_.closed) {
            return;
        }
        state_.closed = true;
        state_.queue.clear();
        std::erase(device_->handles, &state_);
        device_->changed.notify_all();
        state_.readable.notify_all();
    }

  private:
    // Shared by write and setOutputReport. It validates, takes the gate, waits out the bus latency
    // while still holding the gate (so later writers queue behind it), and then calls the firmware
    // without the mutex.
    IoStatus send(std::span<const uint8_t> report, bool viaSetOutputReport,
                  const Deadline& deadline) {
        std::unique_lock lock(bus_->mutex);
        if (state_.closed) {
            return IoStatus::Cancelled;
        }
        if (device_->unplugged) {
            return IoStatus::Disconnected;
        }
        if (!state_.mode.write) {
            return IoStatus::Error;
        }
        if (!acceptableOutputReport(collection_, report)) {
            log::debugf("sim: %s refused an output report of %zu bytes (id %u)", path_.c_str(),
                        report.size(), report.empty() ? 0u : report[0]);
            return IoStatus::Error;
        }
        const uint64_t generation = state_.cancelGeneration;
        IoStatus status = bus_->acquireGate(lock, *device_, state_, generation, deadline);
        if (status != IoStatus::Ok) {
            return status;
        }
        // The bus latency: the report goes out at the endpoint's next poll.
        if (bus_->latency.count() > 0) {
            const auto sentAt = Clock::now() + bus_->latency;
            // With 2 ms latency and a 1 ms deadline, the wait ends at the deadline and the call
            // returns Timeout; the gate is released on every early exit.
            for (;;) {
                if (state_.closed || state_.cancelGeneration != generation) {
                    status = IoStatus::Cancelled;
                } else if (device_->unplugRequested) {
                    status = IoStatus::Disconnected;
                } else if (Clock::now() >= sentAt) {
                    break;
                } else if (deadline && Clock::now() >= *deadline) {
                    status = IoStatus::Timeout;
                }
                if (status != IoStatus::Ok) {
                    bus_->releaseGate(lock, *device_);
                    return status;
                }
                device_->changed.wait_until(lock, deadline ? std::min(sentAt, *deadline) : sentAt);
            }
        }
        // Reports shorter than the collection's output report go out zero-padded, as
        // a full-size report always does on the wire.
        std::vector<uint8_t> full(report.begin(), report.end());
        // For example, with an output report length of 9, a 3-byte report gains 6 zero bytes.
        full.resize(collection_.outputReportByteLength, 0);
        auto traceCopy = bus_->trace;
        // The mutex is released so that the firmware may call sendInputReport or requestUnplug
        // from inside receiveOutputReport; the held gate still keeps other writers out.
        lock.unlock();
        if (traceCopy) {
            traceCopy->record(viaSetOutputReport ? TraceDirection::Set : TraceDirection::Out, path_,
                              full);
        }
        const bool accepted =
            device_->firmware->receiveOutputReport(interfaceNumber_, full, viaSetOutputReport);
        lock.lock();
        // If an unplug was requested during the call, this release detaches the firmware, and the
        // write still returns the firmware's answer.
        bus_->releaseGate(lock, *device_);
        return accepted ? IoStatus::Ok : IoStatus::Error;
    }

    std::shared_ptr<SimBus> bus_;
    std::shared_ptr<BusDevice> device_;
    const Collection& collection_;
    const std::string path_;
    const uint8_t interfaceNumber_;
    HandleState state_;
};

// Windows share-mode rules: a new open conflicts with an open handle when it
// asks for an access the other does not share, or the other holds an access
// the new one does not share. Opens without access take part in neither.
bool sharingConflict(const OpenMode& wanted, const OpenMode& held) {
    if (!(wanted.read || wanted.write) || !(held.read || held.write)) {
        return false;
    }
    const bool wantedSharesWrite = !wanted.exclusive;
    const bool heldSharesWrite = !held.exclusive;
    return (wanted.write && !heldSharesWrite) || (held.write && !wantedSharesWrite);
}

}  // namespace

SimBackend::SimBackend() : bus_(std::make_shared<SimBus>()) {}

// Iterates over a snapshot, because unplug removes entries from the list. Each unplug waits for an
// in-flight firmware call to finish, so destruction can block on one.
SimBackend::~SimBackend() {
    for (const std::string& deviceName : plugged()) {
        unplug(deviceName);
    }
}

// Returns true only if a plug or unplug happens after the call starts; a timeout or a stop request
// returns false.
bool SimBackend::waitForChange(const std::stop_token& stop, std::chrono::milliseconds longest) {
    std::unique_lock lock(bus_->mutex);
    const std::uint64_t seen = bus_->generation;
    return bus_->membership.wait_for(lock, stop, longest, [&] { return bus_->generation != seen; });
}

// Validates everything before taking the lock: a non-null firmware, a non-empty name, at most one
// interface unless composite, distinct interface numbers and parseable descriptors. Any refusal
// leaves the bus unchanged.
bool SimBackend::plug(std::shared_ptr<VirtualDevice> firmware) {
    if (!firmware) {
        return false;
    }
    auto device = std::make_shared<BusDevice>(*bus_, firmware);
    device->name = firmware->name();
    device->attributes = {firmware->vendorId(), firmware->productId(), firmware->versionNumber()};
    const bool composite = firmware->composite();
    const std::vector<VirtualInterface> interfaces = firmware->interfaces();
    if (device->name.empty()) {
        log::debug("sim: refused a device without a name");
        return false;
    }
    if (!composite && interfaces.size() > 1) {
        log::debugf("sim: refused %s: not composite but %zu interfaces", device->name.c_str(),
                    interfaces.size());
        return false;
    }
    for (const VirtualInterface& vi : interfaces) {
        for (const BusInterface& seen : device->interfaces) {
            if (seen.number == vi.interfaceNumber) {
                log::debugf("sim: refused %s: interface %u listed twice", device->name.c_str(),
                            vi.interfaceNumber);
                return false;
            }
        }
        ParseError error;
        auto collections = parseReportDescriptor(vi.reportDescriptor, &error);
        if (!collections) {
            log::debugf("sim: refused %s: report descriptor of interface %u: %s at byte %zu",
                        device->name.c_str(), vi.interfaceNumber, error.message.c_str(),
                        error.offset);
            return false;
        }
        BusInterface bi;
        bi.number = vi.interfaceNumber;
        bi.collections = std::move(*collections);
        // Collection numbers start at 1 only when an interface has several collections; a single
        // collection gets 0 and therefore no "&col" marker. For example,
        // "sim:pad#vid_1234&pid_abcd&mi_01&col02".
        const bool numbered = bi.collections.size() > 1;
        for (size_t c = 0; c < bi.collections.size(); ++c) {
            InterfaceInfo info;
            info.vendorId = device->attributes.vendorId;
            info.productId = device->attributes.productId;
            info.interfaceNumber = vi.interfaceNumber;
            info.collectionNumber = numbered ? static_cast<int>(c + 1) : 0;
            info.usagePage = bi.collections[c].usagePage;
            info.usage = bi.collections[c].usage;
            info.path = "sim:" + device->name +
                        pathMarkers(info.vendorId, info.productId,
                                    composite ? vi.interfaceNumber : -1, info.collectionNumber);
            bi.infos.push_back(std::move(info));
        }
        device->interfaces.push_back(std::move(bi));
    }

    std::unique_lock lock(bus_->mutex);
    // Names must be unique among devices still in the list, including those whose unplug is
    // pending.
    if (bus_->findLocked(device->name)) {
        log::debugf("sim: refused %s: a device of that name is plugged", device->name.c_str());
        return false;
    }
    // Visible at once, but writes wait at the gate until attach() has returned.
    bus_->takeGateLocked(*device);
    bus_->devices.push_back(device);
    ++bus_->generation;
    bus_->membership.notify_all();
    lock.unlock();
    // attach runs without the mutex, so the firmware may send input reports from inside it. If an
    // unplug is requested meanwhile, releaseGate detaches the firmware right after attach returns.
    firmware->attach(&device->host);
    lock.lock();
    bus_->releaseGate(lock, *device);
    log::debugf("sim: %s plugged", device->name.c_str());
    return true;
}

// Returns false if no device of that name is still listed. Otherwise it blocks until the firmware
// has been detached, except when called from within that firmware's own gate call.
bool SimBackend::unplug(const std::string& deviceName) {
    std::unique_lock lock(bus_->mutex);
    std::shared_ptr<BusDevice> device = bus_->findLocked(deviceName);
    if (!device) {
        return false;
    }
    device->unplugRequested = true;
    device->changed.notify_all();
    if (device->gateBusy && device->gateOwner == std::this_thread::get_id()) {
        return true;  // called from the firmware's own call: completes when that returns
    }
    // Either the gate frees up, or another thread finishes the unplug first, in which case nothing
    // is left to do.
    device->changed.wait(lock, [&] { return !device->gateBusy || device->unplugged; });
    if (!device->unplugged) {
        bus_->takeGateLocked(*device);
        bus_->releaseGate(lock, *device);
    }
    return true;
}

std::vector<std::string> SimBackend::plugged() const {
    std::lock_guard lock(bus_->mutex);
    std::vector<std::string> names;
    for (const auto& device : bus_->devices) {
        names.push_back(device->name);
    }
    return names;
}

// Negative values are clamped to zero. The value is read each time a report is delivered or sent,
// so it applies to later reports.
void SimBackend::setReportLatency(std::chrono::microseconds latency) {
    std::lock_guard lock(bus_->mutex);
    bus_->latency = std::max(latency, std::chrono::microseconds{0});
}

// out is replaced, in plug order, then by interface and collection. Devices with an unplug pending
// still appear here even though tryOpen skips them.
bool SimBackend::enumerate(std::vector<InterfaceInfo>& out) {
    std::lock_guard lock(bus_->mutex);
    out.clear();
    for (const auto& device : bus_->devices) {
        for (const BusInterface& bi : device->interfaces) {
            out.insert(out.end(), bi.infos.begin(), bi.infos.end());
        }
    }
    return true;
}

// Checked only by tryOpen, so handles that are already open keep working.
void SimBackend::setAccessDenied(const std::string& name, bool denied) {
    std::lock_guard lock(bus_->mutex);
    if (denied) {
        bus_->denied.insert(name);
    } else {
        bus_->denied.erase(name);
    }
}

// Only the handle or nullptr is returned; the reason for a failure is dropped.
std::unique_ptr<Device> SimBackend::open(const std::string& path, const OpenMode& mode) {
    OpenFailure failure = OpenFailure::None;
    return tryOpen(path, mode, failure);
}

std::unique_ptr<Device> SimBackend::tryOpen(const std::string& path, const OpenMode& mode,
                                            OpenFailure& failure) {
    // Stays Other for a sharing conflict or an unknown path; it becomes NoPermission only for a
    // denied device that owns the path, and None on success.
    failure = OpenFailure::Other;
    std::lock_guard lock(bus_->mutex);
    for (const auto& device : bus_->devices) {
        // Devices being unplugged are skipped, so their paths look unknown.
        if (device->unplugRequested) {
            continue;
        }
        if (bus_->denied.count(device->name) != 0 &&
            std::any_of(device->interfaces.begin(), device->interfaces.end(), [&](const BusInterface& bi) {
                return std::any_of(bi.infos.begin(), bi.infos.end(),
                                   [&](const InterfaceInfo& info) { return info.path == path; });
            })) {
            log::debugf("sim: %s: no permission", path.c_str());
            failure = OpenFailure::NoPermission;
            return nullptr;
        }
        for (size_t i = 0; i < device->interfaces.size(); ++i) {
            const BusInterface& bi = device->interfaces[i];
            for (size_t c = 0; c < bi.infos.size(); ++c) {
                if (bi.infos[c].path != path) {
                    continue;
                }
                // Share modes are compared only with handles on the same collection; handles on
                // other collections of the device never conflict.
                for (const HandleState* held : device->handles) {
                    if (held->interfaceIndex == i && held->collectionIndex == c &&
                        sharingConflict(mode, held->mode)) {
                        log::debugf("sim: %s is open in a conflicting share mode", path.c_str());
                        return nullptr;
                    }
                }
                failure = OpenFailure::None;
                return std::make_unique<SimDeviceHandle>(bus_, device, i, c, mode);
            }
        }
    }
    log::debugf("sim: no such interface %s", path.c_str());
    return nullptr;
}

// Handles read bus_->trace on each report, so a new trace applies from the next report on.
void SimBackend::setTrace(std::shared_ptr<WireTrace> trace) {
    std::lock_guard lock(bus_->mutex);
    bus_->trace = std::move(trace);
}

}  // namespace korvane::hid
