// The mouse against the simulated firmware: what lands in the simulator's memory and what goes
// over the wire.
#include <gtest/gtest.h>

#include <algorithm>

#include "keys/gun_files.h"
#include "keys/macro_files.h"
#include "keys/macro_image.h"
#include "platform/files/json_document.h"
#include "devices/device_factory.h"
#include "tests/support/mouse_rig.h"
#include "tests/support/test_device_host.h"

namespace korvane::devices {
namespace {

using testing::MouseRig;
using testing::writeMacros;
using Region = sim::Region;

// Combines bytes[at] as the low byte and bytes[at + 1] as the high byte, so {0x44, 0x00} gives 68;
// there is no bounds check, so at + 1 must lie inside the vector.
uint16_t le16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Builds the position map from the key table the firmware holds, then shows that a refused
// device-information read keeps both the old map and the old table.
TEST(MouseDevice, ReadDeviceLayoutFollowsTheKeyTableAndKeepsOldCopiesOnFailure) {
    MouseRig rig;
    rig.connect();
    // The firmware handle writes the simulator's memory directly, behind the mouse's back, so the
    // next read sees the change.
    auto firmware = rig.simulator.firmware("mouse");
    // Buttons 0 and 2 swapped: the map must follow the table, not the numbers.
    const uint8_t middle[] = {0x10, 0x04, 0x00};
    const uint8_t left[] = {0x10, 0x01, 0x00};
    // Key-table entries are 3 bytes wide: offset 0 is the entry for button 0 and offset 6 the one
    // for button 2.
    ASSERT_TRUE(firmware->write(Region::KeyTable, 0, middle));
    ASSERT_TRUE(firmware->write(Region::KeyTable, 6, left));
    rig.mouse->ReadDeviceLayout();
    // The map has 11 entries, matching deviceInfo()[5] below; 11 × 3 bytes gives the 33 bytes
    // compared next and the same 33 as the channel's block size.
    EXPECT_EQ(rig.mouse->positionMap(), (drivers::mouse::PositionMap{2, 1, 0, 4, 3, 7, 8, 9, 10, 5, 6}));
    EXPECT_EQ(
        std::vector<uint8_t>(rig.mouse->keyTable().begin(), rig.mouse->keyTable().begin() + 33),
        firmware->read(Region::KeyTable, 0, 33));
    EXPECT_EQ(rig.mouse->deviceInfo()[5], 11);
    EXPECT_EQ(rig.mouse->channel().blockSize(), 33);
    for (int n = 0; n < 5; ++n) {
        // There are five stage sliders, numbered 0 to 4, and the layout read gives each the same
        // maximum of 96.
        EXPECT_EQ(rig.page->find("DPI_slider_" + std::to_string(n))->maximum(), 96);
    }

    // The device information command refused (0x01 and 0x03): nothing changes.
    ASSERT_TRUE(firmware->write(Region::KeyTable, 0, left));
    // The simulator answers with status 0xFE, and the count of 2 covers the two commands named
    // above.
    rig.simulator.faults("mouse").status(0xFE, 2);
    rig.mouse->ReadDeviceLayout();
    // Still the first read's values: position 0 maps to 2, and the table still begins with the
    // `middle` entry 0x10 0x04.
    EXPECT_EQ(rig.mouse->positionMap()[0], 2);
    EXPECT_EQ(rig.mouse->keyTable()[0], 0x10);
    EXPECT_EQ(rig.mouse->keyTable()[1], 0x04);
}

TEST(MouseDevice, ProfileWithThreeStagesLeavesTheMissingStagesZero) {
    MouseRig rig;
    // Cuts the profile's stage list to three entries, so stages 3 and 4 have no profile data.
    rig.writeProfile([](Json::Value& entry) { entry["DPIStages"]["StageDPIs"].resize(3); });
    rig.connect();
    rig.mouse->ReloadProfile();
    ASSERT_EQ(rig.mouse->profileData().dpiStages().size(), 3u);
    // Stage n starts at 14 + 9 × n, so stage 3 begins at 41 and stages 3 and 4 span 18 bytes. They
    // must start non-zero for the zeroing below to show.
    ASSERT_NE(rig.settings(41, 18), std::vector<uint8_t>(18, 0));  // factory stages 3 and 4
    EXPECT_EQ(rig.mouse->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
    EXPECT_EQ(rig.settings(41, 18), std::vector<uint8_t>(18, 0));
    // Bytes 32 to 40 are stage 2's record (14 + 2 × 9), which the profile still supplies.
    EXPECT_EQ(rig.settings(32, 9), (std::vector<uint8_t>{1, 0, 31, 0, 31, 0, 0, 0, 255}));
}

TEST(MouseDevice, LightModesAreSentAsTheirCodesAndModesAbove9AsModeZero) {
    MouseRig rig;
    // With 0x20 as the base, modes 0 to 9 go out as 0x20 to 0x29, and modes 10 and 12 go out as
    // 0x20.
    rig.useModeCodes(0x20);
    rig.connectAndLoad();
    const std::pair<int, uint8_t> cases[] = {
        {0, 0x20}, {3, 0x23}, {9, 0x29}, {10, 0x20}, {12, 0x20}};
    for (const auto& [mode, code] : cases) {
        // Each case starts from the profile's current effect and changes only the mode and the
        // speed, so the other fields keep their values.
        lighting::LightEffect e = rig.mouse->profileData().lightEffect();
        e.SelectItem = static_cast<uint8_t>(mode);
        e.Speed = 1;
        const lighting::LightWords w = lighting::packLightEffect(e);
        rig.mouse->SetLightEffect(w.word1, w.word2, w.word3, w.word4);
        ASSERT_EQ(rig.mouse->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
        const std::vector<uint8_t> block = rig.settings(0, 9);
        EXPECT_EQ(block[1], code) << mode;
        EXPECT_EQ(block[3], 3) << mode;  // 4 − speed
        // The multicolour flag is copied unchanged into byte 5 of the block.
        EXPECT_EQ(block[5], e.MultiColor);
    }
}

TEST(MouseDevice, KeyMatrixRenumbersMacrosAndFallsBackForDeletedOnes) {
    MouseRig rig;
    // Key 3's default differs from its factory code, so the fallback shows in the table.
    rig.writeProfile(
                 [](Json::Value& entry) { entry["KeyList"][3]["DefaultAssignment"] = 0x200004; });
    // Creates macros 0 to 5 with one event each; macro 7, used below, has no file and counts as
    // deleted.
    writeMacros(rig.deviceFolder(), {1, 1, 1, 1, 1, 1});
    rig.connectAndLoad();
    // The second byte names a macro. On the device it is renumbered by its place in the used list,
    // so macro 5 becomes 0 and macro 2 becomes 1, while the third byte stays as it is.
    ASSERT_TRUE(rig.mouse->StoreKeyAssignment(0, {0x70, 5, 0}));
    ASSERT_TRUE(rig.mouse->StoreKeyAssignment(1, {0x70, 2, 1}));
    ASSERT_TRUE(rig.mouse->StoreKeyAssignment(2, {0x71, 5, 3}));
    // Macro 7 does not exist, so this position falls back to its default 0x200004, written as 0x20
    // 0x00 0x04 at offset 12 (button 4 × 3).
    ASSERT_TRUE(rig.mouse->StoreKeyAssignment(3, {0x70, 7, 0}));
    // The map has positions 0 to 10, so position 11 is refused.
    EXPECT_FALSE(rig.mouse->StoreKeyAssignment(11, {0x70, 1, 0}));
    // The list follows the order of first use: 5 before 2. Macro 5 appears only once although two
    // keys use it, and the missing macro 7 is left out.
    EXPECT_EQ(rig.mouse->CollectUsedMacros(), (std::vector<int>{5, 2}));

    EXPECT_EQ(rig.mouse->WriteOwnKeys(), 1);
    const std::vector<uint8_t> table = rig.memory(Region::KeyTable, 0, 33);
    // Positions 0, 1, 2 are buttons 0, 1, 2; position 3 (forward) is button 4.
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 9),
              (std::vector<uint8_t>{0x70, 0, 0, 0x70, 1, 1, 0x71, 0, 3}));
    // Offset 12 is button 4's entry, because position 3 maps to button 4.
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 12, table.begin() + 15),
              (std::vector<uint8_t>{0x20, 0x00, 0x04}));
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 9, table.begin() + 12),
              (std::vector<uint8_t>{0x10, 0x08, 0x00}));  // back, unchanged

    rig.recorder.clear();
    // Bank 1 is refused before any packet goes out, which is why the recorder was cleared first.
    EXPECT_EQ(rig.mouse->WriteKeyMatrix(1, rig.mouse->keyList()), device::result::kBankRefused);
    EXPECT_TRUE(rig.codesSent().empty());
}

