/*
 * Keeps the audio-light style record, the chosen style plus four names and four RGB colours,
 * inside the "Device"."AudioLightInfo" member of a JSON file. Load reads the user's copy; if it
 * has no "Device", the default file is copied over it. The "Device" value is cached in device_:
 * ReadStyle and WriteStyle work only on that cache, and Save merges it back into the file.
 */
#include "lighting/audio_style.h"

#include <algorithm>
#include <system_error>

#include "platform/files/json_document.h"

namespace korvane::lighting {
namespace {

// Component keys get the style index appended: for component 1 and style 2 the key is "nStyleG2".
constexpr const char* kNames[] = {"nStyleName1", "nStyleName2", "nStyleName3", "nStyleName4"};
constexpr const char* kComponents[] = {"nStyleR", "nStyleG", "nStyleB"};

// Any value that is not an integer, including a missing one, reads as 0.
std::uint8_t byteOf(const Json::Value& v) {
    if (v.isInt()) return static_cast<std::uint8_t>(v.asInt());
    if (v.isUInt()) return static_cast<std::uint8_t>(v.asUInt());
    return 0;
}

}  // namespace

std::string DefaultStyleName(int index) {
    static const char* const kDefaults[] = {"第一组", "第二组", "第三组", "第四组"};
    // Any index outside 0-3 gives an empty string.
    return index >= 0 && index < 4 ? kDefaults[index] : std::string();
}

std::array<int, 3> StyleColourToSend(const AudioStyleRecord& record) {
    // The style is capped at 3, so a stored style of 7 uses colour[3]. A green of 0 is sent as 1:
    // {5, 0, 2} goes out as {5, 1, 2}.
    const auto& c = record.colour[std::min<std::size_t>(record.style, 3)];
    return {c[0], c[1] == 0 ? 1 : c[1], c[2]};
}

AudioFile::AudioFile(std::filesystem::path userFolder, std::filesystem::path defaultDataFolder)
    : user_(std::move(userFolder) / "AudioFile.json"), default_(std::move(defaultDataFolder) / "AudioFile.json") {}

void AudioFile::copyDefault() {
    const Json::Value file = files::ReadJsonDocument(default_);
    // If the default file reads as null, the user's file is left alone, but device_ still becomes
    // null.
    if (!file.isNull()) {
        std::error_code ec;
        std::filesystem::create_directories(user_.parent_path(), ec);
        files::WriteJsonDocument(user_, file);
    }
    device_ = file.isObject() ? file["Device"] : Json::Value();
}

void AudioFile::Load() {
    const Json::Value file = files::ReadJsonDocument(user_);
    device_ = file.isObject() ? file["Device"] : Json::Value();
    // The default copy replaces the user's only when "Device" is absent or null; a "Device" of any
    // other type is kept.
    if (device_.isNull()) {
        copyDefault();
    }
}

void AudioFile::Reset() { copyDefault(); }

AudioStyleRecord AudioFile::ReadStyle() const {
    AudioStyleRecord r;
    if (!device_.isObject() || !device_["AudioLightInfo"].isObject()) {
        return r;
    }
    const Json::Value& info = device_["AudioLightInfo"];
    r.style = byteOf(info["nAudioStyle"]);
    for (int k = 0; k < 4; ++k) {
        const Json::Value& name = info[kNames[k]];
        r.name[k] = name.isString() ? name.asString() : std::string();
        for (int c = 0; c < 3; ++c) {
            r.colour[k][c] = byteOf(info[std::string(kComponents[c]) + std::to_string(k)]);
        }
    }
    return r;
}

void AudioFile::WriteStyle(const AudioStyleRecord& record) {
    Json::Value info(Json::objectValue);
    info["nAudioStyle"] = record.style;
    for (int k = 0; k < 4; ++k) {
        info[kNames[k]] = record.name[k];
        for (int c = 0; c < 3; ++c) {
            info[std::string(kComponents[c]) + std::to_string(k)] = record.colour[k][c];
        }
    }
    if (!device_.isObject()) device_ = Json::Value(Json::objectValue);
    device_["AudioLightInfo"] = info;
}

bool AudioFile::Save() const {
    // Save re-reads the file so that members other than "Device" survive. It returns false only
    // when the write fails.
    Json::Value file = files::ReadJsonDocument(user_);
    if (!file.isObject()) file = Json::Value(Json::objectValue);
    file["Device"] = device_;
    std::error_code ec;
    std::filesystem::create_directories(user_.parent_path(), ec);
    return files::WriteJsonDocument(user_, file);
}

}  // namespace korvane::lighting
