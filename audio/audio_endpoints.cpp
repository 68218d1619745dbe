/*
 * Wraps the audio chip library's device list and property calls. ChooseEndpoints builds the device
 * list and picks a playback and a recording endpoint. It then reads each endpoint's feature words
 * through ReadSupportFeature, which rests on ReadText and ParseSupportFeature. Reads and writes
 * both go through ParametersFor, so a property gets the same parameter words either way. Numeric
 * reads pass through ParseDecimal, and LevelFromScalar and ScalarFromLevel convert between the
 * chip's 0…1 volumes and 0–100 levels.
 */
#include "audio/audio_endpoints.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/log/logger.h"

namespace korvane::audio {

using audiochip::Flow;
using audiochip::kOk;
using audiochip::PropertyOp;
using audiochip::PropertyParameters;
using audiochip::PropertyValue;

// The init result only decides the log line; the endpoint choice runs either way.
ChosenEndpoints AttachAudioChip(AudioChipLibrary& chip) {
    if (chip.ConfLibInit() != kOk) {
        log::debug("ConfLibInit called failed!");
    }
    return ChooseEndpoints(chip);
}

ChosenEndpoints ChooseEndpoints(AudioChipLibrary& chip) {
    ChosenEndpoints chosen;
    chip.CreateDeviceList();
    std::uint32_t playbackCount = 0;
    // A failed count or no playback endpoint returns nothing chosen: the recording side is then
    // not looked at either.
    if (chip.GetDeviceCount(Flow::Playback, playbackCount) != kOk || playbackCount == 0) {
        return chosen;
    }

    std::vector<Endpoint> playback;
    for (std::uint32_t i = 0; i < playbackCount; ++i) {
        Endpoint e;
        // Endpoints the chip will not describe are skipped, not kept as gaps.
        if (chip.GetDeviceById(Flow::Playback, i, e) == kOk) {
            playback.push_back(e);
        }
    }
    // Speakers before a headset before digital out before headphones.
    for (std::uint32_t type : {audiochip::kEndpointSpeakers, audiochip::kEndpointHeadset,
                               audiochip::kEndpointDigital, audiochip::kEndpointHeadphones}) {
        for (const auto& e : playback) {
            if (e.type == type && e.active == 1) {
                chosen.playback = e;
                break;
            }
        }
        if (chosen.playback) {
            break;
        }
    }

    std::uint32_t recordingCount = 0;
    if (chip.GetDeviceCount(Flow::Recording, recordingCount) == kOk) {
        for (std::uint32_t i = 0; i < recordingCount; ++i) {
            Endpoint e;
            // Unlike playback, the first microphone is taken whether it is active or not, and a
            // failed count leaves recording empty.
            if (chip.GetDeviceById(Flow::Recording, i, e) == kOk &&
                e.type == audiochip::kEndpointMicrophone) {
                chosen.recording = e;
                break;
            }
        }
    }

    if (chosen.playback) {
        ReadSupportFeature(chip, *chosen.playback, chosen.playbackFeatures);
    }
    if (chosen.recording) {
        ReadSupportFeature(chip, *chosen.recording, chosen.recordingFeatures);
    }
    return chosen;
}

std::optional<std::array<std::uint32_t, 3>> ParseSupportFeature(std::string_view list) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        // Empty items between commas are kept, so positions stay fixed: "1,,3" gives three items.
        items.push_back(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (items.size() < 7) {
        return std::nullopt;
    }
    // Leading blanks and a 0x prefix are skipped, and from_chars stops at the first character it
    // cannot use: " 0x1F;" gives 31, "abc" gives 0.
    auto word = [](std::string_view item) -> std::uint32_t {
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) {
            item.remove_prefix(1);
        }
        int base = 10;
        if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) {
            item.remove_prefix(2);
            base = 16;
        }
        std::uint32_t value = 0;
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value, base);
        return ec == std::errc{} ? value : 0;
    };
    return std::array<std::uint32_t, 3>{word(items[0]), word(items[4]), word(items[6])};
}

bool ReadSupportFeature(AudioChipLibrary& chip, const Endpoint& endpoint,
                        std::array<std::uint32_t, 3>& words) {
    auto text = ReadText(chip, endpoint, "GetSupportFeature");
    auto parsed = text ? ParseSupportFeature(*text) : std::nullopt;
    if (!parsed) {
        log::debug("UpdateAPOAvailable failed!");
        return false;
    }
    words = *parsed;
    return true;
}

PropertyParameters ParametersFor(std::string_view property) {
    if (property == "VolumeControl" || property == "VolumeScalarControl") {
        return {-1};
    }
    if (property == "AAVolumeControl" || property == "AAVolumeScalarControl") {
        return {0};
    }
    if (property == "VirtualSurroundEffectControl") {
        return {4, -1, 0};
    }
    return {};
}

std::optional<std::string> ReadText(AudioChipLibrary& chip, const Endpoint& endpoint,
                                    std::string_view property) {
    PropertyValue value;
    // An empty parameter list is passed as a null pointer rather than as an empty list.
    const PropertyParameters parameters = ParametersFor(property);
    const int rc = chip.PropertyControl(endpoint, property, value,
                                        parameters.empty() ? nullptr : &parameters,
                                        PropertyOp::Read);
    if (rc != kOk) {
        return std::nullopt;
    }
    return std::move(value.text);
}

std::optional<double> ParseDecimal(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // from_chars takes a minus sign but not a plus, so the plus is stripped here.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double number = 0;
    // Fixed format reads no exponent: "1.5e3" gives 1.5. Text after the number is ignored, so "42
    // dB" gives 42.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number,
                                     std::chars_format::fixed);
    // from_chars accepts inf and nan; isfinite turns them away.
    if (ec != std::errc{} || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

std::optional<double> ReadNumber(AudioChipLibrary& chip, const Endpoint& endpoint,
                                 std::string_view property) {
    auto text = ReadText(chip, endpoint, property);
    return text ? ParseDecimal(*text) : std::nullopt;
}

namespace {

int write(AudioChipLibrary& chip, const Endpoint& endpoint, std::string_view property,
          PropertyValue value) {
    const PropertyParameters parameters = ParametersFor(property);
    return chip.PropertyControl(endpoint, property, value,
                                parameters.empty() ? nullptr : &parameters, PropertyOp::Write);
}

}  // namespace

int WriteInteger(AudioChipLibrary& chip, const Endpoint& endpoint, std::string_view property,
                 std::int32_t value) {
    return write(chip, endpoint, property, PropertyValue::ofInteger(value));
}

int WriteFloat(AudioChipLibrary& chip, const Endpoint& endpoint, std::string_view property,
               float value) {
    return write(chip, endpoint, property, PropertyValue::ofFloat(value));
}

int LevelFromScalar(double scalar) {
    // The tolerance absorbs float rounding only; it is far below one level.
    return std::clamp(static_cast<int>(std::trunc(scalar * 100.0 + 1e-4)), 0, 100);
}

// Level 57 becomes 0.57F, which LevelFromScalar reads back as 57.
float ScalarFromLevel(int level) { return static_cast<float>(level) / 100.0F; }

}  // namespace korvane::audio
