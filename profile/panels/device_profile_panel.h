// The profile list panel of a device page ("DeviceProfile"): the device's profiles in the
// drop-down list "device_profile_combo", the name field, the menu and the feature tabs. The
// profiles themselves, their files and the operations on them are the device's ProfileList;
// the panel runs the operations the main window routes to it on the profile its drop-down list
// shows and keeps its controls in step with the list.
//
// The drop-down list is refilled from the list after every operation and keeps its order; its
// current item follows its profile's id.
//
// UI thread only.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "profile/profile_list.h"
#include "ui/control.h"
#include "ui/required_controls.h"

namespace korvane::profile {

inline constexpr std::string_view kDeviceProfileSkin = "XML\\CustomControlXML\\DeviceProfile.xml";

class CDeviceProfileUI {
  public:
    // `root` holds the panel's controls; every one of them may be missing (see each method).
    explicit CDeviceProfileUI(ui::Control* root);

    ui::Control* control() const { return root_.get(); }

    // The device kind in the supported-device table's numbering (1 keyboard, 2 mouse, 3 mouse
    // pad, 6 mouse receiver, 7 headset, 9 keyboard receiver).
    void SetKind(int kind) { list_.SetKind(kind); }
    int Kind() const { return list_.Kind(); }
    // The device data folder (holds "ProfileList.ini" and the profile files) and the family's
    // default data file (read, never written). Forgets the list read from the old folder.
    void SetPaths(const std::filesystem::path& deviceDataFolder,
                  const std::filesystem::path& defaultDataFile);
    const std::filesystem::path& DeviceDataFolder() const { return list_.DeviceDataFolder(); }
    std::filesystem::path ListFilePath() const { return list_.ListFilePath(); }

    // Reads the list (creating it with "profile1" from the default data file when there is
    // none), fills the drop-down list, selects the stored selection without a notification
    // and sets the feature tabs' visibility by kind. Without a drop-down list the stored
    // selection still becomes SelectedUUID.
    void Initialise();

    // Makes entry `index` the selected profile: the drop-down list's current item (with or
    // without "itemselect"), the name field, "profileselect" and SelectedUUID. A selected
    // profile whose file is missing gets one from the default data file. False (nothing
    // changes) for an index out of range or without a drop-down list.
    bool Select(int index, ui::Notify notify);
    // The drop-down list's current position, −1 without a list control or a current item.
    int SelectedIndex() const;
    const std::string& SelectedUUID() const { return list_.SelectedUUID(); }
    // Where the device loads the selected profile from: folder / (SelectedUUID + ".Json");
    // nothing before a selection.
    std::optional<std::filesystem::path> SelectedProfileFile() const {
        return list_.SelectedProfileFile();
    }
    // The same for any id (nothing for an unsafe one).
    std::optional<std::filesystem::path> ProfileFileOf(std::string_view uuid) const {
        return list_.ProfileFileOf(uuid);
    }

    // The list as last read or written (the file's content): number of profiles, and the id
    // and name at a position ("" out of range).
    int Count() const { return list_.Count(); }
    std::string UUIDOf(int position) const { return list_.UUIDOf(position); }
    std::string NameOf(int position) const { return list_.NameOf(position); }

    std::string NameEditText() const;
    void SetNameEditText(std::string_view text);

    // "device_add_btn": appends "profileN" (the first N from 1 whose name is free) as a copy
    // of the default data file and records it as selected in the file; selecting it in the
    // drop-down list and loading it is the caller's. The new position, or −1 when the list
    // already holds kMaxAddedProfiles, there is no drop-down list or the new profile file
    // could not be written.
    int Add();
    // "device_sub_btn": removes the selected profile and its file, then selects the one
    // before it (position 0 when the first was removed) without a notification; the caller
    // loads SelectedUUID into the device as after a selection. The new selected position, or
    // −1 when nothing was selected or only one profile is left.
    int Delete();
    // "device_copy_btn": appends a copy of the selected profile named "<name> copy" (" copy"
    // added until the name is free). The selection stays. The new position, or −1.
    int Copy();
    // "device_profile_edit_save_btn" with the name field's text.
    RenameResult Rename(std::string_view newName);
    // "device_import_btn": appends the file's profile (its "Device" content as it is) named
    // after the file ("game", "game(1)", "game(1)(2)"). The selection stays.
    ImportResult Import(const std::filesystem::path& file);
    // "device_export_btn": writes the selected profile's document unchanged to `file`.
    ExportResult Export(const std::filesystem::path& file);
    // "device_reset_btn" (after the user confirmed): the selected profile's file becomes the
    // default data file with the profile's name and id; a headset keeps its
    // "CustomEQNameInfo" and "CustomEQHzValueInfo". The caller reloads the profile into the
    // device. False (nothing written) without a selection or when the default data file is
    // missing or damaged, so a reset never leaves a profile emptier than the defaults.
    bool Reset();

    // "profile_fun_spread_btn": "profile_menu_layout" shown or hidden.
    void ShowMenu(bool show);
    bool MenuVisible() const;
    // Selects feature tab n (1 "deng_Op_tab" … 8 "Virtual7.1_Op_tab") without a notification
    // and clears the others; any other n clears them all.
    void ShowFeatureTab(int number);

    // Whether `file` is one Import takes: a JSON object with "profilename" and "profileUUID".
    static ImportResult CheckImportFile(const std::filesystem::path& file) {
        return ProfileList::CheckImportFile(file);
    }
    static bool IsImportableProfile(const std::filesystem::path& file) {
        return ProfileList::IsImportableProfile(file);
    }

  private:
    ui::Control* combo() const;
    ui::Control* nameEdit() const;
    ui::Control* menu() const;
    ui::Control* tab(int number) const;
    ui::Control* lookUp(ui::ControlRef& slot, std::string_view name) const;

    // Operations need the folder and the drop-down list, whose current item names the profile
    // they work on.
    bool ready() const;
    std::string chosenUUID() const;
    // Where the drop-down list's current item is after an operation: its profile's position in
    // the list, else the profile selected before the operation (−1 for neither).
    int follow(std::string_view chosen, std::string_view previouslySelected) const;
    // Refills the drop-down list when it differs from the list and makes `current` its current
    // item, without a notification.
    void showList(int current);
    void applyTabVisibility();

    ui::ControlRef root_;
    mutable ui::ControlRef combo_, nameEdit_, menu_;
    mutable std::array<ui::ControlRef, 8> tabs_;

    ProfileList list_;
};

// The controls the panel and the main window's profile buttons look up in the skin file.
void declareDeviceProfileControls(ui::RequiredControls& required);

}  // namespace korvane::profile
