/*
 * Checks AlsaAudioChip against FakeMixer, a Mixer kept in memory whose card, elements and recorded
 * ids live in a FakeMixerState that the test and the fake share. Each fixture test presets that
 * state and calls build, which makes the chip, runs ConfLibInit and then runs CreateDeviceList.
 * Afterwards the test reads or edits the same state to see what the chip wrote through
 * PropertyControl. The cases cover which endpoints a card yields, how mute, volume and monitoring
 * properties land on the capture and playback "Mic" elements, the conversions between scalar and
 * raw volume, and when a call answers kUnsupported, kFailed or kNoEndpoint.
 */
#include "platform/audiochip/alsa_audio_chip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <memory>
#include <ostream>
#include <utility>

namespace korvane::audiochip {
namespace {

// A mixer in memory: elements by name and direction.
struct FakeElement {
    // getSwitch hands this back as it is, and setSwitch refuses to write an empty one, so
    // resetting it makes the chip's mute property unsupported while volume still works.
    std::optional<bool> on;  // no switch when empty
    // With no range the element has no volume: getVolume returns nothing and setVolume fails, even
    // though volume keeps its number.
    std::optional<VolumeRange> range;
    // Raw level; setVolume stores whatever it is given, so any clamping the tests see is done by
    // the chip.
    long volume = 0;
};

// Held through a shared_ptr so the test can still inspect and change it after the chip has taken
// ownership of the FakeMixer.
struct FakeMixerState {
    // Returned by openUsbCard whatever ids are asked; resetting it simulates a missing or
    // unplugged card.
    std::optional<SoundCard> card;
    // Keyed by name and direction, so capture "Mic" and playback "Mic" are separate elements, each
    // with its own switch and volume.
    std::map<std::pair<std::string, MixerDirection>, FakeElement> elements;
    // Makes both setters fail on elements that exist while the getters keep working, so a mixer
    // failure can be told apart from a missing element.
    bool failSets = false;
    // The ids of the last openUsbCard call, checked to show that the chip passes its constructor
    // ids through.
    std::uint16_t askedVendor = 0;
    std::uint16_t askedProduct = 0;

    // Uses map::at, so asking for an element that is not there throws std::out_of_range and fails
    // the test.
    FakeElement& at(const std::string& name, MixerDirection d) { return elements.at({name, d}); }
};

class FakeMixer : public Mixer {
  public:
    explicit FakeMixer(std::shared_ptr<FakeMixerState> state) : state_(std::move(state)) {}

    std::optional<SoundCard> openUsbCard(std::uint16_t vendorId, std::uint16_t productId) override {
        state_->askedVendor = vendorId;
        state_->askedProduct = productId;
        return state_->card;
    }
    std::optional<bool> getSwitch(std::string_view element, MixerDirection d) override {
        auto* e = find(element, d);
        return e != nullptr ? e->on : std::nullopt;
    }
    // Fails for a missing element, for an element without a switch (it never gains one) and
    // whenever failSets is set; otherwise it overwrites the stored switch.
    bool setSwitch(std::string_view element, MixerDirection d, bool on) override {
        auto* e = find(element, d);
        if (e == nullptr || !e->on || state_->failSets) {
            return false;
        }
        e->on = on;
        return true;
    }
    std::optional<VolumeRange> getVolumeRange(std::string_view element, MixerDirection d) override {
        auto* e = find(element, d);
        return e != nullptr ? e->range : std::nullopt;
    }
    std::optional<long> getVolume(std::string_view element, MixerDirection d) override {
        auto* e = find(element, d);
        // A volume is reported only when the element also has a range, the same condition
        // setVolume checks.
        return e != nullptr && e->range ? std::optional<long>(e->volume) : std::nullopt;
    }
    bool setVolume(std::string_view element, MixerDirection d, long value) override {
        auto* e = find(element, d);
        if (e == nullptr || !e->range || state_->failSets) {
            return false;
        }
        e->volume = value;
        return true;
    }