TEST(MouseDevice, UploadMacrosRefusesWhatDoesNotFitAndWritesTheImage) {
    struct Case {
        uint8_t macroUnits;
        int result;
    };
    // Macros 1 and 0 with 40 and 3 events: T = 16 + 2 × 6 + 4 × 43 = 200.
    const Case cases[] = {{32, 0}, {1, ((200 - 128) >> 2) + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macroUnits);
        MouseRig rig;
        sim::FirmwareConfig config = rig.simulator.config("mouse");
        config.info.setMacroUnits(c.macroUnits);
        ASSERT_TRUE(rig.simulator.configure("mouse", config));
        writeMacros(rig.deviceFolder(), {3, 40});
        rig.connectAndLoad();
        EXPECT_EQ(rig.mouse->UploadMacros({1, 0}), c.result);
        // Builds the expected image on its own, in the same order {1, 0} and with a 4096-byte
        // limit, to compare against the simulator's memory.
        const keys::MacroImage image =
            keys::buildMacroImageFromFolder(rig.deviceFolder(), std::vector<int>{1, 0}, 4096);
        ASSERT_EQ(image.bytes.size(), 200u);
        const std::vector<uint8_t> memory = rig.memory(Region::Macro, 0, 128);
        if (c.result == 0) {
            EXPECT_EQ(rig.memory(Region::Macro, 0, 200), image.bytes);
            const std::vector<uint8_t> codes = rig.codesSent();
            // Code 0x03, the device-information query, goes first, then 0x01; the upload ends with
            // 0x02.
            EXPECT_EQ(codes.front(), 0x03);
            EXPECT_EQ(codes[1], 0x01);
            EXPECT_EQ(codes.back(), 0x02);
            EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x15), 4);  // 200 bytes in 56s
        } else {
            EXPECT_EQ(memory, std::vector<uint8_t>(128, 0));
            // When the image does not fit, only the information query is sent and the macro region
            // stays all zero.
            EXPECT_EQ(rig.codesSent(), std::vector<uint8_t>{0x03});
        }
    }
    MouseRig rig;
    rig.connectAndLoad();
    // An empty list and a folder without macro files both return 0 and send no 0x15 data packet.
    EXPECT_EQ(rig.mouse->UploadMacros({}), 0);
    EXPECT_EQ(rig.mouse->UploadMacros({0}), 0);  // no "macro.config": nothing to send
    const std::vector<uint8_t> codes = rig.codesSent();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x15), 0);
}

