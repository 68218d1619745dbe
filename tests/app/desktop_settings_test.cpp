// "windowdeviceset_": which desktop tool opens the keyboard or mouse settings, and how it is
// started (on a thread of its own, detached).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "app/desktop_settings.h"

namespace korvane::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds a ProgramLookup that finds a name only when it is in the given set and then answers
// "/usr/bin/" plus that name. This lets a test fix what is installed without touching PATH. The
// set is moved into the lambda, so the lookup owns its copy after this returns.
ProgramLookup installed(std::set<std::string> programs) {
    return [programs = std::move(programs)](std::string_view name) -> std::optional<std::string> {
        if (programs.count(std::string(name)) == 0) return std::nullopt;
        return "/usr/bin/" + std::string(name);
    };
}

// One case of the table below: the desktop text (a colon-separated list such as "KDE:GNOME"), the
// installed programs, the page asked for, and the expected program and single argument.
struct Row {
    const char* desktop;
    std::set<std::string> programs;
    DesktopSettingsPage page;
    const char* program;   // nullptr: nothing is started
    // The one argument the command must carry; it is read only when program is set.
    const char* argument;
};

// The rows show the choice rules. Desktop names match without regard to case ("gnome"), and
// "Unity" counts as GNOME. For KDE the order of preference is systemsettings, then kcmshell6, then
// kcmshell5. In a colon list the first known desktop decides, and unknown entries such as
// "X-Custom" are passed over. A desktop whose own tool is missing gets nothing rather than another
// desktop's tool. Empty text and a bare ":" give nothing.
TEST(DesktopSettingsCommandTest, TheDesktopAndWhatIsInstalledChooseTheTool) {
    using P = DesktopSettingsPage;
    const std::set<std::string> all{"gnome-control-center", "systemsettings", "kcmshell6", "kcmshell5"};
    const Row rows[] = {
        {"GNOME", all, P::Keyboard, "gnome-control-center", "keyboard"},
        {"GNOME", all, P::Mouse, "gnome-control-center", "mouse"},
        {"ubuntu:GNOME", {"gnome-control-center"}, P::Mouse, "gnome-control-center", "mouse"},
        {"Unity", {"gnome-control-center"}, P::Keyboard, "gnome-control-center", "keyboard"},
        {"gnome", {"gnome-control-center"}, P::Keyboard, "gnome-control-center", "keyboard"},
        {"KDE", all, P::Keyboard, "systemsettings", "kcm_keyboard"},
        {"KDE", all, P::Mouse, "systemsettings", "kcm_mouse"},
        {"KDE", {"kcmshell6", "kcmshell5", "gnome-control-center"}, P::Mouse, "kcmshell6", "kcm_mouse"},
        {"KDE", {"kcmshell5"}, P::Keyboard, "kcmshell5", "kcm_keyboard"},
        // The most specific desktop named first wins.
        {"KDE:GNOME", all, P::Mouse, "systemsettings", "kcm_mouse"},
        {"X-Custom:GNOME", all, P::Mouse, "gnome-control-center", "mouse"},
        // Another desktop's tool is not used.
        {"KDE", {"gnome-control-center"}, P::Keyboard, nullptr, nullptr},
        {"GNOME", {"systemsettings", "kcmshell6"}, P::Keyboard, nullptr, nullptr},
        {"XFCE", all, P::Keyboard, nullptr, nullptr},
        {"", all, P::Mouse, nullptr, nullptr},
        {":", all, P::Mouse, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        // Several rows share a desktop such as "KDE", so the trace narrows a failure only to rows
        // with that desktop; the page and the expected values tell them apart.
        SCOPED_TRACE(std::string("desktop \"") + row.desktop + "\"");
        auto command = desktopSettingsCommand(row.page, row.desktop, installed(row.programs));
        if (row.program == nullptr) {
            EXPECT_FALSE(command.has_value());
            continue;
        }
        // ASSERT rather than EXPECT, because the next two lines dereference the optional and must
        // not run on an empty one.
        ASSERT_TRUE(command.has_value());
        // The expected program is the full path that installed() answered, so the command must
        // carry the looked-up path and not the bare name.
        EXPECT_EQ(command->program, fs::path("/usr/bin") / row.program);
        EXPECT_EQ(command->arguments, std::vector<std::string>{row.argument});
    }
}

TEST(DesktopSettingsCommandTest, IndexZeroIsTheKeyboardAndOneTheMouse) {
    EXPECT_EQ(desktopSettingsPageOf(0), DesktopSettingsPage::Keyboard);
    EXPECT_EQ(desktopSettingsPageOf(1), DesktopSettingsPage::Mouse);
    EXPECT_FALSE(desktopSettingsPageOf(2).has_value());
    EXPECT_FALSE(desktopSettingsPageOf(-1).has_value());
}

// A scratch folder named after the process id and the current test, so runs and tests don't share
// a folder; the destructor deletes it with everything inside.
class TempFolder {
  public:
    TempFolder() {
        path_ = fs::temp_directory_path() /
                ("korvane-desktop-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left under the same name by an earlier run before the folder is made
        // again, so each test starts empty.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The temporary ofstream is closed at the end of its statement, so the content is on disk before
// the mode changes. fs::permissions replaces the mode by default, leaving the file readable,
// writable and executable by its owner only.
void writeScript(const fs::path& file, const std::string& body) {
    std::ofstream(file) << "#!/bin/sh\n" << body;
    fs::permissions(file, fs::perms::owner_all);
}

// The search list is "c:a::b". In c, "tool" is a folder; in a, "tool" is a plain file without
// execute permission; an empty entry follows; b holds the executable script. Only b/tool
// qualifies, so folders and non-executable files are skipped, and the empty entry does not end the
// search.
TEST(FindInPathTest, TheFirstExecutableFileOfThePathIsTaken) {
    TempFolder folder;
    fs::create_directories(folder.path() / "a");
    fs::create_directories(folder.path() / "b");
    fs::create_directories(folder.path() / "c" / "tool");  // a folder of that name is no program
    std::ofstream(folder.path() / "a" / "tool") << "not executable";
    writeScript(folder.path() / "b" / "tool", "");
    const std::string path = (folder.path() / "c").string() + ":" + (folder.path() / "a").string() + "::" +
                             (folder.path() / "b").string();
    EXPECT_EQ(findInPath("tool", path), (folder.path() / "b" / "tool").string());
    EXPECT_FALSE(findInPath("other", path).has_value());
    // A name containing a slash is not resolved against the entries, even though folder/b/tool
    // exists and is executable.
    EXPECT_FALSE(findInPath("b/tool", folder.path().string()).has_value());
}

// The environment getter answers only XDG_CURRENT_DESKTOP, with "KDE", and only kcmshell6 is
// installed, so both pages go through kcmshell6. The start function runs away from the test
// thread, so it records under the mutex.
TEST(DesktopSettingsLauncherTest, TheChosenCommandIsStartedOnAThreadOfItsOwn) {
    std::mutex mutex;
    std::vector<LaunchCommand> started;
    std::thread::id startedOn;
    DesktopSettingsLauncher launcher(
        [](const char* name) -> std::optional<std::string> {
            return std::string(name) == "XDG_CURRENT_DESKTOP" ? std::optional<std::string>("KDE") : std::nullopt;
        },
        installed({"kcmshell6"}),
        [&](const LaunchCommand& command, std::string*) {
            std::lock_guard lock(mutex);
            started.push_back(command);
            startedOn = std::this_thread::get_id();
            return true;
        });
    // open returns whether a command was chosen and handed on for starting. Index 7 names no page
    // and so returns false. The mouse is opened first, so started[0] is expected to be the mouse
    // command.
    EXPECT_TRUE(launcher.open(1));
    EXPECT_TRUE(launcher.open(0));
    EXPECT_FALSE(launcher.open(7));
    // wait() comes before reading the results; without it the checks below could run before the
    // worker has called the start function.
    launcher.wait();
    std::lock_guard lock(mutex);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, "/usr/bin/kcmshell6");
    EXPECT_EQ(started[0].arguments, std::vector<std::string>{"kcm_mouse"});
    EXPECT_EQ(started[1].arguments, std::vector<std::string>{"kcm_keyboard"});
    // startedOn holds the thread of the last start, which must not be the thread that called open.
    EXPECT_NE(startedOn, std::this_thread::get_id());
}

// The environment answers nothing for any name, so no desktop is known. Even with both tools
// installed, open fails for both pages and the start function is never reached.
TEST(DesktopSettingsLauncherTest, WithoutADesktopToolNothingIsStarted) {
    int starts = 0;
    DesktopSettingsLauncher launcher([](const char*) -> std::optional<std::string> { return std::nullopt; },
                                     installed({"gnome-control-center", "systemsettings"}),
                                     [&](const LaunchCommand&, std::string*) {
                                         ++starts;
                                         return true;
                                     });
    EXPECT_FALSE(launcher.open(0));
    EXPECT_FALSE(launcher.open(1));
    launcher.wait();
    EXPECT_EQ(starts, 0);
}

// Polls up to 500 times at 10 ms, about five seconds, because the detached program runs on its own
// and startDetached returns without waiting for it. It returns whether the file exists at the end.
bool waitForFile(const fs::path& file) {
    for (int i = 0; i < 500 && !fs::exists(file); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return fs::exists(file);
}

// The script writes its working folder and both arguments to a ".tmp" file and then renames it, so
// out.txt appears only when complete and waitForFile can't see it half-written. The first argument
// contains spaces, so "$1|$2" reading "On the upgrade|x" shows the arguments arrive as separate
// words. The folder is compared in canonical form in case the temporary path runs through a
// symlink.
TEST(StartDetachedTest, TheProgramRunsWithItsArgumentsAndFolderAndIsNotOurChild) {
    TempFolder folder;
    const fs::path out = folder.path() / "out.txt";
    writeScript(folder.path() / "tool", "pwd > \"" + out.string() + ".tmp\"; echo \"$1|$2\" >> \"" + out.string() +
                                            ".tmp\"; mv \"" + out.string() + ".tmp\" \"" + out.string() + "\"\n");
    std::string error;
    ASSERT_TRUE(startDetached(LaunchCommand{folder.path() / "tool", {"On the upgrade", "x"}, folder.path()}, &error))
        << error;
    ASSERT_TRUE(waitForFile(out));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), fs::canonical(folder.path()).string() + "\nOn the upgrade|x\n");
    // Nothing is left for us to wait for: the intermediate process was reaped.
    errno = 0;
    // With WNOHANG, waitpid(-1) fails with ECHILD only when this process has no child at all; a
    // running child would give 0 and a zombie its pid. errno is cleared first so a stale ECHILD
    // can't pass the check.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Three failures are reported synchronously by the return value: a program that does not exist
// (the error text then names it), a plain file without execute permission, and a working folder
// that does not exist even though /bin/true itself can run.
TEST(StartDetachedTest, AProgramThatCannotRunIsReported) {
    TempFolder folder;
    std::string error;
    EXPECT_FALSE(startDetached(LaunchCommand{folder.path() / "missing", {}, {}}, &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    std::ofstream(folder.path() / "plain") << "data";
    EXPECT_FALSE(startDetached(LaunchCommand{folder.path() / "plain", {}, {}}, &error));
    EXPECT_FALSE(startDetached(LaunchCommand{"/bin/true", {}, folder.path() / "no-such-folder"}, &error));
}

}  // namespace
}  // namespace korvane::app
