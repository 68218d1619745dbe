// Shared pieces of the lighting panel tests: the panel's controls as a plain control tree (the
// skin file's names and kinds), and a device made for the tests that records what the panel
// and the sync engine ask of it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lighting/lighting_target.h"
#include "lighting/panel/light_control.h"
#include "lighting/panel/light_panel_controls.h"
#include "ui/memory_control.h"

namespace korvane::lighting::panel::test {

// Builds the panel's controls in memory, nested as the skin file nests them. Each add returns the
// new child, so a chained add puts a control inside the container it just made. The caller owns
// the returned root.
inline std::unique_ptr<ui::MemoryControl> makePanelTree() {
    auto root = std::make_unique<ui::MemoryControl>("LightControl", "LightControlItem");
    root->add("Button", "deng_same_mode").setVisible(false);
    auto& effect = root->add("Container", "lighteffect_layout");
    effect.add("Combo", "light_combo_modeSelect");
    effect.add("Container", "light_combo_ZZCCmodeSelectLayout")
        .add("Combo", "light_combo_ZZCCmodeSelect");
    auto& custom = effect.add("Container", "lightcustom_layout");
    custom.add("Combo", "light_combo_custommodeSelect");
    custom.add("Button", "custom_bright_color_btn");
    custom.add("Button", "custom_off_color_btn");
    effect.add("Container", "light_combo_AudiomodeSelectLayout")
        .add("Combo", "light_combo_audiomodeSelect");
    effect.add("Container", "deng_light_layout").add("Slider", "deng_light_slider");
    effect.add("Container", "deng_speed_layout").add("Slider", "deng_speed_slider");
    auto& fx = effect.add("Container", "deng_fx_layout");
    // Both FX options carry the same group attribute, fx.
    fx.add("Option", "deng_FXL_check").setAttribute("group", "fx");
    fx.add("Option", "deng_FXR_check").setAttribute("group", "fx");
    // The tab layout gets two pages, the colour page first and the audio page second. Only the
    // colour page gets children here.
    auto& tabs =
        effect.add("Container", "light_color_layout").add("TabLayout", "light_color_tablayout");
    auto& page = tabs.add("Container", "light_color_page");
    tabs.add("Container", "light_audio_page");
    page.add("Option", "deng_7color_check");
    auto& colour = page.add("Container", "deng_color_layout");
    // The option buttons take these preset colours in order. The loop reads presets[i] for every
    // index below kColourOptionCount, so that count must not exceed the eight entries here.
    const ui::Argb presets[] = {0xFFFF0000, 0xFFFF8000, 0xFFFFFF00, 0xFF00FF00,
                                0xFF00FFFF, 0xFF0000FF, 0xFF8000FF, 0xFFFFFFFF};
    for (int i = 0; i < kColourOptionCount; ++i) {
        // The buttons are named color_option_0, color_option_1, and so on, in the order of the
        // presets.
        colour.add("Button", "color_option_" + std::to_string(i)).setBackgroundColour(presets[i]);
    }
    colour.add("Edit", "deng_edit_R");
    colour.add("Edit", "deng_edit_G");
    colour.add("Edit", "deng_edit_B");
    colour.add("Button", "deng_colordp_btn");
    page.add("Container", "colorpallet_layout").add("ColorPalette", "deng_Color_Pallet");
    return root;
}

// A device for the tests: keeps its record, logs every call the lighting makes, and shows the
// record on its panel when the profile is "reloaded" (what the families' LoadProfile does). Its
// custom groups log too, as the keyboard's would run.
class TestLightTarget : public LightingTarget, public CustomGroupTarget {
  public:
    // zones sets how many sync zones the device reports, and each zone starts at 0.
    explicit TestLightTarget(LightKind kind, int zones = 3)
        : kind_(kind), zones_(static_cast<std::size_t>(zones), 0) {}