// Gun g gets `shots[g]` shots (no file for a negative count).
void writeGuns(const std::filesystem::path& folder, const std::vector<int>& shots) {
    // Creates the folder first, so writing the files below does not fail on a folder that does not
    // exist.
    std::filesystem::create_directories(folder);
    for (int gun = 0; gun < static_cast<int>(shots.size()); ++gun) {
        // A negative count writes no file for that gun.
        if (shots[static_cast<size_t>(gun)] < 0) {
            continue;
        }
        Json::Value document;
        for (int s = 0; s < shots[static_cast<size_t>(gun)]; ++s) {
            // The shot fields depend on the shot index and the gun number, so the records differ
            // from gun to gun.
            keys::writeShot(document, s, keys::Shot{s % 2 == 0, 3 + gun, true, 7 + s, 90 + s});
        }
        // ASSERT_TRUE here returns from writeGuns only; the calling test goes on with the files
        // written so far.
        ASSERT_TRUE(files::WriteJsonDocument(keys::gunFilePath(folder, gun), document));
    }
}

TEST(MouseDevice, UploadShootDataSendsTheFourGunsAsOneImage) {
    MouseRig rig;
    writeGuns(rig.deviceFolder(), {30, 2, -1, 10});  // gun 2 missing: an empty record
    rig.connectAndLoad();
    EXPECT_EQ(rig.mouse->UploadShootData(), device::result::kDone);
    const keys::MacroImage image = keys::buildRecoilImage(rig.deviceFolder());
    // 16 + 24 + 24 × 42 = 1048 bytes. Gun 2 has no file but still gets its 6-byte record and no
    // shots.
    ASSERT_EQ(image.bytes.size(), 16u + 6 * 4 + 4 * 6 * (30 + 2 + 10));
    EXPECT_EQ(rig.memory(Region::Recoil, 0, image.bytes.size()), image.bytes);

    const auto packets = rig.recorder.packets(0x17);
    // (1048 + 55) / 56 rounds up to 19 packets of code 0x17.
    ASSERT_EQ(packets.size(), (image.bytes.size() + 55) / 56);
    for (size_t i = 0; i < packets.size(); ++i) {
        // Bytes 5 and 6 hold the packet's offset into the image and byte 4 its length; the last
        // packet carries 1048 − 18 × 56 = 40 bytes.
        EXPECT_EQ(le16(packets[i], 5), i * 56) << i;
        EXPECT_EQ(packets[i][4], std::min<size_t>(56, image.bytes.size() - i * 56)) << i;
    }
    const std::vector<uint8_t> codes = rig.codesSent();
    EXPECT_EQ(codes.front(), 0x01);
    EXPECT_EQ(codes.back(), 0x02);
}

