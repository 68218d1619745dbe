// korvanectl's commands on their own session over simulated devices: what reaches the mouse's
// memory and the profile, the text and JSON they print, and their exit codes.
#include "cli/commands.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>

#include "cli/headless_session.h"
#include "cli/setup_commands.h"
#include "device/udev_rules.h"
#include "keys/macro_files.h"
#include "platform/files/json_document.h"
#include "platform/hid/sim_backend.h"
#include "sim/keyboard_firmware.h"
#include "sim/simulator.h"
#include "tests/files/temp_folder.h"
#include "tests/support/recording_backend.h"

namespace korvane::cli {
namespace {

using Region = sim::Region;

// A temporary folder with a program folder holding copies of the source tree's DefaultData and
// English language file, a user folder for profiles, and a simulated HID bus shared by the
// simulator and a recording backend.
class Commands : public ::testing::Test {
  protected:
    Commands() {
        std::filesystem::create_directories(program / "DefaultData");
        for (const auto& e : std::filesystem::directory_iterator(
                 std::filesystem::path(KORVANE_SOURCE_ROOT) / "DefaultData")) {
            std::filesystem::copy_file(e.path(), program / "DefaultData" / e.path().filename());
        }
        // Keys are named by their English texts.
        std::filesystem::create_directories(program / "skin");
        std::filesystem::copy_file(std::filesystem::path(KORVANE_SOURCE_ROOT) / "skin" / "lan_en.json",
                                   program / "skin" / "lan_en.json");
    }

    // Plugs `devices` and runs one command in a session of its own, as korvanectl does.
    Output run(std::vector<std::string> words, bool json = false) {
        // A new session per call, so state carries over only in the simulated devices and the
        // files under user, as between separate korvanectl runs.
        HeadlessSession session(recorder, devices::DevicePaths{program, user});
        std::string error;
        // EXPECT rather than ASSERT because this helper returns a value.
        EXPECT_TRUE(session.connect(&error)) << error;
        return runCommand(Invocation{std::move(words), json}, session);
    }
    void plug(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            ASSERT_TRUE(simulator.plug(name)) << name;
        }
    }
    // Raw bytes of the mouse's settings region, read from the simulated firmware.
    std::vector<uint8_t> settings(size_t offset, size_t length) {
        return simulator.firmware("mouse")->read(Region::Settings, offset, length);
    }
    Json::Value profile() {
        // Follows ProfileList.ini's selected index to that profile's UUID and returns the first
        // device in its .Json file.
        const Json::Value list = files::ReadJsonDocument(user / "mouse" / "ProfileList.ini");
        const std::string uuid =
            list["profilelist"][list["profileselect"].asUInt()]["profileUUID"].asString();
        return files::ReadJsonDocument(user / "mouse" / (uuid + ".Json"))["Device"][0];
    }
    // A failed parse fails the test and shows the text; whatever was parsed is returned.
    static Json::Value parse(const std::string& text) {
        Json::Value value;
        std::string errors;
        std::istringstream in(text);
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors)) << text;
        return value;
    }

    korvane::testing::TempFolder folder;
    std::filesystem::path program = folder / "program";
    std::filesystem::path user = folder / "user";
    hid::SimBackend bus;
    // Members initialise in declaration order, so folder comes before program and user, and bus
    // before the simulator and recorder that take it.
    sim::Simulator simulator{sim::busFor(bus)};
    korvane::testing::RecordingBackend recorder{bus};
};

