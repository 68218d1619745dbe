/*
 * Turns captured input events into the macro events a recording keeps. A key goes from its evdev
 * code to a scan code and then to a keyboard-table row, and that row's bytes decide between a key
 * event and a modifier event. MacroRecorder::take filters out repeats and duplicates using two
 * pieces of state, lastDown_ for keys and lastButton_ for mouse buttons, and reset() clears both
 * between recordings.
 */
#include "keys/macro_recorder.h"

#include "keys/key_tables.h"

namespace korvane::keys {

std::optional<MacroEvent> macroEventForKey(int evdevCode, bool down) {
    const std::optional<ScanCode> scan = scanCodeForEvdevCode(evdevCode);
    const std::optional<std::size_t> row = scan ? rowForScanCode(*scan) : std::nullopt;
    if (!row) {
        return std::nullopt;
    }
    const KeyAssignment& code = KeyboardTable[*row].code;
    // A modifier row holds its bit in the first parameter and 0 in the second, while a usage row
    // holds the HID usage in the second, so a non-zero second byte means an ordinary key.
    if (code.second != 0) {
        return MacroEvent{event_kind::kKey, code.second, down, 0};
    }
    return MacroEvent{event_kind::kModifier, code.first, down, 0};
}

std::optional<uint8_t> mouseButtonBit(int evdevCode) {
    switch (evdevCode) {
        case input::button_code::kLeft: return 0x01;
        case input::button_code::kRight: return 0x02;
        case input::button_code::kMiddle: return 0x04;
        // Two evdev codes map onto each of the back (0x08) and forward (0x10) bits.
        case input::button_code::kSide:
        case input::button_code::kBack: return 0x08;
        case input::button_code::kExtra:
        case input::button_code::kForward: return 0x10;
        default: return std::nullopt;
    }
}

void MacroRecorder::reset() {
    lastDown_.reset();
    lastButton_.reset();
}

std::optional<MacroEvent> MacroRecorder::take(const input::InputEvent& event) {
    if (event.action == input::Action::Repeat) {
        return std::nullopt;
    }
    const bool down = event.action == input::Action::Down;
    if (event.kind == input::EventKind::Button) {
        const std::optional<uint8_t> button = mouseButtonBit(event.code);
        if (!button) {
            return std::nullopt;
        }
        const ButtonChange change{*button, down};
        // Only the same button in the same state twice in a row is dropped. For example, left
        // down, left down keeps one; left down, right down, left down keeps all three.
        if (lastButton_ == change) {
            return std::nullopt;
        }
        lastButton_ = change;
        return MacroEvent{event_kind::kMouseButton, *button, down, 0};
    }
    const std::optional<ScanCode> scan = scanCodeForEvdevCode(event.code);
    // The row is checked before lastDown_ is updated, so a key that cannot be recorded never
    // disturbs the repeat filter.
    if (!scan || !rowForScanCode(*scan)) {
        return std::nullopt;
    }
    // Only the most recent press is remembered. Press A, press B, press A keeps all three, because
    // lastDown_ is B when A comes again. Releasing the remembered key clears it, so pressing it
    // again later is kept.
    if (down) {
        if (lastDown_ == scan) {
            return std::nullopt;
        }
        lastDown_ = scan;
    } else if (lastDown_ == scan) {
        lastDown_.reset();
    }
    return macroEventForKey(event.code, down);
}

}  // namespace korvane::keys
