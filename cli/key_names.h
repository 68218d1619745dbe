// Keys and key functions by name on the command line: the names are the English texts the
// window shows ("A", "Caps Lock", "Play/Pause", "Left button") or the language keys behind them
// without their family prefix ("Caplk", "media_play", "left"), compared without regard to case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/key_assignment.h"
#include "profile/profile_records.h"
#include "ui/language.h"

namespace korvane::cli {

class KeyNames {
  public:
    // Reads the English texts from the skin folder; without them only the language keys name
    // things.
    explicit KeyNames(const std::filesystem::path& skinFolder);

    // A plain function by name: a keyboard key, optionally after modifiers ("Ctrl+Shift+A"),
    // a mouse button, a media or system key, a combination key; with `mouseOnly` also the
    // sensitivity and gun keys the keyboard cannot take.
    std::optional<keys::KeyAssignment> function(std::string_view name, bool mouseOnly) const;

    // The position of `keyList` whose default function has this name, or the position given
    // as a number.
    std::optional<std::size_t> position(const std::vector<profile::KeyListEntry>& keyList,
                                        std::string_view name) const;

    // The text naming an assignment ("Ctrl+C", "Play/Pause", "macro 2"), or its bytes in
    // hexadecimal when no table has it.
    std::string nameOf(const keys::KeyAssignment& assignment) const;

  private:
    std::string text(std::string_view languageKey) const;
    bool names(std::string_view languageKey, std::string_view wanted) const;

    ui::Language english_;
};

}  // namespace korvane::cli
