/*
 * Tests endpoint selection and the typed property calls of the audio code against a simulated
 * audio chip. Each test builds a SimAudioChip from endpoint configurations or from its defaults,
 * runs ChooseEndpoints or AttachAudioChip, and then checks the chosen endpoints, the feature words
 * read, and either the chip's recorded call log or the captured logger lines. Two parameterised
 * tables cover the playback preference by endpoint type and the parsing of the comma-separated
 * feature list. The later tests cover the channel parameter words per property, decimal text
 * parsing, and the round trip between 0–100 levels and the chip's scalars.
 */
#include "audio/audio_endpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audiochip/property_text.h"
#include "platform/audiochip/sim_audio_chip.h"
#include "platform/log/logger.h"

namespace korvane::audio {
namespace {

using audiochip::ChipCall;
using audiochip::Flow;
using audiochip::PropertyOp;
using audiochip::SimAudioChip;
using audiochip::SimEndpointConfig;
using audiochip::SimFailure;

// Only flow, type and active are set; every other field keeps the config's default.
SimEndpointConfig playbackOf(std::uint32_t type, bool active) {
    SimEndpointConfig e;
    e.flow = Flow::Playback;
    e.type = type;
    e.active = active;
    return e;
}

// Recording endpoints default to active, so a test must ask for an inactive one.
SimEndpointConfig recordingOf(std::uint32_t type, bool active = true) {
    SimEndpointConfig e;
    e.flow = Flow::Recording;
    e.type = type;
    e.active = active;
    return e;
}

// Collects the logger's lines while alive.
class LogCapture {
  public:
    // Remembers whether logging was on, turns it on, and routes every line into lines_ until the
    // destructor runs.
    LogCapture() : wasEnabled_(log::enabled()) {
        log::setEnabled(true);
        log::setSink([this](std::string_view line) {
            // The sink and count() share lines_, so both take the same mutex.
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~LogCapture() {
        // The sink is cleared before logging is restored, so no line can reach the lambda that
        // captures this after the object is gone.
        log::setSink({});
        log::setEnabled(wasEnabled_);
    }
    // Counts lines equal to the whole text, not lines that merely contain it.
    int count(std::string_view text) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(lines_.begin(), lines_.end(), text));
    }

  private:
    bool wasEnabled_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// One table row: the playback endpoints in order, and the index among them expected to be chosen.
struct PlaybackChoiceCase {
    const char* name;
    std::vector<std::pair<std::uint32_t, bool>> endpoints;  // type, active
    int expectedIndex;                                      // -1: none chosen
};

// gtest prints only the case name when a row fails.
void PrintTo(const PlaybackChoiceCase& c, std::ostream* os) { *os << c.name; }

class PlaybackChoice : public ::testing::TestWithParam<PlaybackChoiceCase> {};

TEST_P(PlaybackChoice, PicksByTypeOrderAmongActiveEndpoints) {
    std::vector<SimEndpointConfig> configs;
    // Playback endpoints are added in table order, so a row's index is the playback id the chip
    // gives back; the microphone appended after them gives every row a recording choice.
    for (auto [type, active] : GetParam().endpoints) {
        configs.push_back(playbackOf(type, active));
    }
    configs.push_back(recordingOf(audiochip::kEndpointMicrophone));
    SimAudioChip chip(configs);

    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    if (GetParam().expectedIndex < 0) {
        EXPECT_FALSE(chosen.playback.has_value());
    } else {
        Endpoint expected;
        // The expected endpoint is read back from the chip by that id, so the comparison covers
        // every field of Endpoint, not only the id.
        ASSERT_EQ(chip.GetDeviceById(Flow::Playback,
                                     static_cast<std::uint32_t>(GetParam().expectedIndex),
                                     expected),
                  audiochip::kOk);
        ASSERT_TRUE(chosen.playback.has_value());
        EXPECT_EQ(*chosen.playback, expected);
    }
    EXPECT_TRUE(chosen.recording.has_value());
}

// Read together, the rows expect type 1 before 12 before 7 before 4, inactive endpoints skipped,
// the first active one of equal type kept, and nothing chosen when only types 3 and 5 are present
// or nothing is active.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaybackChoice,
    ::testing::Values(
        PlaybackChoiceCase{"SpeakersFirst", {{4, true}, {12, true}, {1, true}}, 2},
        PlaybackChoiceCase{"HeadsetBeforeDigital", {{4, true}, {7, true}, {12, true}}, 2},
        PlaybackChoiceCase{"DigitalBeforeHeadphones", {{4, true}, {7, true}}, 1},
        PlaybackChoiceCase{"HeadphonesLast", {{3, true}, {4, true}}, 1},
        PlaybackChoiceCase{"InactiveSpeakersSkipped", {{1, false}, {4, true}}, 1},
        PlaybackChoiceCase{"InactiveHeadsetSkipped", {{12, false}, {7, true}}, 1},
        PlaybackChoiceCase{"FirstActiveOfTheType", {{12, false}, {12, true}, {12, true}}, 1},
        PlaybackChoiceCase{"NothingActive", {{1, false}, {12, false}}, -1},
        PlaybackChoiceCase{"NoKnownType", {{3, true}, {5, true}}, -1}),
    [](const auto& p) { return std::string(p.param.name); });

// Types 3, 2 inactive, 2 active: id 1 is expected, the first type-2 endpoint, though it is
// inactive; the type-3 endpoint is passed over.
TEST(RecordingChoice, FirstMicrophoneEvenWhenInactive) {
    SimAudioChip chip({playbackOf(12, true), recordingOf(3), recordingOf(2, false),
                       recordingOf(2, true)});
    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    Endpoint expected;
    ASSERT_EQ(chip.GetDeviceById(Flow::Recording, 1, expected), audiochip::kOk);
    ASSERT_TRUE(chosen.recording.has_value());
    EXPECT_EQ(*chosen.recording, expected);
}

TEST(RecordingChoice, NoMicrophoneTypeGivesNone) {
    SimAudioChip chip({playbackOf(12, true), recordingOf(3)});
    EXPECT_FALSE(ChooseEndpoints(chip).recording.has_value());
}

// With no playback endpoint the call log holds exactly the list creation and the playback count,
// so the recording side is never looked at.
TEST(EndpointChoice, NoPlaybackEndpointStopsBeforeAnyOtherCall) {
    SimAudioChip chip({recordingOf(2)});
    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    EXPECT_FALSE(chosen.playback.has_value());
    EXPECT_FALSE(chosen.recording.has_value());
    const auto calls = chip.calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].op, "CreateDeviceList");
    EXPECT_EQ(calls[1].op, "GetDeviceCount");
    EXPECT_EQ(calls[1].flow, static_cast<int>(Flow::Playback));
}

TEST(EndpointChoice, ReadsTheFeatureWordsOfBothEndpoints) {
    SimAudioChip chip;
    // Eight items; items 0, 4 and 6 give 1, 5 and 7. The recording side keeps the chip's default
    // list, whose first word has the voice-changer bit.
    chip.setSupportFeature(Flow::Playback, "1,2,3,4,5,6,7,8");
    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    EXPECT_EQ(chosen.playbackFeatures, (std::array<std::uint32_t, 3>{1, 5, 7}));
    EXPECT_NE(chosen.recordingFeatures[0] & audiochip::kFeatureMagicVoice, 0U);
}

TEST(EndpointChoice, ShortOrUnreadableFeatureListIsLoggedAndLeavesZeros) {
    LogCapture capture;
    SimAudioChip chip;
    // Six items are too few, and the recording feature read is made to fail; each side keeps zero
    // words and logs the same line once, hence a count of 2.
    chip.setSupportFeature(Flow::Playback, "1,2,3,4,5,6");
    SimFailure failure;
    failure.property = "GetSupportFeature";
    failure.flow = Flow::Recording;
    chip.injectFailure(failure);

    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    EXPECT_TRUE(chosen.playback.has_value());
    EXPECT_TRUE(chosen.recording.has_value());
    EXPECT_EQ(chosen.playbackFeatures, (std::array<std::uint32_t, 3>{}));
    EXPECT_EQ(chosen.recordingFeatures, (std::array<std::uint32_t, 3>{}));
    EXPECT_EQ(capture.count("UpdateAPOAvailable failed!"), 2);
}

TEST(EndpointChoice, FailedInitIsLoggedAndWorkGoesOn) {
    LogCapture capture;
    SimAudioChip chip;
    // A nonzero init result is only logged: AttachAudioChip still chooses endpoints, and the init
    // call is the first one in the log.
    chip.setInitResult(5);
    const ChosenEndpoints chosen = AttachAudioChip(chip);
    EXPECT_EQ(capture.count("ConfLibInit called failed!"), 1);
    EXPECT_TRUE(chosen.playback.has_value());
    EXPECT_EQ(chip.calls().front().op, "ConfLibInit");
}

// The list text and its three words, or nullopt where the list cannot be read.
struct FeatureCase {
    const char* list;
    std::optional<std::array<std::uint32_t, 3>> words;
};

void PrintTo(const FeatureCase& c, std::ostream* os) { *os << '"' << c.list << '"'; }

class FeatureWords : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureWords, AreItemsZeroFourAndSix) {
    EXPECT_EQ(ParseSupportFeature(GetParam().list), GetParam().words) << GetParam().list;
}

