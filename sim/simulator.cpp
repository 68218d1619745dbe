/*
 * Keeps the simulated USB devices, keyed by bus name, and the firmware objects behind them, keyed
 * by firmware name, and plugs devices onto or off the shared bus. Several bus names can map to one
 * firmware object, so they share one memory. mutex_ guards both maps and the extra state.
 * plugMutex_ serialises plug, unplug, configure and restoreState, so a check that no device is
 * attached cannot be overtaken by a plug before the action that relies on it. Saved state is a
 * versioned JSON object holding each firmware's savedState; loading restores every firmware into a
 * fresh object before changing any live one.
 */
#include "sim/simulator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <json/writer.h>

#include "platform/files/atomic_file.h"
#include "platform/files/json_document.h"
#include "platform/log/logger.h"
#include "sim/firmware_factory.h"

namespace korvane::sim {

namespace {

// When the bus name begins with the model's name, that prefix is replaced by the firmware name and
// the suffix is kept: with model "X" and firmware name "Y", bus name "X-2" maps to firmware "Y-2".
// Any other bus name is its own firmware name.
std::string firmwareNameFor(const ModelSpec& spec, const std::string& busName) {
    const std::string_view model = spec.name;
    if (busName.starts_with(model)) {
        return spec.firmwareName + busName.substr(model.size());
    }
    return busName;
}

bool fail(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return false;
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Missing is kept apart from Failed so that loadState can treat a state file that does not exist
// yet as success.
enum class ReadResult { Read, Missing, Failed };

// The whole content of a regular file of at most `limit` bytes.
ReadResult readSmallFile(const std::filesystem::path& path, size_t limit, std::string& text,
                         std::string& why) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Only a missing path counts as Missing; any other open error is Failed with the system
        // message.
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        why = std::error_code(errno, std::generic_category()).message();
        return ReadResult::Failed;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        why = std::error_code(errno, std::generic_category()).message();
        return ReadResult::Failed;
    }
    // Folders, FIFOs and device nodes are rejected before any read.
    if (!S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        return ReadResult::Failed;
    }
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > limit) {
        // The message gives the limit in whole MiB, as limit >> 20.
        why = "it is larger than " + std::to_string(limit >> 20) + " MiB";
        return ReadResult::Failed;
    }
    // Read until the end, but never more than the limit: the file may grow meanwhile.
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            why = std::error_code(errno, std::generic_category()).message();
            return ReadResult::Failed;
        }
        if (got == 0) {
            return ReadResult::Read;
        }
        // The fstat size may be stale, so the running total is checked again on each chunk.
        if (text.size() + static_cast<size_t>(got) > limit) {
            why = "it is larger than " + std::to_string(limit >> 20) + " MiB";
            return ReadResult::Failed;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

// Registers one device per known model under the model's own name; none of them is plugged.
Simulator::Simulator(std::shared_ptr<Bus> bus) : bus_(std::move(bus)) {
    std::lock_guard lock(mutex_);
    for (const ModelSpec& spec : allModels()) {
        addLocked(spec.model, spec.name);
    }
}

// Collects attached names under the lock and calls the bus only after releasing mutex_.
Simulator::~Simulator() {
    std::vector<std::string> plugged;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [name, entry] : devices_) {
            if (entry.device->attached()) {
                plugged.push_back(name);
            }
        }
    }
    for (const std::string& name : plugged) {
        bus_->unplug(name);
    }
}

std::vector<std::string> Simulator::modelNames() {
    std::vector<std::string> names;
    for (const ModelSpec& spec : allModels()) {
        names.emplace_back(spec.name);
    }
    return names;
}

Simulator::Entry* Simulator::find(const std::string& busName) {
    const auto it = devices_.find(busName);
    return it == devices_.end() ? nullptr : &it->second;
}

const Simulator::Entry* Simulator::find(const std::string& busName) const {
    const auto it = devices_.find(busName);
    return it == devices_.end() ? nullptr : &it->second;
}

