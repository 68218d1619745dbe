// The palette dialog over a MemoryControl tree built from the real skin file, with a window that
// records how its run ended and temporary user and default folders.
#pragma once

#include "tests/support/recording_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "lighting/colour_file.h"
#include "lighting/panel/colour_select_wnd.h"
#include "platform/files/json_document.h"
#include "tests/files/temp_folder.h"
#include "tests/support/skin_tree.h"
#include "ui/argb_text.h"
#include "ui/memory_control.h"

namespace korvane::lighting::palette {

inline std::filesystem::path sourceRoot() { return KORVANE_SOURCE_ROOT; }
inline std::filesystem::path paletteSkinFile() { return sourceRoot() / "skin/XML/PalletDialog.ui"; }

// The dialog's skin as a control tree.
inline std::unique_ptr<ui::MemoryControl> paletteFromSkin() {
    return korvane::testing::pageFromSkin(paletteSkinFile());
}

// A window that records its calls.
using korvane::testing::RecordingWindow;

class PaletteRig {
  public:
    PaletteRig() {
        std::filesystem::create_directories(defaults);
        std::filesystem::copy_file(sourceRoot() / "DefaultData" / kColourFileName,
                                   defaults / kColourFileName);
        root = paletteFromSkin();
        dialog = std::make_unique<CColorSelectWnd>(root.get(), window, ColourFile(user, defaults));
        root->setNotificationHandler([this](const ui::Notification& n) { dialog->OnNotify(n); });
    }

    // As the main window opens it: the colour in, the multi-colour choice off, then shown.
    void open(ui::Argb colour) {
        dialog->ShowPickedColour(colour);
        dialog->EnableSevenColour(false);
        root->showWindow();
    }

    ui::MemoryControl& control(std::string_view name) const {
        auto* c = dynamic_cast<ui::MemoryControl*>(root->find(name));
        if (c == nullptr) {
            ADD_FAILURE() << "no control " << name;
            static ui::MemoryControl none("Button", "none");
            return none;
        }
        return *c;
    }
    ui::MemoryControl& preset(int n) const { return control("color_option_" + std::to_string(n)); }
    ui::MemoryControl& slot(int n) const { return control("collect_color_option_" + std::to_string(n)); }
    std::string text(std::string_view name) const { return control(name).text(); }
    ui::Argb shown() const { return control("color_show_btn").backgroundColour(); }
    std::string paletteColour() const { return control("Pallet").attribute("selectcolor"); }

    // The user picks `colour` in the palette field.
    void pick(ui::Argb colour) {
        control("Pallet").setAttribute("selectcolor", ui::formatArgb(colour));
        control("Pallet").emitNotification(ui::notify::kColorChanged, colour);
    }
    // The user types `text` into an edit and leaves it.
    void type(std::string_view edit, std::string_view text) {
        control(edit).setText(text);
        control(edit).emitNotification(ui::notify::kKillFocus);
    }

    std::filesystem::path userFile() const { return user / kColourFileName; }
    Json::Value document() const { return files::ReadJsonDocument(userFile()); }
    Json::Value collected(int n) const {
        return document()[key::kRoot][key::kCollected][static_cast<Json::ArrayIndex>(n)];
    }

    korvane::testing::TempFolder folder;
    std::filesystem::path user = folder / "user";
    std::filesystem::path defaults = folder / "program" / "DefaultData";
    RecordingWindow window;
    std::unique_ptr<ui::MemoryControl> root;
    std::unique_ptr<CColorSelectWnd> dialog;
};

}  // namespace korvane::lighting::palette
