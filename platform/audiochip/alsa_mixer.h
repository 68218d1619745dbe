// The headset's sound card as its ALSA mixer shows it: find the card of a USB device, and
// read and set a named simple element's switch and volume in one direction.
//
// Mixer is the seam the Linux audio chip is tested through (a fake in the tests);
// AlsaMixer is the thin libasound implementation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::audiochip {

enum class MixerDirection { Playback, Capture };

struct VolumeRange {
    long min = 0;
    long max = 0;

    friend bool operator==(const VolumeRange&, const VolumeRange&) = default;
};

struct SoundCard {
    int index = -1;       // N of "hw:N"
    std::string id;       // the card's id ("Headset"), empty when unknown
    bool canPlay = false;     // has a playback PCM
    bool canCapture = false;  // has a capture PCM

    friend bool operator==(const SoundCard&, const SoundCard&) = default;
};

// The first card under `procRoot` (the kernel's /proc/asound) whose "cardN/usbid" reads
// "vvvv:pppp" for the given ids; what it can do comes from its "pcmNp"/"pcmNc" entries.
std::optional<SoundCard> FindUsbSoundCard(std::uint16_t vendorId, std::uint16_t productId,
                                          const std::filesystem::path& procRoot = "/proc/asound");

class Mixer {
  public:
    virtual ~Mixer() = default;

    // Finds and opens the card of the USB device (closing one opened before); nullopt when
    // there is none or its mixer cannot be opened.
    virtual std::optional<SoundCard> openUsbCard(std::uint16_t vendorId,
                                                 std::uint16_t productId) = 0;

    // An element without that switch or volume in that direction, or a failed call, gives
    // nullopt / false. Switch on = sound passes (not muted). Set calls change all channels;
    // get calls read the first.
    virtual std::optional<bool> getSwitch(std::string_view element, MixerDirection direction) = 0;
    virtual bool setSwitch(std::string_view element, MixerDirection direction, bool on) = 0;
    virtual std::optional<VolumeRange> getVolumeRange(std::string_view element,
                                                      MixerDirection direction) = 0;
    virtual std::optional<long> getVolume(std::string_view element, MixerDirection direction) = 0;
    virtual bool setVolume(std::string_view element, MixerDirection direction, long value) = 0;
};

class AlsaMixer : public Mixer {
  public:
    explicit AlsaMixer(std::filesystem::path procRoot = "/proc/asound");
    ~AlsaMixer() override;
    AlsaMixer(const AlsaMixer&) = delete;
    AlsaMixer& operator=(const AlsaMixer&) = delete;

    std::optional<SoundCard> openUsbCard(std::uint16_t vendorId, std::uint16_t productId) override;
    std::optional<bool> getSwitch(std::string_view element, MixerDirection direction) override;
    bool setSwitch(std::string_view element, MixerDirection direction, bool on) override;
    std::optional<VolumeRange> getVolumeRange(std::string_view element,
                                              MixerDirection direction) override;
    std::optional<long> getVolume(std::string_view element, MixerDirection direction) override;
    bool setVolume(std::string_view element, MixerDirection direction, long value) override;

  private:
    struct Handle;
    std::filesystem::path procRoot_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace korvane::audiochip
