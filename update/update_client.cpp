/*
 * Builds the form-encoded request for one update query and, when KORVANE_UPDATE_CHECK is set,
 * posts it with libcurl to the resolved base URL plus "updates". QueryUpdate resolves the base
 * URL, prepares a fresh easy handle per call, collects the answer into a size-capped buffer and
 * maps each failure to a kNoLinkServer record or an empty one before handing the bytes to
 * ReadUpdateAnswer. The settings' stop_token is polled by the progress callback so a caller can
 * cut the wait short. Without the check, QueryUpdate only logs and returns an empty record.
 */
#include "update/update_client.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/log/logger.h"
#include "update/update_answer.h"
#include "update/update_url.h"

#if KORVANE_UPDATE_CHECK
#include <curl/curl.h>

#include <memory>
#include <mutex>
#endif

#ifndef KORVANE_VERSION
#error "korvane_update defines the program version"
#endif

namespace korvane::update {
namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Base URLs come from the command line or the environment: keep log lines short.
int shown(std::string_view text) {
    // The count feeds a %.*s precision, hence int; capping at 200 bounds the log line.
    return static_cast<int>(std::min<std::size_t>(text.size(), 200));
}

#if KORVANE_UPDATE_CHECK

constexpr const char* kUserAgent = "Korvane/" KORVANE_VERSION;

bool curlReady() {
    // curl_global_init runs once per process under call_once; its result is kept, so after a
    // failure every later call reports false too.
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result == CURLE_OK;
}

struct Answer {
    std::string bytes;
    bool oversized = false;
};

// Non-zero aborts the transfer; libcurl calls it about once a second while it waits.
int stopRequested(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(context)->stop_requested() ? 1 : 0;
}

size_t collectAnswer(char* data, size_t size, size_t count, void* context) {
    auto& answer = *static_cast<Answer*>(context);
    const size_t n = size * count;
    // Written as a subtraction from the cap so adding n to the size cannot overflow; bytes never
    // exceeds kMaxAnswerBytes, so the subtraction cannot go below zero. Accepting fewer bytes than
    // offered makes libcurl end the transfer with an error.
    if (n > kMaxAnswerBytes - answer.bytes.size()) {
        answer.oversized = true;
        return 0;  // aborts the transfer
    }
    answer.bytes.append(data, n);
    return n;
}

long milliseconds(std::chrono::milliseconds duration) {
    // 0 means "no limit" to libcurl.
    return static_cast<long>(std::clamp<std::chrono::milliseconds::rep>(
        duration.count(), 1, std::numeric_limits<long>::max()));
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

#endif

}  // namespace

std::string UpdateRequestBody(std::string_view appKey, int32_t version, bool hexadecimal) {
    std::string body = "app_key=";
    for (const char c : appKey) {
        // Bytes are cast to unsigned char so 0xC3 prints as %C3 and fits the four-byte buffer; a
        // space becomes %20.
        if (isUnreserved(c)) {
            body.push_back(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            body += escaped;
        }
    }
    char number[32];
    if (hexadecimal) {
        // Version 260 is sent as "&version=104" in hexadecimal and "&version=260" in decimal.
        std::snprintf(number, sizeof number, "&version=%x", static_cast<uint32_t>(version));
    } else {
        std::snprintf(number, sizeof number, "&version=%d", version);
    }
    return body + number;
}

#if !KORVANE_UPDATE_CHECK

UpdateInfo QueryUpdate(std::string_view appKey, int32_t, bool, const UpdateClientSettings&) {
    log::debugf("update: update check disabled in this build (%.*s not asked)", shown(appKey),
                appKey.data());
    return {};
}

#else

UpdateInfo QueryUpdate(std::string_view appKey, int32_t version, bool hexadecimal,
                       const UpdateClientSettings& settings) {
    // Returned whenever the request could not be sent, so callers can tell an unreachable service
    // from a bad answer.
    UpdateInfo noLink;
    noLink.name = kNoLinkServer;

    std::optional<std::string> base;
    if (settings.baseUrl.empty()) {
        base = updateBaseUrl();  // logs why when it has none
    } else if (base = normalizedUpdateBaseUrl(settings.baseUrl); !base) {
        log::debugf("update: not an http or https base URL: %.*s", shown(settings.baseUrl),
                    settings.baseUrl.data());
    }
    if (!base) {
        return noLink;
    }
    const std::string url = *base + "updates";
    if (!curlReady()) {
        log::debug("update: libcurl could not be initialised");
        return noLink;
    }
    const std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    const std::unique_ptr<curl_slist, ListCleanup> headers(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    // Appending to a list keeps its head: only the failure needs a look.
    const bool headersReady =
        headers && curl_slist_append(headers.get(), "Accept:application/prs.Brenta.v1+json");
    if (!easy || !headersReady) {
        log::debug("update: out of memory for the request");
        return noLink;
    }
    // The service reads the form as a C string: the zero byte travels with it.
    std::string body = UpdateRequestBody(appKey, version, hexadecimal);
    body.push_back('\0');

    Answer answer;
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The size counts the added zero byte, so it is sent; POSTFIELDS does not copy, so body must
    // live until curl_easy_perform returns.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(settings.connectTimeout));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, milliseconds(settings.totalTimeout));
    // The answer says what to download and run: it must come from the real service.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Refuses an announced oversized answer before reading it; the write callback
    // catches one that is not announced.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collectAnswer);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    // Progress callbacks are off by default in libcurl and are turned on only when a stop can
    // actually be requested.
    if (settings.stop.stop_possible()) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, stopRequested);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::stop_token*>(&settings.stop));
    }

    const CURLcode result = curl_easy_perform(h);
    long status = 0;
    long requestBytes = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &requestBytes);
    // The error buffer holds libcurl's more specific message when it wrote one; otherwise the
    // generic text for the code is used.
    const char* reason = error[0] != '\0' ? error : curl_easy_strerror(result);

    // Checked first because a refused size also ends the transfer with an error code that would
    // otherwise be logged as an incomplete answer.
    if (answer.oversized || result == CURLE_FILESIZE_EXCEEDED) {
        log::debugf("update: the answer of %s is longer than %zu bytes, refused", url.c_str(),
                    kMaxAnswerBytes);
        return {};
    }
    if (result == CURLE_ABORTED_BY_CALLBACK) {
        log::debugf("update: the query of %s was stopped", url.c_str());
        return {};
    }
    // No request bytes sent means the failure came before the request went out, such as a failed
    // name lookup or connection, so it is reported like a missing base URL.
    if (result != CURLE_OK && requestBytes == 0) {
        log::debugf("update: no connection to %s: %s", url.c_str(), reason);
        return noLink;
    }
    if (result != CURLE_OK) {
        log::debugf("update: no complete answer from %s: %s", url.c_str(), reason);
        return {};
    }
    if (answer.bytes.empty()) {
        log::debugf("update: empty answer from %s (HTTP status %ld)", url.c_str(), status);
        return {};
    }
    std::optional<UpdateInfo> info = ReadUpdateAnswer(answer.bytes, version, hexadecimal);
    if (!info) {
        log::debugf("update: the answer of %s is not a JSON object (HTTP status %ld)", url.c_str(),
                    status);
        return {};
    }
    // Checked only after parsing: an error status with a JSON object body is still returned as a
    // normal record.
    if (status < 200 || status > 299) {
        log::debugf("update: HTTP status %ld from %s, its answer read like any other", status,
                    url.c_str());
    }
    return *info;
}

#endif

}  // namespace korvane::update
