/*
 * Chooses and starts the desktop environment's own keyboard or mouse settings program. A button
 * index is mapped to a page. The XDG_CURRENT_DESKTOP value is split on ':' and its names are tried
 * in order against GNOME, Unity and KDE. The first desktop with an installed tool gives the
 * LaunchCommand. findInPath resolves bare tool names against a PATH-style value.
 * DesktopSettingsLauncher holds replaceable environment, lookup and starter functions, and runs
 * each start on a jthread of its own, joining the previous one first.
 */
#include "app/desktop_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/log/logger.h"

namespace korvane::app {
namespace {

// ASCII comparison without regard to case; strings of different lengths are unequal at once. Each
// char is cast to unsigned char before tolower, because tolower is undefined for negative values
// other than EOF.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Empty pieces are dropped: "a::b:" gives "a" and "b", and empty text gives nothing. The loop runs
// while start <= size, so the piece after the last separator is still taken; start = end + 1 then
// passes the size and ends it.
std::vector<std::string_view> splitOn(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Programs are tried in the given order, and the first one the lookup resolves wins. The command
// gets the single argument and an empty working directory, so the current one is kept. nullopt
// when none is found.
std::optional<LaunchCommand> firstInstalled(std::initializer_list<const char*> programs, const char* argument,
                                            const ProgramLookup& lookup) {
    for (const char* name : programs) {
        if (auto path = lookup(name)) {
            return LaunchCommand{*path, {argument}, {}};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<DesktopSettingsPage> desktopSettingsPageOf(int index) {
    switch (index) {
        case 0: return DesktopSettingsPage::Keyboard;
        case 1: return DesktopSettingsPage::Mouse;
        default: return std::nullopt;
    }
}

std::optional<LaunchCommand> desktopSettingsCommand(DesktopSettingsPage page, std::string_view currentDesktop,
                                                    const ProgramLookup& lookup) {
    const bool keyboard = page == DesktopSettingsPage::Keyboard;
    // Names are tried in order. For "ubuntu:GNOME", "ubuntu" matches nothing and leaves `command`
    // empty, then "GNOME" gives gnome-control-center. A known desktop with none of its tools
    // installed also falls through to the next name.
    for (std::string_view desktop : splitOn(currentDesktop, ':')) {
        std::optional<LaunchCommand> command;
        if (equalsIgnoringCase(desktop, "GNOME") || equalsIgnoringCase(desktop, "Unity")) {
            command = firstInstalled({"gnome-control-center"}, keyboard ? "keyboard" : "mouse", lookup);
        } else if (equalsIgnoringCase(desktop, "KDE")) {
            command = firstInstalled({"systemsettings", "kcmshell6", "kcmshell5"},
                                     keyboard ? "kcm_keyboard" : "kcm_mouse", lookup);
        }
        if (command) {
            return command;
        }
    }
    return std::nullopt;
}

// Only bare names are searched; an empty name or one with '/' gives nullopt. Empty PATH entries
// are dropped by splitOn, so the current directory is never searched through "::".
std::optional<std::string> findInPath(std::string_view name, std::string_view path) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    for (std::string_view folder : splitOn(path, ':')) {
        std::string candidate = std::string(folder) + "/" + std::string(name);
        struct stat info {};
        // stat follows symlinks, so a link to an executable regular file counts. access checks
        // execute permission for the real user and group ids.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

DesktopSettingsLauncher::DesktopSettingsLauncher()
    : DesktopSettingsLauncher(
          [](const char* name) -> std::optional<std::string> {
              const char* value = std::getenv(name);
              return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
          },
          [](std::string_view name) -> std::optional<std::string> {
              // An unset PATH falls back to the usual system folders; a set but empty one searches
              // nothing.
              const char* path = std::getenv("PATH");
              return findInPath(name, path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
          },
          startDetached) {}

DesktopSettingsLauncher::DesktopSettingsLauncher(Environment environment, ProgramLookup lookup,
                                                 ProgramStarter start)
    : environment_(std::move(environment)), lookup_(std::move(lookup)), start_(std::move(start)) {}

DesktopSettingsLauncher::~DesktopSettingsLauncher() { wait(); }

void DesktopSettingsLauncher::wait() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool DesktopSettingsLauncher::open(int index) {
    const auto page = desktopSettingsPageOf(index);
    if (!page) {
        return false;
    }
    // An unset variable becomes "", which splits into no names and so gives nullopt below.
    const std::string desktop = environment_("XDG_CURRENT_DESKTOP").value_or("");
    auto command = desktopSettingsCommand(*page, desktop, lookup_);
    if (!command) {
        log::debugf("no %s settings of the desktop \"%s\" are installed",
                    *page == DesktopSettingsPage::Keyboard ? "keyboard" : "mouse", desktop.c_str());
        return false;
    }
    // The previous start has long finished (it only waits for exec); joining keeps one
    // thread at most.
    wait();
    // The lambda captures its own copies of the starter and the command, so the thread never
    // touches `this`. It ends when start returns, which for startDetached is once the exec has
    // succeeded or failed.
    worker_ = std::jthread([start = start_, command = std::move(*command)] {
        std::string error;
        if (!start(command, &error)) {
            log::debugf("cannot open the desktop's settings: %s", error.c_str());
        }
    });
    // true only says a start was handed to the thread; a failed start is just logged.
    return true;
}

}  // namespace korvane::app
