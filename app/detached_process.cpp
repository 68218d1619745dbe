/*
 * Starts a program with a double fork so that it belongs to neither this process nor its waiting.
 * Everything the child needs (argv, folder) is built before fork. A close-on-exec pipe is then
 * made and a child forked, which starts a new session, forks the grandchild and exits at once so
 * the parent can reap it with waitpid. The grandchild changes folder and calls execve; on any
 * failure it writes errno into the pipe. Reading the pipe after the child ends tells the parent
 * whether the exec happened.
 */
#include "app/detached_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace korvane::app {
namespace {

// Writes the raw errno int into the pipe. The result is ignored, as the process _exits right after
// anyway.
void reportErrno(int fd) {
    const int e = errno;
    [[maybe_unused]] ssize_t n = ::write(fd, &e, sizeof e);
}

}  // namespace

bool startDetached(const LaunchCommand& command, std::string* error) {
    auto fail = [error](std::string reason) {
        if (error != nullptr) *error = std::move(reason);
        return false;
    };
    if (command.program.empty()) {
        return fail("no program");
    }
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    const std::string program = command.program.string();
    const std::string folder = command.workingDirectory.string();
    std::vector<std::string> words;
    words.reserve(command.arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    // argv points into `words`, which is complete and not changed again, so the pointers stay
    // valid up to execve in the grandchild.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // The grandchild writes errno here when it cannot run the program; a successful exec
    // closes the pipe.
    int pipe[2];
    // Both ends are close-on-exec, so a successful execve drops the grandchild's write end without
    // a word being written.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return fail(std::string("pipe: ") + std::strerror(errno));
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(pipe[0]);
        ::close(pipe[1]);
        return fail(std::string("fork: ") + std::strerror(e));
    }
    if (child == 0) {
        // Forked twice so that the program is nobody's child here: no zombie, no wait.
        ::close(pipe[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            reportErrno(pipe[1]);
            ::_exit(1);
        }
        if (grandchild == 0) {
            if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
                reportErrno(pipe[1]);
                ::_exit(127);
            }
            ::execve(program.c_str(), argv.data(), environ);
            reportErrno(pipe[1]);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    int status = 0;
    // waitpid is retried on EINTR. The child exits right after its second fork, so this returns
    // quickly.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int childErrno = 0;
    ssize_t got = 0;
    do {
        // The read ends with a full int when the grandchild reported a failure. It returns 0 at
        // end of file once every write end is gone: the parent's is closed, the child's by its
        // exit, the grandchild's by exec.
        got = ::read(pipe[0], &childErrno, sizeof childErrno);
    } while (got < 0 && errno == EINTR);
    ::close(pipe[0]);
    // Only a full errno counts as failure; end of file or a short read means the program started.
    if (got == static_cast<ssize_t>(sizeof childErrno)) {
        return fail(program + ": " + std::strerror(childErrno));
    }
    return true;
}

}  // namespace korvane::app
