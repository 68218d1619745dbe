// What every family with a profile of its own kind shares above the device base: the profile
// files, loading, resetting and saving the profile, and the lighting record kept in it. The
// family says what it takes out of a loaded profile (`applyProfile`).
//
// Threads: as the families (the driving thread).
#pragma once

#include "devices/usb_device.h"

namespace korvane::devices {

template <typename Profile>
class CKorvaneProfiledDevice : public CKorvaneUSBDevice {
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

  protected:
    // Takes the loaded profile entry into the object (lighting and the family's own sections).
    virtual void applyProfile() = 0;

    // What a write returns to its caller: the guard's refusal reads as 0, as the device never
    // saw the write; everything else as the channel said.
    static int asReturned(int result) {
        return result == device::result::kUnreachable ? 0 : result;
    }

    Profile profile_;
};

}  // namespace korvane::devices
