// The window's control link end to end: the window's ControlService (QtDBus) answering
// korvanectl's client (libdbus), each test case on a session bus of its own. The client
// call blocks, so it runs on another thread while this thread serves the event loop.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_paths.h"
#include "app/control_service.h"
#include "app/single_instance.h"
#include "platform/ipc/control_client.h"
#include "platform/ipc/instance_socket.h"
#include "tests/platform/ipc/scoped_environment.h"

namespace korvane::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ipc::LinkStatus;
using ipc::Reply;

// QtDBus needs an application object; nothing here needs a display.
class CoreApplicationEnvironment : public ::testing::Environment {
  public:
    // One application object serves every test in the binary: it is created before the first test
    // and destroyed after the last.
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    // argc and argv are members because QCoreApplication keeps referring to them for as long as it
    // lives.
    int argc_ = 1;
    char name_[24] = "korvane_control_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

// Registered during static initialisation; gtest owns the environment object and runs it before
// any test.
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment);

struct CallResult {
    // Failed is the default, so a result the client thread never filled in reads as a failure.
    LinkStatus status = LinkStatus::Failed;
    Reply reply;
    std::string error;
};

// Calls the window from another thread while this thread runs the event loop that
// delivers the call to the service.
CallResult callWhileServing(const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeout = 10s) {
    CallResult result;
    QEventLoop loop;
    // The client thread writes only into result; the quit is queued onto the loop's thread, so the
    // loop ends only after callWindow has returned.
    std::jthread client([&] {
        result.status = ipc::callWindow(arguments, result.reply, timeout, &result.error);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The fallback fires 20 s past the client's own timeout, ending the loop even if the client
    // hangs; join below still waits for the thread.
    QTimer::singleShot(timeout + 20s, &loop, &QEventLoop::quit);  // never hang the suite
    loop.exec();
    // Joining before returning makes sure the thread has finished writing result before it is
    // read.
    client.join();
    return result;
}

class ControlLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        // Both checks stop the test case early, without a confusing failure later, when no session
        // bus is available.
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
            << "these tests need a session bus: ctest runs them under dbus-run-session";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
};

TEST_F(ControlLinkTest, TheWindowRunsTheCommandOnItsMainThreadAndAnswers) {
    std::vector<std::vector<std::string>> seen;
    std::thread::id handlerThread;
    ControlService service([&](const std::vector<std::string>& arguments) {
        seen.push_back(arguments);
        // The handler records its thread so the test can prove calls are dispatched to the thread
        // running the event loop.
        handlerThread = std::this_thread::get_id();
        return Reply{3, "stage 2: 1600 dpi\n", "warning: mouse asleep\n"};
    });
    ASSERT_TRUE(service.start());
    EXPECT_TRUE(service.started());

    const CallResult call = callWhileServing({"--simulate=mouse", "dpi", "set", "2", "1600"});
    ASSERT_EQ(call.status, LinkStatus::Answered) << call.error;
    EXPECT_EQ(call.reply.exitCode, 3);
    EXPECT_EQ(call.reply.output, "stage 2: 1600 dpi\n");
    EXPECT_EQ(call.reply.errors, "warning: mouse asleep\n");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{"--simulate=mouse", "dpi", "set", "2", "1600"}));
    // callWhileServing runs the event loop on this thread, so a handler that ran here ran on the
    // main thread.
    EXPECT_EQ(handlerThread, std::this_thread::get_id()) << "the main thread";

    // One after another, with no arguments at all too.
    const CallResult empty = callWhileServing({});
    ASSERT_EQ(empty.status, LinkStatus::Answered) << empty.error;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].empty());
}

TEST_F(ControlLinkTest, ArgumentsWithSpacesAndUtf8TextSurvive) {
    // Each argument checks something the transport must keep byte for byte: an empty string,
    // surrounding spaces, newline and tab, shell metacharacters and multi-byte UTF-8.
    const std::vector<std::string> arguments = {"profile",
                                                "rename",
                                                "My Profile 1",
                                                "配置 三代 ü ✓ 🎮",
                                                "",
                                                "  lead and trail  ",
                                                "line\nbreak",
                                                "tab\tand \"quotes\" 'single' \\ $HOME *"};
    std::vector<std::string> seen;
    ControlService service([&](const std::vector<std::string>& received) {
        seen = received;
        std::string echoed;
        for (const std::string& argument : received) {
            // Brackets around each argument make the empty one and leading or trailing spaces
            // visible in the echoed output.
            echoed += "[" + argument + "]";
        }
        return Reply{0, echoed, "已保存 ✓"};
    });
    ASSERT_TRUE(service.start());
    const CallResult call = callWhileServing(arguments);
    ASSERT_EQ(call.status, LinkStatus::Answered) << call.error;
    EXPECT_EQ(seen, arguments);
    std::string expected;
    for (const std::string& argument : arguments) {
        expected += "[" + argument + "]";
    }
    EXPECT_EQ(call.reply.output, expected);
    EXPECT_EQ(call.reply.errors, "已保存 ✓");
}

