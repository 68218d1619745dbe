/*
 * Keeps a device's profile list file and its profile files in step. The list is a JSON document
 * whose "profilelist" array holds name and id entries and whose "profileselect" is the stored
 * position; each profile lives in the same folder as a file named after its id. Every operation
 * begins with reload, which reads and repairs the list file or falls back to the list last held, a
 * list rebuilt from the profile files, or a new "profile1", and ends with finish, which writes the
 * list only when something marked it dirty. Operations pick their profile by the caller's chosen
 * id, else the selected id, and names and ids compare without ASCII case.
 */
#include "profile/profile_list.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "platform/files/json_document.h"
#include "platform/files/json_fields.h"
#include "platform/files/safe_file_name.h"
#include "platform/files/time_stamp.h"
#include "platform/files/utf8.h"
#include "platform/log/logger.h"

namespace korvane::profile {
namespace fs = std::filesystem;

namespace {

// Member names of the list file and its entries; the name and id members are also written into
// every profile file.
constexpr const char* kListMember = "profilelist";
constexpr const char* kSelectMember = "profileselect";
constexpr const char* kNameMember = "profilename";
constexpr const char* kIdMember = "profileUUID";
constexpr const char* kLinkMember = "profileislink";
constexpr const char* kLinkNameMember = "profilelinkmame";

// A clock that went back between two runs can repeat an old stamp; a few thousand more
// milliseconds always find a free one, the bound only keeps a broken folder from spinning.
constexpr int kMaxIdAttempts = 10000;

// Only A to Z change, so bytes of multi-byte UTF-8 characters pass through untouched.
char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Used as the key that detects ids differing only in case.
std::string foldedAscii(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), foldAscii);
    return folded;
}

// Unicode White_Space, the characters a user can type that show as nothing.
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code points of well-formed UTF-8 (checked by the caller).
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte. Example: "é" is 0xC3 0xA9; 0xC3 gives
        // length 2 and 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1   ? lead
                     : length == 2 ? lead & 0x1Fu
                     : length == 3 ? lead & 0x0Fu
                                   : lead & 0x07u;
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        points.push_back(c);
        i += length;
    }
    return points;
}

bool pathTaken(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as taken; an error
    // gives type none, which counts as free.
    const fs::file_type type = fs::symlink_status(path, ec).type();
    // An error other than "not found" leaves the name to the write, which reports it.
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

Json::Value listEntry(const std::string& name, const std::string& uuid) {
    Json::Value entry(Json::objectValue);
    entry[kNameMember] = name;
    entry[kIdMember] = uuid;
    // A new entry is never a link: the link flag is 0 and the link name empty.
    entry[kLinkMember] = 0;
    entry[kLinkNameMember] = "";
    return entry;
}

bool hasEntries(const Json::Value& list) {
    return !files::asArray(files::member(list, kListMember)).empty();
}

// The shape is checked on the document that is imported, not on an earlier read.
ImportResult readImportFile(const fs::path& file, Json::Value& document) {
    std::error_code ec;
    // Checks run cheapest first, so a missing, oversized or unopenable file is refused before any
    // parsing.
    if (file.empty() || !fs::is_regular_file(file, ec)) {
        return ImportResult::Unreadable;
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        return ImportResult::Unreadable;
    }
    if (size > files::kMaxJsonFileSize) {
        return ImportResult::TooLarge;
    }
    // Telling an unopenable file apart from an unparsable one lets the caller report Unreadable
    // rather than Damaged.
    if (!std::ifstream(file, std::ios::binary).is_open()) {
        return ImportResult::Unreadable;
    }
    document = files::ReadJsonDocument(file);
    if (document.isNull()) {
        return ImportResult::Damaged;
    }
    // Only the two members are required; the file's own id is replaced with a fresh one when it is
    // written.
    if (!document.isObject() || !document.isMember(kNameMember) || !document.isMember(kIdMember)) {
        return ImportResult::NotAProfile;
    }
    return ImportResult::Imported;
}

}  // namespace

bool profileNamesEqual(std::string_view a, std::string_view b) {
    // Byte lengths must match and bytes compare after ASCII folding: "Profile1" equals "profile1",
    // but "É" and "é" differ.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldAscii(x) == foldAscii(y);
           });
}

