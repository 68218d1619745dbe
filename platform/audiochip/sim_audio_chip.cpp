/*
 * Simulates the chip's control library in memory. endpoints_ holds the configured endpoints and
 * their handles. CreateDeviceList copies them into listed_, which GetDeviceCount and GetDeviceById
 * answer from. PropertyControl instead finds its endpoint by handle in endpoints_, checks the
 * injected failures, then reads or writes the property map. Every library call is appended to
 * calls_, and one mutex guards all state: members that touch state lock it, directly or through
 * setProperty and injectFailure, while findConfigured, indexInFlow, takeFailure and log expect it
 * to be held already.
 */
#include "platform/audiochip/sim_audio_chip.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/audiochip/property_text.h"

namespace korvane::audiochip {
namespace {

// Floats print in their shortest round-trip form, so ofFloat(0.8F) logs and reads as "0.8";
// integers print as plain decimal.
std::string formatValue(const PropertyValue& value) {
    return value.kind == PropertyValue::Kind::Float ? FormatPropertyScalar(value.scalar)
                                                    : FormatPropertyInteger(value.integer);
}

// The float is widened to double, so the JSON holds the float's exact binary value rather than the
// short text formatValue gives.
Json::Value valueToJson(const PropertyValue& value) {
    if (value.kind == PropertyValue::Kind::Float) {
        return Json::Value(static_cast<double>(value.scalar));
    }
    return Json::Value(value.integer);
}

// Any op other than Write is named "Read".
const char* opName(PropertyOp op) { return op == PropertyOp::Write ? "Write" : "Read"; }

}  // namespace

// Every flow other than Recording is named "playback".
const char* FlowName(Flow flow) { return flow == Flow::Recording ? "recording" : "playback"; }

std::vector<SimEndpointConfig> SimAudioChip::DefaultHeadset() {
    SimEndpointConfig playback;
    playback.flow = Flow::Playback;
    playback.type = kEndpointHeadset;
    playback.active = true;
    playback.supportFeature = "0,0,0,0,0,0,0";
    auto& p = playback.properties;
    p["VirtualSurroundEffectControl"] = PropertyValue::ofInteger(0);
    p["Enable_EQ_GFX"] = PropertyValue::ofInteger(0);
    // Creates EQ_Slider1 through EQ_Slider10, all flat at 0.
    for (int band = 1; band <= 10; ++band) {
        p["EQ_Slider" + std::to_string(band)] = PropertyValue::ofInteger(0);
    }
    p["Enable_RFX_GFX"] = PropertyValue::ofInteger(0);
    p["RFX_ENVIRONMENT"] = PropertyValue::ofInteger(0);
    p["RFX_ROOMSIZE"] = PropertyValue::ofInteger(0);

    SimEndpointConfig recording;
    recording.flow = Flow::Recording;
    recording.type = kEndpointMicrophone;
    recording.active = true;
    // Seven items with kFeatureMagicVoice first and zeros after, so items 0, 4 and 6 all exist for
    // the endpoint choice to read.
    recording.supportFeature = std::to_string(kFeatureMagicVoice) + ",0,0,0,0,0,0";
    auto& r = recording.properties;
    r["Enable_ENC_LFX"] = PropertyValue::ofInteger(0);
    r["GetMinVol"] = PropertyValue::ofInteger(0);
    r["GetMaxVol"] = PropertyValue::ofInteger(100);
    r["GetVolStep"] = PropertyValue::ofInteger(1);
    r["VolumeControl"] = PropertyValue::ofInteger(80);
    r["MuteControl"] = PropertyValue::ofInteger(0);
    r["VolumeScalarControl"] = PropertyValue::ofFloat(0.8F);
    r["GetAAMinVol"] = PropertyValue::ofInteger(0);
    r["GetAAMaxVol"] = PropertyValue::ofInteger(100);
    r["GetAAVolStep"] = PropertyValue::ofInteger(1);
    r["AAVolumeControl"] = PropertyValue::ofInteger(50);
    r["AAMuteControl"] = PropertyValue::ofInteger(1);
    r["AAVolumeScalarControl"] = PropertyValue::ofFloat(0.5F);
    r["Enable_MAGICVOICE"] = PropertyValue::ofInteger(0);
    r["MagicVoice_Selection"] = PropertyValue::ofInteger(0);
    r["Enable_MICECHO"] = PropertyValue::ofInteger(0);
    return {playback, recording};
}

SimAudioChip::SimAudioChip() : SimAudioChip(DefaultHeadset()) {}

SimAudioChip::SimAudioChip(std::vector<SimEndpointConfig> endpoints) {
    setEndpoints(std::move(endpoints));
}

// Handles keep counting from nextHandle_ across calls. A new chip numbers its two default
// endpoints 1 and 2, and a later replacement with two endpoints gets 3 and 4, so an Endpoint kept
// from before answers kNoEndpoint. listed_ is left unchanged until the next CreateDeviceList.
void SimAudioChip::setEndpoints(std::vector<SimEndpointConfig> endpoints) {
    std::lock_guard lock(mutex_);
    endpoints_.clear();
    for (auto& config : endpoints) {
        endpoints_.push_back({nextHandle_++, std::move(config)});
    }
}

void SimAudioChip::setInitResult(int result) {
    std::lock_guard lock(mutex_);
    initResult_ = result;
}

// Counts only endpoints of the given flow, in configuration order: with [playback, recording,
// playback], playback index 1 is the third entry. The caller must hold mutex_.
SimAudioChip::SimEndpoint* SimAudioChip::findConfigured(Flow flow, std::uint32_t index) {
    std::uint32_t seen = 0;
    for (auto& e : endpoints_) {
        if (e.config.flow == flow && seen++ == index) {
            return &e;
        }
    }
    return nullptr;
}

// Reuses the non-const search, which changes nothing.
const SimAudioChip::SimEndpoint* SimAudioChip::findConfigured(Flow flow,
                                                              std::uint32_t index) const {
    return const_cast<SimAudioChip*>(this)->findConfigured(flow, index);
}

// Counts the same-flow endpoints that come before this one, so the third of [playback, recording,
// playback] gets 1. A SimFailure's index filter is compared with this number.
std::uint32_t SimAudioChip::indexInFlow(const SimEndpoint& endpoint) const {
    std::uint32_t index = 0;
    for (const auto& e : endpoints_) {
        if (&e == &endpoint) {
            break;
        }
        if (e.config.flow == endpoint.config.flow) {
            ++index;
        }
    }
    return index;
}

// Changes the configured endpoint directly, so the next read sees the change without a new
// CreateDeviceList. Any text in value is dropped, so stored values carry none.
bool SimAudioChip::setProperty(Flow flow, const std::string& name, PropertyValue value,
                               std::uint32_t index) {
    std::lock_guard lock(mutex_);
    SimEndpoint* e = findConfigured(flow, index);
    if (e == nullptr) {
        return false;
    }
    value.text.clear();
    e->config.properties[name] = std::move(value);
    return true;
}

std::optional<PropertyValue> SimAudioChip::property(Flow flow, const std::string& name,
                                                    std::uint32_t index) const {
    std::lock_guard lock(mutex_);
    const SimEndpoint* e = findConfigured(flow, index);
    if (e == nullptr) {
        return std::nullopt;
    }
    auto it = e->config.properties.find(name);
    if (it == e->config.properties.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool SimAudioChip::setSupportFeature(Flow flow, std::string list, std::uint32_t index) {
    std::lock_guard lock(mutex_);
    SimEndpoint* e = findConfigured(flow, index);
    if (e == nullptr) {
        return false;
    }
    e->config.supportFeature = std::move(list);
    return true;
}

// The listed record's active word follows only at the next CreateDeviceList, because listed_ holds
// copies.
bool SimAudioChip::setActive(Flow flow, bool active, std::uint32_t index) {
    std::lock_guard lock(mutex_);
    SimEndpoint* e = findConfigured(flow, index);
    if (e == nullptr) {
        return false;
    }
    e->config.active = active;
    return true;
}

void SimAudioChip::injectFailure(SimFailure failure) {
    std::lock_guard lock(mutex_);
    failures_.push_back(std::move(failure));
}

// Locks only through injectFailure; times stays -1, so the failure never expires.
void SimAudioChip::markUnsupported(const std::string& name, std::optional<Flow> flow) {
    SimFailure failure;
    failure.property = name;
    failure.code = kUnsupported;
    failure.flow = flow;
    injectFailure(std::move(failure));
}

void SimAudioChip::clearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

std::vector<ChipCall> SimAudioChip::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<ChipCall> SimAudioChip::propertyCalls() const {
    std::lock_guard lock(mutex_);
    std::vector<ChipCall> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out), [](const ChipCall& c) {
        return c.op == "Read" || c.op == "Write";
    });
    return out;
}

void SimAudioChip::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// The caller must hold mutex_.
void SimAudioChip::log(ChipCall call) { calls_.push_back(std::move(call)); }

// The first match in injection order wins. A failure with times 2 answers two calls and is then
// erased, while times -1 or 0 never counts down and stays. The function returns right after
// erasing, so the invalidated iterator is not used again.
std::optional<int> SimAudioChip::takeFailure(std::string_view property, Flow flow,
                                             std::uint32_t index, PropertyOp op) {
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        // The property must always match. An unset filter matches anything, and a set one must
        // equal the call's flow, position within its flow or operation.
        if (it->property != property || (it->flow && *it->flow != flow) ||
            (it->index && *it->index != index) || (it->op && *it->op != op)) {
            continue;
        }
        const int code = it->code;
        if (it->times > 0 && --it->times == 0) {
            failures_.erase(it);
        }
        return code;
    }
    return std::nullopt;
}

