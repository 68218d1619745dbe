/*
 * Finds which physical mouse button sits at each of the 11 page positions by matching the key
 * table against MouseKeyPositions, and plans key table writes from those positions. Each function
 * passes kNoButton to the shared key-matrix routines to mark a position without a button.
 */
#include "drivers/mouse_key_table.h"

#include <algorithm>


namespace korvane::drivers::mouse {

// Entry i belongs to page position i, so index i of a PositionMap refers to this row.
const std::array<keys::KeyAssignment, kKeyPositionCount> MouseKeyPositions = {{
    {0x10, 0x01, 0x00},
    {0x10, 0x02, 0x00},
    {0x10, 0x04, 0x00},
    {0x10, 0x10, 0x00},
    {0x10, 0x08, 0x00},
    {0x13, 0x01, 0x00},
    {0x13, 0x02, 0x00},
    {0x13, 0x03, 0x00},
    {0xA0, 0x1B, 0x00},
    {0x16, 0x90, 0x01},
    {0x14, 0x78, 0x02},
}};

PositionMap buildPositionMap(std::span<const std::uint8_t> keyTable, int keyCount) {
    const std::vector<std::uint8_t> matched =
        matchPositions(keyTable, keyCount, MouseKeyPositions, kNoButton);
    PositionMap map{};
    // The map starts zeroed, and the matched entries are copied over it in position order.
    std::copy(matched.begin(), matched.end(), map.begin());
    return map;
}

PositionMap resolvePositionMap(std::span<const std::uint8_t> keyTable, int keyCount,
                               std::span<const std::uint8_t> remembered,
                               const std::vector<profile::KeyListEntry>& keyList, int macroCount) {
    const std::vector<std::uint8_t> matched = resolvePositions(
        keyTable, keyCount, MouseKeyPositions, kNoButton, remembered, keyList, macroCount);
    PositionMap map{};
    std::copy(matched.begin(), matched.end(), map.begin());
    return map;
}

KeyMatrixPlan planKeyMatrix(std::span<const std::uint8_t> keyTable, int keyCount,
                            const PositionMap& positions,
                            const std::vector<profile::KeyListEntry>& keyList, int macroCount) {
    return drivers::planKeyMatrix(keyTable, keyCount, positions, kNoButton, keyList, macroCount);
}

}  // namespace korvane::drivers::mouse
