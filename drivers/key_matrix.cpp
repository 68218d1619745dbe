/*
 * Maps page positions to physical keys by comparing each position's code with the three-byte
 * entries of the device's key table, and builds the table to write back. matchPositions is a plain
 * first-match search. resolvePositions starts from a remembered earlier map or that plain match
 * and uses the codes last written from the key list, so keys reported under a reassigned code are
 * still found. planKeyMatrix writes the key list's assignments into a copy of the table at the
 * mapped keys, numbering macros through MacroUploadNumbering.
 */
#include "drivers/key_matrix.h"

#include <algorithm>
#include <optional>

#include "keys/macro_numbers.h"

namespace korvane::drivers {

std::vector<std::uint8_t> matchPositions(std::span<const std::uint8_t> keyTable, int keyCount,
                                         std::span<const keys::KeyAssignment> positionCodes,
                                         std::uint8_t none) {
    // Every position starts as `none`, so a position whose code no key carries stays `none`.
    std::vector<std::uint8_t> map(positionCodes.size(), none);
    // A key number must fit a map entry and differ from `none`.
    const int keys = std::clamp(
        keyCount, 0, static_cast<int>(std::min<std::size_t>(keyTable.size() / 3, none)));
    // Keys are scanned in ascending order and the scan stops at the first match, so of two keys
    // with one code the lower wins; positions sharing a code, such as the empty {0x20, 0, 0}
    // entries, all get the same key.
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

std::vector<std::uint8_t> resolvePositions(std::span<const std::uint8_t> keyTable, int keyCount,
                                           std::span<const keys::KeyAssignment> positionCodes,
                                           std::uint8_t none,
                                           std::span<const std::uint8_t> remembered,
                                           const std::vector<profile::KeyListEntry>& keyList,
                                           int macroCount) {
    const std::size_t positions = positionCodes.size();
    // Same cap as matchPositions: keyCount 120 against a 300-byte table gives 100 keys.
    const int keys = std::clamp(
        keyCount, 0, static_cast<int>(std::min<std::size_t>(keyTable.size() / 3, none)));
    auto codeOf = [&](int k) {
        const std::size_t at = static_cast<std::size_t>(k) * 3;
        return keys::KeyAssignment{keyTable[at], keyTable[at + 1], keyTable[at + 2]};
    };
    // A remembered map of any other size is ignored entirely and the plain match stands in for it.
    const bool haveRemembered = remembered.size() == positions;
    const std::vector<std::uint8_t> plain = matchPositions(keyTable, keyCount, positionCodes, none);

    // What the last key matrix write gave each position: it numbered macros over the positions
    // that had a key then (the remembered ones, or else the plain match and the reassigned).
    std::vector<std::optional<keys::KeyAssignment>> written(positions);
    // Replays the numbering in key-list order over the positions the last write covered, so each
    // macro gets the upload place it had in that write, as planKeyMatrix assigned it.
    keys::MacroUploadNumbering numbering(macroCount);
    for (std::size_t j = 0; j < positions && j < keyList.size(); ++j) {
        const profile::KeyListEntry& e = keyList[j];
        const bool hadKey = haveRemembered ? remembered[j] != none
                                           : plain[j] != none || !(e.assignment == e.defaultAssignment);
        if (hadKey) {
            written[j] = numbering.map(e.assignment, e.defaultAssignment);
        }
    }

    std::vector<std::uint8_t> map(positions, none);
    // claimed keeps one physical key from going to two positions in steps 1 to 3.
    std::vector<bool> claimed(static_cast<std::size_t>(keys), false);
    if (!haveRemembered) {
        map = plain;
        for (const std::uint8_t k : map) {
            if (k != none && k < claimed.size()) claimed[k] = true;
        }
    } else {
        for (std::size_t j = 0; j < positions; ++j) {
            const std::uint8_t k = remembered[j];
            // A remembered key out of range for this table or already taken by an earlier position
            // is skipped, so earlier positions win conflicts.
            if (k == none || k >= keys || claimed[k]) {
                continue;
            }
            const keys::KeyAssignment code = codeOf(k);
            // A remembered key stays if it reports the position's own code or the code last
            // written there, e.g. a key remembered at Q that now carries the code written for Q.
            if (code == positionCodes[j] || (written[j] && code == *written[j])) {
                map[j] = k;
                claimed[k] = true;
            }
        }
        for (std::size_t j = 0; j < positions; ++j) {
            // Step 2: the first unclaimed key carrying the position's own factory code.
            for (int k = 0; map[j] == none && k < keys; ++k) {
                if (!claimed[static_cast<std::size_t>(k)] && codeOf(k) == positionCodes[j]) {
                    map[j] = static_cast<std::uint8_t>(k);
                    claimed[static_cast<std::size_t>(k)] = true;
                }
            }
        }
    }
    for (std::size_t j = 0; j < positions; ++j) {
        // Step 3 only covers still unmapped positions whose written code is no position's own
        // code; such own codes are left to steps 1 and 2.
        if (map[j] != none || !written[j] ||
            std::find(positionCodes.begin(), positionCodes.end(), *written[j]) != positionCodes.end()) {
            continue;
        }
        int found = -1;
        int carriers = 0;
        for (int k = 0; k < keys; ++k) {
            if (!claimed[static_cast<std::size_t>(k)] && codeOf(k) == *written[j]) {
                // found keeps the lowest matching key, but it is used only when exactly one free
                // key carries the code.
                found = found < 0 ? k : found;
                ++carriers;
            }
        }
        // Two free keys with the code: the positions given it cannot be told apart.
        if (carriers == 1) {
            map[j] = static_cast<std::uint8_t>(found);
            claimed[static_cast<std::size_t>(found)] = true;
        }
    }
    return map;
}

KeyMatrixPlan planKeyMatrix(std::span<const std::uint8_t> keyTable, int keyCount,
                            std::span<const std::uint8_t> positions, std::uint8_t none,
                            const std::vector<profile::KeyListEntry>& keyList, int macroCount) {
    KeyMatrixPlan plan;
    // The table is sized from keyCount, not from keyTable: a shorter copy leaves trailing entries
    // zero, a longer one is cut, and a negative keyCount gives an empty table; keyCount 104 gives
    // 312 bytes.
    const std::size_t size = static_cast<std::size_t>(std::max(keyCount, 0)) * 3;
    plan.table.assign(size, 0);
    std::copy_n(keyTable.begin(), std::min(size, keyTable.size()), plan.table.begin());
    // A fresh numbering per plan, so usedMacros lists only the macros this key list uses.
    keys::MacroUploadNumbering numbering(macroCount);
    // Positions beyond either the key list or the map are ignored.
    const std::size_t n = std::min(keyList.size(), positions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = positions[i];
        if (k == none) {
            continue;
        }
        const profile::KeyListEntry& entry = keyList[i];
        const keys::KeyAssignment a = numbering.map(entry.assignment, entry.defaultAssignment);
        // A key number past the table writes nothing; if two positions map to one key, the later
        // position's assignment is the one written.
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
