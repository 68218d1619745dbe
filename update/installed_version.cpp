/*
 * Turns dotted version text into the integer the update service compares, dropping the dots and
 * parsing the rest as decimal; the program's own version comes from the KORVANE_VERSION build
 * definition.
 */
#include "update/installed_version.h"

#include <charconv>
#include <string>

#ifndef KORVANE_VERSION
#error "korvane_update defines the program version"
#endif

namespace korvane::update {

int32_t VersionNumberFromText(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    int32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // A sign, a stray character or an overflow all give 0; "1.2x" leaves stop short of end.
    if (digits.empty() || digits.front() == '-' || error != std::errc{} || stop != end) {
        return 0;
    }
    return value;
}

int32_t InstalledProgramVersion() {
    return VersionNumberFromText(KORVANE_VERSION);
}

}  // namespace korvane::update
