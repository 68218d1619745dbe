// What the mouse and the keyboard share above the device base: a profile of their own kind with
// a key list, the macro names, and the profile operations that only differ in what the family
// takes out of the profile (`applyProfile`).
//
// Threads: as the families (the driving thread).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "devices/usb_device.h"
#include "keys/key_assignment.h"
#include "keys/macro_files.h"
#include "keys/macro_numbers.h"
#include "profile/profile_records.h"

namespace korvane::devices {

template <typename Profile>
class CKorvaneKeyedDevice : public CKorvaneUSBDevice {
  public:
    using CKorvaneUSBDevice::CKorvaneUSBDevice;

    void BindProfileFiles() override {
        profile_.setDefaultDataFilePath(defaultDataFile());
        profile_.setProfileFilePath(profileFile());
        profile_.setCustomEffectIndexPath(colourOptionsFile());
    }
    // BindProfileFiles, loads the profile file and takes it into the object. Returns 1.
    int ReloadProfile() override {
        BindProfileFiles();
        profile_.LoadEntry(profile_.profileFilePath());
        applyProfile();
        return 1;
    }
    // The profile's default data file becomes the profile (saved), then RefreshPage.
    void ResetProfile() {
        BindProfileFiles();
        profile_.LoadEntry(profile_.defaultDataFilePath());
        applyProfile();
        profile_.SaveProfile();
        RefreshPage();
    }
    void SaveProfile() override { profile_.SaveProfile(); }
    // Stores the lighting record and writes it into the working profile entry.
    void SetLightEffect(uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4) override {
        CKorvaneUSBDevice::SetLightEffect(word1, word2, word3, word4);
        profile_.WriteLightInfo(lighting::LightWords{word1, word2, word3, word4});
    }

    Profile& profileData() { return profile_; }
    const Profile& profileData() const { return profile_; }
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
        for (const keys::MacroInfo& info : keys::readMacroList(deviceDataFolder())) {
            macroNames_.push_back(info.name);
        }
        CKorvaneUSBDevice::LoadLightLists();
    }

  protected:
    // Takes the loaded profile entry into the object (key list, lighting, the family's own).
    virtual void applyProfile() = 0;

    // What a write returns to its caller: the guard's refusal reads as 0, as the device never
    // saw the write; everything else as the channel said.
    static int asReturned(int result) {
        return result == device::result::kUnreachable ? 0 : result;
    }

    Profile profile_;
    std::vector<profile::KeyListEntry> keyList_;
    std::vector<std::string> macroNames_;
};

}  // namespace korvane::devices
