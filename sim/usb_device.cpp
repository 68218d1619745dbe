/*
 * Routes host output reports to the firmware behind one USB device, answers command packets with
 * injected faults, latency and receiver link handling, and keeps per-device counters.
 * receiveOutputReport sends full-size command packets on the command interface to handleCommand,
 * headset lighting reports to the firmware, and two-byte keyboard LED reports into keyboardLeds_;
 * every other report is counted as refused. handleCommand draws one fault effect per packet, then
 * asks the host to unplug, drops the packet, or builds an answer and sends it after the set
 * latency plus the fault's delay. mutex_ guards counters, link, latency and LED state, while
 * hostMutex_ keeps attach from swapping the host during notify.
 */
#include "sim/usb_device.h"

#include <algorithm>

#include "sim/report_descriptors.h"

namespace korvane::sim {

namespace {

// What a receiver answers while its device is out of reach.
Packet linkDownAnswer(uint8_t code) {
    // Only a LinkQuery gets its own code back, with the single payload byte 0x00; any other
    // command is answered as an empty LinkQuery answer, not under the code it was sent with.
    if (code == static_cast<uint8_t>(Command::LinkQuery)) {
        const uint8_t unreachable[] = {0x00};
        return makeAnswer(code, 0, 0, kStatusOk, unreachable);
    }
    return makeAnswer(static_cast<uint8_t>(Command::LinkQuery), 0, 0, kStatusOk);
}

// Masking to the low four bits maps any int to one lowercase hex digit.
char hexDigit(int v) {
    return "0123456789abcdef"[v & 0x0F];
}

// Always four digits, most significant first and zero-padded: 0x1A2B gives "1a2b", 0x00FF gives
// "00ff".
std::string hex16(uint16_t v) {
    return {hexDigit(v >> 12), hexDigit(v >> 8), hexDigit(v >> 4), hexDigit(v)};
}

}  // namespace

UsbDevice::UsbDevice(std::string busName, Model model, std::shared_ptr<Firmware> firmware)
    : name_(std::move(busName)),
      spec_(specOf(model)),
      firmware_(std::move(firmware)),
      interfaces_(interfacesOf(model)) {}

uint16_t UsbDevice::versionNumber() const {
    return firmware_->config().info.firmwareVersion();
}

void UsbDevice::attach(hid::VirtualDeviceHost* host) {
    // Taking hostMutex_ means the host is never replaced or cleared while notify, which holds the
    // same lock, is using it; passing nullptr detaches the device.
    std::lock_guard lock(hostMutex_);
    host_.store(host);
}

bool UsbDevice::receiveOutputReport(uint8_t interfaceNumber, std::span<const uint8_t> report,
                                    bool viaSetOutputReport) {
    // The backend keeps the host alive for the duration of this call.
    hid::VirtualDeviceHost* host = host_.load();
    // An empty report gets id 0, but the non-empty checks below keep it from being taken, so it
    // ends up refused.
    const uint8_t id = report.empty() ? 0 : report[0];
    bool taken = false;
    // Commands and lighting reports are only taken on the command interface with a host attached;
    // a command-id report of any other length falls through to the LED check and is then refused.
    if (host != nullptr && interfaceNumber == spec_.commandInterface && !report.empty()) {
        // The size check guarantees the copy fills the whole packet and never overruns it.
        if (id == descriptors::kCommandReportId && report.size() == kPacketSize) {
            Packet packet;
            std::copy(report.begin(), report.end(), packet.begin());
            handleCommand(*host, packet);
            return true;
        }
        if (id == descriptors::kHeadsetLightingReportId &&
            spec_.firmware == FirmwareKind::Headset) {
            // When the firmware refuses the report, taken stays false and it falls through to the
            // LED check and then the refused counter.
            taken = firmware_->receiveLightingReport(report, viaSetOutputReport);
            if (taken) {
                std::lock_guard lock(mutex_);
                ++counters_.lightingReports;
            }
        }
    }
    // Keyboard LED state: boot interface 0 (no report id) or report id 1.
    if (!taken && host != nullptr && spec_.keyboardLeds && report.size() == 2 &&
        ((interfaceNumber == 0 && id == 0) || (interfaceNumber == 1 && id == 1))) {
        std::lock_guard lock(mutex_);
        keyboardLeds_ = report[1];
        taken = true;
    }
    // Every report no path took, including all reports that arrive with no host attached, counts
    // as refused.
    if (!taken) {
        std::lock_guard lock(mutex_);
        ++counters_.refusedReports;
    }
    return taken;
}

void UsbDevice::handleCommand(hid::VirtualDeviceHost& host, const Packet& packet) {
    // The fault is drawn first, keyed by the command code at byte 3, so dropped and unplugging
    // packets still advance the fault plan.
    const FaultEffect fault = faults_.next(packet[3]);
    bool linkUp = true;
    std::chrono::microseconds latency{0};
    {
        std::lock_guard lock(mutex_);
        ++counters_.commandReports;
        if (fault.unplug || fault.drop) {
            ++counters_.unanswered;
        }
        // Link and latency are copied under the lock so the firmware and host calls below run
        // without holding mutex_.
        linkUp = link_;
        latency = latency_;
    }
    if (fault.unplug) {
        // No answer is sent on unplug, so the answers counter does not move.
        host.requestUnplug();
        return;
    }
    if (fault.drop) {
        return;
    }

    const uint8_t code = packet[3];
    Packet answer;
    // An injected status wins over link state and firmware: the firmware never sees the packet,
    // and even a receiver with its link down answers with that status.
    if (fault.status) {
        const CommandView cmd = view(packet);
        answer = makeAnswer(cmd.code, cmd.length, cmd.offset, *fault.status);
    } else if (spec_.receiver && !linkUp) {
        answer = linkDownAnswer(code);
    } else if (spec_.receiver && code == static_cast<uint8_t>(Command::LinkQuery)) {
        // The receiver answers the link query itself.
        const uint8_t reachable[] = {0xFF};
        // A bad checksum is answered with byte 4 of the request echoed as the length field.
        answer = checksumMatches(packet) ? makeAnswer(code, 0, 0, kStatusOk, reachable)
                                         : makeAnswer(code, packet[4], 0, kStatusBadChecksum);
    } else {
        // Everything else reaches the firmware, on a receiver only while its link is up.
        answer = firmware_->handle(packet);
    }
    if (fault.code) {
        // The answer is sealed again because its code byte changed after makeAnswer or the
        // firmware built it.
        answer[3] = *fault.code;
        seal(answer);
    }

    // The extra answer and the real one share one delay: 500 µs latency plus a 200 µs fault delay
    // sends both after 700 µs, the extra first.
    const auto delay = latency + fault.delay;
    uint64_t sent = 1;
    if (fault.extraAnswerCode) {
        const Packet extra = makeAnswer(*fault.extraAnswerCode, 0, 0, kStatusOk);
        host.sendInputReport(spec_.commandInterface, extra, delay);
        ++sent;
    }
    host.sendInputReport(spec_.commandInterface, answer, delay);
    std::lock_guard lock(mutex_);
    // answers grows by 1, or by 2 when an extra answer was sent.
    counters_.answers += sent;
}

bool UsbDevice::setLink(bool on) {
    if (!spec_.receiver) {
        return false;
    }
    std::lock_guard lock(mutex_);
    link_ = on;
    return true;
}

bool UsbDevice::link() const {
    std::lock_guard lock(mutex_);
    return link_;
}

void UsbDevice::setLatency(std::chrono::microseconds latency) {
    std::lock_guard lock(mutex_);
    // A negative latency is stored as zero.
    latency_ = std::max(latency, std::chrono::microseconds{0});
}

std::chrono::microseconds UsbDevice::latency() const {
    std::lock_guard lock(mutex_);
    return latency_;
}

bool UsbDevice::notify(uint16_t code) {
    std::lock_guard hostLock(hostMutex_);
    hid::VirtualDeviceHost* host = host_.load();
    // Lock order here is hostMutex_, then mutex_ inside link(); a receiver whose link is down
    // refuses the notification and nothing reaches the firmware.
    if (host == nullptr || (spec_.receiver && !link())) {
        return false;
    }
    // The firmware applies the notification before the host receives the consumer report.
    firmware_->applyNotification(code);
    // The code goes little-endian after the report id: 0x00E9 gives {id, 0xE9, 0x00}.
    const uint8_t report[3] = {spec_.consumerReportId, static_cast<uint8_t>(code & 0xFF),
                               static_cast<uint8_t>(code >> 8)};
    host->sendInputReport(spec_.consumerInterface, report);
    std::lock_guard lock(mutex_);
    ++counters_.notifications;
    return true;
}

UsbDevice::Counters UsbDevice::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

uint8_t UsbDevice::keyboardLeds() const {
    std::lock_guard lock(mutex_);
    return keyboardLeds_;
}

Json::Value UsbDevice::toJson() const {
    Json::Value out(Json::objectValue);
    out["model"] = spec_.name;
    out["vendorId"] = hex16(spec_.vendorId);
    out["productId"] = hex16(spec_.productId);
    // attached() and the fault plan are read before mutex_ is taken.
    out["plugged"] = attached();
    out["faults"] = faults_.toJson();
    std::lock_guard lock(mutex_);
    if (spec_.receiver) {
        out["link"] = link_;
    }
    out["latencyUs"] = static_cast<Json::Int64>(latency_.count());
    Json::Value counters(Json::objectValue);
    counters["commandReports"] = static_cast<Json::UInt64>(counters_.commandReports);
    counters["answers"] = static_cast<Json::UInt64>(counters_.answers);
    counters["unanswered"] = static_cast<Json::UInt64>(counters_.unanswered);
    counters["refusedReports"] = static_cast<Json::UInt64>(counters_.refusedReports);
    counters["notifications"] = static_cast<Json::UInt64>(counters_.notifications);
    // lightingReports appears only for headset firmware and keyboardLeds only for models with
    // keyboard LEDs, matching the only models that update them.
    if (spec_.firmware == FirmwareKind::Headset) {
        counters["lightingReports"] = static_cast<Json::UInt64>(counters_.lightingReports);
    }
    out["counters"] = counters;
    if (spec_.keyboardLeds) {
        out["keyboardLeds"] = keyboardLeds_;
    }
    return out;
}

}  // namespace korvane::sim
