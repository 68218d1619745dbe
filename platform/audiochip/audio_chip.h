// The headset's audio chip as its control library presents it: endpoints per flow
// (playback, recording) and named properties read and written on an endpoint.
//
// Backends: simulated (sim_audio_chip.h: properties in memory, for tests and demo mode) and
// Linux (alsa_audio_chip.h: the headset's sound card through its ALSA mixer; what the mixer
// has no control for is reported as unsupported, so the callers' fallbacks apply).
//
// Calls may come from the driving thread and a worker at once; backends serialise them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::audiochip {

enum class Flow : int { Playback = 0, Recording = 1 };

// Endpoint types the endpoint choice looks at.
inline constexpr std::uint32_t kEndpointSpeakers = 1;
inline constexpr std::uint32_t kEndpointMicrophone = 2;
inline constexpr std::uint32_t kEndpointHeadphones = 4;
inline constexpr std::uint32_t kEndpointDigital = 7;
inline constexpr std::uint32_t kEndpointHeadset = 12;

// The 16-byte endpoint record: four 32-bit words.
struct Endpoint {
    std::uint32_t handle = 0;
    std::uint32_t type = 0;
    std::uint32_t third = 0;
    std::uint32_t active = 0;  // 1 = active

    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

enum class PropertyOp : int { Read = 0, Write = 1 };

// Result codes of the calls: 0 success, anything else a failure.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
// The backend has no such property on this system (a failure too).
inline constexpr int kUnsupported = 2;
// No endpoint with that handle, or a bad flow or index.
inline constexpr int kNoEndpoint = 3;

// The value buffer of a property call. A read fills `text` (decimal text as the chip gives it;
// a list for "GetSupportFeature"); a write sends the first four bytes: an integer, or a float
// for the scalar volumes.
struct PropertyValue {
    enum class Kind { Integer, Float };
    Kind kind = Kind::Integer;
    std::int32_t integer = 0;
    float scalar = 0.0F;
    std::string text;

    static PropertyValue ofInteger(std::int32_t v) { return {Kind::Integer, v, 0.0F, {}}; }
    static PropertyValue ofFloat(float v) { return {Kind::Float, 0, v, {}}; }
};

// The parameter buffer: the channel word (-1 master, 0 the monitoring channel) or the
// surround words; empty for none.
using PropertyParameters = std::vector<std::int32_t>;

class AudioChipLibrary {
  public:
    virtual ~AudioChipLibrary() = default;

    // 0 on success.
    virtual int ConfLibInit() = 0;
    // Builds the endpoint list (again): endpoints may have come or gone.
    virtual void CreateDeviceList() = 0;
    virtual int GetDeviceCount(Flow flow, std::uint32_t& count) = 0;
    virtual int GetDeviceById(Flow flow, std::uint32_t index, Endpoint& record) = 0;
    // Operation Read fills value.text; Write sends value.integer or value.scalar.
    // `parameters` may be null.
    virtual int PropertyControl(const Endpoint& endpoint, std::string_view property,
                                PropertyValue& value, const PropertyParameters* parameters,
                                PropertyOp op) = 0;
};

// What the headset knows of the chip after the endpoint choice.
struct ChosenEndpoints {
    std::optional<Endpoint> playback;
    std::optional<Endpoint> recording;
    // Items 0, 4 and 6 of each endpoint's "GetSupportFeature" list (zeros when unread).
    std::array<std::uint32_t, 3> playbackFeatures{};
    std::array<std::uint32_t, 3> recordingFeatures{};
};

// Feature bit of word 0: the voice changer is present.
inline constexpr std::uint32_t kFeatureMagicVoice = 0x20000;

}  // namespace korvane::audiochip
