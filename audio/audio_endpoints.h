// Reaching the headset's audio chip: the endpoint choice, the feature words, and typed
// property calls with the parameter words each property needs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audiochip/audio_chip.h"

namespace korvane::audio {

using audiochip::AudioChipLibrary;
using audiochip::ChosenEndpoints;
using audiochip::Endpoint;

// ConfLibInit (a failure is logged and work goes on), then ChooseEndpoints.
ChosenEndpoints AttachAudioChip(AudioChipLibrary& chip);

// CreateDeviceList; then, only when there is a playback endpoint at all: the playback
// endpoint is the first active one of type 1, else 12, else 7, else 4; the recording endpoint
// the first of type 2; and "GetSupportFeature" is read for each endpoint chosen.
ChosenEndpoints ChooseEndpoints(AudioChipLibrary& chip);

// Items 0, 4 and 6 of a "GetSupportFeature" list; nullopt with fewer than 7 items. An item
// that is not a number counts as 0.
std::optional<std::array<std::uint32_t, 3>> ParseSupportFeature(std::string_view list);

// Reads "GetSupportFeature" into `words`; on a failed read or a short list `words` is left
// alone and "UpdateAPOAvailable failed!" is logged.
bool ReadSupportFeature(AudioChipLibrary& chip, const Endpoint& endpoint,
                        std::array<std::uint32_t, 3>& words);

// The parameter words a property is called with: the master channel (-1) for the volume,
// channel 0 for the monitoring volume, 4, -1, 0 for the surround effect; none for the rest.
audiochip::PropertyParameters ParametersFor(std::string_view property);

// The property's text parsed as a decimal number; nullopt when the read fails or the text
// holds no number.
std::optional<double> ReadNumber(AudioChipLibrary& chip, const Endpoint& endpoint,
                                 std::string_view property);
// The raw text of a read; nullopt when the read fails.
std::optional<std::string> ReadText(AudioChipLibrary& chip, const Endpoint& endpoint,
                                    std::string_view property);
// Writes with ParametersFor(property); the chip's result code (0 = success).
int WriteInteger(AudioChipLibrary& chip, const Endpoint& endpoint, std::string_view property,
                 std::int32_t value);
int WriteFloat(AudioChipLibrary& chip, const Endpoint& endpoint, std::string_view property,
               float value);

// Parses a decimal number at the start of `text` (spaces before it are skipped).
std::optional<double> ParseDecimal(std::string_view text);

// A 0…1 scalar volume as the 0–100 level the settings show: truncated, but a level written
// as level / 100 reads back as the same level (0.29F is 0.28999…). Kept within 0–100.
int LevelFromScalar(double scalar);
float ScalarFromLevel(int level);

}  // namespace korvane::audio
