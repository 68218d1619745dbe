// The mouse's driver against the simulated firmware, with no device object and no page: the
// packets each sequence sends, what lands in the mouse's memory, and the result a refusal,
// a missing answer or an unreachable mouse gives.
#include "drivers/mouse_driver.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/hid/sim_backend.h"
#include "sim/simulator.h"
#include "tests/support/recording_backend.h"

namespace korvane::drivers {
namespace {

using device::result::kDone;
using Region = sim::Region;

// A simulated mouse and a channel on it, recorded.
struct MouseWire {
    // Plugs the cable (or the receiver) and opens the channel on its command interface.
    void connect(bool wireless = false) {
        // The cable and the receiver are separate simulated buses, and the command interface path
        // is looked up on whichever one was plugged.
        const std::string bus = wireless ? "mouse-receiver" : "mouse";
        ASSERT_TRUE(simulator.plug(bus));
        const std::string path = korvane::testing::findPath(recorder, bus, 0xFF1C);
        // The channel holds both a wired and a wireless handle; the one opened here matches the
        // connection mode set below.
        device::HidChannel& hid = wireless ? channel.wireless() : channel.wired();
        ASSERT_TRUE(hid.open(path, true, true, true, false));
        channel.setOpen(true);
        channel.setConnectionMode(wireless ? device::ConnectionMode::Wireless
                                           : device::ConnectionMode::Wired);
        // Clearing after the connection work leaves only the driver's own reports, so every
        // expected code list starts at the driver's first packet.
        recorder.clear();
    }
    std::vector<uint8_t> codes() const {
        std::vector<uint8_t> out;
        for (const auto& w : recorder.writes()) {
            // Byte 3 of a written report is its command code; a shorter report counts as 0 so the
            // list keeps one entry per write.
            out.push_back(w.bytes.size() > 3 ? w.bytes[3] : 0);
        }
        return out;
    }
    // The next report carrying `code` is refused with `status`.
    void refuseNext(uint8_t code, uint8_t status) {
        // The hook sees every write. At the first one whose code matches, it unhooks itself and
        // arms a one-shot status fault, so that report alone is refused and later ones with the
        // same code go through. For example, only the first of the two 0x06 data packets is
        // refused.
        recorder.setOnWrite([this, code, status](std::span<const uint8_t> report) {
            if (report.size() > 3 && report[3] == code) {
                recorder.setOnWrite({});
                simulator.faults("mouse").status(status, 1);
            }
        });
    }
    // Reads the simulated firmware's memory directly, so it sends and records nothing.
    std::vector<uint8_t> memory(Region region, size_t offset, size_t length) {
        return simulator.firmware("mouse")->read(region, offset, length);
    }

