// The interface languages: the list shipped in the default data, the user's choice kept in a
// small settings file, and the font face each language is shown with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::settings {

// One language of "Language.config"; its position in the list is the language index.
struct LanguageEntry {
    int id = 0;              // what the settings file keeps
    std::string name;        // "cn", "en": the language's code
    std::string file;        // the language text file in the skin folder
    std::string textKey;     // the language key of its label in the settings window
};

// "Language.config" of the default data folder: the entries of "Language" in order. Entries
// that are not objects are skipped; a missing or damaged file gives an empty list.
std::vector<LanguageEntry> ReadLanguageList(const std::filesystem::path& defaultDataFolder);

// The entry at `index`, or an empty entry (id 0, empty texts) outside the list.
LanguageEntry LanguageAt(const std::vector<LanguageEntry>& list, int index);

// The user's language choice: {"LANGUAGE": id} in `file`.
class LanguageSettingFile {
public:
    explicit LanguageSettingFile(std::filesystem::path file) : file_(std::move(file)) {}
    // The stored id; nullopt when there is no readable choice.
    std::optional<int> Read() const;
    // Stores the id (atomically: the old file survives a failed write); false on failure.
    bool Save(int id) const;
    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path file_;
};

// The language index to start with: the entry of the stored id; without a stored choice the
// desktop's locale decides (`locale` as LC_ALL/LC_MESSAGES/LANG give it: a Chinese locale
// chooses the "cn" entry, anything else the "en" entry); 0 when nothing matches.
int ReadLanguageSetting(const std::vector<LanguageEntry>& list, const LanguageSettingFile& setting,
                        std::string_view locale);

// The locale that decides the messages' language: the first set of LC_ALL, LC_MESSAGES, LANG.
std::string MessagesLocale();

// The font face a language is shown with when the fonts are rebuilt for it, or nullopt when
// switching from `previousIndex` (-1: none yet) to `index` keeps the fonts as they are.
std::optional<std::string> FontFaceForSwitch(int previousIndex, int index);

}  // namespace korvane::settings
