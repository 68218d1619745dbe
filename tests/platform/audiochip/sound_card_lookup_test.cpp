/*
 * Checks FindUsbSoundCard and AlsaMixer against a fake card tree under a temporary folder, built
 * by the fixture's card helper. A card matches when its usbid file holds the two ids in hex, in
 * upper or lower case, with or without a trailing newline. When several cards match, the lowest
 * card number wins. The card's id comes from its id file, and the names of its PCM folders show
 * whether it can play or capture.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audiochip/alsa_mixer.h"
#include "tests/files/temp_folder.h"

namespace korvane::audiochip {
namespace {

namespace fs = std::filesystem;
using korvane::testing::TempFolder;
using korvane::testing::writeText;

class SoundCardLookup : public ::testing::Test {
  protected:
    // cardN with an optional usbid and PCM entries such as "pcm0p", "pcm0c".
    void card(int n, const char* usbid, std::initializer_list<const char*> pcms,
              const char* id = "") {
        // One folder per card. A null usbid leaves that file out, as for a built-in card, while
        // the id file is always written with a trailing newline that the lookup drops.
        const fs::path dir = root.path() / ("card" + std::to_string(n));
        fs::create_directories(dir);
        if (usbid != nullptr) {
            writeText(dir / "usbid", usbid);
        }
        writeText(dir / "id", std::string(id) + "\n");
        for (const char* pcm : pcms) {
            fs::create_directories(dir / pcm);
        }
    }

    TempFolder root;
};

TEST_F(SoundCardLookup, FindsTheCardWithTheUsbIds) {
    card(0, nullptr, {"pcm0p", "pcm0c"}, "PCH");  // built-in: no usbid
    card(1, "046d:0a44\n", {"pcm0p"});
    card(2, "0c76:1630\n", {"pcm0p", "pcm0c"}, "Headset");
    // A "cards" file and a symlink named after the card id sit beside the card folders, and the
    // lookup still reports card 2.
    writeText(root / "cards", " 0 [PCH ]: HDA-Intel\n");
    fs::create_directory_symlink(root / "card2", root / "Headset");

    auto found = FindUsbSoundCard(0x0C76, 0x1630, root.path());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->index, 2);
    EXPECT_EQ(found->id, "Headset");
    EXPECT_TRUE(found->canPlay);
    EXPECT_TRUE(found->canCapture);
}

TEST_F(SoundCardLookup, ReadsUpperCaseHexAndCaptureOnlyCards) {
    card(3, "0C76:1630", {"pcm0c"});
    auto found = FindUsbSoundCard(0x0C76, 0x1630, root.path());
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(found->canPlay);
    EXPECT_TRUE(found->canCapture);
}

// Card numbers compare as numbers: 2 wins over 7 and 10, although "10" would sort first as text.
TEST_F(SoundCardLookup, TakesTheLowestNumberWhenTwoMatch) {
    card(10, "0c76:1630\n", {"pcm0p"});
    card(2, "0c76:1630\n", {"pcm0p"});
    card(7, "0c76:1630\n", {"pcm0p"});
    auto found = FindUsbSoundCard(0x0C76, 0x1630, root.path());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->index, 2);
}

// Swapped ids, text that is not an id, and a root that does not exist all give nothing.
TEST_F(SoundCardLookup, NothingWhenNoCardMatches) {
    card(0, "0c76:1631\n", {"pcm0p"});
    card(1, "garbage", {"pcm0p"});
    card(2, "1630:0c76\n", {"pcm0p"});
    EXPECT_FALSE(FindUsbSoundCard(0x0C76, 0x1630, root.path()).has_value());
    EXPECT_FALSE(FindUsbSoundCard(0x0C76, 0x1630, root.path() / "missing").has_value());
}

}  // namespace
}  // namespace korvane::audiochip

namespace korvane::audiochip {
namespace {

// The card is listed but its mixer cannot be opened (no such hw device): the ALSA mixer
// gives nothing and every element call fails instead of touching a null handle.
TEST_F(SoundCardLookup, AlsaMixerWithoutAnOpenableCardGivesNothing) {
    // The tree lists a matching card 31, but no real device stands behind it, so opening fails and
    // each mixer call afterwards fails or returns nothing.
    card(31, "0c76:1630\n", {"pcm0p", "pcm0c"});
    AlsaMixer mixer(root.path());
    EXPECT_FALSE(mixer.openUsbCard(0x0C76, 0x1630).has_value());
    EXPECT_FALSE(mixer.getSwitch("Mic", MixerDirection::Capture).has_value());
    EXPECT_FALSE(mixer.setVolume("Mic", MixerDirection::Capture, 3));
    EXPECT_FALSE(mixer.getVolumeRange("Mic", MixerDirection::Playback).has_value());

    AlsaMixer nothing(root.path() / "missing");
    EXPECT_FALSE(nothing.openUsbCard(0x0C76, 0x1630).has_value());
}

}  // namespace
}  // namespace korvane::audiochip
