// The keyboard against the simulated firmware: its layout, the settings block of each switch,
// the key matrix with its macros, the custom-light pages, the light frames of the host-driven
// modes, the receiver out of reach and the notifications.
#include "devices/keyboard_device.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "keys/macro_files.h"
#include "keys/macro_image.h"
#include "sim/keyboard_firmware.h"
#include "tests/support/keyboard_rig.h"

namespace korvane::devices {
namespace {

using korvane::testing::KeyboardRig;
using korvane::testing::writeMacros;
using Region = sim::Region;
namespace dk = drivers::keyboard;

// The sim's physical key of a position, or none.
std::optional<sim::KeyboardFirmware::Key> simKeyAt(int position) {
    // Scans the sim's factory key list in order and returns the first entry at the position. A
    // position with no physical key, such as the empty rows checked below, gives nullopt.
    for (const auto& k : sim::KeyboardFirmware::factoryKeys()) {
        if (k.position == position) {
            return k;
        }
    }
    return std::nullopt;
}

// Gives the position's index in the factory list, which is also its slot in the key table at three
// bytes per key, so index × 3 is the offset read and written below. The list's size comes back
// when no key has the position.
size_t simIndexOf(int position) {
    const auto& keys = sim::KeyboardFirmware::factoryKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].position == position) {
            return i;
        }
    }
    return keys.size();
}

// Replaces Esc's three-byte code in the sim with one that matches no position, then reads the
// layout. Position 0 must be left unmapped for both key and LED, while every sampled known
// position still gets its own factory index and LED.
TEST(KeyboardDevice, LayoutMapsEveryKeyItsLedAndLeavesUnknownCodesOut) {
    KeyboardRig rig;
    rig.connect();
    // Physical key of Esc (position 0) gets a code no position has.
    const size_t esc = simIndexOf(0);
    const uint8_t unknown[] = {0x20, 0x00, 0xEE};
    ASSERT_TRUE(rig.simulator.firmware("keyboard")->write(Region::KeyTable, esc * 3, unknown));
    EXPECT_EQ(rig.keyboard->ReadDeviceLayout(), device::result::kDone);
    // The exact order of command codes the layout read sends; adding, dropping or reordering a
    // request in ReadDeviceLayout changes this list.
    EXPECT_EQ(rig.codesSent(), (std::vector<uint8_t>{0x01, 0x03, 0x07, 0x07, 0x07, 0x07, 0x07,
                                                      0x07, 0x07, 0x1B, 0x1B, 0x1B, 0x02}));
    const dk::Layout& layout = rig.keyboard->layout();
    EXPECT_EQ(layout.keys[0], dk::kNoKey);
    EXPECT_EQ(layout.leds[0], dk::kNoKey);
    // Positions spread over the rows, each checked against the sim's own index and LED number for
    // that position.
    for (int position : {1, 21, 64, 108, 110, 120, 125}) {
        SCOPED_TRACE(position);
        const auto key = simKeyAt(position);
        ASSERT_TRUE(key);
        EXPECT_EQ(layout.keys[static_cast<size_t>(position)], simIndexOf(position));
        EXPECT_EQ(layout.leds[static_cast<size_t>(position)], key->led);
    }
    // The empty rows have no key.
    for (int position : {18, 19, 20, 104}) {
        EXPECT_EQ(layout.keys[static_cast<size_t>(position)], dk::kNoKey) << position;
    }
}

