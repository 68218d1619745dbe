// The palette dialog: one colour picked from the palette control, typed as red, green and
// blue, chosen from 20 preset colours of the skin, or from 20 collected slots that the user
// fills and that are kept in the colour file (lighting/colour_file.h). Logic over the UI contract, so
// it runs on Qt widgets and on MemoryControl trees alike; the window it runs in ends its
// modal run through ui::SecondaryWindow (result 1 confirmed, 0 closed, 2 no palette).
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "lighting/colour_file.h"
#include "ui/control.h"
#include "ui/required_controls.h"
#include "ui/secondary_window.h"

namespace korvane::lighting::palette {

inline constexpr std::string_view kPaletteSkin = "XML\\PalletDialog.xml";
inline constexpr int kPresetCount = 20;
inline constexpr int kCollectedCount = 20;
// "color_show_btn" shows this while the multi-colour choice is set.
inline constexpr std::string_view kSevenColourImage = "common/base1.png";
// What a filled collected slot carries as user data.
inline constexpr std::string_view kFilledSlot = "1";

namespace name {
inline constexpr std::string_view kPalette = "Pallet";
inline constexpr std::string_view kShow = "color_show_btn";
inline constexpr std::string_view kEditR = "color_edit_r";
inline constexpr std::string_view kEditG = "color_edit_g";
inline constexpr std::string_view kEditB = "color_edit_b";
inline constexpr std::string_view kPreset = "color_option_";
inline constexpr std::string_view kCollected = "collect_color_option_";
inline constexpr std::string_view kSevenColour = "7color";
inline constexpr std::string_view kSevenColourLayout = "7color_layout";
inline constexpr std::string_view kOk = "okbtn";
}  // namespace name

// The results of the modal run.
namespace result {
inline constexpr int kClosed = 0;
inline constexpr int kConfirmed = 1;
inline constexpr int kNoPalette = 2;
}  // namespace result

class CColorSelectWnd {
  public:
    // `root` is the dialog's window; the dialog does not outlive `window` or `file`'s folders.
    CColorSelectWnd(ui::Control* root, ui::SecondaryWindow& window, ColourFile file);

    // Every notification of the window.
    void OnNotify(const ui::Notification& n);

    // "windowinit": the colour file (or its default copy), the colour being edited, the
    // multi-colour state, then the collected slots.
    void WindowInit();

    void ShowPickedColour(ui::Argb colour);
    void SetSevenColourFlag(bool on);
    void EnableSevenColour(bool on);
    // Fills the chosen collected slot (when it is still selected) with the current colour.
    void ApplyToCollected();
    void SaveCollected();
    void SavePresets();
    void LoadCollected();

    // The window's DPI; a value not in 48, 72, …, 192 gives 96 (and a debug line).
    void SetScale(int dpi);
    int scale() const { return scale_; }

    ui::Argb currentColour() const { return currentColour_; }
    int presetIndex() const { return presetIndex_; }
    int collectedIndex() const { return collectedIndex_; }
    bool sevenColourFlag() const { return sevenColourFlag_; }
    const ColourFile& colourFile() const { return file_; }

    static void declareControls(ui::RequiredControls& required);

  private:
    ui::Control* find(std::string_view name) const;
    ui::Control* indexed(std::string_view prefix, int index) const;
    void showComponents(ui::Argb colour);
    void setPaletteColour(ui::Argb colour);
    // The three edits as the colour's components, each clamped and its text corrected.
    ui::Argb readEdits();
    void onPresetSelected(int index, ui::Control* sender);
    void onCollectedSelected(int index, ui::Control* sender);
    void onOk();

    ui::ControlRef root_;
    ui::SecondaryWindow& window_;
    ColourFile file_;
    ui::Argb currentColour_ = 0;
    int presetIndex_ = 4;
    int collectedIndex_ = 0;
    bool sevenColourFlag_ = false;
    int scale_ = 96;
};

}  // namespace korvane::lighting::palette
