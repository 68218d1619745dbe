// A device family as the key, macro and recoil panels see it (keys/panels/key_panel_device.h):
// the mouse and the keyboard offer the same operations, so one adapter serves both.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "keys/panels/key_panel_device.h"

namespace korvane::pages {

template <typename Device>
class FamilyKeyPanelDevice : public keys::panels::KeyPanelDevice {
  public:
    // `macroNames` receives the macro names whenever they were read again (the page passes
    // them to the key panel's SetMacroNames); it may be empty.
    explicit FamilyKeyPanelDevice(
        Device& device, std::function<void(const std::vector<std::string>&)> macroNames = {})
        : device_(device), macroNames_(std::move(macroNames)) {}

    int kind() const override { return static_cast<int>(device_.kind()); }
    std::filesystem::path deviceDataFolder() const override { return device_.deviceDataFolder(); }
    std::filesystem::path defaultDataFolder() const override {
        return device_.defaultDataFolder();
    }
    profile::CBasicProfiledata& profileData() override { return device_.profileData(); }
    // Every "*.Json" file of the device data folder: the profile files are named by their id
    // there, and nothing else in the folder has that extension.
    std::vector<std::filesystem::path> profileFiles() const override {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(device_.deviceDataFolder(), ec)) {
            if (e.path().extension() == ".Json" && e.is_regular_file(ec)) {
                files.push_back(e.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    // Stores the assignment, writes the key list into the profile and saves it.
    void storeKeyAssignment(std::size_t position, const keys::KeyAssignment& assignment) override {
        if (device_.StoreKeyAssignment(position, assignment)) {
            device_.SaveProfile();
        }
    }
    int uploadUsedMacros() override { return device_.UploadMacros(device_.CollectUsedMacros()); }
    void writeKeyTable() override { device_.WriteOwnKeys(); }
    void saveProfile() override { device_.SaveProfile(); }
    void macroListChanged() override {
        device_.LoadLightLists();
        if (macroNames_) {
            macroNames_(device_.macroNames());
        }
    }
    void macroDeleted(int number) override {
        device_.RenumberMacrosAfterDelete(number);
        macroListChanged();
    }

  private:
    Device& device_;
    std::function<void(const std::vector<std::string>&)> macroNames_;
};

}  // namespace korvane::pages
