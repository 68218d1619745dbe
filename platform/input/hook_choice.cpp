#include "platform/input/hook_choice.h"

#include "platform/log/logger.h"

namespace korvane::input {

std::optional<SourceRequest> parseSourceRequest(std::string_view text) {
    if (text == "auto") return SourceRequest::Auto;
    if (text == "evdev") return SourceRequest::Evdev;
    if (text == "window") return SourceRequest::Window;
    if (text == "sim") return SourceRequest::Simulated;
    return std::nullopt;
}

SessionKind sessionKind(std::string_view platformName, const char* sessionType, const char* waylandDisplay) {
    if (platformName.rfind("wayland", 0) == 0 || (waylandDisplay != nullptr && *waylandDisplay != '\0') ||
        (sessionType != nullptr && std::string_view(sessionType) == "wayland")) {
        return SessionKind::Wayland;
    }
    if (platformName == "xcb" || (sessionType != nullptr && std::string_view(sessionType) == "x11")) {
        return SessionKind::X11;
    }
    return SessionKind::Other;
}

Choice chooseBackend(SourceRequest request, SessionKind session, const std::function<InputFolderProbe()>& probe) {
    switch (request) {
        case SourceRequest::Simulated:
            return {Backend::Simulated, "macro_record_source_sim"};
        case SourceRequest::Window:
            return {Backend::Window, "macro_record_source_window_forced"};
        case SourceRequest::Evdev:
            return {Backend::Evdev,
                    probe().readable() > 0 ? "macro_record_source_evdev" : "macro_record_source_evdev_none"};
        case SourceRequest::Auto:
            break;
    }
    if (probe().readable() > 0) {
        return {Backend::Evdev, "macro_record_source_evdev"};
    }
    return {Backend::Window, session == SessionKind::Wayland ? "macro_record_source_window_wayland"
                                                             : "macro_record_source_window_noaccess"};
}

ChoosingHook::ChoosingHook(SourceRequest request, SessionKind session, Backends backends,
                           std::function<void(bool)> guard)
    : request_(request), session_(session), backends_(backends), guard_(std::move(guard)) {}

ChoosingHook::~ChoosingHook() {
    stop();
}

DeviceHook* ChoosingHook::backendFor(Backend backend) const {
    switch (backend) {
        case Backend::Evdev: return backends_.evdev;
        case Backend::Window: return backends_.window;
        case Backend::Simulated: return backends_.simulated;
        default: return nullptr;
    }
}

Choice ChoosingHook::choose() const {
    return chooseBackend(request_, session_, [this] {
        return backends_.evdev != nullptr ? backends_.evdev->probe() : InputFolderProbe{};
    });
}

HookStatus ChoosingHook::status() {
    const Choice choice = choose();
    DeviceHook* hook = backendFor(choice.backend);
    if (hook == nullptr) {
        return HookStatus{Backend::None, "macro_record_source_none", -1, true};
    }
    HookStatus status = hook->status();
    status.backend = choice.backend;
    status.reasonKey = choice.reasonKey;
    return status;
}

bool ChoosingHook::start(Sink sink) {
    stop();
    const Choice choice = choose();
    DeviceHook* hook = backendFor(choice.backend);
    log::debugf("recording from %s (%s)", backendName(choice.backend), choice.reasonKey.c_str());
    if (hook == nullptr || !hook->start(std::move(sink))) {
        return false;
    }
    active_ = hook;
    if (choice.backend == Backend::Evdev && guard_) {
        guard_(true);
        guarding_ = true;
    }
    return true;
}

void ChoosingHook::stop() {
    if (active_ != nullptr) {
        active_->stop();
        active_ = nullptr;
    }
    if (guarding_) {
        guarding_ = false;
        guard_(false);
    }
}

bool ChoosingHook::capturing() const {
    return active_ != nullptr && active_->capturing();
}

}  // namespace korvane::input
