/*
 * Checks SimAudioChip, a chip with no hardware that keeps property values per endpoint, logs its
 * calls and can be told to fail. The free helpers wrap GetDeviceById and PropertyControl the way a
 * caller would. Endpoints exist only after CreateDeviceList has run. Configuration calls
 * (setEndpoints, the setters, markUnsupported and injectFailure) change what later calls return.
 * Tests inspect the outcome through the return codes, property(), calls(), propertyCalls() and
 * toJson().
 */
#include "platform/audiochip/sim_audio_chip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace korvane::audiochip {
namespace {

// Index defaults to 0; the EXPECT records a failure but still returns the Endpoint as it was left.
Endpoint endpointOf(SimAudioChip& chip, Flow flow, std::uint32_t index = 0) {
    Endpoint e;
    EXPECT_EQ(chip.GetDeviceById(flow, index, e), kOk);
    return e;
}

// Copies value.text even on failure, which lets a test see that a failed read leaves the text
// empty.
int read(SimAudioChip& chip, const Endpoint& e, std::string_view name, std::string& text) {
    PropertyValue value;
    const int rc = chip.PropertyControl(e, name, value, nullptr, PropertyOp::Read);
    text = value.text;
    return rc;
}

// params is passed through untouched and is null by default.
int writeInt(SimAudioChip& chip, const Endpoint& e, std::string_view name, int v,
             const PropertyParameters* params = nullptr) {
    PropertyValue value = PropertyValue::ofInteger(v);
    return chip.PropertyControl(e, name, value, params, PropertyOp::Write);
}

TEST(SimAudioChip, EndpointsAppearOnlyWithTheDeviceList) {
    SimAudioChip chip;
    // Preset to 99 so that the 0 must come from the call; before CreateDeviceList no endpoint is
    // counted.
    std::uint32_t count = 99;
    ASSERT_EQ(chip.GetDeviceCount(Flow::Playback, count), kOk);
    EXPECT_EQ(count, 0U);

    chip.CreateDeviceList();
    ASSERT_EQ(chip.GetDeviceCount(Flow::Playback, count), kOk);
    EXPECT_EQ(count, 1U);
    ASSERT_EQ(chip.GetDeviceCount(Flow::Recording, count), kOk);
    EXPECT_EQ(count, 1U);
    Endpoint extra;
    // Only one recording endpoint exists, so index 1 answers kNoEndpoint.
    EXPECT_EQ(chip.GetDeviceById(Flow::Recording, 1, extra), kNoEndpoint);
}

TEST(SimAudioChip, DefaultHeadsetLooksLikeTheRealOne) {
    SimAudioChip chip;
    chip.CreateDeviceList();
    const Endpoint playback = endpointOf(chip, Flow::Playback);
    const Endpoint recording = endpointOf(chip, Flow::Recording);
    EXPECT_EQ(playback.type, kEndpointHeadset);
    EXPECT_EQ(playback.active, 1U);
    EXPECT_EQ(recording.type, kEndpointMicrophone);

    std::string text;
    ASSERT_EQ(read(chip, recording, "GetSupportFeature", text), kOk);
    EXPECT_EQ(text.substr(0, text.find(',')), "131072");  // 0x20000: voice changer
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 6);
    ASSERT_EQ(read(chip, recording, "MuteControl", text), kOk);
    EXPECT_EQ(text, "0");
    ASSERT_EQ(read(chip, recording, "VolumeScalarControl", text), kOk);
    // The recording endpoint's default stored scalar volume.
    EXPECT_EQ(text, "0.8");
    ASSERT_EQ(read(chip, recording, "AAMuteControl", text), kOk);
    EXPECT_EQ(text, "1");
}

