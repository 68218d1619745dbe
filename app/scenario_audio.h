// The scenario commands of the simulated sound card (docs/scenarios.md):
//   audio-fail PROPERTY [CODE|unsupported]   the property's next calls fail
//   audio-clear                              forget the calls so far
//   expect-audio-writes P=V ...              the property writes since the last clear, in order
//   expect-audio playback|recording PROPERTY VALUE
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvane::audiochip {
class SimAudioChip;
}

namespace korvane::app {

// Whether `command` is one of these, with the number of words it takes.
bool isAudioCommand(const std::string& command, std::size_t words);
// Runs one; false with *reason when it failed or there is no simulated sound card.
bool runAudioCommand(audiochip::SimAudioChip* chip, const std::vector<std::string>& words,
                     std::string* reason);

}  // namespace korvane::app
