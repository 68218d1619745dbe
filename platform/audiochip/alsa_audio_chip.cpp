/*
 * Serves the audio-chip library calls from one USB sound card's ALSA mixer. CreateDeviceList finds
 * the card by vendor and product ID and builds at most one playback and one recording endpoint.
 * For a card that captures, it also picks the microphone and monitoring mixer elements.
 * PropertyControl matches an endpoint by its handle and answers "GetSupportFeature". Through a
 * fixed table, it sends the recording properties to controlProperty, which reads or writes one
 * probed control. Every public member except ConfLibInit holds mutex_, so a list rebuild never
 * overlaps a property call.
 */
#include "platform/audiochip/alsa_audio_chip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audiochip/property_text.h"

namespace korvane::audiochip {
namespace {

// Element names a USB headset's microphone goes by, most common first.
const std::vector<std::string> kMicrophoneElements = {"Mic", "Capture", "Headset"};
// The microphone mixed into the headphones (side tone).
const std::vector<std::string> kMonitoringElements = {"Mic"};

// A float counts by its scalar and anything else by its integer; the text field plays no part.
bool isTrue(const PropertyValue& value) {
    return value.kind == PropertyValue::Kind::Float ? value.scalar != 0.0F : value.integer != 0;
}

}  // namespace

AlsaAudioChip::AlsaAudioChip(std::unique_ptr<Mixer> mixer, std::uint16_t vendorId,
                             std::uint16_t productId)
    : mixer_(std::move(mixer)), vendorId_(vendorId), productId_(productId) {}

// For example, with min -10, max 30 and scalar 0.5, the span is 40, which gives -10 + 20 = 10. A
// scalar of 1.7 is clamped to 1 and gives 30.
long AlsaAudioChip::ScalarToRaw(float scalar, const VolumeRange& range) {
    if (range.max <= range.min) {
        return range.min;
    }
    const double s = std::clamp(static_cast<double>(scalar), 0.0, 1.0);
    const double span = static_cast<double>(range.max) - static_cast<double>(range.min);
    return range.min + static_cast<long>(std::llround(s * span));
}

// For example, raw 50 in 0…200 gives 0.25. A raw value of 250 is first clamped to 200 and gives 1.
float AlsaAudioChip::RawToScalar(long raw, const VolumeRange& range) {
    if (range.max <= range.min) {
        return 0.0F;
    }
    const long clamped = std::clamp(raw, range.min, range.max);
    return static_cast<float>(static_cast<double>(clamped - range.min) /
                              (static_cast<double>(range.max) - static_cast<double>(range.min)));
}

int AlsaAudioChip::ConfLibInit() { return kOk; }  // nothing to load: the mixer is opened per list

// Takes the first name, in list order, that has a switch or a volume with at least one step.
// Nothing is returned when no name has either.
std::optional<AlsaAudioChip::Control> AlsaAudioChip::probe(
    const std::vector<std::string>& elements, MixerDirection direction) {
    for (const auto& name : elements) {
        Control control{name, direction, mixer_->getSwitch(name, direction).has_value(),
                        mixer_->getVolumeRange(name, direction)};
        if (control.range && control.range->max <= control.range->min) {
            control.range.reset();  // a volume without steps cannot be set
        }
        if (control.hasSwitch || control.range) {
            return control;
        }
    }
    return std::nullopt;
}

void AlsaAudioChip::CreateDeviceList() {
    std::lock_guard lock(mutex_);
    // Everything is cleared before the card is looked up again, so after an unplug there are no
    // endpoints and property calls answer kNoEndpoint.
    playback_.reset();
    recording_.reset();
    microphone_.reset();
    monitoring_.reset();
    card_ = mixer_->openUsbCard(vendorId_, productId_);
    if (!card_) {
        return;
    }
    if (card_->canPlay) {
        // A card that also records is a headset; otherwise headphones.
        const std::uint32_t type = card_->canCapture ? kEndpointHeadset : kEndpointHeadphones;
        playback_ = Endpoint{kPlaybackHandle, type, 0, 1};
    }
    if (card_->canCapture) {
        recording_ = Endpoint{kRecordingHandle, kEndpointMicrophone, 0, 1};
        // The microphone and monitoring controls are probed only on a capturing card; otherwise
        // they stay empty and their properties answer kUnsupported.
        microphone_ = probe(kMicrophoneElements, MixerDirection::Capture);
        monitoring_ = probe(kMonitoringElements, MixerDirection::Playback);
    }
}

int AlsaAudioChip::GetDeviceCount(Flow flow, std::uint32_t& count) {
    std::lock_guard lock(mutex_);
    // The count is 0 or 1 for each flow, and the call always returns kOk.
    const auto& endpoint = flow == Flow::Playback ? playback_ : recording_;
    count = endpoint ? 1 : 0;
    return kOk;
}

int AlsaAudioChip::GetDeviceById(Flow flow, std::uint32_t index, Endpoint& record) {
    std::lock_guard lock(mutex_);
    const auto& endpoint = flow == Flow::Playback ? playback_ : recording_;
    // Only index 0 exists, and only while the endpoint of that flow was found.
    if (!endpoint || index != 0) {
        return kNoEndpoint;
    }
    record = *endpoint;
    return kOk;
}

int AlsaAudioChip::controlProperty(const std::optional<Control>& control, Use use,
                                   PropertyValue& value, PropertyOp op) {
    // An element that the probe did not find answers kUnsupported for every use.
    if (!control) {
        return kUnsupported;
    }
    const bool write = op == PropertyOp::Write;
    switch (use) {
        case Use::Mute: {
            if (!control->hasSwitch) {
                return kUnsupported;
            }
            if (write) {
                // The chip mutes with 1; the mixer's switch lets sound through when on.
                return mixer_->setSwitch(control->element, control->direction, !isTrue(value))
                           ? kOk
                           : kFailed;
            }
            auto on = mixer_->getSwitch(control->element, control->direction);
            if (!on) {
                return kFailed;
            }
            // A read reports the same inverted sense as a write: "1" while the mixer switch is
            // off.
            value.text = *on ? "0" : "1";
            return kOk;
        }
        case Use::Scalar:
        case Use::Raw: {
            if (!control->range) {
                return kUnsupported;
            }
            const VolumeRange& range = *control->range;
            if (write) {
                long raw = 0;
                const bool isFloat = value.kind == PropertyValue::Kind::Float;
                if (use == Use::Scalar) {
                    // An integer value is taken as a scalar too, so integer 1 means the top of the
                    // range and 0 the bottom. NaN is refused, while infinities end up at the range
                    // limits through ScalarToRaw.
                    const float s = isFloat ? value.scalar : static_cast<float>(value.integer);
                    if (std::isnan(s)) {
                        return kFailed;
                    }
                    raw = ScalarToRaw(s, range);
                } else {
                    // A finite float is clamped to the range and then rounded, so 12.6 in 0…10
                    // writes 10.
                    if (isFloat && !std::isfinite(value.scalar)) {
                        return kFailed;
                    }
                    raw = isFloat ? static_cast<long>(std::lround(
                                        std::clamp(static_cast<double>(value.scalar),
                                                   static_cast<double>(range.min),
                                                   static_cast<double>(range.max))))
                                  : std::clamp(static_cast<long>(value.integer), range.min,
                                               range.max);
                }
                return mixer_->setVolume(control->element, control->direction, raw) ? kOk
                                                                                    : kFailed;
            }
            auto raw = mixer_->getVolume(control->element, control->direction);
            if (!raw) {
                return kFailed;
            }
            // A read formats the current raw volume either as a 0…1 scalar or as the raw number.
            value.text = use == Use::Scalar ? FormatPropertyScalar(RawToScalar(*raw, range))
                                            : std::to_string(*raw);
            return kOk;
        }
        case Use::Max:
        case Use::Min:
        case Use::Step: {
            // The limits and the step can only be read, and they need a volume range; the step is
            // always reported as 1.
            if (!control->range || write) {
                return kUnsupported;
            }
            const long number = use == Use::Max   ? control->range->max
                                : use == Use::Min ? control->range->min
                                                  : 1;  // the mixer moves in whole raw steps
            value.text = std::to_string(number);
            return kOk;
        }
    }
    return kUnsupported;
}

// A read starts from empty text, so a failed read leaves no text behind. The endpoint counts only
// by its handle matching the current list, and `parameters` is ignored.
int AlsaAudioChip::PropertyControl(const Endpoint& endpoint, std::string_view property,
                                   PropertyValue& value, const PropertyParameters* /*parameters*/,
                                   PropertyOp op) {
    std::lock_guard lock(mutex_);
    if (op == PropertyOp::Read) {
        value.text.clear();
    }
    const bool isPlayback = playback_ && endpoint.handle == playback_->handle;
    const bool isRecording = recording_ && endpoint.handle == recording_->handle;
    if (!isPlayback && !isRecording) {
        return kNoEndpoint;
    }
    // The feature list is answered for either endpoint, but only on a read.
    if (property == "GetSupportFeature") {
        if (op != PropertyOp::Read) {
            return kUnsupported;
        }
        value.text = kSupportFeature;
        return kOk;
    }
    if (!isRecording) {
        return kUnsupported;  // the mixer has nothing for the playback properties
    }

    struct Mapping {
        std::string_view property;
        bool monitoring;
        Use use;
    };
    // The channel words select nothing here: the mixer sets all channels of an element.
    static constexpr Mapping kMappings[] = {
        {"MuteControl", false, Use::Mute},       {"VolumeScalarControl", false, Use::Scalar},
        {"VolumeControl", false, Use::Raw},      {"GetMaxVol", false, Use::Max},
        {"GetMinVol", false, Use::Min},          {"GetVolStep", false, Use::Step},
        {"AAMuteControl", true, Use::Mute},      {"AAVolumeScalarControl", true, Use::Scalar},
        {"AAVolumeControl", true, Use::Raw},     {"GetAAMaxVol", true, Use::Max},
        {"GetAAMinVol", true, Use::Min},         {"GetAAVolStep", true, Use::Step},
    };
    // Names with "AA" go to the monitoring element, all others to the microphone element; names
    // missing from the table answer kUnsupported.
    for (const auto& m : kMappings) {
        if (m.property == property) {
            return controlProperty(m.monitoring ? monitoring_ : microphone_, m.use, value, op);
        }
    }
    return kUnsupported;
}

}  // namespace korvane::audiochip
