// The mouse pad object against the simulated pad, its page as the object's view: the connect
// sequence, the lighting written back with the pad's own bytes, a refused write reaching the
// page, the resync notification, and the preview's mode table and step counts.
#include "devices/pad_device.h"

#include <gtest/gtest.h>

#include "devices/pad_frames.h"
#include "lighting/light_tables.h"
#include "tests/support/pad_rig.h"

namespace korvane::devices {
namespace {

using korvane::testing::PadRig;
using lighting::LedColour;

std::uint64_t steadyMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

TEST(PadDevice, ConnectReadsTheInformationAndTheBlockAndKeepsTheProfilesLighting) {
    PadRig rig;
    rig.connect();
    rig.pad->OnConnected();
    // 0x01 0x03 0x02 (34 bytes: two 24-byte packets), then the active profile and its block
    // (26 bytes: two packets again).
    EXPECT_EQ(rig.codesSent(),
              (std::vector<uint8_t>{0x01, 0x03, 0x03, 0x02, 0x05, 0x05, 0x05}));
    EXPECT_EQ(rig.pad->deviceInformation().firmwareVersion(), 0x0101);
    EXPECT_TRUE(rig.pad->connectionRead());
    // The pad's own bytes are kept; the lighting bytes are the profile's (MousePad.Json).
    const auto& block = rig.pad->settingsBlock();
    for (size_t i = 9; i <= 20; ++i) {
        EXPECT_EQ(block[i], 0x30 + i) << i;
    }
    EXPECT_EQ(block[1], 1);
    EXPECT_EQ(block[3], 3);
    EXPECT_EQ(rig.lighting().SelectItem, 1);
}

TEST(PadDevice, ALightingChangeReachesThePadWithItsOwnBytesUnchanged) {
    PadRig rig;
    rig.connectAndLoad();
    rig.setLighting([](lighting::LightEffect& e) {
        e.SelectItem = 6;
        e.Speed = 4;
        e.Fx = 1;
        e.Red = 9;
    });
    rig.pad->SaveProfile();
    rig.pad->LoadProfile();
    ASSERT_EQ(rig.pad->WriteDeviceSettings(0, 0, 1, 0, 0), device::result::kDone);
    EXPECT_EQ(rig.codesSent(), (std::vector<uint8_t>{0x01, 0x06, 0x02}));
    const std::vector<uint8_t> held = rig.settings(0, 21);
    EXPECT_EQ(held[1], 6);
    EXPECT_EQ(held[3], 0);  // speed 4 goes as 0
    EXPECT_EQ(held[4], 1);
    EXPECT_EQ(held[6], 9);
    for (size_t i = 9; i <= 20; ++i) {
        EXPECT_EQ(held[i], 0x30 + i) << i;
    }
    EXPECT_EQ(rig.profileDocument()["Device"][0]["LightInfo"]["SelectItem"].asInt(), 6);
    EXPECT_TRUE(rig.host.statusLines.empty());
}

TEST(PadDevice, ARefusedWriteIsReportedNotTakenForSuccess) {
    PadRig rig;
    rig.connectAndLoad();
    sim::Fault refuse;
    refuse.kind = sim::FaultKind::Status;
    refuse.value = 0xFE;
    refuse.onlyCommand = 0x06;
    rig.simulator.faults("pad").add(refuse);
    EXPECT_EQ(rig.pad->WriteDeviceSettings(0, 0, 1, 0, 0), device::result::kStatusFE);
    EXPECT_EQ(rig.host.statusLines.size(), 1u);
    EXPECT_TRUE(rig.pad->writePending(WriteKind::Settings));
    // The next connection sends it again.
    rig.recorder.clear();
    rig.pad->OnConnected();
    EXPECT_FALSE(rig.pad->writePending(WriteKind::Settings));
}

TEST(PadDevice, ResyncNotificationReadsThePadHalfASecondLaterAndTellsTheWindow) {
    PadRig rig;
    rig.connectAndLoad();
    rig.poke(1, {7, 5, 0, 1, 1, 10, 20, 30});  // reactive, level 5, speed 4, multicolour
    rig.pad->HandleNotification(pad::kResyncNotification, device::DeviceKind::MousePad);
    EXPECT_TRUE(rig.codesSent().empty());
    rig.host.dispatcher_.advance(499);
    EXPECT_TRUE(rig.codesSent().empty());
    rig.host.dispatcher_.advance(1);
    EXPECT_EQ(rig.codesSent(), (std::vector<uint8_t>{0x05, 0x05, 0x05}));
    const lighting::LightEffect e = rig.lighting();
    EXPECT_EQ(e.SelectItem, 7);
    EXPECT_EQ(e.Light, 5);
    EXPECT_EQ(e.Speed, 4);
    EXPECT_EQ(e.MultiColor, 1);
    EXPECT_EQ(rig.profileDocument()["Device"][0]["LightInfo"]["SelectItem"].asInt(), 7);
    ASSERT_FALSE(rig.host.messages.empty());
    EXPECT_EQ(rig.host.messages.back().message, 3328);
    EXPECT_EQ(rig.host.messages.back().wParam, 0);

    // Other codes do nothing; an active profile of 2 is what the window is told.
    rig.recorder.clear();
    rig.pad->HandleNotification(0x1002, device::DeviceKind::MousePad);
    rig.host.dispatcher_.advance(1000);
    EXPECT_TRUE(rig.codesSent().empty());
    rig.poke(0, {2});
    rig.pad->HandleNotification(pad::kResyncNotification, device::DeviceKind::MousePad);
    rig.host.dispatcher_.advance(500);
    EXPECT_EQ(rig.pad->onboardProfile(), 2);
    EXPECT_EQ(rig.host.messages.back().wParam, 2);
}

// Each mode draws the frame of its table entry: the reference frame on a copy of the same
// state gives the same colours.
TEST(PadDevice, PreviewDrawsTheFrameOfItsModeTable) {
    using Frame = std::function<void(lighting::EffectState&, lighting::ReactiveArea&,
                                     std::uint32_t&, std::span<LedColour>, std::uint64_t)>;
    const std::pair<int, Frame> table[] = {
        {0, [](auto& s, auto&, auto&, auto c, auto) { pad::frameWave(s, c); }},
        {1, [](auto& s, auto&, auto&, auto c, auto) { lighting::frameWheel(s, c); }},
        {2, [](auto& s, auto&, auto&, auto c, auto) { lighting::framePulseWheel(s, c); }},
        {3, [](auto& s, auto&, auto&, auto c, auto) { lighting::frameStatic(s, c); }},
        {4, [](auto& s, auto&, auto&, auto c, auto now) { lighting::frameBlinkWheel(s, c, now); }},
        {6, [](auto& s, auto& a, auto& n, auto c, auto) { pad::frameFade(s, a, n, c); }},
        {7, [](auto& s, auto& a, auto& n, auto c, auto) { pad::frameReactive(s, a, n, c); }},
        {8, [](auto&, auto&, auto&, auto c, auto) { lighting::frameOff(c); }},
    };
    for (const auto& [mode, frame] : table) {
        SCOPED_TRACE(mode);
        PadRig rig;
        rig.connectAndLoad();
        rig.setLighting([mode = mode](lighting::LightEffect& e) {
            e.SelectItem = static_cast<uint8_t>(mode);
            e.Light = 5;
            e.MultiColor = 0;
            e.Red = 200;
            e.Green = 40;
            e.Blue = 90;
        });
        // Several frames, so the ring of the reactive and fade frames turns.
        std::uint32_t counter = 0;
        for (int pass = 0; pass < 5; ++pass) {
            lighting::EffectState state = rig.pad->effectState();
            lighting::ReactiveArea area = rig.pad->reactiveArea();
            std::vector<LedColour> before = rig.pad->colours();
            const std::uint64_t from = steadyMs();
            rig.pad->PreviewStep();
            const std::uint64_t to = steadyMs();
            std::vector<LedColour> early = before;
            std::uint32_t earlyCounter = counter;
            lighting::EffectState earlyState = state;
            lighting::ReactiveArea earlyArea = area;
            frame(earlyState, earlyArea, earlyCounter, early, from);
            std::vector<LedColour> late = before;
            frame(state, area, counter, late, to);
            const std::vector<LedColour> got = rig.pad->colours();
            ASSERT_EQ(got.size(), 15u);
            EXPECT_TRUE(got == early || got == late) << "pass " << pass;
        }
    }
}

TEST(PadDevice, PreviewStepsAtTheCountOfItsSpeed) {
    PadRig rig;
    const unsigned counts[] = {28, 23, 18, 13, 7};
    for (int speed = 0; speed <= 4; ++speed) {
        rig.setLighting([speed](lighting::LightEffect& e) { e.Speed = static_cast<uint8_t>(speed); });
        EXPECT_EQ(rig.pad->PreviewStepTicks(), counts[speed]) << speed;
    }
}

// A mode outside the table plays the custom effect chosen by the mode number: here a single
// static step in the step's colour at the step's speed.
TEST(PadDevice, OtherModesPlayTheCustomEffectSteps) {
    PadRig rig;
    const std::filesystem::path folder = rig.user_ / "MousePad";
    std::filesystem::create_directories(folder);
    Json::Value index;
    Json::Value effects(Json::arrayValue);
    for (int i = 0; i < 10; ++i) {
        Json::Value e;
        e["Guid"] = "steps";
        e["LightName"] = "effect " + std::to_string(i);
        effects.append(e);
    }
    index["LightInfo"].append(effects);
    ASSERT_TRUE(files::WriteJsonDocument(folder / "brenta_light.config", index));
    Json::Value steps;
    Json::Value step;
    step["LEDREGMode"] = 3;
    step["LEDBrightness"] = 5;
    step["LEDSpeed"] = 1;
    step["red"] = 1;
    step["green"] = 2;
    step["blue"] = 3;
    step["Time"] = 100000;
    steps["LEDEffectList"].append(step);
    ASSERT_TRUE(files::WriteJsonDocument(folder / "steps.light", steps));

    rig.connectAndLoad();
    rig.setLighting([](lighting::LightEffect& e) { e.SelectItem = 9; });
    rig.pad->LoadProfile();
    EXPECT_EQ(rig.pad->PreviewStepTicks(), 23u);
    rig.pad->PreviewStep();
    for (const LedColour& c : rig.pad->colours()) {
        EXPECT_EQ(c.red, 1);
        EXPECT_EQ(c.green, 2);
        EXPECT_EQ(c.blue, 3);
        EXPECT_EQ(c.level, lighting::BrightnessLevels[5]);
    }
}

// The preview thread runs from the connection and idles while the pad follows the sync.
TEST(PadDevice, PreviewThreadFillsTheColoursAndStopsWithTheObject) {
    PadRig rig;
    rig.pad->setPreviewEnabled(true);
    rig.connectAndLoad();
    EXPECT_TRUE(rig.pad->previewRunning());
    rig.setLighting([](lighting::LightEffect& e) {
        e.SelectItem = 3;
        e.Light = 5;
        e.Red = 77;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (rig.pad->colours()[0].red != 77 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(rig.pad->colours()[0].red, 77);
    EXPECT_EQ(rig.pad->StopLightPreview(), ThreadStop::Ended);
}

}  // namespace
}  // namespace korvane::devices
