// The palette dialog's colour file "color_option_info.config": the preset choice and the
// 20 collected colour slots, kept in the user folder and seeded from DefaultData.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace korvane::lighting::palette {

inline constexpr std::string_view kColourFileName = "color_option_info.config";

// Member names of the document ("coloroptioninfo" / …).
namespace key {
inline constexpr const char* kRoot = "coloroptioninfo";
inline constexpr const char* kPresets = "palletDialogcoloroption";
inline constexpr const char* kPresetChoice = "palletDialogcoloroption_selectitem";
inline constexpr const char* kCollected = "palletDialogcollectcoloroption";
inline constexpr const char* kCollectedChoice = "palletDialogcollectcoloroption_selectitem";
inline constexpr const char* kColour = "color";
inline constexpr const char* kUserData = "UserData";
}  // namespace key

// 0xAARRGGBB as 8 upper-case hexadecimal digits ("FF00FF00").
std::string colourText(std::uint32_t argb);
// Base-16 text as the file holds it; 0 for text that is not a number.
std::uint32_t parseColourText(std::string_view text);

class ColourFile {
  public:
    // `userFolder` holds the user's copy, `defaultFolder` (the program's "DefaultData") the
    // shipped one.
    ColourFile(std::filesystem::path userFolder, std::filesystem::path defaultFolder);

    std::filesystem::path path() const { return userFolder_ / kColourFileName; }

    // The user's document. When it is missing or unusable (not a JSON object) the default copy
    // replaces it, and a damaged user file is first kept aside as
    // "<name>.damaged-<time stamp>". An unreadable default gives an empty document.
    Json::Value Load();

    // Reads the file, lets `edit` change its members and writes the whole document back
    // atomically, so members nobody here knows survive. A damaged file is kept aside first.
    bool Update(const std::function<void(Json::Value& document)>& edit);

  private:
    // The document in the user's file, or null; keeps a damaged file aside.
    Json::Value readUsable();

    std::filesystem::path userFolder_;
    std::filesystem::path defaultFolder_;
};

}  // namespace korvane::lighting::palette
