// Every language key the program's code asks for has an English and a Chinese text. (The skin's
// own keys and the two files against each other are checked with the skin.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ui/language.h"

namespace korvane {
namespace {

const std::filesystem::path kRoot = KORVANE_SOURCE_ROOT;

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keys named in code where a text is looked up by key.
std::set<std::string> keysUsedInCode() {
    static const std::regex kUses[] = {
        std::regex(R"re(language(?:_|\(\))?\.text\(\s*"([A-Za-z0-9_.]+)"\s*\))re"),
        std::regex(R"re(setTextKey\([^,;]+,\s*"[^"]*"\s*,\s*"([A-Za-z0-9_.]+)"\s*,)re"),
        std::regex(R"re(ShowMessage\([^;]*?"(message_text_[0-9]+)")re"),
        std::regex(R"re(showMessage\(\s*"([A-Za-z0-9_.]+)"\s*\))re"),
        // Tables of text keys: {"SomeText", ...
        std::regex(R"re(\{\s*"([A-Z][A-Za-z]+Text)")re"),
    };
    std::set<std::string> keys;
    for (const char* folder : {"app", "pages", "settings", "lighting", "keys", "profile", "devices", "cli"}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(kRoot / folder)) {
            const auto ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string text = readAll(e.path());
            for (const std::regex& use : kUses) {
                for (auto it = std::sregex_iterator(text.begin(), text.end(), use); it != std::sregex_iterator(); ++it) {
                    keys.insert((*it)[1].str());
                }
            }
        }
    }
    return keys;
}

TEST(LanguageKeys, EveryKeyTheCodeAsksForHasBothTexts) {
    ui::Language english;
    ui::Language chinese;
    ASSERT_TRUE(english.load(kRoot / "skin" / "lan_en.json"));
    ASSERT_TRUE(chinese.load(kRoot / "skin" / "lan_cn.json"));
    const std::set<std::string> keys = keysUsedInCode();
    // The scan finds the keys of the main window, the pages and the settings window.
    for (const char* known : {"message_text_22", "status_write_failed", "UpdateIsLastText", "NeedUpdateText",
                              "firmware_update_where_text", "Key_Set"}) {
        EXPECT_TRUE(keys.count(known)) << known << " not found in the code";
    }
    for (const std::string& key : keys) {
        EXPECT_TRUE(english.contains(key)) << key << " has no English text";
        EXPECT_TRUE(chinese.contains(key)) << key << " has no Chinese text";
    }
}

}  // namespace
}  // namespace korvane
