/*
 * Serves the fixed band tables for preset numbers 1 to 12 and keeps an ordered list of named
 * custom band sets, with at most one selected. FromLists builds CustomEqSets from the profile's
 * parallel name and row lists. select, save and removeSelected change it, and names and rows turn
 * it back into those two lists. Every path that sets selected_ leaves it at -1 or at a valid index
 * into sets_, which selectedSet and save rely on when they index without checking. SameEqName
 * judges name clashes and folds only ASCII capitals.
 */
#include "audio/equaliser.h"

#include <algorithm>

namespace korvane::audio {
namespace {

// Row n holds preset n + kFirstPreset, so preset 1 is row 0 and preset 12 is row 11.
constexpr std::array<EqBands, kLastPreset> kPresets = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

// Only the bytes A to Z change; other bytes, including those of non-ASCII UTF-8 letters, compare
// as they are.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<EqBands> PresetBands(int eqType) {
    if (eqType < kFirstPreset || eqType > kLastPreset) {
        return std::nullopt;
    }
    return kPresets[static_cast<std::size_t>(eqType - kFirstPreset)];
}

bool SameEqName(std::string_view a, std::string_view b) {
    // The size test comes first because the three-iterator std::equal reads b for as many
    // characters as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

CustomEqSets CustomEqSets::FromLists(const std::vector<std::string>& names,
                                     const std::vector<std::vector<std::int32_t>>& rows,
                                     int selected) {
    CustomEqSets sets;
    for (std::size_t i = 0; i < names.size(); ++i) {
        CustomEqSet set{names[i], {}};
        if (i < rows.size()) {
            // Rows longer than kBandCount are cut; shorter ones leave the remaining bands at the
            // zero the set started with.
            std::copy_n(rows[i].begin(), std::min(rows[i].size(), kBandCount), set.bands.begin());
        }
        sets.sets_.push_back(std::move(set));
    }
    sets.select(selected);
    return sets;
}

const CustomEqSet* CustomEqSets::selectedSet() const {
    return selected_ >= 0 ? &sets_[static_cast<std::size_t>(selected_)] : nullptr;
}

bool CustomEqSets::select(int index) {
    if (index < -1 || index >= static_cast<int>(sets_.size())) {
        return false;
    }
    selected_ = index;
    return true;
}

CustomEqSets::SaveResult CustomEqSets::save(std::string_view name, const EqBands& bands) {
    if (name.empty()) {
        if (selected_ < 0) {
            return SaveResult::Refused;
        }
        sets_[static_cast<std::size_t>(selected_)].bands = bands;
        return SaveResult::Saved;
    }
    // The limit is checked before names, so with 20 sets even a clashing name gives Refused, not
    // NameTaken.
    if (sets_.size() >= kMaxCustomEqSets) {
        return SaveResult::Refused;
    }
    if (std::any_of(sets_.begin(), sets_.end(),
                    [&](const CustomEqSet& s) { return SameEqName(s.name, name); })) {
        return SaveResult::NameTaken;
    }
    sets_.push_back({std::string(name), bands});
    selected_ = static_cast<int>(sets_.size()) - 1;
    return SaveResult::Saved;
}

CustomEqSets::DeleteResult CustomEqSets::removeSelected() {
    if (selected_ < 0) {
        return DeleteResult::NothingSelected;
    }
    sets_.erase(sets_.begin() + selected_);
    if (sets_.empty()) {
        selected_ = -1;
        return DeleteResult::NoneLeft;
    }
    // The selection moves to set 0, not to the erased set's neighbour.
    selected_ = 0;
    return DeleteResult::FirstSelected;
}

std::vector<std::string> CustomEqSets::names() const {
    std::vector<std::string> out;
    out.reserve(sets_.size());
    for (const auto& s : sets_) {
        out.push_back(s.name);
    }
    return out;
}

std::vector<std::vector<std::int32_t>> CustomEqSets::rows() const {
    std::vector<std::vector<std::int32_t>> out;
    out.reserve(sets_.size());
    for (const auto& s : sets_) {
        out.emplace_back(s.bands.begin(), s.bands.end());
    }
    return out;
}

}  // namespace korvane::audio
