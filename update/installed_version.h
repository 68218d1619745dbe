#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::update {

// A dotted version as the update service compares it: the dots removed and the rest read
// as a decimal number ("2.3.0.2" is 2302, "0.1.0" is 10). 0 when the text is empty, holds
// anything but digits and dots, or does not fit.
int32_t VersionNumberFromText(std::string_view text);

// This build's version (the project version) in that form.
int32_t InstalledProgramVersion();

}  // namespace korvane::update
