#include "platform/ipc/instance_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace korvane::ipc {

std::filesystem::path instanceSocketPath(std::string_view windowTitle) {
    std::filesystem::path folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') {
        folder = runtime;
    } else {
        std::error_code error;
        folder = std::filesystem::temp_directory_path(error);
        if (error) {
            folder = "/tmp";
        }
    }
    // The user's id in the name keeps users apart where the folder is shared.
    return folder / (std::string(windowTitle) + "-" + std::to_string(::getuid()) + ".sock");
}

bool instanceListening(const std::filesystem::path& socketPath) {
    const std::string& native = socketPath.native();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.empty() || native.size() >= sizeof address.sun_path) {
        return false;  // no listener can have bound such a path
    }
    std::memcpy(address.sun_path, native.data(), native.size());

    // Non-blocking: a listener whose queue is full must not hold us up.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    int result = 0;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    const int reason = result == 0 ? 0 : errno;
    ::close(fd);
    // EAGAIN: the socket is bound and listening, its queue is full.
    return result == 0 || reason == EAGAIN || reason == EINPROGRESS || reason == EISCONN;
}

}  // namespace korvane::ipc
