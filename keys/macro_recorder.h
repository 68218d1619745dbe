// From captured key and mouse button events to macro events: what a recording keeps.
//
// - A key is recognised by its set-1 scan code and extended flag (key_capture.h), never by its
//   character; a key without a row in the recognition table is left out. A modifier becomes a
//   modifier event (its bit), any other key a key event (its HID usage).
// - Auto-repeat: repeat events are left out, and so is a press of the key last pressed until
//   that key is released (backends that report repeats as presses).
// - Mouse buttons: left, right, middle, back and forward; the same button change twice in a
//   row is kept once. Pointer movement and the wheel are not recorded.
#pragma once

#include <cstdint>
#include <optional>

#include "keys/key_capture.h"
#include "keys/macro_event.h"
#include "platform/input/input_event.h"

namespace korvane::keys {

// The macro event of a key (an evdev key code), ignoring repeats; none without a row.
std::optional<MacroEvent> macroEventForKey(int evdevCode, bool down);
// The mouse button bit (0x01 left, 0x02 right, 0x04 middle, 0x08 back, 0x10 forward) of an
// evdev button code; none for other buttons.
std::optional<uint8_t> mouseButtonBit(int evdevCode);

class MacroRecorder {
  public:
    // Forgets the last key and button: each recording starts afresh.
    void reset();
    // The macro event to record for `event` (delay 0), or none.
    std::optional<MacroEvent> take(const input::InputEvent& event);

  private:
    std::optional<ScanCode> lastDown_;
    struct ButtonChange {
        uint8_t button;
        bool down;
        friend bool operator==(const ButtonChange&, const ButtonChange&) = default;
    };
    std::optional<ButtonChange> lastButton_;
};

}  // namespace korvane::keys
