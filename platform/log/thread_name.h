// Names the calling thread for ps, top and debuggers ("korvane" for every thread otherwise).
// Linux keeps at most 15 characters; longer names are cut.
#pragma once

namespace korvane::log {

void nameThisThread(const char* name);

}  // namespace korvane::log
