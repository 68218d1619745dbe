/*
 * Keeps the device objects of a session in step with HID interfaces as they come and go. The watch
 * thread, or pollOnce in a single-thread program, reports found and lost slots. onDeviceFound and
 * onDeviceLost turn these into device objects, opened or closed command channels, and notification
 * readers. One object per device is kept in families_ by family, and a receiver's slot maps to its
 * wired partner row, so cable and receiver share that object. Threads started here post their
 * results to the executor, and a posted task does nothing once alive_ has no owner left.
 */
#include "session/session.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "device/discovery.h"
#include "devices/device_factory.h"
#include "platform/log/logger.h"

namespace korvane::session {

namespace {

using device::DeviceFamily;
using device::DeviceKind;
using device::InterfaceRole;

// Link queries after a switch to the receiver, and their spacing.
constexpr int kLinkQueryTries = 26;
// 26 tries, 50 ms apart, wait about 1.3 s plus the query time before the device is read again
// anyway.
constexpr std::chrono::milliseconds kLinkQueryGap{50};

// The index into families_ for a family; −1 for None, which every caller treats as "no device
// object".
int familyListOf(DeviceFamily family) {
    switch (family) {
        case DeviceFamily::MousePad: return Session::kPads;
        case DeviceFamily::Mouse: return Session::kMice;
        case DeviceFamily::Keyboard: return Session::kKeyboards;
        case DeviceFamily::Headset: return Session::kHeadsets;
        case DeviceFamily::None: break;
    }
    return -1;
}

bool isMouseOrKeyboard(DeviceKind kind) {
    auto f = device::familyOf(kind);
    return f == DeviceFamily::Mouse || f == DeviceFamily::Keyboard;
}

// Only the cable kinds: receiver kinds give false, so the cable-first rules fire only for the
// cable's own slot.
bool isWiredKind(DeviceKind kind) {
    return kind == DeviceKind::Keyboard || kind == DeviceKind::Mouse;
}

}  // namespace

// The watch gets this session's slots_ and handlers that call back into it; the watch thread sends
// found and lost through the executor.
Session::Session(devices::DeviceHost& host, Executor& executor, SessionListener& listener,
                 DeviceFactory factory, Options options)
    : host_(host),
      executor_(executor),
      listener_(listener),
      factory_(std::move(factory)),
      options_(options),
      slots_(device::makeSlotList()),
      watch_(host.backend(), slots_, executor,
             DeviceWatch::Handlers{[this](size_t s) { onDeviceFound(s); },
                                   [this](size_t s) { onDeviceLost(s); },
                                   [this] { listener_.firstScanDone(); },
                                   [this](const std::vector<std::string>& paths) { onAccessDenied(paths); }}) {}

// Stops the link-wait thread and the readers, whose tasks refer to this session, before its
// members go.
Session::~Session() {
    shutdown();
}

void Session::watch(std::stop_token stop) {
    watch_.run(stop);
}

unsigned Session::watchPasses() const {
    return watch_.passes();
}

// One watch pass on the calling thread, with the handlers called directly rather than through the
// executor. The scan runs only while some slot is unbound, but presence is checked every time.
// False when listing the interfaces fails.
bool Session::pollOnce() {
    device::HidChannel enumerator(&host_.backend());
    const bool anyUnbound = std::any_of(slots_.begin(), slots_.end(),
                                        [](const device::SupportedDevice& s) { return !s.isBound(); });
    std::vector<std::string> denied;
    if (anyUnbound) {
        if (!device::scanInterfaces(
                host_.backend(), enumerator, slots_, [this](size_t slot) { onDeviceFound(slot); },
                [&denied](const std::string& path) { denied.push_back(path); })) {
            return false;
        }
        // Called after every scan; onAccessDenied itself drops a list equal to the last one.
        onAccessDenied(denied);
    }
    device::checkPresence(host_.backend(), slots_, [this](size_t slot) { onDeviceLost(slot); });
    return true;
}

void Session::onAccessDenied(const std::vector<std::string>& paths) {
    // Compared in order, so the same paths in another order count as a change; an empty list after
    // a non-empty one is reported too.
    if (paths == denied_) {
        return;
    }
    denied_ = paths;
    for (const std::string& path : paths) {
        log::debugf("no permission to open %s", path.c_str());
    }
    listener_.accessDenied(denied_);
}

void Session::shutdown() {
    // The link wait is joined first because its thread queries a device channel that is closed
    // below.
    if (linkWait_.joinable()) {
        linkWait_.request_stop();
        linkWait_.join();
    }
    for (auto& entry : readers_) {
        entry.reader->close();
    }
    for (auto& list : families_) {
        for (auto& device : list) {
            device->channel().closeAll();
        }
    }
}

// ---------------------------------------------------------------------------
// Device objects

devices::CKorvaneUSBDevice* Session::findDevice(DeviceFamily family,
                                                const device::SupportedDevice& row) const {
    // Matches on the whole row. An object keeps its wired row even while on the receiver (see
    // bindCommand), so callers look up receivers by their partner row.
    const int list = familyListOf(family);
    if (list < 0) {
        return nullptr;
    }
    for (const auto& d : families_[static_cast<size_t>(list)]) {
        if (d->supportedDevice() == row) {
            return d.get();
        }
    }
    return nullptr;
}

// Receivers are reached through their wired partner row.
devices::CKorvaneUSBDevice* Session::deviceForSlot(size_t slot) const {
    if (slot >= slots_.size()) {
        return nullptr;
    }
    const auto& s = slots_[slot];
    // A receiver slot with a valid partner is looked up by the partner's row, the one its object
    // holds.
    if (device::isReceiverKind(s.kind) && s.hasPartner && s.partnerIndex < slots_.size()) {
        return findDevice(device::familyOf(s.kind), slots_[s.partnerIndex]);
    }
    return findDevice(device::familyOf(s.kind), s);
}

// The one whose row has the slot's ids and kind, or whose partner row has them (a receiver's
// interface of a mouse or keyboard).
devices::CKorvaneUSBDevice* Session::deviceForSecondary(size_t slot) const {
    const auto& s = slots_[slot];
    const int list = familyListOf(device::familyOf(s.kind));
    if (list < 0) {
        return nullptr;
    }
    // Vendor, product and kind, but not role or path, so a consumer-control slot finds the object
    // of the command row with the same ids.
    auto sameIds = [&](const device::SupportedDevice& row) {
        return row.vendorId == s.vendorId && row.productId == s.productId && row.kind == s.kind;
    };
    for (const auto& d : families_[static_cast<size_t>(list)]) {
        const device::SupportedDevice row = d->supportedDevice();
        if (sameIds(row)) {
            return d.get();
        }
        // The partner is checked against the supported-device table, because the object's row
        // comes from that table: this covers a receiver's interface whose object holds the wired
        // row.
        if (row.hasPartner && row.partnerIndex < device::kSupportedDeviceCount &&
            sameIds(device::supportedDevices()[row.partnerIndex])) {
            return d.get();
        }
    }
    return nullptr;
}

bool Session::deviceExists(size_t slot) const {
    if (slot >= slots_.size()) {
        return false;
    }
    for (const auto& list : families_) {
        for (const auto& d : list) {
            // Whole-row comparison across every family, the same test findDevice uses within one.
            if (d->supportedDevice() == slots_[slot]) {
                return true;
            }
        }
    }
    return false;
}

std::vector<devices::CKorvaneUSBDevice*> Session::devices(FamilyList list) const {
    std::vector<devices::CKorvaneUSBDevice*> out;
    // `list` indexes families_ directly; the pointers stay owned there.
    for (const auto& d : families_[list]) {
        out.push_back(d.get());
    }
    return out;
}

std::vector<devices::CKorvaneUSBDevice*> Session::allDevices() const {
    std::vector<devices::CKorvaneUSBDevice*> out;
    for (const auto& list : families_) {
        for (const auto& d : list) {
            out.push_back(d.get());
        }
    }
    return out;
}

devices::CKorvaneUSBDevice* Session::createDevice(int templateIndex,
                                                  const device::SupportedDevice& row) {
    // Index into the tab and page template tables, which are looked up with the same number.
    if (templateIndex < 0 || static_cast<size_t>(templateIndex) >= device::kTemplateCount) {
        return nullptr;
    }
    const auto& tabTemplate = device::deviceTabTemplates()[static_cast<size_t>(templateIndex)];
    const auto& pageTemplate = device::devicePageTemplates()[static_cast<size_t>(templateIndex)];
    const DeviceFamily family = device::familyOf(row.kind);
    const int list = familyListOf(family);
    if (list < 0) {
        return nullptr;
    }
    std::unique_ptr<devices::CKorvaneUSBDevice> device =
        factory_ ? factory_(family, host_) : devices::makeFamilyDevice(family, host_);
    if (!device) {
        device = std::make_unique<devices::CKorvaneUSBDevice>(host_);
    }
    device->setKeyCount(pageTemplate.keyCount);
    device->setLedCount(pageTemplate.ledCount);
    device->setPageIndex(templateIndex);
    device->setBatteryPanel(pageTemplate.batteryPanel != 0);
    device->setFamilyName(tabTemplate.familyName);
    device->setSupportedDevice(row);
    device->setLightListIndex(tabTemplate.typeCode);
    device->setLightGroup(pageTemplate.lightGroup);
    // The listener may refuse the object; it is then destroyed here, never stored, and nullptr is
    // returned.
    if (!listener_.deviceCreated(*device, templateIndex)) {
        log::debugf("cannot build the page of the %s family", tabTemplate.familyName.c_str());
        return nullptr;
    }
    devices::CKorvaneUSBDevice* raw = device.get();
    families_[static_cast<size_t>(list)].push_back(std::move(device));
    return raw;
}

// ---------------------------------------------------------------------------
// Found and lost

void Session::onDeviceFound(size_t s) {
    // While awake_ is false, found slots are ignored entirely.
    if (!awake_.load() || s >= slots_.size()) {
        return;
    }
    const device::SupportedDevice slot = slots_[s];
    const DeviceKind kind = slot.kind;
    // The command interface's row for the same ids and kind. The code indexes slots_ and
    // supportedDevices() with the same numbers, so it serves as both.
    const int commandRow = device::findRow(slot.vendorId, slot.productId, kind, InterfaceRole::Command);

    // The slot whose device the object stands for.
    size_t pageSlot = s;
    // The object is keyed by the device's page slot. A mouse receiver's consumer-control slot
    // moves first to the receiver's command row, then to that row's wired partner, so its object
    // is the wired mouse's.
    if (slot.role == InterfaceRole::ConsumerControl && commandRow >= 0) {
        pageSlot = static_cast<size_t>(commandRow);
    }
    if (device::isReceiverKind(kind) && slots_[pageSlot].hasPartner) {
        pageSlot = slots_[pageSlot].partnerIndex;
    }

    switch (kind) {
        case DeviceKind::Keyboard:
        case DeviceKind::KeyboardReceiver: log::debug("添加一个键盘设备"); break;
        case DeviceKind::Mouse:
        case DeviceKind::MouseReceiver: log::debug("添加一个鼠标设备"); break;
        case DeviceKind::MousePad: log::debug("添加一个鼠标垫设备"); break;
        case DeviceKind::Headset: break;
        // Any other kind returns here, before anything is created, opened or reported.
        default: return;
    }

    // An object is created only for a page slot that has none yet, and only when a command row
    // exists.
    if (!deviceExists(pageSlot) && commandRow >= 0) {
        uint16_t vid = slot.vendorId;
        uint16_t pid = slot.productId;
        int templateKind = static_cast<int>(kind);
        // A mouse receiver's template is found by its wired partner's ids and the Mouse kind;
        // other kinds use their own ids and kind.
        if (kind == DeviceKind::MouseReceiver) {
            const auto& partner =
                device::supportedDevices()[slots_[static_cast<size_t>(commandRow)].partnerIndex];
            vid = partner.vendorId;
            pid = partner.productId;
            templateKind = static_cast<int>(DeviceKind::Mouse);
        }
        const int t = device::findTemplate(vid, pid, templateKind, 0);
        // With no template there is no object, so the binding and reader steps below find nothing
        // to work on.
        if (t >= 0) {
            createDevice(t, device::supportedDevices()[pageSlot]);
        }
    }

    // Command interfaces carry the exchanges; other roles only get a notification reader, and only
    // when an object with matching ids exists.
    if (slot.role == InterfaceRole::Command) {
        bindCommand(s);
    } else if (auto* device = deviceForSecondary(s)) {
        openReader(*device, slot);
    }
    listener_.interfaceFound();
}

void Session::bindCommand(size_t s) {
    const device::SupportedDevice slot = slots_[s];
    devices::CKorvaneUSBDevice* device = deviceForSlot(s);
    if (device == nullptr) {
        return;
    }
    // Cable and receiver both plugged in: the cable wins.
    if (device::partnerBound(slots_, s) && isWiredKind(slot.kind)) {
        if (device->isWireless()) {
            switchConnection(*device);
        }
        return;
    }
    auto& channel = device->channel();
    const bool receiver = device::isReceiverKind(slot.kind);
    // An already open channel is left alone, so a receiver found while the cable is open does not
    // take over. The handle changes under exchangeLock, so no exchange runs during the swap.
    if (!channel.isOpen()) {
        std::lock_guard lock(channel.exchangeLock());
        device::HidChannel& hid = receiver ? channel.wireless() : channel.wired();
        if (hid.open(slot.path, true, true, true, false)) {
            device->setConnectionRead(false);
            channel.setOpen(true);
            if (isMouseOrKeyboard(slot.kind)) {
                channel.setConnectionMode(receiver ? device::ConnectionMode::Wireless
                                                   : device::ConnectionMode::Wired);
            }
            device->setWireless(receiver);
            // A receiver stores its partner's row, so the object keeps the wired row that
            // findDevice and deviceExists look for.
            device->setSupportedDevice(receiver ? slots_[slot.partnerIndex] : slot);
        }
    }
    // Reported even when the channel was already open or the open failed.
    listener_.commandBound(*device, receiver);
}

// Moves a device with both cable and receiver known to the other one.
void Session::switchConnection(devices::CKorvaneUSBDevice& device) {
    auto& channel = device.channel();
    const bool wasWireless = device.isWireless();
    const device::SupportedDevice wiredRow = device.supportedDevice();
    // The object's row is the wired one, so this finds the cable slot; the receiver slot is that
    // slot's partner.
    const int wiredSlot =
        device::findRow(wiredRow.vendorId, wiredRow.productId, wiredRow.kind, wiredRow.role);
    if (wiredSlot < 0) {
        return;
    }
    const size_t receiverSlot = slots_[static_cast<size_t>(wiredSlot)].partnerIndex;
    bool opened = false;
    {
        std::lock_guard lock(channel.exchangeLock());
        // The channel counts as closed while the handle is swapped. If the open fails, it stays
        // marked closed and no listener is called.
        channel.setOpen(false);
        // Only the handle being switched to is closed and reopened; the one switched from is not
        // touched here.
        if (wasWireless) {
            channel.wired().close();
            opened = channel.wired().open(slots_[static_cast<size_t>(wiredSlot)].path, true, true,
                                          true, false);
        } else {
            channel.wireless().close();
            opened = channel.wireless().open(slots_[receiverSlot].path, true, true, true, false);
        }
    }
    if (!opened) {
        return;
    }
    device.setConnectionRead(false);
    channel.setOpen(true);
    device.setWireless(!wasWireless);
    // To the receiver: an active device waits for the link before it is read again, and an
    // inactive one is reported at once. To the cable: the listener first, then an active device is
    // read again.
    if (!wasWireless) {
        channel.setConnectionMode(device::ConnectionMode::Wireless);
        if (device.active()) {
            waitForLink(device);
        } else {
            listener_.switchedToReceiver(device);
        }
    } else {
        channel.setConnectionMode(device::ConnectionMode::Wired);
        listener_.switchedToCable(device);
        if (device.active()) {
            device.OnConnected();
        }
    }
}

// The receiver may need a moment to reach the device: up to 26 link queries, 50 ms apart, on
// a thread of their own, so the window stays responsive; then the device is read again on
// the driving thread, whether or not it answered.
void Session::waitForLink(devices::CKorvaneUSBDevice& device) {
    // Only one wait runs at a time: a previous one is stopped and joined on the calling thread
    // first.
    if (linkWait_.joinable()) {
        linkWait_.request_stop();
        linkWait_.join();
    }
    std::weak_ptr<int> alive = alive_;
    linkWait_ = std::jthread([this, &device, alive](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any cv;
        bool answered = false;
        for (int i = 0; i < kLinkQueryTries && !answered && !stop.stop_requested(); ++i) {
            answered = device.channel().linkQuery();
            if (!answered) {
                log::debug("获取2.4G模式失败");
                std::unique_lock lock(mutex);
                // The predicate is always false, so the wait ends only after 50 ms or on a stop
                // request, which cuts the gap short.
                cv.wait_for(lock, stop, kLinkQueryGap, [] { return false; });
            }
        }
        // A stopped wait posts nothing, so a superseded or shut-down wait never reads the device
        // again.
        if (stop.stop_requested()) {
            return;
        }
        log::debug("获取2");
        executor_.post([this, &device, alive] {
            if (alive.lock()) {
                device.OnConnected();
                listener_.switchedToReceiver(device);
            }
        });
    });
}

void Session::onDeviceLost(size_t s) {
    if (!awake_.load() || s >= slots_.size()) {
        return;
    }
    const device::SupportedDevice slot = slots_[s];
    // A consumer-control interface going away only closes its reader; the command channel stays.
    if (slot.role == InterfaceRole::ConsumerControl) {
        if (auto* device = deviceForSecondary(s)) {
            closeReader(*device, slot.kind);
        }
        return;
    }
    devices::CKorvaneUSBDevice* device = deviceForSlot(s);
    const auto family = device::familyOf(slot.kind);
    if (family == DeviceFamily::Mouse) log::debug("鼠标设备丢失");
    if (family == DeviceFamily::Keyboard) log::debug("键盘设备丢失");

    // A mouse or keyboard whose other connection is still bound keeps its object. Losing the cable
    // while on it moves the device to the receiver, and losing the receiver while on the cable
    // changes nothing.
    if (isMouseOrKeyboard(slot.kind) && slot.hasPartner && slot.partnerIndex < slots_.size() &&
        slots_[slot.partnerIndex].isBound()) {
        // The other connection stays; losing the cable moves the device to its receiver.
        if (isWiredKind(slot.kind) && device != nullptr && !device->isWireless()) {
            switchConnection(*device);
        }
        return;
    }
    if (device == nullptr) {
        return;
    }
    auto& channel = device->channel();
    // Marked closed and unread before the lock is taken. Only mice and keyboards have a wireless
    // handle to close; other families use the wired one.
    channel.setOpen(false);
    device->setConnectionRead(false);
    {
        std::lock_guard lock(channel.exchangeLock());
        channel.wired().close();
        if (isMouseOrKeyboard(slot.kind)) {
            channel.wireless().close();
        }
    }
    listener_.commandLost(*device);
}

// ---------------------------------------------------------------------------
// Consumer-control interfaces

NotificationReader* Session::readerFor(const devices::CKorvaneUSBDevice& device,
                                       DeviceKind kind) const {
    for (const auto& entry : readers_) {
        // Keyed by object and kind, so a device's cable and receiver interfaces have separate
        // readers.
        if (entry.device == &device && entry.reader->kind() == kind) {
            return entry.reader.get();
        }
    }
    return nullptr;
}

bool Session::readerOpen(const devices::CKorvaneUSBDevice& device, DeviceKind kind) const {
    const NotificationReader* reader = readerFor(device, kind);
    return reader != nullptr && reader->isOpen();
}

// The cable's interface is opened afresh; a receiver's only when it is not open yet.
void Session::openReader(devices::CKorvaneUSBDevice& device, const device::SupportedDevice& row) {
    // With readNotifications off, no reader is made or opened.
    if (!options_.readNotifications) {
        return;
    }
    NotificationReader* reader = readerFor(device, row.kind);
    // A reader is made once for each object and kind and stays in readers_, to be reused by later
    // opens.
    if (reader == nullptr) {
        std::weak_ptr<int> alive = alive_;
        const DeviceKind kind = row.kind;
        auto made = std::make_unique<NotificationReader>(
            &host_.backend(), kind,
            [this, &device, alive, kind](uint16_t code) {
                executor_.post([&device, alive, kind, code] {
                    if (alive.lock()) {
                        device.HandleNotification(code, kind);
                    }
                });
            },
            device.notificationStopText());
        reader = made.get();
        readers_.push_back(Reader{&device, std::move(made)});
    }
    // A cable interface is closed and opened afresh at the new path; an open receiver reader is
    // left as it is. The result of open is not used.
    if (!device::isReceiverKind(row.kind)) {
        reader->close();
    } else if (reader->isOpen()) {
        return;
    }
    reader->open(row.path);
}

void Session::closeReader(devices::CKorvaneUSBDevice& device, DeviceKind kind) {
    // The reader stays in readers_, so the next openReader reuses it.
    if (NotificationReader* reader = readerFor(device, kind)) {
        reader->close();
    }
}

}  // namespace korvane::session
