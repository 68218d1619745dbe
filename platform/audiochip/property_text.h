// The text a property read answers: decimal integers, and scalar volumes in the shortest
// form that reads back as the same float ("0.8", not "0.800000011920929").
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace korvane::audiochip {

inline std::string FormatPropertyInteger(std::int32_t value) { return std::to_string(value); }

inline std::string FormatPropertyScalar(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

}  // namespace korvane::audiochip
