/*
 * Tests QueryUpdate end to end against a LocalHttpServer on 127.0.0.1. Each case starts its own
 * server with a scripted answer and points the client's settings at it. It then checks the
 * returned UpdateInfo, the request the server recorded and the "update:" lines a LogCapture
 * collected. The QueryUpdateTest fixture skips its tests when updateCheckEnabled() is false, and
 * QueryUpdateDisabled runs only in the opposite build. Table cases build a fresh LogCapture and
 * server inside each loop pass, so log lines and recorded requests never carry over from one case
 * to the next.
 */
#include "update/update_client.h"

#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/update/local_http_server.h"
#include "tests/update/log_capture.h"
#include "tests/update/scoped_environment.h"
#include "update/app_key.h"

namespace korvane::update {
namespace {

using namespace std::chrono_literals;
using korvane::testing::LocalHttpServer;
using korvane::testing::LogCapture;
using korvane::testing::ReceivedRequest;
using korvane::testing::RefusingPort;
using korvane::testing::ScopedEnvironment;
using korvane::testing::ScriptedAnswer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Firmware cases read the "version" text 0105 as hexadecimal, so it is newer than an installed
// 0x0104 and equal to an installed 0x0105.
const std::string kFirmwareAnswer =
    R"({"path": "http://files.example/kb-0105.bin", "name": "KB", "version_name": "固件 1.05",
        "version": "0105", "device_id": 3})";

// Time-outs that never cut a healthy local answer short, yet end a hung test.
UpdateClientSettings settingsFor(const std::string& baseUrl) {
    // Tests that need a shorter or longer total time-out overwrite settings.totalTimeout after
    // calling this.
    return UpdateClientSettings{baseUrl, 10s, 30s};
}

// 127.0.0.1 is kept out of any proxy the developer's environment names.
class QueryUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // When the test is skipped here, noProxy_ has already been set, and it is restored when
        // the fixture is destroyed.
        if (!updateCheckEnabled()) {
            GTEST_SKIP() << "this build does not ask the update service";
        }
    }

    // A member initialiser, so the variable is set before SetUp and stays set for the whole test
    // body.
    ScopedEnvironment noProxy_{"no_proxy", "127.0.0.1"};
};

TEST_F(QueryUpdateTest, ReadsTheAnswerIntoARecord) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        int32_t installed;
        bool hexadecimal;
        UpdateInfo expected;
        const char* logged;  // nullptr: the client writes no line
    };
    // The expected installed text is "V0104" for 0x0104 read as hexadecimal, and the offered text
    // is "V0105" for the answer's "0105".
    const UpdateInfo newerFirmware{
        kStateNewer, 3, "KB", "V0104", "固件 1.05", "V0105", "http://files.example/kb-0105.bin"};
    // The largest answer taken: a JSON object padded to the limit exactly.
    std::string largest = R"({"name": "AP", "version": "2303", "version_name": "2.3.0.3"})";
    // Trailing spaces bring the object to exactly kMaxAnswerBytes. The oversized case adds one
    // byte more and is refused, so the limit itself is still taken.
    largest.resize(kMaxAnswerBytes, ' ');
    // In these cases a missing path gives an empty path, and a missing device_id gives 0. A
    // decimal program version shows its version_name as the offered text. A 500 with a readable
    // object is still read but logged. Members of the wrong type are left empty, except device_id
    // "12" (read as 12) and version 105 (shown as "V105"), and one line names all five.
    const std::vector<Case> cases = {
        {"newer firmware", 200, kFirmwareAnswer, 0x0104, true, newerFirmware, nullptr},
        {"current firmware", 200,
         R"({"name": "KB", "version_name": "1.04", "version": "0104", "device_id": 3})", 0x0104,
         true, UpdateInfo{kStateCurrent, 3, "KB", "V0104", "1.04", "V0104", ""}, nullptr},
        {"newer program", 200, largest, 2302, false,
         UpdateInfo{kStateNewer, 0, "AP", "V2302", "2.3.0.3", "2.3.0.3", ""}, nullptr},
        {"error status with a JSON answer", 500, kFirmwareAnswer, 0x0104, true, newerFirmware,
         "HTTP status 500"},
        {"members of the wrong type", 200,
         R"({"path": {"a": 1}, "name": ["KB"], "version_name": true, "version": 105,
             "device_id": "12"})",
         0x0104, true, UpdateInfo{kStateNewer, 12, "", "V0104", "", "V105", ""},
         "path, name, version_name, version, device_id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LocalHttpServer server(ScriptedAnswer{c.status, c.body});

        const UpdateInfo info =
            QueryUpdate("KEY", c.installed, c.hexadecimal, settingsFor(server.url("/api/")));

        EXPECT_EQ(info, c.expected);
        if (c.logged == nullptr) {
            EXPECT_THAT(log.updateLines(), ::testing::IsEmpty());
        } else {
            // ElementsAre with a single matcher also requires that exactly one update line was
            // written.
            EXPECT_THAT(log.updateLines(), ElementsAre(HasSubstr(c.logged)));
        }
    }
}

