// The keyboard's keys: the page shows 126 key positions; the firmware numbers its physical keys
// in its own order and says which LED each one lights. Each position recognises its key by the
// key's factory assignment in the key table (command 0x07, three bytes per key); the LED list
// (command 0x1B, one byte per key) then gives the position's LED.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "drivers/key_matrix.h"
#include "keys/key_assignment.h"
#include "profile/profile_records.h"

namespace korvane::drivers::keyboard {

inline constexpr std::size_t kKeyPositionCount = 126;
// A position without a key (or a key without an LED).
inline constexpr std::uint8_t kNoKey = 255;
// The key table and LED list copies: at most 512 bytes each.
inline constexpr std::size_t kKeyTableSize = 512;

// The factory assignment by which each page position recognises its key.
extern const std::array<keys::KeyAssignment, kKeyPositionCount> KeyPositionTable;

using PositionMap = std::array<std::uint8_t, kKeyPositionCount>;

// Position → physical key and position → LED; kNoKey where the keyboard has no key there.
struct Layout {
    PositionMap keys{};
    PositionMap leds{};
};

// Every position starts without a key; then, position by position, the first physical key
// k < keyCount whose table entry equals the position's factory assignment is its key, and
// LED list entry k its LED.
Layout buildLayout(std::span<const std::uint8_t> keyTable, std::span<const std::uint8_t> ledList,
                   int keyCount);

// The layout at a connection (drivers/key_matrix.h resolvePositions): the plain match helped by
// the position → key map of an earlier connection (`remembered`, empty: none) and the key list,
// LED list entry k the LED of key k.
Layout resolveLayout(std::span<const std::uint8_t> keyTable, std::span<const std::uint8_t> ledList,
                     int keyCount, std::span<const std::uint8_t> remembered,
                     const std::vector<profile::KeyListEntry>& keyList, int macroCount);

// The key table to write from the key list (drivers/key_matrix.h).
KeyMatrixPlan planKeyMatrix(std::span<const std::uint8_t> keyTable, int keyCount,
                            const PositionMap& positions,
                            const std::vector<profile::KeyListEntry>& keyList, int macroCount);

}  // namespace korvane::drivers::keyboard
