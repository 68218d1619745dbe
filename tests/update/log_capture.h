// Collects what the update client writes to the program's log while it lives.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/logger.h"

namespace korvane::testing {

class LogCapture {
  public:
    LogCapture() {
        log::setEnabled(true);
        log::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() {
        log::setSink({});
        log::setEnabled(false);
    }

    // The update client's lines (other components, the JSON reader among them, write their own).
    std::vector<std::string> updateLines() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> found;
        for (const auto& line : lines_) {
            if (line.starts_with("update:")) {
                found.push_back(line);
            }
        }
        return found;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace korvane::testing
