/*
 * Finds a USB device's sound card by scanning the cardN directories under a proc root, and drives
 * that card's ALSA mixer through libasound. FindUsbSoundCard reads each card's usbid, id and pcm
 * entries. openUsbCard uses it to pick the card, then opens, attaches, registers and loads a mixer
 * for "hw:N" and keeps it in handle_. Every get and set call first looks up the named simple
 * element through that handle, so all of them answer nullopt or false until openUsbCard has
 * succeeded, and again after a failed reopen.
 */
#include "platform/audiochip/alsa_mixer.h"

#include <alsa/asoundlib.h>

#include <charconv>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "platform/log/logger.h"

namespace korvane::audiochip {
namespace {

// Gives an empty string when the file cannot be opened or is empty; std::getline drops the
// newline, so a file holding "0c76:1630\n" yields "0c76:1630".
std::string readFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// "0c76:1630" → the two ids.
std::optional<std::pair<std::uint16_t, std::uint16_t>> parseUsbId(std::string_view text) {
    const auto colon = text.find(':');
    // Text without a colon is not an id, and that includes the empty line readFirstLine gives for
    // a missing file.
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    // Trims trailing newline, space and CR, then requires all of the rest to be hexadecimal that
    // fits in 16 bits: "1630\r" gives 0x1630, while " 1630" (leading space), "10000" (out of
    // range) and an empty side as in ":1630" all fail.
    auto parse = [](std::string_view part) -> std::optional<std::uint16_t> {
        while (!part.empty() && (part.back() == '\n' || part.back() == ' ' || part.back() == '\r')) {
            part.remove_suffix(1);
        }
        std::uint16_t value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, 16);
        if (ec != std::errc{} || end != part.data() + part.size() || part.empty()) {
            return std::nullopt;
        }
        return value;
    };
    auto vendor = parse(text.substr(0, colon));
    auto product = parse(text.substr(colon + 1));
    if (!vendor || !product) {
        return std::nullopt;
    }
    return std::pair{*vendor, *product};
}

// Accepts only "card" followed by a decimal number that fills the rest of the name: "card2" gives
// 2, while "card", "cards" and "card2x" give nullopt, so other /proc entries are skipped.
std::optional<int> cardNumber(const std::string& name) {
    if (name.size() <= 4 || name.compare(0, 4, "card") != 0) {
        return std::nullopt;
    }
    int number = 0;
    auto [end, ec] = std::from_chars(name.data() + 4, name.data() + name.size(), number);
    if (ec != std::errc{} || end != name.data() + name.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<SoundCard> FindUsbSoundCard(std::uint16_t vendorId, std::uint16_t productId,
                                          const std::filesystem::path& procRoot) {
    std::error_code ec;
    std::optional<SoundCard> best;
    // The error_code overload yields an empty loop instead of throwing when procRoot cannot be
    // read, so the result is nullopt.
    for (const auto& entry : std::filesystem::directory_iterator(procRoot, ec)) {
        auto number = cardNumber(entry.path().filename().string());
        // Cards numbered above the best match so far are skipped before any file is read; with
        // matches at card3 and card1, in either directory order, card1 is kept.
        if (!number || (best && best->index < *number)) {
            continue;
        }
        auto ids = parseUsbId(readFirstLine(entry.path() / "usbid"));
        if (!ids || ids->first != vendorId || ids->second != productId) {
            continue;
        }
        SoundCard card;
        card.index = *number;
        card.id = readFirstLine(entry.path() / "id");
        std::error_code inner;
        // If the card's entries cannot be listed, both capability flags stay false but the card is
        // still kept.
        for (const auto& pcm : std::filesystem::directory_iterator(entry.path(), inner)) {
            const std::string name = pcm.path().filename().string();
            // Names such as "pcm0p" and "pcm1c" mark playback and capture by their last character,
            // and the flags only ever turn on.
            if (name.size() > 4 && name.compare(0, 3, "pcm") == 0) {
                card.canPlay = card.canPlay || name.back() == 'p';
                card.canCapture = card.canCapture || name.back() == 'c';
            }
        }
        best = card;  // directory order is arbitrary: keep the lowest card number
    }
    return best;
}

struct AlsaMixer::Handle {
    snd_mixer_t* mixer = nullptr;

    ~Handle() {
        if (mixer != nullptr) {
            snd_mixer_close(mixer);
        }
    }

    // Returns null when the loaded mixer has no simple element with that name at index 0.
    snd_mixer_elem_t* find(std::string_view name) {
        snd_mixer_handle_events(mixer);  // take changes made by other programs
        snd_mixer_selem_id_t* id = nullptr;
        // The id is allocated on the stack and lives only until find returns.
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        // A temporary std::string supplies the null-terminated name the C call needs, since a
        // string_view need not end in one.
        snd_mixer_selem_id_set_name(id, std::string(name).c_str());
        return snd_mixer_find_selem(mixer, id);
    }
};

AlsaMixer::AlsaMixer(std::filesystem::path procRoot) : procRoot_(std::move(procRoot)) {}

AlsaMixer::~AlsaMixer() = default;

std::optional<SoundCard> AlsaMixer::openUsbCard(std::uint16_t vendorId, std::uint16_t productId) {
    // The previous mixer is closed first, so a failed open leaves no mixer open and later calls
    // answer nullopt or false instead of acting on the old card.
    handle_.reset();
    auto card = FindUsbSoundCard(vendorId, productId, procRoot_);
    if (!card) {
        return std::nullopt;
    }
    auto handle = std::make_unique<Handle>();
    const std::string device = "hw:" + std::to_string(card->index);
    // Each step runs only if the ones before it succeeded: open, attach to the card's control
    // device (card index 1 gives "hw:1"), register the simple element class, then load the
    // elements. The first negative code ends the chain.
    int rc = snd_mixer_open(&handle->mixer, 0);
    if (rc >= 0) {
        rc = snd_mixer_attach(handle->mixer, device.c_str());
    }
    if (rc >= 0) {
        rc = snd_mixer_selem_register(handle->mixer, nullptr, nullptr);
    }
    if (rc >= 0) {
        rc = snd_mixer_load(handle->mixer);
    }
    // On this path the local handle is destroyed on return, which closes whatever mixer had been
    // opened.
    if (rc < 0) {
        log::debugf("mixer of %s not opened: %s", device.c_str(), snd_strerror(rc));
        return std::nullopt;
    }
    handle_ = std::move(handle);
    return card;
}

// Reads the front-left channel, which ALSA also uses as the mono channel. rc stays -1 when the
// element has no switch in that direction, so the result is nullopt.
std::optional<bool> AlsaMixer::getSwitch(std::string_view element, MixerDirection direction) {
    snd_mixer_elem_t* elem = handle_ ? handle_->find(element) : nullptr;
    if (elem == nullptr) {
        return std::nullopt;
    }
    int value = 0;
    int rc = -1;
    if (direction == MixerDirection::Capture) {
        if (snd_mixer_selem_has_capture_switch(elem) != 0) {
            rc = snd_mixer_selem_get_capture_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &value);
        }
    } else if (snd_mixer_selem_has_playback_switch(elem) != 0) {
        rc = snd_mixer_selem_get_playback_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &value);
    }
    return rc < 0 ? std::nullopt : std::optional<bool>(value != 0);
}

bool AlsaMixer::setSwitch(std::string_view element, MixerDirection direction, bool on) {
    snd_mixer_elem_t* elem = handle_ ? handle_->find(element) : nullptr;
    if (elem == nullptr) {
        return false;
    }
    // Short-circuiting keeps the set call from running on an element without that switch; the _all
    // call sets every channel to the same state.
    if (direction == MixerDirection::Capture) {
        return snd_mixer_selem_has_capture_switch(elem) != 0 &&
               snd_mixer_selem_set_capture_switch_all(elem, on ? 1 : 0) >= 0;
    }
    return snd_mixer_selem_has_playback_switch(elem) != 0 &&
           snd_mixer_selem_set_playback_switch_all(elem, on ? 1 : 0) >= 0;
}

// Answers the element's raw range as the driver reports it, in the same units getVolume and
// setVolume use.
std::optional<VolumeRange> AlsaMixer::getVolumeRange(std::string_view element,
                                                     MixerDirection direction) {
    snd_mixer_elem_t* elem = handle_ ? handle_->find(element) : nullptr;
    if (elem == nullptr) {
        return std::nullopt;
    }
    VolumeRange range;
    int rc = -1;
    if (direction == MixerDirection::Capture) {
        if (snd_mixer_selem_has_capture_volume(elem) != 0) {
            rc = snd_mixer_selem_get_capture_volume_range(elem, &range.min, &range.max);
        }
    } else if (snd_mixer_selem_has_playback_volume(elem) != 0) {
        rc = snd_mixer_selem_get_playback_volume_range(elem, &range.min, &range.max);
    }
    return rc < 0 ? std::nullopt : std::optional<VolumeRange>(range);
}

// Like getSwitch, reads the first channel only and answers nullopt when the element has no volume
// in that direction.
std::optional<long> AlsaMixer::getVolume(std::string_view element, MixerDirection direction) {
    snd_mixer_elem_t* elem = handle_ ? handle_->find(element) : nullptr;
    if (elem == nullptr) {
        return std::nullopt;
    }
    long value = 0;
    int rc = -1;
    if (direction == MixerDirection::Capture) {
        if (snd_mixer_selem_has_capture_volume(elem) != 0) {
            rc = snd_mixer_selem_get_capture_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &value);
        }
    } else if (snd_mixer_selem_has_playback_volume(elem) != 0) {
        rc = snd_mixer_selem_get_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &value);
    }
    return rc < 0 ? std::nullopt : std::optional<long>(value);
}

// The value goes to every channel unchanged, in the raw units getVolumeRange reports; this method
// does no range check.
bool AlsaMixer::setVolume(std::string_view element, MixerDirection direction, long value) {
    snd_mixer_elem_t* elem = handle_ ? handle_->find(element) : nullptr;
    if (elem == nullptr) {
        return false;
    }
    if (direction == MixerDirection::Capture) {
        return snd_mixer_selem_has_capture_volume(elem) != 0 &&
               snd_mixer_selem_set_capture_volume_all(elem, value) >= 0;
    }
    return snd_mixer_selem_has_playback_volume(elem) != 0 &&
           snd_mixer_selem_set_playback_volume_all(elem, value) >= 0;
}

}  // namespace korvane::audiochip