TEST_F(Commands, DpiSetWritesTheStepOfTheValueAndShowsIt) {
    plug({"mouse"});
    const Output set = run({"dpi", "set", "2", "1600"});
    EXPECT_EQ(set.exitCode, kExitOk) << set.err;
    EXPECT_NE(set.out.find("stage 2    1600 DPI"), std::string::npos) << set.out;
    // (1600 − 50) / 50 = 31 at stage 2's X value, bytes 34–35 of on-board profile 0.
    EXPECT_EQ(settings(34, 2), (std::vector<uint8_t>{31, 0}));
    // The profile keeps the step index, not the DPI.
    EXPECT_EQ(profile()["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), 31);

    const Json::Value shown = parse(run({"dpi"}, true).out);
    EXPECT_EQ(shown["stages"][2]["dpi"].asInt(), 1600);
    EXPECT_EQ(shown["stages"][2]["index"].asInt(), 31);
    EXPECT_EQ(shown["activeStage"].asInt(), 1);

    // A value between two steps takes the lower one and says so; a step by its number.
    const Output between = run({"dpi", "set", "0", "1620"});
    // 1620 gives (1620 − 50) / 50 = 31.4, cut to step 31, which is 1600 DPI.
    EXPECT_EQ(between.exitCode, kExitOk);
    EXPECT_NE(between.out.find("nearest below is 1600"), std::string::npos) << between.out;
    EXPECT_EQ(run({"dpi", "set", "4", "--index", "60"}).exitCode, kExitOk);
    // Stages sit 9 bytes apart from byte 14 with the X step 2 bytes in: stage 2 at 14 + 18 + 2 =
    // 34, stage 4 at 14 + 36 + 2 = 52.
    EXPECT_EQ(settings(14 + 4 * 9 + 2, 1)[0], 60);
}

TEST_F(Commands, OtherStageRateAndLightingChangesReachTheMouse) {
    plug({"mouse"});
    EXPECT_EQ(run({"dpi", "active", "3"}).exitCode, kExitOk);
    EXPECT_EQ(run({"dpi", "disable", "0"}).exitCode, kExitOk);
    EXPECT_EQ(run({"rate", "set", "500"}).exitCode, kExitOk);
    EXPECT_EQ(run({"light", "set", "--mode", "static", "--colour", "#102030", "--brightness", "4",
                   "--speed", "1", "--direction", "left"})
                  .exitCode,
              kExitOk);
    const std::vector<uint8_t> block = settings(0, 15);
    EXPECT_EQ(block[12], 3);  // active stage
    EXPECT_EQ(block[14], 0);  // stage 0 off
    EXPECT_EQ(block[11], 2);  // 500 Hz
    // Bytes 1–8 hold the light settings, ending with the colour's three bytes.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 1, block.begin() + 9),
              (std::vector<uint8_t>{3, 4, 3, 1, 0, 0x10, 0x20, 0x30}));
    EXPECT_EQ(run({"rate"}).out, "Report rate: 500 Hz\n");
    const Json::Value light = parse(run({"light"}, true).out);
    EXPECT_EQ(light["mode"].asString(), "static");
    EXPECT_EQ(light["colour"].asString(), "#102030");
    EXPECT_FALSE(light["multicolour"].asBool());
    const Json::Value modes = parse(run({"light", "modes"}, true).out);
    // The modes come back as a JSON array of ten names in a fixed order.
    ASSERT_EQ(modes.size(), 10u);
    EXPECT_EQ(modes[1].asString(), "spectrum-cycle");
}

TEST_F(Commands, BadCommandLinesAreUsageErrorsNamingTheArgument) {
    plug({"mouse"});
    // A snapshot to show that no usage error writes anything to the mouse.
    const std::vector<uint8_t> before = settings(0, 66);
    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    const Case cases[] = {
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"dpi", "set", "7", "100"}, "'7' is not a stage"},
        {{"dpi", "set", "2"}, "needs a stage and a value"},
        {{"dpi", "set", "2", "fast"}, "'fast' is not a DPI value"},
        {{"dpi", "set", "2", "99999"}, "99999 DPI is outside the mouse's range, 50 to 12050"},
        {{"dpi", "set", "2", "--index", "500"}, "beyond the mouse's last step 96"},
        {{"dpi", "set", "2", "100", "--speed", "1"}, "unknown option --speed"},
        {{"dpi", "disable", "1"}, "stage 1 is the active stage"},
        {{"dpi", "jump"}, "dpi does not know 'jump'"},
        {{"rate", "set", "300"}, "'300' is not a report rate"},
        {{"light", "set"}, "needs something to change"},
        {{"light", "set", "--brightness", "9"}, "--brightness takes 0 to 5, not '9'"},
        {{"light", "set", "--mode", "disco"}, "'disco' is not a light mode"},
        {{"light", "set", "--colour", "red"}, "'red' is not a colour"},
        {{"light", "--colour", "ff0000"}, "changes go with 'light set'"},
        {{"info"}, "info needs one device"},
        {{"info", "toaster"}, "'toaster' is not a device"},
        {{"profile", "select", "nothing"}, "no profile is called 'nothing'"},
        {{"profile", "rename"}, "profile does not know 'rename'"},
    };
    for (const Case& c : cases) {
        // Labels each case by its first one or two words.
        SCOPED_TRACE(c.words.front() + (c.words.size() > 1 ? " " + c.words[1] : ""));
        const Output out = run(c.words);
        EXPECT_EQ(out.exitCode, kExitUsage);
        EXPECT_NE(out.err.find(c.says), std::string::npos) << out.err;
        // A usage error prints nothing on standard output.
        EXPECT_TRUE(out.out.empty());
    }
    // Nothing reached the mouse.
    EXPECT_EQ(settings(0, 66), before);
    // Help for a command prints its usage at the very start of the output.
    EXPECT_EQ(run({"dpi", "--help"}).out.find("usage: korvanectl [OPTIONS] dpi"), 0u);
}

