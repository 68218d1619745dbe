/*
 * Parses and runs the sound-card scenario commands against a SimAudioChip. isAudioCommand checks a
 * command word and its word count, and runAudioCommand, which the runner calls only after that
 * check, injects failures, clears recorded calls, or compares recorded writes and current property
 * values. Any mismatch is reported through *reason.
 */
#include "app/scenario_audio.h"

#include <cstdlib>

#include "platform/audiochip/sim_audio_chip.h"

namespace korvane::app {

namespace {

// Joins items with single spaces and gives "(none)" for an empty list, so {"a=1","b=2"} becomes
// "a=1 b=2".
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        out += (out.empty() ? "" : " ") + item;
    }
    return out.empty() ? "(none)" : out;
}

}  // namespace

// words counts the command itself, so a bare "audio-clear" is 1.
bool isAudioCommand(const std::string& command, std::size_t words) {
    if (command == "audio-fail") return words == 2 || words == 3;
    if (command == "audio-clear") return words == 1;
    if (command == "expect-audio-writes") return words >= 1;
    if (command == "expect-audio") return words == 4;
    return false;
}

bool runAudioCommand(audiochip::SimAudioChip* chip, const std::vector<std::string>& w,
                     std::string* reason) {
    if (chip == nullptr) {
        *reason = "the program has no simulated sound card";
        return false;
    }
    const std::string& cmd = w[0];
    if (cmd == "audio-fail") {
        audiochip::SimFailure failure;
        failure.property = w[1];
        if (w.size() == 3) {
            if (w[2] == "unsupported") {
                chip->markUnsupported(w[1]);
                return true;
            }
            char* end = nullptr;
            // The code must be a whole decimal number other than kOk, so words such as "12x" or
            // "abc" are refused.
            failure.code = static_cast<int>(std::strtol(w[2].c_str(), &end, 10));
            if (end == w[2].c_str() || *end != '\0' || failure.code == audiochip::kOk) {
                *reason = "a non-zero result code or \"unsupported\" expected";
                return false;
            }
        }
        chip->injectFailure(failure);
        return true;
    }
    if (cmd == "audio-clear") {
        chip->clearCalls();
        return true;
    }
    if (cmd == "expect-audio-writes") {
        // Only Write calls count, each as PROPERTY=VALUE in call order, so the script's words must
        // match them exactly and in the same order.
        std::vector<std::string> seen;
        for (const audiochip::ChipCall& call : chip->propertyCalls()) {
            if (call.op == "Write") {
                seen.push_back(call.property + "=" + call.value);
            }
        }
        const std::vector<std::string> wanted(w.begin() + 1, w.end());
        if (seen != wanted) {
            *reason = "the writes were: " + joined(seen);
            return false;
        }
        return true;
    }
    // expect-audio FLOW PROPERTY VALUE
    const auto flow = w[1] == "recording" ? audiochip::Flow::Recording : audiochip::Flow::Playback;
    // Only expect-audio gets here, because isAudioCommand admits no other command, and any FLOW
    // word other than these two is refused.
    if (w[1] != "recording" && w[1] != "playback") {
        *reason = "playback or recording expected";
        return false;
    }
    const auto value = chip->property(flow, w[2]);
    if (!value) {
        *reason = w[2] + " was never set";
        return false;
    }
    // Floats match within 1e-4 of the parsed word, so "0.5" matches 0.5 even though its text is
    // "0.500000". Integers must match as text, so "05" never matches 5.
    const std::string text = value->kind == audiochip::PropertyValue::Kind::Float
                                 ? std::to_string(value->scalar)
                                 : std::to_string(value->integer);
    const bool held = value->kind == audiochip::PropertyValue::Kind::Float
                          ? std::abs(value->scalar - std::strtof(w[3].c_str(), nullptr)) < 1e-4F
                          : text == w[3];
    if (!held) {
        *reason = w[2] + " is " + text;
    }
    return held;
}

}  // namespace korvane::app
