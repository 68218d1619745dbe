// The autostart entry: written where the desktop looks for it, starting the window hidden,
// quoted so any installation path survives, removed again, and read back as the desktop
// reads it.

#include "platform/autostart/autostart_entry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/platform/ipc/scoped_environment.h"

namespace korvane::autostart {
namespace {

namespace fs = std::filesystem;
using ipc::test::ScopedEnvironment;

class AutostartEntryTest : public ::testing::Test {
  protected:
    // mkdtemp replaces the X's in place, which needs the writable buffer from data(); a failed
    // ASSERT here stops the test before its body runs.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korvane-autostart-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    // Removes the whole tree, including any autostart folder a test made.
    void TearDown() override { fs::remove_all(root_); }

    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Makes the parent folders first, so entries can be placed where enable has not yet created
    // the folder.
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    fs::path root_;
};

TEST_F(AutostartEntryTest, OnWritesAnEntryStartingTheProgramHiddenAndOffRemovesIt) {
    // enable must create the missing folders itself.
    const fs::path folder = root_ / "config" / "autostart";  // not there yet
    EXPECT_FALSE(isEnabled(folder));
    std::string error;
    ASSERT_TRUE(enable(folder, "/usr/bin/korvane", &error)) << error;
    const std::string text = read(folder / "org.korvane.Korvane.desktop");
    // rfind from position 0 checks that the text starts with the group header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=/usr/bin/korvane --hidden\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=org.korvane.Korvane\n"), std::string::npos) << text;
    EXPECT_TRUE(isEnabled(folder));
    // Again: replaced, still one entry.
    ASSERT_TRUE(enable(folder, "/opt/korvane/bin/korvane", &error)) << error;
    EXPECT_NE(read(folder / "org.korvane.Korvane.desktop").find("\nExec=/opt/korvane/bin/korvane --hidden\n"),
              std::string::npos);
    // The second enable replaced the entry rather than adding another beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    ASSERT_TRUE(disable(folder, &error)) << error;
    EXPECT_FALSE(fs::exists(folder / "org.korvane.Korvane.desktop"));
    EXPECT_FALSE(isEnabled(folder));
    // disable with no entry left still succeeds.
    EXPECT_TRUE(disable(folder, &error)) << "nothing to remove is no failure: " << error;
}

TEST_F(AutostartEntryTest, PathsWithReservedCharactersAreQuotedAndEscaped) {
    struct Case {
        const char* program;
        const char* exec;
    };
    // A space forces quotes around the whole path, a '%' is doubled even without quotes, and a '"'
    // gets a backslash that the string escapes again.
    const Case cases[] = {
        {"/home/ann/My Programs/korvane", R"(Exec="/home/ann/My Programs/korvane" --hidden)"},
        // Inside quotes '$' and '\' take a backslash, which the string escapes double.
        {"/opt/a$b\\c/korvane", R"(Exec="/opt/a\\$b\\\\c/korvane" --hidden)"},
        {"/opt/100%/korvane", R"(Exec=/opt/100%%/korvane --hidden)"},
        {"/opt/say \"hi\"/korvane", R"(Exec="/opt/say \\"hi\\"/korvane" --hidden)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // entryText builds the entry text without writing a file.
        EXPECT_NE(entryText(c.program).find(std::string("\n") + c.exec + "\n"), std::string::npos)
            << entryText(c.program);
    }
}

// In the main group, Hidden=true or the enabled key set to false turns the entry off.
TEST_F(AutostartEntryTest, AnEntryTheDesktopSwitchedOffCountsAsOff) {
    const fs::path folder = root_ / "autostart";
    const fs::path file = folder / "org.korvane.Korvane.desktop";
    const std::string entry = entryText("/usr/bin/korvane");
    write(file, entry + "Hidden=true\n");
    EXPECT_FALSE(isEnabled(folder));
    std::string switchedOff = entry;
    // 30 is the length of the enabled key's "=true" line, which is swapped whole for its false
    // form.
    switchedOff.replace(switchedOff.find("X-GNOME-Autostart-enabled=true"), 30, "X-GNOME-Autostart-enabled=false");
    write(file, switchedOff);
    EXPECT_FALSE(isEnabled(folder));
    // Keys of another group do not count.
    write(file, entry + "\n[Desktop Action other]\nHidden=true\n");
    EXPECT_TRUE(isEnabled(folder));
}

// The folder is XDG_CONFIG_HOME/autostart when that is set, else HOME/.config/autostart, else an
// empty path.
TEST_F(AutostartEntryTest, TheFolderFollowsXdgConfigHomeElseHome) {
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", (root_ / "xdg").string());
        EXPECT_EQ(defaultFolder(), root_ / "xdg" / "autostart");
    }
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnvironment home("HOME", (root_ / "home").string());
        EXPECT_EQ(defaultFolder(), root_ / "home" / ".config" / "autostart");
        // Unsetting HOME as well, while XDG_CONFIG_HOME is still unset, leaves nothing to build
        // the folder from.
        ScopedEnvironment noHome("HOME", std::nullopt);
        EXPECT_EQ(defaultFolder(), fs::path());
    }
}

// Each failure returns false and puts a message in error: for an empty folder, a relative program
// path, and a folder that cannot be made.
TEST_F(AutostartEntryTest, FailuresAreReportedNotSwallowed) {
    std::string error;
    EXPECT_FALSE(enable(fs::path(), "/usr/bin/korvane", &error));
    EXPECT_NE(error.find("no autostart folder"), std::string::npos) << error;
    EXPECT_FALSE(enable(root_ / "autostart", "korvane", &error));
    EXPECT_NE(error.find("not absolute"), std::string::npos) << error;
    // A file stands where the folder should be.
    write(root_ / "blocked", "");
    EXPECT_FALSE(enable(root_ / "blocked" / "autostart", "/usr/bin/korvane", &error));
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

}  // namespace
}  // namespace korvane::autostart