// Caller holds mutex_. An empty name yields nullptr. An existing bus name is returned again for
// the same model and refused for another model. The firmware is looked up by its derived name and
// created on first use; an existing firmware of another kind refuses the device.
Simulator::Entry* Simulator::addLocked(Model model, const std::string& busName) {
    if (busName.empty()) {
        return nullptr;
    }
    if (Entry* existing = find(busName)) {
        return existing->model == model ? existing : nullptr;
    }
    const ModelSpec& spec = specOf(model);
    const std::string fwName = firmwareNameFor(spec, busName);
    std::shared_ptr<Firmware>& firmware = firmware_[fwName];
    if (!firmware) {
        firmware = makeFirmware(spec.firmware);
    } else if (firmware->kind() != spec.firmware) {
        return nullptr;
    }
    Entry entry{model, fwName, std::make_shared<UsbDevice>(busName, model, firmware)};
    return &devices_.emplace(busName, std::move(entry)).first->second;
}

// The name is tried first as a bus name, then as a firmware name, so a bus name hides a firmware
// of the same name. at() relies on each entry's firmwareName being present in firmware_.
std::shared_ptr<Firmware> Simulator::firmwareLocked(const std::string& name) const {
    if (const Entry* entry = find(name)) {
        return firmware_.at(entry->firmwareName);
    }
    const auto it = firmware_.find(name);
    return it == firmware_.end() ? nullptr : it->second;
}

bool Simulator::add(const std::string& model, const std::string& busName) {
    const std::optional<Model> m = modelByName(model);
    if (!m) {
        return false;
    }
    std::lock_guard lock(mutex_);
    // An empty bus name defaults to the model name.
    return addLocked(*m, busName.empty() ? model : busName) != nullptr;
}

// With an empty busName the first argument must already be a bus name. Otherwise it must be a
// model name, and the device is added under busName or reused when that name already has the same
// model. An attached device is refused, and the bus is called outside mutex_.
bool Simulator::plug(const std::string& modelOrBusName, const std::string& busName) {
    std::lock_guard plugLock(plugMutex_);
    std::shared_ptr<UsbDevice> device;
    {
        std::lock_guard lock(mutex_);
        Entry* entry = nullptr;
        if (busName.empty()) {
            entry = find(modelOrBusName);
        } else if (const std::optional<Model> model = modelByName(modelOrBusName)) {
            entry = addLocked(*model, busName);
        }
        if (entry == nullptr) {
            log::debugf("sim: cannot plug \"%s\" as \"%s\"", modelOrBusName.c_str(),
                        busName.c_str());
            return false;
        }
        device = entry->device;
    }
    if (device->attached()) {
        return false;
    }
    return bus_->plug(device);
}

bool Simulator::unplug(const std::string& busName) {
    std::lock_guard plugLock(plugMutex_);
    std::shared_ptr<UsbDevice> device = this->device(busName);
    if (!device || !device->attached()) {
        return false;
    }
    return bus_->unplug(busName);
}

bool Simulator::isPlugged(const std::string& busName) const {
    const std::shared_ptr<UsbDevice> d = device(busName);
    return d && d->attached();
}

bool Simulator::link(const std::string& busName, bool on) {
    const std::shared_ptr<UsbDevice> d = device(busName);
    return d && d->setLink(on);
}

bool Simulator::notify(const std::string& busName, uint16_t code) {
    const std::shared_ptr<UsbDevice> d = device(busName);
    return d && d->notify(code);
}

bool Simulator::setLatency(const std::string& busName, std::chrono::microseconds latency) {
    const std::shared_ptr<UsbDevice> d = device(busName);
    if (!d) {
        return false;
    }
    d->setLatency(latency);
    return true;
}

// Throws rather than returning null because the result is a reference.
FaultPlan& Simulator::faults(const std::string& busName) {
    const std::shared_ptr<UsbDevice> d = device(busName);
    if (!d) {
        throw std::out_of_range("no simulated device named \"" + busName + "\"");
    }
    // Devices live as long as the simulator, so the reference stays valid.
    return d->faults();
}

// Accepts a bus name or a firmware name. It is refused while any device sharing the firmware is
// attached, and the check and the reset both run under plugMutex_ so no plug can slip in between.
// reset itself refuses a profile count outside 1..kMaxProfiles.
bool Simulator::configure(const std::string& name, const FirmwareConfig& config) {
    std::lock_guard plugLock(plugMutex_);
    std::shared_ptr<Firmware> firmware;
    {
        std::lock_guard lock(mutex_);
        firmware = firmwareLocked(name);
        if (!firmware) {
            return false;
        }
        for (const auto& [busName, entry] : devices_) {
            if (entry.device->firmware() == firmware && entry.device->attached()) {
                return false;
            }
        }
    }
    return firmware->reset(config);
}

