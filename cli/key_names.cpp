/*
 * Resolves command-line words to key assignments and key-list positions, and turns assignments
 * back into text. function() walks the key tables row by row through names(), which accepts a
 * row's language key, its English text, or the key with a family prefix removed. If no row
 * matches, it splits off modifier words and resolves the remaining key by calling itself.
 * position() matches a key list's default assignments by name before accepting a plain index, and
 * nameOf() joins the texts of an assignment's name parts. Every name comparison ignores case.
 */
#include "cli/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <span>

#include "keys/key_coding.h"
#include "keys/key_tables.h"

namespace korvane::cli {

namespace {

using keys::KeyAssignment;
using keys::KeyRow;

// names() also accepts a language key with one of these removed, so a row keyed "keyboard_key_"
// followed by X matches the word X.
constexpr std::array<std::string_view, 2> kFamilyPrefixes = {"keyboard_key_", "mouse_key_"};

// The length check comes first so std::equal never reads past the end of b. The casts to unsigned
// char keep std::tolower away from negative char values.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An input of only spaces becomes empty, and callers treat that as no name.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Modifier words besides the modifier keys' own names; the plain ones mean the left key.
struct ModifierWord {
    std::string_view word;
    uint8_t bit;
};
// Bits of the keyboard modifier byte: the low four are the left keys and the high four the right
// keys, and the plain words take the left bit.
constexpr ModifierWord kModifierWords[] = {
    {"ctrl", 0x01},  {"control", 0x01}, {"shift", 0x02},  {"alt", 0x04},   {"win", 0x08},
    {"super", 0x08}, {"rctrl", 0x10},   {"rshift", 0x20}, {"ralt", 0x40},  {"rwin", 0x80},
};

}  // namespace

KeyNames::KeyNames(const std::filesystem::path& skinFolder) {
    english_.load(ui::Language::fileFor(skinFolder, "en"));
}

// Falls back to the language key itself, so nameOf always has some text to show.
std::string KeyNames::text(std::string_view languageKey) const {
    return english_.contains(languageKey) ? english_.text(languageKey) : std::string(languageKey);
}

bool KeyNames::names(std::string_view languageKey, std::string_view wanted) const {
    // Guards against an empty name, for example an empty word between two '+' signs, matching a
    // row whose language key is also empty.
    if (languageKey.empty()) {
        return false;
    }
    if (equalNoCase(languageKey, wanted) ||
        (english_.contains(languageKey) && equalNoCase(english_.text(languageKey), wanted))) {
        return true;
    }
    // For example, a row keyed with the "keyboard_key_" prefix followed by Caplk is matched by the
    // word "caplk".
    for (std::string_view prefix : kFamilyPrefixes) {
        if (languageKey.starts_with(prefix) &&
            equalNoCase(languageKey.substr(prefix.size()), wanted)) {
            return true;
        }
    }
    return false;
}

std::optional<KeyAssignment> KeyNames::function(std::string_view name, bool mouseOnly) const {
    name = trimmed(name);
    if (name.empty()) {
        return std::nullopt;
    }
    // The first matching row wins, so a name in the keyboard table shadows the same name in a
    // later table. The mouse-only tables are searched last.
    std::vector<std::span<const KeyRow>> tables = {
        keys::KeyboardTable, keys::MouseButtonTable, keys::MediaTable, keys::SystemTable,
        keys::CombinationKeyTable};
    if (mouseOnly) {
        tables.push_back(keys::SensitivityTable);
        tables.push_back(keys::GunKeyTable);
    }
    for (std::span<const KeyRow> table : tables) {
        for (const KeyRow& row : table) {
            if (names(row.languageKey, name)) {
                return row.code;
            }
        }
    }
    // Modifiers before a key: "Ctrl+Shift+A". The last '+' that is not the name's last character
    // separates them (so "Ctrl++" is Ctrl with the plus key where one is named "+").
    const std::size_t plus = name.substr(0, name.size() - 1).rfind('+');
    // npos means there is no '+' before the last character, so the name is simply unknown. 0 means
    // nothing stands before it, as in "+A". For "Ctrl+Shift+A", the search runs over "Ctrl+Shift+"
    // and finds 10, so the modifiers are "Ctrl+Shift" and the key is "A".
    if (plus == std::string_view::npos || plus == 0) {
        return std::nullopt;
    }
    uint8_t modifiers = 0;
    std::string_view rest = name.substr(0, plus);
    // Each '+'-separated word must name one modifier, or the whole name fails. For example,
    // "Ctrl++Shift+A" yields an empty middle word and returns nullopt. Repeated words only OR the
    // same bit again.
    while (!rest.empty()) {
        const std::size_t cut = rest.find('+');
        const std::string_view word = trimmed(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        uint8_t bit = 0;
        for (const ModifierWord& m : kModifierWords) {
            if (equalNoCase(m.word, word)) bit = m.bit;
        }
        // Falls back to the modifier rows of the keyboard table and uses their first code byte as
        // the bit. The loop stops as soon as a bit is found.
        for (std::size_t r = keys::kFirstModifierRow; bit == 0 && r < keys::kModifierRowCount; ++r) {
            if (names(keys::KeyboardTable[r].languageKey, word)) bit = keys::KeyboardTable[r].code.first;
        }
        if (bit == 0) {
            return std::nullopt;
        }
        modifiers |= bit;
    }
    // The key is resolved without the mouse-only tables, and only keyboard assignments are kept,
    // so "Ctrl+Left button" fails. The modifier bits are ORed into the key's own first byte, so
    // bits the key already carries stay set.
    const std::optional<KeyAssignment> key = function(name.substr(plus + 1), false);
    if (!key || key->type != keys::type::kKeyboard) {
        return std::nullopt;
    }
    return KeyAssignment{keys::type::kKeyboard, static_cast<uint8_t>(key->first | modifiers),
                         key->second};
}

// Names are tried before numbers, so a key whose name is "1" wins over position 1.
std::optional<std::size_t> KeyNames::position(const std::vector<profile::KeyListEntry>& keyList,
                                              std::string_view name) const {
    name = trimmed(name);
    for (std::size_t j = 0; j < keyList.size(); ++j) {
        if (names(keys::keyNameKey(keyList[j].defaultAssignment), name)) {
            return j;
        }
    }
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // Accepts only a whole, non-empty decimal below the list size. Positions count from zero: "3"
    // in a five-entry list gives 3, while "7", "3x" and "-1" give nullopt.
    if (ec == std::errc() && end == name.data() + name.size() && !name.empty() &&
        n < keyList.size()) {
        return n;
    }
    return std::nullopt;
}

std::string KeyNames::nameOf(const KeyAssignment& a) const {
    // Macro assignments are checked before anything else and show their first byte as the macro
    // number.
    if (keys::isMacroAssignment(a)) {
        return "macro " + std::to_string(a.first);
    }
    // A default-constructed assignment reads as "nothing" rather than going through the tables.
    if (a == KeyAssignment{}) {
        return "nothing";
    }
    const std::vector<std::string_view> parts = keys::keyNameParts(a);
    if (!parts.empty()) {
        std::string out;
        for (std::string_view part : parts) {
            // Each part goes through text(), so parts without an English text show their language
            // key.
            out += (out.empty() ? "" : "+") + text(part);
        }
        return out;
    }
    // Three two-digit bytes with spaces make eight characters plus the terminator, well within the
    // buffer.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02x %02x %02x", a.type, a.first, a.second);
    return hex;
}

}  // namespace korvane::cli
