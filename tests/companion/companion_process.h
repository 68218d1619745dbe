// korvane-audio run as a child process by a test, its standard error kept in a file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane::companion::test {

class CompanionProcess {
  public:
    CompanionProcess(const std::vector<std::string>& arguments,
                     const std::filesystem::path& stderrFile);
    // Ends a process that still runs (SIGKILL) and reaps it.
    ~CompanionProcess();
    CompanionProcess(const CompanionProcess&) = delete;
    CompanionProcess& operator=(const CompanionProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The exit code once it ended by itself within `timeout`; nullopt if it still runs (or was
    // ended by a signal: then -signal).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    bool signal(int number);
    std::string errors() const;
    // Waits until its standard error holds `text`.
    bool waitForError(const std::string& text, std::chrono::milliseconds timeout) const;

    static std::string binary();

  private:
    pid_t pid_ = -1;
    std::optional<int> exit_;
    std::filesystem::path stderrFile_;
};

}  // namespace korvane::companion::test