int SimAudioChip::ConfLibInit() {
    std::lock_guard lock(mutex_);
    log({"ConfLibInit", -1, {}, {}, {}, initResult_});
    return initResult_;
}

// Rebuilds the snapshot from the current configuration: the third word is always 0, and active
// becomes 1 or 0.
void SimAudioChip::CreateDeviceList() {
    std::lock_guard lock(mutex_);
    listed_.clear();
    for (const auto& e : endpoints_) {
        listed_.push_back({e.config.flow,
                           Endpoint{e.handle, e.config.type, 0, e.config.active ? 1U : 0U}});
    }
    log({"CreateDeviceList", -1, {}, {}, {}, kOk});
}

int SimAudioChip::GetDeviceCount(Flow flow, std::uint32_t& count) {
    std::lock_guard lock(mutex_);
    // Counts the last snapshot, not the configuration, and always succeeds; before any
    // CreateDeviceList the count is 0.
    count = static_cast<std::uint32_t>(std::count_if(
        listed_.begin(), listed_.end(), [flow](const Listed& l) { return l.flow == flow; }));
    log({"GetDeviceCount", static_cast<int>(flow), {}, std::to_string(count), {}, kOk});
    return kOk;
}

int SimAudioChip::GetDeviceById(Flow flow, std::uint32_t index, Endpoint& record) {
    std::lock_guard lock(mutex_);
    std::uint32_t seen = 0;
    // An index at or past the flow's count in the snapshot leaves record untouched and answers
    // kNoEndpoint.
    int result = kNoEndpoint;
    for (const auto& l : listed_) {
        if (l.flow == flow && seen++ == index) {
            record = l.record;
            result = kOk;
            break;
        }
    }
    log({"GetDeviceById", static_cast<int>(flow), {}, std::to_string(index), {}, result});
    return result;
}

