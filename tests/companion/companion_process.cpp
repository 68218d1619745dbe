/*
 * Runs korvane-audio as a child with posix_spawn. Standard error goes to a truncated file and
 * standard input comes from /dev/null. The child inherits this process's environment, and with it
 * the session bus address. The exit status is polled without blocking and cached in exit_; once it
 * is set, signal() refuses, and the destructor skips the SIGKILL and reap. errors() and
 * waitForError reread the whole file on each call.
 */
#include "tests/companion/companion_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace korvane::companion::test {

// The KORVANE_AUDIO_BINARY environment variable wins over the path compiled into the test.
std::string CompanionProcess::binary() {
    if (const char* path = std::getenv("KORVANE_AUDIO_BINARY")) {
        return path;
    }
    return KORVANE_AUDIO_BINARY;
}

// argv points into the strings of `all`, which must outlive the posix_spawn call. A spawn error
// leaves pid_ at -1, so started() is false and every other method does nothing.
CompanionProcess::CompanionProcess(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& stderrFile)
    : stderrFile_(stderrFile) {
    std::vector<std::string> all{binary()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

CompanionProcess::~CompanionProcess() {
    if (pid_ > 0 && !exit_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

// A death by signal is stored as -signal. The result is nullopt while the child runs, on timeout,
// or if waitpid fails. Once cached, later calls return the stored status at once.
std::optional<int> CompanionProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0 && !exit_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > end) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit_;
}

// It refuses once the exit is known, because after the reap the pid may belong to another process.
bool CompanionProcess::signal(int number) {
    return pid_ > 0 && !exit_ && ::kill(pid_, number) == 0;
}

std::string CompanionProcess::errors() const {
    std::ifstream in(stderrFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool CompanionProcess::waitForError(const std::string& text,
                                    std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (errors().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace korvane::companion::test
