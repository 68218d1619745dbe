// What the command files share besides cli/commands.h: JSON output, the two kinds of error and
// finding the device a command acts on.
#pragma once

#include <json/value.h>

#include <string>

#include "cli/commands.h"
#include "cli/control_target.h"

namespace korvane::cli {

std::string jsonText(const Json::Value& value);
// Exit 2 and "korvanectl: TEXT" on stderr.
Output usageError(const std::string& text);
// Exit 1 and "korvanectl: TEXT" on stderr.
Output deviceError(const std::string& text);
// The first connected device of the family `name` (mouse, keyboard, pad, headset) that answers;
// nullptr with `error` set otherwise.
devices::CKorvaneUSBDevice* deviceFor(ControlTarget& target, const std::string& name, Output& error);

}  // namespace korvane::cli
