// Which physical key stands at each position when the key table reports reassigned keys by the
// codes written to them: four keys A–D wired in another order than the positions.
#include <gtest/gtest.h>

#include <vector>

#include "drivers/key_matrix.h"

namespace korvane::drivers {
namespace {

using keys::KeyAssignment;
constexpr uint8_t kNone = 170;

const KeyAssignment kA{0x20, 0, 4}, kB{0x20, 0, 5}, kC{0x20, 0, 6}, kD{0x20, 0, 7};
const KeyAssignment kCtrlC{0x20, 0x01, 0x06};
const std::vector<KeyAssignment> kPositions = {kA, kB, kC, kD};
// Physical keys 0–3 carry C, A, D, B from the factory.
const std::vector<uint8_t> kFactoryMap = {1, 3, 0, 2};

std::vector<uint8_t> tableOf(std::initializer_list<KeyAssignment> keys) {
    std::vector<uint8_t> table;
    for (const KeyAssignment& k : keys) {
        table.insert(table.end(), {k.type, k.first, k.second});
    }
    return table;
}

// The key list with each position's default its own code and the given assignments.
std::vector<profile::KeyListEntry> keyList(std::vector<KeyAssignment> assigned) {
    std::vector<profile::KeyListEntry> list;
    for (std::size_t j = 0; j < kPositions.size(); ++j) {
        list.push_back({static_cast<uint16_t>(j), assigned[j], static_cast<uint16_t>(j), kPositions[j]});
    }
    return list;
}

TEST(KeyPositions, ReassignedKeysAreFoundAgainWhereTheyCanBeToldApart) {
    const KeyAssignment macro5{0x70, 5, 0}, macro2{0x70, 2, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> table;
        std::vector<KeyAssignment> assigned;
        std::vector<uint8_t> remembered;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"factory codes: the plain match", tableOf({kC, kA, kD, kB}), {kA, kB, kC, kD}, {},
         kFactoryMap},
        {"A made Ctrl+C: no position has that code, one key carries it",
         tableOf({kC, kCtrlC, kD, kB}), {kCtrlC, kB, kC, kD}, {}, kFactoryMap},
        {"macros by their upload place: A's macro 5 went out as 0, C's macro 2 as 1",
         tableOf({{0x70, 1, 0}, {0x70, 0, 0}, kD, kB}), {macro5, kB, macro2, kD}, {}, kFactoryMap},
        {"A made B without a remembered map: B takes the first B, A stays out",
         tableOf({kC, kB, kD, kB}), {kB, kB, kC, kD}, {}, {kNone, 1, 0, 2}},
        {"A made B with the remembered map: both where they were",
         tableOf({kC, kB, kD, kB}), {kB, kB, kC, kD}, kFactoryMap, kFactoryMap},
        {"A and C made Ctrl+C: two keys carry it, neither can be placed",
         tableOf({kCtrlC, kCtrlC, kD, kB}), {kCtrlC, kB, kCtrlC, kD}, {}, {kNone, 3, kNone, 2}},
        {"A and C made Ctrl+C with the remembered map", tableOf({kCtrlC, kCtrlC, kD, kB}),
         {kCtrlC, kB, kCtrlC, kD}, kFactoryMap, kFactoryMap},
        {"a keyboard reset to its factory codes: the remembered map still holds",
         tableOf({kC, kA, kD, kB}), {kCtrlC, kB, kC, kD}, kFactoryMap, kFactoryMap},
        {"a remembered map that does not fit the keys is overruled by their codes",
         tableOf({kC, kA, kD, kB}), {kA, kB, kC, kD}, {0, 1, 2, 3}, kFactoryMap},
        {"a remembered key beyond the keyboard's keys", tableOf({kC, kA, kD, kB}),
         {kA, kB, kC, kD}, {1, 3, 0, 9}, kFactoryMap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolvePositions(c.table, 4, kPositions, kNone, c.remembered, keyList(c.assigned), 6),
                  c.expected);
    }
}

TEST(KeyPositions, KeysBeyondTheCountAndAShortTableAreNotLookedAt) {
    // Key 3 (B) is beyond a count of 3; a table of two keys has no key 2.
    EXPECT_EQ(resolvePositions(tableOf({kC, kA, kD, kB}), 3, kPositions, kNone, {},
                               keyList({kA, kB, kC, kD}), 0),
              (std::vector<uint8_t>{1, kNone, 0, 2}));
    EXPECT_EQ(resolvePositions(tableOf({kC, kCtrlC}), 4, kPositions, kNone, kFactoryMap,
                               keyList({kCtrlC, kB, kC, kD}), 0),
              (std::vector<uint8_t>{1, kNone, 0, kNone}));
}

}  // namespace
}  // namespace korvane::drivers
