/*
 * Manages the palette's colour file in the user folder. Colours are stored as ARGB text:
 * colourText writes eight hex digits and parseColourText reads them back leniently. readUsable
 * renames a file that exists but is not a JSON object. Load falls back to the shipped default and
 * writes it as the user's copy. Update re-reads the file, lets the caller edit it and writes it
 * back.
 */
#include "lighting/colour_file.h"

#include <cstdio>
#include <system_error>

#include "platform/files/json_document.h"
#include "platform/files/time_stamp.h"
#include "platform/log/logger.h"

namespace korvane::lighting::palette {
namespace {

// A file the program cannot use is renamed, not overwritten: the user may want it back.
void keepAside(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    // Example: "color_option_info.config" becomes "color_option_info.config.damaged-" followed by
    // the time stamp. If the rename fails, that is only logged.
    aside += ".damaged-" + files::MakeTimeStamp();
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) {
        log::debugf("palette: cannot keep %s aside: %s", file.c_str(), error.message().c_str());
    } else {
        log::debugf("palette: %s is damaged, kept as %s", file.c_str(), aside.c_str());
    }
}

}  // namespace

std::string colourText(std::uint32_t argb) {
    char text[9];
    // The buffer holds eight digits plus the terminator. 0x1A is written as "0000001A".
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(argb));
    return text;
}

std::uint32_t parseColourText(std::string_view text) {
    std::uint32_t value = 0;
    std::size_t i = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        i = 2;
    }
    // Like a base-16 strtoul: stops at the first character that is no digit, keeps 32 bits.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        // Each digit shifts in 4 bits. "12G4" gives 0x12, and "1FF00FF00" gives 0xFF00FF00 because
        // the top digit is shifted out. Empty text gives 0.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

ColourFile::ColourFile(std::filesystem::path userFolder, std::filesystem::path defaultFolder)
    : userFolder_(std::move(userFolder)), defaultFolder_(std::move(defaultFolder)) {}

Json::Value ColourFile::readUsable() {
    const std::filesystem::path file = path();
    std::error_code error;
    // A missing file, or one whose existence cannot be checked, returns null without being
    // renamed.
    if (!std::filesystem::exists(file, error)) {
        return Json::Value();
    }
    Json::Value document = files::ReadJsonDocument(file);
    if (document.isObject()) {
        return document;
    }
    // Valid JSON of another shape is as unusable as broken text: every writer indexes members.
    keepAside(file);
    return Json::Value();
}

Json::Value ColourFile::Load() {
    Json::Value document = readUsable();
    if (document.isObject()) {
        return document;
    }
    // A default that is not an object becomes an empty object. It is still written, so the next
    // Load finds a usable file.
    document = files::ReadJsonDocument(defaultFolder_ / kColourFileName);
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
    }
    std::error_code error;
    std::filesystem::create_directories(userFolder_, error);
    // A failed write is only logged; the document is returned anyway.
    if (!files::WriteJsonDocument(path(), document)) {
        log::debugf("palette: cannot write %s", path().c_str());
    }
    return document;
}

bool ColourFile::Update(const std::function<void(Json::Value& document)>& edit) {
    // A damaged file has already been renamed here, so edit starts from an empty object.
    Json::Value document = readUsable();
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
    }
    edit(document);
    std::error_code error;
    std::filesystem::create_directories(userFolder_, error);
    return files::WriteJsonDocument(path(), document);
}

}  // namespace korvane::lighting::palette
