// The window's control link seen from korvanectl's side, without the window: no bus, no
// window, a name owner that never answers, arguments that cannot travel. The answering
// window is tested with the Qt side in tests/app/control_link_test.cpp.

#include <dbus/dbus.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ipc/control_client.h"
#include "tests/platform/ipc/scoped_environment.h"

namespace korvane::ipc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ScopedEnvironment;

// The session bus dbus-run-session started for this test case.
std::string testBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An unset variable gives an empty string, which SetUp treats as having no test bus.
    return address != nullptr ? address : "";
}

class ControlClientTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(testBusAddress().empty())
            << "these tests need a session bus: ctest runs them under dbus-run-session";
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The folder name carries the process id and the test name, so concurrent runs and
        // different tests never share a folder.
        dir = fs::temp_directory_path() /
              ("korvane-ipc-" + std::to_string(::getpid()) + "-" + info->name());
        // Removing first clears anything left by an earlier run with the same process id and test
        // name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A reply the client must leave alone unless it was answered.
    static Reply untouched() { return Reply{42, "before", "before"}; }
    // All three fields must keep the values from untouched(), which shows that a call that did not
    // get an answer wrote nothing into the reply.
    static void expectUntouched(const Reply& reply) {
        EXPECT_EQ(reply.exitCode, 42);
        EXPECT_EQ(reply.output, "before");
        EXPECT_EQ(reply.errors, "before");
    }

    fs::path dir;
};