  private:
    FakeElement* find(std::string_view name, MixerDirection d) {
        // The map key holds a std::string, so the view is copied into one for the lookup.
        auto it = state_->elements.find({std::string(name), d});
        return it == state_->elements.end() ? nullptr : &it->second;
    }
    std::shared_ptr<FakeMixerState> state_;
};

// Passed to the chip at construction; the first test checks that they reach openUsbCard unchanged.
constexpr std::uint16_t kVendor = 0x0C76;
constexpr std::uint16_t kProduct = 0x1630;

// A USB headset's usual mixer: capture "Mic" and the playback "Mic" side tone.
std::shared_ptr<FakeMixerState> headsetMixer() {
    auto state = std::make_shared<FakeMixerState>();
    // A card that can both play and capture, so a playback endpoint and a recording endpoint are
    // expected.
    state->card = SoundCard{2, "Headset", true, true};
    // Capture "Mic" is on, at raw 30 of 0..37, and the playback "Mic" side tone is off, at 10 of
    // 0..31. "Speaker" exists, yet the playback mute and volume properties still answer
    // kUnsupported in a later test.
    state->elements[{"Mic", MixerDirection::Capture}] = {true, VolumeRange{0, 37}, 30};
    state->elements[{"Mic", MixerDirection::Playback}] = {false, VolumeRange{0, 31}, 10};
    state->elements[{"Speaker", MixerDirection::Playback}] = {true, VolumeRange{0, 151}, 100};
    return state;
}

class AlsaAudioChipTest : public ::testing::Test {
  protected:
    // Replaces any earlier state and gives the new chip a FakeMixer sharing that state.
    // ConfLibInit must succeed before CreateDeviceList, which is the call that makes the endpoints
    // exist.
    void build(std::shared_ptr<FakeMixerState> s) {
        state = std::move(s);
        chip = std::make_unique<AlsaAudioChip>(std::make_unique<FakeMixer>(state), kVendor,
                                               kProduct);
        EXPECT_EQ(chip->ConfLibInit(), kOk);
        chip->CreateDeviceList();
    }
    // Only index 0 is asked for; any result other than kOk, such as kNoEndpoint, yields nothing.
    std::optional<Endpoint> endpoint(Flow flow) {
        Endpoint e;
        return chip->GetDeviceById(flow, 0, e) == kOk ? std::optional<Endpoint>(e)
                                                       : std::nullopt;
    }
    // value() throws when there is no endpoint, failing the test instead of using an empty
    // Endpoint.
    Endpoint recording() { return endpoint(Flow::Recording).value(); }
    Endpoint playback() { return endpoint(Flow::Playback).value(); }
    // Copies value.text even when the call fails, and returns the call's own code for the test to
    // compare.
    int read(const Endpoint& e, std::string_view name, std::string& text) {
        PropertyValue value;
        const int rc = chip->PropertyControl(e, name, value, nullptr, PropertyOp::Read);
        text = value.text;
        return rc;
    }
    int write(const Endpoint& e, std::string_view name, PropertyValue value) {
        return chip->PropertyControl(e, name, value, nullptr, PropertyOp::Write);
    }
    std::uint32_t count(Flow flow) {
        // Preset to a number no case expects, so a GetDeviceCount that left n unwritten would
        // show.
        std::uint32_t n = 99;
        EXPECT_EQ(chip->GetDeviceCount(flow, n), kOk);
        return n;
    }