TEST(KeyboardDevice, EverySwitchGoesIntoItsByteOfTheSettingsBlock) {
    struct Case {
        const char* what;
        std::function<int(CKorvaneKeyboardDevice&)> change;
        size_t byte;
        uint8_t value;
    };
    // Each case names the setter, the byte of the settings block it must land in and the value
    // expected there.
    const Case cases[] = {
        {"report rate", [](CKorvaneKeyboardDevice& k) { return k.SetReportRate(1); }, 22, 1},
        {"win lock", [](CKorvaneKeyboardDevice& k) { return k.SetSwitch(KeyboardSwitch::WinLock, true); }, 21, 1},
        {"W", [](CKorvaneKeyboardDevice& k) { return k.SetSwitch(KeyboardSwitch::W, true); }, 19, 1},
        {"6-key", [](CKorvaneKeyboardDevice& k) { return k.SetSwitch(KeyboardSwitch::SixKey, true); }, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig per case keeps an earlier case's write out of the block this case reads.
        KeyboardRig rig;
        rig.connectAndLoad();
        EXPECT_EQ(c.change(*rig.keyboard), device::result::kDone);
        // Each change sends exactly this three-code sequence, whichever setting changed.
        EXPECT_EQ(rig.codesSent(), (std::vector<uint8_t>{0x01, 0x06, 0x02}));
        EXPECT_EQ(rig.settings(c.byte, 1)[0], c.value);
        EXPECT_EQ(rig.settings(0, 1)[0], 0);  // the active profile is written as 0
    }
    // Repeat rate and delay stay in the profile.
    KeyboardRig rig;
    rig.connectAndLoad();
    // Repeat delay and rate send no code at all; they only change SystemStages in the saved
    // profile document.
    rig.keyboard->SetRepeatDelay(2);
    rig.keyboard->SetRepeatRate(31);
    EXPECT_TRUE(rig.codesSent().empty());
    const Json::Value system = rig.profileDocument()["Device"][0]["SystemStages"];
    EXPECT_EQ(system["RepeatDelay"].asInt(), 2);
    EXPECT_EQ(system["Repeat"].asInt(), 31);
    // ResetRepeat puts both back to 20 and 1 in the switches the device object holds.
    rig.keyboard->ResetRepeat();
    EXPECT_EQ(rig.keyboard->switches().Repeat, 20);
    EXPECT_EQ(rig.keyboard->switches().RepeatDelay, 1);
}

TEST(KeyboardDevice, LightingBytesWithTheHostDrivenCodesAndTheInvertedSpeed) {
    // Each pair is a lighting mode and the byte it must become at offset 1 of the block. Modes 5
    // and 20 go out unchanged, while the host-driven modes 29 and 30 both become 0xFE.
    const std::pair<int, uint8_t> modes[] = {{5, 5}, {20, 20}, {29, 0xFE}, {30, 0xFE}};
    for (const auto& [mode, code] : modes) {
        SCOPED_TRACE(mode);
        KeyboardRig rig;
        rig.connectAndLoad();
        // Speed 0 and ZZCCLedMode 3 are set with the mode, so the same block also checks the
        // inverted speed byte and offset 18.
        rig.setLighting([&](lighting::LightEffect& e) {
            e.SelectItem = static_cast<uint8_t>(mode);
            e.Speed = 0;
            e.ZZCCLedMode = 3;
        });
        ASSERT_EQ(rig.keyboard->WriteSettingsBlock(0, 0), 1);
        const std::vector<uint8_t> block = rig.settings(0, 26);
        EXPECT_EQ(block[1], code);
        EXPECT_EQ(block[3], 4);  // speed 0 is sent as 4
        EXPECT_EQ(block[18], 3);
    }
    // Read back: 0xFE keeps the mode shown.
    KeyboardRig rig;
    rig.connectAndLoad();
    rig.setLighting([](lighting::LightEffect& e) { e.SelectItem = 29; });
    ASSERT_EQ(rig.keyboard->WriteSettingsBlock(0, 0), 1);
    rig.setLighting([](lighting::LightEffect& e) { e.SelectItem = 29; });
    EXPECT_EQ(rig.keyboard->ReadOnboardSettings(), 0);
    EXPECT_EQ(rig.keyboard->effectState().effect, 29);
}

TEST(KeyboardDevice, KeyMatrixWritesMacrosInTheirUploadOrderAndDefaultsForDeletedOnes) {
    KeyboardRig rig;
    writeMacros(rig.deviceFolder(), {1, 1, 1, 1, 1, 1, 1, 1});  // M = 8
    rig.connectAndLoad();
    // Positions 43 (Q), 44 (W), 45 (E), 46 (R), 47 (T): macros 7, 2, 7, 4, and a deleted 9.
    const std::pair<int, uint8_t> uses[] = {{43, 7}, {44, 2}, {45, 7}, {46, 4}, {47, 9}};
    // Q and E share macro 7, and T uses 9, the deleted one.
    for (const auto& [position, macro] : uses) {
        ASSERT_TRUE(rig.keyboard->StoreKeyAssignment(static_cast<size_t>(position),
                                                     {0x70, macro, 0}));
    }
    // Used macros come back in order of first use, each once, with the deleted 9 left out: 7 from
    // Q, 2 from W, 4 from R.
    EXPECT_EQ(rig.keyboard->CollectUsedMacros(), (std::vector<int>{7, 2, 4}));
    EXPECT_EQ(rig.keyboard->WriteOwnKeys(), 1);
    auto written = [&](int position) {
        return rig.memory(Region::KeyTable, simIndexOf(position) * 3, 3);
    };
    // The key table stores a macro's place in that upload order, not its number: 7 becomes 0, 2
    // becomes 1, 4 becomes 2. The key with the deleted macro gets T's own code back.
    EXPECT_EQ(written(43), (std::vector<uint8_t>{0x70, 0, 0}));
    EXPECT_EQ(written(44), (std::vector<uint8_t>{0x70, 1, 0}));
    EXPECT_EQ(written(45), (std::vector<uint8_t>{0x70, 0, 0}));
    EXPECT_EQ(written(46), (std::vector<uint8_t>{0x70, 2, 0}));
    EXPECT_EQ(written(47), (std::vector<uint8_t>{0x20, 0, 23}));  // T again

    rig.recorder.clear();
    // Bank 1 is refused before any code goes out, which the freshly cleared recorder shows.
    EXPECT_EQ(rig.keyboard->WriteKeyMatrix(1), device::result::kBankRefused);
    EXPECT_TRUE(rig.codesSent().empty());

    // The image holds 7, 2, 4 in that order.
    EXPECT_EQ(rig.keyboard->UploadMacros(rig.keyboard->CollectUsedMacros()), 0);
    const keys::MacroImage image =
        keys::buildMacroImageFromFolder(rig.deviceFolder(), std::vector<int>{7, 2, 4}, 4096);
    EXPECT_EQ(rig.memory(Region::Macro, 0, image.bytes.size()), image.bytes);

    // Pruning: macro 9 is gone, so its key takes the default in the profile too.
    rig.keyboard->PruneMissingMacros();
    // PruneMissingMacros changes the host side too, so the key list entry for position 47 now
    // holds T's factory code instead of the macro reference.
    EXPECT_EQ(rig.keyboard->keyList()[47].assignment, (keys::KeyAssignment{0x20, 0, 23}));
}

// The simulated keyboard reports its keys by what was last written to them.
TEST(KeyboardDevice, ReassignedKeysKeepTheirPlaceAtTheNextConnection) {
    KeyboardRig rig;
    rig.connectAndLoad();
    int bPosition = -1;
    // Finds B by its factory code rather than by a fixed position.
    for (const auto& k : sim::KeyboardFirmware::factoryKeys()) {
        if (k.code == sim::KeyCode{0x20, 0, 5}) bPosition = k.position;
    }
    ASSERT_GE(bPosition, 0);
    // A (64) does B; Q (43) does Ctrl+C.
    ASSERT_TRUE(rig.keyboard->StoreKeyAssignment(64, {0x20, 0, 5}));
    ASSERT_TRUE(rig.keyboard->StoreKeyAssignment(43, {0x20, 0x01, 0x06}));
    ASSERT_EQ(rig.keyboard->WriteOwnKeys(), 1);

    // SaveProfile followed by OnConnected runs a fresh connection. A and B now report the same
    // code from the keyboard, yet A, Q and B must each still map to their own factory slot and
    // LED.
    rig.keyboard->SaveProfile();
    rig.keyboard->OnConnected();
    const dk::Layout& layout = rig.keyboard->layout();
    for (int position : {64, 43, bPosition}) {
        EXPECT_EQ(layout.keys[static_cast<size_t>(position)], simIndexOf(position)) << position;
        EXPECT_EQ(layout.leds[static_cast<size_t>(position)], simKeyAt(position)->led) << position;
    }
    // So A can be given its own key back.
    ASSERT_TRUE(rig.keyboard->StoreKeyAssignment(64, {0x20, 0, 4}));
    rig.keyboard->SaveProfile();
    ASSERT_EQ(rig.keyboard->WriteOwnKeys(), 1);
    EXPECT_EQ(rig.memory(Region::KeyTable, simIndexOf(64) * 3, 3), (std::vector<uint8_t>{0x20, 0, 4}));
    EXPECT_EQ(rig.memory(Region::KeyTable, simIndexOf(bPosition) * 3, 3),
              (std::vector<uint8_t>{0x20, 0, 5}));

    // Without the remembered map only Ctrl+C, a code no key has from the factory, is placed.
    ASSERT_TRUE(rig.keyboard->StoreKeyAssignment(64, {0x20, 0, 5}));
    rig.keyboard->SaveProfile();
    ASSERT_EQ(rig.keyboard->WriteOwnKeys(), 1);
    // Deleting keymap.json from the device folder drops the remembered map, so the next connection
    // can only go by the codes the keyboard reports. A now reports B's code again and is left
    // unmapped.
    std::filesystem::remove(rig.deviceFolder() / "keymap.json");
    rig.keyboard->OnConnected();
    EXPECT_EQ(rig.keyboard->layout().keys[43], simIndexOf(43));
    EXPECT_EQ(rig.keyboard->layout().keys[64], dk::kNoKey);
}

TEST(KeyboardDevice, MacrosThatDoNotFitAreRefusedBeforeAnythingIsSent) {
    KeyboardRig rig;
    sim::FirmwareConfig config = rig.simulator.config("keyboard");
    config.info.setMacroUnits(1);  // 128 bytes
    ASSERT_TRUE(rig.simulator.configure("keyboard", config));
    writeMacros(rig.deviceFolder(), {28});  // 16 + 6 + 4 × 28 = 134 bytes: 6 too many
    rig.connectAndLoad();
    // A refused upload returns the overflow shifted right by two, plus one: 134 − 128 = 6, 6 >> 2
    // = 1, plus 1 gives 2. Only code 0x03 goes out, so the size is refused before any macro byte
    // is sent.
    EXPECT_EQ(rig.keyboard->UploadMacros({0}), ((134 - 128) >> 2) + 1);
    EXPECT_EQ(rig.codesSent(), std::vector<uint8_t>{0x03});
    // An empty macro list uploads nothing and returns 0.
    EXPECT_EQ(rig.keyboard->UploadMacros({}), 0);
}

TEST(KeyboardDevice, CustomLightsTravelByLedInTheSelectedGroupsPage) {
    KeyboardRig rig;
    rig.connectAndLoad();
    // Custom mode 20 with group 2 selected, and the colour 0x11, 0x22, 0x33 that
    // SetCustomKeyColour hands to a key.
    rig.setLighting([](lighting::LightEffect& e) {
        e.SelectItem = 20;
        e.Red = 0x11;
        e.Green = 0x22;
        e.Blue = 0x33;
        e.CustomGroup = 2;
    });
    rig.keyboard->SelectCustomGroup(2);
    rig.recorder.clear();
    // Key A (position 64) takes the current colour; it goes out in group 2's page and group 0's
    // page on the keyboard keeps its colours.
    const uint8_t led = simKeyAt(64)->led;
    // Each group owns a 512-byte page of the custom-light region, three bytes per LED, so A's
    // colour sits at 2 × 512 + led × 3. Page 0 is copied first to show it stays untouched.
    const std::vector<uint8_t> page0 = rig.memory(Region::CustomLight, 0, 512);
    EXPECT_EQ(rig.keyboard->SetCustomKeyColour(64), 1);
    EXPECT_EQ(rig.memory(Region::CustomLight, 2 * 512 + led * 3u, 3),
              (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(rig.memory(Region::CustomLight, 0, 512), page0);
    // The whole group filled and written to page 2 (the selected group).
    rig.keyboard->FillCustomGroup(true);
    EXPECT_EQ(rig.memory(Region::CustomLight, 2 * 512 + simKeyAt(0)->led * 3u, 3),
              (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    // The profile holds the filled group under LightColorInfo[2] along with the selected group
    // index, so the change is kept on the host as well.
    const Json::Value group =
        rig.profileDocument()["Device"][0]["CustomLightMode"]["LightColorInfo"][2];
    EXPECT_EQ(group[0]["Red"].asInt(), 0x11);
    EXPECT_EQ(rig.profileDocument()["Device"][0]["CustomLightMode"]["CustomLightModeGroupIndex"]
                  .asInt(),
              2);
    // Outside the custom mode nothing is written.
    rig.setLighting([](lighting::LightEffect& e) { e.SelectItem = 5; });
    rig.recorder.clear();
    // Both writes return 0 and the cleared recorder stays empty, so nothing reaches the device
    // outside mode 20.
    EXPECT_EQ(rig.keyboard->WriteCustomLights(), 0);
    EXPECT_EQ(rig.keyboard->SetCustomKeyColour(64), 0);
    EXPECT_TRUE(rig.codesSent().empty());

    // Reading page 0 brings the keyboard's colours into group 0.
    const uint8_t red[] = {0xAB, 0, 0};
    // The keyboard's page is indexed by LED, but the profile's group 0 is indexed by position: the
    // red written at A's LED shows up under entry 64.
    ASSERT_TRUE(rig.simulator.firmware("keyboard")->write(Region::CustomLight, led * 3u, red));
    EXPECT_EQ(rig.keyboard->ReadCustomLights(), 1);
    EXPECT_EQ(rig.profileDocument()["Device"][0]["CustomLightMode"]["LightColorInfo"][0][64]["Red"]
                  .asInt(),
              0xAB);
}

// Each case gives a mode, whether the keyboard is on the receiver, and whether frames must go out.
// Only 29 and 30 on the cable send.
TEST(KeyboardDevice, FramesGoOutOnlyInTheHostDrivenModesAndOnlyOnTheCable) {
    struct Case {
        int mode;
        bool wireless;
        bool sent;
    };
    const Case cases[] = {{29, false, true}, {30, false, true}, {5, false, false},
                          {20, false, false}, {29, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.wireless ? " receiver" : " cable"));
        KeyboardRig rig;
        rig.connectAndLoad(c.wireless);
        rig.setLighting([&](lighting::LightEffect& e) { e.SelectItem = static_cast<uint8_t>(c.mode); });
        rig.keyboard->SetSyncColour(64, 0xFF00FF00);  // key A: green at full level
        rig.keyboard->SendLightFrame();
        // Packets with code 0x12 carry the frame. Byte 4 of each holds its payload length, and the
        // total must be 378 bytes, that is 126 three-byte entries.
        const auto frames = rig.recorder.packets(0x12);
        if (!c.sent) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        size_t bytes = 0;
        for (const auto& p : frames) {
            bytes += p[4];
        }
        EXPECT_EQ(bytes, 378u);
        const uint8_t led = simKeyAt(64)->led;
        // A's full-level green lands at its LED in the stream region as 0xFE.
        EXPECT_EQ(rig.memory(Region::LightStream, led * 3u, 3), (std::vector<uint8_t>{0, 0xFE, 0}));
    }
}

// With the receiver link down, every write must return 0, send only the 0xAA query and leave the
// keyboard's block as it was, while IsOnline reports 0.
TEST(KeyboardDevice, NothingButTheLinkQueryGoesOutWhileTheKeyboardIsOutOfReach) {
    KeyboardRig rig;
    writeMacros(rig.deviceFolder(), {2});
    rig.connectAndLoad(true);
    ASSERT_TRUE(rig.simulator.link("keyboard-receiver", false));
    const std::vector<uint8_t> before = rig.settings(0, 26);
    // Settings, key and switch writes each go their own way, so each is checked separately against
    // a cleared recorder.
    const std::pair<const char*, std::function<int()>> writes[] = {
        {"settings", [&] { return rig.keyboard->SetReportRate(2); }},
        {"keys", [&] { return rig.keyboard->WriteOwnKeys(); }},
        {"switch", [&] { return rig.keyboard->SetSwitch(KeyboardSwitch::W, true); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        rig.recorder.clear();
        EXPECT_EQ(write(), 0);
        EXPECT_EQ(rig.codesSent(), std::vector<uint8_t>{0xAA});
    }
    EXPECT_EQ(rig.settings(0, 26), before);
    EXPECT_EQ(rig.keyboard->IsOnline(), 0);
    // The changes wait in the profile; back in reach, the next connection sends them.
    ASSERT_TRUE(rig.simulator.link("keyboard-receiver", true));
    // With the link back, OnConnected must send the report rate 2 (byte 22) and switch W (byte 19)
    // that were held in the profile.
    rig.keyboard->OnConnected();
    EXPECT_EQ(rig.settings(22, 1)[0], 2);
    EXPECT_EQ(rig.settings(19, 1)[0], 1);
}

TEST(KeyboardDevice, NotificationsResyncReloadAndFollowTheOnboardProfile) {
    KeyboardRig rig;
    rig.connectAndLoad();
    int reloads = 0;
    // Counts the profile-list reloads the keyboard page triggers.
    rig.keyboardPage->setProfileListReload([&] { ++reloads; });
    // Notification 0x0402 only marks a reload and arms the resync timer; nothing is read until the
    // timer fires.
    rig.keyboard->HandleNotification(0x0402, device::DeviceKind::Keyboard);
    EXPECT_TRUE(rig.keyboard->reloadRequested());
    EXPECT_TRUE(rig.host.dispatcher_.isTimerRunning(*rig.tabControl, pages::timer::kResync));
    // Advancing the dispatcher 50 ms fires the resync: one reload, the flag cleared, and two 0x05
    // requests.
    rig.host.dispatcher_.advance(50);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(rig.keyboard->reloadRequested());
    EXPECT_EQ(rig.recorder.packets(0x05).size(), 2u);  // active profile, then its block

    // 0x1123 moves the onboard profile to 3, and 0x0503 must leave it there.
    rig.keyboard->HandleNotification(0x1123, device::DeviceKind::Keyboard);
    EXPECT_EQ(rig.keyboard->onboardProfile(), 3);
    rig.keyboard->HandleNotification(0x0503, device::DeviceKind::Keyboard);
    EXPECT_EQ(rig.keyboard->onboardProfile(), 3);
}

}  // namespace
}  // namespace korvane::devices
