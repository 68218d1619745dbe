// What the mouse and the keyboard do alike with their key tables: find which physical key
// stands at each page position (by the key's factory code), and plan the table to write from
// the key list, with macro numbers renumbered to their place in the macro image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "keys/key_assignment.h"
#include "profile/profile_records.h"

namespace korvane::drivers {

// For each position, in order, the first physical key k < keyCount whose three table bytes
// equal the position's code; `none` where no key has it. Entries beyond the table are not
// looked at.
std::vector<std::uint8_t> matchPositions(std::span<const std::uint8_t> keyTable, int keyCount,
                                         std::span<const keys::KeyAssignment> positionCodes,
                                         std::uint8_t none);

// Which physical key stands at each position at a connection, when the key table may report
// keys the key list reassigned by their new codes (the plain match would lose such a key for
// good, and the user could never set it back):
// 1. With `remembered` (the map of an earlier connection, same size): each position keeps its
//    remembered key while that key carries the position's own code or the code last written for
//    it (macros at their upload place over the remembered positions). This also tells apart a
//    key given another position's code (A made B) from that position's own key.
// 2. Positions still without a key take the first key with their own code that no position
//    took in step 1 (all keys without `remembered`: the plain match, matchPositions).
// 3. Positions still without a key whose written code is no position's own code and is carried
//    by exactly one key nobody took get that key.
std::vector<std::uint8_t> resolvePositions(std::span<const std::uint8_t> keyTable, int keyCount,
                                           std::span<const keys::KeyAssignment> positionCodes,
                                           std::uint8_t none,
                                           std::span<const std::uint8_t> remembered,
                                           const std::vector<profile::KeyListEntry>& keyList,
                                           int macroCount);

// What a key matrix write sends and which macros the keys use.
struct KeyMatrixPlan {
    std::vector<std::uint8_t> table;  // keyCount × 3 bytes
    std::vector<int> usedMacros;      // upload order: first-seen, each once
};

// Starts from the key table copy and, for each key-list position in order that has a key,
// writes the position's assignment to the key's entry: macro assignments (0x70, 0x71) take
// their macro's place in the upload list; a macro at or beyond `macroCount` (deleted) gives
// the key's default assignment instead.
KeyMatrixPlan planKeyMatrix(std::span<const std::uint8_t> keyTable, int keyCount,
                            std::span<const std::uint8_t> positions, std::uint8_t none,
                            const std::vector<profile::KeyListEntry>& keyList, int macroCount);

}  // namespace korvane::drivers
