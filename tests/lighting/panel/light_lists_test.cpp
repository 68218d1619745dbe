// The mode lists: reading "default_light.json" and the custom-effect index, the shipped file
// and its texts, and the device base's LoadLightLists.
#include "lighting/light_list_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files/json_document.h"
#include "tests/files/temp_folder.h"
#include "ui/language.h"

namespace korvane::lighting {
namespace {

// Shipped files are found under KORVANE_SOURCE_DIR, or under the working folder when it is unset.
std::filesystem::path sourceFolder() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".");
}

// Row i of each list belongs to device index i: device 0 has two modes and two areas, device 1 one
// mode and a null area row. Visible is read as a boolean, so 1 counts as true.
const char* const kTwoDevices = R"({
  "DefaultLightName": [
    [ {"LightName": "k0", "visible": false, "value": 0}, {"LightName": "k1", "visible": 1, "value": 17} ],
    [ {"LightName": "m0", "visible": true, "value": 3} ]
  ],
  "AreaLightName": [ [ {"LightName": "all"}, {"LightName": "keys"} ], null ]
})";

// Every list holds one distinct old value, so a test can see which lists a call replaced and which
// it kept.
LightLists filled() {
    return LightLists{{"old"}, {true}, {9}, {"old area"}, {"old effect"}};
}

// The default-light document has no custom-effect names, so they stay; an index without a row,
// here 2, -1 or 1000, leaves every list as it was.
TEST(LightListFiles, RowsReplaceTheirListsAndMissingRowsKeepThem) {
    const Json::Value doc = files::ParseJsonDocument(kTwoDevices);
    LightLists lists = filled();
    applyDefaultLightDocument(doc, 0, lists);
    EXPECT_EQ(lists.modeNames, (std::vector<std::string>{"k0", "k1"}));
    EXPECT_EQ(lists.modeVisible, (std::vector<bool>{false, true}));
    EXPECT_EQ(lists.modeCodes, (std::vector<int>{0, 17}));
    EXPECT_EQ(lists.areaNames, (std::vector<std::string>{"all", "keys"}));
    EXPECT_EQ(lists.customEffectNames, filled().customEffectNames);

    lists = filled();
    applyDefaultLightDocument(doc, 1, lists);  // modes, but a null area row
    EXPECT_EQ(lists.modeNames, (std::vector<std::string>{"m0"}));
    EXPECT_EQ(lists.areaNames, filled().areaNames);

    for (int index : {2, -1, 1000}) {
        lists = filled();
        applyDefaultLightDocument(doc, index, lists);
        EXPECT_EQ(lists, filled()) << index;
    }
}

// Lists of the wrong type, a row that is not an array, a top-level array or null change nothing.
// Inside a row each entry still gives one slot: a name that is not text reads as "", a visible
// that is not a boolean reads false, 4.9 reads 4, and 4294967297, which is 2^32 + 1, reads 1.
TEST(LightListFiles, StrangeContentGivesEmptyValuesNotACrash) {
    const char* const texts[] = {
        R"({"DefaultLightName": "nope", "AreaLightName": {"0": 1}})",
        R"({"DefaultLightName": [ {"LightName": "x"} ]})",  // row 0 is not an array
        R"([1, 2, 3])",
        R"(null)",
    };
    for (const char* text : texts) {
        LightLists lists = filled();
        applyDefaultLightDocument(files::ParseJsonDocument(text), 0, lists);
        EXPECT_EQ(lists, filled()) << text;
    }
    LightLists lists = filled();
    applyDefaultLightDocument(
        files::ParseJsonDocument(R"({"DefaultLightName": [[ 5, {"LightName": 7,
        "visible": "yes", "value": 4.9}, {"value": 4294967297} ]]})"),
        0, lists);
    EXPECT_EQ(lists.modeNames, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(lists.modeVisible, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(lists.modeCodes, (std::vector<int>{0, 4, 1}));
}

// Custom names come from the config's LightInfo row for the index, one per entry, with "" where
// LightName is missing.
TEST(LightListFiles, CustomEffectNamesComeFromTheIndexFile) {
    korvane::testing::TempFolder folder;
    korvane::testing::writeText(folder / "default_light.json", kTwoDevices);
    korvane::testing::writeText(
        folder / "brenta_light.config",
        R"({"LightInfo": [[{"LightName": "Aurora", "Guid": "g1"}, {"Guid": "g2"}]]})");
    LightLists lists;
    readLightListFiles(folder / "default_light.json", folder / "brenta_light.config", 0, lists);
    EXPECT_EQ(lists.modeNames.size(), 2u);
    EXPECT_EQ(lists.customEffectNames, (std::vector<std::string>{"Aurora", ""}));

    // Missing and damaged files leave what was there.
    korvane::testing::writeText(folder / "broken.json", "{\"DefaultLightName\": [[");
    // A damaged default file and a missing config leave the lists exactly as before.
    const LightLists before = lists;
    readLightListFiles(folder / "broken.json", folder / "missing.config", 0, lists);
    EXPECT_EQ(lists, before);
}

// Device indexes 0 to 3 of the shipped file have 31, 10, 9 and 9 modes, each mode's code equals
// its position, and every mode and area name is a key in both the English and the Chinese language
// files.
TEST(ShippedLightLists, EveryDeviceHasItsModesCodedByIndexWithTextsInBothLanguages) {
    const Json::Value doc =
        files::ReadJsonDocument(sourceFolder() / "DefaultData" / kDefaultLightFileName);
    ASSERT_FALSE(doc.isNull());
    ui::Language english, chinese;
    ASSERT_TRUE(english.load(ui::Language::fileFor(sourceFolder() / "skin", "en")));
    ASSERT_TRUE(chinese.load(ui::Language::fileFor(sourceFolder() / "skin", "cn")));
    const std::size_t counts[] = {31, 10, 9, 9};
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        LightLists lists;
        applyDefaultLightDocument(doc, index, lists);
        ASSERT_EQ(lists.modeNames.size(), counts[index]);
        for (std::size_t i = 0; i < lists.modeCodes.size(); ++i) {
            EXPECT_EQ(lists.modeCodes[i], static_cast<int>(i));
        }
        EXPECT_FALSE(lists.areaNames.empty());
        std::vector<std::string> keys = lists.modeNames;
        keys.insert(keys.end(), lists.areaNames.begin(), lists.areaNames.end());
        for (const std::string& key : keys) {
            EXPECT_TRUE(english.contains(key)) << key;
            EXPECT_TRUE(chinese.contains(key)) << key;
        }
    }
}

}  // namespace
}  // namespace korvane::lighting
