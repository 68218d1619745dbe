// One key or mouse button change as a capture backend sees it, named by its Linux input code
// (KEY_* for keys, BTN_LEFT … BTN_TASK for mouse buttons) whatever the backend.
#pragma once

#include <cstdint>
#include <optional>

namespace korvane::input {

enum class EventKind { Key, Button };
enum class Action { Up = 0, Down = 1, Repeat = 2 };  // the values of evdev's EV_KEY events

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct InputEvent {
    EventKind kind = EventKind::Key;
    int code = 0;
    Action action = Action::Down;
    // Milliseconds on the backend's own monotonic clock: only differences mean something.
    std::int64_t timeMs = 0;
    // The pointer's position on the desktop, where the backend knows it.
    std::optional<Point> position;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// Linux's mouse button codes (linux/input-event-codes.h), kept here so that users of this
// header need no kernel headers.
namespace button_code {
inline constexpr int kLeft = 0x110;
inline constexpr int kRight = 0x111;
inline constexpr int kMiddle = 0x112;
inline constexpr int kSide = 0x113;     // the thumb button towards the user: back
inline constexpr int kExtra = 0x114;    // the thumb button away from the user: forward
inline constexpr int kForward = 0x115;  // some mice name their thumb buttons so
inline constexpr int kBack = 0x116;
inline constexpr int kTask = 0x117;
}  // namespace button_code

constexpr bool isMouseButtonCode(int code) {
    return code >= button_code::kLeft && code <= button_code::kTask;
}

}  // namespace korvane::input
