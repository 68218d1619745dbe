// The audio chip on Linux: the headset's USB sound card through its ALSA mixer.
//
// The microphone is the card's capture element ("Mic", else "Capture"); microphone
// monitoring is the playback "Mic" element (the card mixes the microphone into the
// headphones). Only these have a mixer control: every other chip property (equaliser,
// voice changer, surround, noise reduction) answers kUnsupported, so the callers keep the
// profile's values. docs/audio-chip.md has the whole mapping.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audiochip/alsa_mixer.h"
#include "platform/audiochip/audio_chip.h"

namespace korvane::audiochip {

class AlsaAudioChip : public AudioChipLibrary {
  public:
    static constexpr std::uint32_t kPlaybackHandle = 1;
    static constexpr std::uint32_t kRecordingHandle = 2;
    // "GetSupportFeature": seven items, none with the voice-changer bit.
    static constexpr const char* kSupportFeature = "0,0,0,0,0,0,0";

    // The card of the USB device vendorId:productId, reached through `mixer`.
    AlsaAudioChip(std::unique_ptr<Mixer> mixer, std::uint16_t vendorId, std::uint16_t productId);

    int ConfLibInit() override;
    // Looks the card up again (it may have been plugged in or out since).
    void CreateDeviceList() override;
    int GetDeviceCount(Flow flow, std::uint32_t& count) override;
    int GetDeviceById(Flow flow, std::uint32_t index, Endpoint& record) override;
    int PropertyControl(const Endpoint& endpoint, std::string_view property,
                        PropertyValue& value, const PropertyParameters* parameters,
                        PropertyOp op) override;

    // Raw volume ↔ the 0…1 scalar the chip's callers use (rounded to the nearest step,
    // clamped to the range). An empty range (max <= min) maps everything to min and 0.
    static long ScalarToRaw(float scalar, const VolumeRange& range);
    static float RawToScalar(long raw, const VolumeRange& range);

  private:
    // One mixer element as a chip control: what it has was learnt when the list was built.
    struct Control {
        std::string element;
        MixerDirection direction = MixerDirection::Capture;
        bool hasSwitch = false;
        std::optional<VolumeRange> range;
    };
    // What a property does with its control.
    enum class Use { Mute, Scalar, Raw, Max, Min, Step };

    std::optional<Control> probe(const std::vector<std::string>& elements,
                                 MixerDirection direction);
    int controlProperty(const std::optional<Control>& control, Use use, PropertyValue& value,
                        PropertyOp op);

    std::mutex mutex_;
    std::unique_ptr<Mixer> mixer_;
    std::uint16_t vendorId_;
    std::uint16_t productId_;
    std::optional<SoundCard> card_;
    std::optional<Endpoint> playback_;
    std::optional<Endpoint> recording_;
    std::optional<Control> microphone_;
    std::optional<Control> monitoring_;
};

}  // namespace korvane::audiochip
