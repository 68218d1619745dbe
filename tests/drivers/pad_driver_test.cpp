// The mouse pad's driver against the simulated pad, with no device object and no page: the
// addresses of the read (p × 25) and the write (q × 64), the speed and mode-code conversions,
// the pad's own bytes written back, and every step sent whatever the one before it answered.
#include "drivers/pad_driver.h"

#include <gtest/gtest.h>

#include "platform/hid/sim_backend.h"
#include "sim/simulator.h"
#include "tests/support/recording_backend.h"

namespace korvane::drivers {
namespace {

using device::result::kDone;
using Region = sim::Region;

// Codes the firmware might use for the pad's modes 0–8 (not their indexes, so a missed
// conversion shows).
const std::vector<int> kCodes = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28};

struct Packet {
    uint8_t code;
    uint8_t length;
    uint16_t offset;
    std::vector<uint8_t> payload;
};

// A simulated pad and a channel on it in the channel's default mode, recorded.
class PadDriverTest : public ::testing::Test {
  protected:
    void connect() {
        ASSERT_TRUE(simulator.plug("pad"));
        const std::string path = korvane::testing::findPath(recorder, "pad", 0xFF1C);
        ASSERT_TRUE(channel.wired().open(path, true, true, true, false));
        channel.setOpen(true);
        recorder.clear();
    }
    std::vector<Packet> sent() const {
        std::vector<Packet> out;
        for (const auto& w : recorder.writes()) {
            if (w.bytes.size() < 8) continue;
            Packet p{w.bytes[3], w.bytes[4], static_cast<uint16_t>(w.bytes[5] | (w.bytes[6] << 8)),
                     std::vector<uint8_t>(w.bytes.begin() + 8, w.bytes.begin() + 8 + w.bytes[4])};
            out.push_back(std::move(p));
        }
        return out;
    }
    std::vector<uint8_t> codes() const {
        std::vector<uint8_t> out;
        for (const Packet& p : sent()) out.push_back(p.code);
        return out;
    }
    std::vector<uint8_t> memory(size_t offset, size_t length) {
        return simulator.firmware("pad")->read(Region::Settings, offset, length);
    }
    void poke(size_t offset, std::vector<uint8_t> bytes) {
        ASSERT_TRUE(simulator.firmware("pad")->write(Region::Settings, offset, bytes));
    }
    // The next report of `code` is refused with `status`.
    void refuse(uint8_t code, uint8_t status) {
        sim::Fault f;
        f.kind = sim::FaultKind::Status;
        f.value = status;
        f.onlyCommand = code;
        simulator.faults("pad").add(f);
    }

    hid::SimBackend bus;
    sim::Simulator simulator{sim::busFor(bus)};
    korvane::testing::RecordingBackend recorder{bus};
    device::CommandChannel channel{&recorder};
    PadDriver driver{channel};
};

TEST_F(PadDriverTest, DeviceInformationSendsEveryStepWhateverTheAnswers) {
    connect();
    DeviceInformation info;
    EXPECT_EQ(driver.readDeviceInfo(info), kDone);
    // 34 bytes in the default mode's 24-byte packets: 0x03 twice.
    EXPECT_EQ(codes(), (std::vector<uint8_t>{0x01, 0x03, 0x03, 0x02}));
    EXPECT_EQ(info.firmwareVersion(), 0x0101);

    // A refused 0x01 does not stop the read: its result is what comes back.
    recorder.clear();
    refuse(0x01, 0xFE);
    DeviceInformation again;
    EXPECT_EQ(driver.readDeviceInfo(again), device::result::kStatusFE);
    EXPECT_EQ(codes(), (std::vector<uint8_t>{0x01, 0x03, 0x03, 0x02}));
    EXPECT_EQ(again.firmwareVersion(), 0x0101);

    // Closed: nothing is sent.
    channel.setOpen(false);
    recorder.clear();
    EXPECT_EQ(driver.readDeviceInfo(again), device::result::kNoAnswer);
    EXPECT_TRUE(codes().empty());
}

// The read's stride is 25 and the write's 64: the same profile number lands on different
// addresses once it is not 0.
TEST_F(PadDriverTest, ReadTakesProfileTimes25AndWriteProfileTimes64) {
    connect();
    poke(0, {2});  // active on-board profile 2
    PadOnboardRead read;
    ASSERT_EQ(driver.readOnboardSettings(kCodes, read), kDone);
    EXPECT_EQ(read.activeProfile, 2);
    EXPECT_EQ(read.block[0], 2);
    const std::vector<Packet> reads = sent();
    ASSERT_EQ(reads.size(), 3u);  // one byte at 0, then 26 bytes in 24-byte packets
    EXPECT_EQ(reads[0].code, 0x05);
    EXPECT_EQ(reads[0].offset, 0);
    EXPECT_EQ(reads[0].length, 1);
    EXPECT_EQ(reads[1].offset, 2 * 25);
    EXPECT_EQ(reads[1].length, 24);
    EXPECT_EQ(reads[2].offset, 2 * 25 + 24);
    EXPECT_EQ(reads[2].length, 2);

    recorder.clear();
    pad::PadSettingsBlock block{};
    block[pad::block::kLightMode] = 3;
    ASSERT_EQ(driver.writeSettings(2, block, kCodes), kDone);
    const std::vector<Packet> writes = sent();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[1].code, 0x06);
    EXPECT_EQ(writes[1].offset, 2 * 64);
    EXPECT_EQ(writes[1].length, 21);
    EXPECT_EQ(memory(2 * 64 + 1, 1)[0], 0x23);
}