    // Members are built in declaration order: the simulator and recorder need the bus, the channel
    // records through the recorder, and the driver works on the channel.
    hid::SimBackend bus;
    sim::Simulator simulator{sim::busFor(bus)};
    korvane::testing::RecordingBackend recorder{bus};
    device::CommandChannel channel{&recorder};
    MouseDriver driver{channel};
};

// Mixing MouseWire into the fixture lets TEST_F bodies call connect(), codes() and the driver
// directly.
class MouseDriverTest : public ::testing::Test, public MouseWire {};

TEST_F(MouseDriverTest, LayoutReadsTheInformationAndTheKeyTable) {
    connect();
    const MouseLayoutRead read = driver.readLayout();
    EXPECT_EQ(read.result, kDone);
    ASSERT_TRUE(read.info);
    ASSERT_TRUE(read.keyTable);
    EXPECT_EQ(read.info->keyCount(), 11);
    // The first 33 bytes are the 11 keys at 3 bytes each, compared with the key table in the
    // mouse's memory.
    EXPECT_EQ(std::vector<uint8_t>(read.keyTable->begin(), read.keyTable->begin() + 33),
              memory(Region::KeyTable, 0, 33));
    EXPECT_EQ(codes(), (std::vector<uint8_t>{0x01, 0x03, 0x07, 0x02}));
    EXPECT_EQ(channel.blockSize(), 33);
}

TEST_F(MouseDriverTest, LayoutStopsAtTheFirstFailedStep) {
    connect();
    simulator.faults("mouse").status(0xFE, 2);  // 0x01 and 0x03
    const MouseLayoutRead refused = driver.readLayout();
    EXPECT_EQ(refused.result, device::result::kStatusFE);
    EXPECT_FALSE(refused.info);
    EXPECT_FALSE(refused.keyTable);
    // No 0x07 or 0x02 follows: readLayout returns the status of the step that failed and leaves
    // both parts empty.
    EXPECT_EQ(codes(), (std::vector<uint8_t>{0x01, 0x03}));

    recorder.clear();
    // Only the key table request is refused, so the information read before it is kept and the
    // closing 0x02 is never sent.
    refuseNext(0x07, 0xFF);
    const MouseLayoutRead partial = driver.readLayout();
    EXPECT_EQ(partial.result, device::result::kStatusFF);
    EXPECT_TRUE(partial.info);  // the information came before the refusal
    EXPECT_FALSE(partial.keyTable);
    EXPECT_EQ(codes(), (std::vector<uint8_t>{0x01, 0x03, 0x07}));
}

TEST_F(MouseDriverTest, SettingsWriteReportsEveryOutcome) {
    struct Case {
        const char* what;
        std::function<void(MouseWire&)> fault;
        int result;
        std::vector<uint8_t> codes;
        bool written;
    };
    // Byte 16 of the settings region shows whether the data reached memory. A refused end still
    // leaves it written, while a refused begin or a missing answer stops after 0x01.
    const Case cases[] = {
        {"clean", [](MouseWire&) {}, kDone, {0x01, 0x06, 0x06, 0x02}, true},
        // Nothing opened a write: nothing more is sent.
        {"begin refused", [](MouseWire& t) { t.refuseNext(0x01, 0xFF); },
         device::result::kStatusFF, {0x01}, false},
        // The write state is closed again after a refused data packet.
        {"data refused", [](MouseWire& t) { t.refuseNext(0x06, 0xFE); },
         device::result::kStatusFE, {0x01, 0x06, 0x02}, false},
        {"end refused", [](MouseWire& t) { t.refuseNext(0x02, 0xFF); },
         device::result::kStatusFF, {0x01, 0x06, 0x06, 0x02}, true},
        {"no answer", [](MouseWire& t) { t.simulator.faults("mouse").noAnswer(1); },
         device::result::kNoAnswer, {0x01}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh wire per case keeps one case's fault and memory from reaching the next.
        MouseWire t;
        t.connect();
        mouse::MouseSettingsBlock block{};
        block[14] = 1;
        block[16] = 0x42;  // stage 0, X
        block[59] = 1;
        c.fault(t);
        EXPECT_EQ(t.driver.writeSettings(0, block), c.result);
        EXPECT_EQ(t.codes(), c.codes);
        EXPECT_EQ(t.memory(Region::Settings, 16, 1)[0] == 0x42, c.written);
    }
}

TEST_F(MouseDriverTest, WritesBehindAnUnreachableReceiverSendOnlyTheLinkQuery) {
    connect(true);
    // With the link down, every write sends only the 0xAA link query and returns kUnreachable
    // before any begin packet.
    ASSERT_TRUE(simulator.link("mouse-receiver", false));
    const std::vector<uint8_t> image(40, 0x11);
    const std::pair<const char*, std::function<int()>> writes[] = {
        {"settings", [&] { return driver.writeSettings(0, mouse::MouseSettingsBlock{}); }},
        {"macros", [&] { return driver.writeMacros(image); }},
        {"recoil", [&] { return driver.writeShootData(image); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        recorder.clear();
        EXPECT_EQ(write(), device::result::kUnreachable);
        EXPECT_EQ(codes(), std::vector<uint8_t>{0xAA});
    }
    // online() follows the receiver's link: false while it is down, true once it is back.
    EXPECT_FALSE(driver.online());
    ASSERT_TRUE(simulator.link("mouse-receiver", true));
    EXPECT_TRUE(driver.online());
}

TEST_F(MouseDriverTest, KeyMatrixGoesOnlyToProfileZero) {
    connect();
    MouseLayoutRead layout = driver.readLayout();
    ASSERT_TRUE(layout.keyTable);
    const mouse::PositionMap positions = mouse::buildPositionMap(*layout.keyTable, 11);
    std::vector<profile::KeyListEntry> keys(11);
    keys[0].assignment = {0x20, 0x00, 0x04};  // the left button sends A
    DeviceInformation info;
    recorder.clear();
    // Profile 1 is refused before anything is sent; the key matrix is written only for profile 0.
    EXPECT_EQ(driver.writeKeyMatrix(1, *layout.keyTable, positions, keys, 0, info),
              device::result::kBankRefused);
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(driver.writeKeyMatrix(0, *layout.keyTable, positions, keys, 0, info), kDone);
    // The matrix write sends 0x03 first, then 0x01, 0x09 and the closing 0x02.
    EXPECT_EQ(codes(), (std::vector<uint8_t>{0x03, 0x01, 0x09, 0x02}));
    EXPECT_EQ(info.keyCount(), 11);
    // Position 0 maps to key 0 in the simulated layout, so the left button's assignment lands in
    // the first three bytes of the key table.
    EXPECT_EQ(memory(Region::KeyTable, 0, 3), (std::vector<uint8_t>{0x20, 0x00, 0x04}));
}

TEST_F(MouseDriverTest, OnboardSettingsOfTheActiveProfile) {
    connect();
    const uint8_t active[] = {2};
    const uint8_t mark[] = {0x5A};
    ASSERT_TRUE(simulator.firmware("mouse")->write(Region::Settings, 0, active));
    // The block of profile 2 starts at 2 × 128, so its byte 11 sits at 267, while byte 0 holds the
    // active profile.
    ASSERT_TRUE(simulator.firmware("mouse")->write(Region::Settings, 2 * 128 + 11, mark));
    MouseOnboardRead read;
    EXPECT_EQ(driver.readOnboardSettings(read), kDone);
    EXPECT_EQ(read.activeProfile, 2);
    EXPECT_EQ(read.block[11], 0x5A);

    channel.setOpen(false);
    // A closed channel gets no answer, which readOnboardSettings reports as kNoAnswer.
    EXPECT_EQ(driver.readOnboardSettings(read), device::result::kNoAnswer);
}

}  // namespace
}  // namespace korvane::drivers
