#include "platform/input/evdev_hook.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "platform/input/evdev_reader.h"
#include "platform/log/logger.h"

namespace korvane::input {
namespace {

bool isEventNode(const std::string& name) {
    return name.rfind("event", 0) == 0 && name.size() > 5;
}

const char* className(DeviceClass kind) {
    switch (kind) {
        case DeviceClass::Keyboard: return "keyboard";
        case DeviceClass::Mouse: return "mouse";
        case DeviceClass::KeyboardAndMouse: return "keyboard and mouse";
        default: return "other";
    }
}

std::int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

const char* backendName(Backend backend) {
    switch (backend) {
        case Backend::Evdev: return "evdev";
        case Backend::Window: return "window";
        case Backend::Simulated: return "sim";
        default: return "none";
    }
}

DeviceClass classifyEvdevNode(int fd) {
    libevdev* device = nullptr;
    if (libevdev_new_from_fd(fd, &device) < 0) {
        return DeviceClass::Other;
    }
    bool keyboard = false;
    // The keys of the original PC keyboard: a power button or a lid switch is no keyboard.
    for (int code = KEY_ESC; code <= KEY_F12 && !keyboard; ++code) {
        keyboard = libevdev_has_event_code(device, EV_KEY, static_cast<unsigned>(code)) != 0;
    }
    bool mouse = false;
    for (int code : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}) {
        mouse = mouse || libevdev_has_event_code(device, EV_KEY, static_cast<unsigned>(code)) != 0;
    }
    libevdev_free(device);
    if (keyboard && mouse) return DeviceClass::KeyboardAndMouse;
    if (keyboard) return DeviceClass::Keyboard;
    if (mouse) return DeviceClass::Mouse;
    return DeviceClass::Other;
}

EvdevHook::EvdevHook() : EvdevHook(EvdevHookOptions{}) {}

EvdevHook::EvdevHook(EvdevHookOptions options) : options_(std::move(options)) {
    if (!options_.classify) {
        options_.classify = classifyEvdevNode;
    }
    if (!options_.open) {
        options_.open = [](const std::filesystem::path& node) {
            return ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        };
    }
}

EvdevHook::~EvdevHook() {
    stop();
}

// -1 when the node cannot be read or is neither keyboard nor mouse (errno EACCES or EPERM
// when the user may not read it).
int EvdevHook::openNode(const std::filesystem::path& node, DeviceClass* kind) const {
    const int fd = options_.open(node);
    if (fd < 0) {
        return -1;
    }
    *kind = options_.classify(fd);
    if (*kind == DeviceClass::Other) {
        ::close(fd);
        errno = 0;
        return -1;
    }
    // Event times on the clock the other backends use; a node that cannot keeps its own.
    int clock = CLOCK_MONOTONIC;
    (void)::ioctl(fd, EVIOCSCLOCKID, &clock);
    return fd;
}

InputFolderProbe EvdevHook::probe() const {
    InputFolderProbe found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(options_.folder, error)) {
        if (!isEventNode(entry.path().filename().string())) {
            continue;
        }
        DeviceClass kind = DeviceClass::Other;
        const int fd = openNode(entry.path(), &kind);
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM) {
                ++found.unreadable;
            }
            continue;
        }
        ::close(fd);
        if (kind == DeviceClass::Keyboard || kind == DeviceClass::KeyboardAndMouse) ++found.keyboards;
        if (kind == DeviceClass::Mouse || kind == DeviceClass::KeyboardAndMouse) ++found.mice;
    }
    return found;
}

HookStatus EvdevHook::status() {
    const InputFolderProbe found = probe();
    return HookStatus{Backend::Evdev,
                      found.readable() > 0 ? "macro_record_source_evdev" : "macro_record_source_evdev_none",
                      found.readable(), false};
}

