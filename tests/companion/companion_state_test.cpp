// What korvane-audio does with each command code and its command line, without a bus.

#include <gtest/gtest.h>

#include "companion/companion_options.h"
#include "companion/companion_state.h"
#include "platform/ipc/audio_daemon_interface.h"

namespace korvane::companion {
namespace {

namespace code = ipc::audio_code;

// Start before any attach still answers Done but sends nothing. Attach ignores its value and makes
// the caller the window. Stop keeps the window, but detach clears it, so a later start stays
// silent. Quit is answered even with no window. Code 9, like -1, is outside the known codes and
// gives Unknown.
TEST(CompanionState, FramesFlowOnlyBetweenAttachAndStartAndStopOrDetach) {
    CompanionState state;
    EXPECT_FALSE(state.sending());
    EXPECT_EQ(state.apply(code::kStart, 0, ":1.9"), CommandResult::Done);
    EXPECT_FALSE(state.sending()) << "no window yet";

    EXPECT_EQ(state.apply(code::kAttach, 12345, ":1.7"), CommandResult::Done);
    EXPECT_EQ(state.window(), ":1.7") << "the caller is the window, whatever the value";
    EXPECT_FALSE(state.sending()) << "attached, not started";
    EXPECT_EQ(state.apply(code::kReset, 0, ":1.7"), CommandResult::Reset);
    state.apply(code::kStart, 0, ":1.7");
    EXPECT_TRUE(state.sending());

    state.apply(code::kStop, 0, ":1.7");
    EXPECT_FALSE(state.sending());
    EXPECT_EQ(state.window(), ":1.7");
    state.apply(code::kStart, 0, ":1.7");
    EXPECT_TRUE(state.sending());

    state.apply(code::kDetach, 0, ":1.7");
    EXPECT_FALSE(state.sending());
    EXPECT_EQ(state.window(), "");
    state.apply(code::kStart, 0, ":1.7");
    EXPECT_FALSE(state.sending());

    EXPECT_EQ(state.apply(code::kQuit, 0, ":1.7"), CommandResult::Quit);
    EXPECT_EQ(state.apply(9, 0, ":1.7"), CommandResult::Unknown);
    EXPECT_EQ(state.apply(-1, 0, ":1.7"), CommandResult::Unknown);
}

// Only the attached window's name counts. Once that window is cleared, its name vanishing again
// reports false. An attach from another name takes the window over and stops sending, and after
// that the old name's departure changes nothing.
TEST(CompanionState, AWindowThatLeavesTheBusIsDetached) {
    CompanionState state;
    state.apply(code::kAttach, 0, ":1.7");
    state.apply(code::kStart, 0, ":1.7");
    EXPECT_FALSE(state.nameVanished(":1.8"));
    EXPECT_TRUE(state.sending());
    EXPECT_TRUE(state.nameVanished(":1.7"));
    EXPECT_FALSE(state.sending());
    EXPECT_EQ(state.window(), "");
    EXPECT_FALSE(state.nameVanished(":1.7"));

    // A second attach moves the frames to the new window, which must start again.
    state.apply(code::kAttach, 0, ":1.7");
    state.apply(code::kStart, 0, ":1.7");
    state.apply(code::kAttach, 0, ":1.20");
    EXPECT_EQ(state.window(), ":1.20");
    EXPECT_FALSE(state.sending());
    EXPECT_FALSE(state.nameVanished(":1.7"));
}

// The defaults are level 9 and gain 255 on each channel. Gains are clamped to 0..255, including
// 2^40, which must not wrap when narrowed; style levels are clamped to 0..9. Gain commands need no
// caller name.
TEST(CompanionState, GainsAndStyleColourAreHeldToTheirRanges) {
    CompanionState state;
    EXPECT_EQ(state.colour().styleLevels, (std::array<int, 3>{9, 9, 9})) << "white until set";
    EXPECT_EQ(state.colour().gains, (std::array<int, 3>{255, 255, 255}));
    state.apply(code::kRedGain, 10, "");
    state.apply(code::kGreenGain, 300, "");
    state.apply(code::kBlueGain, -4, "");
    EXPECT_EQ(state.colour().gains, (std::array<int, 3>{10, 255, 0}));
    state.apply(code::kGreenGain, std::int64_t{1} << 40, "");
    EXPECT_EQ(state.colour().gains[1], 255);
    state.setStyleColour(3, 1, 0);
    EXPECT_EQ(state.colour().styleLevels, (std::array<int, 3>{3, 1, 0}));
    state.setStyleColour(10, -1, 9);
    EXPECT_EQ(state.colour().styleLevels, (std::array<int, 3>{9, 0, 9}));
}

// No arguments is valid, with neither a file nor a source. --fast also sets once, while a file
// loops by default, and the --input=a.wav form is accepted. Each bad line must give no options and
// a non-empty error. These include a missing value, --fast or --once with no input file, an input
// together with a source, and an unknown option.
TEST(CompanionOptions, CommandLine) {
    auto parse = [](std::vector<std::string> a) { return parseCompanionOptions(a); };
    ParsedOptions p = parse({});
    ASSERT_TRUE(p.options);
    EXPECT_TRUE(p.options->inputFile.empty());
    EXPECT_TRUE(p.options->source.empty());

    p = parse({"--input", "a.wav", "--fast"});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->inputFile, "a.wav");
    EXPECT_TRUE(p.options->fast);
    EXPECT_TRUE(p.options->once) << "--fast plays the file once";

    p = parse({"--input=a.wav", "--verbose"});
    ASSERT_TRUE(p.options);
    EXPECT_FALSE(p.options->once) << "a file loops by default";
    EXPECT_TRUE(p.options->verbose);

    p = parse({"--source", "alsa_input.usb-mic"});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->source, "alsa_input.usb-mic");

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--input"},
                                                {"--fast"},
                                                {"--once"},
                                                {"--source"},
                                                {"--input", "a.wav", "--source", "x"},
                                                {"--loud"}}) {
        const ParsedOptions r = parseCompanionOptions(bad);
        EXPECT_FALSE(r.options) << bad.front();
        EXPECT_FALSE(r.error.empty());
    }
}

}  // namespace
}  // namespace korvane::companion
