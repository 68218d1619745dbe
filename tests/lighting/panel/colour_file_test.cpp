// The colour file: seeded from the default copy, damaged files kept aside, members the dialog
// does not know kept through its writes.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/lighting/panel/palette_test_support.h"

namespace korvane::lighting::palette {
namespace {

// Collects the files kept aside from damage. rfind with position 0 matches only at the start, so
// this is a prefix test for the colour file's name followed by ".damaged-".
std::vector<std::filesystem::path> damagedCopies(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename().string().rfind(std::string(kColourFileName) + ".damaged-", 0) == 0) {
            found.push_back(e.path());
        }
    }
    return found;
}

// colourText writes eight zero-padded upper-case hex digits. parseColourText also accepts lower
// case and a 0x prefix, stops at the first character that is not hex ("12G4" gives 0x12), and
// gives 0 for empty text.
TEST(ColourText, EightUpperCaseDigitsBothWays) {
    EXPECT_EQ(colourText(0xFF00FF00), "FF00FF00");
    EXPECT_EQ(colourText(0x0000000A), "0000000A");
    EXPECT_EQ(parseColourText("FF00FF00"), 0xFF00FF00u);
    EXPECT_EQ(parseColourText("ff0a0b0c"), 0xFF0A0B0Cu);
    EXPECT_EQ(parseColourText("0xFF102030"), 0xFF102030u);
    EXPECT_EQ(parseColourText("12G4"), 0x12u);  // reading stops at the first non-digit
    EXPECT_EQ(parseColourText(""), 0u);
}

// There are three kinds of damage: an unfinished object, valid JSON that is not an object, and an
// empty file. Each must be moved aside once, with its bytes unchanged, and the default must take
// its place.
TEST(ColourFile, ADamagedFileIsKeptAsideAndReplacedByTheDefault) {
    struct Case {
        const char* what;
        const char* content;
    };
    for (const Case& c : {Case{"broken text", "{ \"coloroptioninfo\": "},
                          Case{"not an object", "[1, 2, 3]"}, Case{"empty", ""}}) {
        SCOPED_TRACE(c.what);
        PaletteRig rig;
        std::filesystem::create_directories(rig.user);
        { std::ofstream(rig.userFile()) << c.content; }
        rig.open(0xFF000000);
        EXPECT_EQ(rig.document(), files::ReadJsonDocument(rig.defaults / kColourFileName));
        const auto aside = damagedCopies(rig.user);
        // There is exactly one copy, because each case has its own rig and folder.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(korvane::testing::readText(aside[0]), c.content);
    }
}

// With the default removed before opening, the document becomes an empty object instead of
// failing.
TEST(ColourFile, AMissingDefaultGivesAnEmptyDocument) {
    PaletteRig rig;
    std::filesystem::remove(rig.defaults / kColourFileName);
    rig.open(0xFF000000);
    EXPECT_TRUE(rig.document().isObject());
    EXPECT_TRUE(rig.document().empty());
    // The first save still makes a complete list of slots.
    rig.slot(0).click();
    rig.pick(0xFF203040);
    EXPECT_EQ(rig.collected(0)["color"].asString(), "FF203040");
    EXPECT_EQ(rig.document()[key::kRoot][key::kCollected].size(), static_cast<Json::ArrayIndex>(kCollectedCount));
    // An empty document is not treated as damage, so nothing is kept aside.
    EXPECT_TRUE(damagedCopies(rig.user).empty());
}

TEST(ColourFile, OtherMembersSurviveEveryWrite) {
    PaletteRig rig;
    Json::Value doc = files::ReadJsonDocument(rig.defaults / kColourFileName);
    // Unknown members are added at three depths: the top level, inside the root object, and inside
    // one slot.
    doc["Other"]["kept"] = "yes";
    doc[key::kRoot]["SomethingElse"] = 7;
    doc[key::kRoot][key::kCollected][1]["Extra"] = "also";
    std::filesystem::create_directories(rig.user);
    ASSERT_TRUE(files::WriteJsonDocument(rig.userFile(), doc));

    rig.open(0xFF000000);
    rig.slot(1).click();
    rig.preset(3).click();  // writes the presets, then the slot
    const Json::Value after = rig.document();
    EXPECT_EQ(after["Other"]["kept"].asString(), "yes");
    EXPECT_EQ(after[key::kRoot]["SomethingElse"].asInt(), 7);
    EXPECT_EQ(after[key::kRoot][key::kCollected][1]["Extra"].asString(), "also");
    // Slot 1 was filled by the preset's colour and marked "1", and its "Extra" member is still
    // there beside the new values.
    EXPECT_EQ(after[key::kRoot][key::kCollected][1]["UserData"].asString(), "1");
    EXPECT_EQ(after[key::kRoot][key::kPresetChoice].asInt(), 3);
    EXPECT_TRUE(damagedCopies(rig.user).empty());
}

// The file is damaged after opening, so the damage is only met when the pick saves. It is kept
// aside, and the slot is still written.
TEST(ColourFile, ADamagedFileMetWhenSavingIsKeptAsideToo) {
    PaletteRig rig;
    rig.open(0xFF000000);
    { std::ofstream(rig.userFile()) << "not json"; }
    rig.slot(4).click();
    rig.pick(0xFF556677);
    EXPECT_EQ(rig.collected(4)["color"].asString(), "FF556677");
    const auto aside = damagedCopies(rig.user);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(korvane::testing::readText(aside[0]), "not json");
}

TEST(ColourFile, TheShippedDefaultHasEveryPresetAndSlot) {
    // This reads the shipped default straight from the source tree, not the rig's copy.
    const Json::Value doc = files::ReadJsonDocument(sourceRoot() / "DefaultData" / kColourFileName);
    const Json::Value& info = doc[key::kRoot];
    ASSERT_TRUE(info.isObject());
    ASSERT_EQ(info[key::kPresets].size(), static_cast<Json::ArrayIndex>(kPresetCount));
    ASSERT_EQ(info[key::kCollected].size(), static_cast<Json::ArrayIndex>(kCollectedCount));
    // The presets on screen come from the skin; the copy in the file says the same.
    auto root = paletteFromSkin();
    for (int i = 0; i < kPresetCount; ++i) {
        const std::string name = "color_option_" + std::to_string(i);
        // Each preset in the file must match its skin control's background colour in colourText
        // form.
        EXPECT_EQ(info[key::kPresets][i]["color"].asString(), colourText(root->find(name)->backgroundColour())) << i;
    }
    for (int i = 0; i < kCollectedCount; ++i) {
        // No slot in the shipped default is marked filled.
        EXPECT_NE(info[key::kCollected][i]["UserData"].asString(), "1") << i;
    }
}

}  // namespace
}  // namespace korvane::lighting::palette