// Owns the window's bus name on a connection of its own and never reads its messages,
// like a window that hangs.
class SilentNameOwner {
  public:
    // The name is requested with DBUS_NAME_FLAG_DO_NOT_QUEUE, so if another connection owns it the
    // request fails instead of waiting in line. owned_ becomes true only for the primary owner,
    // and any other error shows up only through owned().
    SilentNameOwner() {
        DBusError error;
        dbus_error_init(&error);
        connection_ = dbus_connection_open_private(testBusAddress().c_str(), &error);
        if (connection_ != nullptr && dbus_bus_register(connection_, &error)) {
            owned_ =
                dbus_bus_request_name(connection_, kControlBusName, DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                      &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        }
        dbus_error_free(&error);
    }
    ~SilentNameOwner() {
        if (connection_ != nullptr) {
            // libdbus requires a private connection to be closed before its last reference is
            // dropped.
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
        }
    }
    SilentNameOwner(const SilentNameOwner&) = delete;
    SilentNameOwner& operator=(const SilentNameOwner&) = delete;

    bool owned() const { return owned_; }

  private:
    DBusConnection* connection_ = nullptr;
    bool owned_ = false;
};

// Counts the entries of /proc/self/fd, the process's open descriptors. The iterator's own
// descriptor is included, but it appears in both counts that are compared, so it cancels out.
size_t openDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST_F(ControlClientTest, WithoutABusAddressThereIsNoBus) {
    // With no address and XDG_RUNTIME_DIR pointing at the empty test folder, no bus is found, and
    // the error is expected to name the missing variable.
    ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment emptyRuntime("XDG_RUNTIME_DIR", dir.string());
    Reply reply = untouched();
    std::string error;
    EXPECT_EQ(callWindow({"list"}, reply, 2s, &error), LinkStatus::NoBus);
    EXPECT_NE(error.find("DBUS_SESSION_BUS_ADDRESS"), std::string::npos) << error;
    expectUntouched(reply);

    ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    // With neither variable set there is no address at all. An address set to the empty string is
    // also treated as no bus, and the reply stays untouched through every call.
    EXPECT_EQ(sessionBusAddress(), "");
    EXPECT_EQ(callWindow({"list"}, reply, 2s, nullptr), LinkStatus::NoBus);
    ScopedEnvironment emptyAddress("DBUS_SESSION_BUS_ADDRESS", "");
    EXPECT_EQ(callWindow({"list"}, reply, 2s, nullptr), LinkStatus::NoBus);
    expectUntouched(reply);
}

TEST_F(ControlClientTest, ABusThatCannotBeReachedIsNoBus) {
    for (const std::string& address :
         {"unix:path=" + (dir / "no-bus-here").string(), std::string("not an address")}) {
        SCOPED_TRACE(address);
        ScopedEnvironment unreachable("DBUS_SESSION_BUS_ADDRESS", address);
        Reply reply = untouched();
        std::string error;
        EXPECT_EQ(callWindow({"list"}, reply, 2s, &error), LinkStatus::NoBus);
        EXPECT_NE(error.find("cannot connect to the D-Bus session bus"), std::string::npos)
            << error;
        expectUntouched(reply);
    }
}

TEST_F(ControlClientTest, ABusWithoutTheWindowIsNoWindow) {
    Reply reply = untouched();
    std::string error;
    // The bus is reachable but nothing owns kControlBusName, so the result is NoWindow and the
    // error names that bus name.
    EXPECT_EQ(callWindow({"dpi", "set", "2", "1600"}, reply, 2s, &error), LinkStatus::NoWindow);
    EXPECT_NE(error.find(kControlBusName), std::string::npos) << error;
    expectUntouched(reply);
}

TEST_F(ControlClientTest, ConnectionsAreClosedAfterEachCall) {
    Reply reply;
    // One call is made before the count is taken, so only the 40 calls after it are measured; a
    // descriptor left open per call would raise the count by 40.
    ASSERT_EQ(callWindow({"list"}, reply, 2s, nullptr), LinkStatus::NoWindow);
    const size_t before = openDescriptors();
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(callWindow({"list"}, reply, 2s, nullptr), LinkStatus::NoWindow);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ControlClientTest, TheUserBusInTheRuntimeFolderIsFoundWithoutAnAddress) {
    const std::string address = testBusAddress();
    const std::string prefix = "unix:path=";
    // The runtime-folder lookup needs a socket path to link to, so a bus address that is not a
    // unix path skips the test.
    if (address.rfind(prefix, 0) != 0) {
        GTEST_SKIP() << "the test bus does not listen on a path: " << address;
    }
    // The socket path runs from after the prefix to the first comma; with no comma find gives npos
    // and substr takes the rest. For example "unix:path=/tmp/b,guid=g" gives "/tmp/b".
    const std::string socket = address.substr(prefix.size(), address.find(',') - prefix.size());
    // The space in the folder name is expected to reach the address escaped as %20.
    const fs::path runtime = dir / "run time";
    fs::create_directories(runtime);
    fs::create_symlink(socket, runtime / "bus");

    ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment userRuntime("XDG_RUNTIME_DIR", runtime.string());
    // With no address variable, the address is built from XDG_RUNTIME_DIR plus "/bus", which here
    // is a symlink to the real test socket.
    EXPECT_EQ(sessionBusAddress(), "unix:path=" + dir.string() + "/run%20time/bus");
    Reply reply;
    std::string error;
    EXPECT_EQ(callWindow({"list"}, reply, 2s, &error), LinkStatus::NoWindow) << error;
}

TEST_F(ControlClientTest, OnlyASocketCountsAsTheUserBus) {
    ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment userRuntime("XDG_RUNTIME_DIR", dir.string());
    // A regular file named bus does not count as the bus. Once the address variable is set it wins
    // over the runtime folder.
    std::ofstream(dir / "bus") << "not a socket";
    EXPECT_EQ(sessionBusAddress(), "");
    ScopedEnvironment someAddress("DBUS_SESSION_BUS_ADDRESS", "unix:path=/somewhere");
    EXPECT_EQ(sessionBusAddress(), "unix:path=/somewhere") << "the address comes first";
}

TEST_F(ControlClientTest, AWindowThatDoesNotAnswerFailsAfterTheTimeout) {
    SilentNameOwner hung;
    ASSERT_TRUE(hung.owned());
    Reply reply = untouched();
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    // The name owner never reads its messages, so the call can only end at its 300 ms timeout; the
    // elapsed time must be at least that, and the reply stays untouched.
    EXPECT_EQ(callWindow({"list"}, reply, 300ms, &error), LinkStatus::Failed);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_NE(error.find("did not answer within 300 ms"), std::string::npos) << error;
    expectUntouched(reply);
}

TEST_F(ControlClientTest, ArgumentsThatAreNotUtf8TextCannotTravel) {
    // The lone byte 0xE9 is not valid UTF-8, and the embedded NUL makes the second argument fail
    // too. Errors count arguments from 1.
    const std::vector<std::string> latin1 = {"profile", "import", "caf\xe9.json"};
    const std::vector<std::string> withNul = {"macro", std::string("a\0b", 3)};
    Reply reply = untouched();
    std::string error;
    // With no window the bad argument is never looked at: NoWindow comes back, so the caller falls
    // back to running the command itself.
    EXPECT_EQ(callWindow(latin1, reply, 2s, &error), LinkStatus::NoWindow)
        << "without a window the caller runs the command itself";

    SilentNameOwner window;
    ASSERT_TRUE(window.owned());
    // Once the name is owned, a bad argument makes the call Failed, and the error names its
    // 1-based position.
    EXPECT_EQ(callWindow(latin1, reply, 2s, &error), LinkStatus::Failed);
    EXPECT_NE(error.find("argument 3 is not UTF-8 text"), std::string::npos) << error;
    EXPECT_EQ(callWindow(withNul, reply, 2s, &error), LinkStatus::Failed);
    EXPECT_NE(error.find("argument 2 is not UTF-8 text"), std::string::npos) << error;
    expectUntouched(reply);
}

TEST(LinkStatusNames, SayWhatHappened) {
    EXPECT_STREQ(toString(LinkStatus::NoBus), "no session bus");
    EXPECT_STREQ(toString(LinkStatus::NoWindow), "no window");
    EXPECT_STREQ(toString(LinkStatus::Answered), "answered");
    EXPECT_STREQ(toString(LinkStatus::Failed), "failed");
}

}  // namespace
}  // namespace korvane::ipc
