/*
 * Builds, inspects and removes the per-user XDG autostart desktop entry that starts the program
 * with --hidden at login. defaultFolder finds the folder from the environment. enable checks the
 * folder and the program path, creates the folder and writes entryText's output atomically.
 * isEnabled scans an existing file for keys that switch it off, and disable deletes it. Every call
 * takes the folder explicitly, so callers usually pass defaultFolder() and must handle its empty
 * result.
 */
#include "platform/autostart/autostart_entry.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/files/atomic_file.h"

namespace korvane::autostart {
namespace {

namespace fs = std::filesystem;

// An unset variable and one set to the empty string both give "", and defaultFolder skips either
// one.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// One argument of an Exec key: quoted when it holds a character desktop entries
// reserve, with '"', '`', '$' and '\' escaped inside the quotes; then the
// escapes of every string value ('\' doubled) and '%' doubled (field codes).
std::string execArgument(const std::string& argument) {
    // Any of these characters, a space included, forces the whole argument into double quotes.
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted = argument;
    // Example: /opt/My App/korvane holds a space, so it becomes "/opt/My App/korvane" in quotes. A
    // path with no reserved character passes this stage unchanged.
    if (argument.find_first_of(kReserved) != std::string::npos) {
        quoted = "\"";
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
        quoted += '"';
    }
    // This stage runs on quoted and unquoted text alike. A path a\b is first quoted as "a\\b",
    // then written as "a\\\\b" because the string escape is undone before the Exec quoting is
    // read. A literal 50% becomes 50%% so it is not read as a field code.
    std::string out;
    for (char c : quoted) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '%') {
            out += "%%";
        } else {
            out += c;
        }
    }
    return out;
}

// Strips spaces, tabs and carriage returns from both ends, so CRLF files and indented keys still
// compare equal. All-blank text gives "".
std::string trimmed(std::string text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return {};
    }
    const auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

// XDG_CONFIG_HOME wins even when HOME is also set. When neither gives a value the path is empty,
// and enable refuses it.
fs::path defaultFolder() {
    if (const std::string config = environment("XDG_CONFIG_HOME"); !config.empty()) {
        return fs::path(config) / "autostart";
    }
    if (const std::string home = environment("HOME"); !home.empty()) {
        return fs::path(home) / ".config" / "autostart";
    }
    return {};
}

// The program path goes through execArgument, and the fixed --hidden switch follows it after a
// space.
std::string entryText(const fs::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Korvane\n"
           "Comment=Starts Korvane hidden in the system tray\n"
           "Comment[zh_CN]=登录时启动 Korvane 并隐藏到系统托盘\n"
           "Exec=" +
           execArgument(program.string()) +
           " --hidden\n"
           "Icon=org.korvane.Korvane\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// A missing or unreadable file counts as disabled. An existing file counts as enabled unless a
// switch-off key appears inside a [Desktop Entry] group.
bool isEnabled(const fs::path& folder) {
    std::ifstream in(folder / kEntryFileName);
    if (!in) {
        return false;
    }
    bool inEntry = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Any other group header stops key matching until the next [Desktop Entry] header, so keys
        // in other groups are ignored.
        if (line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inEntry || equals == std::string::npos) {
            continue;
        }
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        // Only these exact values switch it off. Hidden=false or a missing key leaves the entry
        // enabled.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return false;
        }
    }
    return true;
}

bool enable(const fs::path& folder, const fs::path& program, std::string* error) {
    // Stores the reason only when the caller gave somewhere to put it. It always yields false, so
    // each check can return it directly.
    auto fail = [error](std::string text) {
        if (error != nullptr) *error = std::move(text);
        return false;
    };
    if (folder.empty()) {
        return fail("no autostart folder: neither XDG_CONFIG_HOME nor HOME is set");
    }
    if (!program.is_absolute()) {
        return fail("the program's path is not absolute: " + program.string());
    }
    // A line break would end the Exec line early and turn the rest of the path into further lines,
    // so it is refused before anything is written.
    if (program.string().find('\n') != std::string::npos) {
        return fail("the program's path holds a line break");
    }
    std::error_code ec;
    // Creates every missing parent; a folder that already exists is not an error.
    fs::create_directories(folder, ec);
    if (ec) {
        return fail("cannot make " + folder.string() + ": " + ec.message());
    }
    // Overwrites any earlier entry, so enabling again after the program has moved updates the Exec
    // path.
    if (!files::writeFileAtomically(folder / kEntryFileName, entryText(program))) {
        return fail("cannot write " + (folder / kEntryFileName).string());
    }
    return true;
}

bool disable(const fs::path& folder, std::string* error) {
    std::error_code ec;
    // With an error_code, fs::remove reports no error for a missing file, which is why disabling
    // twice still returns true.
    fs::remove(folder / kEntryFileName, ec);
    if (ec) {
        if (error != nullptr) *error = "cannot remove " + (folder / kEntryFileName).string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace korvane::autostart
