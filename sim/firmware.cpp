/*
 * Simulates a device's firmware as a set of byte regions sized from a FirmwareConfig, answering
 * command packets against them under one mutex. handle checks the checksum, answers the session,
 * link and host-lighting commands itself and routes region commands through accessRegion, which
 * bounds-checks and reads or writes; refusals, command counts and session writes are tallied on
 * the way. reset builds fresh memory from a configuration, and initialise retries it with a single
 * profile on failure. savedState and restoreState carry configuration and regions through JSON,
 * and copyStateFrom copies them between instances of the same kind, with addLastingState,
 * readLastingState and copyLastingState called at the matching points.
 */
#include "sim/firmware.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "sim/hex_text.h"

namespace korvane::sim {

namespace {

// Indexed by the Region value: regionName, both JSON writers and restoreState's name lookup all
// rely on this order matching the enum.
const char* const kRegionNames[kRegionCount] = {
    "deviceInformation", "settings", "keyTable", "ledIndex",
    "customLight",       "macro",    "recoil",   "power",
    "lightStream",
};

// "%02x" pads to two digits, so 10 becomes "0x0a"; four characters and the terminator fit the
// buffer.
std::string hexByte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

// One entry of the table handle searches linearly; a command code absent from it and not handled
// by the switch is refused as unknown.
struct RegionCommand {
    Command command;
    Region region;
    bool isWrite;
};

// Commands that read or write one region at the packet's offset.
constexpr RegionCommand kRegionCommands[] = {
    {Command::ReadInfo, Region::Info, false},
    {Command::ReadSettings, Region::Settings, false},
    {Command::WriteSettings, Region::Settings, true},
    {Command::ReadKeyTable, Region::KeyTable, false},
    {Command::WriteKeyTable, Region::KeyTable, true},
    {Command::ReadLedIndex, Region::LedIndex, false},
    {Command::ReadCustomLight, Region::CustomLight, false},
    {Command::WriteCustomLight, Region::CustomLight, true},
    {Command::LightStream, Region::LightStream, true},
    {Command::WriteMacro, Region::Macro, true},
    {Command::WriteRecoil, Region::Recoil, true},
    {Command::ReadPower, Region::Power, false},
};

}  // namespace

const char* toString(FirmwareKind kind) {
    switch (kind) {
        case FirmwareKind::Mouse:
            return "mouse";
        case FirmwareKind::Keyboard:
            return "keyboard";
        case FirmwareKind::Pad:
            return "pad";
        case FirmwareKind::Headset:
            return "headset";
    }
    return "unknown";
}

// A value at or past kRegionCount yields "unknown" rather than reading past the table.
const char* regionName(Region region) {
    const auto index = static_cast<size_t>(region);
    return index < kRegionCount ? kRegionNames[index] : "unknown";
}

// Stride and block size stay fixed for the instance; fullLayout copies them into every layout it
// builds.
Firmware::Firmware(FirmwareKind kind, size_t settingsStride, size_t settingsBlockSize)
    : kind_(kind), settingsStride_(settingsStride), settingsBlockSize_(settingsBlockSize) {}

// reset refuses only an out-of-range profile count, so the retry keeps the rest of the
// configuration and drops to one profile.
void Firmware::initialise(const FirmwareConfig& config) {
    if (!reset(config)) {
        FirmwareConfig fallback = config;
        fallback.profileCount = 1;
        reset(fallback);
    }
}

// Callers must pass a profile count of at least 1 (reset and restoreState check this first), since
// the formula subtracts one. The last block may be longer than the stride: with stride 0x100 and
// block 0x180, three profiles need max(0x300, 0x200 + 0x180) = 0x380 bytes; with block 0x80 the
// stride wins at 0x300.
Firmware::Layout Firmware::fullLayout(const FirmwareConfig& config) const {
    Layout layout = layoutFor(config);
    layout.settingsStride = settingsStride_;
    layout.settingsBlockSize = settingsBlockSize_;
    const auto profiles = static_cast<size_t>(config.profileCount);
    layout.sizes[static_cast<size_t>(Region::Settings)] =
        std::max(profiles * settingsStride_, (profiles - 1) * settingsStride_ + settingsBlockSize_);
    layout.sizes[static_cast<size_t>(Region::Info)] = DeviceInformation::kSize;
    return layout;
}

// The new memory is built without the lock and swapped in at the end, so a refused configuration
// leaves the running state untouched; a successful reset also zeroes every counter and the write
// session.
bool Firmware::reset(const FirmwareConfig& config) {
    if (config.profileCount < 1 || config.profileCount > kMaxProfiles) {
        return false;
    }
    const Layout layout = fullLayout(config);

    Memory memory;
    for (size_t i = 0; i < kRegionCount; ++i) {
        memory[i].assign(layout.sizes[i], 0);
    }
    std::copy(config.info.bytes.begin(), config.info.bytes.end(),
              regionOf(memory, Region::Info).begin());
    fillFactoryMemory(config, memory);

    std::lock_guard lock(mutex_);
    config_ = config;
    layout_ = layout;
    memory_ = std::move(memory);
    session_ = {};
    refusals_ = {};
    hostLightingRequests_ = 0;
    lightStreamChunks_ = 0;
    commandCounts_.clear();
    clearState();
    return true;
}

FirmwareConfig Firmware::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

// Every refusal echoes the command's code, length and offset with the failing status and records
// "0x.. : reason" as the last refusal.
Packet Firmware::refuse(const CommandView& cmd, uint8_t status, uint64_t& counter,
                        std::string reason) {
    ++counter;
    refusals_.last = hexByte(cmd.code) + ": " + std::move(reason);
    return makeAnswer(cmd.code, cmd.length, cmd.offset, status);
}

// An empty region belongs to a kind that lacks it, so the command counts as unknown rather than
// out of range. Widening the offset keeps the sum from wrapping. Example: in a 64-byte region, 8
// bytes at offset 60 reach 68 and are refused. Light-stream writes are counted as chunks only;
// other writes count inside or outside an open write session.
Packet Firmware::accessRegion(const CommandView& cmd, Region region, bool isWrite) {
    std::vector<uint8_t>& bytes = memory_[static_cast<size_t>(region)];
    if (bytes.empty()) {
        return refuse(cmd, kStatusRefused, refusals_.unknownCommand, "unknown command");
    }
    if (cmd.length > kMaxData || size_t{cmd.offset} + cmd.length > bytes.size()) {
        char reason[96];
        std::snprintf(reason, sizeof reason, "%u bytes at %u outside %s (%zu bytes)",
                      unsigned{cmd.length}, unsigned{cmd.offset}, regionName(region), bytes.size());
        return refuse(cmd, kStatusRefused, refusals_.outOfRange, reason);
    }
    uint8_t* const at = bytes.data() + cmd.offset;
    if (isWrite) {
        std::copy_n(cmd.data.begin(), cmd.length, at);
        if (region == Region::LightStream) {
            ++lightStreamChunks_;
        } else if (session_.open) {
            ++session_.writesInSession;
        } else {
            ++session_.writesOutside;
        }
        return makeAnswer(cmd.code, cmd.length, cmd.offset, kStatusOk);
    }
    return makeAnswer(cmd.code, cmd.length, cmd.offset, kStatusOk,
                      std::span<const uint8_t>(at, cmd.length));
}

// The command is counted before the checksum test, so commandCounts_ includes packets later
// refused. BeginWrite and EndWrite only switch the session flag and count, so unmatched or
// repeated calls are accepted. HostLighting on a layout that does not take it falls through to the
// unknown-command refusal.
Packet Firmware::handle(const Packet& packet) {
    const CommandView cmd = view(packet);
    std::lock_guard lock(mutex_);
    ++commandCounts_[cmd.code];
    if (!checksumMatches(packet)) {
        return refuse(cmd, kStatusBadChecksum, refusals_.badChecksum, "bad checksum");
    }
    switch (static_cast<Command>(cmd.code)) {
        case Command::BeginWrite:
            session_.open = true;
            ++session_.begins;
            return makeAnswer(cmd.code, 0, cmd.offset, kStatusOk);
        case Command::EndWrite:
            session_.open = false;
            ++session_.ends;
            return makeAnswer(cmd.code, 0, cmd.offset, kStatusOk);
        case Command::LinkQuery: {
            // Reached directly, the device is its own link.
            const uint8_t reachable[] = {0xFF};
            return makeAnswer(cmd.code, 0, cmd.offset, kStatusOk, reachable);
        }
        case Command::HostLighting:
            if (!layout_.takesHostLighting) {
                break;
            }
            ++hostLightingRequests_;
            return makeAnswer(cmd.code, 0, cmd.offset, kStatusOk);
        default:
            for (const RegionCommand& rc : kRegionCommands) {
                if (static_cast<uint8_t>(rc.command) == cmd.code) {
                    return accessRegion(cmd, rc.region, rc.isWrite);
                }
            }
            break;
    }
    return refuse(cmd, kStatusRefused, refusals_.unknownCommand, "unknown command");
}

// Only codes with high byte 0x10 or 0x11 act; the low nibble is the profile and the next nibble
// the stage. Example: 0x1123 makes profile 3 active and stores stage 2 at 3 × stride + stageByte,
// if that lies inside the settings region. Profiles beyond the configured count are ignored.
void Firmware::applyNotification(uint16_t code) {
    const uint8_t high = static_cast<uint8_t>(code >> 8);
    if (high != 0x10 && high != 0x11) {
        return;
    }
    const int profile = code & 0x0F;
    const int stage = (code >> 4) & 0x0F;
    std::lock_guard lock(mutex_);
    if (profile >= config_.profileCount) {
        return;
    }
    std::vector<uint8_t>& settings = regionOf(memory_, Region::Settings);
    settings[0] = static_cast<uint8_t>(profile);
    if (high == 0x11 && layout_.stageByte >= 0) {
        const size_t at =
            settingsStride_ * static_cast<size_t>(profile) + static_cast<size_t>(layout_.stageByte);
        if (at < settings.size()) {
            settings[at] = static_cast<uint8_t>(stage);
        }
    }
}

// This implementation takes no lighting report and ignores both arguments.
bool Firmware::receiveLightingReport(std::span<const uint8_t>, bool) {
    return false;
}

size_t Firmware::regionSize(Region region) const {
    std::lock_guard lock(mutex_);
    return memory_[static_cast<size_t>(region)].size();
}

// The check is written so offset plus length cannot overflow; any out-of-range request returns an
// empty vector rather than a partial one.
std::vector<uint8_t> Firmware::read(Region region, size_t offset, size_t length) const {
    std::lock_guard lock(mutex_);
    const std::vector<uint8_t>& bytes = memory_[static_cast<size_t>(region)];
    if (offset > bytes.size() || length > bytes.size() - offset) {
        return {};
    }
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

std::vector<uint8_t> Firmware::readAll(Region region) const {
    std::lock_guard lock(mutex_);
    return memory_[static_cast<size_t>(region)];
}

// Unlike a write command, this bypasses the session and chunk counters; on a range failure memory
// is left unchanged.
bool Firmware::write(Region region, size_t offset, std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    std::vector<uint8_t>& target = memory_[static_cast<size_t>(region)];
    if (offset > target.size() || bytes.size() > target.size() - offset) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), target.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

// Byte 0 of the settings region holds the active profile, as applyNotification sets it; an empty
// region reports profile 0.
uint8_t Firmware::activeProfile() const {
    std::lock_guard lock(mutex_);
    const std::vector<uint8_t>& settings = memory_[static_cast<size_t>(Region::Settings)];
    return settings.empty() ? 0 : settings[0];
}

// Reads only settingsStride_, which nothing here changes after construction, so no lock is taken;
// negative profiles are clamped to 0.
size_t Firmware::settingsBlockAddress(int profile) const {
    return settingsStride_ * static_cast<size_t>(std::max(profile, 0));
}

WriteSession Firmware::writeSession() const {
    std::lock_guard lock(mutex_);
    return session_;
}

Refusals Firmware::refusals() const {
    std::lock_guard lock(mutex_);
    return refusals_;
}

uint64_t Firmware::hostLightingRequests() const {
    std::lock_guard lock(mutex_);
    return hostLightingRequests_;
}

uint64_t Firmware::commandCount(uint8_t code) const {
    std::lock_guard lock(mutex_);
    const auto it = commandCounts_.find(code);
    return it == commandCounts_.end() ? 0 : it->second;
}

uint64_t Firmware::lightStreamChunks() const {
    std::lock_guard lock(mutex_);
    return lightStreamChunks_;
}

// Regions the kind lacks (empty) are omitted, the host-lighting count appears only for layouts
// that take it, and command counts are keyed by hex code; addJson runs last, still under the lock.
Json::Value Firmware::toJson() const {
    std::lock_guard lock(mutex_);
    Json::Value out(Json::objectValue);
    out["kind"] = toString(kind_);
    out["profileCount"] = config_.profileCount;
    const std::vector<uint8_t>& settings = memory_[static_cast<size_t>(Region::Settings)];
    out["activeProfile"] = settings.empty() ? 0 : settings[0];
    out["settingsStride"] = static_cast<Json::UInt64>(settingsStride_);
    out["settingsBlockSize"] = static_cast<Json::UInt64>(settingsBlockSize_);

    Json::Value regions(Json::objectValue);
    for (size_t i = 0; i < kRegionCount; ++i) {
        if (!memory_[i].empty()) {
            regions[kRegionNames[i]] = toHex(memory_[i]);
        }
    }
    out["regions"] = regions;

    Json::Value session(Json::objectValue);
    session["open"] = session_.open;
    session["begins"] = static_cast<Json::UInt64>(session_.begins);
    session["ends"] = static_cast<Json::UInt64>(session_.ends);
    session["writesInSession"] = static_cast<Json::UInt64>(session_.writesInSession);
    session["writesOutside"] = static_cast<Json::UInt64>(session_.writesOutside);
    out["writeSession"] = session;

    Json::Value refused(Json::objectValue);
    refused["badChecksum"] = static_cast<Json::UInt64>(refusals_.badChecksum);
    refused["unknownCommand"] = static_cast<Json::UInt64>(refusals_.unknownCommand);
    refused["outOfRange"] = static_cast<Json::UInt64>(refusals_.outOfRange);
    refused["last"] = refusals_.last;
    out["refusals"] = refused;

    if (layout_.takesHostLighting) {
        out["hostLightingRequests"] = static_cast<Json::UInt64>(hostLightingRequests_);
    }
    out["lightStreamChunks"] = static_cast<Json::UInt64>(lightStreamChunks_);

    Json::Value commands(Json::objectValue);
    for (const auto& [code, count] : commandCounts_) {
        commands[hexByte(code)] = static_cast<Json::UInt64>(count);
    }
    out["commands"] = commands;
    addJson(out);
    return out;
}

// Only the configuration, the regions and what addLastingState adds are saved; counters, refusals
// and the write session are not.
Json::Value Firmware::savedState() const {
    std::lock_guard lock(mutex_);
    Json::Value out(Json::objectValue);
    out["kind"] = toString(kind_);
    Json::Value configuration(Json::objectValue);
    configuration["profileCount"] = config_.profileCount;
    configuration["deviceInformation"] = toHex(config_.info.bytes);
    out["configuration"] = configuration;
    Json::Value regions(Json::objectValue);
    for (size_t i = 0; i < kRegionCount; ++i) {
        if (!memory_[i].empty()) {
            regions[kRegionNames[i]] = toHex(memory_[i]);
        }
    }
    out["regions"] = regions;
    addLastingState(out);
    return out;
}

namespace {

// Writes the reason only when the caller asked for one and always yields false, so checks can
// return it directly.
bool fail(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return false;
}

}  // namespace

bool Firmware::restoreState(const Json::Value& state, std::string* error) {
    // Everything is checked before the lock is taken; nothing changes on failure.
    if (!state.isObject()) {
        return fail(error, "its entry is not a JSON object");
    }
    const Json::Value& kind = state["kind"];
    if (!kind.isString()) {
        return fail(error, "it has no \"kind\"");
    }
    if (kind.asString() != toString(kind_)) {
        return fail(error, "it is a " + kind.asString() + " in the file but a " + toString(kind_) +
                               " here");
    }

    const Json::Value& configuration = state["configuration"];
    if (!configuration.isObject()) {
        return fail(error, "it has no \"configuration\" object");
    }
    const Json::Value& profiles = configuration["profileCount"];
    if (!profiles.isInt() || profiles.asInt() < 1 || profiles.asInt() > kMaxProfiles) {
        return fail(error, "its profile count is not a whole number from 1 to " +
                               std::to_string(kMaxProfiles));
    }
    const Json::Value& infoText = configuration["deviceInformation"];
    const std::optional<std::vector<uint8_t>> info =
        infoText.isString() ? fromHex(infoText.asString()) : std::nullopt;
    if (!info || info->size() != DeviceInformation::kSize) {
        return fail(error, "its configured device information is not " +
                               std::to_string(DeviceInformation::kSize) + " bytes of hex text");
    }
    FirmwareConfig config;
    config.profileCount = profiles.asInt();
    std::copy(info->begin(), info->end(), config.info.bytes.begin());
    const Layout layout = fullLayout(config);

    const Json::Value& regions = state["regions"];
    if (!regions.isObject()) {
        return fail(error, "it has no \"regions\" object");
    }
    // Every stored name must be a known region that this kind's layout gives a nonzero size.
    for (const std::string& name : regions.getMemberNames()) {
        const auto* known = std::find(std::begin(kRegionNames), std::end(kRegionNames), name);
        if (known == std::end(kRegionNames)) {
            return fail(error, "it has a region \"" + name + "\" no device has");
        }
        if (layout.sizes[static_cast<size_t>(known - std::begin(kRegionNames))] == 0) {
            return fail(error,
                        "it has a region \"" + name + "\" a " + toString(kind_) + " does not have");
        }
    }
    // Conversely, every region the layout sizes must be present with exactly that length; regions
    // of size zero stay empty.
    Memory memory;
    for (size_t i = 0; i < kRegionCount; ++i) {
        if (layout.sizes[i] == 0) {
            continue;
        }
        const Json::Value& text = regions[kRegionNames[i]];
        if (text.isNull()) {
            return fail(error, std::string("its region \"") + kRegionNames[i] + "\" is missing");
        }
        std::optional<std::vector<uint8_t>> bytes =
            text.isString() ? fromHex(text.asString()) : std::nullopt;
        if (!bytes) {
            return fail(error,
                        std::string("its region \"") + kRegionNames[i] + "\" is not hex text");
        }
        if (bytes->size() != layout.sizes[i]) {
            return fail(error, std::string("its region \"") + kRegionNames[i] + "\" holds " +
                                   std::to_string(bytes->size()) +
                                   " bytes where its configuration needs " +
                                   std::to_string(layout.sizes[i]));
        }
        memory[i] = std::move(*bytes);
    }

    // If readLastingState refuses, the configuration and memory are not replaced; counters,
    // refusals and the write session are never reset by a restore.
    std::lock_guard lock(mutex_);
    if (!readLastingState(state, error)) {
        return false;
    }
    config_ = config;
    layout_ = layout;
    memory_ = std::move(memory);
    return true;
}

// A self-copy returns at once, as locking the same mutex twice through scoped_lock would deadlock.
// scoped_lock takes both mutexes without a lock-order deadlock, and only the configuration,
// layout, memory and lasting state are copied, not the counters.
bool Firmware::copyStateFrom(const Firmware& other) {
    if (&other == this) {
        return true;
    }
    if (other.kind_ != kind_) {
        return false;
    }
    std::scoped_lock lock(mutex_, other.mutex_);
    config_ = other.config_;
    layout_ = other.layout_;
    memory_ = other.memory_;
    copyLastingState(other);
    return true;
}

}  // namespace korvane::sim
