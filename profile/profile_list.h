// The profile list of a device: "ProfileList.ini" (a JSON document) in the device data folder,
// the profile files "<profileUUID>.Json" beside it, the selected profile, and the operations on
// them (add, delete, copy, rename, import, export, reset). No UI: the profile panel of a device
// page and korvanectl both work through it.
//
// Every operation re-reads the list file first and writes it (atomically) at its end when
// something changed, so the file always holds the state after the last operation. A
// "profileUUID" becomes a file name only after passing files::isSafeFileName: an entry whose id
// is unsafe, missing or a duplicate gets a fresh time stamp (see docs/profile-files.md,
// "The profile list").
//
// Delete, Copy, Rename, Export and Reset work on one profile, named by its id because the
// list is re-read first (a position could name another profile by then): the profile whose id
// is `chosenUUID`, or the selected profile when the list does not hold that id (e.g. it is
// empty). A window passes the profile its drop-down list shows.
//
// One thread at a time.
#pragma once

#include <json/value.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::profile {

inline constexpr std::string_view kProfileListFileName = "ProfileList.ini";
inline constexpr std::string_view kProfileFileExtension = ".Json";
// Add stops at this many profiles; copy and import do not check it.
inline constexpr int kMaxAddedProfiles = 50;
// The headset (device kind 7) keeps its custom equaliser sets through a reset.
inline constexpr int kHeadsetKind = 7;

// Rename's result; the values are the ones the main window tests.
enum class RenameResult {
    NameInUse = 0,  // another profile has this name (without case): "message_text_5"
    Renamed = 1,
    Blank = 2,      // only white space: "message_text_25"
    NoProfile = 3,  // nothing selected, or no list (no folder, no drop-down list): nothing to show
};

// Why an import file is or is not taken.
enum class ImportResult {
    Imported,
    NoList,       // no device data folder, or the skin has no drop-down list
    Unreadable,   // missing, not a regular file, or cannot be opened
    TooLarge,     // larger than files::kMaxJsonFileSize
    Damaged,      // not JSON, not UTF-8, nested too deep
    NotAProfile,  // JSON, but not an object holding "profilename" and "profileUUID"
    WriteFailed,  // the new profile file could not be written: nothing was added
};

enum class ExportResult {
    Exported,
    NoProfile,          // nothing selected, or no list (no folder, no drop-down list)
    ProfileUnreadable,  // the profile's file is missing or damaged: nothing written
    WriteFailed,
};

// Names compared the way the list compares them: ASCII letters without case, every other
// byte exactly (so UTF-8 text is never folded half-way).
bool profileNamesEqual(std::string_view a, std::string_view b);
// True when `name` holds nothing but white space (ASCII and Unicode White_Space, e.g.
// U+3000), i.e. is empty after trimming both ends.
bool isBlankProfileName(std::string_view name);

struct ProfileEntry {
    std::string name;
    std::string uuid;

    bool operator==(const ProfileEntry&) const = default;
};

class ProfileList {
  public:
    // The device kind in the supported-device table's numbering; Reset keeps the headset's
    // equaliser sets (kHeadsetKind).
    void SetKind(int kind) { kind_ = kind; }
    int Kind() const { return kind_; }
    // The device data folder (holds "ProfileList.ini" and the profile files) and the family's
    // default data file (read, never written). Forgets the list and the selection. Without a
    // folder every operation does nothing and touches no file.
    void SetPaths(const std::filesystem::path& deviceDataFolder,
                  const std::filesystem::path& defaultDataFile);
    const std::filesystem::path& DeviceDataFolder() const { return folder_; }
    const std::filesystem::path& DefaultDataFile() const { return defaultFile_; }
    std::filesystem::path ListFilePath() const;

    // Creates the folder, reads the list (repairing it, or creating it with "profile1" from the
    // default data file when there is none) and makes the stored "profileselect" the selected
    // profile, whose file is made from the defaults when missing. False without a folder.
    bool Load();