TEST_F(ControlLinkTest, LongOutputAndAnyExitCodeComeBack) {
    // A 300000-byte answer checks that long output comes back whole, compared by size and by
    // content.
    const std::string longOutput(300000, 'x');
    int nextCode = 0;
    ControlService service([&](const std::vector<std::string>&) {
        return Reply{nextCode, longOutput, ""};
    });
    ASSERT_TRUE(service.start());
    // 255 and -1 show that exit codes come back unchanged, neither clipped to a byte nor taken as
    // a failure of the call.
    for (const int code : {0, 1, 2, 64, 255, -1}) {
        nextCode = code;
        const CallResult call = callWhileServing({"dump"});
        ASSERT_EQ(call.status, LinkStatus::Answered) << call.error;
        EXPECT_EQ(call.reply.exitCode, code);
        EXPECT_EQ(call.reply.output.size(), longOutput.size());
        EXPECT_EQ(call.reply.output, longOutput);
        EXPECT_EQ(call.reply.errors, "");
    }
}

TEST_F(ControlLinkTest, ACommandThatThrowsFailsTheCall) {
    ControlService service(
        [](const std::vector<std::string>&) -> Reply { throw std::runtime_error("disk full"); });
    ASSERT_TRUE(service.start());
    const CallResult call = callWhileServing({"profile", "save"});
    EXPECT_EQ(call.status, LinkStatus::Failed);
    EXPECT_NE(call.error.find("disk full"), std::string::npos) << call.error;

    // Called directly (not over the bus), the failure is an exit code.
    int exitCode = 0;
    QString output;
    QString errors;
    // Called directly, Run turns the exception into exit code 70 with the message in errors
    // instead of failing.
    service.Run({"profile", "save"}, exitCode, output, errors);
    EXPECT_EQ(exitCode, 70);
    EXPECT_TRUE(errors.contains("disk full"));
}

TEST_F(ControlLinkTest, AWindowWithoutACommandRunnerFailsTheCall) {
    // A service without a runner still takes the name, but every call fails with a message saying
    // it cannot run commands.
    ControlService service(nullptr);
    ASSERT_TRUE(service.start());
    const CallResult call = callWhileServing({"list"});
    EXPECT_EQ(call.status, LinkStatus::Failed);
    EXPECT_NE(call.error.find("cannot run commands"), std::string::npos) << call.error;
}

