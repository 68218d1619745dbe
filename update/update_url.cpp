/*
 * Validates and chooses the base URL for update queries. normalizedUpdateBaseUrl accepts only
 * visible characters, no query or fragment, an http or https scheme in any letter case and a
 * plausible host and port, then ensures a trailing slash. updateBaseUrl picks the override, the
 * environment variable or the built-in default in that order and validates only the one it picked.
 */
#include "update/update_url.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "platform/log/logger.h"

namespace korvane::update {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

bool isPort(std::string_view text) {
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars into unsigned rejects a sign and trailing text: "80" passes, while "0", "65536",
    // "+80", "8x" and "" fail.
    return !text.empty() && error == std::errc{} && end == text.data() + text.size() && port >= 1 &&
           port <= 65535;
}

// host, host:port, [v6], [v6]:port — after any user information.
bool isHostAndPort(std::string_view authority) {
    // The last @ ends the user information, so "user:pa@ss@host" still leaves "host".
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        // close == 1 rejects an empty "[]"; the bracket contents are not checked further.
        if (close == std::string_view::npos || close == 1) {
            return false;
        }
        const std::string_view rest = authority.substr(close + 1);
        return rest.empty() || (rest.starts_with(':') && isPort(rest.substr(1)));
    }
    // An unbracketed host with a second colon, such as a bare IPv6 address, fails because the text
    // after the first colon is not a port.
    const auto colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty()) {
        return false;
    }
    return colon == std::string_view::npos || isPort(authority.substr(colon + 1));
}

}  // namespace

std::optional<std::string> normalizedUpdateBaseUrl(std::string_view url) {
    const bool printable = std::all_of(url.begin(), url.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b > 0x20 && b != 0x7f;
    });
    // A query or fragment would swallow the "updates" appended to the base.
    if (!printable || url.find_first_of("?#") != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest;
    if (startsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else if (startsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else {
        return std::nullopt;
    }
    if (!isHostAndPort(rest.substr(0, rest.find('/')))) {
        return std::nullopt;
    }
    std::string base(url);
    if (!base.ends_with('/')) {
        base.push_back('/');
    }
    return base;
}

std::optional<std::string> updateBaseUrl(std::string_view override) {
    std::string_view chosen = kDefaultUpdateBaseUrl;
    const char* source = "default";
    const char* fromEnvironment = std::getenv(kUpdateUrlVariable);
    if (!override.empty()) {
        chosen = override;
        source = "--update-url";
    } else if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
        chosen = fromEnvironment;
        source = kUpdateUrlVariable;
    }
    auto base = normalizedUpdateBaseUrl(chosen);
    if (!base) {
        log::debugf("update: the base URL from %s is not an http or https URL: %.*s", source,
                    static_cast<int>(std::min<std::size_t>(chosen.size(), 200)), chosen.data());
    }
    return base;
}

}  // namespace korvane::update