bool isBlankProfileName(std::string_view name) {
    if (!files::isValidUtf8(name)) {
        return false;  // a stray byte is not white space
    }
    const std::vector<char32_t> points = codePoints(name);
    // all_of over no code points is true, so the empty name is blank.
    return std::all_of(points.begin(), points.end(), isWhiteSpace);
}

void ProfileList::SetPaths(const fs::path& deviceDataFolder, const fs::path& defaultDataFile) {
    folder_ = deviceDataFolder;
    defaultFile_ = defaultDataFile;
    // The old list, its pending write and the selection are dropped so nothing from the previous
    // folder can be written into the new one.
    list_ = Json::Value();
    dirty_ = false;
    selectedUUID_.clear();
}

fs::path ProfileList::ListFilePath() const {
    return folder_.empty() ? fs::path() : folder_ / kProfileListFileName;
}

// ---- the list as last read ----

std::vector<ProfileEntry> ProfileList::Entries() const {
    std::vector<ProfileEntry> result;
    // Entries keep the array's order, which is the drop-down list's order.
    for (const Json::Value& e : files::asArray(files::member(list_, kListMember))) {
        result.push_back({files::toText(files::member(e, kNameMember)),
                          files::toText(files::member(e, kIdMember))});
    }
    return result;
}

int ProfileList::Count() const {
    return static_cast<int>(files::asArray(files::member(list_, kListMember)).size());
}

std::string ProfileList::UUIDOf(int position) const {
    // A negative position gives "" here; positions past the end depend on files::element.
    if (position < 0) {
        return {};
    }
    const Json::Value& list = files::member(list_, kListMember);
    return files::toText(
        files::member(files::element(list, static_cast<Json::ArrayIndex>(position)), kIdMember));
}

std::string ProfileList::NameOf(int position) const {
    if (position < 0) {
        return {};
    }
    const Json::Value& list = files::member(list_, kListMember);
    return files::toText(
        files::member(files::element(list, static_cast<Json::ArrayIndex>(position)), kNameMember));
}