FirmwareConfig Simulator::config(const std::string& name) const {
    const std::shared_ptr<Firmware> fw = firmware(name);
    // An unknown name gives a default FirmwareConfig, which the caller cannot tell from a real
    // default.
    return fw ? fw->config() : FirmwareConfig{};
}

std::shared_ptr<Firmware> Simulator::firmware(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return firmwareLocked(name);
}

std::shared_ptr<UsbDevice> Simulator::device(const std::string& busName) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(busName);
    return entry ? entry->device : nullptr;
}

std::string Simulator::firmwareName(const std::string& busName) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(busName);
    return entry ? entry->firmwareName : std::string();
}

// Firmware are keyed by firmware name and devices by bus name, and each device records which
// firmware it uses.
Json::Value Simulator::dump() const {
    std::lock_guard lock(mutex_);
    Json::Value out(Json::objectValue);
    Json::Value firmware(Json::objectValue);
    for (const auto& [name, fw] : firmware_) {
        firmware[name] = fw->toJson();
    }
    Json::Value devices(Json::objectValue);
    for (const auto& [name, entry] : devices_) {
        Json::Value d = entry.device->toJson();
        d["firmware"] = entry.firmwareName;
        devices[name] = d;
    }
    out["firmware"] = firmware;
    out["devices"] = devices;
    return out;
}

