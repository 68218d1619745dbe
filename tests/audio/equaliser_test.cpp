/*
 * Tests the fixed equaliser presets and CustomEqSets, an ordered list of named band sets with at
 * most one selected. A save under a new name appends the set and selects it; an empty name
 * replaces the selected set's bands; a save is refused when no set is selected for an empty name
 * or when the list is full, and reports a taken name compared case-insensitively in ASCII.
 * removeSelected keeps names and band rows paired and moves or clears the selection, and FromLists
 * rebuilds the list from separate name and row lists.
 */
#include "audio/equaliser.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::audio {
namespace {

using Save = CustomEqSets::SaveResult;
using Delete = CustomEqSets::DeleteResult;

// Every band set to v.
EqBands bandsOf(std::int32_t v) {
    EqBands b{};
    b.fill(v);
    return b;
}

TEST(EqPresets, HoldTheShippedBandValues) {
    // Preset 5 is flat; every preset 1..12 stays within -13..18.
    EXPECT_EQ(PresetBands(1), (EqBands{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
    EXPECT_EQ(PresetBands(5), EqBands{});
    EXPECT_EQ(PresetBands(6), (EqBands{7, 14, -13, -6, -1, 8, 13, 7, 2, 6}));
    EXPECT_EQ(PresetBands(10), (EqBands{-3, 4, 10, 0, -11, 3, 9, 13, 6, 0}));
    EXPECT_EQ(PresetBands(12), (EqBands{2, 1, -2, -4, -8, 4, 12, 16, 18, 15}));
    for (int eqType = kFirstPreset; eqType <= kLastPreset; ++eqType) {
        const auto bands = PresetBands(eqType);
        ASSERT_TRUE(bands.has_value()) << eqType;
        for (std::int32_t v : *bands) {
            EXPECT_GE(v, -13);
            EXPECT_LE(v, 18);
        }
    }
}

TEST(EqPresets, OnlyOneToTwelveArePresets) {
    // Neither -1, 0, the custom type nor 14 is a preset.
    for (int eqType : {-1, 0, kCustomEqType, 14}) {
        EXPECT_FALSE(PresetBands(eqType).has_value()) << eqType;
    }
}

TEST(CustomEqSets, NewNameIsAddedAtTheEndAndSelected) {
    CustomEqSets sets;
    // -1 means no set is selected.
    EXPECT_EQ(sets.selected(), -1);
    EXPECT_EQ(sets.save("Bass", bandsOf(3)), Save::Saved);
    EXPECT_EQ(sets.save("Voice", bandsOf(-2)), Save::Saved);
    EXPECT_EQ(sets.names(), (std::vector<std::string>{"Bass", "Voice"}));
    EXPECT_EQ(sets.selected(), 1);
    ASSERT_NE(sets.selectedSet(), nullptr);
    EXPECT_EQ(sets.selectedSet()->bands, bandsOf(-2));
}

TEST(CustomEqSets, TwentyFirstSetIsRefused) {
    CustomEqSets sets;
    for (std::size_t i = 0; i < kMaxCustomEqSets; ++i) {
        ASSERT_EQ(sets.save("set " + std::to_string(i), bandsOf(1)), Save::Saved);
    }
    // Selection moved off the last saved set to show that a refused save leaves it where it is.
    sets.select(4);
    EXPECT_EQ(sets.save("one more", bandsOf(2)), Save::Refused);
    EXPECT_EQ(sets.size(), kMaxCustomEqSets);
    EXPECT_EQ(sets.selected(), 4);
    // The limit is checked before the name: a taken name is refused too.
    EXPECT_EQ(sets.save("SET 0", bandsOf(2)), Save::Refused);
    // Replacing the selected set's bands still works when full.
    EXPECT_EQ(sets.save("", bandsOf(9)), Save::Saved);
    EXPECT_EQ(sets.sets()[4].bands, bandsOf(9));
}

TEST(CustomEqSets, NameDifferingOnlyInCaseIsTaken) {
    CustomEqSets sets;
    sets.save("Bass Boost", bandsOf(3));
    // Deselected so the refusal can be seen to keep the selection at -1 and the bands of the
    // existing set.
    sets.select(-1);
    EXPECT_EQ(sets.save("bASS bOOST", bandsOf(4)), Save::NameTaken);
    EXPECT_EQ(sets.size(), 1U);
    EXPECT_EQ(sets.sets()[0].bands, bandsOf(3));
    EXPECT_EQ(sets.selected(), -1);
    EXPECT_EQ(sets.save("Bass Boost 2", bandsOf(4)), Save::Saved);
}

TEST(CustomEqSets, NameCompareFoldsAsciiOnly) {
    EXPECT_TRUE(SameEqName("Rock", "rOCK"));
    EXPECT_FALSE(SameEqName("Rock", "Rock "));
    EXPECT_FALSE(SameEqName("\xC3\x84", "\xC3\xA4"));  // Ä, ä: kept apart
    EXPECT_TRUE(SameEqName("\xE4\xBD\xA0", "\xE4\xBD\xA0"));
}

TEST(CustomEqSets, EmptyNameReplacesTheSelectedSetOrIsRefused) {
    CustomEqSets sets;
    // With nothing selected, an empty name has no set to replace.
    EXPECT_EQ(sets.save("", bandsOf(1)), Save::Refused);
    EXPECT_TRUE(sets.empty());

    sets.save("A", bandsOf(1));
    sets.save("B", bandsOf(2));
    sets.select(0);
    EXPECT_EQ(sets.save("", bandsOf(7)), Save::Saved);
    EXPECT_EQ(sets.size(), 2U);
    EXPECT_EQ(sets.selected(), 0);
    EXPECT_EQ(sets.sets()[0], (CustomEqSet{"A", bandsOf(7)}));
    EXPECT_EQ(sets.sets()[1], (CustomEqSet{"B", bandsOf(2)}));
}

TEST(CustomEqSets, DeleteKeepsNamesAndBandsPaired) {
    CustomEqSets sets;
    sets.save("A", bandsOf(1));
    sets.save("B", bandsOf(2));
    sets.save("C", bandsOf(3));
    sets.select(1);
    // Deleting the middle set moves the selection to index 0.
    EXPECT_EQ(sets.removeSelected(), Delete::FirstSelected);
    EXPECT_EQ(sets.names(), (std::vector<std::string>{"A", "C"}));
    const std::vector<std::vector<std::int32_t>> rows = sets.rows();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0], std::vector<std::int32_t>(kBandCount, 1));
    EXPECT_EQ(rows[1], std::vector<std::int32_t>(kBandCount, 3));
    EXPECT_EQ(sets.selected(), 0);
}

TEST(CustomEqSets, DeletingTheLastSetLeavesNoneSelected) {
    CustomEqSets sets;
    sets.save("Only", bandsOf(5));
    // Removing the only set empties the list and clears the selection.
    EXPECT_EQ(sets.removeSelected(), Delete::NoneLeft);
    EXPECT_TRUE(sets.empty());
    EXPECT_TRUE(sets.rows().empty());
    EXPECT_EQ(sets.selected(), -1);
    EXPECT_EQ(sets.selectedSet(), nullptr);
}

TEST(CustomEqSets, DeleteWithoutSelectionChangesNothing) {
    CustomEqSets sets;
    sets.save("A", bandsOf(1));
    sets.select(-1);
    EXPECT_EQ(sets.removeSelected(), Delete::NothingSelected);
    EXPECT_EQ(sets.size(), 1U);
}

TEST(CustomEqSets, SelectRefusesIndicesOutsideTheList) {
    CustomEqSets sets;
    sets.save("A", bandsOf(1));
    sets.save("B", bandsOf(2));
    EXPECT_FALSE(sets.select(2));
    EXPECT_FALSE(sets.select(-2));
    EXPECT_EQ(sets.selected(), 1);
    // -1 is accepted and clears the selection; other indices outside 0..size−1 are refused and
    // keep it.
    EXPECT_TRUE(sets.select(-1));
    EXPECT_EQ(sets.selectedSet(), nullptr);
}

TEST(CustomEqSets, FromListsPairsRowsWithNames) {
    const auto sets = CustomEqSets::FromLists(
        {"A", "B", "C"}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {-4, -5}}, 2);
    ASSERT_EQ(sets.size(), 3U);
    EXPECT_EQ(sets.sets()[0].bands, (EqBands{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(sets.sets()[1].bands, (EqBands{-4, -5, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sets.sets()[2].bands, EqBands{});
    EXPECT_EQ(sets.selected(), 2);

    // One name with selection 1 is out of range, so none is selected; the extra row is dropped.
    EXPECT_EQ(CustomEqSets::FromLists({"A"}, {{1}, {2}}, 1).selected(), -1);
    EXPECT_EQ(CustomEqSets::FromLists({"A"}, {{1}, {2}}, 1).rows().size(), 1U);
}

}  // namespace
}  // namespace korvane::audio
