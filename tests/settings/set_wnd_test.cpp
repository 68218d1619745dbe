// The settings window on its real skin: the update check's items and status, the user's
// requests, the language choice and the last-check file.

#include "settings/set_wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "platform/files/atomic_file.h"
#include "platform/files/json_document.h"
#include "tests/files/temp_folder.h"
#include "tests/support/recording_window.h"
#include "tests/support/skin_tree.h"
#include "ui/control_lookup.h"
#include "ui/file_dialog.h"
#include "ui/language.h"
#include "ui/manual_dispatcher.h"
#include "ui/message_box.h"

namespace korvane::settings {
namespace {

using namespace std::chrono_literals;
using korvane::testing::TempFolder;

const std::filesystem::path kSkin = std::filesystem::path(KORVANE_SOURCE_ROOT) / "skin";

device::UpdateIdentity keyboardRow() { return {1, 1, 0x0104, "BRENTA", "QX20M41B", "KB", "KB", ""}; }
device::UpdateIdentity programRow() { return {0, 1, 2302, "BRENTA", "ALL", "AP", "AP", "V2.3.0.2"}; }

using Window = korvane::testing::RecordingWindow;

class SetWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(language.load(kSkin / "lan_en.json"));
        root = korvane::testing::pageFromSkin(kSkin / "XML/setwnd.ui");
        ASSERT_NE(root, nullptr);
    }

    // The window with `answers` by row subtype (a missing one: the service unreachable).
    std::unique_ptr<CSetWnd> open(std::vector<device::UpdateIdentity> rows,
                                  std::map<std::string, UpdateAnswer> answers) {
        // The fake services add one skin list item per row and answer each query from `answers` by
        // the row's subtype. Posts to the main window are recorded in `sent` and opened addresses
        // in `opened`. The home folder is where updatetime.config is written.
        CSetWnd::Services services{
            ui::UiServices{dispatcher, messages, files, language},
            [this](ui::Control* list) -> ui::Control* {
                // The cast holds because the root page, and so the list inside it, is built by
                // pageFromSkin.
                auto* memoryList = static_cast<ui::MemoryControl*>(list);
                return &memoryList->add(korvane::testing::pageFromSkin(kSkin / "XML/CustomControlXML/device_Update_list_item.ui"));
            },
            [answers](const device::UpdateIdentity& row, std::stop_token) {
                auto it = answers.find(row.subTypeCode);
                return it != answers.end() ? it->second : UpdateAnswer{0, 0, "NO_LINK_SERVER", {}, {}, {}, {}};
            },
            [this](int message, std::int64_t wParam) { sent.emplace_back(message, wParam); },
            [this](const std::string& url) { opened.push_back(url); },
            "https://releases.example/",
            home.path()};
        // Two languages are given, cn and en; index 1 (en) is current and the scale is 96.
        auto w = std::make_unique<CSetWnd>(root.get(), window, services, std::move(rows),
                                           std::vector<LanguageEntry>{{2052, "cn", "lan_cn.json", "language_chinese_text"},
                                                                      {1033, "en", "lan_en.json", "language_english_text"}},
                                           1, 96);
        // The page's notifications (clicks, selection changes) go to OnNotify, so the tests drive
        // the window through its controls only.
        root->setNotificationHandler([p = w.get()](const ui::Notification& n) { p->OnNotify(n); });
        // Init fills one item per row and starts the update check. Its answers come back through
        // the dispatcher, which only settle runs.
        w->Init();
        return w;
    }

    // The dispatcher is pumped until the status leaves kChecking or 20 seconds pass. A final
    // runPending handles whatever was posted together with the last status change.
    void settle(const CSetWnd& w) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (w.status() == check_status::kChecking && std::chrono::steady_clock::now() < until) {
            dispatcher.runPending();
            std::this_thread::sleep_for(1ms);
        }
        dispatcher.runPending();
    }

    // at() throws if the list holds fewer than k + 1 items, which turns a missing item into a test
    // failure rather than a crash.
    ui::Control* item(size_t k) { return root->find("device_update_list_info")->children().at(k); }
    std::string itemText(size_t k, const char* name) { return ui::text(item(k), name); }
    std::string status() { return ui::text(root.get(), "Update_Status_text"); }

    TempFolder home;
    ui::ManualDispatcher dispatcher;
    ui::MemoryMessageBox messages;
    ui::MemoryFileDialog files;
    ui::Language language;
    std::unique_ptr<ui::MemoryControl> root;
    Window window;
    std::vector<std::pair<int, std::int64_t>> sent;
    std::vector<std::string> opened;
};

