// A secondary window for tests of window logic: records how its run ended and the caption
// buttons' commands.
#pragma once

#include <string>
#include <vector>

#include "ui/secondary_window.h"

namespace korvane::testing {

class RecordingWindow : public ui::SecondaryWindow {
  public:
    void end(int result) override { results.push_back(result); }
    void minimise() override { calls.push_back("minimise"); }
    void maximise() override { calls.push_back("maximise"); }
    void restore() override { calls.push_back("restore"); }
    // The last result, -1 while the run has not ended.
    int ended() const { return results.empty() ? -1 : results.back(); }
    std::vector<int> results;
    std::vector<std::string> calls;
};

}  // namespace korvane::testing
