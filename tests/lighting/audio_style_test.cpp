// The music styles in AudioFile.json: the default copied when the user's copy has none, the
// record read and written with exactly its keys, the colour sent to the analysis.

#include "lighting/audio_style.h"

#include <gtest/gtest.h>

#include "platform/files/atomic_file.h"
#include "platform/files/json_document.h"
#include "tests/files/temp_folder.h"

namespace korvane::lighting {
namespace {

using korvane::testing::TempFolder;

// Both AudioFile objects in this file read their shipped defaults from this folder, which is found
// from the source root given at build time, so the tests run against the real default
// AudioFile.json.
const std::filesystem::path kDefaults = std::filesystem::path(KORVANE_SOURCE_ROOT) / "DefaultData";

TEST(AudioFile, TheDefaultIsCopiedWhenTheUsersCopyHasNoDevice) {
    // There are three user copies with no usable "Device". The empty string writes no file at all,
    // the second is text that cannot be parsed, and the third is a valid object holding only
    // another member. Each of them must end with the default's record.
    for (const char* users : {"", "{damaged", R"({"Other": 1})"}) {
        TempFolder home;
        if (*users != '\0') ASSERT_TRUE(files::writeFileAtomically(home.path() / "AudioFile.json", users));
        // The home folder is new for each case, so nothing from an earlier case can be read.
        AudioFile file(home.path(), kDefaults);
        file.Load();
        const AudioStyleRecord r = file.ReadStyle();
        // Both values come from the shipped default, not from the user copy.
        EXPECT_EQ(r.name[0], "第一组") << users;
        EXPECT_EQ(r.colour[1], (std::array<std::uint8_t, 3>{9, 4, 0})) << users;
        // Load writes the default's "Device" into the user's file on disk, not only into memory.
        EXPECT_FALSE(files::ReadJsonDocument(home.path() / "AudioFile.json")["Device"].isNull()) << users;
    }
}

TEST(AudioFile, ARecordRoundTripsAndOtherMembersSurvive) {
    TempFolder home;
    // The user copy holds an unknown key inside AudioLightInfo, plus the members "Keep" and "Top"
    // outside it, to see which of them a write keeps.
    ASSERT_TRUE(files::writeFileAtomically(home.path() / "AudioFile.json",
                                           R"({"Device": {"AudioLightInfo": {"nAudioStyle": 1, "extra": 5}, "Keep": 2}, "Top": 3})"));
    AudioFile file(home.path(), kDefaults);
    file.Load();
    AudioStyleRecord r;
    r.style = 2;
    r.name = {"Rock", "爵士", "", "Pop"};
    r.colour = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 0}}};
    file.WriteStyle(r);
    ASSERT_TRUE(file.Save());
    // A second AudioFile reads the saved file from scratch, so equality proves the record went
    // through disk.
    AudioFile again(home.path(), kDefaults);
    again.Load();
    EXPECT_EQ(again.ReadStyle(), r);
    const Json::Value saved = files::ReadJsonDocument(home.path() / "AudioFile.json");
    EXPECT_EQ(saved["Top"].asInt(), 3);
    EXPECT_EQ(saved["Device"]["Keep"].asInt(), 2);
    EXPECT_FALSE(saved["Device"]["AudioLightInfo"].isMember("extra"));  // exactly the record's keys
    // Writing replaces the whole AudioLightInfo object: only the record's 17 keys stay, and "Keep"
    // and "Top" outside it stay too.
    EXPECT_EQ(saved["Device"]["AudioLightInfo"].size(), 17u);
}

TEST(AudioFile, ResetAndAnUnreadableDefault) {
    TempFolder home;
    AudioFile file(home.path(), kDefaults);
    file.Load();
    AudioStyleRecord r = file.ReadStyle();
    r.style = 3;
    file.WriteStyle(r);
    file.Save();
    // Reset needs no Save afterwards: the default's style 0 is back both in memory and in the
    // file.
    file.Reset();
    EXPECT_EQ(file.ReadStyle().style, 0);
    EXPECT_EQ(files::ReadJsonDocument(home.path() / "AudioFile.json")["Device"]["AudioLightInfo"]["nAudioStyle"].asInt(), 0);
    // Without any default: zeros and empty names.
    TempFolder empty;
    // The defaults path does not exist, so Load has nothing to copy.
    AudioFile none(empty.path(), empty.path() / "missing");
    none.Load();
    // The result equals a value-initialised record.
    EXPECT_EQ(none.ReadStyle(), AudioStyleRecord{});
}

// Only colour[style] is sent. Style 2's all-black entry goes out as {0, 1, 0}, while style 1's {3,
// 7, 9} goes out unchanged.
TEST(AudioStyle, TheColourSentGivesGreenAtLeastOne) {
    AudioStyleRecord r;
    r.colour[2] = {0, 0, 0};
    r.colour[1] = {3, 7, 9};
    r.style = 2;
    EXPECT_EQ(StyleColourToSend(r), (std::array<int, 3>{0, 1, 0}));
    r.style = 1;
    EXPECT_EQ(StyleColourToSend(r), (std::array<int, 3>{3, 7, 9}));
    EXPECT_EQ(DefaultStyleName(3), "第四组");
    // Index 4 is past the four default names, so the result is an empty string.
    EXPECT_EQ(DefaultStyleName(4), "");
}

}  // namespace
}  // namespace korvane::lighting
