// The real korvane-audio on a session bus of each case's own (dbus-run-session), with a test
// client standing in for the window: frames of a file of known tones, the order of frames and
// answers, the end on code 5 and on SIGTERM, one companion per bus, and the detach when the
// window leaves.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "companion/wav_reader.h"
#include "platform/ipc/audio_daemon_interface.h"
#include "tests/companion/audio_window_standin.h"
#include "tests/companion/companion_process.h"
#include "tests/companion/window_levels.h"

namespace korvane::companion::test {
namespace {

namespace fs = std::filesystem;
namespace code = ipc::audio_code;
using namespace std::chrono_literals;

constexpr auto kWait = 20s;  // only ever reached when something is broken

// The 25 bands are spaced logarithmically from 40 Hz up to 40 × 400 = 16 kHz, and +0.5 picks the
// middle of a band. Band 13 gives 40 × 400^0.54 ≈ 1017 Hz, and band 20 gives 40 × 400^0.82 ≈ 5444
// Hz.
double bandCentreHz(int band) {
    return 40.0 * std::pow(400.0, (band + 0.5) / 25.0);
}

class CompanionBusTest : public testing::Test {
  protected:
    // Each test gets a directory named from the pid and the test name, so parallel runs never
    // share files. It is removed first in case an earlier crash left it behind.
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
            << "these tests need a session bus: ctest runs them under dbus-run-session";
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("korvane-audio-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Stereo 16-bit at `rate`: each tone in turn for `seconds`, left and right alike.
    fs::path writeTones(const std::vector<double>& hz, double seconds, int rate,
                        const std::string& name = "tones.wav") {
        std::vector<float> samples;
        const auto perTone = static_cast<std::size_t>(seconds * rate);
        for (const double f : hz) {
            for (std::size_t i = 0; i < perTone; ++i) {
                const auto s = static_cast<float>(
                    0.5 * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) / rate));
                samples.push_back(s);
                samples.push_back(s);
            }
        }
        const std::vector<std::uint8_t> bytes = encodeWav(samples, 2, rate, false);
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // It uses EXPECT rather than ASSERT because the helper returns a value. A failed spawn then
    // shows up in the later waits, which print errors().
    std::unique_ptr<CompanionProcess> start(const std::vector<std::string>& arguments,
                                            const std::string& log = "companion.err") {
        auto process = std::make_unique<CompanionProcess>(arguments, dir / log);
        EXPECT_TRUE(process->started()) << CompanionProcess::binary();
        return process;
    }

