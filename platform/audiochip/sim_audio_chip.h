// The simulated audio chip: endpoints and their properties in memory, for tests and demo mode.
//
// The configured endpoints become visible at the next CreateDeviceList, as a real endpoint
// list does. Reading a property that was never set fails (so the headset's probe writes its
// default); writing one creates it. Failures can be injected per property, flow, endpoint and
// operation; every call is logged in order. All members are thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/audiochip/audio_chip.h"

namespace korvane::audiochip {

struct SimEndpointConfig {
    Flow flow = Flow::Playback;
    std::uint32_t type = kEndpointHeadset;
    bool active = true;
    // The "GetSupportFeature" answer: a comma-separated list.
    std::string supportFeature = "0,0,0,0,0,0,0";
    std::map<std::string, PropertyValue, std::less<>> properties;
};

// One call the chip received.
struct ChipCall {
    // "ConfLibInit", "CreateDeviceList", "GetDeviceCount", "GetDeviceById", "Read", "Write".
    std::string op;
    int flow = -1;  // the flow asked for, or the endpoint's; -1 when none
    std::string property;
    // Write: the value sent ("1", "0.8"); Read: the text answered (empty on failure).
    std::string value;
    PropertyParameters parameters;
    int result = kOk;
};

// A failure the chip answers instead of doing the call. Empty filters match everything.
struct SimFailure {
    std::string property;
    int code = kFailed;
    std::optional<Flow> flow;
    std::optional<std::uint32_t> index;  // the endpoint's position within its flow
    std::optional<PropertyOp> op;
    int times = -1;  // how many calls fail before it expires; -1 = for ever
};

class SimAudioChip : public AudioChipLibrary {
  public:
    // A headset: an active type-12 playback endpoint and a type-2 recording endpoint with
    // the voice changer, microphone on at 80, monitoring off at 50, equaliser flat.
    static std::vector<SimEndpointConfig> DefaultHeadset();

    SimAudioChip();
    explicit SimAudioChip(std::vector<SimEndpointConfig> endpoints);

    // Replaces every endpoint (handles are new; old ones answer kNoEndpoint).
    void setEndpoints(std::vector<SimEndpointConfig> endpoints);
    void setInitResult(int result);

    // Endpoint `index` of `flow`, counted in configuration order. false when there is none.
    bool setProperty(Flow flow, const std::string& name, PropertyValue value,
                     std::uint32_t index = 0);
    std::optional<PropertyValue> property(Flow flow, const std::string& name,
                                          std::uint32_t index = 0) const;
    bool setSupportFeature(Flow flow, std::string list, std::uint32_t index = 0);
    bool setActive(Flow flow, bool active, std::uint32_t index = 0);

    void injectFailure(SimFailure failure);
    // The property answers kUnsupported on every call (on `flow`'s endpoints only, if given).
    void markUnsupported(const std::string& name, std::optional<Flow> flow = {});
    void clearFailures();

    std::vector<ChipCall> calls() const;
    // Only the property calls (Read and Write), the ones scenarios usually check.
    std::vector<ChipCall> propertyCalls() const;
    void clearCalls();

    // Endpoints, properties, injected failures and the call log.
    Json::Value toJson() const;
    // The first endpoint of each flow's properties, {"playback": {name: value}, "recording":
    // {...}}, for keeping the card between runs; restoreProperties sets what a document of
    // that shape holds (integers as integers, other numbers as floats) and ignores the rest.
    Json::Value savedProperties() const;
    void restoreProperties(const Json::Value& saved);

    int ConfLibInit() override;
    void CreateDeviceList() override;
    int GetDeviceCount(Flow flow, std::uint32_t& count) override;
    int GetDeviceById(Flow flow, std::uint32_t index, Endpoint& record) override;
    int PropertyControl(const Endpoint& endpoint, std::string_view property,
                        PropertyValue& value, const PropertyParameters* parameters,
                        PropertyOp op) override;

  private:
    struct SimEndpoint {
        std::uint32_t handle = 0;
        SimEndpointConfig config;
    };

    SimEndpoint* findConfigured(Flow flow, std::uint32_t index);
    const SimEndpoint* findConfigured(Flow flow, std::uint32_t index) const;
    std::uint32_t indexInFlow(const SimEndpoint& endpoint) const;
    std::optional<int> takeFailure(std::string_view property, Flow flow, std::uint32_t index,
                                   PropertyOp op);
    void log(ChipCall call);

    mutable std::mutex mutex_;
    std::vector<SimEndpoint> endpoints_;
    struct Listed {
        Flow flow;
        Endpoint record;
    };
    std::vector<Listed> listed_;  // the list as CreateDeviceList last built it
    std::vector<SimFailure> failures_;
    std::vector<ChipCall> calls_;
    std::uint32_t nextHandle_ = 1;
    int initResult_ = kOk;
};

const char* FlowName(Flow flow);

}  // namespace korvane::audiochip