// dump() takes mutex_, so this must not be called with it held. The text goes to path plus ".tmp"
// and is renamed over path, so path holds either the old or the new whole file. A failed write or
// rename removes the temporary file.
bool Simulator::writeToFile(const std::filesystem::path& path, const Json::Value& audio) const {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    Json::Value document = dump();
    if (!audio.isNull()) {
        document["audio"] = audio;
    }
    const std::string text = Json::writeString(builder, document) + "\n";
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            return false;
        }
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.flush();
        if (!file) {
            file.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

Json::Value Simulator::state() const {
    std::lock_guard lock(mutex_);
    Json::Value firmware(Json::objectValue);
    for (const auto& [name, fw] : firmware_) {
        firmware[name] = fw->savedState();
    }
    Json::Value out(Json::objectValue);
    out["format"] = kStateFormat;
    out["version"] = kStateVersion;
    out["firmware"] = firmware;
    if (!extra_.isNull()) {
        out["extra"] = extra_;
    }
    return out;
}

// The header is checked first. Then each saved firmware is restored into a new object of its kind.
// Then, under both locks, names, kinds and plugged devices are checked, and only then is anything
// committed. Firmware missing from the file keep their state. Names new to this simulator are
// added with no device.
bool Simulator::restoreState(const Json::Value& state, std::string* error) {
    if (!state.isObject()) {
        return fail(error, "not a simulator state (the document is not a JSON object)");
    }
    const Json::Value& format = state["format"];
    if (!format.isString() || format.asString() != kStateFormat) {
        return fail(error, std::string("not a simulator state (\"format\" is not \"") +
                               kStateFormat + "\")");
    }
    const Json::Value& version = state["version"];
    if (!version.isInt()) {
        return fail(error, "the simulator state has no version number");
    }
    if (version.asInt() != kStateVersion) {
        return fail(error, "the simulator state has version " + std::to_string(version.asInt()) +
                               "; this program reads version " + std::to_string(kStateVersion));
    }
    const Json::Value& saved = state["firmware"];
    if (!saved.isObject()) {
        return fail(error, "the simulator state has no \"firmware\" object");
    }

    // Each saved firmware is first restored into a private object of its kind,
    // so a file that fails half way changes nothing.
    std::map<std::string, std::shared_ptr<Firmware>> staged;
    for (const std::string& name : saved.getMemberNames()) {
        const Json::Value& entry = saved[name];
        if (name.empty()) {
            return fail(error, "a firmware in the simulator state has an empty name");
        }
        // A non-object entry gives a null kind and fails the kind check below.
        const Json::Value& kindText = entry.isObject() ? entry["kind"] : Json::Value();
        std::optional<FirmwareKind> kind;
        for (FirmwareKind k : {FirmwareKind::Mouse, FirmwareKind::Keyboard, FirmwareKind::Pad,
                               FirmwareKind::Headset}) {
            if (kindText.isString() && kindText.asString() == toString(k)) {
                kind = k;
            }
        }
        if (!kind) {
            return fail(error, "firmware " + quoted(name) +
                                   ": its \"kind\" is not mouse, keyboard, pad or headset");
        }
        std::shared_ptr<Firmware> fw = makeFirmware(*kind);
        std::string why;
        if (!fw->restoreState(entry, &why)) {
            return fail(error, "firmware " + quoted(name) + ": " + why);
        }
        staged.emplace(name, std::move(fw));
    }

    std::lock_guard plugLock(plugMutex_);
    std::lock_guard lock(mutex_);
    for (const auto& [name, fw] : staged) {
        // Refused because firmwareLocked resolves bus names first, so a firmware under this name
        // could not be reached by it.
        if (const Entry* entry = find(name); entry != nullptr && entry->firmwareName != name) {
            return fail(error, "firmware " + quoted(name) +
                                   ": that is the name of the USB device " + quoted(name) +
                                   ", whose firmware is " + quoted(entry->firmwareName));
        }
        // A name not present here needs no further checks; the commit loop inserts it.
        const auto existing = firmware_.find(name);
        if (existing == firmware_.end()) {
            continue;
        }
        if (existing->second->kind() != fw->kind()) {
            return fail(error, "firmware " + quoted(name) + ": it is a " + toString(fw->kind()) +
                                   " in the file but a " + toString(existing->second->kind()) +
                                   " here");
        }
        for (const auto& [busName, device] : devices_) {
            if (device.firmwareName == name && device.device->attached()) {
                return fail(error, "firmware " + quoted(name) + ": its USB device " +
                                       quoted(busName) +
                                       " is plugged in (load the state before plugging)");
            }
        }
    }
    // Existing objects are updated in place, so devices already holding the shared pointer see the
    // restored memory. copyStateFrom cannot meet another kind, because the kind was checked above.
    for (auto& [name, fw] : staged) {
        std::shared_ptr<Firmware>& slot = firmware_[name];
        if (slot) {
            slot->copyStateFrom(*fw);
        } else {
            slot = std::move(fw);
        }
    }
    // A missing "extra" reads as null, so an earlier extra state is cleared.
    extra_ = state["extra"];
    return true;
}

void Simulator::setExtraState(Json::Value extra) {
    std::lock_guard lock(mutex_);
    extra_ = std::move(extra);
}

Json::Value Simulator::extraState() const {
    std::lock_guard lock(mutex_);
    return extra_;
}

bool Simulator::saveState(const std::filesystem::path& path, std::string* error) const {
    if (!files::writeFileAtomically(path, files::JsonDocumentText(state()))) {
        return fail(error, "cannot write the simulator state to " + path.string());
    }
    return true;
}

// A missing file returns true and changes nothing. A file of only whitespace, invalid JSON, or a
// state that restoreState refuses gives an error naming the path.
bool Simulator::loadState(const std::filesystem::path& path, std::string* error) {
    try {
        std::string text;
        std::string why;
        switch (readSmallFile(path, kMaxStateFileSize, text, why)) {
            case ReadResult::Missing:
                return true;
            case ReadResult::Failed:
                return fail(error, "cannot read the simulator state " + path.string() + ": " + why);
            case ReadResult::Read:
                break;
        }
        // Caught here so an empty file is reported as empty rather than as invalid JSON.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            return fail(error, "the simulator state " + path.string() + " is damaged: it is empty");
        }
        const Json::Value document = files::ParseJsonDocument(text);
        if (document.isNull()) {
            return fail(error, "the simulator state " + path.string() +
                                   " is damaged: it is not valid JSON");
        }
        // restoreState takes the locks itself, so none is held here.
        if (!restoreState(document, &why)) {
            return fail(error, "the simulator state " + path.string() + " cannot be used: " + why);
        }
        return true;
    } catch (const std::exception& e) {
        // jsoncpp and allocation failures must not take the program down.
        return fail(error, "cannot read the simulator state " + path.string() + ": " + e.what());
    }
}

}  // namespace korvane::sim
