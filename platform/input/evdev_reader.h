// Reads one evdev node's `struct input_event` records from a file descriptor (a device node,
// or a pipe in tests) and turns its key and mouse button changes into InputEvents.
//
// Events are handed out frame by frame (at SYN_REPORT), as the kernel means them. After
// SYN_DROPPED the reader throws away what follows up to the next SYN_REPORT and asks the device
// for its key state, so a release lost in the overflow is still reported. The reader keeps
// which keys are held, so that a device that goes away can release them (a macro must not
// keep a key pressed because its keyboard was pulled out).
#pragma once

#include <linux/input.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/input/input_event.h"

namespace korvane::input {

class EvdevReader {
  public:
    using Output = std::function<void(const InputEvent&)>;
    // The keys held according to the device (EVIOCGKEY); nullopt when it cannot say.
    using KeyStateQuery = std::function<std::optional<std::bitset<KEY_CNT>>(int fd)>;

    EvdevReader();
    explicit EvdevReader(KeyStateQuery query);

    enum class Status { Open, Closed };
    // Reads everything a non-blocking `fd` holds now. Closed: end of file or the device is
    // gone (ENODEV and other read errors); the caller closes the descriptor.
    Status read(int fd, const Output& out);

    // A release, at `timeMs`, for every key and button still held.
    void releaseHeld(std::int64_t timeMs, const Output& out);

    // The events of a frame of records; exposed for tests of odd input.
    void take(const input_event& event, int fd, const Output& out);

    static std::int64_t milliseconds(const input_event& event);
    // Key and mouse button codes that recording looks at (others, like BTN_TOUCH or joystick
    // buttons, are not keys a macro can hold).
    static bool isKeyOrButton(int code);

  private:
    void resync(int fd, std::int64_t timeMs, const Output& out);

    KeyStateQuery query_;
    std::vector<unsigned char> pending_;  // a record read only in part
    std::vector<InputEvent> frame_;
    bool dropping_ = false;
    std::bitset<KEY_CNT> held_;
};

// EVIOCGKEY on a device node.
std::optional<std::bitset<KEY_CNT>> queryKeyState(int fd);

}  // namespace korvane::input