// A property that was never written reads as kFailed and clears the text. The first write creates
// it, so any name can be stored.
TEST(SimAudioChip, ReadingAnUnsetPropertyFailsAndWritingCreatesIt) {
    SimAudioChip chip;
    chip.CreateDeviceList();
    const Endpoint playback = endpointOf(chip, Flow::Playback);
    std::string text = "stale";
    EXPECT_EQ(read(chip, playback, "XearSurrHP_Room", text), kFailed);
    EXPECT_EQ(text, "");

    EXPECT_EQ(writeInt(chip, playback, "XearSurrHP_Room", -7), kOk);
    ASSERT_EQ(read(chip, playback, "XearSurrHP_Room", text), kOk);
    EXPECT_EQ(text, "-7");
    // The recording endpoint keeps its own properties.
    EXPECT_FALSE(chip.property(Flow::Recording, "XearSurrHP_Room").has_value());
}

TEST(SimAudioChip, FloatWritesAreKeptAsFloats) {
    SimAudioChip chip;
    chip.CreateDeviceList();
    const Endpoint recording = endpointOf(chip, Flow::Recording);
    PropertyValue value = PropertyValue::ofFloat(0.29F);
    // The parameters travel with the write, while the stored value and its kind come from the
    // value alone.
    const PropertyParameters master{-1};
    ASSERT_EQ(chip.PropertyControl(recording, "VolumeScalarControl", value, &master,
                                   PropertyOp::Write),
              kOk);
    auto stored = chip.property(Flow::Recording, "VolumeScalarControl");
    ASSERT_TRUE(stored.has_value());
    // Kept as a Float rather than converted to an integer, and read back in its shortest form,
    // "0.29".
    EXPECT_EQ(stored->kind, PropertyValue::Kind::Float);
    EXPECT_EQ(stored->scalar, 0.29F);
    std::string text;
    ASSERT_EQ(read(chip, recording, "VolumeScalarControl", text), kOk);
    EXPECT_EQ(text, "0.29");
}

// There are two logs. calls() holds the operations in order, starting with ConfLibInit and
// CreateDeviceList. propertyCalls() holds only property reads and writes, each with its op, name,
// value text, flow as an int and parameters.
TEST(SimAudioChip, CallLogKeepsOrderValuesAndParameters) {
    SimAudioChip chip;
    chip.ConfLibInit();
    chip.CreateDeviceList();
    const Endpoint playback = endpointOf(chip, Flow::Playback);
    const Endpoint recording = endpointOf(chip, Flow::Recording);
    const PropertyParameters surround{4, -1, 0};
    std::string text;
    read(chip, playback, "Enable_EQ_GFX", text);
    writeInt(chip, playback, "VirtualSurroundEffectControl", 1, &surround);
    PropertyValue level = PropertyValue::ofFloat(0.5F);
    const PropertyParameters monitorChannel{0};
    chip.PropertyControl(recording, "AAVolumeScalarControl", level, &monitorChannel,
                         PropertyOp::Write);

    const auto all = chip.calls();
    ASSERT_GE(all.size(), 2U);
    EXPECT_EQ(all[0].op, "ConfLibInit");
    EXPECT_EQ(all[1].op, "CreateDeviceList");

    const auto props = chip.propertyCalls();
    ASSERT_EQ(props.size(), 3U);
    EXPECT_EQ(props[0].op, "Read");
    EXPECT_EQ(props[0].property, "Enable_EQ_GFX");
    // A read logs the value it returned, here the default 0.
    EXPECT_EQ(props[0].value, "0");
    EXPECT_EQ(props[0].flow, static_cast<int>(Flow::Playback));
    EXPECT_EQ(props[1].op, "Write");
    EXPECT_EQ(props[1].value, "1");
    EXPECT_EQ(props[1].parameters, surround);
    EXPECT_EQ(props[2].flow, static_cast<int>(Flow::Recording));
    EXPECT_EQ(props[2].property, "AAVolumeScalarControl");
    EXPECT_EQ(props[2].value, "0.5");
    EXPECT_EQ(props[2].parameters, monitorChannel);

    // clearCalls empties the whole log, not just the property part.
    chip.clearCalls();
    EXPECT_TRUE(chip.calls().empty());
}

