/*
 * Handles the skin popup's clicks and turns them into background changes sent to every receiver of
 * the skin notifier. The tab buttons switch between the picture and colour pages. Picture-list
 * buttons send their picture and record it with FLAGS 1, and reset sends the default picture and
 * records FLAGS 0. Colour buttons and a custom file chosen in the dialog are sent but not
 * recorded. recordedSkinImage and skinImageText are the reading side: they give the picture saved
 * in "main.ini" and the text that names it as a background image.
 */
#include "app/skin_frame.h"

#include <system_error>
#include <utility>

#include "platform/files/ini_text.h"
#include "platform/log/logger.h"
#include "ui/control_lookup.h"
#include "ui/required_controls.h"

namespace korvane::app {
namespace {

constexpr const char* kTab = "skin_tab";
constexpr int kPicturePage = 0;
constexpr int kColourPage = 1;

}  // namespace

bool recordSkinImage(const std::filesystem::path& userFolder, int flags, std::string_view image) {
    std::error_code ec;
    // A failure here is kept in ec and not checked; a folder that could not be made shows up as
    // the write failing below.
    std::filesystem::create_directories(userFolder, ec);
    const bool written = files::writeIniValues(userFolder / kSkinRecordFile, kSkinRecordSection,
                                               {{"FLAGS", std::to_string(flags)}, {"IMAGE", std::string(image)}});
    if (!written) log::debugf("skin: cannot record the background in %s", (userFolder / kSkinRecordFile).c_str());
    return written;
}

std::optional<std::string> recordedSkinImage(const std::filesystem::path& userFolder) {
    const std::filesystem::path file = userFolder / kSkinRecordFile;
    const auto flags = files::readIniValue(file, kSkinRecordSection, "FLAGS");
    // FLAGS "0", written by reset, yields nullopt like a missing file, so the start falls back to
    // the default background.
    if (!flags || *flags != "1") return std::nullopt;
    auto image = files::readIniValue(file, kSkinRecordSection, "IMAGE");
    if (!image || image->empty()) return std::nullopt;
    return image;
}

std::string skinImageText(std::string_view image) {
    // A plain path is an image text of its own, unless it could be read as the file='...' form
    // or loses white space at its ends; such a path goes in quotes it does not hold.
    std::string lower(image);
    // ASCII-only lowering, used just to find "file=" whatever its case.
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // "skin/a.png" is plain and returned unchanged; " a.png" has leading space and becomes file='
    // a.png'; "My File=x.png" holds "file=" in lower case and becomes file='My File=x.png'.
    const bool plain = image.empty() || (lower.find("file=") == std::string::npos && !space(image.front()) &&
                                         !space(image.back()));
    if (plain) return std::string(image);
    // A single quote is used when the path has none, a double quote when only single quotes occur,
    // and '\0' when both kinds occur.
    const char quote = image.find('\'') == std::string_view::npos ? '\''
                       : image.find('"') == std::string_view::npos ? '"'
                                                                   : '\0';
    // With both quote kinds in the path, no quote can enclose it, so the path is returned as it
    // is.
    if (quote == '\0') return std::string(image);
    return "file=" + std::string(1, quote) + std::string(image) + std::string(1, quote);
}

CSkinFrame::CSkinFrame(ui::Control* root, Context context) : root_(root), context_(std::move(context)) {}

void CSkinFrame::declareControls(ui::RequiredControls& required) {
    using K = ui::ControlKind;
    required.require(kSkinWindowSkin, {{kTab, K::Tab},
                                       {"skin_image", K::Button},
                                       {"skin_color", K::Button},
                                       {"skin_image_btn", K::Button},
                                       {"skin_color_btn", K::Button},
                                       {"skin_reset", K::Button},
                                       {"skin_Custom", K::Button}});
}

bool CSkinFrame::OnNotify(const ui::Notification& n) {
    if (!n.is(ui::notify::kClick)) return false;
    // Any number of buttons share these two names; each carries its own choice.
    if (n.from("skin_image_btn")) {
        // The clicked button's user data names the picture; with no sender the picture is an empty
        // string.
        return ui::take(n, [&] { choosePicture(n.sender != nullptr ? n.sender->userData() : std::string(), 1); });
    }
    if (n.from("skin_color_btn")) {
        // The clicked button's own background colour is the choice; with no sender it is 0.
        return ui::take(n, [&] { chooseColour(n.sender != nullptr ? n.sender->backgroundColour() : 0); });
    }
    if (n.from("skin_color")) return ui::take(n, [&] { showPage(kColourPage); });
    if (n.from("skin_image")) return ui::take(n, [&] { showPage(kPicturePage); });
    // FLAGS 0 makes recordedSkinImage return nullopt at the next start.
    if (n.from("skin_reset")) return ui::take(n, [&] { choosePicture(kDefaultBackground, 0); });
    if (n.from("skin_Custom")) return ui::take(n, [&] { chooseCustomPicture(); });
    return false;
}

void CSkinFrame::choosePicture(std::string image, std::optional<int> recordFlags) {
    log::debugf("skin: picture %s", image.c_str());
    ui::SkinChangedParam param;
    param.isColour = false;
    param.image = image;
    // Receivers are notified before recording, so the background changes even when writing
    // "main.ini" fails.
    context_.notifier.SendToAll(param);
    if (recordFlags) recordSkinImage(context_.userFolder, *recordFlags, image);
}

void CSkinFrame::chooseColour(ui::Argb colour) {
    log::debugf("skin: colour %08X", static_cast<unsigned>(colour));
    ui::SkinChangedParam param;
    param.isColour = true;
    param.colour = colour;
    context_.notifier.SendToAll(param);
}

void CSkinFrame::chooseCustomPicture() {
    ui::FileRequest request;
    request.owner = nullptr;  // the popup closes as the dialog takes the focus
    request.filters = {{"(*.png)", "*.png"}, {"(*.*)", "*"}};
    request.defaultExtension = "png";
    request.initialName = "*.png";
    const auto chosen = context_.files.choose(request);
    if (!chosen) return;
    // Not recorded: only the skin's own pictures are restored at start.
    choosePicture(chosen->string(), std::nullopt);
}

void CSkinFrame::showPage(int page) {
    // Page 0 holds the pictures and page 1 the colours of the "skin_tab" tab.
    ui::selectPage(root_.get(), kTab, page);
}

}  // namespace korvane::app