// Items 0, 4 and 6 are taken; unreadable or empty items give 0, hex and the full 32-bit maximum
// are accepted, a leading space is allowed, and any list of fewer than seven items gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Lists, FeatureWords,
    ::testing::Values(
        FeatureCase{"131072,0,0,0,5,0,6", std::array<std::uint32_t, 3>{131072, 5, 6}},
        FeatureCase{"1,2,3,4,5,6,7,8,9", std::array<std::uint32_t, 3>{1, 5, 7}},
        FeatureCase{" 7, x,0,0,9,0,0x20000", std::array<std::uint32_t, 3>{7, 9, 0x20000}},
        FeatureCase{"4294967295,,,,abc,,1", std::array<std::uint32_t, 3>{4294967295U, 0, 1}},
        FeatureCase{"1,2,3,4,5,6", std::nullopt}, FeatureCase{"", std::nullopt},
        FeatureCase{"131072", std::nullopt}));

// Plain volume properties take the word -1, the AA ones 0, the surround control three words, mute
// and EQ sliders none.
TEST(PropertyParameters, ChannelWordsPerProperty) {
    using P = audiochip::PropertyParameters;
    EXPECT_EQ(ParametersFor("VolumeControl"), (P{-1}));
    EXPECT_EQ(ParametersFor("VolumeScalarControl"), (P{-1}));
    EXPECT_EQ(ParametersFor("AAVolumeControl"), (P{0}));
    EXPECT_EQ(ParametersFor("AAVolumeScalarControl"), (P{0}));
    EXPECT_EQ(ParametersFor("VirtualSurroundEffectControl"), (P{4, -1, 0}));
    EXPECT_TRUE(ParametersFor("MuteControl").empty());
    EXPECT_TRUE(ParametersFor("AAMuteControl").empty());
    EXPECT_TRUE(ParametersFor("EQ_Slider1").empty());
}

