// The music styles: four named colours (levels 0-9) and the chosen one, kept in
// "AudioFile.json" (the user's copy in the user folder, the default in DefaultData). No UI.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <json/value.h>

namespace korvane::lighting {

struct AudioStyleRecord {
    std::uint8_t style = 0;  // 0-3
    std::array<std::string, 4> name;
    std::array<std::array<std::uint8_t, 3>, 4> colour{};  // red, green, blue levels 0-9

    friend bool operator==(const AudioStyleRecord&, const AudioStyleRecord&) = default;
};

// The name an emptied style name becomes ("第一组" … "第四组").
std::string DefaultStyleName(int index);

// The red, green and blue the analysis gets for the chosen style (a green of 0 goes as 1).
std::array<int, 3> StyleColourToSend(const AudioStyleRecord& record);

class AudioFile {
public:
    AudioFile(std::filesystem::path userFolder, std::filesystem::path defaultDataFolder);

    // The user's copy's "Device"; when it has none, the default copy is written over it first.
    void Load();
    // The default copy written over the user's (the "Restore defaults" of the window).
    void Reset();
    // The record in the document (zeros and empty names when there is none).
    AudioStyleRecord ReadStyle() const;
    // The record becomes the document's "AudioLightInfo" (exactly its keys).
    void WriteStyle(const AudioStyleRecord& record);
    // Writes the document into the user's copy as its "Device", keeping its other members.
    bool Save() const;

    const std::filesystem::path& userPath() const { return user_; }

private:
    void copyDefault();

    std::filesystem::path user_;
    std::filesystem::path default_;
    Json::Value device_;
};

}  // namespace korvane::lighting