// The capture thread's state: the open nodes and the folder watch. Only the thread touches it.
struct EvdevHook::Loop {
    struct Node {
        int fd = -1;
        std::filesystem::path path;
        EvdevReader reader;
    };

    EvdevHook& hook;
    Sink sink;
    int wakeFd;
    int watchFd;
    std::vector<Node> nodes;

    bool isOpen(const std::filesystem::path& path) const {
        for (const Node& node : nodes) {
            if (node.path == path) return true;
        }
        return false;
    }

    void add(const std::filesystem::path& path) {
        if (isOpen(path)) {
            return;
        }
        DeviceClass kind = DeviceClass::Other;
        const int fd = hook.openNode(path, &kind);
        if (fd < 0) {
            return;
        }
        nodes.push_back(Node{fd, path, EvdevReader()});
        hook.openCount_.store(static_cast<int>(nodes.size()));
        log::debugf("recording: reading %s (%s)", path.c_str(), className(kind));
    }

    void remove(std::size_t index) {
        Node& node = nodes[index];
        node.reader.releaseHeld(monotonicMs(), sink);
        ::close(node.fd);
        log::debugf("recording: %s is gone", node.path.c_str());
        nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(index));
        hook.openCount_.store(static_cast<int>(nodes.size()));
    }

    void folderChanged() {
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (;;) {
            const ssize_t n = ::read(watchFd, buffer.data(), buffer.size());
            if (n <= 0) {
                return;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const std::string name = event->len > 0 ? std::string(event->name) : std::string();
                // A node is made root-only and opened to the user a moment later (IN_ATTRIB).
                if (isEventNode(name) && (event->mask & (IN_CREATE | IN_ATTRIB | IN_MOVED_TO))) {
                    add(hook.options_.folder / name);
                }
            }
        }
    }

    void run() {
        std::vector<pollfd> fds;
        for (;;) {
            fds.clear();
            fds.push_back({wakeFd, POLLIN, 0});
            fds.push_back({watchFd, POLLIN, 0});
            for (const Node& node : nodes) {
                fds.push_back({node.fd, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                log::debugf("recording: poll failed (%d)", errno);
                break;
            }
            if (fds[0].revents != 0) {
                break;
            }
            // Nodes first, in the order polled: removing one shifts the rest.
            for (std::size_t i = nodes.size(); i-- > 0;) {
                const short revents = fds[i + 2].revents;
                if (revents == 0) continue;
                const EvdevReader::Status status = (revents & POLLNVAL) != 0
                                                       ? EvdevReader::Status::Closed
                                                       : nodes[i].reader.read(nodes[i].fd, sink);
                if (status == EvdevReader::Status::Closed || (revents & (POLLERR | POLLNVAL)) != 0) {
                    remove(i);
                }
            }
            if (fds[1].revents != 0) {
                folderChanged();
            }
        }
        for (Node& node : nodes) {
            ::close(node.fd);
        }
        nodes.clear();
        hook.openCount_.store(0);
    }
};

bool EvdevHook::start(Sink sink) {
    stop();
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        return false;
    }
    // Watch first, then list: a node made in between is seen by one or the other.
    int watchFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watchFd >= 0 &&
        ::inotify_add_watch(watchFd, options_.folder.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0) {
        log::debugf("recording: cannot watch %s for new devices", options_.folder.c_str());
        ::close(watchFd);
        watchFd = -1;
    }
    auto loop = std::make_unique<Loop>(Loop{*this, std::move(sink), wakeFd_, watchFd, {}});
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(options_.folder, error)) {
        if (isEventNode(entry.path().filename().string())) {
            loop->add(entry.path());
        }
    }
    if (loop->nodes.empty() && watchFd < 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
        return false;
    }
    thread_ = std::jthread([loop = std::move(loop), watchFd] {
        loop->run();
        if (watchFd >= 0) ::close(watchFd);
    });
    return true;
}

void EvdevHook::stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    openCount_.store(0);
}

}  // namespace korvane::input
