#include "drivers/key_matrix.h"

#include <algorithm>

#include "keys/macro_numbers.h"

namespace korvane::drivers {

std::vector<std::uint8_t> matchPositions(std::span<const std::uint8_t> keyTable, int keyCount,
                                         std::span<const keys::KeyAssignment> positionCodes,
                                         std::uint8_t none) {
    std::vector<std::uint8_t> map(positionCodes.size(), none);
    // A key number must fit a map entry and differ from `none`.
    const int keys = std::clamp(
        keyCount, 0, static_cast<int>(std::min<std::size_t>(keyTable.size() / 3, none)));
    for (std::size_t j = 0; j < positionCodes.size(); ++j) {
        for (int k = 0; k < keys; ++k) {
            const std::size_t at = static_cast<std::size_t>(k) * 3;
            if (keys::KeyAssignment{keyTable[at], keyTable[at + 1], keyTable[at + 2]} ==
                positionCodes[j]) {
                map[j] = static_cast<std::uint8_t>(k);
                break;
            }
        }
    }
    return map;
}

KeyMatrixPlan planKeyMatrix(std::span<const std::uint8_t> keyTable, int keyCount,
                            std::span<const std::uint8_t> positions, std::uint8_t none,
                            const std::vector<profile::KeyListEntry>& keyList, int macroCount) {
    KeyMatrixPlan plan;
    const std::size_t size = static_cast<std::size_t>(std::max(keyCount, 0)) * 3;
    plan.table.assign(size, 0);
    std::copy_n(keyTable.begin(), std::min(size, keyTable.size()), plan.table.begin());
    keys::MacroUploadNumbering numbering(macroCount);
    const std::size_t n = std::min(keyList.size(), positions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = positions[i];
        if (k == none) {
            continue;
        }
        const profile::KeyListEntry& entry = keyList[i];
        const keys::KeyAssignment a = numbering.map(entry.assignment, entry.defaultAssignment);
        if (k * 3 + 2 < plan.table.size()) {
            plan.table[k * 3] = a.type;
            plan.table[k * 3 + 1] = a.first;
            plan.table[k * 3 + 2] = a.second;
        }
    }
    plan.usedMacros = numbering.used();
    return plan;
}

}  // namespace korvane::drivers
