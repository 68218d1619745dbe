// What the mouse and the keyboard share above the profiled base: the key list and the macro
// names.
//
// Threads: as the families (the driving thread).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "devices/profiled_device.h"
#include "keys/key_assignment.h"
#include "keys/macro_files.h"
#include "keys/macro_numbers.h"
#include "profile/profile_records.h"

namespace korvane::devices {

template <typename Profile>
class CKorvaneKeyedDevice : public CKorvaneProfiledDevice<Profile> {
  public:
    using CKorvaneProfiledDevice<Profile>::CKorvaneProfiledDevice;

    const std::vector<profile::KeyListEntry>& keyList() const { return keyList_; }
    // Stores `assignment` as key `position`'s current assignment and writes the key list into
    // the working profile entry (the caller saves). False for a position outside the list.
    bool StoreKeyAssignment(std::size_t position, const keys::KeyAssignment& assignment) {
        if (position >= keyList_.size()) {
            return false;
        }
        keyList_[position].assignment = assignment;
        profile_.WriteKeyList(keyList_);
        return true;
    }
    // Macro `number` was deleted from the list: keys bound to it take their default, keys bound
    // to a later macro move down one; the profile is saved when anything changed.
    void RenumberMacrosAfterDelete(int number) {
        bool changed = false;
        for (profile::KeyListEntry& entry : keyList_) {
            changed = keys::renumberAfterDelete(entry.assignment, entry.defaultAssignment, number) ||
                      changed;
        }
        if (changed) {
            profile_.WriteKeyList(keyList_);
            profile_.SaveProfile();
        }
    }
    // The macro names of "macro.config", as LoadLightLists read them last.
    const std::vector<std::string>& macroNames() const { return macroNames_; }
    // Refreshes the macro names, then the base lists (default_light.json, colour options).
    void LoadLightLists() override {
        macroNames_.clear();
        for (const keys::MacroInfo& info : keys::readMacroList(this->deviceDataFolder())) {
            macroNames_.push_back(info.name);
        }
        CKorvaneUSBDevice::LoadLightLists();
    }

  protected:
    using CKorvaneProfiledDevice<Profile>::profile_;
    std::vector<profile::KeyListEntry> keyList_;
    std::vector<std::string> macroNames_;
};

}  // namespace korvane::devices
