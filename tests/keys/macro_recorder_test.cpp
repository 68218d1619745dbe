// From captured keys and buttons to macro events: the recognition table by set-1 scan code,
// auto-repeat, unknown codes, modifiers and mouse buttons.
#include "keys/macro_recorder.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string_view>

#include "keys/key_tables.h"

namespace korvane::keys {
namespace {

using input::Action;
using input::EventKind;
using input::InputEvent;

// The recognition table as PC keyboards send their keys in scan code set 1 (and as Windows
// reports them: Pause without and Num Lock with the extended flag), row by row.
struct Expected {
    // The part of the row's language key after "keyboard_key_". The test checks it first, so a row
    // that has moved is reported by its index before its codes are compared.
    std::string_view key;
    // The scan byte alone does not pick a row. The pair of byte and extended flag does: 0x1D is
    // LCtrl without the flag and RCtrl with it, and 0x45 is Pause without it and Num Lock with it.
    uint8_t scan;
    bool extended;
};
// clang-format off
constexpr Expected kRecognition[] = {
    {"LCtrl", 0x1D, false}, {"LShift", 0x2A, false}, {"LAlt", 0x38, false}, {"LWin", 0x5B, true},
    {"RCtrl", 0x1D, true}, {"RShift", 0x36, false}, {"RAlt", 0x38, true}, {"RWin", 0x5C, true},
    {"A", 0x1E, false}, {"B", 0x30, false}, {"C", 0x2E, false}, {"D", 0x20, false}, {"E", 0x12, false},
    {"F", 0x21, false}, {"G", 0x22, false}, {"H", 0x23, false}, {"I", 0x17, false}, {"J", 0x24, false},
    {"K", 0x25, false}, {"L", 0x26, false}, {"M", 0x32, false}, {"N", 0x31, false}, {"O", 0x18, false},
    {"P", 0x19, false}, {"Q", 0x10, false}, {"R", 0x13, false}, {"S", 0x1F, false}, {"T", 0x14, false},
    {"U", 0x16, false}, {"V", 0x2F, false}, {"W", 0x11, false}, {"X", 0x2D, false}, {"Y", 0x15, false},
    {"Z", 0x2C, false},
    {"1", 0x02, false}, {"2", 0x03, false}, {"3", 0x04, false}, {"4", 0x05, false}, {"5", 0x06, false},
    {"6", 0x07, false}, {"7", 0x08, false}, {"8", 0x09, false}, {"9", 0x0A, false}, {"0", 0x0B, false},
    {"Enter", 0x1C, false}, {"Esc", 0x01, false}, {"BackSpace", 0x0E, false}, {"Tab", 0x0F, false},
    {"Space", 0x39, false},
    {"-", 0x0C, false}, {"=", 0x0D, false}, {"[", 0x1A, false}, {"]", 0x1B, false}, {"xiegang", 0x2B, false},
    {";", 0x27, false}, {"'", 0x28, false}, {"`", 0x29, false}, {"<", 0x33, false}, {".", 0x34, false},
    {"/", 0x35, false},
    {"Caplk", 0x3A, false},
    {"F1", 0x3B, false}, {"F2", 0x3C, false}, {"F3", 0x3D, false}, {"F4", 0x3E, false}, {"F5", 0x3F, false},
    {"F6", 0x40, false}, {"F7", 0x41, false}, {"F8", 0x42, false}, {"F9", 0x43, false}, {"F10", 0x44, false},
    {"F11", 0x57, false}, {"F12", 0x58, false},
    {"Print Scr", 0x37, true}, {"Scroll Lock", 0x46, false}, {"Pause", 0x45, false}, {"Insert", 0x52, true},
    {"Home", 0x47, true}, {"Page Up", 0x49, true}, {"Delete", 0x53, true}, {"End", 0x4F, true},
    {"Page Down", 0x51, true}, {"Right", 0x4D, true}, {"Left", 0x4B, true}, {"Down", 0x50, true},
    {"Up", 0x48, true},
    {"Num Lock", 0x45, true}, {"Num /", 0x35, true}, {"Num *", 0x37, false}, {"Num -", 0x4A, false},
    {"Num +", 0x4E, false}, {"Num Enter", 0x1C, true},
    {"Num 1", 0x4F, false}, {"Num 2", 0x50, false}, {"Num 3", 0x51, false}, {"Num 4", 0x4B, false},
    {"Num 5", 0x4C, false}, {"Num 6", 0x4D, false}, {"Num 7", 0x47, false}, {"Num 8", 0x48, false},
    {"Num 9", 0x49, false}, {"Num 0", 0x52, false}, {"Decimal", 0x53, false},
    {"App", 0x5D, true},
    {"K45", 0x56, false}, {"K56", 0x73, false}, {"K14", 0x7D, false}, {"K107", 0x7E, false},
    {"K131", 0x7B, false}, {"K132", 0x79, false}, {"K133", 0x70, false}, {"K150", 0xF1, false},
    {"K151", 0xF2, false},
};
// clang-format on
static_assert(std::size(kRecognition) == kRecognitionRowCount);

// Each row is walked three ways: row to scan code, scan code back to the same row, and row to its
// Linux code and from there to the same scan code. A duplicate or swapped entry in any of the
// lookups breaks at least one of them.
TEST(RecognitionTable, EveryRowHasItsSetOneScanCode) {
    for (std::size_t row = 0; row < kRecognitionRowCount; ++row) {
        const Expected& expected = kRecognition[row];
        // ASSERT ends the whole test at the first misplaced row, because the row's code checks
        // would all be measured against the wrong key.
        ASSERT_EQ(KeyboardTable[row].languageKey, "keyboard_key_" + std::string(expected.key)) << row;
        EXPECT_EQ(scanCodeForRow(row), (ScanCode{expected.scan, expected.extended})) << expected.key;
        EXPECT_EQ(rowForScanCode({expected.scan, expected.extended}), row) << expected.key;
        // The key's Linux code finds the same scan code, and through it the same row.
        const auto evdev = evdevCodeForRow(row);
        // Every row must have a Linux code. A row without one stops the test here instead of
        // dereferencing an empty result below.
        ASSERT_TRUE(evdev) << expected.key;
        EXPECT_EQ(scanCodeForEvdevCode(*evdev), (ScanCode{expected.scan, expected.extended})) << expected.key;
    }
    // Another code for K107, and codes the table does not hold.
    EXPECT_EQ(scanCodeForEvdevCode(KEY_KPJPCOMMA), (ScanCode{0x7E, false}));
    // Scan codes and rows are looked up separately. KEY_ZENKAKUHANKAKU gets scan code 0x55, yet no
    // row holds 0x55, as the next line shows.
    EXPECT_EQ(scanCodeForEvdevCode(KEY_ZENKAKUHANKAKU), (ScanCode{0x55, false}));
    EXPECT_FALSE(rowForScanCode({0x55, false}));
    EXPECT_FALSE(scanCodeForEvdevCode(KEY_VOLUMEUP));
    // A zero or negative Linux code is expected to find no scan code at all, not an arbitrary
    // entry.
    EXPECT_FALSE(scanCodeForEvdevCode(0));
    EXPECT_FALSE(scanCodeForEvdevCode(-3));
}

// A Linux key becomes a MacroEvent with its kind, a code, the down flag and delay 0. A modifier
// carries a single bit (LCtrl 0x01, RAlt 0x40, RWin 0x80). Other keys carry a code that is neither
// their Linux code nor their scan code: KEY_A becomes 0x04, while its scan code is 0x1E.
TEST(RecognitionTable, KeysBecomeKeyOrModifierEvents) {
    struct Case {
        int code;
        MacroEvent event;
    };
    // The cases include keys that need the extended flag (keypad Enter, Num Lock, right Alt and
    // Win) and the two keys that share scan byte 0x45 (Pause and Num Lock). Each must still come
    // out with its own code.
    const Case cases[] = {
        {KEY_LEFTCTRL, {event_kind::kModifier, 0x01, true, 0}},
        {KEY_RIGHTMETA, {event_kind::kModifier, 0x80, true, 0}},
        {KEY_RIGHTALT, {event_kind::kModifier, 0x40, true, 0}},
        {KEY_A, {event_kind::kKey, 0x04, true, 0}},
        {KEY_ENTER, {event_kind::kKey, 0x28, true, 0}},
        {KEY_KPENTER, {event_kind::kKey, 0x58, true, 0}},
        {KEY_NUMLOCK, {event_kind::kKey, 0x53, true, 0}},
        {KEY_PAUSE, {event_kind::kKey, 0x48, true, 0}},
        {KEY_102ND, {event_kind::kKey, 0x64, true, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(macroEventForKey(c.code, true), c.event) << c.code;
    }
    // The second argument changes only the down flag. Kind, code and delay are the same as for the
    // press.
    EXPECT_EQ(macroEventForKey(KEY_A, false), (MacroEvent{event_kind::kKey, 0x04, false, 0}));
    // Keys outside the recognition table: media keys, keys without a row, and codes no key has.
    for (int code : {KEY_VOLUMEUP, KEY_PROG1, KEY_ZENKAKUHANKAKU, 84, 0, 0x2ff}) {
        // For each of these codes an empty result is expected, which is how the recorder leaves a
        // key out of the macro.
        EXPECT_FALSE(macroEventForKey(code, true)) << code;
    }
}

// Builds a key event with 0 and no pointer position. Only kind, code and action vary in these
// tests.
InputEvent key(int code, Action action) {
    return InputEvent{EventKind::Key, code, action, 0, std::nullopt};
}
// Like key, but with the Button kind, so the code is looked up among mouse buttons instead of the
// recognition table.
InputEvent button(int code, Action action) {
    return InputEvent{EventKind::Button, code, action, 0, std::nullopt};
}

// take returns an event only for the first Down and for the Up. To drop the repeats, the recorder
// has to remember which key was pressed last.
TEST(MacroRecorder, AHeldKeyIsOnePressAndOneRelease) {
    MacroRecorder recorder;
    EXPECT_TRUE(recorder.take(key(KEY_A, Action::Down)));
    // Repeats, whether reported as repeats or as presses of the key last pressed.
    EXPECT_FALSE(recorder.take(key(KEY_A, Action::Repeat)));
    // A further Down of the key last pressed counts as a repeat, because some sources report
    // auto-repeat as presses.
    EXPECT_FALSE(recorder.take(key(KEY_A, Action::Down)));
    EXPECT_FALSE(recorder.take(key(KEY_A, Action::Repeat)));
    EXPECT_EQ(recorder.take(key(KEY_A, Action::Up)), (MacroEvent{event_kind::kKey, 0x04, false, 0}));
    // Released, the key can be pressed again.
    EXPECT_EQ(recorder.take(key(KEY_A, Action::Down)), (MacroEvent{event_kind::kKey, 0x04, true, 0}));
}

TEST(MacroRecorder, KeysPressedTogetherAreEachRecorded) {
    MacroRecorder recorder;
    EXPECT_TRUE(recorder.take(key(KEY_LEFTSHIFT, Action::Down)));
    EXPECT_TRUE(recorder.take(key(KEY_B, Action::Down)));
    // B is now the key last pressed, so its second Down is dropped while Shift stays held.
    EXPECT_FALSE(recorder.take(key(KEY_B, Action::Down)));
    EXPECT_TRUE(recorder.take(key(KEY_B, Action::Up)));
    // LShift's release carries bit 0x02, the same bit its press had.
    EXPECT_EQ(recorder.take(key(KEY_LEFTSHIFT, Action::Up)), (MacroEvent{event_kind::kModifier, 0x02, false, 0}));
    // An unknown key leaves the last pressed key as it was.
    EXPECT_TRUE(recorder.take(key(KEY_C, Action::Down)));
    // A key with no row yields nothing and does not become the key last pressed. C's next Down is
    // therefore still a repeat.
    EXPECT_FALSE(recorder.take(key(KEY_PROG1, Action::Down)));
    EXPECT_FALSE(recorder.take(key(KEY_C, Action::Down)));
}

// Buttons map to bits: left 0x01, right 0x02, middle 0x04, BTN_SIDE and BTN_BACK 0x08, BTN_EXTRA
// and BTN_FORWARD 0x10. A Down of a button already held is dropped like a key repeat.
TEST(MacroRecorder, MouseButtonsAndTheSameChangeTwice) {
    MacroRecorder recorder;
    EXPECT_EQ(recorder.take(button(BTN_LEFT, Action::Down)), (MacroEvent{event_kind::kMouseButton, 0x01, true, 0}));
    EXPECT_FALSE(recorder.take(button(BTN_LEFT, Action::Down)));
    EXPECT_EQ(recorder.take(button(BTN_LEFT, Action::Up)), (MacroEvent{event_kind::kMouseButton, 0x01, false, 0}));
    EXPECT_EQ(recorder.take(button(BTN_RIGHT, Action::Down))->button, 0x02);
    EXPECT_EQ(recorder.take(button(BTN_MIDDLE, Action::Down))->button, 0x04);
    EXPECT_EQ(recorder.take(button(BTN_SIDE, Action::Down))->button, 0x08);   // back
    EXPECT_EQ(recorder.take(button(BTN_EXTRA, Action::Down))->button, 0x10);  // forward
    // The 0x08 press came from BTN_SIDE, yet a BTN_BACK release is recorded, because both codes
    // carry the same bit.
    EXPECT_EQ(recorder.take(button(BTN_BACK, Action::Up))->button, 0x08);
    EXPECT_EQ(recorder.take(button(BTN_FORWARD, Action::Up))->button, 0x10);
    // BTN_TASK has no bit, so it gives no event.
    EXPECT_FALSE(recorder.take(button(BTN_TASK, Action::Down)));

    // Each recording starts afresh.
    recorder.take(key(KEY_Q, Action::Down));
    // reset forgets the key last pressed. Q's Down is then recorded again instead of being taken
    // for a repeat.
    recorder.reset();
    EXPECT_TRUE(recorder.take(key(KEY_Q, Action::Down)));
    // The 0x10 release already happened before the reset, but this release is still recorded.
    // Nothing from before the reset is compared with it.
    EXPECT_TRUE(recorder.take(button(BTN_FORWARD, Action::Up)));
}

}  // namespace
}  // namespace korvane::keys