int ProfileList::PositionOf(std::string_view uuid) const {
    // An empty id never matches, even an entry whose id is empty.
    if (uuid.empty()) {
        return -1;
    }
    const std::vector<ProfileEntry> list = Entries();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Without case: the same ids would name one file on a case-blind file system.
        if (profileNamesEqual(list[i].uuid, uuid)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ProfileList::PositionOfName(std::string_view name) const {
    const std::vector<ProfileEntry> list = Entries();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (profileNamesEqual(list[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ProfileList::target(std::string_view chosenUUID) const {
    // Falls back to the stored selection when the caller's chosen id is no longer listed.
    const int chosen = PositionOf(chosenUUID);
    return chosen >= 0 ? chosen : PositionOf(selectedUUID_);
}

bool ProfileList::nameTaken(std::string_view name, int except) const {
    const std::vector<ProfileEntry> list = Entries();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Skipping `except` lets an entry be renamed to a case variant of its own name, e.g.
        // "Game" to "game".
        if (static_cast<int>(i) != except && profileNamesEqual(list[i].name, name)) {
            return true;
        }
    }
    return false;
}

std::optional<fs::path> ProfileList::ProfileFileOf(std::string_view uuid) const {
    if (folder_.empty()) {
        return std::nullopt;
    }
    // The id becomes the file name, so an id that safeFilePath refuses has no file at all.
    return files::safeFilePath(folder_, uuid, kProfileFileExtension);
}

std::optional<fs::path> ProfileList::SelectedProfileFile() const {
    if (selectedUUID_.empty()) {
        return std::nullopt;
    }
    return ProfileFileOf(selectedUUID_);
}

// ---- files ----

std::optional<std::string> ProfileList::newProfileId() const {
    for (int attempt = 0; attempt < kMaxIdAttempts; ++attempt) {
        std::string id = files::MakeTimeStamp();
        const std::optional<fs::path> file = ProfileFileOf(id);
        // A stamp is taken only if it makes a file name, is not listed under any case, and nothing
        // exists at its path.
        if (file && PositionOf(id) < 0 && !pathTaken(*file)) {
            return id;
        }
    }
    log::debug("profile list: no free profile id");
    return std::nullopt;
}

void ProfileList::appendEntry(const std::string& name, const std::string& uuid) {
    files::arrayMember(list_, kListMember).append(listEntry(name, uuid));
    dirty_ = true;
}

Json::Value ProfileList::defaultDocument() const {
    // An empty path gives a null document, which writeProfile turns into a profile with only name
    // and id.
    return defaultFile_.empty() ? Json::Value() : files::ReadJsonDocument(defaultFile_);
}

bool ProfileList::writeProfile(Json::Value document, const std::string& name,
                               const std::string& uuid) {
    const std::optional<fs::path> file = ProfileFileOf(uuid);
    if (!file) {
        return false;
    }
    // A damaged source gives a profile with only its name and id; the device fills it from
    // the default data file on its first load.
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
    }
    // Name and id are always overwritten, so a copied or imported document never keeps its
    // source's identity.
    document[kNameMember] = name;
    document[kIdMember] = uuid;
    return files::WriteJsonDocument(*file, document);
}

void ProfileList::ensureProfileFile(int position) {
    const std::string uuid = UUIDOf(position);
    const std::optional<fs::path> file = ProfileFileOf(uuid);
    // Only an absent file is created; an existing, even unreadable, file is left alone.
    if (file && !pathTaken(*file)) {
        log::debugf("profile list: %s has no file, made from the defaults", uuid.c_str());
        writeProfile(defaultDocument(), NameOf(position), uuid);
    }
}

// ---- reading and repairing the list file ----

bool ProfileList::takeListDocument(Json::Value document) {
    // Repairs a document into list_. Returns false, leaving list_ unchanged, when nothing usable
    // remains; otherwise list_ is the repaired document and dirty_ records whether it differs from
    // the file.
    if (!document.isObject()) {
        return false;
    }
    const Json::Value& stored = files::asArray(files::member(document, kListMember));
    Json::Value list(Json::arrayValue);
    std::vector<Json::ArrayIndex> needId;
    std::vector<Json::ArrayIndex> needName;
    std::set<std::string> ids;
    bool repaired = false;
    for (const Json::Value& e : stored) {
        if (!e.isObject()) {
            log::debug("profile list: an entry that is not an object is dropped");
            repaired = true;
            continue;
        }
        const std::string uuid = files::toText(files::member(e, kIdMember));
        // isSafeFileName logs why an id is refused.
        if (!files::isSafeFileName(uuid) || !ids.insert(foldedAscii(uuid)).second) {
            // Positions are counted in the filtered list, where the entry is about to be appended.
            needId.push_back(list.size());
        }
        if (files::toText(files::member(e, kNameMember)).empty()) {
            needName.push_back(list.size());
        }
        list.append(e);
    }
    if (list.empty()) {
        return false;
    }

    // The new list is installed before ids are made, so newProfileId and nameTaken see the entries
    // being repaired; the old list is kept for rollback.
    Json::Value previous = std::exchange(list_, std::move(document));
    list_[kListMember] = std::move(list);
    Json::Value& items = list_[kListMember];
    std::vector<Json::ArrayIndex> unusable;
    for (Json::ArrayIndex i : needId) {
        if (std::optional<std::string> id = newProfileId()) {
            log::debugf("profile list: entry %u gets the id %s (its own cannot name a file)", i,
                        id->c_str());
            items[i][kIdMember] = *id;
        } else {
            unusable.push_back(i);
        }
    }
    for (Json::ArrayIndex i : needName) {
        int n = 1;
        // Names are given in order against the list as it grows, so two unnamed entries become
        // e.g. "profile1" and "profile2".
        while (nameTaken("profile" + std::to_string(n))) {
            ++n;
        }
        items[i][kNameMember] = "profile" + std::to_string(n);
    }
    // Removed from the back so the earlier recorded positions stay valid.
    for (auto it = unusable.rbegin(); it != unusable.rend(); ++it) {
        Json::Value removed;
        items.removeIndex(*it, &removed);
    }
    if (items.empty()) {
        list_ = std::move(previous);
        return false;
    }

    const Json::Value& select = files::member(list_, kSelectMember);
    const std::int64_t stored_select = select.isNumeric() ? files::toInteger(select) : -1;
    // Example: a stored 5 with three entries, or a non-number, becomes 0; a numeric value that is
    // not an int is rewritten as an int.
    if (stored_select < 0 || stored_select >= static_cast<std::int64_t>(items.size())) {
        list_[kSelectMember] = 0;
        repaired = true;
    } else if (!select.isInt()) {
        list_[kSelectMember] = static_cast<int>(stored_select);
        repaired = true;
    }
    dirty_ = dirty_ || repaired || !needId.empty() || !needName.empty();
    return true;
}

bool ProfileList::recoverFromFolder() {
    // Profile files name themselves: "<id>.Json" holding "profileUUID": "<id>".
    std::vector<std::pair<std::string, std::string>> found;  // id, name
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        std::error_code typeError;
        if (file.extension() != kProfileFileExtension || !it->is_regular_file(typeError)) {
            continue;
        }
        const std::string id = file.stem().string();
        const Json::Value document = files::ReadJsonDocument(file);
        // A file counts only when its stored id matches its own file name and that name is safe.
        if (files::toText(files::member(document, kIdMember)) == id && files::isSafeFileName(id)) {
            found.emplace_back(id, files::toText(files::member(document, kNameMember)));
        }
    }
    if (found.empty()) {
        return false;
    }
    // Sorting the pairs orders by id first.
    std::sort(found.begin(), found.end());  // ids are creation times: oldest first
    Json::Value document(Json::objectValue);
    for (const auto& [id, name] : found) {
        document[kListMember].append(listEntry(name, id));
    }
    document[kSelectMember] = 0;
    log::debugf("profile list: the list file is damaged, %zu profiles found in the folder",
                found.size());
    // Passing the rebuilt list through takeListDocument gives unnamed profiles a name, and dirty_
    // makes finish write the recovered list.
    if (!takeListDocument(std::move(document))) {
        return false;
    }
    dirty_ = true;
    return true;
}

void ProfileList::createFirstProfile() {
    list_ = Json::Value(Json::objectValue);
    list_[kListMember] = Json::Value(Json::arrayValue);
    list_[kSelectMember] = 0;
    // Falls back to a bare time stamp when no free id is found, so the list always has one entry.
    std::string id = newProfileId().value_or(files::MakeTimeStamp());
    writeProfile(defaultDocument(), "profile1", id);
    appendEntry("profile1", id);
}

void ProfileList::reload() {
    const fs::path listFile = ListFilePath();
    if (!takeListDocument(files::ReadJsonDocument(listFile))) {
        // Keeping the held list makes a file damaged by something else get rewritten rather than
        // replaced with defaults.
        if (hasEntries(list_)) {
            // Damaged since the last operation: what was last read or written goes back.
            log::debug(
                "profile list: the list file is unusable, the list last read is written back");
            dirty_ = true;
        } else if (!(pathTaken(listFile) && recoverFromFolder())) {
            createFirstProfile();
        }
    }
}

void ProfileList::finish() {
    // dirty_ is cleared even when the write fails, so a failed write is not retried until
    // something marks the list dirty again.
    if (dirty_ && !folder_.empty()) {
        files::WriteJsonDocument(ListFilePath(), list_);
    }
    dirty_ = false;
}

// ---- operations ----

bool ProfileList::Load() {
    if (folder_.empty()) {
        log::debug("profile list: Load without a device data folder");
        return false;
    }
    std::error_code ec;
    // A failure here is not checked; the following reads and writes report their own errors.
    fs::create_directories(folder_, ec);
    reload();
    // reload has left "profileselect" an in-range int, or 0 for a newly made list.
    const int stored = static_cast<int>(files::toInteger(files::member(list_, kSelectMember)));
    applySelection(stored);
    return true;
}

void ProfileList::applySelection(int position) {
    if (files::toInteger(files::member(list_, kSelectMember)) != position) {
        // Only a changed position marks the list dirty.
        list_[kSelectMember] = position;
        dirty_ = true;
    }
    selectedUUID_ = UUIDOf(position);
    ensureProfileFile(position);
    finish();
}

bool ProfileList::Select(int position) {
    if (folder_.empty()) {
        return false;
    }
    reload();
    if (position < 0 || position >= Count()) {
        // finish still writes any repair reload made, even though nothing is selected.
        finish();
        return false;
    }
    applySelection(position);
    return true;
}

int ProfileList::Add() {
    if (folder_.empty()) {
        return -1;
    }
    reload();
    const int count = Count();
    // The count is checked after reload, so profiles added elsewhere count toward
    // kMaxAddedProfiles.
    if (count >= kMaxAddedProfiles) {
        finish();
        return -1;
    }
    int n = 1;
    // Example: with "profile1" and "Profile2" listed, the new name is "profile3".
    while (nameTaken("profile" + std::to_string(n))) {
        ++n;
    }
    const std::string name = "profile" + std::to_string(n);
    const std::optional<std::string> id = newProfileId();
    // The file first: the list never names a profile whose file could not be made.
    if (!id || !writeProfile(defaultDocument(), name, *id)) {
        finish();
        return -1;
    }
    appendEntry(name, *id);
    // appendEntry has already marked the list dirty, so finish writes this position too.
    list_[kSelectMember] = count;
    finish();
    return count;
}

int ProfileList::Delete(std::string_view chosenUUID) {
    if (folder_.empty()) {
        return -1;
    }
    reload();
    const int s = target(chosenUUID);
    const int count = Count();
    // Fewer than two profiles refuses the delete, so a list is never left empty.
    if (s < 0 || s >= count || count < 2) {
        finish();
        return -1;
    }
    // Example: deleting position 2 of four selects 1; deleting position 0 selects 0, the entry
    // that was at 1.
    const int next = s == 0 ? 0 : s - 1;
    const std::string uuid = UUIDOf(s);
    Json::Value removed;
    list_[kListMember].removeIndex(static_cast<Json::ArrayIndex>(s), &removed);
    list_[kSelectMember] = next;
    // The list first: a crash in between leaves a stray file, never a listed profile without one.
    if (files::WriteJsonDocument(ListFilePath(), list_)) {
        std::error_code ec;
        if (const std::optional<fs::path> file = ProfileFileOf(uuid)) {
            fs::remove(*file, ec);
        }
        if (ec) {
            log::debugf("profile list: cannot delete %s.Json: %s", uuid.c_str(),
                        ec.message().c_str());
        }
    }
    // Written or not, the list is not written again: a failed write leaves the file listing
    // the profile with its file, and the next read brings it back.
    dirty_ = false;
    // The stored selection already equals `next`, so applySelection only sets the id, makes a
    // missing file and writes nothing more.
    applySelection(next);
    return next;
}

int ProfileList::Copy(std::string_view chosenUUID) {
    if (folder_.empty()) {
        return -1;
    }
    reload();
    const int source = target(chosenUUID);
    if (source < 0 || source >= Count()) {
        finish();
        return -1;
    }
    std::string name = NameOf(source) + " copy";
    // Example: "game" with "game copy" taken becomes "game copy copy".
    while (nameTaken(name)) {
        name += " copy";
    }
    const std::optional<std::string> id = newProfileId();
    const std::optional<fs::path> sourceFile = ProfileFileOf(UUIDOf(source));
    // An unreadable source still gives a copy, holding only name and id.
    const Json::Value document = sourceFile ? files::ReadJsonDocument(*sourceFile) : Json::Value();
    if (!id || !writeProfile(document, name, *id)) {
        finish();
        return -1;
    }
    appendEntry(name, *id);
    finish();
    return Count() - 1;
}

RenameResult ProfileList::Rename(std::string_view newName, std::string_view chosenUUID) {
    if (folder_.empty()) {
        return RenameResult::NoProfile;
    }
    reload();
    // Checked before the target, so a blank name is refused even when no profile could be found.
    if (isBlankProfileName(newName)) {
        finish();
        return RenameResult::Blank;
    }
    const int s = target(chosenUUID);
    if (s < 0 || s >= Count()) {
        finish();
        return RenameResult::NoProfile;
    }
    if (nameTaken(newName, s)) {
        finish();
        return RenameResult::NameInUse;
    }
    const std::string name = files::toValidUtf8(newName);
    list_[kListMember][static_cast<Json::ArrayIndex>(s)][kNameMember] = name;
    dirty_ = true;
    // The list is written before the profile file, so the list's name stands even when the file
    // cannot be updated.
    finish();

    const std::optional<fs::path> file = ProfileFileOf(UUIDOf(s));
    Json::Value document = file ? files::ReadJsonDocument(*file) : Json::Value();
    if (document.isObject()) {
        document[kNameMember] = name;
        files::WriteJsonDocument(*file, document);
    } else if (file && pathTaken(*file)) {
        // Left for the device's load, which repairs it; the list never overwrites what it
        // cannot read.
        log::debugf("profile list: %s is damaged, its name is not updated", file->string().c_str());
    } else {
        ensureProfileFile(s);
    }
    // Renamed is returned even when only the list entry changed.
    return RenameResult::Renamed;
}

ImportResult ProfileList::CheckImportFile(const fs::path& file) {
    Json::Value document;
    return readImportFile(file, document);
}

ImportResult ProfileList::Import(const fs::path& file) {
    if (folder_.empty()) {
        return ImportResult::NoList;
    }
    Json::Value document;
    // The file is checked before the list is read, so a refused file leaves the list file
    // untouched.
    if (const ImportResult check = readImportFile(file, document);
        check != ImportResult::Imported) {
        log::debugf("profile list: %s is not imported (%d)", file.string().c_str(),
                    static_cast<int>(check));
        return check;
    }
    reload();
    std::string name = files::toValidUtf8(file.stem().string());
    // Suffixes accumulate: "game", then "game(1)", then "game(1)(2)".
    for (int k = 1; nameTaken(name); ++k) {
        name += "(" + std::to_string(k) + ")";
    }
    const std::optional<std::string> id = newProfileId();
    if (!id || !writeProfile(std::move(document), name, *id)) {
        finish();
        return ImportResult::WriteFailed;
    }
    appendEntry(name, *id);
    finish();
    return ImportResult::Imported;
}

ExportResult ProfileList::Export(const fs::path& file, std::string_view chosenUUID) {
    if (folder_.empty()) {
        return ExportResult::NoProfile;
    }
    reload();
    const int s = target(chosenUUID);
    // Written before the checks, so any repair reload made is kept even when nothing is exported.
    finish();
    if (s < 0 || s >= Count()) {
        return ExportResult::NoProfile;
    }
    const std::optional<fs::path> source = ProfileFileOf(UUIDOf(s));
    const Json::Value document = source ? files::ReadJsonDocument(*source) : Json::Value();
    // Any non-null document is written out, even one that is not an object.
    if (document.isNull()) {
        return ExportResult::ProfileUnreadable;
    }
    return files::WriteJsonDocument(file, document) ? ExportResult::Exported
                                                    : ExportResult::WriteFailed;
}

bool ProfileList::Reset(std::string_view chosenUUID) {
    if (folder_.empty()) {
        return false;
    }
    reload();
    const int s = target(chosenUUID);
    finish();
    if (s < 0 || s >= Count()) {
        return false;
    }
    Json::Value document = defaultDocument();
    // A missing or damaged default file refuses the reset before the profile file is touched.
    if (!document.isObject()) {
        log::debug("profile list: no usable default data file, the profile is not reset");
        return false;
    }
    const std::string uuid = UUIDOf(s);
    const std::optional<fs::path> file = ProfileFileOf(uuid);
    if (!file) {
        return false;
    }
    if (kind_ == kHeadsetKind) {
        // The user's own equaliser sets are not part of the defaults.
        const Json::Value old = files::ReadJsonDocument(*file);
        // The saved equaliser members are read from the first element of the old "Device" array
        // and copied into the defaults' first "Device" element; members absent from the old file
        // are skipped.
        const Json::Value& oldEntry = files::element(files::member(old, "Device"), 0);
        for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
            const Json::Value& kept = files::member(oldEntry, key);
            if (!kept.isNull()) {
                files::objectElement(files::arrayMember(document, "Device"), 0)[key] = kept;
            }
        }
    }
    return writeProfile(std::move(document), NameOf(s), uuid);
}

}  // namespace korvane::profile
