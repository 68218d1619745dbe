#include "platform/hid/hid_backend.h"

namespace korvane::hid {

const char* toString(IoStatus status) {
    switch (status) {
        case IoStatus::Ok: return "ok";
        case IoStatus::Timeout: return "timeout";
        case IoStatus::Cancelled: return "cancelled";
        case IoStatus::Disconnected: return "disconnected";
        case IoStatus::Error: return "error";
    }
    return "unknown";
}

const char* toString(OpenFailure failure) {
    switch (failure) {
        case OpenFailure::None: return "none";
        case OpenFailure::NoPermission: return "no permission";
        case OpenFailure::Other: return "other";
    }
    return "unknown";
}

std::unique_ptr<Device> Backend::tryOpen(const std::string& path, const OpenMode& mode,
                                         OpenFailure& failure) {
    std::unique_ptr<Device> device = open(path, mode);
    failure = device ? OpenFailure::None : OpenFailure::Other;
    return device;
}

}  // namespace korvane::hid