int SimAudioChip::PropertyControl(const Endpoint& endpoint, std::string_view property,
                                  PropertyValue& value, const PropertyParameters* parameters,
                                  PropertyOp op) {
    std::lock_guard lock(mutex_);
    ChipCall call{opName(op), -1, std::string(property), {},
                  parameters != nullptr ? *parameters : PropertyParameters{}, kOk};
    // A read starts from empty text, so every failing read leaves value.text empty; a write logs
    // the value sent, such as "1" or "0.8".
    if (op == PropertyOp::Read) {
        value.text.clear();
    } else {
        call.value = formatValue(value);
    }

    // The handle is looked up in the configuration, not the snapshot, so an endpoint added since
    // the last CreateDeviceList still answers by handle. On a miss the log entry keeps flow -1.
    auto it = std::find_if(endpoints_.begin(), endpoints_.end(),
                           [&](const SimEndpoint& e) { return e.handle == endpoint.handle; });
    if (it == endpoints_.end()) {
        call.result = kNoEndpoint;
        log(std::move(call));
        return kNoEndpoint;
    }
    SimEndpoint& e = *it;
    call.flow = static_cast<int>(e.config.flow);

    // Injected failures are checked before anything else, GetSupportFeature included, and nothing
    // is read or written when one fires.
    if (auto failure = takeFailure(property, e.config.flow, indexInFlow(e), op)) {
        call.result = *failure;
        log(std::move(call));
        return *failure;
    }

    // The feature list is read-only: a write answers kFailed and leaves the list unchanged.
    if (property == "GetSupportFeature") {
        call.result = op == PropertyOp::Read ? kOk : kFailed;
        if (op == PropertyOp::Read) {
            value.text = e.config.supportFeature;
            call.value = value.text;
        }
        const int result = call.result;
        log(std::move(call));
        return result;
    }

    auto& props = e.config.properties;
    // A write always succeeds and creates or replaces the property with the written kind, so an
    // integer written over a float property makes it an integer.
    if (op == PropertyOp::Write) {
        PropertyValue stored = value;
        stored.text.clear();
        props[std::string(property)] = std::move(stored);
    } else {
        auto found = props.find(property);
        // A property never set or written answers kFailed and leaves the text empty.
        if (found == props.end()) {
            call.result = kFailed;
        } else {
            value.text = formatValue(found->second);
            call.value = value.text;
        }
    }
    const int result = call.result;
    log(std::move(call));
    return result;
}

