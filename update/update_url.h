// Where the update service is: its base URL, to which a query appends "updates".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane::update {

// The program's own service. The host is a placeholder until a real service exists.
inline constexpr std::string_view kDefaultUpdateBaseUrl = "http://update.korvane.org/api/";

// Names another base URL for this run when the command line does not.
inline constexpr const char* kUpdateUrlVariable = "KORVANE_UPDATE_URL";

// `url` made usable as a base: an http or https URL with a host, without query or
// fragment, without white space; a missing final "/" is added. nullopt when it is not usable.
std::optional<std::string> normalizedUpdateBaseUrl(std::string_view url);

// The base URL for this run: `override` (the program's --update-url) when not empty, else
// KORVANE_UPDATE_URL when set and not empty, else kDefaultUpdateBaseUrl. The first source
// that names a URL decides: when that URL is not usable the result is nullopt (and a log
// line), rather than a quiet fall-back to a service the user did not ask for.
std::optional<std::string> updateBaseUrl(std::string_view override = {});

}  // namespace korvane::update
