// The headset's driver against the simulated headset with no device object: the lighting block
// read at profile × 25 and written at profile × 64 (its translation is the pad's, tested there),
// and the twelve light reports in their order with the channel cap.
#include "drivers/headset_driver.h"

#include <gtest/gtest.h>

#include "platform/hid/sim_backend.h"
#include "sim/headset_firmware.h"
#include "sim/simulator.h"
#include "tests/support/recording_backend.h"

namespace korvane::drivers {
namespace {

using device::result::kDone;
namespace hd = headset;

struct HeadsetWire {
    void connect() {
        ASSERT_TRUE(simulator.plug("headset"));
        const std::string path = korvane::testing::findPath(recorder, "headset", 0x000C);
        ASSERT_TRUE(channel.wired().open(path, true, true, true, false));
        channel.setOpen(true);
        recorder.clear();
    }
    std::shared_ptr<sim::HeadsetFirmware> firmware() {
        return std::dynamic_pointer_cast<sim::HeadsetFirmware>(simulator.firmware("headset"));
    }

    hid::SimBackend bus;
    sim::Simulator simulator{sim::busFor(bus)};
    korvane::testing::RecordingBackend recorder{bus};
    device::CommandChannel channel{&recorder};
    HeadsetDriver driver{channel};
};

std::array<hd::LightLevels, hd::kLightCount> lights(hd::LightLevels each) {
    std::array<hd::LightLevels, hd::kLightCount> out{};
    out.fill(each);
    return out;
}

TEST(HeadsetLightReports, OrderTargetsRegistersAndCap) {
    std::array<hd::LightLevels, hd::kLightCount> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(100 + i), 255};
    }
    const hd::LightReports reports = hd::buildLightReports(levels);
    // Red, green, blue; each to 0x22 (both halves) then 0x44 (both halves).
    const std::pair<uint8_t, uint8_t> expected[12] = {
        {0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD}, {0x22, 0xAB}, {0x22, 0xAE},
        {0x44, 0xAB}, {0x44, 0xAE}, {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
    for (std::size_t r = 0; r < reports.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(reports[r].size(), 17u);
        EXPECT_EQ(reports[r][0], 0xFF);
        EXPECT_EQ(reports[r][1], expected[r].first);
        EXPECT_EQ(reports[r][2], expected[r].second);
        EXPECT_EQ(reports[r][3], 0);
    }
    // First half: lights 0–6 from byte 4; second half: lights 7–12, then zeros.
    EXPECT_EQ(reports[0][4], 0);
    EXPECT_EQ(reports[0][10], 6);
    EXPECT_EQ(reports[1][4], 7);
    EXPECT_EQ(reports[1][9], 12);
    EXPECT_EQ(reports[1][10], 0);
    EXPECT_EQ(reports[4][4], 100);
    // Blue 255 is sent as 247.
    EXPECT_EQ(reports[8][4], 247);
    EXPECT_EQ(reports[11][9], 247);
}

TEST(HeadsetDriver, ReadsAtProfileTimes25AndWritesAtProfileTimes64) {
    HeadsetWire w;
    w.connect();
    // On-board profile 1 active; its block read at 25, a different byte at 64 proves which.
    std::vector<uint8_t> one(26, 0);
    one[1] = 0x09;
    ASSERT_TRUE(w.firmware()->write(sim::Region::Settings, 25, one));
    const uint8_t active[1] = {1};
    ASSERT_TRUE(w.firmware()->write(sim::Region::Settings, 0, active));
    // Mode 2 has the code 0x09.
    const std::vector<int> codes = {0x01, 0x05, 0x09};
    LightingBlockRead read;
    ASSERT_EQ(w.driver.readOnboardSettings(codes, read), kDone);
    EXPECT_EQ(read.activeProfile, 1);
    EXPECT_EQ(read.block[0], 1);
    EXPECT_EQ(read.block[1], 2);

    lightblock::LightingBlock block{};
    block[1] = 0x42;  // no mode of that number: sent as it is
    block[20] = 0x77;
    w.recorder.clear();
    ASSERT_EQ(w.driver.writeSettings(1, block, codes), kDone);
    const auto written = w.firmware()->read(sim::Region::Settings, 64, 21);
    EXPECT_EQ(written[1], 0x42);
    EXPECT_EQ(written[20], 0x77);
    std::vector<uint8_t> sent;
    for (const auto& r : w.recorder.writes()) sent.push_back(r.bytes[3]);
    EXPECT_EQ(sent, (std::vector<uint8_t>{0x01, 0x06, 0x02}));
}

TEST(HeadsetDriver, LightReportsReachBothControllersAndNeverTheStreamCommand) {
    HeadsetWire w;
    w.connect();
    EXPECT_EQ(w.driver.sendLightReports(hd::buildLightReports(lights({255, 255, 255}))), 12);
    const sim::HeadsetLighting lit = w.firmware()->lighting();
    for (uint8_t target : {0x22, 0x44}) {
        for (std::size_t i = 0; i < hd::kLightCount; ++i) {
            EXPECT_EQ(lit.colour(target, i), (std::array<uint8_t, 3>{247, 247, 247})) << i;
        }
    }
    EXPECT_EQ(lit.viaSetOutputReport, 12u);
    EXPECT_EQ(w.firmware()->commandCount(0x12), 0u);
    // A closed channel sends nothing.
    w.channel.setOpen(false);
    EXPECT_EQ(w.driver.sendLightReports(hd::buildLightReports(lights({1, 2, 3}))), 0);
    EXPECT_EQ(w.firmware()->lighting().reports, lit.reports);
}

}  // namespace
}  // namespace korvane::drivers
