// Reading the update service's JSON answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "update/update_info.h"

namespace korvane::update {

// The record for `answer`, given the version installed and how versions are written
// (hexadecimal for firmware, decimal for the program). nullopt when the answer is not a
// JSON object. Members of the wrong type read as empty text or 0 (an integer where text is
// expected is taken as its decimal text; a "device_id" string of digits as its number);
// such members are named in one log line. Never throws.
std::optional<UpdateInfo> ReadUpdateAnswer(std::string_view answer, int32_t installedVersion,
                                           bool hexadecimal);

// "V0104" / "V2302": how an installed version is shown.
std::string InstalledVersionText(int32_t version, bool hexadecimal);

}  // namespace korvane::update
