/*
 * Binds supported HID interfaces to slots and unbinds them when they disappear. scanInterfaces
 * walks the enumerator's path list, pre-matches each path without opening it, then briefly opens
 * the kept ones to read ids and usage for the full match. checkPresence tries to reopen each bound
 * slot's path and clears the slot when that fails.
 */
#include "device/discovery.h"

namespace korvane::device {

bool scanInterfaces(hid::Backend& backend, HidChannel& enumerator, SlotList& slots,
                    const std::function<void(size_t slot)>& onBound,
                    const std::function<void(const std::string& path)>& onDenied) {
    // A failed listing returns before any path is read; enumerate() has already emptied the list.
    if (!enumerator.enumerate()) {
        return false;
    }
    while (auto path = enumerator.nextPath()) {
        SupportedDevice candidate = candidateFromPath(*path);
        if (!preMatch(candidate, slots)) {
            continue;  // other devices are never opened
        }
        std::optional<size_t> bound;
        {
            HidChannel probe(&backend);
            // The probe asks for read and overlapped access, without write or exclusive access.
            if (!probe.open(*path, true, false, true, false)) {
                if (probe.openFailure() == hid::OpenFailure::NoPermission && onDenied) {
                    onDenied(*path);
                }
                // The path stays unbound and the slot untouched, so the next scan tries it again.
                continue;  // tried again on the next scan
            }
            hid::Attributes attributes = probe.attributes();
            HidCaps caps = probe.caps();
            candidate.vendorId = attributes.vendorId;
            candidate.productId = attributes.productId;
            candidate.usagePage = caps.usagePage;
            candidate.usage = caps.usage;
            bound = fullMatch(candidate, *path, slots);
        }
        if (bound && onBound) {
            onBound(*bound);
        }
    }
    // The path list is freed only after a full pass; the early return above leaves nothing to
    // free.
    enumerator.freePaths();
    return true;
}

void checkPresence(hid::Backend& backend, SlotList& slots,
                   const std::function<void(size_t slot)>& onLost) {
    for (size_t i = 0; i < slots.size(); ++i) {
        SupportedDevice& slot = slots[i];
        if (!slot.isBound()) {
            continue;
        }
        // A default OpenMode asks for no access; a successful open only proves the path is still
        // there.
        auto handle = backend.open(slot.path, hid::OpenMode{});
        if (handle) {
            handle->close();
            continue;
        }
        slot.present = 0;
        slot.path.clear();
        if (onLost) {
            onLost(i);
        }
    }
}

}  // namespace korvane::device