TEST_F(PadDriverTest, SpeedIsInvertedBothWaysAndThePadsOwnBytesGoBack) {
    connect();
    PadOnboardRead read;
    ASSERT_EQ(driver.readOnboardSettings(kCodes, read), kDone);
    EXPECT_EQ(read.block[pad::block::kSpeed], 3);  // the pad holds 1
    const std::vector<uint8_t> own = memory(9, 12);
    EXPECT_EQ(std::vector<uint8_t>(read.block.begin() + 9, read.block.end()), own);

    ASSERT_EQ(driver.writeSettings(0, read.block, kCodes), kDone);
    EXPECT_EQ(memory(3, 1)[0], 1);
    EXPECT_EQ(memory(9, 12), own);
    EXPECT_EQ(memory(21, 5), std::vector<uint8_t>(5, 0));  // 21 bytes written, not 26

    const std::pair<uint8_t, uint8_t> speeds[] = {{0, 4}, {4, 0}, {2, 2}, {9, 0}};
    for (auto [stored, wire] : speeds) {
        SCOPED_TRACE(int{stored});
        pad::PadSettingsBlock b = read.block;
        b[pad::block::kSpeed] = stored;
        EXPECT_EQ(pad::blockToWire(b, kCodes)[pad::block::kSpeed], wire);
    }
}

TEST_F(PadDriverTest, ModeCodesBecomeIndexesAndAnUnknownCodeStays) {
    connect();
    const std::pair<uint8_t, uint8_t> cases[] = {{0x22, 2}, {0x28, 8}, {0x33, 0x33}, {0x05, 0x05}};
    for (auto [code, mode] : cases) {
        SCOPED_TRACE(int{code});
        poke(1, {code});
        PadOnboardRead read;
        ASSERT_EQ(driver.readOnboardSettings(kCodes, read), kDone);
        EXPECT_EQ(read.block[pad::block::kLightMode], mode);
    }
}

TEST_F(PadDriverTest, WritingTwiceSendsTheSameCodeAndLeavesTheBlockAlone) {
    connect();
    pad::PadSettingsBlock block{};
    block[pad::block::kLightMode] = 7;
    block[pad::block::kSpeed] = 1;
    const pad::PadSettingsBlock before = block;
    ASSERT_EQ(driver.writeSettings(0, block, kCodes), kDone);
    ASSERT_EQ(driver.writeSettings(0, block, kCodes), kDone);
    EXPECT_EQ(block, before);
    std::vector<Packet> writes;
    for (const Packet& p : sent()) {
        if (p.code == 0x06) writes.push_back(p);
    }
    ASSERT_EQ(writes.size(), 2u);
    for (const Packet& p : writes) {
        EXPECT_EQ(p.payload[1], 0x27);
        EXPECT_EQ(p.payload[3], 3);
    }
}

TEST_F(PadDriverTest, ARefusedWriteIsReportedAndTheBracketStillCloses) {
    connect();
    const pad::PadSettingsBlock block{};
    refuse(0x06, 0xFE);
    EXPECT_EQ(driver.writeSettings(0, block, kCodes), device::result::kStatusFE);
    EXPECT_EQ(codes(), (std::vector<uint8_t>{0x01, 0x06, 0x02}));

    recorder.clear();
    refuse(0x01, 0xFF);
    EXPECT_EQ(driver.writeSettings(0, block, kCodes), device::result::kStatusFF);
    EXPECT_EQ(codes(), (std::vector<uint8_t>{0x01, 0x06, 0x02}));

    recorder.clear();
    channel.setOpen(false);
    EXPECT_EQ(driver.writeSettings(0, block, kCodes), device::result::kNoAnswer);
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(driver.writeSettings(-1, block, kCodes), device::result::kBankRefused);
}

}  // namespace
}  // namespace korvane::drivers
