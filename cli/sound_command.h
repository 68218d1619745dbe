// korvanectl's "sound" command: the headset's equaliser, microphone, monitoring and voice
// changer.
#pragma once

#include "cli/commands.h"
#include "cli/control_target.h"

namespace korvane::cli {

Output runSound(const Invocation& invocation, ControlTarget& target);

}  // namespace korvane::cli
