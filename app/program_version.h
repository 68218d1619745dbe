#pragma once

#include "platform/ipc/device_report.h"

// The program's version as the build gives it (project(... VERSION) in CMakeLists.txt);
// the tweak part is 0 when the version has three parts.
#ifndef KORVANE_VERSION_MAJOR
#error "korvane_app defines the version parts"
#endif

namespace korvane::app {

inline constexpr ipc::ProgramVersion kProgramVersion{KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR,
                                                     KORVANE_VERSION_PATCH, KORVANE_VERSION_TWEAK};

}  // namespace korvane::app
