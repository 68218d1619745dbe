// The settings window: the interface language and the update check of every device present
// and of the program, one list item per query.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "device/supported_device.h"
#include "settings/language_settings.h"
#include "ui/control.h"
#include "ui/notification.h"
#include "ui/secondary_window.h"
#include "ui/ui_services.h"

namespace korvane::settings {

// What the update service said about one row (state 0: nothing could be read).
struct UpdateAnswer {
    int state = 0;  // 1 newer offered, 7 current
    int deviceId = 0;
    std::string name;  // "NO_LINK_SERVER" when the service could not be reached
    std::string installedText;
    std::string versionName;
    std::string offeredText;
    std::string path;  // where the update comes from
};

// States of a list item and the check status shown by the window.
namespace item_state {
inline constexpr int kLess = 0, kNeedUpdate = 1, kNeedUpdateToo = 2, kDownloadWait = 3, kDownloading = 4,
                     kDownloaded = 5, kUpdating = 6, kUpdated = 7, kFailed = 8;
}
namespace check_status {
inline constexpr int kChecking = 0, kOffered = 1, kNoInformation = 2, kUpdating = 3, kCurrent = 4;
}

inline constexpr const char* kSetWndSkin = "XML\\setwnd.xml";
inline constexpr const char* kUpdateItemSkin = "XML\\CustomControlXML\\device_Update_list_item.xml";

class CSetWnd {
public:
    struct Services {
        ui::UiServices ui;
        // Builds one list item into the list; its root, or nullptr.
        std::function<ui::Control*(ui::Control* list)> buildItem;
        // One query of the update service; may block (worker thread), ends early on `stop`.
        std::function<UpdateAnswer(const device::UpdateIdentity&, std::stop_token)> query;
        // Messages to the main window: 3089 (language index), 3094 (checked).
        std::function<void(int message, std::int64_t wParam)> sendToMain;
        // Opens a web page in the desktop's browser.
        std::function<void(const std::string& url)> openUrl;
        // Where the program's releases are published (the program row's update).
        std::string releasePage;
        std::filesystem::path userFolder;
        // The login entry that starts the program hidden: whether it is on, and switching it
        // (false with the reason when it could not be changed). Empty: no such setting.
        std::function<bool()> autostartEnabled;
        std::function<bool(bool on, std::string* error)> setAutostart;
    };

    // `rows`: the update rows whose version is known (not 0), in table order.
    CSetWnd(ui::Control* root, ui::SecondaryWindow& window, Services services,
            std::vector<device::UpdateIdentity> rows, std::vector<LanguageEntry> languages, int languageIndex,
            int displayScale);
    ~CSetWnd();
    CSetWnd(const CSetWnd&) = delete;
    CSetWnd& operator=(const CSetWnd&) = delete;

    // The window's initialisation: language list, last-check date, the check started.
    void Init();
    void OnNotify(const ui::Notification& n);
    // Message 3089: the language changed (texts set by code are set again).
    void OnLanguageChanged();
    // Whether a close by the window manager is taken now (not while a check or transfer runs).
    bool CanClose() const;
    // Signals the check to stop and waits for it a bounded time.
    void StopThreads();

    int status() const { return status_; }
    int itemState(size_t index) const;
    size_t itemCount() const { return items_.size(); }
    const std::string& lastCheckDate() const { return lastCheck_; }
    int scale() const { return scale_; }

private:
    struct Item {
        ui::ControlRef root;
        UpdateAnswer answer;
        int state = item_state::kUpdated;
        std::string downloadPath;
        bool isProgram = false;
    };

    void fillLanguageCombo();
    void readLastCheck();
    void writeLastCheck();
    void startCheck();
    void addProvisionalItems();
    void onAnswer(size_t row, UpdateAnswer answer);
    void finishCheck(int failures);
    void setStatus(int status);
    void setItemState(Item& item, int state);
    void onCheckChanged();
    void requestUpdate();
    void handOver(const Item& item);
    void close(int result);
    std::string provisionalInstalled(const device::UpdateIdentity& row) const;
    static std::string rowName(const device::UpdateIdentity& row);

    ui::ControlRef root_;
    ui::SecondaryWindow& window_;
    Services services_;
    std::vector<device::UpdateIdentity> rows_;
    std::vector<LanguageEntry> languages_;
    int languageIndex_;
    int scale_;
    int status_ = -1;
    std::string lastCheck_;
    std::vector<Item> items_;
    // Tasks the check posts to the window's thread find the window gone through this.
    std::shared_ptr<CSetWnd*> self_;
    std::jthread check_;
    std::shared_ptr<std::atomic<bool>> checkDone_;
};

// Today's local date as the last-check file keeps it ("2026-12-13" without leading zeros).
std::string TodayText();

}  // namespace korvane::settings