TEST_F(SetWndTest, ANewerFirmwareIsOfferedAndTickedTheCurrentProgramIsNot) {
    auto w = open({keyboardRow(), programRow()},
                  {{"KB", {1, 2, "KB", "V0104", "1.05", "V0105", "https://files.example/kb-0105.bin"}},
                   {"AP", {7, 0, "AP", "V2302", "V2.3.0.2", "V2.3.0.2", ""}}});
    // Before any answer: one provisional item per row.
    ASSERT_EQ(w->itemCount(), 2u);
    EXPECT_EQ(itemText(0, "check_name_select"), "KB");
    // The identity's 0x0104 is shown as V0104 before any answer arrives.
    EXPECT_EQ(itemText(0, "OldRev"), "V0104");
    EXPECT_EQ(itemText(1, "check_name_select"), "AP");
    EXPECT_EQ(itemText(1, "OldRev"), "V2.3.0.2");
    settle(*w);

    // A single offered row makes the overall status kOffered.
    EXPECT_EQ(w->status(), check_status::kOffered);
    EXPECT_EQ(status(), "Updates are available.");
    EXPECT_EQ(w->itemState(0), item_state::kNeedUpdate);
    EXPECT_EQ(itemText(0, "updateRev"), "V0105");
    EXPECT_TRUE(ui::visible(item(0), "updateRev"));
    EXPECT_TRUE(ui::selected(item(0), "check_name_select"));
    EXPECT_TRUE(ui::enabled(item(0), "check_name_select"));
    EXPECT_EQ(itemText(0, "update_status_text"), "Update available");
    EXPECT_EQ(w->itemState(1), item_state::kUpdated);
    EXPECT_FALSE(ui::visible(item(1), "updateRev"));  // a current row shows no offer
    EXPECT_FALSE(ui::enabled(item(1), "check_name_select"));
    EXPECT_TRUE(ui::visible(root.get(), "update_fw_and_ap"));
    // Offering updates posts nothing to the main window, unlike the up-to-date case below.
    EXPECT_TRUE(sent.empty());
    // The last check is recorded.
    const Json::Value saved = files::ReadJsonDocument(home.path() / "updatetime.config");
    // The date written under updatelasttime.value is today's text as TodayText gives it.
    EXPECT_EQ(saved["updatelasttime"]["value"].asString(), TodayText());

    // Unticking hides the update button; ticking shows it again.
    ui::setSelected(item(0), "check_name_select", false);
    // KB is the only offered row, so unticking it leaves nothing to update and the button hides.
    EXPECT_FALSE(ui::visible(root.get(), "update_fw_and_ap"));
    ui::setSelected(item(0), "check_name_select", true);
    EXPECT_TRUE(ui::visible(root.get(), "update_fw_and_ap"));
}