    // The list as last read or written (the file's content), in the file's order.
    std::vector<ProfileEntry> Entries() const;
    int Count() const;
    // The id and name at a position ("" out of range).
    std::string UUIDOf(int position) const;
    std::string NameOf(int position) const;
    // The position of an id (compared without ASCII case, as a case-blind file system would)
    // or of a name (compared as profileNamesEqual does); −1 when not listed.
    int PositionOf(std::string_view uuid) const;
    int PositionOfName(std::string_view name) const;

    // The profile the device loads: set by Load, Select and Delete.
    const std::string& SelectedUUID() const { return selectedUUID_; }
    // Its position in the list as last read or written, −1 when it is not there.
    int SelectedPosition() const { return PositionOf(selectedUUID_); }
    // Where the device loads the selected profile from: folder / (SelectedUUID + ".Json");
    // nothing before a selection.
    std::optional<std::filesystem::path> SelectedProfileFile() const;
    // The same for any id; nothing without a folder or for an id files::isSafeFileName refuses.
    std::optional<std::filesystem::path> ProfileFileOf(std::string_view uuid) const;

    // Makes entry `position` the selected profile and "profileselect"; a profile whose file is
    // missing gets one from the default data file. False (nothing changes) out of range.
    bool Select(int position);
    // Appends "profileN" (the first N from 1 whose name is free) as a copy of the default data
    // file and records it as "profileselect"; the selected profile stays until Select. The new
    // position, or −1 when the list already holds kMaxAddedProfiles or the new profile file
    // could not be written.
    int Add();
    // Removes the profile and its file, then selects the one before it (position 0 when the
    // first was removed). The new selected position, or −1 when there is no such profile or
    // only one is left.
    int Delete(std::string_view chosenUUID = {});
    // Appends a copy of the profile named "<name> copy" (" copy" added until the name is
    // free). The selection stays. The new position, or −1.
    int Copy(std::string_view chosenUUID = {});
    // Renames the profile in the list and in its file.
    RenameResult Rename(std::string_view newName, std::string_view chosenUUID = {});
    // Appends the file's profile (its "Device" content as it is) named after the file
    // ("game", "game(1)", "game(1)(2)"). The selection stays.
    ImportResult Import(const std::filesystem::path& file);
    // Writes the profile's document unchanged to `file`.
    ExportResult Export(const std::filesystem::path& file, std::string_view chosenUUID = {});
    // The profile's file becomes the default data file with the profile's name and id; a
    // headset keeps its "CustomEQNameInfo" and "CustomEQHzValueInfo". False (nothing written)
    // without such a profile or when the default data file is missing or damaged, so a reset
    // never leaves a profile emptier than the defaults.
    bool Reset(std::string_view chosenUUID = {});

    // Whether `file` is one Import takes: a JSON object with "profilename" and "profileUUID".
    static ImportResult CheckImportFile(const std::filesystem::path& file);
    static bool IsImportableProfile(const std::filesystem::path& file) {
        return CheckImportFile(file) == ImportResult::Imported;
    }

  private:
    // Re-reads the list file into list_ (see the header comment for the repairs); marks the
    // list for writing when it had to be repaired or created.
    void reload();
    bool takeListDocument(Json::Value document);
    bool recoverFromFolder();
    void createFirstProfile();
    // Writes the list file when something changed since it was read.
    void finish();

    // The position an operation on `chosenUUID` works on, −1 for none.
    int target(std::string_view chosenUUID) const;
    bool nameTaken(std::string_view name, int except = -1) const;
    std::optional<std::string> newProfileId() const;
    void appendEntry(const std::string& name, const std::string& uuid);
    Json::Value defaultDocument() const;
    bool writeProfile(Json::Value document, const std::string& name, const std::string& uuid);
    void ensureProfileFile(int position);
    void applySelection(int position);

    int kind_ = 0;
    std::filesystem::path folder_;
    std::filesystem::path defaultFile_;
    Json::Value list_;  // {"profilelist": [...], "profileselect": n}, always usable once read
    bool dirty_ = false;
    std::string selectedUUID_;
};

}  // namespace korvane::profile
