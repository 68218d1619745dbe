/*
 * Parses the update service's JSON answer into an UpdateInfo and decides whether the offered
 * version is newer than the installed one. A Reader wraps the parsed object, coerces members of an
 * unexpected type and collects their names, which ReadUpdateAnswer logs once after every field is
 * read. The offered version is read strtol-style by leadingNumber, in base 16 for hexadecimal
 * versions and base 10 otherwise.
 */
#include "update/update_answer.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/files/json_document.h"
#include "platform/files/json_fields.h"
#include "platform/log/logger.h"

namespace korvane::update {
namespace {

// Notes the members whose type is not the one asked for, for one log line per answer.
class Reader {
  public:
    explicit Reader(const Json::Value& object) : object_(object) {}

    std::string text(const char* key) {
        const Json::Value& value = files::member(object_, key);
        // Strings and null pass through files::toText without being noted; any other type is
        // recorded as odd first.
        if (value.isString() || value.isNull()) {
            return files::toText(value);
        }
        noteOdd(key);
        if (value.isIntegral()) {
            // Values above INT64_MAX fail isInt64 and are printed through asUInt64, so they keep
            // their digits.
            return value.isInt64() ? std::to_string(value.asInt64())
                                   : std::to_string(value.asUInt64());
        }
        return {};
    }

    int32_t integer(const char* key) {
        const Json::Value& value = files::member(object_, key);
        if (value.isIntegral() || value.isNull()) {
            return files::toInt32(value);
        }
        noteOdd(key);
        // "42" gives 42; "42a", "" or a number beyond int32 gives 0.
        if (value.isString()) {
            const std::string digits = value.asString();
            int32_t number = 0;
            const char* end = digits.data() + digits.size();
            const auto [stop, error] = std::from_chars(digits.data(), end, number);
            return error == std::errc{} && stop == end ? number : 0;
        }
        return files::toInt32(value);
    }

    const std::string& oddMembers() const { return odd_; }

  private:
    void noteOdd(const char* key) {
        if (!odd_.empty()) {
            odd_ += ", ";
        }
        odd_ += key;
    }

    const Json::Value& object_;
    std::string odd_;
};

// Like strtol: leading blanks, a sign, for base 16 an optional 0x, then as many digits as
// there are; none gives 0, too many saturates.
int64_t leadingNumber(std::string_view text, int base) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The size check keeps a bare "0x" unstripped, so it reads as 0 from its leading "0".
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (end == text.data()) {
        return 0;
    }
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // Magnitudes above INT64_MAX saturate, so "-9223372036854775808" also comes out as INT64_MIN
    // through this branch.
    if (error == std::errc::result_out_of_range || magnitude > kMax) {
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    const auto value = static_cast<int64_t>(magnitude);
    return negative ? -value : value;
}

}  // namespace

std::string InstalledVersionText(int32_t version, bool hexadecimal) {
    char text[16];
    if (hexadecimal) {
        // At least four hex digits: version 260 gives "V0104"; a negative version prints as its
        // 32-bit two's complement.
        std::snprintf(text, sizeof text, "V%04x", static_cast<uint32_t>(version));
    } else {
        std::snprintf(text, sizeof text, "V%d", version);
    }
    return text;
}

std::optional<UpdateInfo> ReadUpdateAnswer(std::string_view answer, int32_t installedVersion,
                                           bool hexadecimal) {
    const Json::Value document = files::ParseJsonDocument(answer);
    if (!document.isObject()) {
        return std::nullopt;
    }
    Reader reader(document);
    UpdateInfo info;
    info.path = reader.text("path");
    info.name = reader.text("name");
    info.versionName = reader.text("version_name");
    const std::string offered = reader.text("version");
    info.device_id = reader.integer("device_id");
    info.installedText = InstalledVersionText(installedVersion, hexadecimal);
    info.offeredText = hexadecimal ? "V" + offered : info.versionName;
    const int64_t offeredNumber = leadingNumber(offered, hexadecimal ? 16 : 10);
    // Compared as int64 so a large offered number cannot wrap: installed 0x104 (260) against "105"
    // read in base 16 (261) gives kStateNewer; an unreadable "version" reads as 0, giving
    // kStateCurrent for any non-negative installed version.
    info.state = installedVersion < offeredNumber ? kStateNewer : kStateCurrent;
    if (!reader.oddMembers().empty()) {
        log::debugf("update: answer members of an unexpected type: %s",
                    reader.oddMembers().c_str());
    }
    return info;
}

}  // namespace korvane::update
