// The skin window's clicks on the real skin file read as a control tree: what each button sends
// to the notifier's receivers, the page buttons, the picture dialog, and what "main.ini" holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/skin_frame.h"
#include "tests/files/temp_folder.h"
#include "tests/support/skin_tree.h"
#include "ui/control_lookup.h"
#include "ui/memory_control.h"
#include "ui/skin_notifier.h"

namespace korvane::app {
namespace {

using korvane::testing::readText;
using korvane::testing::TempFolder;
using korvane::testing::writeText;

// The skin folder under the source root, holding the XML pages and the pictures that the buttons
// name.
const std::filesystem::path kSkinFolder = std::filesystem::path(KORVANE_SOURCE_ROOT) / "skin";

// Records every parameter that the notifier passes to this receiver, in arrival order.
class ParamLog : public ui::SkinReceiver {
  public:
    int OnSkinChanged(ui::SkinChangedParam param) override {
        got.push_back(param);
        return 1;
    }
    std::vector<ui::SkinChangedParam> got;
};

// Expected parameter for a picture: only image is set, everything else keeps its default.
ui::SkinChangedParam picture(std::string image) {
    ui::SkinChangedParam p;
    p.image = std::move(image);
    return p;
}

// Expected parameter for a colour: isColour is set and colour carries the ARGB value.
ui::SkinChangedParam colour(ui::Argb argb) {
    ui::SkinChangedParam p;
    p.isColour = true;
    p.colour = argb;
    return p;
}

// Walks the tree depth first and collects every control whose name matches exactly. The
// static_cast relies on each control in the tree being a MemoryControl.
std::vector<ui::MemoryControl*> allNamed(ui::Control* at, const std::string& name) {
    std::vector<ui::MemoryControl*> out;
    std::function<void(ui::Control*)> walk = [&](ui::Control* c) {
        if (c->name() == name) out.push_back(static_cast<ui::MemoryControl*>(c));
        for (ui::Control* child : c->children()) walk(child);
    };
    walk(at);
    return out;
}

class SkinFrameTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so user, notifier and files already exist when frame
    // is built, and window is loaded before its pointer is passed on; reordering the members would
    // break this. Every notification from the loaded page is routed to frame.OnNotify, as the real
    // window would route it.
    SkinFrameTest()
        : window(korvane::testing::pageFromSkin(kSkinFolder / "XML/skin.ui")),
          frame(window.get(), CSkinFrame::Context{notifier, user.path(), files}) {
        notifier.AttachReceiver(&log);
        if (window) window->setNotificationHandler([this](const ui::Notification& n) { frame.OnNotify(n); });
    }