TEST(TypedCalls, WritesCarryTheRightValueKindAndParameters) {
    SimAudioChip chip;
    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    // Cleared after the choice so the log holds only the four writes below.
    chip.clearCalls();
    EXPECT_EQ(WriteFloat(chip, *chosen.recording, "VolumeScalarControl", 0.35F), audiochip::kOk);
    EXPECT_EQ(WriteFloat(chip, *chosen.recording, "AAVolumeScalarControl", 1.0F), audiochip::kOk);
    EXPECT_EQ(WriteInteger(chip, *chosen.playback, "VirtualSurroundEffectControl", 1),
              audiochip::kOk);
    EXPECT_EQ(WriteInteger(chip, *chosen.playback, "EQ_Slider4", -3), audiochip::kOk);

    const auto calls = chip.propertyCalls();
    ASSERT_EQ(calls.size(), 4U);
    // The float goes to the chip as the text "0.35".
    EXPECT_EQ(calls[0].value, "0.35");
    EXPECT_EQ(calls[0].parameters, (audiochip::PropertyParameters{-1}));
    EXPECT_EQ(calls[1].parameters, (audiochip::PropertyParameters{0}));
    EXPECT_EQ(calls[2].parameters, (audiochip::PropertyParameters{4, -1, 0}));
    EXPECT_TRUE(calls[3].parameters.empty());
    EXPECT_EQ(chip.property(Flow::Recording, "VolumeScalarControl")->kind,
              audiochip::PropertyValue::Kind::Float);
    EXPECT_EQ(chip.property(Flow::Playback, "EQ_Slider4")->integer, -3);
}