// The failure fires only when property, flow and op all match. It returns the given code as it is
// and leaves the store alone.
TEST(SimAudioChip, InjectedFailureMatchesPropertyFlowAndOperation) {
    SimAudioChip chip;
    chip.CreateDeviceList();
    const Endpoint playback = endpointOf(chip, Flow::Playback);
    const Endpoint recording = endpointOf(chip, Flow::Recording);
    SimFailure failure;
    failure.property = "MuteControl";
    failure.code = 42;
    failure.flow = Flow::Recording;
    failure.op = PropertyOp::Write;
    chip.injectFailure(failure);

    EXPECT_EQ(writeInt(chip, recording, "MuteControl", 1), 42);
    EXPECT_EQ(chip.property(Flow::Recording, "MuteControl")->integer, 0);  // unchanged
    std::string text;
    EXPECT_EQ(read(chip, recording, "MuteControl", text), kOk);    // reads pass
    EXPECT_EQ(writeInt(chip, playback, "MuteControl", 1), kOk);    // other flow passes
    EXPECT_EQ(writeInt(chip, recording, "AAMuteControl", 0), kOk); // other property passes
    // Failed calls are logged too, with the injected code as their result.
    EXPECT_EQ(chip.propertyCalls().front().result, 42);

    // Removing the injected failures lets the same write succeed.
    chip.clearFailures();
    EXPECT_EQ(writeInt(chip, recording, "MuteControl", 1), kOk);
}

TEST(SimAudioChip, FailureCanExpireAndTargetOneEndpoint) {
    // Copying the default playback entry gives two playback endpoints, at indices 0 and 1.
    std::vector<SimEndpointConfig> endpoints = SimAudioChip::DefaultHeadset();
    SimEndpointConfig second = endpoints[0];
    endpoints.push_back(second);  // a second playback endpoint
    SimAudioChip chip(endpoints);
    chip.CreateDeviceList();
    const Endpoint first = endpointOf(chip, Flow::Playback, 0);
    const Endpoint other = endpointOf(chip, Flow::Playback, 1);

    SimFailure failure;
    failure.property = "Enable_EQ_GFX";
    // index limits the failure to the second playback endpoint, and times limits it to two
    // matching calls. With no op set it hits reads and writes alike, and with no code set it
    // answers kFailed.
    failure.index = 1;
    failure.times = 2;
    chip.injectFailure(failure);

    std::string text;
    // The first endpoint does not match, so this read does not use up either of the two failing
    // calls.
    EXPECT_EQ(read(chip, first, "Enable_EQ_GFX", text), kOk);
    EXPECT_EQ(read(chip, other, "Enable_EQ_GFX", text), kFailed);
    EXPECT_EQ(writeInt(chip, other, "Enable_EQ_GFX", 1), kFailed);
    EXPECT_EQ(writeInt(chip, other, "Enable_EQ_GFX", 1), kOk);  // expired after two calls
    EXPECT_EQ(chip.property(Flow::Playback, "Enable_EQ_GFX", 1)->integer, 1);
}

// Marking the property before listing makes both operations answer kUnsupported, and the write
// leaves the default 0 in the store.
TEST(SimAudioChip, UnsupportedPropertyAnswersUnsupported) {
    SimAudioChip chip;
    chip.markUnsupported("Enable_MAGICVOICE", Flow::Recording);
    chip.CreateDeviceList();
    const Endpoint recording = endpointOf(chip, Flow::Recording);
    std::string text;
    EXPECT_EQ(read(chip, recording, "Enable_MAGICVOICE", text), kUnsupported);
    EXPECT_EQ(writeInt(chip, recording, "Enable_MAGICVOICE", 1), kUnsupported);
    EXPECT_EQ(chip.property(Flow::Recording, "Enable_MAGICVOICE")->integer, 0);
}

// Listing again after setEndpoints gives new handles, so an old handle answers kNoEndpoint; an
// empty configuration lists nothing.
TEST(SimAudioChip, ReplacedEndpointsMakeOldHandlesStale) {
    SimAudioChip chip;
    chip.CreateDeviceList();
    const Endpoint old = endpointOf(chip, Flow::Playback);
    chip.setEndpoints(SimAudioChip::DefaultHeadset());
    chip.CreateDeviceList();
    std::string text;
    EXPECT_EQ(read(chip, old, "Enable_EQ_GFX", text), kNoEndpoint);
    EXPECT_NE(endpointOf(chip, Flow::Playback).handle, old.handle);

    chip.setEndpoints({});
    chip.CreateDeviceList();
    std::uint32_t count = 5;
    // The return code is not checked; count is preset to 5 to show it was overwritten with 0.
    chip.GetDeviceCount(Flow::Playback, count);
    EXPECT_EQ(count, 0U);
}

