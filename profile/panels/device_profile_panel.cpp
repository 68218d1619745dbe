/*
 * Keeps a device page's profile controls in step with its ProfileList. Controls are found by name
 * under the root on first use and cached in mutable slots. Each operation first records the id the
 * drop-down list shows and the list's selected id, then runs the list operation, then refills the
 * drop-down list and puts its current item back on a profile by id through follow and showList.
 * Tab visibility is set by device kind once the list is loaded.
 */
#include "profile/panels/device_profile_panel.h"

#include <vector>

#include "platform/log/logger.h"
#include "ui/control_lookup.h"

namespace korvane::profile {
namespace fs = std::filesystem;

namespace {

// The order gives the tab numbers 1 to 8 used by tab and ShowFeatureTab; tab number n is
// kTabNames[n - 1] and is cached in tabs_[n - 1].
constexpr std::array<std::string_view, 8> kTabNames = {
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
// One-based positions in kTabNames, e.g. kKeyTab 2 is "key_Op_tab" and kVirtualTab 8 is
// "Virtual7.1_Op_tab".
constexpr int kKeyTab = 2, kMacroTab = 3, kSystemTab = 4, kCursorTab = 5, kVoiceTab = 6,
              kMagicTab = 7, kVirtualTab = 8;

}  // namespace

// Nothing is looked up here; each control is searched for under `root` on first use.
CDeviceProfileUI::CDeviceProfileUI(ui::Control* root) : root_(root) {}

void CDeviceProfileUI::SetPaths(const fs::path& deviceDataFolder, const fs::path& defaultDataFile) {
    list_.SetPaths(deviceDataFolder, defaultDataFile);
}

// ---- controls ----

ui::Control* CDeviceProfileUI::lookUp(ui::ControlRef& slot, std::string_view name) const {
    // A control that is not found leaves the slot empty, so the next call searches again instead
    // of caching the miss.
    if (!slot) {
        slot = ui::find(root_.get(), name);
    }
    return slot.get();
}

ui::Control* CDeviceProfileUI::combo() const {
    return lookUp(combo_, "device_profile_combo");
}
ui::Control* CDeviceProfileUI::nameEdit() const {
    return lookUp(nameEdit_, "device_profile_name_edit");
}
ui::Control* CDeviceProfileUI::menu() const {
    return lookUp(menu_, "profile_menu_layout");
}
ui::Control* CDeviceProfileUI::tab(int number) const {
    // Numbers outside 1 to 8, e.g. 0 or 9, give no control rather than indexing past tabs_.
    if (number < 1 || number > static_cast<int>(kTabNames.size())) {
        return nullptr;
    }
    const auto i = static_cast<std::size_t>(number - 1);
    return lookUp(tabs_[i], kTabNames[i]);
}

int CDeviceProfileUI::SelectedIndex() const {
    const ui::Control* c = combo();
    return c != nullptr ? c->currentIndex() : -1;
}

std::string CDeviceProfileUI::NameEditText() const {
    const ui::Control* edit = nameEdit();
    return edit != nullptr ? edit->text() : std::string();
}

void CDeviceProfileUI::SetNameEditText(std::string_view text) {
    if (ui::Control* edit = nameEdit()) {
        edit->setText(text);
    }
}

void CDeviceProfileUI::ShowMenu(bool show) {
    if (ui::Control* m = menu()) {
        m->setVisible(show);
    }
}

bool CDeviceProfileUI::MenuVisible() const {
    const ui::Control* m = menu();
    return m != nullptr && m->visible();
}

void CDeviceProfileUI::ShowFeatureTab(int number) {
    for (int n = 1; n <= static_cast<int>(kTabNames.size()); ++n) {
        if (ui::Control* t = tab(n)) {
            // Notify::No keeps switching tabs from here from raising a selection event.
            t->setSelected(n == number, ui::Notify::No);
        }
    }
}

void CDeviceProfileUI::applyTabVisibility() {
    // Only the tabs listed for the kind change; every other tab keeps the visibility the skin gave
    // it.
    std::vector<int> hidden;
    std::vector<int> shown;
    switch (Kind()) {
        case 1:
            hidden = {kCursorTab};
            break;
        case 3:
        case 5:
            hidden = {kCursorTab, kMacroTab, kSystemTab, kKeyTab};
            break;
        case 4:
            hidden = {kCursorTab, kMacroTab, kKeyTab};
            break;
        case kHeadsetKind:
            hidden = {kCursorTab, kMacroTab, kSystemTab, kKeyTab};
            // The headset also forces its own tabs visible, whatever the skin set.
            shown = {kVoiceTab, kMagicTab, kVirtualTab};
            break;
        default:  // mice and receivers use every tab the skin shows
            break;
    }
    for (int n : hidden) {
        if (ui::Control* t = tab(n)) {
            t->setVisible(false);
        }
    }
    for (int n : shown) {
        if (ui::Control* t = tab(n)) {
            t->setVisible(true);
        }
    }
}

// ---- the drop-down list ----

bool CDeviceProfileUI::ready() const {
    // Both conditions are needed: without a folder the list cannot be read, without the drop-down
    // list there is no chosen profile.
    return !list_.DeviceDataFolder().empty() && combo() != nullptr;
}

std::string CDeviceProfileUI::chosenUUID() const {
    const ui::Control* c = combo();
    // The profile id is stored as the item's data by showList, so the current item names its
    // profile even after the list order changes.
    return c != nullptr ? c->itemData(c->currentIndex()) : std::string();
}

int CDeviceProfileUI::follow(std::string_view chosen, std::string_view previouslySelected) const {
    // By id, so an entry removed or added elsewhere does not move the user's choice to
    // another profile.
    const int position = list_.PositionOf(chosen);
    // Example: if the chosen profile was deleted by another window, the drop-down list lands on
    // the profile selected before; if that is gone too, the result is -1 and no item is current.
    return position >= 0 ? position : list_.PositionOf(previouslySelected);
}

void CDeviceProfileUI::showList(int current) {
    ui::Control* c = combo();
    if (c == nullptr) {
        return;
    }
    const std::vector<ProfileEntry> list = list_.Entries();
    // Compares count, then each item's text and id in order; the items are rebuilt only on a
    // difference, so an unchanged list leaves the control's items as they are.
    bool same = c->itemCount() == static_cast<int>(list.size());
    for (std::size_t i = 0; same && i < list.size(); ++i) {
        const int item = static_cast<int>(i);
        same = c->itemText(item) == list[i].name && c->itemData(item) == list[i].uuid;
    }
    if (!same) {
        c->clearItems();
        for (const ProfileEntry& e : list) {
            c->addItem(e.name, e.uuid);
        }
    }
    // A position outside the list becomes -1, meaning no current item.
    if (current < -1 || current >= static_cast<int>(list.size())) {
        current = -1;
    }
    // Selected only when it differs, and without a notification, so refreshing never looks like a
    // user choice.
    if (c->currentIndex() != current) {
        c->selectItem(current, ui::Notify::No);
    }
}

// ---- operations ----

void CDeviceProfileUI::Initialise() {
    // Without a folder nothing is read and the tabs are left as the skin set them.
    if (list_.DeviceDataFolder().empty()) {
        log::debug("profile list: Initialise without a device data folder");
        return;
    }
    list_.Load();
    // list_.Load has already set SelectedUUID, so only the display depends on the drop-down list.
    if (combo() != nullptr) {
        const int selected = list_.SelectedPosition();
        showList(selected);
        SetNameEditText(list_.NameOf(selected));
    }
    applyTabVisibility();
}

bool CDeviceProfileUI::Select(int index, ui::Notify notify) {
    if (!ready()) {
        return false;
    }
    // Read before the list operation, which rereads the list file and can move or remove entries.
    const std::string chosen = chosenUUID();
    const std::string previous = list_.SelectedUUID();
    const bool selected = list_.Select(index);
    // The refreshed drop-down list stays on the item shown before, so the selectItem below is a
    // real change and can raise "itemselect" when asked to.
    showList(follow(chosen, previous));
    if (!selected) {
        return false;
    }
    SetNameEditText(list_.NameOf(index));
    // Last, and from the item shown before: a handler of "itemselect" may call back into the
    // panel.
    combo()->selectItem(index, notify);
    return true;
}

int CDeviceProfileUI::Add() {
    if (!ready()) {
        return -1;
    }
    const std::string chosen = chosenUUID();
    const std::string previous = list_.SelectedUUID();
    // The list records the new profile as selected in its file, but the drop-down list keeps
    // showing the chosen one.
    const int added = list_.Add();
    showList(follow(chosen, previous));
    return added;
}

int CDeviceProfileUI::Delete() {
    if (!ready()) {
        return -1;
    }
    const std::string chosen = chosenUUID();
    const std::string previous = list_.SelectedUUID();
    // The profile removed is the one the drop-down list shows, not necessarily the stored
    // selection.
    const int next = list_.Delete(chosen);
    if (next < 0) {
        showList(follow(chosen, previous));
        return -1;
    }
    // The list's new selection is shown without a notification, and the name field follows it.
    showList(next);
    SetNameEditText(list_.NameOf(next));
    return next;
}

int CDeviceProfileUI::Copy() {
    if (!ready()) {
        return -1;
    }
    const std::string chosen = chosenUUID();
    const std::string previous = list_.SelectedUUID();
    const int copied = list_.Copy(chosen);
    showList(follow(chosen, previous));
    return copied;
}

RenameResult CDeviceProfileUI::Rename(std::string_view newName) {
    if (!ready()) {
        return RenameResult::NoProfile;
    }
    const std::string chosen = chosenUUID();
    const std::string previous = list_.SelectedUUID();
    const RenameResult result = list_.Rename(newName, chosen);
    // Looked up by id after the operation, so a list reread by Rename still yields the renamed
    // profile's position.
    const int renamed = follow(chosen, previous);
    showList(renamed);
    // On Blank or NameInUse the name field keeps the text the user typed.
    if (result == RenameResult::Renamed) {
        SetNameEditText(list_.NameOf(renamed));
    }
    return result;
}

ImportResult CDeviceProfileUI::Import(const fs::path& file) {
    if (!ready()) {
        return ImportResult::NoList;
    }
    const std::string chosen = chosenUUID();
    const std::string previous = list_.SelectedUUID();
    const ImportResult result = list_.Import(file);
    // A refused file is refused before the list is read: nothing to show.
    if (result == ImportResult::Imported || result == ImportResult::WriteFailed) {
        showList(follow(chosen, previous));
    }
    return result;
}

ExportResult CDeviceProfileUI::Export(const fs::path& file) {
    if (!ready()) {
        return ExportResult::NoProfile;
    }
    const std::string chosen = chosenUUID();
    const std::string previous = list_.SelectedUUID();
    const ExportResult result = list_.Export(file, chosen);
    // The list is shown again even on failure, since the list operation rereads and may repair the
    // list file.
    showList(follow(chosen, previous));
    return result;
}

bool CDeviceProfileUI::Reset() {
    if (!ready()) {
        return false;
    }
    const std::string chosen = chosenUUID();
    const std::string previous = list_.SelectedUUID();
    const bool reset = list_.Reset(chosen);
    showList(follow(chosen, previous));
    return reset;
}

// ---- skin ----

void declareDeviceProfileControls(ui::RequiredControls& required) {
    using ui::ControlKind;
    // Declares the buttons too, though the panel looks up only the drop-down list, name field and
    // menu itself.
    required.require(kDeviceProfileSkin, {{"device_profile_combo", ControlKind::Combo},
                                          {"device_profile_name_edit", ControlKind::Edit},
                                          {"profile_menu_layout", ControlKind::Container},
                                          {"profile_fun_spread_btn", ControlKind::Button},
                                          {"device_add_btn", ControlKind::Button},
                                          {"device_sub_btn", ControlKind::Button},
                                          {"device_copy_btn", ControlKind::Button},
                                          {"device_profile_edit_save_btn", ControlKind::Button},
                                          {"device_import_btn", ControlKind::Button},
                                          {"device_export_btn", ControlKind::Button},
                                          {"device_reset_btn", ControlKind::Button}});
    // Each feature tab is declared as a button, matching the selection calls made on it.
    for (std::string_view tab : kTabNames) {
        required.require(kDeviceProfileSkin, tab, ControlKind::Button);
    }
}

}  // namespace korvane::profile
