// The simulated devices' memory kept in a file from one run to the next.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "sim/headset_firmware.h"
#include "sim/keyboard_firmware.h"
#include "sim/mouse_firmware.h"
#include "sim/simulator.h"
#include "tests/sim/sim_test_support.h"

namespace korvane::sim {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::command;

// Every region expectSameMemory compares. A region left out here would go unchecked between the
// saving and the loading simulator.
constexpr Region kAllRegions[] = {Region::Info,     Region::Settings,    Region::KeyTable,
                                  Region::LedIndex, Region::CustomLight, Region::Macro,
                                  Region::Recoil,   Region::Power,       Region::LightStream};

// Whole state documents are compared as text, so any difference in any member fails the
// comparison.
std::string textOf(const Json::Value& value) {
    return Json::writeString(Json::StreamWriterBuilder(), value);
}

class SimulatorStateTest : public testing::Test {
  protected:
    // The folder is named by process id and test name so concurrent runs and tests do not share
    // it. It is removed first to drop leftovers of an earlier run that ended before TearDown.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("korvane-sim-state-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The file is opened in binary mode with truncation, so the damaged cases' NUL and non-UTF-8
    // bytes land exactly and old contents are replaced.
    void writeText(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // Sends one command through the plugged bus device `name` and returns its answer.
    static std::optional<Bytes> exchange(test::FakeBus& bus, const std::string& name,
                                         const Bytes& packet) {
        // Returns nullopt when either end of `name` is not on the bus or when the command yields
        // anything other than exactly one report.
        auto device = bus.device(name);
        auto host = bus.host(name);
        if (!device || !host) {
            return std::nullopt;
        }
        device->receiveOutputReport(1, packet, false);
        auto reports = host->take();
        if (reports.size() != 1) {
            return std::nullopt;
        }
        return reports[0].bytes;
    }

    // Memory away from factory state in every kind of firmware, the way a
    // program and the user's button presses leave it.
    static void changeEverything(Simulator& sim) {
        // An ASSERT failing here returns from this helper only. The calling test goes on but is
        // already marked failed.
        auto mouse = sim.firmware("mouse");
        ASSERT_TRUE(mouse->write(Region::Settings, 128 + 14, test::pattern(9, 3)));
        ASSERT_TRUE(mouse->write(Region::KeyTable, 512 * 2 + 6, Bytes{0x20, 0, 4}));
        ASSERT_TRUE(mouse->write(Region::Macro, 100, test::pattern(40, 9)));
        ASSERT_TRUE(mouse->write(Region::Recoil, 4000, test::pattern(96, 5)));
        ASSERT_TRUE(mouse->write(Region::Power, 0, Bytes{37, 1}));
        ASSERT_TRUE(mouse->write(Region::LightStream, 0, test::pattern(45, 1)));
        mouse->applyNotification(0x1132);  // profile 2, stage 3

        auto keyboard = sim.firmware("keyboard");
        ASSERT_TRUE(keyboard->write(Region::CustomLight, 3 * 512 + 30, test::pattern(60, 11)));
        ASSERT_TRUE(keyboard->write(Region::Settings, 25 + 1, Bytes{0x05, 1, 3}));
        ASSERT_TRUE(keyboard->write(Region::LightStream, 500, test::pattern(12, 2)));

        ASSERT_TRUE(sim.firmware("pad")->write(Region::Settings, 64 * 3 + 6, Bytes{9, 8, 7}));

        // Lighting is only reachable on the headset firmware type, so the generic pointer is cast
        // down.
        auto headset = std::dynamic_pointer_cast<HeadsetFirmware>(sim.firmware("headset"));
        ASSERT_TRUE(headset);
        Bytes report(HeadsetLighting::kReportSize, 0);
        report[0] = 0xFF;
        report[1] = 0x44;
        report[2] = 0xAE;  // green of lights 7-12
        // Bytes 4 to 9 become 10, 20, 30, 40, 50, 60. Light 9 is the third of lights 7 to 12, so
        // its green is report[6] = 30, which the reload checks as {0, 30, 0}.
        for (size_t i = 0; i < 6; ++i) {
            report[4 + i] = static_cast<uint8_t>(10 * (i + 1));
        }
        ASSERT_TRUE(headset->receiveLightingReport(report, false));
        ASSERT_TRUE(headset->write(Region::Settings, 1, Bytes{0x07}));
    }

    // Configuration, each region's full contents and the active profile must match between the two
    // simulators.
    static void expectSameMemory(const Simulator& a, const Simulator& b, const std::string& name) {
        SCOPED_TRACE("firmware " + name);
        auto fa = a.firmware(name);
        auto fb = b.firmware(name);
        ASSERT_TRUE(fa && fb);
        EXPECT_EQ(fa->config(), fb->config());
        for (Region region : kAllRegions) {
            EXPECT_EQ(fa->readAll(region), fb->readAll(region)) << regionName(region);
        }
        EXPECT_EQ(fa->activeProfile(), fb->activeProfile());
    }

    fs::path dir;
    // The fixture's bus is shared by every simulator a test builds on it, so later simulators see
    // the same plugged devices.
    std::shared_ptr<test::FakeBus> bus = std::make_shared<test::FakeBus>();
};

TEST_F(SimulatorStateTest, SavedMemoryComesBackInTheNextRun) {
    const fs::path file = dir / "state.json";
    Json::Value savedState;
    {
        Simulator first(bus);
        changeEverything(first);
        ASSERT_TRUE(first.plug("mouse"));
        // This change goes through the bus like a host's command, not through a direct firmware
        // write.
        ASSERT_TRUE(exchange(*bus, "mouse", command(0x06, 3, 128 + 60, {0x40, 0x06, 0x11})));
        ASSERT_TRUE(first.plug("mouse", "mouse-2"));
        ASSERT_TRUE(exchange(*bus, "mouse-2", command(0x06, 1, 0, {3})));
        // A pending fault and a broken link are runtime conditions; the reload shows neither is
        // kept in the file.
        first.faults("mouse").status(0xFE, kUntilCleared);
        ASSERT_TRUE(first.link("mouse-receiver", false));
        std::string error;
        ASSERT_TRUE(first.saveState(file, &error)) << error;
        // The document is taken right after saving so the reloaded simulator's state can be
        // compared with it as text.
        savedState = first.state();
        EXPECT_EQ(first.firmware("mouse")->activeProfile(), 2);

        // Each run's own simulator; both live here so their memory can be compared.
        auto otherBus = std::make_shared<test::FakeBus>();
        // A separate bus, so the second simulator's devices are its own and the exchanges below
        // reach only it.
        Simulator second(otherBus);
        ASSERT_TRUE(second.loadState(file, &error)) << error;
        for (const std::string name : {"mouse", "keyboard", "pad", "headset", "mouse-2"}) {
            expectSameMemory(first, second, name);
        }
        // Loading rebuilds exactly the document that was saved, including the second mouse.
        EXPECT_EQ(textOf(second.state()), textOf(savedState));
        const auto light = std::dynamic_pointer_cast<HeadsetFirmware>(second.firmware("headset"));
        EXPECT_EQ(light->lighting().colour(0x44, 9), (std::array<uint8_t, 3>{0, 30, 0}));
        // Loading brings memory back but not counters: lighting reports and command counts start
        // at zero.
        EXPECT_EQ(light->lighting().reports, 0u) << "counters start again";
        EXPECT_EQ(second.firmware("mouse")->commandCount(0x06), 0u);

        // The host sees the same device: the receiver of the second mouse too.
        ASSERT_TRUE(second.plug("mouse"));
        auto a = exchange(*otherBus, "mouse", command(0x05, 3, 128 + 60));
        ASSERT_TRUE(a);
        // Reading at the same offset returns, at bytes 8 to 10, the three bytes the first
        // simulator received over its bus.
        EXPECT_EQ(Bytes(a->begin() + 8, a->begin() + 11), (Bytes{0x40, 0x06, 0x11}));
        EXPECT_TRUE(second.device("mouse-receiver")->link()) << "links are not saved";
        EXPECT_EQ(second.faults("mouse").pending(), 0u) << "faults are not saved";
        // The second receiver reaches the second mouse's firmware, whose saved byte comes back as
        // 3.
        ASSERT_TRUE(second.plug("mouse-receiver", "mouse-receiver-2"));
        a = exchange(*otherBus, "mouse-receiver-2", command(0x05, 1, 0));
        ASSERT_TRUE(a);
        EXPECT_EQ((*a)[8], 3) << "the second mouse's active profile";
    }
    // Saving leaves only the target file in the folder, so no temporary file outlives it.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename(), "state.json") << "no temporary file is left";
    }
}

TEST_F(SimulatorStateTest, SavingReplacesTheFileAndFailsPlainly) {
    const fs::path file = dir / "state.json";
    // The old contents must be fully replaced, or the JSON parse below fails.
    writeText(file, "old contents");
    Simulator sim(bus);
    ASSERT_TRUE(sim.firmware("pad")->write(Region::Power, 0, Bytes{55}));
    ASSERT_TRUE(sim.saveState(file));
    Json::Value reread;
    std::ifstream in(file);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &reread, nullptr));
    EXPECT_EQ(reread["format"].asString(), Simulator::kStateFormat);
    EXPECT_EQ(reread["version"].asInt(), Simulator::kStateVersion);
    // The written 55 is hex 37, followed by five zero bytes of the pad's power region.
    EXPECT_EQ(reread["firmware"]["pad"]["regions"]["power"].asString(), "370000000000");
    EXPECT_FALSE(reread["firmware"]["pad"].isMember("commands")) << "no counters";

    std::string error;
    // A parent folder that does not exist makes saving fail, with the path named in the error.
    EXPECT_FALSE(sim.saveState(dir / "missing" / "state.json", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// Loading a file that does not exist succeeds without touching the error text or the state, with
// or without an error string.
TEST_F(SimulatorStateTest, MissingFileIsAFreshStart) {
    Simulator sim(bus);
    const std::string before = textOf(sim.state());
    std::string error = "untouched";
    EXPECT_TRUE(sim.loadState(dir / "never-written.json", &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(textOf(sim.state()), before);
    EXPECT_TRUE(sim.loadState(dir / "never-written.json", nullptr));
}

// A document saved by a simulator with changed memory, edited by `edit`.
Json::Value editedState(const std::function<void(Json::Value&)>& edit) {
    // The macro write keeps the saved document from being a plain factory state.
    auto bus = std::make_shared<test::FakeBus>();
    Simulator sim(bus);
    sim.firmware("mouse")->write(Region::Macro, 0, test::pattern(16, 4));
    Json::Value state = sim.state();
    edit(state);
    return state;
}

struct DamagedCase {
    const char* name;
    std::string text;
    const char* expected;  // part of the error
};

// Each case pairs a file text with a fragment the load error must contain. The edited cases start
// from a valid document and break one thing.
std::vector<DamagedCase> damagedCases() {
    const std::string valid = textOf(editedState([](Json::Value&) {}));
    const auto edited = [](const std::function<void(Json::Value&)>& edit) {
        return textOf(editedState(edit));
    };
    return {
        {"empty file", "", "damaged: it is empty"},
        {"only white space", " \n\t\r\n", "damaged: it is empty"},
        {"plain text", "dpi 1600\n", "not valid JSON"},
        {"cut short", valid.substr(0, valid.size() / 2), "not valid JSON"},
        {"bytes that are not text", std::string("\xff\xfe\x00\x01\x80{", 6), "not valid JSON"},
        {"invalid UTF-8 in a string", "{\"format\": \"\xc3(\"}", "not valid JSON"},
        {"nested too deep", std::string(100000, '[') + std::string(100000, ']'), "not valid JSON"},
        {"trailing garbage", valid + "}", "not valid JSON"},
        {"an array", "[1, 2, 3]", "not a JSON object"},
        {"a number", "42", "not a JSON object"},
        {"another program's file", "{\"profiles\": []}", "\"format\""},
        {"the dump instead of the state",
         textOf(Simulator(std::make_shared<test::FakeBus>()).dump()), "\"format\""},
        {"a newer version", edited([](Json::Value& s) { s["version"] = 2; }), "version 2"},
        {"version as text", edited([](Json::Value& s) { s["version"] = "1"; }), "no version"},
        {"no firmware", edited([](Json::Value& s) { s.removeMember("firmware"); }),
         "no \"firmware\""},
        {"firmware as a list", edited([](Json::Value& s) { s["firmware"] = Json::arrayValue; }),
         "no \"firmware\""},
        {"entry not an object", edited([](Json::Value& s) { s["firmware"]["mouse"] = 7; }),
         "firmware \"mouse\""},
        {"unknown kind", edited([](Json::Value& s) { s["firmware"]["pad"]["kind"] = "toaster"; }),
         "firmware \"pad\": its \"kind\""},
        {"no kind", edited([](Json::Value& s) { s["firmware"]["pad"].removeMember("kind"); }),
         "firmware \"pad\""},
        {"no configuration",
         edited([](Json::Value& s) { s["firmware"]["mouse"].removeMember("configuration"); }),
         "firmware \"mouse\": it has no \"configuration\""},
        {"no profiles", edited([](Json::Value& s) {
             // Zero, too many, text, fractional and huge profile counts all give the same
             // profile-count error.
             s["firmware"]["mouse"]["configuration"]["profileCount"] = 0;
         }),
         "firmware \"mouse\": its profile count"},
        {"too many profiles", edited([](Json::Value& s) {
             s["firmware"]["mouse"]["configuration"]["profileCount"] = kMaxProfiles + 1;
         }),
         "firmware \"mouse\": its profile count"},
        {"profile count as text", edited([](Json::Value& s) {
             s["firmware"]["mouse"]["configuration"]["profileCount"] = "4";
         }),
         "firmware \"mouse\": its profile count"},
        {"fractional profile count", edited([](Json::Value& s) {
             s["firmware"]["mouse"]["configuration"]["profileCount"] = 2.5;
         }),
         "firmware \"mouse\": its profile count"},
        {"huge profile count",
         "{\"format\": \"korvane-simulator-state\", \"version\": 1, \"firmware\": {\"mouse\": "
         "{\"kind\": \"mouse\", \"configuration\": {\"profileCount\": 1e300}}}}",
         "firmware \"mouse\": its profile count"},
        {"short device information", edited([](Json::Value& s) {
             s["firmware"]["keyboard"]["configuration"]["deviceInformation"] = "0011";
         }),
         "firmware \"keyboard\": its configured device information"},
        {"no regions",
         edited([](Json::Value& s) { s["firmware"]["headset"].removeMember("regions"); }),
         "firmware \"headset\": it has no \"regions\""},
        {"a region missing", edited([](Json::Value& s) {
             s["firmware"]["keyboard"]["regions"].removeMember("ledIndex");
         }),
         "firmware \"keyboard\": its region \"ledIndex\" is missing"},
        {"odd hex digits",
         edited([](Json::Value& s) { s["firmware"]["pad"]["regions"]["power"] = "64000"; }),
         "firmware \"pad\": its region \"power\" is not hex text"},
        {"not hex digits",
         edited([](Json::Value& s) { s["firmware"]["pad"]["regions"]["power"] = "zz0000000000"; }),
         "firmware \"pad\": its region \"power\" is not hex text"},
        {"region as a number",
         edited([](Json::Value& s) { s["firmware"]["pad"]["regions"]["power"] = 100; }),
         "firmware \"pad\": its region \"power\" is not hex text"},
        {"region too short", edited([](Json::Value& s) {
             Json::Value& settings = s["firmware"]["mouse"]["regions"]["settings"];
             // Dropping two hex digits drops one byte, leaving 511 of the 512 the mouse's settings
             // need.
             settings = settings.asString().substr(2);
         }),
         "firmware \"mouse\": its region \"settings\" holds 511 bytes where its configuration "
         "needs 512"},
        {"region too long", edited([](Json::Value& s) {
             Json::Value& macro = s["firmware"]["mouse"]["regions"]["macro"];
             // Adding two hex digits adds one byte, giving 4097 where the mouse's macro region
             // holds 4096.
             macro = macro.asString() + "00";
         }),
         "firmware \"mouse\": its region \"macro\" holds 4097 bytes"},
        {"a region the device lacks",
         edited([](Json::Value& s) { s["firmware"]["mouse"]["regions"]["ledIndex"] = "00"; }),
         "firmware \"mouse\": it has a region \"ledIndex\" a mouse does not have"},
        {"an unknown region",
         edited([](Json::Value& s) { s["firmware"]["mouse"]["regions"]["flash"] = "00"; }),
         "firmware \"mouse\": it has a region \"flash\" no device has"},
        {"headset without its lights",
         edited([](Json::Value& s) { s["firmware"]["headset"].removeMember("lighting"); }),
         "firmware \"headset\": it has no \"lighting\""},
        {"headset light channel too short", edited([](Json::Value& s) {
             // The blue channel of lighting 0x22 is cut to one byte.
             s["firmware"]["headset"]["lighting"]["0x22"]["blue"] = "ff";
         }),
         "firmware \"headset\": its lighting 0x22 blue"},
        {"a firmware changing its kind",
         edited([](Json::Value& s) { s["firmware"]["pad"] = s["firmware"]["headset"]; }),
         "firmware \"pad\": it is a headset in the file but a pad here"},
        {"a bus name used as a firmware name",
         edited([](Json::Value& s) { s["firmware"]["mouse-receiver"] = s["firmware"]["mouse"]; }),
         "firmware \"mouse-receiver\": that is the name of the USB device"},
        {"an empty firmware name",
         edited([](Json::Value& s) { s["firmware"][""] = s["firmware"]["mouse"]; }), "empty name"},
    };
}

// Each damaged file meets a simulator with changed memory and an added mouse-7. The load must fail
// with the expected fragment and the file's path in the error, leave the state text unchanged, and
// also fail without an error string.
TEST_F(SimulatorStateTest, DamagedFilesAreRefusedAndChangeNothing) {
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "state.json";
        writeText(file, c.text);
        Simulator sim(bus);
        changeEverything(sim);
        ASSERT_TRUE(sim.add("mouse", "mouse-7"));
        const std::string before = textOf(sim.state());
        std::string error;
        EXPECT_FALSE(sim.loadState(file, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_EQ(textOf(sim.state()), before);
        EXPECT_FALSE(sim.loadState(file, nullptr)) << "no error text wanted";
    }
}

// The firmware that fits is not taken when another in the same file does not.
TEST_F(SimulatorStateTest, OneFirmwareThatDoesNotFitRefusesTheWholeFile) {
    // The mouse's change fits but the pad's one-byte settings region does not. The load must be
    // all or nothing: the mouse keeps a fresh simulator's power byte 80, not 11.
    Simulator source(bus);
    ASSERT_TRUE(source.firmware("mouse")->write(Region::Power, 0, Bytes{11}));
    Json::Value state = source.state();
    state["firmware"]["pad"]["regions"]["settings"] = "00";
    Simulator sim(std::make_shared<test::FakeBus>());
    const std::string before = textOf(sim.state());
    std::string error;
    EXPECT_FALSE(sim.restoreState(state, &error));
    EXPECT_NE(error.find("firmware \"pad\""), std::string::npos) << error;
    EXPECT_EQ(textOf(sim.state()), before);
    EXPECT_EQ(sim.firmware("mouse")->read(Region::Power, 0, 1), Bytes{80});
}

TEST_F(SimulatorStateTest, OversizedFilesAndFoldersAreRefused) {
    Simulator sim(bus);
    const std::string before = textOf(sim.state());
    const fs::path big = dir / "big.json";
    writeText(big, "{");
    // The file grows with zero bytes to one byte past the limit. Its contents would not parse
    // either, but the error must be the size one.
    fs::resize_file(big, Simulator::kMaxStateFileSize + 1);
    std::string error;
    EXPECT_FALSE(sim.loadState(big, &error));
    EXPECT_NE(error.find("larger than 16 MiB"), std::string::npos) << error;

    // A folder path is refused with an error that says so.
    EXPECT_FALSE(sim.loadState(dir, &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_EQ(textOf(sim.state()), before);
}

TEST_F(SimulatorStateTest, FileFromAnotherConfigurationBringsItsConfigurationBack) {
    const fs::path file = dir / "state.json";
    FirmwareConfig small = MouseFirmware::defaultConfig();
    small.profileCount = 2;
    // With two profiles and three macro units, the mouse's macro region is 3 × 128 = 384 bytes and
    // its key table 2 × 512 = 1024 bytes, as checked after the reload.
    small.info.setMacroUnits(3);
    small.info.setFirmwareVersion(0x0207);
    FirmwareConfig big = KeyboardFirmware::defaultConfig();
    big.profileCount = 8;
    {
        Simulator first(bus);
        ASSERT_TRUE(first.configure("mouse", small));
        ASSERT_TRUE(first.configure("keyboard", big));
        ASSERT_TRUE(
            first.firmware("keyboard")->write(Region::KeyTable, 7 * 512, Bytes{0xA0, 1, 2}));
        ASSERT_TRUE(first.saveState(file));
    }
    Simulator second(bus);
    std::string error;
    ASSERT_TRUE(second.loadState(file, &error)) << error;
    EXPECT_EQ(second.config("mouse"), small);
    EXPECT_EQ(second.firmware("mouse")->regionSize(Region::Macro), 3u * 128);
    EXPECT_EQ(second.firmware("mouse")->regionSize(Region::KeyTable), 2u * 512);
    EXPECT_EQ(second.config("keyboard"), big);
    EXPECT_EQ(second.firmware("keyboard")->read(Region::KeyTable, 7 * 512, 3), (Bytes{0xA0, 1, 2}));

    ASSERT_TRUE(second.plug("mouse"));
    // The configured firmware version 0x0207 reaches the USB device's version number.
    EXPECT_EQ(bus->device("mouse")->versionNumber(), 0x0207);
    // An 8-byte macro write at 380 runs 4 bytes past the 384-byte region and is answered with 0xFE
    // at byte 7.
    const auto tooFar = exchange(*bus, "mouse", command(0x15, 8, 3 * 128 - 4, test::pattern(8, 1)));
    ASSERT_TRUE(tooFar);
    EXPECT_EQ((*tooFar)[7], 0xFE) << "the saved macro size holds";

    // A file whose configuration says one thing and whose memory another.
    Json::Value state = second.state();
    // The configuration now claims four profiles while the memory was saved for eight. The
    // keyboard's settings region holds 201 bytes where four profiles need 101, so the load fails
    // and keeps the default configuration.
    state["firmware"]["keyboard"]["configuration"]["profileCount"] = 4;
    Simulator third(std::make_shared<test::FakeBus>());
    EXPECT_FALSE(third.restoreState(state, &error));
    EXPECT_NE(error.find("firmware \"keyboard\": its region \"settings\" holds 201 bytes where its "
                         "configuration needs 101"),
              std::string::npos)
        << error;
    EXPECT_EQ(third.config("keyboard"), KeyboardFirmware::defaultConfig());
}

TEST_F(SimulatorStateTest, FirmwareOfAnotherKindUnderTheSameNameIsRefused) {
    const fs::path file = dir / "state.json";
    {
        Simulator first(bus);
        // The file will name desk-2 as a mouse.
        ASSERT_TRUE(first.add("mouse", "desk-2"));
        ASSERT_TRUE(first.saveState(file));
    }
    Simulator second(bus);
    ASSERT_TRUE(second.add("pad", "desk-2"));
    std::string error;
    // A simulator that already has a pad under that name refuses the file.
    EXPECT_FALSE(second.loadState(file, &error));
    EXPECT_NE(error.find("firmware \"desk-2\": it is a mouse in the file but a pad here"),
              std::string::npos)
        << error;

    Simulator third(bus);
    // A fresh simulator takes desk-2 from the file as a mouse, so the name is then taken by a
    // mouse.
    ASSERT_TRUE(third.loadState(file, &error)) << error;
    EXPECT_FALSE(third.add("pad", "desk-2")) << "the loaded firmware is a mouse";
    EXPECT_TRUE(third.plug("mouse", "desk-2"));
}

TEST_F(SimulatorStateTest, LoadingWaitsForItsDevicesToBeUnplugged) {
    Simulator source(bus);
    ASSERT_TRUE(source.firmware("keyboard")->write(Region::Power, 0, Bytes{12}));
    const Json::Value state = source.state();

    auto otherBus = std::make_shared<test::FakeBus>();
    Simulator sim(otherBus);
    // While the keyboard's USB device is plugged in, its memory cannot be replaced; the load fails
    // and the power byte stays 100.
    ASSERT_TRUE(sim.plug("keyboard-receiver"));
    std::string error;
    EXPECT_FALSE(sim.restoreState(state, &error));
    EXPECT_NE(
        error.find("firmware \"keyboard\": its USB device \"keyboard-receiver\" is plugged in"),
        std::string::npos)
        << error;
    EXPECT_EQ(sim.firmware("keyboard")->read(Region::Power, 0, 1), Bytes{100});
    ASSERT_TRUE(sim.unplug("keyboard-receiver"));
    // A plugged device whose firmware the file does not name does not block loading.
    ASSERT_TRUE(sim.plug("mouse")) << "a device of a firmware the file does not name";
    Json::Value keyboardOnly = state;
    keyboardOnly["firmware"] = Json::objectValue;
    keyboardOnly["firmware"]["keyboard"] = state["firmware"]["keyboard"];
    // With only the keyboard in the file and its device unplugged, the load takes its power byte
    // 12.
    ASSERT_TRUE(sim.restoreState(keyboardOnly, &error)) << error;
    EXPECT_EQ(sim.firmware("keyboard")->read(Region::Power, 0, 1), Bytes{12});
}

}  // namespace
}  // namespace korvane::sim