// The simulated keyboard's physical index of a key position.
size_t keyboardIndexOf(int position) {
    const auto& keys = sim::KeyboardFirmware::factoryKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].position == position) return i;
    }
    // No key at that position gives keys.size(), one past the last key.
    return keys.size();
}

TEST_F(Commands, TheKeyboardsRateSwitchesKeysAndKeyColours) {
    plug({"keyboard"});
    auto keyboard = [this](Region region, size_t offset, size_t length) {
        return simulator.firmware("keyboard")->read(region, offset, length);
    };
    EXPECT_EQ(run({"rate", "set", "250", "--device", "keyboard"}).exitCode, kExitOk);
    // 250 Hz is stored as 1 at settings byte 22.
    EXPECT_EQ(keyboard(Region::Settings, 22, 1)[0], 1);
    EXPECT_EQ(run({"rate", "--device", "keyboard"}).out, "Report rate: 250 Hz\n");
    // Bytes 19–21: WASD swap, 6-key rollover, Win lock.
    EXPECT_EQ(run({"switches", "winlock", "on", "wasd", "on"}).exitCode, kExitOk);
    // The pairs may come in any order; the bytes follow the fixed layout of 19–21.
    EXPECT_EQ(keyboard(Region::Settings, 19, 3), (std::vector<uint8_t>{1, 0, 1}));
    const Json::Value switches = parse(run({"switches"}, true).out);
    EXPECT_TRUE(switches["winlock"].asBool());
    EXPECT_FALSE(switches["6key"].asBool());

    // Keys by their names: A (position 64) does Ctrl+C, then a macro, then its own key again.
    const Output set = run({"key", "set", "A", "Ctrl+C", "--device", "keyboard"});
    EXPECT_EQ(set.exitCode, kExitOk) << set.err;
    EXPECT_EQ(set.out, "*  64  A              Left Ctrl+C\n");
    // The key table holds three bytes per key, at the key's physical index.
    const size_t a = keyboardIndexOf(64) * 3;
    EXPECT_EQ(keyboard(Region::KeyTable, a, 3), (std::vector<uint8_t>{0x20, 0x01, 0x06}));
    const std::filesystem::path folder = user / "keyboard";
    // The macro list entry and its file are written directly so that the command can find the
    // macro by the name burst.
    ASSERT_TRUE(keys::writeMacroListEntry(folder, 0, {"burst", "2024_01_01_00_00_00_001"}));
    Json::Value event;
    event["Type"] = 10;
    event["Button"] = 4;
    event["Action"] = "down";
    event["Delay"] = "10";
    ASSERT_TRUE(keys::writeMacroFile(folder / "2024_01_01_00_00_00_001.mac", "burst",
                                     "2024_01_01_00_00_00_001", std::span(&event, 1)));
    const Json::Value macro =
        parse(run({"key", "set", "Esc", "--macro", "burst", "--repeat", "3", "--device", "keyboard"}, true).out);
    EXPECT_EQ(macro["function"].asString(), "macro \"burst\", 3 times");
    // Esc is position 0; the third byte of its entry holds the repeat count 3.
    EXPECT_EQ(keyboard(Region::KeyTable, keyboardIndexOf(0) * 3, 3), (std::vector<uint8_t>{0x71, 0, 3}));
    // The first two bytes of the macro region after the macro went to the keyboard.
    EXPECT_EQ(keyboard(Region::Macro, 0, 2), (std::vector<uint8_t>{0xAA, 0x55}));
    EXPECT_EQ(run({"key", "default", "A", "--device", "keyboard"}).exitCode, kExitOk);
    // The default restores A's own entry in place of the Ctrl+C one.
    EXPECT_EQ(keyboard(Region::KeyTable, a, 3), (std::vector<uint8_t>{0x20, 0, 4}));
    const Json::Value list = parse(run({"key", "list", "--device", "keyboard"}, true).out);
    EXPECT_EQ(list.size(), sim::KeyboardFirmware::factoryKeys().size());

    // A key's colour needs the custom mode; then it lands at the key's LED in group 0's page.
    const Output notCustom = run({"light", "key", "A", "--colour", "112233"});
    // Without the custom mode this is a device error, not a usage error, and the message names the
    // option to use.
    EXPECT_EQ(notCustom.exitCode, kExitDevice);
    EXPECT_NE(notCustom.err.find("--mode custom"), std::string::npos) << notCustom.err;
    EXPECT_EQ(run({"light", "set", "--device", "keyboard", "--mode", "custom"}).exitCode, kExitOk);
    EXPECT_EQ(run({"light", "key", "A", "--colour", "112233"}).out, "A: #112233\n");
    uint8_t led = 0;
    for (const auto& k : sim::KeyboardFirmware::factoryKeys()) {
        if (k.position == 64) led = k.led;
    }
    // The colour lands at the key's LED number × 3 in the custom light region.
    EXPECT_EQ(keyboard(Region::CustomLight, led * 3u, 3), (std::vector<uint8_t>{0x11, 0x22, 0x33}));

    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    const Case bad[] = {
        {{"rate", "set", "2000", "--device", "keyboard"}, "125, 250, 500 or 1000"},
        {{"rate", "--device", "headset"}, "only the mouse and the keyboard"},
        {{"switches", "winlock"}, "switches takes pairs"},
        {{"switches", "capslock", "on"}, "'capslock' is not a switch"},
        {{"switches", "winlock", "maybe"}, "winlock takes on or off"},
        {{"switches", "--device", "mouse"}, "only the keyboard has these switches"},
        {{"key", "set", "A", "Teleport", "--device", "keyboard"}, "'Teleport' is not a function"},
        {{"key", "set", "A", "DPI up", "--device", "keyboard"}, "'DPI up' is not a function"},
        {{"key", "show", "Nokey", "--device", "keyboard"}, "has no key 'Nokey'"},
        {{"key", "set", "A", "--macro", "missing", "--device", "keyboard"}, "no macro called 'missing'"},
        {{"key", "set", "A", "B", "--repeat", "2", "--device", "keyboard"}, "--repeat takes 1 to 255 and goes with --macro"},
        {{"key", "show", "A", "--macro", "burst", "--device", "keyboard"}, "go with 'key set'"},
        {{"light", "key", "A"}, "light key takes one key and --colour"},
        {{"light", "key", "A", "--colour", "112233", "--device", "mouse"}, "only the keyboard has a colour per key"},
    };
    for (const Case& c : bad) {
        // Every bad case has two or more words, so words[1] exists.
        SCOPED_TRACE(c.words.front() + " " + c.words[1]);
        const Output out = run(c.words);
        EXPECT_EQ(out.exitCode, kExitUsage);
        EXPECT_NE(out.err.find(c.says), std::string::npos) << out.err;
    }
}

