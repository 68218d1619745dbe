// Small INI files ("[SECTION]" lines, then "KEY=VALUE" lines), read and written the way the
// Windows private-profile functions treat them: names compared without regard to ASCII case,
// white space around names and values ignored, other sections, keys, comments and line ends
// kept as they were.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::files {

// Files larger than this are not read as INI files.
inline constexpr std::size_t kMaxIniFileSize = 1u << 20;

// The value of `key` in the first section named `section`; nullopt when there is none.
// A value in matching double or single quotes loses them.
std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key);

// `text` with `key` = `value` in `section`: the key's line replaced where it exists, else added
// after the section's last entry, else the section added at the end. New lines take the line
// end the text already uses.
std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

// The file's value (nullopt when the file, the section or the key is missing, or the file
// is larger than kMaxIniFileSize).
std::optional<std::string> readIniValue(const std::filesystem::path& path, std::string_view section,
                                        std::string_view key);

// Sets the values in the order given and replaces the file atomically (creating it when
// missing). False, with the reason logged, when the file cannot be read or written, or a name
// or value holds a line break.
bool writeIniValues(const std::filesystem::path& path, std::string_view section,
                    const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace korvane::files