    fs::path dir;
};

// At 44.1 kHz and 50 frames a second, one frame step is 882 samples. The tone changes at sample
// 44100, the start of frame 50. A 2048-sample window spans 2.3 steps, so frames 50 to 52 mix both
// tones and are left out below. WindowLevels smooths over frames, so its peak is checked only from
// frames 10 and 60.
TEST_F(CompanionBusTest, EveryFrameOfAFileReachesTheAttachedWindowWithItsPeakBand) {
    // Two seconds at 44.1 kHz: a second of band 13's centre, then a second of band 20's.
    const fs::path file = writeTones({bandCentreHz(13), bandCentreHz(20)}, 1.0, 44100);
    auto companion = start({"--input", file.string(), "--fast"});
    AudioWindowStandIn window;
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(window.waitForCompanion(kWait)) << companion->errors();

    const long attached = window.command(code::kAttach, 0);
    const long reset = window.command(code::kReset, 0);
    ASSERT_GE(attached, 0);
    ASSERT_GE(reset, 0);
    // It checks after reset but before start, when nothing has been sent yet.
    EXPECT_EQ(window.count(WindowEvent::Spectrum), 0u) << "nothing before start";
    const long started = window.command(code::kStart, 0);
    ASSERT_GE(started, 0);
    // The index that call returns points at the answer itself, so its kind shows that start was
    // accepted rather than refused.
    ASSERT_EQ(window.events()[static_cast<std::size_t>(started)].kind, WindowEvent::Reply);

    // 2 s at 50 frames a second; the answer to a ping comes after anything sent before it.
    ASSERT_TRUE(window.pumpUntil([&] { return window.count(WindowEvent::Colour) == 100; }, kWait))
        << window.count(WindowEvent::Colour) << " colour blocks; " << companion->errors();
    ASSERT_GE(window.ping(), 0);
    const auto spectra = window.spectra();
    const auto colours = window.colours();
    ASSERT_EQ(spectra.size(), 100u) << "every frame is sent, and no more";
    ASSERT_EQ(colours.size(), 100u);

    WindowLevels levels;
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        ASSERT_EQ(spectra[i].size(), ipc::kSpectrumValues);
        ASSERT_EQ(colours[i].size(), ipc::kColourValues);
        levels.feed(spectra[i]);
        // The sign alternates, frame by frame.
        const auto value = static_cast<std::int32_t>(spectra[i][13 * 5]);
        if (value != 0) {
            EXPECT_EQ(value < 0, i % 2 == 1);
        }
        // Only the first 125 values (25 bands × 5) carry data; the rest of the block must be zero.
        for (std::size_t v = 125; v < ipc::kSpectrumValues; ++v)
            ASSERT_EQ(spectra[i][v], 0u);
        // Frames whose analysis window (2048 samples, ~2.3 frame steps) holds one tone only.
        if (i >= 3 && i < 50) {
            EXPECT_EQ(peakBandOf(spectra[i]), 13);
        } else if (i >= 53) {
            EXPECT_EQ(peakBandOf(spectra[i]), 20);
        }
        if (i >= 10 && i < 50) {
            EXPECT_EQ(levels.peakBand(), 13);
        } else if (i >= 60) {
            EXPECT_EQ(levels.peakBand(), 20);
        }
        if (i >= 3) {
            // White style, unity gains, a loud tone: a bright grey; the energy is in "mid" for
            // 1 kHz and in "treble" for 5 kHz.
            EXPECT_EQ(colours[i][0], colours[i][1]);
            EXPECT_EQ(colours[i][1], colours[i][2]);
            EXPECT_GT(colours[i][0], 150u);
            // Colour indices 3, 4 and 5 hold the three energies; index 4 must lead for the 1 kHz
            // tone and 5 for the 5.4 kHz one. Frames 48 to 52 are exempt from the comparison
            // because they sit around the change.
            const std::size_t loudest = i < 50 ? 4 : 5;
            for (const std::size_t other : {3, 4, 5}) {
                if (other != loudest && (i < 48 || i >= 53)) {
                    EXPECT_GT(colours[i][loudest], colours[i][other]);
                }
            }
        }
    }
    // After all frames, the smoothed level of band 20 must still be above 400.
    EXPECT_GT(levels.levels()[20], 400u);
}

TEST_F(CompanionBusTest, FramesStopWithCodeTwoAndFollowTheGainsAndStyleColour) {
    // In real time and looping, so the file never ends before the stop, however slow the
    // machine.
    const fs::path file = writeTones({1000.0}, 1.0, 8000);
    auto companion = start({"--input", file.string()});
    AudioWindowStandIn window;
    ASSERT_TRUE(window.waitForCompanion(kWait)) << companion->errors();
    // The style colour and both gains are set before attach, so they must already apply to the
    // first frame.
    ASSERT_GE(window.styleColour(9, 0, 4), 0);
    ASSERT_GE(window.command(code::kGreenGain, 0), 0);
    ASSERT_GE(window.command(code::kRedGain, 128), 0);
    ASSERT_GE(window.command(code::kAttach, 0), 0);
    ASSERT_GE(window.command(code::kStart, 0), 0);
    ASSERT_TRUE(window.pumpUntil([&] { return window.count(WindowEvent::Colour) >= 10; }, kWait));

    // stopped is the index of the answer to code 2. The ping that follows makes sure any frame
    // still in flight has been logged before the count from that index.
    const long stopped = window.command(code::kStop, 0);
    ASSERT_GE(stopped, 0);
    const long pinged = window.ping();
    ASSERT_GE(pinged, 0);
    EXPECT_EQ(window.count(WindowEvent::Spectrum, static_cast<std::size_t>(stopped)), 0u)
        << "nothing after the answer to code 2";
    const std::size_t sent = window.count(WindowEvent::Spectrum);

    // Red 255 x gain 128/255, green gain 0, blue 4 x 28 at full gain; loudness of a -6 dB tone.
    const auto colour = window.colours().back();
    EXPECT_EQ(colour[1], 0u);
    EXPECT_GT(colour[0], 0u);
    // The expected ratio is 128 / 112 ≈ 1.14, and a tolerance of 0.05 allows for rounding in the
    // companion.
    EXPECT_NEAR(static_cast<double>(colour[0]) / colour[2], (255.0 * 128 / 255) / 112.0, 0.05);

    // Going on after a stop: frames flow again, from where the file was.
    ASSERT_GE(window.command(code::kStart, 0), 0);
    ASSERT_TRUE(
        window.pumpUntil([&] { return window.count(WindowEvent::Spectrum) >= sent + 5; }, kWait));
    // The first ping after detach drains frames sent before it. atDetach is taken after that ping,
    // and a second ping then proves no frame followed.
    ASSERT_GE(window.command(code::kDetach, 0), 0);
    const long afterDetach = window.ping();
    ASSERT_GE(afterDetach, 0);
    const std::size_t atDetach = window.count(WindowEvent::Spectrum);
    ASSERT_GE(window.ping(), 0);
    EXPECT_EQ(window.count(WindowEvent::Spectrum), atDetach) << "nothing after code 4";
}

TEST_F(CompanionBusTest, CodeFiveEndsTheCompanionAndAnUnknownCodeIsRefused) {
    const fs::path file = writeTones({440.0}, 0.5, 22050);
    auto companion = start({"--input", file.string()});
    AudioWindowStandIn window;
    ASSERT_TRUE(window.waitForCompanion(kWait)) << companion->errors();
    // Code 42 is not a known code. Its answer must be an Error event carrying the InvalidArgs
    // name, not a Reply.
    const long refused = window.command(42, 0);
    ASSERT_GE(refused, 0);
    EXPECT_EQ(window.events()[static_cast<std::size_t>(refused)].kind, WindowEvent::Error);
    EXPECT_EQ(window.events()[static_cast<std::size_t>(refused)].error,
              "org.freedesktop.DBus.Error.InvalidArgs");

    const long quit = window.command(code::kQuit, 0);
    ASSERT_GE(quit, 0);
    EXPECT_EQ(window.events()[static_cast<std::size_t>(quit)].kind, WindowEvent::Reply);
    // Code 5 must give exit status 0. After that the companion's bus name must be gone.
    EXPECT_EQ(companion->waitForExit(kWait), 0) << companion->errors();
    EXPECT_FALSE(window.companionRunning());
}

TEST_F(CompanionBusTest, SigtermEndsTheCompanionCleanly) {
    const fs::path file = writeTones({440.0}, 0.5, 22050);
    auto companion = start({"--input", file.string()});
    AudioWindowStandIn window;
    ASSERT_TRUE(window.waitForCompanion(kWait)) << companion->errors();
    ASSERT_GE(window.command(code::kAttach, 0), 0);
    ASSERT_GE(window.command(code::kStart, 0), 0);
    ASSERT_TRUE(window.pumpUntil([&] { return window.count(WindowEvent::Spectrum) >= 2; }, kWait));
    ASSERT_TRUE(companion->signal(SIGTERM));
    // waitForExit would give -15 for a death by signal, so 0 means the companion caught SIGTERM
    // and exited normally.
    EXPECT_EQ(companion->waitForExit(kWait), 0) << companion->errors();
}

TEST_F(CompanionBusTest, ASecondCompanionLeavesAtOnceWhileTheFirstRuns) {
    const fs::path file = writeTones({440.0}, 0.5, 22050);
    auto first = start({"--input", file.string()}, "first.err");
    AudioWindowStandIn window;
    ASSERT_TRUE(window.waitForCompanion(kWait)) << first->errors();

    auto second = start({"--input", file.string()}, "second.err");
    // The second process must exit 0 with nothing on its standard error. Meanwhile
    // waitForExit(0ms) must find the first one still running, which returns nullopt.
    EXPECT_EQ(second->waitForExit(kWait), 0);
    EXPECT_EQ(second->errors(), "") << "quietly";
    EXPECT_FALSE(first->waitForExit(0ms)) << "the first one runs on";
    ASSERT_GE(window.command(code::kAttach, 0), 0);
    ASSERT_GE(window.command(code::kStart, 0), 0);
    EXPECT_TRUE(window.pumpUntil([&] { return window.count(WindowEvent::Spectrum) >= 2; }, kWait));
    ASSERT_GE(window.command(code::kQuit, 0), 0);
    EXPECT_EQ(first->waitForExit(kWait), 0);
}

// The companion runs with --verbose so its detach shows up as lines on standard error, which
// waitForError polls for.
TEST_F(CompanionBusTest, TheCompanionDetachesWhenTheWindowLeavesTheBus) {
    const fs::path file = writeTones({440.0}, 0.5, 22050);
    auto companion = start({"--input", file.string(), "--verbose"});
    std::string leaving;
    {
        AudioWindowStandIn first;
        ASSERT_TRUE(first.waitForCompanion(kWait)) << companion->errors();
        ASSERT_GE(first.command(code::kAttach, 0), 0);
        ASSERT_GE(first.command(code::kStart, 0), 0);
        ASSERT_TRUE(first.pumpUntil([&] { return first.count(WindowEvent::Spectrum) >= 2; }, kWait));
        leaving = first.uniqueName();
    }  // the connection closes: the window has gone
    EXPECT_TRUE(companion->waitForError("window " + leaving + " left the bus; detached", kWait))
        << companion->errors();
    EXPECT_TRUE(companion->waitForError("not sending frames", kWait)) << companion->errors();

    // Another window is served as usual.
    AudioWindowStandIn second;
    // The second window skips waitForCompanion because the companion is already on the bus.
    ASSERT_GE(second.command(code::kAttach, 0), 0);
    ASSERT_GE(second.command(code::kStart, 0), 0);
    EXPECT_TRUE(second.pumpUntil([&] { return second.count(WindowEvent::Spectrum) >= 2; }, kWait));
    ASSERT_GE(second.command(code::kQuit, 0), 0);
    EXPECT_EQ(companion->waitForExit(kWait), 0);
}

TEST_F(CompanionBusTest, ADamagedFileIsRefusedWithItsReason) {
    const fs::path file = dir / "broken.wav";
    std::ofstream(file, std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt ";
    auto companion = start({"--input", file.string()});
    // A file it cannot read must end the companion with status 1 before it takes the bus name. Its
    // error must name the file.
    EXPECT_EQ(companion->waitForExit(kWait), 1);
    EXPECT_NE(companion->errors().find("broken.wav"), std::string::npos) << companion->errors();
    AudioWindowStandIn window;
    EXPECT_FALSE(window.companionRunning());
}

}  // namespace
}  // namespace korvane::companion::test
