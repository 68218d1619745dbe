/*
 * Tests the update client's helpers that need no network: the app key, the posted form, reading
 * the answer, choosing and normalising the base URL, and reading version texts. Table cases run
 * under SCOPED_TRACE so a failure names its case. The base-URL test puts each environment setting
 * in its own block, so each value is restored before the next block sets another.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/update/scoped_environment.h"
#include "update/app_key.h"
#include "update/installed_version.h"
#include "update/update_answer.h"
#include "update/update_client.h"
#include "update/update_url.h"

namespace korvane::update {
namespace {

using korvane::testing::ScopedEnvironment;

// The third row has distinct numbers, which shows the key's order: fourth field, first number,
// fifth field, sixth field, second number. The last two texts never appear. A version of 0 gives
// "NULL" whatever the other fields hold.
TEST(MakeAppKey, JoinsTheRowOrSaysNullWithoutAVersion) {
    struct Case {
        device::UpdateIdentity row;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{1, 1, 0x0104, "BRENTA", "QX20M33B", "MS", "unused", "unused"}, "BRENTA_1_QX20M33B_MS_1"},
        {{0, 1, 2302, "BRENTA", "ALL", "AP", "AP", "V1.0.0.0"}, "BRENTA_0_ALL_AP_1"},
        {{2, 7, 0x0001, "B", "M", "T", "", ""}, "B_2_M_T_7"},
        {{1, 1, 0, "BRENTA", "QX20M41B", "KB", "KB", ""}, "NULL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeAppKey(c.row), c.expected);
    }
}

TEST(UpdateRequestBody, WritesTheVersionAsTheRowCountsAndEscapesOddKeys) {
    EXPECT_EQ(UpdateRequestBody("NULL", 0, true), "app_key=NULL&version=0");
    // A hexadecimal version is written in lowercase with no leading zeros: 0x0104 becomes "104"
    // and 0xABCD becomes "abcd".
    EXPECT_EQ(UpdateRequestBody("K", 0x0104, true), "app_key=K&version=104");
    EXPECT_EQ(UpdateRequestBody("K", 0xABCD, true), "app_key=K&version=abcd");
    EXPECT_EQ(UpdateRequestBody("K", 2302, false), "app_key=K&version=2302");
    // '&', '=', space, '/' and each UTF-8 byte of the non-ASCII character are percent-encoded with
    // uppercase hex digits.
    EXPECT_EQ(UpdateRequestBody("a&b=c d/键", 1, false),
              "app_key=a%26b%3Dc%20d%2F%E9%94%AE&version=1");
}

TEST(ReadUpdateAnswer, ReadsTheOfferedVersionAsANumberTheWayTheServiceWritesIt) {
    struct Case {
        const char* version;
        bool hexadecimal;
        int32_t installed;
        int32_t state;
    };
    // "0x" is accepted, leading blanks are skipped, and reading stops at the first character that
    // is not a digit. No digits, or a negative text, counts as 0. An offered version that is not
    // greater than the installed one is current: 0xff against 0x100 is current. An overflowing
    // text still counts as newer than the largest int32_t.
    const std::vector<Case> cases = {
        {"0105", true, 0x0104, kStateNewer},
        {"0x105", true, 0x0104, kStateNewer},
        {"00ff", true, 0x0100, kStateCurrent},
        {"0104", false, 105, kStateCurrent},  // a firmware text read as decimal is 104
        {" 2303", false, 2302, kStateNewer},
        {"2303-beta", false, 2302, kStateNewer},
        {"", false, 0, kStateCurrent},
        {"xyz", true, 1, kStateCurrent},
        {"beta", true, 0xbd, kStateNewer},  // as many hexadecimal digits as there are: 0xbe
        {"-5", false, 0, kStateCurrent},
        {"99999999999999999999999", false, 2147483647, kStateNewer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A one-member object is enough: ReadUpdateAnswer still returns a value when the other
        // members are missing.
        const std::string answer = std::string(R"({"version": ")") + c.version + R"("})";
        const std::optional<UpdateInfo> info = ReadUpdateAnswer(answer, c.installed, c.hexadecimal);
        // ASSERT ends the case, so info is never dereferenced when it is empty.
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->state, c.state);
    }
}

TEST(ReadUpdateAnswer, RefusesWhatIsNotAJsonObject) {
    // The refused inputs are an empty text, a literal or array instead of an object, an unclosed
    // object, a second object after the first, and a 0xff byte before the object.
    for (const char* answer : {"", "null", "5", R"("0105")", "[{}]", "{", "{} {}", "\xff{}"}) {
        SCOPED_TRACE(answer);
        EXPECT_FALSE(ReadUpdateAnswer(answer, 1, true).has_value());
    }
}

// An option that is given is normalised, for example by adding the trailing slash. An empty
// variable counts as unset. A wrong option or a wrong variable gives nullopt instead of falling
// back to the next source.
TEST(UpdateBaseUrl, TakesTheOptionThenTheEnvironmentThenTheDefault) {
    {
        const ScopedEnvironment unset(kUpdateUrlVariable, nullptr);
        EXPECT_EQ(updateBaseUrl(), std::string(kDefaultUpdateBaseUrl));
        EXPECT_EQ(updateBaseUrl("https://option.example/api"), "https://option.example/api/");
    }
    {
        const ScopedEnvironment empty(kUpdateUrlVariable, "");
        EXPECT_EQ(updateBaseUrl(), std::string(kDefaultUpdateBaseUrl));
    }
    {
        const ScopedEnvironment set(kUpdateUrlVariable, "http://127.0.0.1:8080/api/");
        EXPECT_EQ(updateBaseUrl(), "http://127.0.0.1:8080/api/");
        EXPECT_EQ(updateBaseUrl("https://option.example/api/"), "https://option.example/api/");
        // A wrong option is not replaced by the environment's URL.
        EXPECT_EQ(updateBaseUrl("ftp://option.example/api/"), std::nullopt);
    }
    {
        const ScopedEnvironment wrong(kUpdateUrlVariable, "update.example/api/");
        EXPECT_EQ(updateBaseUrl(), std::nullopt);
    }
}

TEST(NormalizedUpdateBaseUrl, TakesHttpAndHttpsUrlsWithAHostOnly) {
    struct Case {
        const char* url;
        std::optional<std::string> expected;
    };
    // Scheme case, port, IPv6 brackets and user info are kept, and a missing trailing slash is
    // added. A URL is refused for any other scheme, an empty host, a port of 0 or above 65535 or
    // with no digits, an unclosed bracket, a query, a fragment, a blank or control character, or
    // empty text.
    const std::vector<Case> cases = {
        {"http://update.example/api/", "http://update.example/api/"},
        {"HTTPS://update.example:8443/api", "HTTPS://update.example:8443/api/"},
        {"http://update.example", "http://update.example/"},
        {"http://[::1]:8080/api/", "http://[::1]:8080/api/"},
        {"http://user@update.example/api/", "http://user@update.example/api/"},
        {"ftp://update.example/api/", std::nullopt},
        {"file:///api/", std::nullopt},
        {"update.example/api/", std::nullopt},
        {"http:///api/", std::nullopt},
        {"http://:8080/api/", std::nullopt},
        {"http://update.example:0/api/", std::nullopt},
        {"http://update.example:65536/api/", std::nullopt},
        {"http://update.example:/api/", std::nullopt},
        {"http://[::1/api/", std::nullopt},
        {"http://update.example/api/?key=1", std::nullopt},
        {"http://update.example/api/#part", std::nullopt},
        {"http://update.example/a pi/", std::nullopt},
        {"http://update.example/api/\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(normalizedUpdateBaseUrl(c.url), c.expected);
    }
}

TEST(VersionNumberFromText, DropsTheDotsAndReadsADecimalNumber) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Dots are dropped before reading, so "0.1.0" becomes "010", which is 10. Any other non-digit,
    // a sign, or a value past 2147483647 gives 0.
    const std::vector<Case> cases = {
        {"2.3.0.2", 2302}, {"0.1.0", 10}, {"12", 12},
        {"", 0},           {"...", 0},    {"1.2-rc1", 0},
        {"V1.0.0.0", 0},   {"-1.2", 0},   {"2147483647", 2147483647},
        {"2147483648", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VersionNumberFromText(c.text), c.expected);
    }
}

TEST(InstalledProgramVersion, IsTheBuildsVersion) {
    // KORVANE_PROJECT_VERSION comes from the build. The second check makes sure that text reads as
    // a positive number and not 0.
    EXPECT_EQ(InstalledProgramVersion(), VersionNumberFromText(KORVANE_PROJECT_VERSION));
    EXPECT_GT(InstalledProgramVersion(), 0);
}

}  // namespace
}  // namespace korvane::update
