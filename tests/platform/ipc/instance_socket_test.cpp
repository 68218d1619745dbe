// Where the window's single-instance socket lies, and telling whether a window listens
// on it, without Qt.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/ipc/instance_socket.h"
#include "tests/platform/ipc/scoped_environment.h"

namespace korvane::ipc {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnvironment;

// The title mixes non-ASCII characters with a space, so the path test shows these are kept as they
// are in the socket file name.
constexpr std::string_view kTitle = "Lumeris三代RGB有线版 Keyboard";

// A unix stream socket bound to a path; listening when asked.
class TestSocket {
  public:
    // The socket file is never unlinked, and ok_ is true only if socket, bind and, when asked,
    // listen all succeeded. The tests print errno when it is false.
    TestSocket(const fs::path& path, bool listening, int backlog = 4) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying at most sizeof sun_path minus one into the zeroed address keeps the path
        // terminated even when it is cut short.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ok_ = fd_ >= 0 &&
              ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
              (!listening || ::listen(fd_, backlog) == 0);
    }
    ~TestSocket() { close(); }
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;

    bool ok() const { return ok_; }
    int fd() const { return fd_; }
    // Closes without removing the path, as a crashed window leaves it.
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            // Setting fd_ to -1 lets the destructor call close again without closing a descriptor
            // twice.
            fd_ = -1;
        }
    }

  private:
    int fd_ = -1;
    bool ok_ = false;
};

class InstanceSocketTest : public testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("korvane-instance-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(InstanceSocketTest, PathIsTheRuntimeFolderTheTitleAndTheUser) {
    // The expected leaf name is title, a dash, the user id and ".sock". An unset or empty
    // XDG_RUNTIME_DIR both fall back to the temporary folder.
    const std::string leaf = std::string(kTitle) + "-" + std::to_string(::getuid()) + ".sock";
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.string());
        EXPECT_EQ(instanceSocketPath(kTitle), dir / leaf);
    }
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(instanceSocketPath(kTitle), fs::temp_directory_path() / leaf);
    }
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
        EXPECT_EQ(instanceSocketPath(kTitle), fs::temp_directory_path() / leaf);
    }
}

TEST_F(InstanceSocketTest, AListeningWindowIsSeen) {
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.string());
    const fs::path path = instanceSocketPath(kTitle);
    // Before any socket exists the path is missing, which counts as no window.
    EXPECT_FALSE(instanceListening(path)) << "nothing there yet";

    TestSocket window(path, true);
    ASSERT_TRUE(window.ok()) << std::strerror(errno);
    EXPECT_TRUE(instanceListening(path));

    // The connection was made and closed at once without a byte sent.
    const int accepted = ::accept4(window.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0) << std::strerror(errno);
    char byte = 0;
    EXPECT_EQ(::read(accepted, &byte, 1), 0);
    ::close(accepted);
}

TEST_F(InstanceSocketTest, ASocketLeftByACrashIsNotAWindow) {
    const fs::path path = dir / "window.sock";
    TestSocket window(path, true);
    ASSERT_TRUE(window.ok()) << std::strerror(errno);
    // After close the socket file remains, but connecting to it is refused, so it must not count
    // as a window.
    window.close();
    ASSERT_TRUE(fs::is_socket(path));
    EXPECT_FALSE(instanceListening(path));
}

TEST_F(InstanceSocketTest, ABoundSocketThatDoesNotListenIsNotAWindow) {
    const fs::path path = dir / "bound.sock";
    // Bound but not listening, so connecting is refused just as for a crashed window.
    TestSocket bound(path, false);
    ASSERT_TRUE(bound.ok()) << std::strerror(errno);
    EXPECT_FALSE(instanceListening(path));
}

TEST_F(InstanceSocketTest, OtherFilesAndImpossiblePathsAreNotAWindow) {
    std::ofstream(dir / "plain") << "not a socket";
    EXPECT_FALSE(instanceListening(dir / "plain"));
    EXPECT_FALSE(instanceListening(dir));
    EXPECT_FALSE(instanceListening(""));
    // The directory plus 200 characters is longer than sun_path, which holds 108 bytes on Linux,
    // so the path cannot even be tried.
    EXPECT_FALSE(instanceListening(dir / std::string(200, 'x')))
        << "longer than a socket address holds";
}

// A window too busy to accept still listens, and asking must not wait for it.
TEST_F(InstanceSocketTest, ABusyWindowIsSeenWithoutWaiting) {
    const fs::path path = dir / "busy.sock";
    // A backlog of 0 with nothing ever accepted lets probe connections pile up. Each of the eight
    // checks must still report a listener.
    TestSocket window(path, true, 0);
    ASSERT_TRUE(window.ok()) << std::strerror(errno);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(instanceListening(path)) << "attempt " << i;
    }
}

}  // namespace
}  // namespace korvane::ipc