TEST(MouseDevice, FourFullGunsUploadAsOneImage) {
    // 16 + 24 + 4 × 720 = 2920 bytes in 56-byte packets.
    MouseRig rig;
    writeGuns(rig.deviceFolder(), {30, 30, 30, 30});
    rig.connectAndLoad();
    EXPECT_EQ(rig.mouse->UploadShootData(), device::result::kDone);
    const keys::MacroImage image = keys::buildRecoilImage(rig.deviceFolder());
    // Each full gun has 30 shots × 24 bytes = 720 bytes.
    ASSERT_EQ(image.bytes.size(), 2920u);
    EXPECT_EQ(rig.memory(Region::Recoil, 0, 2920), image.bytes);
}

TEST(MouseDevice, WirelessGuardSendsOnlyTheLinkQueryWhileTheMouseIsOutOfReach) {
    struct Case {
        const char* what;
        std::function<int(CKorvaneMouseDevice&)> op;
        int result;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {"settings",
         [](CKorvaneMouseDevice& m) { return m.WriteDeviceSettings(0, 0, 1, 1920, 1080); },
         0,
         {0xAA}},
        {"keys", [](CKorvaneMouseDevice& m) { return m.WriteOwnKeys(); }, 0, {0xAA}},
        {"recoil", [](CKorvaneMouseDevice& m) { return m.UploadShootData(); }, 0, {0xAA}},
        // The device information is asked for first; its answer says "out of reach".
        {"macros", [](CKorvaneMouseDevice& m) { return m.UploadMacros({0}); }, -1, {0x03, 0xAA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MouseRig rig;
        writeMacros(rig.deviceFolder(), {2});
        // The true argument makes the rig connect through the receiver, so writes first send the
        // link query 0xAA.
        rig.connectAndLoad(true);
        const std::vector<uint8_t> before = rig.settings(0, 512);
        // Turns the receiver's link off, so the mouse is out of reach from here on.
        ASSERT_TRUE(rig.simulator.link("mouse-receiver", false));
        EXPECT_EQ(c.op(*rig.mouse), c.result);
        EXPECT_EQ(rig.codesSent(), c.codes);
        // Nothing in the first 512 settings bytes changed, whichever operation was tried.
        EXPECT_EQ(rig.settings(0, 512), before);
    }
    // With the link on, the same write goes through the receiver.
    MouseRig rig;
    rig.connectAndLoad(true);
    EXPECT_EQ(rig.mouse->IsOnline(), 1);
    EXPECT_EQ(rig.mouse->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
    EXPECT_EQ(rig.codesSent().front(), 0xAA);
    // Byte 59 shows that the write reached the mouse through the receiver.
    EXPECT_EQ(rig.settings(59, 1)[0], 1);
    ASSERT_TRUE(rig.simulator.link("mouse-receiver", false));
    EXPECT_EQ(rig.mouse->IsOnline(), 0);
}

TEST(MouseDevice, ReadOnboardSettingsTakesLightingAndStageIntoTheProfile) {
    MouseRig rig;
    rig.useModeCodes(0x20);
    rig.connectAndLoad();
    auto firmware = rig.simulator.firmware("mouse");
    const uint8_t active[] = {1};
    // Mode code 0x23 with base 0x20 gives mode 3. Wire speed 1 gives speed 3 (4 − 1). The last
    // three bytes are the colour, so blue is 3.
    const uint8_t lighting[] = {0x23, 2, 1, 1, 0, 1, 2, 3};
    const uint8_t stage[] = {4};
    ASSERT_TRUE(firmware->write(Region::Settings, 0, active));
    // The active profile is 1, and its block is read at offset 128; the lighting starts at offset
    // 1 and the active stage sits at offset 12, the same offsets the write tests use.
    ASSERT_TRUE(firmware->write(Region::Settings, 128 + 1, lighting));
    ASSERT_TRUE(firmware->write(Region::Settings, 128 + 12, stage));
    rig.mouse->setSyncActive(true);

    EXPECT_EQ(rig.mouse->ReadOnboardSettings(), 1);
    EXPECT_EQ(rig.mouse->onboardProfile(), 1);
    // Reading the on-board settings clears the sync flag set above.
    EXPECT_FALSE(rig.mouse->syncActive());
    EXPECT_EQ(rig.mouse->lastSettingsBlock()[0], 1);
    const Json::Value entry = rig.profileDocument()["Device"][0];
    EXPECT_EQ(entry["LightInfo"]["SelectItem"].asInt(), 3);
    EXPECT_EQ(entry["LightInfo"]["Light"].asInt(), 2);
    EXPECT_EQ(entry["LightInfo"]["Speed"].asInt(), 3);
    EXPECT_EQ(entry["LightInfo"]["Fx"].asInt(), 1);
    EXPECT_EQ(entry["LightInfo"]["MultiColor"].asInt(), 0);
    EXPECT_EQ(entry["LightInfo"]["Blue"].asInt(), 3);
    EXPECT_EQ(entry["DPIStages"]["StageActive"].asInt(), 4);
    EXPECT_EQ(rig.mouse->effectState().effect, 3);
    EXPECT_EQ(rig.mouse->effectState().speed, 3);

    // A closed channel before anything was read leaves the profile alone.
    MouseRig fresh;
    // A rig that was never connected has a closed channel: the read returns 0 and no profile file
    // is created.
    EXPECT_EQ(fresh.mouse->ReadOnboardSettings(), 0);
    EXPECT_FALSE(std::filesystem::exists(fresh.profileFile()));
}

TEST(MouseDevice, AWriteTheMouseDoesNotTakeIsKeptAndSentAtTheNextConnection) {
    MouseRig rig;
    rig.connectAndLoad();
    // Stage 2's X value (bytes 34-35) as the mouse holds it before.
    const std::vector<uint8_t> before = rig.settings(34, 2);
    // The next answer only carries status 0xFF.
    rig.simulator.faults("mouse").status(0xFF, 1);
    EXPECT_EQ(rig.mouse->SetStageIndex(2, 40), device::result::kStatusFF);
    EXPECT_EQ(rig.settings(34, 2), before);
    // The profile keeps the new value even though the mouse refused it.
    EXPECT_EQ(rig.profileDocument()["Device"][0]["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(),
              40);
    EXPECT_TRUE(rig.mouse->writePending(WriteKind::Settings));
    // The failure is reported once on the host's status lines.
    ASSERT_EQ(rig.host.statusLines.size(), 1u);

    // Connecting again sends what the profile holds.
    rig.mouse->OnConnected();
    EXPECT_EQ(rig.settings(34, 2), (std::vector<uint8_t>{40, 0}));
    EXPECT_FALSE(rig.mouse->writePending(WriteKind::Settings));
    EXPECT_EQ(rig.host.statusLines.size(), 1u);
    // Stops the preview thread that OnConnected started.
    rig.mouse->StopLightPreview();
}

TEST(MouseDevice, WritesOfAnAbsentMouseWaitWithoutAMessage) {
    MouseRig rig;
    rig.mouse->ReloadProfile();
    // Never connected: the channel is closed.
    EXPECT_EQ(rig.mouse->SetReportRate(2), device::result::kNoAnswer);
    EXPECT_EQ(rig.mouse->WriteOwnKeys(), device::result::kNoAnswer);
    EXPECT_TRUE(rig.mouse->writePending(WriteKind::Settings));
    EXPECT_TRUE(rig.mouse->writePending(WriteKind::KeyTable));
    EXPECT_TRUE(rig.host.statusLines.empty());
    // The profile is saved with the new rate even though nothing could be sent.
    EXPECT_EQ(rig.profileDocument()["Device"][0]["ReportStages"]["StageActive"].asInt(), 2);

    rig.connect();
    rig.mouse->OnConnected();
    rig.mouse->StopLightPreview();
    // Byte 11 of the block now holds the report rate sent on connection.
    EXPECT_EQ(rig.settings(11, 1)[0], 2);
    EXPECT_FALSE(rig.mouse->writePending(WriteKind::Settings));
    EXPECT_FALSE(rig.mouse->writePending(WriteKind::KeyTable));
}

TEST(MouseDevice, ChangesOfTheCommandLineKeepEveryOtherSetting) {
    MouseRig rig;
    rig.connectAndLoad();
    EXPECT_EQ(rig.mouse->SetStageEnabled(4, false), device::result::kDone);
    EXPECT_EQ(rig.mouse->SelectStage(3), device::result::kDone);
    EXPECT_EQ(rig.mouse->SetStageColour(0, lighting::Rgb{1, 2, 3}), device::result::kDone);
    const std::vector<uint8_t> block = rig.settings(0, 66);
    EXPECT_EQ(block[12], 3);                  // active stage
    // Stage 4's record starts at 14 + 36 = 50; its first byte is the on/off flag, and its value at
    // bytes 52 and 53 stays 68.
    EXPECT_EQ(block[14 + 4 * 9], 0);          // stage 4 off
    EXPECT_EQ(le16(block, 14 + 4 * 9 + 2), 68);  // and its value kept
    // Bytes 20 to 22 are stage 0's colour, 6 bytes into its record.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 20, block.begin() + 23),
              (std::vector<uint8_t>{1, 2, 3}));
    // Stage 3's value at 43 and 44 is kept after it becomes the active stage.
    EXPECT_EQ(le16(block, 14 + 3 * 9 + 2), 52);
    // Stages run from 0 to 4, so index 5 fails.
    EXPECT_EQ(rig.mouse->SetStageIndex(5, 10), device::result::kWriteFailed);  // no stage 5
}

TEST(DeviceFactory, EachFamilyGetsItsClass) {
    korvane::testing::QuietDeviceHost host(DevicePaths{"/prog", "/user"});
    const std::pair<device::DeviceFamily, const char*> cases[] = {
        {device::DeviceFamily::Mouse, "KorvaneMouseDevice"},
        {device::DeviceFamily::Keyboard, "KorvaneKeyboardDevice"},
        {device::DeviceFamily::MousePad, "KorvaneMousePadDevice"},
        {device::DeviceFamily::Headset, "KorvaneHS6533Device"},
        {device::DeviceFamily::None, "KorvaneUSBDevice"},
    };
    for (const auto& [family, name] : cases) {
        auto device = makeFamilyDevice(family, host);
        ASSERT_NE(device, nullptr);
        // The None family falls back to the generic USB class.
        EXPECT_EQ(device->className(), name);
    }
}

}  // namespace
}  // namespace korvane::devices
