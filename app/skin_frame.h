#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ui/control.h"
#include "ui/file_dialog.h"
#include "ui/skin_notifier.h"

namespace korvane::ui {
class RequiredControls;
}

// The skin window: a small popup below the main window's "skinbtn" offering background
// pictures and colours. A choice goes to every receiver of the skin notifier (the main
// window); a picture from the skin's own list, or the default one, is also recorded in
// "main.ini" in the user folder, which the main window reads at start.
namespace korvane::app {

inline constexpr const char* kSkinWindowSkin = "XML\\skin.xml";
// The background "skin_reset" chooses, relative to the skin folder.
inline constexpr const char* kDefaultBackground = "common/background.png";

// "main.ini": section "SKINIMAGE", keys "FLAGS" (1: a picture of the list, 0: the default)
// and "IMAGE".
inline constexpr const char* kSkinRecordFile = "main.ini";
inline constexpr const char* kSkinRecordSection = "SKINIMAGE";

// Writes FLAGS, then IMAGE, into "main.ini" in `userFolder` (made when missing), keeping the
// file's other sections and keys. False when it could not be written (logged).
bool recordSkinImage(const std::filesystem::path& userFolder, int flags, std::string_view image);

// The picture "main.ini" records as the user's choice: IMAGE when FLAGS is 1 and IMAGE is
// not empty; nullopt otherwise (no file, the default, damaged values).
std::optional<std::string> recordedSkinImage(const std::filesystem::path& userFolder);

// The image text for ui::Control::setBackgroundImage that names the picture `image` (relative
// to the skin folder, or absolute): the path itself, or file='...' for a path that would be
// read otherwise.
std::string skinImageText(std::string_view image);

class CSkinFrame {
public:
    struct Context {
        ui::SkinObserver& notifier;
        std::filesystem::path userFolder;
        ui::FileDialogService& files;
    };

    // `root` is the skin window's control tree; the frame handles its clicks (OnNotify).
    CSkinFrame(ui::Control* root, Context context);

    // A notification of the skin window; true when it was one of the window's clicks (a probe
    // only asks).
    bool OnNotify(const ui::Notification& n);

    // The control names the skin window looks up.
    static void declareControls(ui::RequiredControls& required);

private:
    void choosePicture(std::string image, std::optional<int> recordFlags);
    void chooseColour(ui::Argb colour);
    void chooseCustomPicture();
    void showPage(int page);

    ui::ControlRef root_;
    Context context_;
};

}  // namespace korvane::app
