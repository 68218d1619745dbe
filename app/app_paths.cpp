/*
 * Resolves the program's data folder, the window executable and the per-user data, config and
 * runtime folders. Each comes from environment variables and the running executable's location,
 * falling back step by step when a variable is unset or a folder is missing. Only userFolder
 * creates anything on disk; the others return paths whether or not they exist.
 */
#include "app/app_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/log/logger.h"

namespace korvane::app {
namespace {

std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, so callers test the result with empty() alone.
    if (value == nullptr || value[0] == '\0') {
        return {};
    }
    return std::filesystem::path(value);
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    // When the link cannot be read, the working directory stands in; if that fails too,
    // current_path gives an empty path.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::filesystem::current_path(ec);
    }
    return exe.parent_path();
}

}  // namespace

std::filesystem::path programFolder() {
    if (auto dir = fromEnvironment("KORVANE_DATA_DIR"); !dir.empty()) {
        return dir;
    }
    const std::filesystem::path exe = executableFolder();
    std::error_code ec;
    // Either marker folder is enough to accept the installed location.
    if (const auto installed = (exe / KORVANE_INSTALLED_DATA_FROM_BIN).lexically_normal();
        std::filesystem::is_directory(installed / "skin", ec) ||
        std::filesystem::is_directory(installed / "DefaultData", ec)) {
        return installed;
    }
    // In the build tree korvanectl sits one folder deeper than the window.
    for (const std::filesystem::path& up : {exe / "..", exe / ".." / ".."}) {
        const std::filesystem::path candidate = (up / "share" / "korvane").lexically_normal();
        if (std::filesystem::is_directory(candidate, ec)) {
            return candidate;
        }
    }
    // Nothing found: the one-level-up guess is returned anyway, so the caller may get a folder
    // that does not exist.
    return (exe / ".." / "share" / "korvane").lexically_normal();
}

std::filesystem::path windowProgram() {
    const std::filesystem::path exe = executableFolder();
    std::error_code ec;
    for (const std::filesystem::path& candidate : {exe / "korvane", exe / ".." / "korvane"}) {
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate.lexically_normal();
        }
    }
    return exe / "korvane";
}

std::filesystem::path userFolder() {
    std::filesystem::path base = fromEnvironment("XDG_DATA_HOME");
    if (base.empty()) {
        std::filesystem::path home = fromEnvironment("HOME");
        // Without HOME either, the temporary folder becomes the base, so there is still somewhere
        // to write.
        base = home.empty() ? std::filesystem::temp_directory_path() : home / ".local" / "share";
    }
    std::filesystem::path folder = base / std::string(kWindowTitle);
    std::error_code ec;
    // A failure is only logged; the path is returned all the same, and later writes there may
    // fail.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log::debugf("cannot create %s: %s", folder.c_str(), ec.message().c_str());
    }
    return folder;
}

std::filesystem::path configFolder() {
    std::filesystem::path base = fromEnvironment("XDG_CONFIG_HOME");
    if (base.empty()) {
        std::filesystem::path home = fromEnvironment("HOME");
        base = home.empty() ? std::filesystem::temp_directory_path() : home / ".config";
    }
    return base / "korvane";
}

std::filesystem::path languageSettingFile() { return configFolder() / "language.json"; }

// Falls back to the temporary folder like the other functions, but creates nothing.
std::filesystem::path runtimeFolder() {
    if (auto dir = fromEnvironment("XDG_RUNTIME_DIR"); !dir.empty()) {
        return dir;
    }
    return std::filesystem::temp_directory_path();
}

}  // namespace korvane::app