    LightKind lightKind() const override { return kind_; }
    // Returns the words last stored by SetLightEffect or setRecord. Reading adds nothing to the
    // log.
    LightWords GetLightEffect() const override { return record_; }
    void SetLightEffect(std::uint32_t w1, std::uint32_t w2, std::uint32_t w3,
                        std::uint32_t w4) override {
        // Stores all four words before logging, because tests compare the log order with the order
        // of calls.
        record_ = LightWords{w1, w2, w3, w4};
        log.push_back("SetLightEffect");
    }
    void SaveProfile() override { log.push_back("SaveProfile"); }
    // Logs first, then runs the onLoadProfile hook, then shows the record on the panel when
    // refreshOnLoad is set and a panel is attached. A hook that changes the record is therefore
    // reflected in what the panel shows. It always returns 1.
    int LoadProfile() override {
        log.push_back("LoadProfile");
        if (onLoadProfile) {
            onLoadProfile();
        }
        if (refreshOnLoad && panel != nullptr) {
            panel->ShowLightEffect(record_);
        }
        return 1;
    }
    int WriteDeviceSettings(int profile, int first, int third, int width, int height) override {
        // The entry holds all five arguments in call order, for example
        // WriteDeviceSettings(0,0,1,1280,720).
        log.push_back("WriteDeviceSettings(" + std::to_string(profile) + "," +
                      std::to_string(first) + "," + std::to_string(third) + "," +
                      std::to_string(width) + "," + std::to_string(height) + ")");
        return 1;
    }
    int zoneCount() const override {
        // The zones and the write count are read and written only under zonesMutex_, so a sync
        // engine on another thread and the test thread can use them together.
        std::lock_guard lock(zonesMutex_);
        return static_cast<int>(zones_.size());
    }
    void SetSyncColour(int zone, std::uint32_t packed) override {
        std::lock_guard lock(zonesMutex_);
        // A zone below 0 or at or above the count is ignored and not counted as a write. With 3
        // zones, zone 3 changes nothing.
        if (zone >= 0 && static_cast<std::size_t>(zone) < zones_.size()) {
            zones_[static_cast<std::size_t>(zone)] = packed;
            ++colourWrites_;
        }
    }
    std::vector<std::uint32_t> zones() const {
        std::lock_guard lock(zonesMutex_);
        // Returns a copy taken under the lock, so the caller can read it after the lock is
        // released.
        return zones_;
    }
    int colourWrites() const {
        std::lock_guard lock(zonesMutex_);
        return colourWrites_;
    }
    // sync_ and open_ are atomics, so they are read and set without the mutex.
    bool syncActive() const override { return sync_.load(); }
    void setSyncActive(bool on) override {
        sync_.store(on);
        // The call is logged only when logSync is set, so tests that don't check sync keep their
        // expected logs free of it.
        if (logSync) {
            log.push_back(on ? "setSyncActive(1)" : "setSyncActive(0)");
        }
    }
    bool channelOpen() const override { return open_.load(); }
    // This setter is for tests only, and the channel starts open.
    void setChannelOpen(bool open) { open_.store(open); }
    bool lightingOwner() const override { return owner_; }
    void setLightingOwner(bool owner) override {
        owner_ = owner;
        // Every call is appended, repeats included, so a test can check the exact order of true
        // and false it received.
        ownerCalls.push_back(owner);
    }
    void LoadLightLists() override { log.push_back("LoadLightLists"); }
    LightLists lightLists() const override { return lists; }
    void SelectCustomGroup(int group) override {
        log.push_back("SelectCustomGroup(" + std::to_string(group) + ")");
    }
    void RefreshCustomGroup() override { log.push_back("RefreshCustomGroup"); }
    void FillCustomGroup(bool on) override {
        log.push_back(on ? "FillCustomGroup(1)" : "FillCustomGroup(0)");
    }

    // Stores packed words without logging, so setting up a record leaves the log empty. record()
    // unpacks whatever words are current.
    void setRecord(const LightEffect& e) { record_ = packLightEffect(e); }
    LightEffect record() const { return unpackLightEffect(record_); }

    // The log has no lock; it is written only on the UI thread.
    std::vector<std::string> log;  // UI thread
    std::vector<bool> ownerCalls;
    // This hook runs inside LoadProfile before the panel refresh.
    std::function<void()> onLoadProfile;
    bool refreshOnLoad = false;
    bool logSync = false;
    // The panel is not owned. DeviceWithPanel sets it so that LoadProfile can show the record.
    CLightControlUI* panel = nullptr;
    // lightLists returns this as it stands; LoadLightLists only logs and does not fill it.
    LightLists lists;

  private:
    LightKind kind_;
    LightWords record_;
    mutable std::mutex zonesMutex_;
    std::vector<std::uint32_t> zones_;
    int colourWrites_ = 0;
    std::atomic<bool> sync_{false};
    std::atomic<bool> open_{true};
    bool owner_ = true;
};

// A test device with its own panel tree.
struct DeviceWithPanel {
    // Members are initialised in declaration order, so tree exists before panel is built from
    // tree.get().
    explicit DeviceWithPanel(LightKind kind, int zones = 3)
        : tree(makePanelTree()), panel(tree.get()), device(kind, zones) {
        panel.SetLightKind(kind);
        std::vector<std::string> names;
        // Thirty-two mode names, mode_0 to mode_31, all marked enabled.
        for (int i = 0; i < 32; ++i) {
            names.push_back("mode_" + std::to_string(i));
        }
        panel.SetModeList(names, std::vector<bool>(names.size(), true), 5, 4);
        // Links the device back to its panel, which LoadProfile needs when refreshOnLoad is set.
        device.panel = &panel;
    }
    ui::MemoryControl& control(std::string_view name) {
        // The name must be a control that makePanelTree adds; the lookup result is dereferenced
        // without a check.
        return *static_cast<ui::MemoryControl*>(tree->find(name));
    }

    std::unique_ptr<ui::MemoryControl> tree;
    CLightControlUI panel;
    TestLightTarget device;
};

}  // namespace korvane::lighting::panel::test