// Each block builds a fresh window. SetUp reloads the skin page, so items left by the previous
// window's rows do not count.
TEST_F(SetWndTest, TheStatusSaysWhatTheAnswersAmountTo) {
    {
        SCOPED_TRACE("nobody answers");
        auto w = open({keyboardRow(), programRow()}, {});
        settle(*w);
        // With every query unreachable, no row changes state and each keeps its installed
        // revision.
        EXPECT_EQ(w->status(), check_status::kNoInformation);
        EXPECT_EQ(w->itemState(0), item_state::kUpdated);
        EXPECT_EQ(itemText(0, "OldRev"), "V0104");
        EXPECT_TRUE(sent.empty());
    }
    {
        SCOPED_TRACE("some answer, nothing newer");
        SetUp();
        // An answer equal to the installed version makes the status kCurrent with today's date in
        // the text, and one message, 3094 with wParam 0, is posted.
        auto w = open({keyboardRow(), programRow()}, {{"KB", {7, 2, "KB", "V0104", "1.04", "V0104", ""}}});
        settle(*w);
        EXPECT_EQ(w->status(), check_status::kCurrent);
        EXPECT_EQ(status(), "Everything is up to date. Last checked: " + TodayText());
        EXPECT_EQ(sent, (std::vector<std::pair<int, std::int64_t>>{{3094, 0}}));
    }
    {
        SCOPED_TRACE("an answer without a name counts as nothing known");
        SetUp();
        // The message from the previous block is cleared so this window starts with an empty
        // record.
        sent.clear();
        // The answer carries a newer-looking V0999 but an empty name. The row stays updated with
        // no revision offered, and the overall status is still kCurrent.
        auto w = open({keyboardRow()}, {{"KB", {1, 0, "", "", "", "V0999", ""}}});
        settle(*w);
        EXPECT_EQ(w->itemState(0), item_state::kUpdated);
        EXPECT_EQ(itemText(0, "updateRev"), "");
        EXPECT_EQ(w->status(), check_status::kCurrent);
    }
}

TEST_F(SetWndTest, AnUpdateHandsOverWithoutRunningAnInstaller) {
    auto w = open({keyboardRow(), programRow()},
                  {{"KB", {1, 2, "KB", "V0104", "1.05", "V0105", "https://files.example/kb-0105.bin"}},
                   {"AP", {1, 0, "AP", "V2302", "2.4.0.0", "2.4.0.0", "not a web address"}}});
    settle(*w);
    ASSERT_EQ(w->status(), check_status::kOffered);
    // The update button turns the tab layout to page 1; its OK button turns it back to page 0 and
    // starts the hand-over.
    root->find("update_fw_and_ap")->emitNotification("click");
    EXPECT_EQ(ui::currentPage(root.get(), "get_update_tab_layout"), 1);
    root->find("update_OK_btn")->emitNotification("click");

    EXPECT_EQ(w->itemState(0), item_state::kDownloadWait);
    EXPECT_EQ(w->itemState(1), item_state::kDownloadWait);
    EXPECT_EQ(ui::currentPage(root.get(), "get_update_tab_layout"), 0);
    EXPECT_FALSE(ui::enabled(root.get(), "update_fw_and_ap"));
    // The firmware names where its package comes from; the program opens its release page
    // (the service's path only when it is a web address).
    ASSERT_EQ(messages.presented().size(), 1u);
    // The firmware row's message names its package address from the answer.
    EXPECT_NE(messages.presented()[0].text.find("https://files.example/kb-0105.bin"), std::string::npos);
    // The AP answer's path is not a web address, so the configured release page is opened instead.
    EXPECT_EQ(opened, std::vector<std::string>{"https://releases.example/"});
    // After the hand-over nothing holds the window open.
    EXPECT_TRUE(w->CanClose());
}

TEST_F(SetWndTest, PickingALanguageTellsTheMainWindow) {
    auto w = open({}, {});
    settle(*w);
    // The current index 1 passed to the constructor selects the en entry.
    EXPECT_EQ(ui::currentIndex(root.get(), "Language_combox_info"), 1);
    EXPECT_EQ(root->find("Language_combox_info")->itemText(0), "简体中文");
    ui::selectItem(root.get(), "Language_combox_info", 0);
    ui::selectItem(root.get(), "Language_combox_info", 0);  // the same again: nothing new
    // Picking item 0 posts 3089 with wParam 0 once. The second pick of the already chosen item
    // posts nothing.
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::int64_t>>{{3089, 0}}));
}

TEST_F(SetWndTest, TheLastCheckFileIsKeptOrRecreated) {
    const auto file = home.path() / "updatetime.config";
    // An existing valid file with a date in the form 2025-1-2 is read as it stands.
    ASSERT_TRUE(files::writeFileAtomically(file, R"({"updatelasttime": {"value": "2025-1-2"}, "other": 1})"));
    {
        auto w = open({}, {});
        EXPECT_EQ(w->lastCheckDate(), "2025-1-2");
        // The window is destroyed before SetUp replaces the page it is bound to.
        w.reset();
    }
    ASSERT_TRUE(files::writeFileAtomically(file, "{damaged"));
    SetUp();
    auto w = open({}, {});
    // A damaged file gives today's date and is rewritten with it while the window opens, before
    // any check settles.
    EXPECT_EQ(w->lastCheckDate(), TodayText());
    EXPECT_EQ(files::ReadJsonDocument(file)["updatelasttime"]["value"].asString(), TodayText());
}

