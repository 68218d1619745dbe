// One query to the update service: is there something newer than this version?
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <stop_token>
#include <string_view>

#include "update/update_info.h"

#ifndef KORVANE_UPDATE_CHECK
#error "korvane_update defines KORVANE_UPDATE_CHECK"
#endif

namespace korvane::update {

// False in a build configured with KORVANE_UPDATE_CHECK=OFF: QueryUpdate then never
// touches the network.
constexpr bool updateCheckEnabled() {
    return KORVANE_UPDATE_CHECK != 0;
}

// A longer answer is refused whole, never cut short and read.
inline constexpr std::size_t kMaxAnswerBytes = 102400;

struct UpdateClientSettings {
    // Empty: updateBaseUrl() without an override.
    std::string baseUrl;
    std::chrono::milliseconds connectTimeout{60'000};
    // The whole query, connecting included.
    std::chrono::milliseconds totalTimeout{90'000};
    // A stop request ends the query early (as one without an answer): closing the window
    // that asked need not wait for the time-outs.
    std::stop_token stop;
};

// The form the query posts: app_key=<key>&version=<version>, the version in lower-case
// hexadecimal or in decimal. Characters of the key outside A-Z a-z 0-9 - . _ ~ are
// percent-encoded (the keys the program makes have none).
std::string UpdateRequestBody(std::string_view appKey, int32_t version, bool hexadecimal);

// Posts the form (with a terminating zero byte) to <base URL>updates and reads the answer.
// Blocks for up to the settings' time-outs; safe to call from several threads at once.
// Never throws. Results without an answer to read (each written to the log in one line):
// - the request was not sent (no connection, bad base URL): name kNoLinkServer;
// - sent but no complete answer (closed, timed out, larger than kMaxAnswerBytes), an empty
//   answer, or one that is not a JSON object: an empty record.
// Otherwise the record of ReadUpdateAnswer. An HTTP error status is logged, and its answer
// read like any other.
UpdateInfo QueryUpdate(std::string_view appKey, int32_t version, bool hexadecimal,
                       const UpdateClientSettings& settings = {});

}  // namespace korvane::update
