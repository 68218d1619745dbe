/*
 * Parses the "sound" command's words and applies them to the headset. runSound finds the headset
 * through the target and shows its settings when no setting is named. Otherwise it checks the
 * value and wraps the device call in a lambda handed to target.changeSound, so the target decides
 * how and where the change runs. outcome() turns the AudioResult into an error, or into a fresh
 * show() whose text reports whether the sound card can take each setting.
 */
#include "cli/sound_command.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "cli/command_support.h"
#include "devices/headset_device.h"

namespace korvane::cli {

namespace {

using devices::CKorvaneHS6533Device;
using Result = CKorvaneHS6533Device::AudioResult;

// Index i holds preset number i + 1, and presetNamed and show() both use that offset. For example,
// "classic" is preset 3.
constexpr std::array<const char*, 12> kPresetNames = {"pop",    "rock",  "classic", "jazz",
                                                      "flat",   "dance", "bass",    "vocal",
                                                      "treble", "electro", "cinema", "game"};

// Only a whole decimal within [low, high] is accepted. Trailing characters, an empty word or an
// overflowing value all give nullopt.
std::optional<int> number(const std::string& word, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> presetNamed(const std::string& word) {
    // Numbers are tried first, so "3" is preset 3. Names must then match exactly, including case.
    if (auto n = number(word, 1, 12)) {
        return n;
    }
    for (std::size_t i = 0; i < kPresetNames.size(); ++i) {
        if (word == kPresetNames[i]) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

// on / off / a level or type within [low, high]: (switch, value); nullopt when it is neither.
struct SwitchOrValue {
    std::optional<bool> on;
    std::optional<int> value;
};
// Exactly one field is set: on or off fills `on`, and a number in range fills `value`.
std::optional<SwitchOrValue> switchOrValue(const std::string& word, int low, int high) {
    if (word == "on" || word == "off") {
        return SwitchOrValue{word == "on", std::nullopt};
    }
    if (auto v = number(word, low, high)) {
        return SwitchOrValue{std::nullopt, v};
    }
    return std::nullopt;
}

const char* available(const CKorvaneHS6533Device& h, const char* property) {
    // Without a sound card the answer is "profile only" whatever the property. Otherwise the card
    // is asked about the named property.
    if (!h.audioAttached()) return "profile only (no sound card)";
    return h.propertyUnavailable(property) ? "not available on this system" : "available";
}

Output show(const CKorvaneHS6533Device& h, bool json) {
    const profile::SystemSetStages& s = h.settings();
    std::string eq;
    // A custom equaliser shows its set's name only when the selected index is within the saved
    // names. Presets 1-12 get their name, so 3 reads "3 classic", and any other value is shown as
    // a bare number.
    if (s.EqType == profile::kCustomEqPreset) {
        const auto& names = h.customEqNames();
        eq = s.CustomEqSeletIndex >= 0 && s.CustomEqSeletIndex < static_cast<int>(names.size())
                 ? "custom \"" + names[static_cast<std::size_t>(s.CustomEqSeletIndex)] + "\""
                 : "custom (unsaved)";
    } else if (s.EqType >= 1 && s.EqType <= 12) {
        eq = std::to_string(s.EqType) + " " + kPresetNames[static_cast<std::size_t>(s.EqType - 1)];
    } else {
        eq = std::to_string(s.EqType);
    }
    std::string bands;
    Json::Value bandList(Json::arrayValue);
    // One pass builds both the spaced text and the JSON array of band values.
    for (std::int32_t b : h.bands()) {
        bands += (bands.empty() ? "" : " ") + std::to_string(b);
        bandList.append(b);
    }
    if (json) {
        // The JSON output carries the raw values and the custom set names alongside the text form
        // of the equaliser.
        Json::Value out;
        out["eq"] = eq;
        out["eqType"] = s.EqType;
        out["bands"] = bandList;
        Json::Value customs(Json::arrayValue);
        for (const std::string& n : h.customEqNames()) customs.append(n);
        out["customSets"] = customs;
        out["microphone"]["on"] = s.MicInSelect != 0;
        out["microphone"]["level"] = s.MicInValue;
        out["microphone"]["state"] = available(h, "MuteControl");
        out["monitor"]["on"] = s.MicMoniterSelect != 0;
        out["monitor"]["level"] = s.MicMoniterValue;
        out["monitor"]["state"] = available(h, "AAMuteControl");
        out["voice"]["on"] = s.MagicEnable != 0;
        out["voice"]["type"] = s.MagicType;
        out["voice"]["state"] = available(h, "Enable_MAGICVOICE");
        out["equaliserState"] = available(h, "EQ_Slider1");
        return Output{kExitOk, jsonText(out), ""};
    }
    std::string text;
    text += "equaliser      " + eq + " (" + available(h, "EQ_Slider1") + ")\n";
    text += "bands          " + bands + "\n";
    text += "microphone     " + std::string(s.MicInSelect != 0 ? "on" : "off") + ", level " +
            std::to_string(s.MicInValue) + " (" + available(h, "MuteControl") + ")\n";
    text += "monitoring     " + std::string(s.MicMoniterSelect != 0 ? "on" : "off") + ", level " +
            std::to_string(s.MicMoniterValue) + " (" + available(h, "AAMuteControl") + ")\n";
    text += "voice changer  " + std::string(s.MagicEnable != 0 ? "on" : "off") + ", voice " +
            std::to_string(s.MagicType) + " (" + available(h, "Enable_MAGICVOICE") + ")\n";
    return Output{kExitOk, text, ""};
}

Output outcome(const CKorvaneHS6533Device& h, Result result, bool json) {
    switch (result) {
        case Result::Failed:
            return deviceError("the headset's sound card did not take the change");
        case Result::Unavailable:
            return deviceError("this system cannot set that on the headset's sound card");
        // StoredOnly still succeeds: the settings are shown, and a note on stderr says the change
        // went only into the profile.
        case Result::StoredOnly: {
            Output out = show(h, json);
            out.err = "korvanectl: the headset's sound card was not found: the profile keeps the change\n";
            return out;
        }
        case Result::Applied:
        case Result::Ignored:
            break;
    }
    return show(h, json);
}

}  // namespace

Output runSound(const Invocation& inv, ControlTarget& target) {
    const std::vector<std::string>& w = inv.words;
    Output error;
    // When no headset is found, deviceFor fills `error` and that output is returned as it stands.
    auto* headset = dynamic_cast<CKorvaneHS6533Device*>(deviceFor(target, "headset", error));
    if (headset == nullptr) {
        return error;
    }
    // A bare "sound" only shows the settings.
    if (w.size() == 1) {
        return show(*headset, inv.json);
    }
    const std::string& what = w[1];
    if (what == "eq") {
        if (w.size() == 3) {
            const std::optional<int> preset = presetNamed(w[2]);
            if (!preset) {
                return usageError("'" + w[2] + "' is not a preset: 1-12 or pop, rock, classic, jazz, "
                                  "flat, dance, bass, vocal, treble, electro, cinema, game");
            }
            // The preset is copied into the lambda, and changeSound's result goes straight to
            // outcome().
            return outcome(*headset, target.changeSound(*headset, [headset, p = *preset] {
                return headset->ChooseEqPreset(p);
            }), inv.json);
        }
        // The set name must match a saved custom set exactly, and its index in customEqNames is
        // the one chosen. ChooseCustomEq runs before ChooseCustomSet, and only ChooseCustomSet's
        // result is reported.
        if (w.size() == 4 && w[2] == "custom") {
            const auto& names = headset->customEqNames();
            const auto found = std::find(names.begin(), names.end(), w[3]);
            if (found == names.end()) {
                return usageError("no custom set is called '" + w[3] + "'");
            }
            const int index = static_cast<int>(found - names.begin());
            return outcome(*headset, target.changeSound(*headset, [headset, index] {
                headset->ChooseCustomEq();
                return headset->ChooseCustomSet(index);
            }), inv.json);
        }
        return usageError("sound eq takes a preset, or custom and a set's name");
    }
    // Every setting other than eq takes exactly one value word.
    if (w.size() != 3) {
        return usageError("sound " + what + " takes one value");
    }
    if (what == "mic" || what == "monitor") {
        // Microphone and monitoring share one parse. On or off goes to the switch calls, and a
        // number to the level calls, so "sound mic 40" runs SetMicrophoneLevel(40).
        const auto v = switchOrValue(w[2], 0, 100);
        if (!v) {
            return usageError(what + " takes on, off or a level 0-100, not '" + w[2] + "'");
        }
        const bool mic = what == "mic";
        return outcome(*headset, target.changeSound(*headset, [headset, v = *v, mic] {
            if (v.on) {
                return mic ? headset->SetMicrophone(*v.on) : headset->SetMonitoring(*v.on);
            }
            return mic ? headset->SetMicrophoneLevel(*v.value) : headset->SetMonitoringLevel(*v.value);
        }), inv.json);
    }
    if (what == "voice") {
        // Voices run 1-4, so "sound voice 2" runs SetVoiceType(2), while on or off runs
        // SetVoiceChanger.
        const auto v = switchOrValue(w[2], 1, 4);
        if (!v) {
            return usageError("voice takes on, off or a voice 1-4, not '" + w[2] + "'");
        }
        return outcome(*headset, target.changeSound(*headset, [headset, v = *v] {
            return v.on ? headset->SetVoiceChanger(*v.on) : headset->SetVoiceType(*v.value);
        }), inv.json);
    }
    return usageError("'" + what + "' is not a sound setting: eq, mic, monitor or voice");
}

}  // namespace korvane::cli