TEST_F(QueryUpdateTest, AnAnswerThatCannotBeReadGivesAnEmptyRecordAndOneLogLine) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::chrono::milliseconds totalTimeout;
        const char* logged;
    };
    // Everything after the spaces would parse as an object, so only the size can make the client
    // refuse this answer.
    const std::string oversized = std::string(kMaxAnswerBytes + 1, ' ') + "{}";
    // "closed without an answer" sets closeWithoutAnswer. The unannounced oversized case forces
    // the client to count bytes while reading. "slow answer" holds its reply for 60 s against a
    // 300 ms total time-out.
    const std::vector<Case> cases = {
        {"malformed JSON", {200, R"({"name": "KB", "version": )"}, 30s, "not a JSON object"},
        {"JSON but not an object", {200, R"(["KB", "0105"])"}, 30s, "not a JSON object"},
        {"error status with a text answer",
         {500, "Internal Server Error"},
         30s,
         "not a JSON object (HTTP status 500)"},
        {"empty answer", {200, ""}, 30s, "empty answer"},
        {"closed without an answer", {200, "", true, 0ms, true}, 30s, "no complete answer"},
        {"oversized, length announced", {200, oversized}, 30s, "longer than 102400 bytes"},
        {"oversized, length not announced",
         {200, oversized, false},
         30s,
         "longer than 102400 bytes"},
        {"slow answer", {200, kFirmwareAnswer, true, 60s}, 300ms, "no complete answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LocalHttpServer server(c.answer);
        UpdateClientSettings settings = settingsFor(server.url("/api/"));
        // This overwrites the total time-out that settingsFor gives.
        settings.totalTimeout = c.totalTimeout;

        const UpdateInfo info = QueryUpdate("KEY", 0x0104, true, settings);

        // The request went out, so this is not an unreachable service.
        EXPECT_EQ(info, UpdateInfo{});
        EXPECT_THAT(log.updateLines(), ElementsAre(HasSubstr(c.logged)));
    }
}

TEST_F(QueryUpdateTest, AStopRequestEndsAWaitingQuery) {
    // The server would answer after a minute, the time-out is longer still: only the stop
    // request can end the query.
    LogCapture log;
    // Destroying the server at the end of the test cuts its 60 s delay short, so the test does not
    // wait for it.
    LocalHttpServer server(ScriptedAnswer{200, kFirmwareAnswer, true, 60s});
    std::stop_source stop;
    UpdateClientSettings settings = settingsFor(server.url("/api/"));
    settings.totalTimeout = 120s;
    settings.stop = stop.get_token();
    // Declared after `stop`, so it is joined before `stop` is destroyed, which matters because the
    // lambda holds `stop` by reference. The stop request comes 100 ms in, while the server still
    // holds its answer.
    std::jthread asker([&] { std::this_thread::sleep_for(100ms); stop.request_stop(); });

    const UpdateInfo info = QueryUpdate("KEY", 0x0104, true, settings);

    EXPECT_EQ(info, UpdateInfo{});
    EXPECT_THAT(log.updateLines(), ElementsAre(HasSubstr("was stopped")));
}

