// The mouse's page: the five sensitivity stages, the report rate and the pointer settings, the
// key drawing with its light buttons and the mirrored LED, the key, macro and recoil panels.
// Its binding table (kMouseBindings in mouse_page.cpp) routes the page's notifications to the
// handlers below and declares the controls the page needs in the skin.
//
// A handler reads its control, has the mouse object change the profile and write the settings
// (devices/mouse_device.h), and shows the result; a write the mouse did not take comes back
// through DeviceView::writeFailed and is shown in the window's status line.
//
// UI thread only.
#pragma once

#include <memory>
#include <string_view>

#include "devices/mouse_device.h"
#include "pages/device_page.h"
#include "pages/key_panels.h"
#include "ui/required_controls.h"

namespace korvane::pages {

inline constexpr const char* kMousePageSkin = "XML\\DeviceXml\\mousedevice.xml";
// The "brenta_" sensitivity edits take 200…6500.
inline constexpr int kBrentaMinimum = 200;
inline constexpr int kBrentaMaximum = 6500;

class MousePage : public DevicePage, public devices::MouseView {
  public:
    MousePage(PageHost& host, devices::CKorvaneMouseDevice& mouse, ui::Control* page);
    ~MousePage() override;

    devices::CKorvaneMouseDevice& mouse() { return mouse_; }
    ui::Control* panelItem(std::string_view name) const;
    // The key, macro and recoil panels (built by CreateKeyPanels).
    KeyPanels* keyPanels() const override { return keyPanels_.get(); }
    // Builds them on "KeySetControlItem", "MacroControlItem" and "ShootControlItem".
    void CreateKeyPanels();

    // The base binding (key_ and light_ buttons of the "SelectPanel"), then the mouse's own
    // controls: "mouse_device_seting_layout", "light_0_" and "logo".
    void BindPage() override;
    // The lighting in its panel (or the light lists read again), the five stages (enable,
    // value, colour), the report rate and the pointer controls.
    // The key buttons follow every save of the key panel and the deletion of a macro.
    void KeysChanged() override { showKeyLabels(); }
    void RefreshPage() override;
    // Paints the mirrored LED control ("light_0_"), then the base.
    void PaintLightFrame() override;
    // The binding table, then the key buttons and the key panels.
    bool OnNotify(const ui::Notification& n) override;

    // ---- MouseView ----
    void showLayout(const drivers::mouse::SensitivityScale& scale) override;

    // Slider N at index i, edit N with the value i shows; the active stage's look.
    void ShowStage(int stage, int index);

    // ---- Handlers (index: the stage or option number; -1 for single controls) ----
    // "movevaluechanged" of "DPI_slider_" N: shows the value, stores nothing.
    void OnStageSliderMoved(int stage);
    // "valuechanged" of "DPI_slider_" N.
    void OnStageSliderReleased(int stage);
    // "killfocus" of "DPI_edit_" N.
    void OnStageEditKillFocus(int stage);
    // "selectchanged" of "DPI_enable_check_" N.
    void OnStageEnableChanged(int stage);
    // "selectchanged" of "DPI_select_check_" N (acts only when it is selected).
    void OnStageSelected(int stage);
    // "selectchanged" of "polling_rate_option_" N (acts only when it is selected).
    void OnReportRateSelected(int option);
    // "valuechanged" of the pointer sliders and "selectchanged" of the pointer checks: stored
    // in the profile's system words and saved; nothing is sent.
    void OnPointerSpeed(int);
    void OnScrollSpeed(int);
    void OnDoubleClick(int);
    void OnPointerPrecision(int);
    void OnScrollsPage(int);
    // "mouse_device_seting_option_" N: page N of the settings layout.
    void OnSettingsOption(int index);
    // "movevaluechanged" of "brenta_DPI_slider_" N and "killfocus" of "brenta_DPI_edit_" N.
    void OnBrentaSliderMoved(int stage);
    void OnBrentaEditKillFocus(int stage);
    // The palette chose `argb` for stage N ("DPI_color_option_" N).
    void SetStageColour(int stage, uint32_t argb);

    // ---- Orders from outside the page (the command line through the window) ----
    // Each acts as the user would on the page, so the page shows it.
    int ApplyStageIndex(int stage, int index);
    int ApplyActiveStage(int stage);
    int ApplyStageEnabled(int stage, bool on);
    int ApplyReportRate(int rate);

    // The control names this page looks up in its skin file.
    static void declareControls(ui::RequiredControls& required);

  private:
    void showKeyLabels();
    // The drawing's own captions of the key buttons, by position.
    std::vector<std::string> captions_;
    ui::Control* control(std::string_view prefix, int index) const;
    void showStages();
    void updateEnableChecks();
    void showReportRate(int rate);
    void showPointerSettings();
    void storePointer(std::string_view name,
                      void (*apply)(profile::MouseSystemStages&, const ui::Control&));

    devices::CKorvaneMouseDevice& mouse_;
    ui::ControlRef settingsLayout_;
    ui::ControlRef mirrorLed_;
    ui::ControlRef logo_;
    std::unique_ptr<KeyPanels> keyPanels_;
};

// The same declarations as MousePage::declareControls.
void declareMousePageControls(ui::RequiredControls& required);

}  // namespace korvane::pages
