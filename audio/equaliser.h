// The headset's equaliser: the twelve built-in presets and the user's custom sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::audio {

inline constexpr std::size_t kBandCount = 10;
inline constexpr int kFirstPreset = 1;
inline constexpr int kLastPreset = 12;
inline constexpr int kCustomEqType = 13;
inline constexpr std::size_t kMaxCustomEqSets = 20;

using EqBands = std::array<std::int32_t, kBandCount>;

// Band values of preset `eqType` (1–12); nullopt for any other number, the custom one
// included.
std::optional<EqBands> PresetBands(int eqType);

struct CustomEqSet {
    std::string name;
    EqBands bands{};

    friend bool operator==(const CustomEqSet&, const CustomEqSet&) = default;
};

// The user's custom sets in their order, and which one is selected (-1 = none).
class CustomEqSets {
  public:
    enum class SaveResult : int { Refused = -1, NameTaken = 0, Saved = 1 };
    enum class DeleteResult {
        NothingSelected,  // nothing changed
        FirstSelected,    // the set is gone; set 0 is now selected
        NoneLeft,         // the last set is gone: back to preset 1
    };

    CustomEqSets() = default;
    // From the profile's name list and band rows (row i belongs to name i; a missing row is
    // all zeros, a row with fewer than ten values is filled with zeros, rows beyond the names
    // are dropped). A selection outside the list becomes -1.
    static CustomEqSets FromLists(const std::vector<std::string>& names,
                                  const std::vector<std::vector<std::int32_t>>& rows,
                                  int selected);

    const std::vector<CustomEqSet>& sets() const { return sets_; }
    std::size_t size() const { return sets_.size(); }
    bool empty() const { return sets_.empty(); }
    int selected() const { return selected_; }
    const CustomEqSet* selectedSet() const;
    // -1 clears the selection; an index outside the list changes nothing and gives false.
    bool select(int index);

    // Saving the sliders' bands under `name`:
    // - empty name: replaces the selected set's bands (Saved), Refused with none selected;
    // - Refused when kMaxCustomEqSets sets exist;
    // - NameTaken when a set has that name, ignoring the case of ASCII letters;
    // - otherwise the set is added at the end and selected (Saved).
    SaveResult save(std::string_view name, const EqBands& bands);

    // Deletes the selected set, its name and bands together.
    DeleteResult removeSelected();

    // For the profile file: the names, and the band rows in the same order.
    std::vector<std::string> names() const;
    std::vector<std::vector<std::int32_t>> rows() const;

  private:
    std::vector<CustomEqSet> sets_;
    int selected_ = -1;
};

// Names compared as the custom-set list compares them: ASCII letters ignore case.
bool SameEqName(std::string_view a, std::string_view b);

}  // namespace korvane::audio