TEST_F(Commands, AnAbsentOrRefusingDeviceIsExitCodeOne) {
    plug({"mouse"});
    const Output absent = run({"info", "keyboard"});
    EXPECT_EQ(absent.exitCode, kExitDevice);
    EXPECT_NE(absent.err.find("no keyboard is connected"), std::string::npos);

    // Refused: the exit code says so, the profile keeps the value for the next connection.
    const std::vector<uint8_t> before = settings(34, 2);
    // Fires on the first written report whose byte 3 is 0x06, removes itself so it fires once, and
    // has the simulated mouse answer with status 0xFF.
    recorder.setOnWrite([this](std::span<const uint8_t> report) {
        if (report.size() > 3 && report[3] == 0x06) {
            recorder.setOnWrite({});
            simulator.faults("mouse").status(0xFF, 1);
        }
    });
    const Output refused = run({"dpi", "set", "2", "2050"});
    EXPECT_EQ(refused.exitCode, kExitDevice);
    EXPECT_NE(refused.err.find("did not take the change (refused (status 0xFF), result -102)"),
              std::string::npos)
        << refused.err;
    // The mouse keeps its old bytes, yet the profile holds (2050 − 50) / 50 = 40 to send on the
    // next connection.
    EXPECT_EQ(settings(34, 2), before);
    EXPECT_EQ(profile()["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), 40);

    // Behind a receiver that cannot reach the mouse.
    ASSERT_TRUE(simulator.unplug("mouse"));
    plug({"mouse-receiver"});
    // The receiver is plugged but has no link to the mouse.
    ASSERT_TRUE(simulator.link("mouse-receiver", false));
    const Output unreachable = run({"dpi"});
    EXPECT_EQ(unreachable.exitCode, kExitDevice);
    EXPECT_NE(unreachable.err.find("out of its receiver's reach"), std::string::npos);
}

TEST_F(Commands, ListAndInfoSayWhatIsConnected) {
    EXPECT_EQ(run({"list"}).out, "No supported device is connected.\n");
    plug({"mouse", "pad"});
    const Json::Value list = parse(run({"list"}, true).out);
    ASSERT_EQ(list.size(), 2u);
    // The pad is listed before the mouse.
    EXPECT_EQ(list[0]["family"].asString(), "pad");
    EXPECT_EQ(list[1]["family"].asString(), "mouse");
    EXPECT_EQ(list[1]["connection"].asString(), "cable");
    const Json::Value info = parse(run({"info", "mouse"}, true).out);
    EXPECT_EQ(info["buttons"].asInt(), 11);
    EXPECT_EQ(info["sensor"]["highest"].asInt(), 12050);
    EXPECT_EQ(info["battery"]["charge"].asInt(), 80);
    EXPECT_EQ(info["profile"].asString(), "profile1");
}

TEST_F(Commands, ProfilesAreListedExportedImportedAndSelected) {
    plug({"mouse"});
    const std::filesystem::path file = folder / "exported.json";
    EXPECT_EQ(run({"dpi", "set", "0", "900"}).exitCode, kExitOk);
    EXPECT_EQ(run({"profile", "export", file.string()}).exitCode, kExitOk);
    ASSERT_TRUE(std::filesystem::exists(file));
    const Output imported = run({"profile", "import", file.string()});
    EXPECT_EQ(imported.exitCode, kExitOk) << imported.err;
    EXPECT_NE(imported.out.find("exported"), std::string::npos) << imported.out;

    // The other profile: stage 0 back to the default, then the import selected by name.
    EXPECT_EQ(run({"dpi", "set", "0", "400"}).exitCode, kExitOk);
    // 400 DPI is step (400 − 50) / 50 = 7 at stage 0's X byte, 14 + 0 + 2 = 16; the imported 900
    // DPI gives 17.
    EXPECT_EQ(settings(16, 1)[0], 7);
    const Output selected = run({"profile", "select", "exported"});
    EXPECT_EQ(selected.exitCode, kExitOk) << selected.err;
    EXPECT_NE(selected.out.find("*  1  exported"), std::string::npos) << selected.out;
    EXPECT_EQ(settings(16, 1)[0], 17);  // 900 DPI went out with the profile
    const Json::Value profiles = parse(run({"profile", "list"}, true).out);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_TRUE(profiles[1]["selected"].asBool());

    // Valid JSON that is not a profile is refused as a usage error.
    testing::writeText(folder / "not-a-profile.json", "{\"x\": 1}");
    const Output refused = run({"profile", "import", (folder / "not-a-profile.json").string()});
    EXPECT_EQ(refused.exitCode, kExitUsage);
    EXPECT_NE(refused.err.find("it is not a profile"), std::string::npos) << refused.err;
}

TEST_F(Commands, UdevRulesPrintTheRulesMadeFromTheTable) {
    // Setup commands run without a session, here with a default context.
    const Output rules = runSetupCommand(Invocation{{"udev-rules"}, false}, SetupContext{});
    EXPECT_EQ(rules.exitCode, kExitOk) << rules.err;
    EXPECT_EQ(rules.out, device::udevRules());
    const Json::Value json = parse(runSetupCommand(Invocation{{"udev-rules"}, true}, SetupContext{}).out);
    EXPECT_EQ(json["file"].asString(), "70-korvane.rules");
    EXPECT_EQ(json["rules"].asString(), device::udevRules());
    // Any extra word after udev-rules is a usage error.
    EXPECT_EQ(runSetupCommand(Invocation{{"udev-rules", "extra"}, false}, SetupContext{}).exitCode, kExitUsage);
}

TEST_F(Commands, AutostartSwitchesTheEntryAndSaysWhereItIs) {
    // An autostart folder inside the temporary folder and the program path the entry should start.
    const SetupContext context{folder / "config" / "autostart", "/usr/bin/korvane"};
    auto autostart = [&](std::vector<std::string> words, bool json = false) {
        words.insert(words.begin(), "autostart");
        return runSetupCommand(Invocation{std::move(words), json}, context);
    };
    const Output off = autostart({});
    EXPECT_EQ(off.exitCode, kExitOk) << off.err;
    // rfind at 0 checks that the output begins with "off:".
    EXPECT_EQ(off.out.rfind("off:", 0), 0u) << off.out;
    const Output on = autostart({"on"});
    EXPECT_EQ(on.exitCode, kExitOk) << on.err;
    EXPECT_EQ(on.out.rfind("on:", 0), 0u) << on.out;
    EXPECT_TRUE(std::filesystem::exists(context.autostartFolder / "org.korvane.Korvane.desktop"));
    const Json::Value status = parse(autostart({"status"}, true).out);
    EXPECT_TRUE(status["autostart"].asBool());
    EXPECT_EQ(status["entry"].asString(), (context.autostartFolder / "org.korvane.Korvane.desktop").string());
    EXPECT_EQ(autostart({"off"}).exitCode, kExitOk);
    EXPECT_FALSE(std::filesystem::exists(context.autostartFolder / "org.korvane.Korvane.desktop"));

    const Output wrong = autostart({"maybe"});
    EXPECT_EQ(wrong.exitCode, kExitUsage);
    EXPECT_NE(wrong.err.find("'maybe'"), std::string::npos) << wrong.err;
    // Nowhere to write: the reason, exit code 1.
    testing::writeText(folder / "blocked", "");
    // A plain file called blocked makes a folder beneath it impossible to create.
    const Output failed =
        runSetupCommand(Invocation{{"autostart", "on"}, false}, SetupContext{folder / "blocked" / "a", "/usr/bin/korvane"});
    EXPECT_EQ(failed.exitCode, kExitDevice);
    EXPECT_NE(failed.err.find("cannot make"), std::string::npos) << failed.err;
    // The window never runs them: korvanectl does.
    EXPECT_EQ(run({"autostart", "on"}).exitCode, kExitUsage);
}

TEST_F(Commands, ASupportedDeviceThatMayNotBeOpenedIsNamed) {
    // Access is denied before plugging, so the session finds the mouse but cannot open two of its
    // interfaces.
    bus.setAccessDenied("mouse", true);
    plug({"mouse", "keyboard"});
    HeadlessSession session(recorder, devices::DevicePaths{program, user});
    std::string error;
    ASSERT_TRUE(session.connect(&error)) << error;
    EXPECT_EQ(session.deniedInterfaces(), (std::vector<std::string>{"sim:mouse#vid_320f&pid_221c&mi_01&col03",
                                                                    "sim:mouse#vid_320f&pid_221c&mi_01&col04"}));
    const Output list = runCommand(Invocation{{"list"}, false}, session);
    // A mouse that may not be opened is left out of the list while the keyboard shows.
    EXPECT_EQ(list.out.find("mouse"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("keyboard"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace korvane::cli