TEST_F(QueryUpdateTest, PostsTheFormWithItsZeroByteAndTheServiceHeaders) {
    struct Case {
        std::string appKey;
        int32_t version;
        bool hexadecimal;
        std::string form;
        const char* contentLength;
    };
    // Content-Length is the form plus one zero byte. For example, "app_key=NULL&version=0" has 22
    // characters, which gives 23. A hexadecimal 0x0104 is written as "104" without leading zeros.
    const std::vector<Case> cases = {
        {"NULL", 0, true, "app_key=NULL&version=0", "23"},
        {"BRENTA_1_QX20M41B_KB_1", 0x0104, true, "app_key=BRENTA_1_QX20M41B_KB_1&version=104",
         "43"},
        {"BRENTA_0_ALL_AP_1", 2302, false, "app_key=BRENTA_0_ALL_AP_1&version=2302", "39"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        LocalHttpServer server(ScriptedAnswer{200, kFirmwareAnswer});

        QueryUpdate(c.appKey, c.version, c.hexadecimal, settingsFor(server.url("/api/")));

        const std::vector<ReceivedRequest> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        const ReceivedRequest& request = requests.front();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/api/updates");
        // The body must end in exactly one '\0' after the form, and that byte is counted in
        // Content-Length.
        EXPECT_EQ(request.body, c.form + std::string(1, '\0'));
        EXPECT_THAT(request.header("Content-Length"), ElementsAre(c.contentLength));
        EXPECT_THAT(request.header("Content-Type"),
                    ElementsAre("application/x-www-form-urlencoded"));
        EXPECT_THAT(request.header("Accept"), ElementsAre("application/prs.Brenta.v1+json"));
        EXPECT_THAT(request.header("User-Agent"), ElementsAre(StartsWith("Korvane/")));
    }
}

TEST_F(QueryUpdateTest, ARequestThatCannotBeSentIsNoLinkServer) {
    // Declared outside the loop, so its port stays bound and refusing for every base URL tried.
    RefusingPort refusing;
    // One URL cannot be connected to and one has a scheme the client does not send. Both are
    // expected to give a record whose name is kNoLinkServer, whose state is kStateNotSet, and one
    // log line.
    const std::vector<std::string> baseUrls = {
        refusing.url("/api/"),
        "ftp://127.0.0.1/api/",
    };
    for (const auto& baseUrl : baseUrls) {
        SCOPED_TRACE(baseUrl);
        LogCapture log;

        const UpdateInfo info = QueryUpdate("KEY", 0x0104, true, settingsFor(baseUrl));

        UpdateInfo expected;
        expected.name = kNoLinkServer;
        EXPECT_EQ(info, expected);
        EXPECT_EQ(info.state, kStateNotSet);
        EXPECT_EQ(log.updateLines().size(), 1u);
    }
}

TEST_F(QueryUpdateTest, GoesThroughTheProxyTheEnvironmentNames) {
    // The server plays the proxy, so it is the only place the request can reach.
    LocalHttpServer proxy(ScriptedAnswer{200, kFirmwareAnswer});
    const ScopedEnvironment httpProxy("http_proxy", proxy.url().c_str());
    const ScopedEnvironment noProxy("no_proxy", nullptr);
    const ScopedEnvironment noProxyUpper("NO_PROXY", nullptr);

    const UpdateInfo info =
        QueryUpdate("KEY", 0x0104, true, settingsFor("http://update.korvane.invalid/api/"));

    EXPECT_EQ(info.offeredText, "V0105");
    const std::vector<ReceivedRequest> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1u);
    // A proxy is asked for the whole URL.
    EXPECT_EQ(requests.front().target, "http://update.korvane.invalid/api/updates");
}

TEST_F(QueryUpdateTest, QueriesFromSeveralThreadsAtOnce) {
    LocalHttpServer server(ScriptedAnswer{200, kFirmwareAnswer});
    const UpdateClientSettings settings = settingsFor(server.url("/api/"));
    std::vector<UpdateInfo> results(4);
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < results.size(); ++i) {
        workers.emplace_back([&, i] {
            // Each thread writes only its own element of results. The shared settings are
            // read-only.
            results[i] = QueryUpdate("KEY", static_cast<int32_t>(0x0104 + i), true, settings);
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }

    EXPECT_EQ(results[0].state, kStateNewer);
    // Thread i reports 0x0104 + i as installed, so thread 3 shows "V0107".
    EXPECT_EQ(results[1].state, kStateCurrent);  // 0x0105 is installed
    EXPECT_EQ(results[3].installedText, "V0107");
    // The server takes one connection at a time, yet all four queries are answered and recorded.
    EXPECT_EQ(server.requests().size(), results.size());
}

// A plain TEST with no fixture, so no_proxy is left as the environment has it.
TEST(QueryUpdateDisabled, StaysOffTheNetwork) {
    if (updateCheckEnabled()) {
        GTEST_SKIP() << "this build asks the update service";
    }
    LogCapture log;
    LocalHttpServer server(ScriptedAnswer{200, kFirmwareAnswer});

    const UpdateInfo info = QueryUpdate("KEY", 0x0104, true, settingsFor(server.url("/api/")));

    EXPECT_EQ(info, UpdateInfo{});
    EXPECT_THAT(log.updateLines(), ElementsAre(HasSubstr("update check disabled in this build")));
    // No request reached the server, so the disabled build never opened a connection.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace korvane::update