TEST_F(ControlLinkTest, ASlowCommandFailsAtTheTimeoutAndTheLinkStaysUsable) {
    // The promise releases the first handler only once the client has timed out, so the late
    // answer surely arrives after the client stopped waiting.
    std::promise<void> clientGaveUp;
    std::shared_future<void> gaveUp = clientGaveUp.get_future().share();
    int calls = 0;
    ControlService service([&](const std::vector<std::string>&) {
        // Only the first call blocks; later calls answer at once.
        if (++calls == 1) {
            // Holds the answer until the client has stopped waiting for it.
            gaveUp.wait_for(20s);
        }
        return Reply{0, "late", ""};
    });
    ASSERT_TRUE(service.start());

    CallResult slow;
    QEventLoop loop;
    std::jthread client([&] {
        slow.status = ipc::callWindow({"list"}, slow.reply, 300ms, &slow.error);
        // While the handler blocks on gaveUp, the main thread is inside it and not serving the
        // loop; the queued quit runs once the handler returns.
        clientGaveUp.set_value();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Fallback so the test ends even if the client never returns.
    QTimer::singleShot(30s, &loop, &QEventLoop::quit);
    loop.exec();
    client.join();
    EXPECT_EQ(slow.status, LinkStatus::Failed);
    EXPECT_NE(slow.error.find("did not answer within 300 ms"), std::string::npos) << slow.error;

    // A second call answering normally shows the discarded late answer left the link usable.
    const CallResult next = callWhileServing({"list"});
    ASSERT_EQ(next.status, LinkStatus::Answered) << next.error;
    EXPECT_EQ(next.reply.output, "late");
}

TEST_F(ControlLinkTest, ASecondWindowCannotTakeTheName) {
    // Held in a unique_ptr so the first window can be destroyed in the middle of the test, freeing
    // the name.
    auto first = std::make_unique<ControlService>([](const std::vector<std::string>&) {
        return Reply{0, "first", ""};
    });
    ASSERT_TRUE(first->start());

    // Another service of this program, on the same connection.
    ControlService sameConnection([](const std::vector<std::string>&) {
        return Reply{0, "same connection", ""};
    });
    // A second service on the same connection cannot register the name the first already holds.
    EXPECT_FALSE(sameConnection.start());
    EXPECT_FALSE(sameConnection.started());

    // Another program: a connection of its own.
    const QString otherName = QStringLiteral("korvane-second-window");
    {
        // A connection of its own, named otherName, stands for another running program.
        ControlService second(
            [](const std::vector<std::string>&) {
                return Reply{0, "second", ""};
            },
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, otherName));
        EXPECT_FALSE(second.start());
        const CallResult call = callWhileServing({"who"});
        ASSERT_EQ(call.status, LinkStatus::Answered) << call.error;
        EXPECT_EQ(call.reply.output, "first") << "the first window still answers";

        // Once the first window is gone, the name is free again.
        first.reset();
        // With the first service destroyed nothing answers, so the client reports NoWindow before
        // the second service starts.
        EXPECT_EQ(callWhileServing({"who"}).status, LinkStatus::NoWindow);
        ASSERT_TRUE(second.start());
        const CallResult again = callWhileServing({"who"});
        ASSERT_EQ(again.status, LinkStatus::Answered) << again.error;
        EXPECT_EQ(again.reply.output, "second");
    }
    // With the second service out of scope and its connection closed, no window answers at all.
    QDBusConnection::disconnectFromBus(otherName);
    EXPECT_EQ(callWhileServing({"who"}).status, LinkStatus::NoWindow);
}

TEST_F(ControlLinkTest, WithoutABusTheServiceDoesNotStartAndTheProgramRunsOn) {
    const QString name = QStringLiteral("korvane-no-bus");
    {
        // The address points at a socket that does not exist, so the connection never comes up;
        // start must just return false without throwing.
        ControlService service([](const std::vector<std::string>&) { return Reply{}; },
                               QDBusConnection::connectToBus(
                                   QStringLiteral("unix:path=/nonexistent/korvane-bus"), name));
        EXPECT_FALSE(service.start());
        EXPECT_FALSE(service.started());
    }
    // Removes the named, never-connected connection so later tests do not see it.
    QDBusConnection::disconnectFromBus(name);
}

// The window's single-instance socket and the one korvanectl looks at are one path.
TEST(InstanceSocketOfTheWindow, IsTheOneTheClientLooksFor) {
    // The process id in the folder name keeps concurrent test runs from sharing a folder.
    const fs::path dir =
        fs::temp_directory_path() / ("korvane-control-instance-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // XDG_RUNTIME_DIR points at the test folder for this scope only and is restored when the
        // guard goes.
        ipc::test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.string());
        const fs::path path = ipc::instanceSocketPath(kWindowTitle);
        EXPECT_EQ(SingleInstance::defaultSocketPath().toStdString(), path.string());
        EXPECT_EQ(path.parent_path(), runtimeFolder());
        // Nothing listens on the path before the window starts.
        EXPECT_FALSE(ipc::instanceListening(path));

        bool raised = false;
        SingleInstance window(SingleInstance::defaultSocketPath());
        ASSERT_TRUE(window.listen([&] { raised = true; }));
        EXPECT_TRUE(ipc::instanceListening(path));
        // Processing events lets any connection made by the check reach the window; raised staying
        // false shows instanceListening only probes.
        QCoreApplication::processEvents();
        EXPECT_FALSE(raised) << "looking does not ask the window to come to the front";
    }
    {
        // With the variable unset, the socket path still sits in runtimeFolder().
        ipc::test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(ipc::instanceSocketPath(kWindowTitle).parent_path(), runtimeFolder());
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korvane::app