    // Looks a control up by name anywhere in the window; a miss is reported with the name that was
    // looked for.
    ui::MemoryControl& control(const std::string& name) {
        auto* c = static_cast<ui::MemoryControl*>(ui::find(window.get(), name));
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    // The file in the user folder where a chosen picture is recorded.
    std::filesystem::path record() const { return user / "main.ini"; }

    TempFolder user;
    ui::SkinObserver notifier;
    ParamLog log;
    ui::MemoryFileDialog files;
    std::unique_ptr<ui::MemoryControl> window;
    CSkinFrame frame;
};

// Each picture button's userData is a picture path relative to the skin folder. The log is cleared
// before each click so that exactly one picture parameter per click is checked. main.ini is
// rewritten to the single SKINIMAGE section on each click, not appended to, and recordedSkinImage
// reads back the same picture.
TEST_F(SkinFrameTest, EveryPictureButtonSendsItsPictureAndRecordsIt) {
    ASSERT_NE(window, nullptr);
    const auto buttons = allNamed(window.get(), "skin_image_btn");
    ASSERT_GE(buttons.size(), 4u);
    std::set<std::string> pictures;
    for (ui::MemoryControl* button : buttons) {
        const std::string image = button->userData();
        SCOPED_TRACE(image);
        EXPECT_TRUE(std::filesystem::is_regular_file(kSkinFolder / image)) << "a picture of the skin";
        pictures.insert(image);
        log.got.clear();
        button->click();
        EXPECT_EQ(log.got, std::vector<ui::SkinChangedParam>{picture(image)});
        EXPECT_EQ(readText(record()), "[SKINIMAGE]\nFLAGS=1\nIMAGE=" + image + "\n");
        EXPECT_EQ(recordedSkinImage(user.path()), image);
    }
    EXPECT_EQ(pictures.size(), buttons.size()) << "each button its own picture";
}

// A colour click sends the button's own background colour, and the top byte (alpha) must be 0xFF.
// The log order follows the button order. No main.ini is created, and an existing one is left byte
// for byte.
TEST_F(SkinFrameTest, EveryColourButtonSendsItsColourAndLeavesTheRecordAlone) {
    ASSERT_NE(window, nullptr);
    const auto buttons = allNamed(window.get(), "skin_color_btn");
    ASSERT_GE(buttons.size(), 6u);
    std::set<ui::Argb> colours;
    for (ui::MemoryControl* button : buttons) {
        button->click();
        colours.insert(button->backgroundColour());
        EXPECT_EQ(button->backgroundColour() >> 24, 0xFFu) << "opaque";
    }
    ASSERT_EQ(log.got.size(), buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(log.got[i], colour(buttons[i]->backgroundColour()));
    EXPECT_EQ(colours.size(), buttons.size()) << "each button its own colour";
    EXPECT_FALSE(std::filesystem::exists(record())) << "a colour is not recorded";

    const std::string before = "[SKINIMAGE]\nFLAGS=1\nIMAGE=common/skin_2.png\n";
    writeText(record(), before);
    buttons.front()->click();
    EXPECT_EQ(readText(record()), before);
}

// The tab has two pages, with picture buttons on page 0 and colour buttons on page 1. The two page
// buttons only switch pages: they send nothing and record nothing.
TEST_F(SkinFrameTest, ThePageButtonsSwitchTheTab) {
    ASSERT_NE(window, nullptr);
    ui::MemoryControl& tab = control("skin_tab");
    ASSERT_EQ(tab.pageCount(), 2);
    EXPECT_EQ(tab.currentPage(), 0) << "pictures first";
    EXPECT_FALSE(allNamed(tab.children()[0], "skin_image_btn").empty());
    EXPECT_FALSE(allNamed(tab.children()[1], "skin_color_btn").empty());
    control("skin_color").click();
    EXPECT_EQ(tab.currentPage(), 1);
    control("skin_image").click();
    EXPECT_EQ(tab.currentPage(), 0);
    EXPECT_TRUE(log.got.empty());
    EXPECT_FALSE(std::filesystem::exists(record()));
}

// Reset sends the default picture and changes only FLAGS and IMAGE inside SKINIMAGE, keeping the
// WINDOW section and the extra NOTE key. With FLAGS=0 recordedSkinImage gives nullopt, so nothing
// is restored at the next start.
TEST_F(SkinFrameTest, ResetSendsTheDefaultPictureAndRecordsFlagsZeroKeepingTheRest) {
    ASSERT_NE(window, nullptr);
    writeText(record(), "[WINDOW]\nX=1\n\n[SKINIMAGE]\nFLAGS=1\nIMAGE=common/skin_4.png\nNOTE=mine\n");
    control("skin_reset").click();
    EXPECT_EQ(log.got, std::vector<ui::SkinChangedParam>{picture("common/background.png")});
    EXPECT_EQ(readText(record()),
              "[WINDOW]\nX=1\n\n[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\nNOTE=mine\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(kSkinFolder / kDefaultBackground));
    EXPECT_EQ(recordedSkinImage(user.path()), std::nullopt) << "the default needs no restoring";
}

// The first click finds no default answer, so the dialog counts as cancelled: the request is made
// (open, no owner, a png filter and an all-files filter) but nothing is sent. With an answer, the
// chosen path is sent unchanged and still not recorded.
TEST_F(SkinFrameTest, ACustomPictureIsSentButNotRecordedAndCancellingDoesNothing) {
    ASSERT_NE(window, nullptr);
    control("skin_Custom").click();  // cancelled
    ASSERT_EQ(files.presented().size(), 1u);
    const ui::FileRequest& request = files.presented().front();
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.owner, nullptr);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].displayName, "(*.png)");
    EXPECT_EQ(request.filters[0].pattern, "*.png");
    EXPECT_EQ(request.filters[1].displayName, "(*.*)");
    EXPECT_EQ(request.filters[1].pattern, "*");
    EXPECT_EQ(request.defaultExtension, "png");
    EXPECT_EQ(request.initialName, "*.png");
    EXPECT_TRUE(log.got.empty());

