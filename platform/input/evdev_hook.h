// Capture from every keyboard and mouse event node of the machine that the user may read
// (/dev/input/event*: members of the "input" group, or nodes a udev "uaccess" rule opens to the
// seat's user). Nodes that appear while recording are taken up (also when udev grants access
// only after the node was made), nodes that go away are let go and release what they held.
//
// The nodes are opened read-only and never grabbed (no EVIOCGRAB): every other program keeps
// getting the same events. stop() closes every node before it returns.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/input/device_hook.h"

namespace korvane::input {

enum class DeviceClass { Other, Keyboard, Mouse, KeyboardAndMouse };

struct InputFolderProbe {
    int keyboards = 0;   // readable nodes with keys a macro can record
    int mice = 0;        // readable nodes with mouse buttons
    int unreadable = 0;  // event nodes the user may not read
    int readable() const { return keyboards + mice; }
};

struct EvdevHookOptions {
    std::filesystem::path folder = "/dev/input";
    // What a node is, from its open descriptor. Empty: asked with libevdev.
    std::function<DeviceClass(int fd)> classify;
    // Opens a node read-only; -1 with errno on failure. Empty: ::open.
    std::function<int(const std::filesystem::path&)> open;
};

// libevdev's view of a node: keys of the recognition table make a keyboard, a left, right or
// middle button a mouse.
DeviceClass classifyEvdevNode(int fd);

class EvdevHook : public DeviceHook {
  public:
    EvdevHook();
    explicit EvdevHook(EvdevHookOptions options);
    ~EvdevHook() override;
    EvdevHook(const EvdevHook&) = delete;
    EvdevHook& operator=(const EvdevHook&) = delete;

    HookStatus status() override;
    bool start(Sink sink) override;
    void stop() override;
    bool capturing() const override { return thread_.joinable(); }

    // Opens each event node once, to count what the user may read.
    InputFolderProbe probe() const;
    // Nodes open now (capture thread's count; any thread).
    int openDevices() const { return openCount_.load(); }

  private:
    struct Loop;
    int openNode(const std::filesystem::path& node, DeviceClass* kind) const;

    EvdevHookOptions options_;
    std::jthread thread_;
    int wakeFd_ = -1;  // eventfd: stop()
    std::atomic<int> openCount_{0};
};

}  // namespace korvane::input
