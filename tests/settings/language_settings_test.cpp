// The language list, the user's choice and the first start's locale rule.

#include "settings/language_settings.h"

#include <gtest/gtest.h>

#include "platform/files/atomic_file.h"
#include "tests/files/temp_folder.h"

namespace korvane::settings {
namespace {

using korvane::testing::TempFolder;

const std::vector<LanguageEntry> kList = {{2052, "cn", "lan_cn.json", "language_chinese_text"},
                                          {1033, "en", "lan_en.json", "language_english_text"},
                                          {1041, "jp", "lan_jp.json", "language_japanese_text"}};

// The shipped Language list under DefaultData must hold exactly two entries, cn first and en
// second. Each entry's file must exist in the skin folder, so a list naming a file the skin lacks
// fails here.
TEST(LanguageList, TheShippedListHasChineseFirstAndEnglish) {
    const auto list = ReadLanguageList(std::filesystem::path(KORVANE_SOURCE_ROOT) / "DefaultData");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "cn");
    EXPECT_EQ(list[1].name, "en");
    for (const auto& e : list) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KORVANE_SOURCE_ROOT) / "skin" / e.file)) << e.file;
    }
}

// Each text is written as Language.config and read back. Broken JSON, a Language that is not an
// array and a top-level array all give an empty list. In the last case the bare 7 is dropped,
// while both objects are kept even with a wrong-typed or missing name, which is why each name must
// be empty or "en".
TEST(LanguageList, DamagedOrOddFilesGiveWhatCanBeRead) {
    TempFolder folder;
    struct Case {
        const char* text;
        size_t entries;
    };
    for (const Case& c : {Case{"", 0}, Case{"{\"Language\": 3}", 0}, Case{"[1, 2]", 0}, Case{"{\"Language\": [", 0},
                          Case{R"({"Language": [7, {"Language_ID": "x", "Language_name": 5}, {"Language_ID": 1033}]})", 2}}) {
        ASSERT_TRUE(files::writeFileAtomically(folder.path() / "Language.config", c.text));
        const auto list = ReadLanguageList(folder.path());
        EXPECT_EQ(list.size(), c.entries) << c.text;
        for (const auto& e : list) EXPECT_TRUE(e.name.empty() || e.name == "en");
    }
    // An index past the end gives a default entry with an empty file and id 0 instead of failing,
    // both for an empty list and for index 5 of a three-entry list.
    EXPECT_TRUE(LanguageAt({}, 0).file.empty());
    EXPECT_EQ(LanguageAt(kList, 5).id, 0);
}

TEST(LanguageSetting, TheChoiceSurvivesAndDecidesTheStartLanguage) {
    TempFolder folder;
    // The folders above the file do not exist yet, so the Save calls below only succeed if saving
    // creates them.
    const LanguageSettingFile setting(folder.path() / "config" / "korvane" / "language.json");
    // First start: the locale decides.
    struct Case {
        const char* locale;
        int index;
    };
    // Both zh locales give index 0, the cn entry. Every other locale, including C.UTF-8 and an
    // empty one, gives index 1, the en entry.
    for (const Case& c : {Case{"zh_CN.UTF-8", 0}, Case{"zh_TW", 0}, Case{"en_GB.UTF-8", 1}, Case{"de_DE", 1},
                          Case{"C.UTF-8", 1}, Case{"", 1}}) {
        EXPECT_EQ(ReadLanguageSetting(kList, setting, c.locale), c.index) << c.locale;
    }
    // A stored choice wins over the locale, also across a new reader of the file.
    ASSERT_TRUE(setting.Save(1041));
    // A new LanguageSettingFile on the same path reads 1041, so the choice lives in the file, not
    // in the object that saved it.
    EXPECT_EQ(LanguageSettingFile(setting.path()).Read(), 1041);
    // 1041 is the third entry of kList, so index 2, even under a Chinese locale.
    EXPECT_EQ(ReadLanguageSetting(kList, setting, "zh_CN.UTF-8"), 2);
    // An id the list does not know starts with the first language.
    ASSERT_TRUE(setting.Save(9999));
    // 9999 matches no entry, so the result is index 0, not the en index 1 that the en_US locale
    // would give.
    EXPECT_EQ(ReadLanguageSetting(kList, setting, "en_US"), 0);
}

TEST(LanguageSetting, ADamagedFileIsNoChoiceAndIsReplacedOnSave) {
    TempFolder folder;
    const LanguageSettingFile setting(folder.path() / "language.json");
    // The JSON object is never closed.
    ASSERT_TRUE(files::writeFileAtomically(setting.path(), "{\"LANGUAGE\": \"cn\""));
    EXPECT_FALSE(setting.Read().has_value());
    // With no readable choice, the zh_CN locale decides.
    EXPECT_EQ(ReadLanguageSetting(kList, setting, "zh_CN"), 0);
    ASSERT_TRUE(setting.Save(1033));
    EXPECT_EQ(setting.Read(), 1033);
}

// FontFaceForSwitch returns the face to build, or nullopt to keep the current fonts. A -1 source
// means no language was shown yet.
TEST(LanguageFonts, FacesChangeOnlyWhereALanguageHasItsOwn) {
    struct Case {
        int from;
        int to;
        std::optional<std::string> face;
    };
    const Case cases[] = {
        {-1, 1, "Verdana Unicode MS"},   // the first language always builds the fonts
        {-1, 0, "汉仪菱心体简"},
        {1, 0, "汉仪菱心体简"},
        {0, 1, "Verdana Unicode MS"},    // leaving a language with a face of its own
        {2, 3, "Verdana Unicode MS"},
        {15, 4, "Verdana Unicode MS"},
        {1, 3, std::nullopt},           // between two without: the fonts stay
        {3, 15, "Noto Sans Thai"},
        {5, 2, "Noto Sans CJK TC Regular"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontFaceForSwitch(c.from, c.to), c.face) << c.from << " -> " << c.to;
    }
}

}  // namespace
}  // namespace korvane::settings