    files.setDefaultAnswer(std::filesystem::path("/home/someone/Pictures/my desk.png"));
    control("skin_Custom").click();
    EXPECT_EQ(log.got, std::vector<ui::SkinChangedParam>{picture("/home/someone/Pictures/my desk.png")});
    EXPECT_FALSE(std::filesystem::exists(record())) << "a picture of one's own is not recorded";
}

// A probe asks whether the frame would take a notification without acting on it, and the sender
// name matches without regard to case. Senders that are not its buttons give false, and so do
// types other than "click", even from a button of its own.
TEST_F(SkinFrameTest, OnlyClicksOfItsButtonsAreTaken) {
    ASSERT_NE(window, nullptr);
    ui::Notification n;
    n.type = "click";
    n.senderName = "SKIN_RESET";  // names without regard to case
    n.probe = true;
    EXPECT_TRUE(frame.OnNotify(n));
    EXPECT_TRUE(log.got.empty()) << "a probe runs nothing";
    n.senderName = "closebtn";
    EXPECT_FALSE(frame.OnNotify(n));
    n.type = "selectchanged";
    n.senderName = "skin_color";
    n.probe = false;
    EXPECT_FALSE(frame.OnNotify(n));
    EXPECT_EQ(control("skin_tab").currentPage(), 0);
}

// Destroying the window deletes the controls the frame was built on. skin_color is still claimed
// as handled, and skin_Custom still opens the dialog and sends the chosen picture.
TEST_F(SkinFrameTest, AChoiceMadeAfterTheWindowClosedStillArrives) {
    // The picture dialog takes the focus, and the popup closes while it is open.
    files.setDefaultAnswer(std::filesystem::path("/tmp/chosen.png"));
    window.reset();
    ui::Notification n;
    n.type = "click";
    n.senderName = "skin_color";
    EXPECT_TRUE(frame.OnNotify(n));  // no tab any more: nothing to switch
    n.senderName = "skin_Custom";
    EXPECT_TRUE(frame.OnNotify(n));
    EXPECT_EQ(log.got, std::vector<ui::SkinChangedParam>{picture("/tmp/chosen.png")});
}

// Section and key names match without regard to case, and spaces around "=" are allowed. A missing
// file, FLAGS=0, an empty IMAGE or a FLAGS value that is not a number each give nullopt.
TEST(SkinRecord, OnlyARecordedPictureOfTheListIsRestored) {
    TempFolder user;
    EXPECT_EQ(recordedSkinImage(user.path()), std::nullopt) << "no file";
    writeText(user / "main.ini", "[skinimage]\nflags = 1\nimage = common/skin_5.png\n");
    EXPECT_EQ(recordedSkinImage(user.path()), "common/skin_5.png");
    writeText(user / "main.ini", "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n");
    EXPECT_EQ(recordedSkinImage(user.path()), std::nullopt);
    writeText(user / "main.ini", "[SKINIMAGE]\nFLAGS=1\nIMAGE=\n");
    EXPECT_EQ(recordedSkinImage(user.path()), std::nullopt);
    writeText(user / "main.ini", "[SKINIMAGE]\nFLAGS=yes\nIMAGE=a.png\n");
    EXPECT_EQ(recordedSkinImage(user.path()), std::nullopt);

    // The user folder is made when missing.
    ASSERT_TRUE(recordSkinImage(user / "new" / "folder", 1, "common/skin_1.png"));
    EXPECT_EQ(readText(user / "new" / "folder" / "main.ini"), "[SKINIMAGE]\nFLAGS=1\nIMAGE=common/skin_1.png\n");
}

// Plain paths come back unchanged, inner spaces included, and an empty text stays empty. A path
// containing "=" or starting with a space is wrapped as file=... in single quotes. A path that
// itself contains a single quote is wrapped in double quotes instead.
TEST(SkinRecord, ImageTextsNameThePictureWhateverItsPath) {
    EXPECT_EQ(skinImageText("common/skin_1.png"), "common/skin_1.png");
    EXPECT_EQ(skinImageText("/home/me/my picture.png"), "/home/me/my picture.png");
    EXPECT_EQ(skinImageText(""), "");
    EXPECT_EQ(skinImageText("/home/me/file='x'.png"), "file=\"/home/me/file='x'.png\"");
    EXPECT_EQ(skinImageText("/home/me/FILE=x.png"), "file='/home/me/FILE=x.png'");
    EXPECT_EQ(skinImageText(" lead.png"), "file=' lead.png'");
}

}  // namespace
}  // namespace korvane::app
