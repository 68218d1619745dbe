#include "drivers/keyboard_key_table.h"

namespace korvane::drivers::keyboard {

const std::array<keys::KeyAssignment, kKeyPositionCount> KeyPositionTable = {{
    {0x20, 0, 41},  // 0 Esc
    {0x20, 0, 58},  // 1 F1
    {0x20, 0, 59},  // 2 F2
    {0x20, 0, 60},  // 3 F3
    {0x20, 0, 61},  // 4 F4
    {0x20, 0, 62},  // 5 F5
    {0x20, 0, 63},  // 6 F6
    {0x20, 0, 64},  // 7 F7
    {0x20, 0, 65},  // 8 F8
    {0x20, 0, 66},  // 9 F9
    {0x20, 0, 67},  // 10 F10
    {0x20, 0, 68},  // 11 F11
    {0x20, 0, 69},  // 12 F12
    {0x20, 0, 70},  // 13 Print Screen
    {0x20, 0, 71},  // 14 Scroll Lock
    {0x20, 0, 72},  // 15 Pause
    {0xA0, 27, 0},  // 16 
    {0xA0, 36, 0},  // 17 
    {0x20, 0, 0},  // 18 empty
    {0x20, 0, 0},  // 19 empty
    {0x20, 0, 0},  // 20 empty
    {0x20, 0, 53},  // 21 Grave
    {0x20, 0, 30},  // 22 digits 1 to 0
    {0x20, 0, 31},  // 23 digits 1 to 0
    {0x20, 0, 32},  // 24 digits 1 to 0
    {0x20, 0, 33},  // 25 digits 1 to 0
    {0x20, 0, 34},  // 26 digits 1 to 0
    {0x20, 0, 35},  // 27 digits 1 to 0
    {0x20, 0, 36},  // 28 digits 1 to 0
    {0x20, 0, 37},  // 29 digits 1 to 0
    {0x20, 0, 38},  // 30 digits 1 to 0
    {0x20, 0, 39},  // 31 digits 1 to 0
    {0x20, 0, 45},  // 32 Minus
    {0x20, 0, 46},  // 33 Equal
    {0x20, 0, 42},  // 34 Backspace
    {0x20, 0, 73},  // 35 Insert
    {0x20, 0, 74},  // 36 Home
    {0x20, 0, 75},  // 37 Page Up
    {0x20, 0, 83},  // 38 Num Lock
    {0x20, 0, 84},  // 39 Keypad /
    {0x20, 0, 85},  // 40 Keypad *
    {0x20, 0, 86},  // 41 Keypad -
    {0x20, 0, 43},  // 42 Tab
    {0x20, 0, 20},  // 43 Q
    {0x20, 0, 26},  // 44 W
    {0x20, 0, 8},  // 45 E
    {0x20, 0, 21},  // 46 R
    {0x20, 0, 23},  // 47 T
    {0x20, 0, 28},  // 48 Y
    {0x20, 0, 24},  // 49 U
    {0x20, 0, 12},  // 50 I
    {0x20, 0, 18},  // 51 O
    {0x20, 0, 19},  // 52 P
    {0x20, 0, 47},  // 53 Left bracket
    {0x20, 0, 48},  // 54 Right bracket
    {0x20, 0, 49},  // 55 Backslash
    {0x20, 0, 76},  // 56 Delete
    {0x20, 0, 77},  // 57 End
    {0x20, 0, 78},  // 58 Page Down
    {0x20, 0, 95},  // 59 Keypad 7
    {0x20, 0, 96},  // 60 Keypad 8
    {0x20, 0, 97},  // 61 Keypad 9
    {0x20, 0, 50},  // 62 Non-US hash
    {0x20, 0, 57},  // 63 Caps Lock
    {0x20, 0, 4},  // 64 A
    {0x20, 0, 22},  // 65 S
    {0x20, 0, 7},  // 66 D
    {0x20, 0, 9},  // 67 F
    {0x20, 0, 10},  // 68 G
    {0x20, 0, 11},  // 69 H
    {0x20, 0, 13},  // 70 J
    {0x20, 0, 14},  // 71 K
    {0x20, 0, 15},  // 72 L
    {0x20, 0, 51},  // 73 Semicolon
    {0x20, 0, 52},  // 74 Quote
    {0x20, 0, 40},  // 75 Enter
    {0x20, 0, 92},  // 76 Keypad 4
    {0x20, 0, 93},  // 77 Keypad 5
    {0x20, 0, 94},  // 78 Keypad 6
    {0x20, 0, 138},  // 79 International 4
    {0x20, 0, 139},  // 80 International 5
    {0x20, 0, 144},  // 81 Language 1
    {0x20, 0, 145},  // 82 Language 2
    {0x20, 0, 136},  // 83 International 2
    {0x20, 2, 0},  // 84 Left Shift
    {0x20, 0, 29},  // 85 Z
    {0x20, 0, 27},  // 86 X
    {0x20, 0, 6},  // 87 C
    {0x20, 0, 25},  // 88 V
    {0x20, 0, 5},  // 89 B
    {0x20, 0, 17},  // 90 N
    {0x20, 0, 16},  // 91 M
    {0x20, 0, 54},  // 92 Comma
    {0x20, 0, 55},  // 93 Period
    {0x20, 0, 56},  // 94 Slash
    {0x20, 32, 0},  // 95 Right Shift
    {0x20, 0, 82},  // 96 Up
    {0x20, 0, 89},  // 97 Keypad 1
    {0x20, 0, 90},  // 98 Keypad 2
    {0x20, 0, 91},  // 99 Keypad 3
    {0x20, 0, 135},  // 100 International 1
    {0x20, 0, 137},  // 101 International 3
    {0x20, 0, 100},  // 102 Non-US backslash
    {0x20, 0, 133},  // 103 Keypad comma
    {0x20, 0, 0},  // 104 empty
    {0x20, 1, 0},  // 105 Left Ctrl
    {0x20, 8, 0},  // 106 Left GUI
    {0x20, 4, 0},  // 107 Left Alt
    {0x20, 0, 44},  // 108 Space
    {0x20, 64, 0},  // 109 Right Alt
    {0xA0, 1, 0},  // 110 Fn
    {0x20, 0, 101},  // 111 Application
    {0x20, 16, 0},  // 112 Right Ctrl
    {0x20, 0, 80},  // 113 Left
    {0x20, 0, 81},  // 114 Down
    {0x20, 0, 79},  // 115 Right
    {0x20, 0, 98},  // 116 Keypad 0
    {0x20, 0, 99},  // 117 Keypad .
    {0x20, 0, 88},  // 118 Keypad Enter
    {0x20, 0, 87},  // 119 Keypad +
    {0xD0, 162, 1},  // 120 extra key 1
    {0xD0, 162, 2},  // 121 extra key 2
    {0xD0, 162, 3},  // 122 extra key 3
    {0xD0, 162, 4},  // 123 extra key 4
    {0xD0, 162, 5},  // 124 extra key 5
    {0x20, 128, 0},  // 125 Right GUI
}};

namespace {

Layout layoutOf(const std::vector<std::uint8_t>& keys, std::span<const std::uint8_t> ledList) {
    Layout layout;
    std::copy(keys.begin(), keys.end(), layout.keys.begin());
    layout.leds.fill(kNoKey);
    for (std::size_t j = 0; j < kKeyPositionCount; ++j) {
        const std::uint8_t k = layout.keys[j];
        if (k != kNoKey && k < ledList.size()) {
            layout.leds[j] = ledList[k];
        }
    }
    return layout;
}

}  // namespace

Layout buildLayout(std::span<const std::uint8_t> keyTable, std::span<const std::uint8_t> ledList,
                   int keyCount) {
    return layoutOf(matchPositions(keyTable, keyCount, KeyPositionTable, kNoKey), ledList);
}

Layout resolveLayout(std::span<const std::uint8_t> keyTable, std::span<const std::uint8_t> ledList,
                     int keyCount, std::span<const std::uint8_t> remembered,
                     const std::vector<profile::KeyListEntry>& keyList, int macroCount) {
    return layoutOf(resolvePositions(keyTable, keyCount, KeyPositionTable, kNoKey, remembered,
                                     keyList, macroCount),
                    ledList);
}

KeyMatrixPlan planKeyMatrix(std::span<const std::uint8_t> keyTable, int keyCount,
                            const PositionMap& positions,
                            const std::vector<profile::KeyListEntry>& keyList, int macroCount) {
    return drivers::planKeyMatrix(keyTable, keyCount, positions, kNoKey, keyList, macroCount);
}

}  // namespace korvane::drivers::keyboard