Json::Value SimAudioChip::toJson() const {
    std::lock_guard lock(mutex_);
    Json::Value root(Json::objectValue);
    root["initResult"] = initResult_;

    Json::Value endpoints(Json::arrayValue);
    for (const auto& e : endpoints_) {
        Json::Value item(Json::objectValue);
        item["handle"] = e.handle;
        item["flow"] = FlowName(e.config.flow);
        item["type"] = e.config.type;
        item["active"] = e.config.active;
        // True only when the handle is in the last CreateDeviceList snapshot, so a newly
        // configured endpoint shows false until then.
        item["listed"] = std::any_of(listed_.begin(), listed_.end(), [&](const Listed& l) {
            return l.record.handle == e.handle;
        });
        item["supportFeature"] = e.config.supportFeature;
        Json::Value props(Json::objectValue);
        for (const auto& [name, value] : e.config.properties) {
            props[name] = valueToJson(value);
        }
        item["properties"] = props;
        endpoints.append(item);
    }
    root["endpoints"] = endpoints;

    Json::Value failures(Json::arrayValue);
    for (const auto& f : failures_) {
        Json::Value item(Json::objectValue);
        item["property"] = f.property;
        item["code"] = f.code;
        if (f.flow) {
            item["flow"] = FlowName(*f.flow);
        }
        if (f.index) {
            item["index"] = *f.index;
        }
        if (f.op) {
            item["op"] = opName(*f.op);
        }
        item["times"] = f.times;
        failures.append(item);
    }
    root["failures"] = failures;

    Json::Value calls(Json::arrayValue);
    for (const auto& c : calls_) {
        Json::Value item(Json::objectValue);
        item["op"] = c.op;
        // Fields a call does not have (flow -1, empty property, value or parameters) are left out
        // of its entry.
        if (c.flow >= 0) {
            item["flow"] = FlowName(static_cast<Flow>(c.flow));
        }
        if (!c.property.empty()) {
            item["property"] = c.property;
        }
        if (!c.value.empty()) {
            item["value"] = c.value;
        }
        if (!c.parameters.empty()) {
            Json::Value words(Json::arrayValue);
            for (auto w : c.parameters) {
                words.append(w);
            }
            item["parameters"] = words;
        }
        item["result"] = c.result;
        calls.append(item);
    }
    root["calls"] = calls;
    return root;
}

// Saves only the first endpoint of each flow; a flow with no endpoint gets no key.
Json::Value SimAudioChip::savedProperties() const {
    std::lock_guard lock(mutex_);
    Json::Value out(Json::objectValue);
    for (Flow flow : {Flow::Playback, Flow::Recording}) {
        for (const auto& e : endpoints_) {
            if (e.config.flow != flow) continue;
            Json::Value props(Json::objectValue);
            for (const auto& [name, value] : e.config.properties) {
                props[name] = valueToJson(value);
            }
            out[FlowName(flow)] = props;
            break;
        }
    }
    return out;
}

// Takes no lock itself, since each setProperty locks and a std::mutex cannot be locked twice by
// one thread. setProperty's default index 0 writes to the first endpoint of each flow, the same
// one savedProperties read, and any names that endpoint lacks are created.
void SimAudioChip::restoreProperties(const Json::Value& saved) {
    if (!saved.isObject()) {
        return;
    }
    for (Flow flow : {Flow::Playback, Flow::Recording}) {
        const Json::Value& props = saved[FlowName(flow)];
        if (!props.isObject()) continue;
        for (const std::string& name : props.getMemberNames()) {
            const Json::Value& v = props[name];
            // Integers are tested first because jsoncpp's isDouble also accepts integer values;
            // values that are neither, such as strings, are skipped.
            if (v.isInt()) {
                setProperty(flow, name, PropertyValue::ofInteger(v.asInt()));
            } else if (v.isDouble()) {
                setProperty(flow, name, PropertyValue::ofFloat(static_cast<float>(v.asDouble())));
            }
        }
    }
}

}  // namespace korvane::audiochip
