// INI text as the private-profile functions treat it: values found without regard to case,
// set in place or added, and everything else in the file kept.

#include <gtest/gtest.h>

#include <string>

#include "platform/files/ini_text.h"
#include "tests/files/temp_folder.h"

namespace korvane::files {
namespace {

using korvane::testing::readText;
using korvane::testing::TempFolder;
using korvane::testing::writeText;

TEST(IniText, ReadsValuesOfTheirOwnSectionWithoutRegardToCase) {
    const std::string text =
        "; a comment\n"
        "[OTHER]\n"
        "FLAGS=7\n"
        "\n"
        "[ SkinImage ]\n"
        "  flags = 1 \n"
        "IMAGE=\"common/skin 2.png\"\r\n"
        "EMPTY=\n"
        "[LAST]\n"
        "IMAGE=no\n";
    EXPECT_EQ(iniValue(text, "SKINIMAGE", "FLAGS"), "1");
    EXPECT_EQ(iniValue(text, "skinimage", "Image"), "common/skin 2.png");
    EXPECT_EQ(iniValue(text, "SKINIMAGE", "EMPTY"), "");
    EXPECT_EQ(iniValue(text, "OTHER", "FLAGS"), "7");
    EXPECT_EQ(iniValue(text, "SKINIMAGE", "MISSING"), std::nullopt);
    EXPECT_EQ(iniValue(text, "NOSECTION", "FLAGS"), std::nullopt);
    EXPECT_EQ(iniValue("", "SKINIMAGE", "FLAGS"), std::nullopt);
}

TEST(IniText, SetsInPlaceAddsToTheSectionOrAddsTheSection) {
    // A new file: the section, then the keys in the order they were set.
    std::string text = withIniValue("", "SKINIMAGE", "FLAGS", "1");
    text = withIniValue(text, "SKINIMAGE", "IMAGE", "common/skin_1.png");
    EXPECT_EQ(text, "[SKINIMAGE]\nFLAGS=1\nIMAGE=common/skin_1.png\n");

    // In place, the key keeping its place and the other lines theirs.
    const std::string existing =
        "[WINDOW]\nX=10\n\n[skinimage]\nIMAGE=old.png\nFLAGS=0\n\n; kept\n[MORE]\nA=b";
    EXPECT_EQ(withIniValue(existing, "SKINIMAGE", "flags", "1"),
              "[WINDOW]\nX=10\n\n[skinimage]\nIMAGE=old.png\nflags=1\n\n; kept\n[MORE]\nA=b");
    // A new key goes after the section's last entry, before its blank lines and comments.
    EXPECT_EQ(withIniValue("[WINDOW]\nX=10\n\n[MORE]\nA=b", "WINDOW", "Y", "20"),
              "[WINDOW]\nX=10\nY=20\n\n[MORE]\nA=b");
    // A section at the end of a file without a final line break.
    EXPECT_EQ(withIniValue("[MORE]\nA=b", "MORE", "C", "d"), "[MORE]\nA=b\nC=d\n");
    EXPECT_EQ(withIniValue("[MORE]\nA=b", "SKINIMAGE", "FLAGS", "0"), "[MORE]\nA=b\n[SKINIMAGE]\nFLAGS=0\n");
    // Windows line ends stay Windows line ends.
    EXPECT_EQ(withIniValue("[A]\r\nK=1\r\n", "A", "K", "2"), "[A]\r\nK=2\r\n");
    EXPECT_EQ(withIniValue("[A]\r\nK=1\r\n", "B", "K", "2"), "[A]\r\nK=1\r\n[B]\r\nK=2\r\n");
}

TEST(IniText, WritesTheFileAtomicallyKeepingItsOtherContent) {
    TempFolder folder;
    const auto file = folder / "main.ini";
    ASSERT_TRUE(writeIniValues(file, "SKINIMAGE", {{"FLAGS", "1"}, {"IMAGE", "common/skin_3.png"}}));
    EXPECT_EQ(readText(file), "[SKINIMAGE]\nFLAGS=1\nIMAGE=common/skin_3.png\n");
    EXPECT_EQ(readIniValue(file, "SKINIMAGE", "IMAGE"), "common/skin_3.png");

    writeText(file, "[USER]\nNAME=me\n[SKINIMAGE]\nIMAGE=a.png\nFLAGS=1\nEXTRA=yes\n");
    ASSERT_TRUE(writeIniValues(file, "SKINIMAGE", {{"FLAGS", "0"}, {"IMAGE", "common/background.png"}}));
    EXPECT_EQ(readText(file), "[USER]\nNAME=me\n[SKINIMAGE]\nIMAGE=common/background.png\nFLAGS=0\nEXTRA=yes\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"main.ini"}) << "no temporary file left";

    // Line breaks would make other keys of a value: refused, the file as it was.
    EXPECT_FALSE(writeIniValues(file, "SKINIMAGE", {{"IMAGE", "a\n[EVIL]\nX=1"}}));
    EXPECT_EQ(readIniValue(file, "SKINIMAGE", "IMAGE"), "common/background.png");
    EXPECT_EQ(readIniValue(folder / "missing.ini", "SKINIMAGE", "IMAGE"), std::nullopt);
}

TEST(IniText, AFileTooLargeToReadIsNotReplaced) {
    TempFolder folder;
    const auto file = folder / "main.ini";
    const std::string big = "[USER]\nNAME=" + std::string(kMaxIniFileSize, 'x') + "\n";
    writeText(file, big);
    EXPECT_EQ(readIniValue(file, "USER", "NAME"), std::nullopt);
    EXPECT_FALSE(writeIniValues(file, "SKINIMAGE", {{"FLAGS", "1"}}));
    EXPECT_EQ(readText(file), big);
}

TEST(IniText, AFolderInThePlaceOfTheFileIsNotReplaced) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "main.ini");
    EXPECT_FALSE(writeIniValues(folder / "main.ini", "SKINIMAGE", {{"FLAGS", "1"}}));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "main.ini"));
}

}  // namespace
}  // namespace korvane::files
