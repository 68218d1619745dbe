// The headset's sound settings through the audio chip's control layer.
#include <algorithm>
#include <array>
#include <utility>

#include "audio/audio_endpoints.h"
#include "audio/equaliser.h"
#include "devices/headset_device.h"
#include "platform/log/logger.h"

namespace korvane::devices {

namespace {

using audiochip::kOk;
using audiochip::kUnsupported;
using Result = CKorvaneHS6533Device::AudioResult;

// These name which endpoint endpoint() picks, so every read, write and probe call reads as
// kPlayback or kRecording rather than a bare bool.
constexpr bool kPlayback = true;
constexpr bool kRecording = false;

// What the probe reads on each endpoint, and writes back as 0 when the read fails.
constexpr std::array<const char*, 15> kPlaybackProbe = {
    "VirtualSurroundEffectControl", "Enable_EQ_GFX", "EQ_Slider1", "EQ_Slider2", "EQ_Slider3",
    "EQ_Slider4", "EQ_Slider5", "EQ_Slider6", "EQ_Slider7", "EQ_Slider8", "EQ_Slider9",
    "EQ_Slider10", "Enable_RFX_GFX", "RFX_ENVIRONMENT", "RFX_ROOMSIZE"};
// Only the results of these reads matter for "unavailable" marks; the values themselves are
// discarded by probe().
constexpr std::array<const char*, 9> kRecordingProbe = {
    "Enable_ENC_LFX", "VolumeControl", "MuteControl", "VolumeScalarControl", "AAVolumeControl",
    "AAMuteControl", "AAVolumeScalarControl", "Enable_MAGICVOICE", "MagicVoice_Selection"};
// Read with the state but not kept: the volume ranges.
constexpr std::array<const char*, 8> kRangeProperties = {
    "GetMaxVol", "GetMinVol", "GetVolStep", "GetAAMaxVol", "GetAAMinVol", "GetAAVolStep",
    "VolumeControl", "AAVolumeControl"};
// Properties of the recording endpoint: without one, this system cannot set them.
constexpr std::array<const char*, 7> kRecordingSettings = {
    "MuteControl", "VolumeScalarControl", "AAMuteControl", "AAVolumeScalarControl",
    "Enable_MAGICVOICE", "Enable_MICECHO", "MagicVoice_Selection"};

// Bands are numbered from zero here but named from one: band 0 gives "EQ_Slider1" and band 9 gives
// "EQ_Slider10".
std::string bandProperty(std::size_t band) {
    return "EQ_Slider" + std::to_string(band + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Attaching and reading

const audiochip::Endpoint* CKorvaneHS6533Device::endpoint(bool playback) const {
    // A recording request also needs the playback endpoint to exist. So a chip with only a
    // recording endpoint counts as having no endpoints, and every write to it returns nullopt.
    const auto& e = playback ? endpoints_.playback : endpoints_.recording;
    return chip_ && endpoints_.playback && e ? &*e : nullptr;
}

// nullopt means nothing was sent; outcome() turns it into StoredOnly, or into Unavailable when the
// property was marked.
std::optional<int> CKorvaneHS6533Device::writeInteger(bool playback, std::string_view property,
                                                      std::int32_t value) {
    const audiochip::Endpoint* e = endpoint(playback);
    if (e == nullptr) {
        return std::nullopt;
    }
    return audio::WriteInteger(*chip_, *e, property, value);
}

std::optional<int> CKorvaneHS6533Device::writeFloat(bool playback, std::string_view property,
                                                    float value) {
    const audiochip::Endpoint* e = endpoint(playback);
    if (e == nullptr) {
        return std::nullopt;
    }
    return audio::WriteFloat(*chip_, *e, property, value);
}

// A property marked unavailable is never read, so ReadAudioState leaves its settings field as the
// profile had it.
std::optional<double> CKorvaneHS6533Device::readNumber(bool playback, std::string_view property) {
    const audiochip::Endpoint* e = endpoint(playback);
    if (e == nullptr || propertyUnavailable(property)) {
        return std::nullopt;
    }
    return audio::ReadNumber(*chip_, *e, property);
}

// A property the backend does not have is noted instead of given a default: the page says
// the setting is not available here rather than pretending it applied.
void CKorvaneHS6533Device::probe(bool playback, std::string_view property) {
    const audiochip::Endpoint* e = endpoint(playback);
    if (e == nullptr) {
        return;
    }
    audiochip::PropertyValue value;
    const audiochip::PropertyParameters parameters = audio::ParametersFor(property);
    // Properties that need no parameters get a null parameter pointer rather than a pointer to an
    // empty list.
    const int result = chip_->PropertyControl(*e, property, value,
                                              parameters.empty() ? nullptr : &parameters,
                                              audiochip::PropertyOp::Read);
    if (result == kUnsupported) {
        unavailable_.emplace(property);
        return;
    }
    // A failed read that is not "unsupported" writes 0 to the chip and parses as 0, so for the
    // surround control surround_ becomes false.
    if (result != kOk) {
        audio::WriteInteger(*chip_, *e, property, 0);
        value.text = "0";
    }
    // Surround is the only probed value kept; the other probes only decide what goes into
    // unavailable_.
    if (property == "VirtualSurroundEffectControl") {
        surround_ = audio::ParseDecimal(value.text).value_or(0) != 0;
    }
}

void CKorvaneHS6533Device::AttachAudioLibrary() {
    const device::SupportedDevice row = supportedDevice();
    chip_ = host_.openAudioChip(row.vendorId, row.productId);
    // All state from an earlier chip is cleared before the new one is checked, so a failed open
    // leaves no stale endpoints or marks behind.
    endpoints_ = {};
    unavailable_.clear();
    surround_.reset();
    if (!chip_) {
        return;
    }
    endpoints_ = audio::AttachAudioChip(*chip_);
    // Without playback, endpoint() returns null for both directions, so no probes run and
    // unavailable_ stays empty.
    if (!endpoints_.playback) {
        log::debug("headset audio: no playback endpoint");
        return;
    }
    for (const char* property : kPlaybackProbe) {
        probe(kPlayback, property);
    }
    // Marking these lets the setters answer Unavailable rather than StoredOnly when there is no
    // recording endpoint at all.
    if (!endpoints_.recording) {
        for (const char* property : kRecordingSettings) {
            unavailable_.emplace(property);
        }
    } else {
        for (const char* property : kRecordingProbe) {
            probe(kRecording, property);
        }
    }
    // This check runs whether or not a recording endpoint exists.
    if ((endpoints_.recordingFeatures[0] & audiochip::kFeatureMagicVoice) == 0) {
        // Without the voice changer on the chip its switch does nothing.
        unavailable_.emplace("Enable_MAGICVOICE");
        unavailable_.emplace("MagicVoice_Selection");
    }
}

bool CKorvaneHS6533Device::propertyUnavailable(std::string_view property) const {
    return unavailable_.find(property) != unavailable_.end();
}

// Builds a copy of the settings from the chip, maps each value into the profile's form, and writes
// back only if something differs. A muted value of 0 means the mic is on, so MuteControl 0 gives
// MicInSelect 1.
void CKorvaneHS6533Device::ReadAudioState() {
    if (!audioAttached()) {
        return;
    }
    profile::SystemSetStages s = settings_;
    if (auto v = readNumber(kRecording, "MuteControl")) s.MicInSelect = *v == 0 ? 1 : 0;
    if (auto v = readNumber(kRecording, "VolumeScalarControl")) s.MicInValue = audio::LevelFromScalar(*v);
    if (auto v = readNumber(kRecording, "AAMuteControl")) s.MicMoniterSelect = *v == 0 ? 1 : 0;
    if (auto v = readNumber(kRecording, "AAVolumeScalarControl")) {
        s.MicMoniterValue = audio::LevelFromScalar(*v);
    }
    if ((endpoints_.recordingFeatures[0] & audiochip::kFeatureMagicVoice) != 0) {
        if (auto v = readNumber(kRecording, "Enable_MAGICVOICE")) s.MagicEnable = *v != 0 ? 1 : 0;
    }
    // The chip numbers voices 0–3 and the profile numbers them 1–4: a selection of 2 becomes
    // MagicType 3. Values outside 0–3 leave MagicType alone.
    if (auto v = readNumber(kRecording, "MagicVoice_Selection"); v && *v >= 0 && *v <= 3) {
        s.MagicType = static_cast<std::int32_t>(*v) + 1;
    }
    // These reads and the band reads below keep no results.
    for (const char* property : kRangeProperties) {
        readNumber(kRecording, property);
    }
    for (std::size_t b = 0; b < profile::kEqBandCount; ++b) {
        readNumber(kPlayback, bandProperty(b));
    }
    // The profile is saved only on a real change, so a reconnect with matching chip values writes
    // nothing.
    if (s != settings_) {
        settings_ = s;
        storeSettings();
        profile_.SaveProfile();
    }
}

// Applies the inverse of ReadAudioState's mappings, without looking at the results. A MagicType
// outside 1–4 skips the selection write but still sends the enable switch.
void CKorvaneHS6533Device::ApplyAudioSettings() {
    if (!audioAttached()) {
        return;
    }
    writeBands();
    const profile::SystemSetStages& s = settings_;
    writeInteger(kRecording, "MuteControl", s.MicInSelect != 0 ? 0 : 1);
    writeFloat(kRecording, "VolumeScalarControl", audio::ScalarFromLevel(s.MicInValue));
    writeInteger(kRecording, "AAMuteControl", s.MicMoniterSelect != 0 ? 0 : 1);
    writeFloat(kRecording, "AAVolumeScalarControl", audio::ScalarFromLevel(s.MicMoniterValue));
    if (!propertyUnavailable("Enable_MAGICVOICE")) {
        writeInteger(kRecording, "Enable_MAGICVOICE", s.MagicEnable != 0 ? 1 : 0);
        if (s.MagicType >= 1 && s.MagicType <= 4) {
            writeInteger(kRecording, "MagicVoice_Selection", s.MagicType - 1);
        }
    }
}

// nullopt plus a marked property gives Unavailable, and nullopt alone gives StoredOnly (no chip or
// endpoint). kOk gives Applied, kUnsupported gives Unavailable, and any other code gives Failed.
Result CKorvaneHS6533Device::outcome(std::string_view property, std::optional<int> result) const {
    if (!result) {
        return propertyUnavailable(property) ? Result::Unavailable : Result::StoredOnly;
    }
    if (*result == kOk) {
        return Result::Applied;
    }
    return *result == kUnsupported ? Result::Unavailable : Result::Failed;
}

// ---------------------------------------------------------------------------
// Equaliser

// "Enable_EQ_GFX" and the ten bands; every write goes out whatever the one before did.
Result CKorvaneHS6533Device::writeBands() {
    if (!audioAttached()) {
        return Result::StoredOnly;
    }
    // A missing first band is taken to mean no equaliser, and nothing is written.
    if (propertyUnavailable("EQ_Slider1")) {
        return Result::Unavailable;
    }
    Result result = outcome("Enable_EQ_GFX", writeInteger(kPlayback, "Enable_EQ_GFX", 1));
    // Each band that is not Applied overwrites the result, so the last such band wins. If band 3
    // fails and band 7 is StoredOnly, the answer is StoredOnly. The enable switch's outcome
    // survives only if every band is Applied.
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        const Result band = outcome(bandProperty(b), writeInteger(kPlayback, bandProperty(b), bands_[b]));
        if (band != Result::Applied) {
            result = band;
        }
    }
    return result;
}

// An unknown preset is Ignored before anything changes. A known one is stored in the profile even
// when the chip write fails.
Result CKorvaneHS6533Device::ChooseEqPreset(int preset) {
    const std::optional<audio::EqBands> bands = audio::PresetBands(preset);
    if (!bands) {
        return Result::Ignored;
    }
    bands_.assign(bands->begin(), bands->end());
    const Result result = writeBands();
    settings_.EqType = preset;
    storeSettings();
    profile_.WriteEQHzValueInfo(preset, bands_);
    profile_.SaveProfile();
    return result;
}

// With a valid stored index this is the same as choosing that set. Otherwise only EqType changes,
// the bands stay as they are, and the answer is Ignored.
Result CKorvaneHS6533Device::ChooseCustomEq() {
    settings_.EqType = profile::kCustomEqPreset;
    const int index = settings_.CustomEqSeletIndex;
    if (index >= 0 && index < static_cast<int>(customNames_.size())) {
        return ChooseCustomSet(index);
    }
    storeSettings();
    profile_.SaveProfile();
    return Result::Ignored;
}

Result CKorvaneHS6533Device::ChooseCustomSet(int index) {
    if (index < 0 || index >= static_cast<int>(customNames_.size())) {
        return Result::Ignored;
    }
    // Rows of another length are padded with zeros or cut to kEqBandCount, so bands_ always fits
    // writeBands and MoveBand.
    bands_ = profile_.ReadCustomEQHzValueInfo(index);
    bands_.resize(profile::kEqBandCount, 0);
    const Result result = writeBands();
    settings_.EqType = profile::kCustomEqPreset;
    settings_.CustomEqSeletIndex = index;
    storeSettings();
    profile_.SaveProfile();
    return result;
}

// Only a single band goes to the chip. The new values are not stored in the profile here.
Result CKorvaneHS6533Device::MoveBand(int band, int value) {
    if (band < 0 || band >= static_cast<int>(profile::kEqBandCount)) {
        return Result::Ignored;
    }
    if (settings_.EqType != profile::kCustomEqPreset) {
        // The sliders now hold an unsaved custom set; the profile hears of it when it is saved.
        settings_.EqType = profile::kCustomEqPreset;
        // Index -1 marks the sliders as matching no saved custom set.
        settings_.CustomEqSeletIndex = -1;
    }
    bands_[static_cast<std::size_t>(band)] = value;
    const std::string property = bandProperty(static_cast<std::size_t>(band));
    return outcome(property, writeInteger(kPlayback, property, value));
}

// One row per custom name, read in name order.
std::vector<std::vector<std::int32_t>> CKorvaneHS6533Device::customRows() {
    std::vector<std::vector<std::int32_t>> rows;
    for (std::size_t i = 0; i < customNames_.size(); ++i) {
        rows.push_back(profile_.ReadCustomEQHzValueInfo(static_cast<int>(i)));
    }
    return rows;
}

// Names are written as one list and rows by index. customNames_ is updated last, so customRows()
// reads the new rows with the new names.
void CKorvaneHS6533Device::storeCustomSets(const std::vector<std::string>& names,
                                           const std::vector<std::vector<std::int32_t>>& rows) {
    profile_.WriteCustomEQNameInfo(names);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        profile_.WriteCustomEQHzValueInfo(static_cast<int>(i), rows[i]);
    }
    customNames_ = names;
}

int CKorvaneHS6533Device::SaveCustomSet(const std::string& name,
                                        const std::vector<std::int32_t>& bands) {
    // The current set is passed as selected only while a custom equaliser is active; otherwise -1.
    const int selected = settings_.EqType == profile::kCustomEqPreset ? settings_.CustomEqSeletIndex : -1;
    audio::CustomEqSets sets = audio::CustomEqSets::FromLists(customNames_, customRows(), selected);
    // values starts as zeros. A shorter input leaves the remaining bands at 0, and a longer one is
    // cut to the array's size.
    audio::EqBands values{};
    std::copy_n(bands.begin(), std::min(bands.size(), values.size()), values.begin());
    const auto result = sets.save(name, values);
    if (result != audio::CustomEqSets::SaveResult::Saved) {
        // Any result other than Saved is returned as its enum value cast to int, and nothing is
        // stored; success returns 1.
        return static_cast<int>(result);
    }
    storeCustomSets(sets.names(), sets.rows());
    settings_.EqType = profile::kCustomEqPreset;
    settings_.CustomEqSeletIndex = sets.selected();
    bands_.assign(values.begin(), values.end());
    storeSettings();
    profile_.SaveProfile();
    return 1;
}

bool CKorvaneHS6533Device::DeleteCustomSet(int index) {
    // The sets start with no selection, so an index select() refuses returns false before anything
    // changes.
    audio::CustomEqSets sets = audio::CustomEqSets::FromLists(customNames_, customRows(), -1);
    if (!sets.select(index)) {
        return false;
    }
    const auto result = sets.removeSelected();
    // Names and bands go together, so the sets after it keep their own values.
    profile_.RemoveCustomEQSet(index);
    customNames_ = sets.names();
    // With no custom set left, preset 1 and its bands take over. Otherwise the first remaining
    // custom set becomes selected.
    if (result == audio::CustomEqSets::DeleteResult::NoneLeft) {
        settings_.EqType = 1;
        settings_.CustomEqSeletIndex = -1;
        bands_ = profile_.ReadEQHzValueInfo(1);
    } else {
        settings_.EqType = profile::kCustomEqPreset;
        settings_.CustomEqSeletIndex = 0;
        bands_ = profile_.ReadCustomEQHzValueInfo(0);
    }
    bands_.resize(profile::kEqBandCount, 0);
    storeSettings();
    profile_.SaveProfile();
    // The chip plays what the page now shows, not the deleted set.
    writeBands();
    return true;
}

// ---------------------------------------------------------------------------
// Microphone, monitoring, voice changer

template <typename Write>
Result CKorvaneHS6533Device::storeWhenTaken(std::string_view property, Write&& write,
                                            std::int32_t& field, std::int32_t value) {
    // The field and profile change only when the write Applied, or when no chip could take it
    // (StoredOnly). Failed and Unavailable leave the stored setting unchanged.
    if (propertyUnavailable(property)) {
        return Result::Unavailable;
    }
    const Result result = outcome(property, write());
    if (result == Result::Applied || result == Result::StoredOnly) {
        field = value;
        storeSettings();
        profile_.SaveProfile();
    }
    return result;
}

// On sends MuteControl 0 and stores MicInSelect 1.
Result CKorvaneHS6533Device::SetMicrophone(bool on) {
    return storeWhenTaken(
        "MuteControl", [&] { return writeInteger(kRecording, "MuteControl", on ? 0 : 1); },
        settings_.MicInSelect, on ? 1 : 0);
}

Result CKorvaneHS6533Device::SetMicrophoneLevel(int level) {
    // Levels are clamped before both the write and the store: 150 becomes 100, and -5 becomes 0.
    const int v = std::clamp(level, 0, 100);
    return storeWhenTaken(
        "VolumeScalarControl",
        [&] { return writeFloat(kRecording, "VolumeScalarControl", audio::ScalarFromLevel(v)); },
        settings_.MicInValue, v);
}

Result CKorvaneHS6533Device::SetMonitoring(bool on) {
    return storeWhenTaken(
        "AAMuteControl", [&] { return writeInteger(kRecording, "AAMuteControl", on ? 0 : 1); },
        settings_.MicMoniterSelect, on ? 1 : 0);
}

Result CKorvaneHS6533Device::SetMonitoringLevel(int level) {
    const int v = std::clamp(level, 0, 100);
    return storeWhenTaken(
        "AAVolumeScalarControl",
        [&] { return writeFloat(kRecording, "AAVolumeScalarControl", audio::ScalarFromLevel(v)); },
        settings_.MicMoniterValue, v);
}

// Unlike storeWhenTaken, MagicEnable is stored and saved whatever the write's outcome.
Result CKorvaneHS6533Device::SetVoiceChanger(bool on) {
    if (propertyUnavailable("Enable_MAGICVOICE")) {
        return Result::Unavailable;
    }
    settings_.MagicEnable = on ? 1 : 0;
    Result result = outcome("Enable_MAGICVOICE", writeInteger(kRecording, "Enable_MAGICVOICE", on ? 1 : 0));
    if (on) {
        // The echo effect would blur the changed voice.
        const Result echo = outcome("Enable_MICECHO", writeInteger(kRecording, "Enable_MICECHO", 0));
        // An echo result replaces the answer only when echo Failed and the voice switch itself
        // Applied; other echo outcomes are dropped.
        if (result == Result::Applied && echo == Result::Failed) {
            result = echo;
        }
    }
    storeSettings();
    profile_.SaveProfile();
    return result;
}

Result CKorvaneHS6533Device::SetVoiceType(int type) {
    // Types 1–4 are sent to the chip as 0–3.
    if (type < 1 || type > 4) {
        return Result::Ignored;
    }
    return storeWhenTaken(
        "MagicVoice_Selection",
        [&] { return writeInteger(kRecording, "MagicVoice_Selection", type - 1); },
        settings_.MagicType, type);
}

}  // namespace korvane::devices
