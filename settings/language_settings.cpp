/*
 * Reads the shipped language list and the user's stored language id from JSON files, turns the
 * stored id or the desktop locale into a list index, and picks the font face for a language
 * switch. The window works with list positions, not ids: ReadLanguageSetting turns a stored id
 * into a position, and LanguageAt turns a position back into an entry. A missing file or a value
 * of the wrong type gives empty text, zero or an empty list instead of an error.
 */
#include "settings/language_settings.h"

#include <json/value.h>

#include <cstdlib>

#include "platform/files/json_document.h"
#include "platform/log/logger.h"

namespace korvane::settings {
namespace {

std::string textOf(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

// Accepts signed ints and unsigned values that fit in an int. A larger value, a fractional number
// or a non-number gives 0; for example, 3000000000 gives 0.
int intOf(const Json::Value& v) {
    if (v.isInt()) return v.asInt();
    if (v.isUInt() && v.asUInt() <= 0x7FFFFFFFu) return static_cast<int>(v.asUInt());
    return 0;
}

// Languages with a face of their own; the others share the last one.
constexpr struct {
    int index;
    const char* face;
} kFaces[] = {{0, "汉仪菱心体简"}, {2, "Noto Sans CJK TC Regular"}, {15, "Noto Sans Thai"}};
constexpr const char* kSharedFace = "Verdana Unicode MS";

// This is a linear search of kFaces by language index.
bool hasOwnFace(int index) {
    for (const auto& f : kFaces) {
        if (f.index == index) return true;
    }
    return false;
}

}  // namespace

std::vector<LanguageEntry> ReadLanguageList(const std::filesystem::path& defaultDataFolder) {
    std::vector<LanguageEntry> list;
    const Json::Value document = files::ReadJsonDocument(defaultDataFolder / "Language.config");
    // An unreadable file and a document without a "Language" array both end here with an empty
    // list, so callers must expect a list of size zero.
    if (!document.isObject() || !document["Language"].isArray()) {
        log::debug("Language.config: no language list");
        return list;
    }
    for (const Json::Value& e : document["Language"]) {
        if (!e.isObject()) continue;
        // The entry's position in `list` becomes its language index. A missing field gives id 0 or
        // empty text, and the entry is still kept.
        list.push_back({intOf(e["Language_ID"]), textOf(e["Language_name"]), textOf(e["Language_file"]),
                        textOf(e["Language_text"])});
    }
    return list;
}

LanguageEntry LanguageAt(const std::vector<LanguageEntry>& list, int index) {
    // An index outside the list, including -1, gives a default entry and does not throw.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return {};
    return list[static_cast<size_t>(index)];
}

std::optional<int> LanguageSettingFile::Read() const {
    const Json::Value document = files::ReadJsonDocument(file_);
    // isIntegral rejects strings and fractions, so a stored "5" counts as no choice. A whole
    // number too large for an int passes this test, but intOf then turns it into 0.
    if (!document.isObject() || !document["LANGUAGE"].isIntegral()) return std::nullopt;
    return intOf(document["LANGUAGE"]);
}

bool LanguageSettingFile::Save(int id) const {
    // The existing document is read and only "LANGUAGE" is replaced, so other keys in the file
    // survive. A file that is not an object is replaced with a new object.
    Json::Value document = files::ReadJsonDocument(file_);
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    document["LANGUAGE"] = id;
    std::error_code ec;
    // A failure to create the directory is ignored here; it then shows up as a failed write.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (!files::WriteJsonDocument(file_, document)) return false;
    log::debug("写成功！");
    return true;
}

int ReadLanguageSetting(const std::vector<LanguageEntry>& list, const LanguageSettingFile& setting,
                        std::string_view locale) {
    // A stored id that matches no entry gives index 0. The locale is consulted only when nothing
    // is stored.
    if (const std::optional<int> id = setting.Read()) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].id == *id) return static_cast<int>(i);
        }
        return 0;
    }
    // Only the first two characters count. For example, "zh_TW.UTF-8" gives "cn", while "de_DE" or
    // an empty locale gives "en".
    const std::string_view wanted = locale.substr(0, 2) == "zh" ? "cn" : "en";
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == wanted) return static_cast<int>(i);
    }
    return 0;
}

std::string MessagesLocale() {
    // An empty value is skipped like an unset one, so LC_ALL="" falls through to LC_MESSAGES.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return {};
}

std::optional<std::string> FontFaceForSwitch(int previousIndex, int index) {
    for (const auto& f : kFaces) {
        if (f.index == index) return std::string(f.face);
    }
    // Between two languages without a face of their own the fonts stay.
    if (previousIndex == -1 || hasOwnFace(previousIndex)) return std::string(kSharedFace);
    // Worked cases: -1 → 5 and 2 → 5 both give the shared face, 0 → 2 gives the face of index 2,
    // and 5 → 7 gives nullopt.
    return std::nullopt;
}

}  // namespace korvane::settings