TEST(TypedCalls, ReadNumberParsesTextAndFailsWithTheChip) {
    SimAudioChip chip;
    const ChosenEndpoints chosen = ChooseEndpoints(chip);
    // Chip defaults: VolumeScalarControl reads 0.8 and MuteControl 0; an unsupported or never-set
    // property gives nullopt.
    EXPECT_EQ(ReadNumber(chip, *chosen.recording, "VolumeScalarControl"), 0.8);
    EXPECT_EQ(ReadNumber(chip, *chosen.recording, "MuteControl"), 0.0);
    chip.markUnsupported("MuteControl");
    EXPECT_FALSE(ReadNumber(chip, *chosen.recording, "MuteControl").has_value());
    EXPECT_FALSE(ReadNumber(chip, *chosen.recording, "NeverSet").has_value());
    // The surround read goes with its three parameter words.
    ReadNumber(chip, *chosen.playback, "VirtualSurroundEffectControl");
    EXPECT_EQ(chip.propertyCalls().back().parameters, (audiochip::PropertyParameters{4, -1, 0}));
}

// The leading number is parsed and trailing text ignored; a sign without digits, or no digits,
// gives nullopt.
TEST(Decimal, ParsesTheLeadingNumber) {
    EXPECT_EQ(ParseDecimal("80"), 80.0);
    EXPECT_EQ(ParseDecimal(" -5"), -5.0);
    EXPECT_EQ(ParseDecimal("+3"), 3.0);
    EXPECT_EQ(ParseDecimal("0.25"), 0.25);
    EXPECT_EQ(ParseDecimal("12abc"), 12.0);
    EXPECT_FALSE(ParseDecimal("").has_value());
    EXPECT_FALSE(ParseDecimal("abc").has_value());
    EXPECT_FALSE(ParseDecimal("-").has_value());
}

TEST(Levels, EveryLevelSurvivesTheChipsTextRoundTrip) {
    // Every level 0..100 goes to a scalar, to the chip's text, back to a number and to a level,
    // and must come back unchanged, so formatting loses no step.
    for (int level = 0; level <= 100; ++level) {
        const std::string text = audiochip::FormatPropertyScalar(ScalarFromLevel(level));
        const auto parsed = ParseDecimal(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(LevelFromScalar(*parsed), level) << text;
    }
}

TEST(Levels, TruncateAndStayWithinTheScale) {
    // Levels truncate, so 0.999 gives 99, not 100; scalars outside 0..1 clamp to 100 and 0.
    EXPECT_EQ(LevelFromScalar(0.999), 99);
    EXPECT_EQ(LevelFromScalar(0.8108), 81);
    EXPECT_EQ(LevelFromScalar(1.5), 100);
    EXPECT_EQ(LevelFromScalar(-0.2), 0);
}

}  // namespace
}  // namespace korvane::audio
