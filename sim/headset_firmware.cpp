/*
 * Implements the headset on top of the shared firmware base: factory contents for its per-profile
 * lighting blocks and power status, and light levels fed by raw 17-byte output reports rather than
 * by the command protocol. receiveLightingReport checks a report, maps its register to one colour
 * channel and a run of lights, and overwrites that run for one of the two targets. Only the levels
 * are saved, restored or copied, as hex text per target and channel; the counters and the last
 * accepted report appear only in the dump. The header states that addJson and the lasting-state
 * hooks run under mutex_, and receiveLightingReport and lighting() take mutex_ themselves.
 */
#include "sim/headset_firmware.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "sim/hex_text.h"

namespace korvane::sim {

namespace {

// Index t in kTargetNames names the same controller as HeadsetLighting::kTargets[t], so the JSON
// keys line up with the first index of levels.
const char* const kChannels[3] = {"red", "green", "blue"};
const char* const kTargetNames[2] = {"0x22", "0x44"};

// {"0x22": {"red": hex, "green": hex, "blue": hex}, "0x44": {...}}
Json::Value levelsJson(const HeadsetLighting& lighting) {
    Json::Value out(Json::objectValue);
    for (size_t t = 0; t < 2; ++t) {
        Json::Value target(Json::objectValue);
        for (size_t c = 0; c < 3; ++c) {
            // Each channel becomes 26 hex characters, two per light for 13 lights.
            target[kChannels[c]] = toHex(lighting.levels[t][c]);
        }
        out[kTargetNames[t]] = target;
    }
    return out;
}

}  // namespace

// A target that matches neither kTargets entry, or a light of 13 or more, falls through to black;
// colour(0x44, 12) returns levels[1][0][12], levels[1][1][12] and levels[1][2][12].
std::array<uint8_t, 3> HeadsetLighting::colour(uint8_t target, size_t light) const {
    for (size_t t = 0; t < 2; ++t) {
        if (kTargets[t] == target && light < kLights) {
            return {levels[t][0][light], levels[t][1][light], levels[t][2][light]};
        }
    }
    return {0, 0, 0};
}

FirmwareConfig HeadsetFirmware::defaultConfig() {
    FirmwareConfig config;
    config.info.setFirmwareVersion(0x0100);
    return config;
}

HeadsetFirmware::HeadsetFirmware(const FirmwareConfig& config)
    : Firmware(FirmwareKind::Headset, kSettingsStride, kSettingsBlockSize) {
    initialise(config);
}

Firmware::Layout HeadsetFirmware::layoutFor(const FirmwareConfig&) const {
    Layout layout;
    // Only the power region is sized here; the base completes the settings size and stride from
    // the 64 and 26 passed by the constructor.
    layout.sizes[static_cast<size_t>(Region::Power)] = 6;
    return layout;
}

void HeadsetFirmware::fillFactoryMemory(const FirmwareConfig& config, Memory& memory) const {
    std::vector<uint8_t>& settings = regionOf(memory, Region::Settings);
    for (int p = 0; p < config.profileCount; ++p) {
        // Profile p's 26-byte block starts at p*64, and the rest of each 64-byte stride stays
        // zero.
        const size_t base = kSettingsStride * static_cast<size_t>(p);
        uint8_t block[kSettingsBlockSize] = {};
        block[1] = 0x01;  // light mode code
        block[2] = 4;     // level (the headset's maximum)
        block[3] = 2;     // 4 - speed
        block[5] = 1;     // multicolour
        block[6] = 255;
        // Gives 0, 50, 100 and 150 for the default four profiles; from profile 6 the byte wraps,
        // so 6*50 = 300 stores 44.
        block[7] = static_cast<uint8_t>(p * 50);
        block[8] = 0;
        std::copy(std::begin(block), std::end(block),
                  settings.begin() + static_cast<std::ptrdiff_t>(base));
    }
    settings[0] = 0;
    // The other five power bytes stay zero.
    regionOf(memory, Region::Power)[0] = 100;
}

bool HeadsetFirmware::receiveLightingReport(std::span<const uint8_t> report,
                                            bool viaSetOutputReport) {
    std::lock_guard lock(mutex_);
    // A bus may pad the report to its collection's longest output report;
    // the padding must be zeros.
    const bool padded = report.size() > HeadsetLighting::kReportSize &&
                        std::any_of(report.begin() + HeadsetLighting::kReportSize, report.end(),
                                    [](uint8_t b) { return b != 0; });
    if (report.size() < HeadsetLighting::kReportSize || padded ||
        report[0] != HeadsetLighting::kReportId || report[3] != 0 || report[2] < 0xAA ||
        report[2] > 0xAF) {
        ++lighting_.refused;
        return false;
    }
    // Index 2 is the no-match marker, since only indices 0 and 1 are valid targets.
    size_t target = 2;
    for (size_t t = 0; t < 2; ++t) {
        if (HeadsetLighting::kTargets[t] == report[1]) {
            target = t;
        }
    }
    if (target == 2) {
        ++lighting_.refused;
        return false;
    }
    // Register 0xAD gives reg 3, channel 0 (red), and lights 7 to 12, filled from report bytes 4
    // to 9; bytes 10 to 16 are then ignored. Registers below 0xAD use bytes 4 to 10.
    const size_t reg = report[2] - 0xAA;   // 0..5
    const size_t channel = reg % 3;        // red, green, blue
    const size_t first = reg < 3 ? 0 : 7;  // lights 0-6 or 7-12
    const size_t count = reg < 3 ? 7 : 6;
    auto& levels = lighting_.levels[target][channel];
    std::copy_n(report.begin() + 4, count, levels.begin() + static_cast<std::ptrdiff_t>(first));
    ++lighting_.reports;
    if (viaSetOutputReport) {
        ++lighting_.viaSetOutputReport;
    }
    // Only the first 17 bytes are kept, so any zero padding is dropped.
    std::copy_n(report.begin(), HeadsetLighting::kReportSize, lighting_.last.begin());
    return true;
}

HeadsetLighting HeadsetFirmware::lighting() const {
    std::lock_guard lock(mutex_);
    return lighting_;
}

void HeadsetFirmware::addJson(Json::Value& out) const {
    Json::Value lighting = levelsJson(lighting_);
    lighting["reports"] = static_cast<Json::UInt64>(lighting_.reports);
    lighting["viaSetOutputReport"] = static_cast<Json::UInt64>(lighting_.viaSetOutputReport);
    lighting["refused"] = static_cast<Json::UInt64>(lighting_.refused);
    lighting["last"] = toHex(lighting_.last);
    out["lighting"] = lighting;
}

void HeadsetFirmware::addLastingState(Json::Value& out) const {
    out["lighting"] = levelsJson(lighting_);
}

bool HeadsetFirmware::readLastingState(const Json::Value& state, std::string* error) {
    const auto fail = [error](std::string reason) {
        if (error != nullptr) {
            *error = std::move(reason);
        }
        return false;
    };
    const Json::Value& lighting = state["lighting"];
    if (!lighting.isObject()) {
        return fail("it has no \"lighting\" object");
    }
    // The levels are parsed into a local copy and assigned only after all six channels decode, so
    // a bad entry leaves lighting_ as it was.
    decltype(HeadsetLighting::levels) levels{};
    for (size_t t = 0; t < 2; ++t) {
        const Json::Value& target = lighting[kTargetNames[t]];
        if (!target.isObject()) {
            return fail(std::string("its lighting has no target ") + kTargetNames[t]);
        }
        for (size_t c = 0; c < 3; ++c) {
            const Json::Value& text = target[kChannels[c]];
            const std::optional<std::vector<uint8_t>> bytes =
                text.isString() ? fromHex(text.asString()) : std::nullopt;
            // A non-string becomes nullopt here; each channel must decode to exactly 13 bytes,
            // that is 26 hex digits.
            if (!bytes || bytes->size() != HeadsetLighting::kLights) {
                return fail(std::string("its lighting ") + kTargetNames[t] + " " + kChannels[c] +
                            " is not " + std::to_string(HeadsetLighting::kLights) +
                            " bytes of hex text");
            }
            std::copy(bytes->begin(), bytes->end(), levels[t][c].begin());
        }
    }
    // The counters and the last report keep their current values.
    lighting_.levels = levels;
    return true;
}

void HeadsetFirmware::copyLastingState(const Firmware& from) {
    // The base checked the kind, and HeadsetFirmware is the only headset.
    lighting_.levels = static_cast<const HeadsetFirmware&>(from).lighting_.levels;
}

}  // namespace korvane::sim