// The setters work on the configuration before any listing. They return false when the endpoint
// does not exist, as with index 3 of Recording.
TEST(SimAudioChip, SettersChangeWhatTheListAndReadsShow) {
    SimAudioChip chip;
    EXPECT_TRUE(chip.setActive(Flow::Playback, false));
    EXPECT_TRUE(chip.setSupportFeature(Flow::Recording, "1,2"));
    EXPECT_TRUE(chip.setProperty(Flow::Recording, "MagicVoice_Selection",
                                 PropertyValue::ofInteger(2)));
    EXPECT_FALSE(chip.setProperty(Flow::Recording, "X", PropertyValue::ofInteger(1), 3));
    chip.CreateDeviceList();
    EXPECT_EQ(endpointOf(chip, Flow::Playback).active, 0U);
    const Endpoint recording = endpointOf(chip, Flow::Recording);
    std::string text;
    read(chip, recording, "GetSupportFeature", text);
    EXPECT_EQ(text, "1,2");
    read(chip, recording, "MagicVoice_Selection", text);
    EXPECT_EQ(text, "2");
}

// The toJson dump holds three parts. The endpoints carry their flow, a listed flag and their
// properties. The failures include those from markUnsupported, with code kUnsupported. The call
// log's last entry is the write.
TEST(SimAudioChip, DumpShowsEndpointsPropertiesFailuresAndCalls) {
    SimAudioChip chip;
    chip.markUnsupported("Enable_ENC_LFX");
    chip.CreateDeviceList();
    writeInt(chip, endpointOf(chip, Flow::Playback), "EQ_Slider3", -4);
    const Json::Value dump = chip.toJson();
    ASSERT_EQ(dump["endpoints"].size(), 2U);
    EXPECT_EQ(dump["endpoints"][0]["flow"].asString(), "playback");
    EXPECT_TRUE(dump["endpoints"][0]["listed"].asBool());
    EXPECT_EQ(dump["endpoints"][0]["properties"]["EQ_Slider3"].asInt(), -4);
    // The stored float 0.8 is not exactly 0.8 as a double, hence the tolerance.
    EXPECT_NEAR(dump["endpoints"][1]["properties"]["VolumeScalarControl"].asDouble(), 0.8, 1e-6);
    EXPECT_EQ(dump["failures"][0]["property"].asString(), "Enable_ENC_LFX");
    EXPECT_EQ(dump["failures"][0]["code"].asInt(), kUnsupported);
    const Json::Value& last = dump["calls"][dump["calls"].size() - 1];
    EXPECT_EQ(last["op"].asString(), "Write");
    EXPECT_EQ(last["value"].asString(), "-4");
}

// Three threads each write their own slider 200 times while also dumping. All 600 writes must be
// logged, and since each thread writes its slider in order, EQ_Slider2 ends at 199.
TEST(SimAudioChip, CallsFromSeveralThreadsAreAllLogged) {
    SimAudioChip chip;
    chip.CreateDeviceList();
    const Endpoint playback = endpointOf(chip, Flow::Playback);
    chip.clearCalls();
    constexpr int kPerThread = 200;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 3; ++t) {
        // The chip is shared by reference, while the endpoint and t are copied so that each thread
        // has its own.
        threads.emplace_back([&chip, playback, t] {
            for (int i = 0; i < kPerThread; ++i) {
                writeInt(chip, playback, "EQ_Slider" + std::to_string(t + 1), i);
                chip.toJson();
            }
        });
    }
    threads.clear();  // joins
    EXPECT_EQ(chip.propertyCalls().size(), 3U * kPerThread);
    EXPECT_EQ(chip.property(Flow::Playback, "EQ_Slider2")->integer, kPerThread - 1);
}

}  // namespace
}  // namespace korvane::audiochip