    std::shared_ptr<FakeMixerState> state;
    std::unique_ptr<AlsaAudioChip> chip;
};

TEST_F(AlsaAudioChipTest, HeadsetCardGivesAHeadsetAndAMicrophoneEndpoint) {
    build(headsetMixer());
    EXPECT_EQ(state->askedVendor, kVendor);
    EXPECT_EQ(state->askedProduct, kProduct);
    ASSERT_EQ(count(Flow::Playback), 1U);
    ASSERT_EQ(count(Flow::Recording), 1U);
    EXPECT_EQ(playback().type, kEndpointHeadset);
    EXPECT_EQ(playback().active, 1U);
    EXPECT_EQ(recording().type, kEndpointMicrophone);
    EXPECT_EQ(recording().active, 1U);
    EXPECT_NE(playback().handle, recording().handle);
}

TEST_F(AlsaAudioChipTest, CardThatOnlyPlaysIsHeadphonesWithoutRecording) {
    auto s = headsetMixer();
    // Without capture the playback endpoint becomes headphones and no recording endpoint is
    // listed, so index 0 of Recording gives nothing.
    s->card->canCapture = false;
    build(s);
    EXPECT_EQ(playback().type, kEndpointHeadphones);
    EXPECT_EQ(count(Flow::Recording), 0U);
    EXPECT_FALSE(endpoint(Flow::Recording).has_value());
}

TEST_F(AlsaAudioChipTest, NoCardGivesNoEndpoints) {
    auto s = headsetMixer();
    s->card.reset();
    build(s);
    EXPECT_EQ(count(Flow::Playback), 0U);
    EXPECT_EQ(count(Flow::Recording), 0U);
    Endpoint e;
    EXPECT_EQ(chip->GetDeviceById(Flow::Playback, 0, e), kNoEndpoint);
}

TEST_F(AlsaAudioChipTest, UnpluggedCardMakesTheOldEndpointsUnknown) {
    build(headsetMixer());
    const Endpoint mic = recording();
    state->card.reset();
    // Listing again after the card is gone drops the old endpoints, so the microphone endpoint
    // taken earlier answers kNoEndpoint rather than kUnsupported.
    chip->CreateDeviceList();
    EXPECT_EQ(count(Flow::Playback), 0U);
    std::string text;
    EXPECT_EQ(read(mic, "MuteControl", text), kNoEndpoint);
}

// MuteControl reads and writes the inverse of the capture switch: a switch that is on reads "0",
// and writing 1 turns the switch off.
TEST_F(AlsaAudioChipTest, MuteControlIsTheInvertedCaptureSwitch) {
    build(headsetMixer());
    std::string text;
    ASSERT_EQ(read(recording(), "MuteControl", text), kOk);
    EXPECT_EQ(text, "0");

    ASSERT_EQ(write(recording(), "MuteControl", PropertyValue::ofInteger(1)), kOk);
    EXPECT_EQ(state->at("Mic", MixerDirection::Capture).on, false);
    ASSERT_EQ(read(recording(), "MuteControl", text), kOk);
    EXPECT_EQ(text, "1");

    ASSERT_EQ(write(recording(), "MuteControl", PropertyValue::ofInteger(0)), kOk);
    EXPECT_EQ(state->at("Mic", MixerDirection::Capture).on, true);
    // Monitoring's own switch was not touched.
    EXPECT_EQ(state->at("Mic", MixerDirection::Playback).on, false);
}

// The AA properties go to the playback "Mic" element. Its switch is off, so AAMuteControl reads
// "1", and scalar 1.0 over 0..31 stores 31.
TEST_F(AlsaAudioChipTest, MonitoringIsThePlaybackMicElement) {
    build(headsetMixer());
    std::string text;
    ASSERT_EQ(read(recording(), "AAMuteControl", text), kOk);
    EXPECT_EQ(text, "1");  // side tone switched off
    ASSERT_EQ(write(recording(), "AAMuteControl", PropertyValue::ofInteger(0)), kOk);
    EXPECT_EQ(state->at("Mic", MixerDirection::Playback).on, true);

    ASSERT_EQ(write(recording(), "AAVolumeScalarControl", PropertyValue::ofFloat(1.0F)), kOk);
    EXPECT_EQ(state->at("Mic", MixerDirection::Playback).volume, 31);
    EXPECT_EQ(state->at("Mic", MixerDirection::Capture).volume, 30);  // microphone unchanged
    ASSERT_EQ(read(recording(), "GetAAMaxVol", text), kOk);
    EXPECT_EQ(text, "31");
}

// Reads convert back from raw: 37 of 0..37 gives scalar 1 and 0 gives 0, printed as "1" and "0"
// with no decimals.
TEST_F(AlsaAudioChipTest, ScalarVolumeIsMappedOntoTheCaptureRange) {
    build(headsetMixer());
    ASSERT_EQ(write(recording(), "VolumeScalarControl", PropertyValue::ofFloat(0.5F)), kOk);
    EXPECT_EQ(state->at("Mic", MixerDirection::Capture).volume, 19);  // 18.5 rounds up

    state->at("Mic", MixerDirection::Capture).volume = 37;
    std::string text;
    ASSERT_EQ(read(recording(), "VolumeScalarControl", text), kOk);
    EXPECT_EQ(text, "1");
    state->at("Mic", MixerDirection::Capture).volume = 0;
    ASSERT_EQ(read(recording(), "VolumeScalarControl", text), kOk);
    EXPECT_EQ(text, "0");
}

TEST_F(AlsaAudioChipTest, RawVolumeAndRangeComeFromTheCaptureElement) {
    build(headsetMixer());
    std::string text;
    ASSERT_EQ(read(recording(), "VolumeControl", text), kOk);
    EXPECT_EQ(text, "30");
    ASSERT_EQ(read(recording(), "GetMaxVol", text), kOk);
    EXPECT_EQ(text, "37");
    ASSERT_EQ(read(recording(), "GetMinVol", text), kOk);
    EXPECT_EQ(text, "0");
    ASSERT_EQ(read(recording(), "GetVolStep", text), kOk);
    EXPECT_EQ(text, "1");

    // Raw writes outside the range are clamped into 0..37 rather than refused, so -3 stores 0.
    ASSERT_EQ(write(recording(), "VolumeControl", PropertyValue::ofInteger(500)), kOk);
    EXPECT_EQ(state->at("Mic", MixerDirection::Capture).volume, 37);  // clamped
    ASSERT_EQ(write(recording(), "VolumeControl", PropertyValue::ofInteger(-3)), kOk);
    EXPECT_EQ(state->at("Mic", MixerDirection::Capture).volume, 0);
    // The range queries are read-only: writing one answers kUnsupported.
    EXPECT_EQ(write(recording(), "GetMaxVol", PropertyValue::ofInteger(10)), kUnsupported);
}

// One parameter row: the scalar given, the range it maps onto and the raw level expected.
struct ScalarCase {
    float scalar;
    VolumeRange range;
    long raw;
};

// GoogleTest calls this to print a parameter in failure messages, so a failing row shows as, for
// example, "0.02 in 0..37".
void PrintTo(const ScalarCase& c, std::ostream* os) {
    *os << c.scalar << " in " << c.range.min << ".." << c.range.max;
}

class ScalarToRawTest : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(ScalarToRawTest, RoundsAndClamps) {
    const auto& c = GetParam();
    EXPECT_EQ(AlsaAudioChip::ScalarToRaw(c.scalar, c.range), c.raw);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ScalarToRawTest,
    ::testing::Values(ScalarCase{0.0F, {0, 37}, 0}, ScalarCase{1.0F, {0, 37}, 37},
                      ScalarCase{0.999F, {0, 37}, 37}, ScalarCase{0.01F, {0, 37}, 0},
                      ScalarCase{0.02F, {0, 37}, 1}, ScalarCase{1.5F, {0, 37}, 37},
                      ScalarCase{-0.3F, {0, 37}, 0}, ScalarCase{0.0F, {-20, 10}, -20},
                      ScalarCase{1.0F, {-20, 10}, 10}, ScalarCase{0.5F, {-20, 10}, -5},
                      ScalarCase{0.7F, {5, 5}, 5}));

// -5 in -20..10 lies 15 into a span of 30, so it maps to 0.5. Values past either end clamp to 1 or
// 0, and a range with no width gives 0.
TEST(RawToScalar, IsTheInverseAtTheEndsAndClampsOutside) {
    EXPECT_EQ(AlsaAudioChip::RawToScalar(0, {0, 37}), 0.0F);
    EXPECT_EQ(AlsaAudioChip::RawToScalar(37, {0, 37}), 1.0F);
    EXPECT_EQ(AlsaAudioChip::RawToScalar(-5, {-20, 10}), 0.5F);
    EXPECT_EQ(AlsaAudioChip::RawToScalar(99, {0, 37}), 1.0F);
    EXPECT_EQ(AlsaAudioChip::RawToScalar(-1, {0, 37}), 0.0F);
    EXPECT_EQ(AlsaAudioChip::RawToScalar(3, {3, 3}), 0.0F);
    // Every raw step survives a round trip through the scalar.
    for (long raw = 0; raw <= 37; ++raw) {
        EXPECT_EQ(AlsaAudioChip::ScalarToRaw(AlsaAudioChip::RawToScalar(raw, {0, 37}), {0, 37}),
                  raw);
    }
}

// None of these properties has a mixer element behind it, so reads and writes alike answer
// kUnsupported: the effect properties, mute and scalar volume on playback, and an unknown name.
TEST_F(AlsaAudioChipTest, EverythingWithoutAMixerControlIsUnsupported) {
    build(headsetMixer());
    const Endpoint rec = recording();
    const Endpoint play = playback();
    const std::pair<Endpoint, std::string_view> cases[] = {
        {play, "Enable_EQ_GFX"},        {play, "EQ_Slider1"},
        {play, "EQ_Slider10"},          {play, "VirtualSurroundEffectControl"},
        {play, "Enable_RFX_GFX"},       {play, "RFX_ENVIRONMENT"},
        {play, "MuteControl"},          {play, "VolumeScalarControl"},
        {rec, "Enable_MAGICVOICE"},     {rec, "MagicVoice_Selection"},
        {rec, "Enable_MICECHO"},        {rec, "Enable_ENC_LFX"},
        {rec, "NoSuchProperty"},
    };
    for (const auto& [endpoint, property] : cases) {
        std::string text;
        // Streaming the name into the expectation tags each failure with the property that caused
        // it.
        EXPECT_EQ(read(endpoint, property, text), kUnsupported) << property;
        EXPECT_EQ(write(endpoint, property, PropertyValue::ofInteger(1)), kUnsupported)
            << property;
    }
}

// On both endpoints the answer is a comma-separated list of seven numbers (six commas), and the
// first number's kFeatureMagicVoice bit must be clear.
TEST_F(AlsaAudioChipTest, SupportFeatureListsSevenItemsWithoutTheVoiceChanger) {
    build(headsetMixer());
    for (const Endpoint& e : {playback(), recording()}) {
        std::string text;
        ASSERT_EQ(read(e, "GetSupportFeature", text), kOk);
        EXPECT_EQ(std::count(text.begin(), text.end(), ','), 6);
        // stol throws on text that does not start with a number, which also fails the test.
        const long first = std::stol(text.substr(0, text.find(',')));
        EXPECT_EQ(first & static_cast<long>(kFeatureMagicVoice), 0);
    }
}

// With no capture "Mic", the chip uses the capture "Capture" element for both volume and mute.
TEST_F(AlsaAudioChipTest, MicrophoneFallsBackToTheCaptureElement) {
    auto s = headsetMixer();
    s->elements.erase({"Mic", MixerDirection::Capture});
    s->elements[{"Capture", MixerDirection::Capture}] = {true, VolumeRange{0, 100}, 64};
    build(s);
    std::string text;
    ASSERT_EQ(read(recording(), "VolumeControl", text), kOk);
    EXPECT_EQ(text, "64");
    ASSERT_EQ(write(recording(), "MuteControl", PropertyValue::ofInteger(1)), kOk);
    EXPECT_EQ(state->at("Capture", MixerDirection::Capture).on, false);
}

// Each part is checked on its own: a missing switch makes only mute unsupported, and without a
// playback "Mic" every AA property is unsupported.
TEST_F(AlsaAudioChipTest, MissingSwitchOrVolumeIsUnsupportedOnlyForThatPart) {
    auto s = headsetMixer();
    s->elements[{"Mic", MixerDirection::Capture}].on.reset();  // volume only
    s->elements.erase({"Mic", MixerDirection::Playback});      // no side tone at all
    build(s);
    std::string text;
    EXPECT_EQ(read(recording(), "MuteControl", text), kUnsupported);
    EXPECT_EQ(read(recording(), "VolumeScalarControl", text), kOk);
    for (std::string_view p : {"AAMuteControl", "AAVolumeScalarControl", "AAVolumeControl",
                               "GetAAMaxVol", "GetAAMinVol", "GetAAVolStep"}) {
        EXPECT_EQ(read(recording(), p, text), kUnsupported) << p;
    }
}

// The elements exist but setting them fails, which must surface as kFailed, and the capture switch
// stays on.
TEST_F(AlsaAudioChipTest, MixerFailureIsAFailureNotUnsupported) {
    build(headsetMixer());
    state->failSets = true;
    EXPECT_EQ(write(recording(), "MuteControl", PropertyValue::ofInteger(1)), kFailed);
    EXPECT_EQ(write(recording(), "VolumeScalarControl", PropertyValue::ofFloat(0.2F)), kFailed);
    EXPECT_EQ(state->at("Mic", MixerDirection::Capture).on, true);
}

TEST_F(AlsaAudioChipTest, UnknownEndpointIsRefused) {
    build(headsetMixer());
    std::string text;
    // MuteControl works on the listed microphone, so kNoEndpoint here comes only from the endpoint
    // being one the chip never listed.
    EXPECT_EQ(read(Endpoint{77, kEndpointMicrophone, 0, 1}, "MuteControl", text), kNoEndpoint);
}

}  // namespace
}  // namespace korvane::audiochip