TEST_F(SetWndTest, ClosingDuringAQueryNeitherWaitsForItNorRunsItsAnswer) {
    std::atomic<bool> asked{false};
    // No item factory, main-window post or address opener is given; the rows are never shown, only
    // queried.
    CSetWnd::Services services{ui::UiServices{dispatcher, messages, files, language},
                               [](ui::Control*) -> ui::Control* { return nullptr; },
                               [&asked](const device::UpdateIdentity&, std::stop_token stop) {
                                   asked = true;
                                   // A query that only a stop request ends.
                                   while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
                                   return UpdateAnswer{};
                               },
                               nullptr, nullptr, "", home.path()};
    auto w = std::make_unique<CSetWnd>(root.get(), window, services, std::vector{keyboardRow()},
                                       std::vector<LanguageEntry>{}, 0, 96);
    root->setNotificationHandler([p = w.get()](const ui::Notification& n) { p->OnNotify(n); });
    w->Init();
    while (!asked) std::this_thread::sleep_for(1ms);
    root->find("laterbtn")->emitNotification("click");
    // The window ended with 0 while the query is still blocked.
    EXPECT_EQ(window.ended(), 0);
    // Destroying the window must end the query through its stop token; the query loop above never
    // returns otherwise.
    w.reset();
    dispatcher.runPending();  // whatever the check posted finds the window gone
}

TEST_F(SetWndTest, TheLoginEntryFollowsItsCheckAndAFailureIsSaid) {
    bool enabled = true;
    bool refuse = false;
    // No rows or queries; the last two services report the autostart state and change it, filling
    // `error` on refusal.
    CSetWnd::Services services{ui::UiServices{dispatcher, messages, files, language},
                               nullptr, nullptr, nullptr, nullptr, "", home.path(),
                               [&] { return enabled; },
                               [&](bool on, std::string* error) {
                                   if (refuse) {
                                       *error = "read-only folder";
                                       return false;
                                   }
                                   enabled = on;
                                   return true;
                               }};
    CSetWnd w(root.get(), window, services, {}, {}, 0, 96);
    root->setNotificationHandler([&](const ui::Notification& n) { w.OnNotify(n); });
    w.Init();
    // The check starts selected because the state function reports true.
    EXPECT_TRUE(ui::selected(root.get(), "autostart_check"));
    ui::setSelected(root.get(), "autostart_check", false);
    // Unticking calls the setter with false.
    EXPECT_FALSE(enabled);
    refuse = true;
    // The setter now refuses. The check goes back to unselected and a message box shows the
    // setter's error text.
    ui::setSelected(root.get(), "autostart_check", true);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(ui::selected(root.get(), "autostart_check"));  // the check shows what is true
    ASSERT_EQ(messages.presented().size(), 1u);
    EXPECT_NE(messages.presented()[0].text.find("read-only folder"), std::string::npos);
    w.StopThreads();
}

TEST(SetWndScale, ScalesOutsideTheListFallBackTo96) {
    ui::ManualDispatcher dispatcher;
    ui::MemoryMessageBox messages;
    ui::MemoryFileDialog files;
    ui::Language language;
    Window window;
    // Only 144 and 48 of these are used as given; 100 and 0 fall back to 96.
    for (auto [asked, used] : {std::pair{144, 144}, std::pair{48, 48}, std::pair{100, 96}, std::pair{0, 96}}) {
        // Built with a null page and never initialised, so only the constructor's choice of scale
        // is exercised.
        CSetWnd w(nullptr, window, {ui::UiServices{dispatcher, messages, files, language}}, {}, {}, 0, asked);
        EXPECT_EQ(w.scale(), used) << asked;
    }
}

}  // namespace
}  // namespace korvane::settings
