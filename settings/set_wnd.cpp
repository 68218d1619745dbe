/*
 * Runs a settings window with an update list, an autostart check and a language chooser. Init
 * fills the controls, loads the last-check date and starts a background thread that queries each
 * update row in turn. Each answer and the final summary are posted to the UI dispatcher, which
 * calls onAnswer and then finishCheck on the window's thread. Entries in items_ line up index for
 * index with rows_, and each item's state indexes kLooks to choose its text, visibility and
 * colours. Posted work holds only a weak handle to self_, and StopThreads limits how long closing
 * waits for the check.
 */
#include "settings/set_wnd.h"

#include <json/value.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/files/json_document.h"
#include "platform/log/logger.h"
#include "ui/control_lookup.h"
#include "ui/display_scale.h"

namespace korvane::settings {
namespace {

constexpr const char* kLastCheckFile = "updatetime.config";
constexpr const char* kList = "device_update_list_info";
constexpr const char* kLanguageCombo = "Language_combox_info";
constexpr const char* kUpdateButton = "update_fw_and_ap";
constexpr const char* kPages = "get_update_tab_layout";
// This is the name of each row's check box, which also serves as the row's label. Selection
// notifications from it reach OnNotify under this name.
constexpr const char* kCheck = "check_name_select";
// How long closing waits for the check before leaving it to end on its own.
constexpr auto kStopWait = std::chrono::milliseconds(500);

// Describes how an item looks in one state. setItemState indexes kLooks by state after checking
// that the state lies in 0..kFailed, so each value in that range needs an entry here, in order.
struct StateLook {
    const char* textKey;
    bool progress;
    bool done;
    bool checkEnabled;
    const char* colour;          // normal and selected
    const char* disabledColour;
};
constexpr StateLook kLooks[] = {
    {"LessUpdateText", false, false, false, "FFFFFFFF", "FF666666"},
    {"NeedUpdateText", false, false, true, "FF0099FF", "FF0078C8"},
    {"NeedUpdateText", false, false, true, "FF0099FF", "FF0078C8"},
    {"DownloadWaitText", false, false, false, "FF0099FF", "FF0078C8"},
    {"DownloadIngText", true, false, false, "FF0099FF", "FF0078C8"},
    {"DownloadOkText", false, true, false, "FF0099FF", "FF0078C8"},
    {"UpdateIngText", true, false, false, "FF0099FF", "FF0078C8"},
    {"UpdateOkText", false, false, false, "FFFFFFFF", "FF666666"},
    {"UpdateFailText", false, false, true, "FF0099FF", "FF0078C8"},
};

// Indexed by check status once setStatus has limited the status to 0..kCurrent. The text for
// kCurrent is followed by the last-check date.
constexpr struct {
    const char* textKey;
} kStatusTexts[] = {{"GetUpdateInfoText"}, {"HaveUpdateInfoText"}, {"NoUpdateInfoText"}, {"ISUpdateINGText"},
                    {"UpdateIsLastText"}};

// Writes "V" followed by at least four lowercase hex digits. For example, 0x12 gives "V0012" and
// 0x1A2B3 gives "V1a2b3". A negative value is cast to unsigned first.
std::string hex4(std::int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "V%04x", static_cast<unsigned>(v));
    return text;
}

bool isWebAddress(const std::string& text) {
    return text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0;
}

}  // namespace

// Builds year-month-day in local time, with month and day not zero-padded.
std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills `local` itself and does not use the static buffer that localtime shares.
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday);
}

// Weak copies of self_ go to the check thread and to posted tasks. The display scale is validated
// once, here.
CSetWnd::CSetWnd(ui::Control* root, ui::SecondaryWindow& window, Services services,
                 std::vector<device::UpdateIdentity> rows, std::vector<LanguageEntry> languages, int languageIndex,
                 int displayScale)
    : root_(root),
      window_(window),
      services_(std::move(services)),
      rows_(std::move(rows)),
      languages_(std::move(languages)),
      languageIndex_(languageIndex),
      scale_(ui::ValidatedScale(displayScale)),
      self_(std::make_shared<CSetWnd*>(this)) {}

CSetWnd::~CSetWnd() {
    self_.reset();  // posted tasks find the window gone
    StopThreads();
}

// Order matters here: readLastCheck must run before startCheck so that a kCurrent status can show
// the date. The autostart check is hidden when there is no setter. Its state is applied without
// notification, so OnNotify does not call the setter back.
void CSetWnd::Init() {
    fillLanguageCombo();
    ui::setVisible(root_.get(), "autostart_check", static_cast<bool>(services_.setAutostart));
    if (services_.autostartEnabled) {
        ui::setSelected(root_.get(), "autostart_check", services_.autostartEnabled(), ui::Notify::No);
    }
    readLastCheck();
    startCheck();
}

// ---------------------------------------------------------------------------
// Language

void CSetWnd::fillLanguageCombo() {
    ui::Control* combo = ui::find(root_.get(), kLanguageCombo);
    if (combo == nullptr) return;
    combo->clearItems();
    for (const LanguageEntry& e : languages_) {
        combo->addItem(services_.ui.language.text(e.textKey), e.textKey);
    }
    // Selecting without notification keeps a refill from reaching OnNotify as a user choice.
    combo->selectItem(languageIndex_, ui::Notify::No);
}

void CSetWnd::OnLanguageChanged() {
    fillLanguageCombo();
    if (status_ == check_status::kCurrent) setStatus(status_);
    for (Item& item : items_) {
        // setItemState returns early for an unchanged state, so each item is first reset to -1 to
        // make it apply the same state again.
        const int state = item.state;
        item.state = -1;  // shown again in the new language
        setItemState(item, state);
    }
}

// ---------------------------------------------------------------------------
// The last check

void CSetWnd::readLastCheck() {
    // A missing file, a document of the wrong shape or a non-string value all fall through to
    // writeLastCheck, which records today as the last check.
    const Json::Value document = files::ReadJsonDocument(services_.userFolder / kLastCheckFile);
    const Json::Value& value = document.isObject() && document["updatelasttime"].isObject()
                                   ? document["updatelasttime"]["value"]
                                   : Json::Value::nullSingleton();
    if (value.isString()) {
        lastCheck_ = value.asString();
        return;
    }
    writeLastCheck();
}

void CSetWnd::writeLastCheck() {
    lastCheck_ = TodayText();
    // The file is read again and only updatelasttime.value is replaced, so other keys survive. A
    // failed write is ignored, and lastCheck_ still holds today's date.
    Json::Value document = files::ReadJsonDocument(services_.userFolder / kLastCheckFile);
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    if (!document["updatelasttime"].isObject()) document["updatelasttime"] = Json::Value(Json::objectValue);
    document["updatelasttime"]["value"] = lastCheck_;
    files::WriteJsonDocument(services_.userFolder / kLastCheckFile, document);
}

// ---------------------------------------------------------------------------
// The check

std::string CSetWnd::rowName(const device::UpdateIdentity& row) {
    // A row whose model is "ALL" is shown as "AP"; every other row shows its sub-type code.
    return row.model == "ALL" ? std::string("AP") : row.subTypeCode;
}

std::string CSetWnd::provisionalInstalled(const device::UpdateIdentity& row) const {
    // A category 0 row shows its version text; any other row formats its numeric version with
    // hex4.
    return row.category != 0 ? hex4(row.version) : row.versionText;
}

// Adds one item per row before any answer arrives, so onAnswer can address items by row position.
// Without the list control or buildItem, an item is still added with a null root so the indexes
// stay aligned.
void CSetWnd::addProvisionalItems() {
    ui::Control* list = ui::find(root_.get(), kList);
    for (const device::UpdateIdentity& row : rows_) {
        Item item;
        item.root = ui::ControlRef(list != nullptr && services_.buildItem ? services_.buildItem(list) : nullptr);
        item.answer.name = rowName(row);
        item.answer.installedText = provisionalInstalled(row);
        item.isProgram = row.category == 0;
        ui::Control* r = item.root.get();
        ui::setText(r, kCheck, item.answer.name);
        ui::setText(r, "OldRev", item.answer.installedText);
        ui::setText(r, "updateRev", "");
        ui::setVisible(r, "updateRev", false);
        ui::setVisible(r, "update_arrow", false);
        ui::setEnabled(r, kCheck, false);
        // The state starts at -1 so that the setItemState call below is not skipped as unchanged.
        item.state = -1;
        setItemState(item, item_state::kUpdated);
        items_.push_back(std::move(item));
    }
}

void CSetWnd::startCheck() {
    setStatus(check_status::kChecking);
    addProvisionalItems();
    // A new flag is made for each check and shared with the thread, so StopThreads can see the
    // thread finish without blocking on a join.
    checkDone_ = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<CSetWnd*> self = self_;
    ui::Dispatcher& dispatcher = services_.ui.dispatcher;
    // The thread captures copies of the rows and of the query function, plus the weak handle, and
    // never `this`. The dispatcher is captured by reference.
    check_ = std::jthread([rows = rows_, query = services_.query, self, &dispatcher,
                           done = checkDone_](std::stop_token stop) {
        int failures = 0;
        for (size_t k = 0; k < rows.size() && !stop.stop_requested(); ++k) {
            // Without a query function, every row counts as a failure. The "NO_LINK_SERVER" name
            // marks a row that got no answer.
            UpdateAnswer answer = query ? query(rows[k], stop) : UpdateAnswer{0, 0, "NO_LINK_SERVER", {}, {}, {}, {}};
            if (answer.name == "NO_LINK_SERVER") {
                ++failures;
                // The marker is cleared so that onAnswer sees an empty name and falls back to the
                // provisional values.
                answer.name.clear();
            }
            dispatcher.post([self, k, answer = std::move(answer)]() mutable {
                if (auto s = self.lock()) (*s)->onAnswer(k, std::move(answer));
            });
        }
        // A stopped check posts no summary, so finishCheck runs only after every row has been
        // asked.
        if (!stop.stop_requested()) {
            dispatcher.post([self, failures] {
                if (auto s = self.lock()) (*s)->finishCheck(failures);
            });
        }
        // The flag is set even when the check was stopped, since StopThreads waits on it in that
        // case too.
        done->store(true);
    });
}

void CSetWnd::onAnswer(size_t row, UpdateAnswer answer) {
    // Guards against an index that matches no item, such as row 3 when only 2 items exist.
    if (row >= items_.size() || row >= rows_.size()) return;
    Item& item = items_[row];
    if (answer.name.empty()) {
        // Nothing usable came back: the row keeps what the program knows itself.
        answer.installedText = provisionalInstalled(rows_[row]);
        answer.offeredText.clear();
        answer.state = item_state::kUpdated;
    }
    // A zero state from the query is replaced by kUpdated.
    if (answer.state == 0) answer.state = item_state::kUpdated;
    // The shown name becomes the row's sub-type code, so the program row shown as "AP" before
    // takes its code once answered.
    answer.name = rows_[row].subTypeCode;
    if (answer.state == item_state::kUpdated) answer.offeredText.clear();
    ui::Control* r = item.root.get();
    ui::setText(r, kCheck, answer.name);
    ui::setText(r, "OldRev", answer.installedText);
    ui::setText(r, "updateRev", answer.offeredText);
    ui::setVisible(r, "updateRev", !answer.offeredText.empty());
    ui::setVisible(r, "update_arrow", !answer.offeredText.empty());
    if (r != nullptr) r->setUserData(answer.path);
    // The download path is derived from the name; for example, "X1" gives
    // <temp>/UpdateData/X1.exe.
    item.downloadPath = (std::filesystem::temp_directory_path() / "UpdateData" / (answer.name + ".exe")).string();
    const int state = answer.state;
    item.answer = std::move(answer);
    setItemState(item, state);
    // The check stays disabled after each answer; finishCheck decides which rows become
    // selectable.
    ui::setEnabled(r, kCheck, false);
    // The date is rewritten on every answer, so a check that ends early still records today.
    writeLastCheck();
}

void CSetWnd::finishCheck(int failures) {
    bool offered = false;
    for (Item& item : items_) {
        ui::Control* r = item.root.get();
        // Every row that is neither kUpdated nor kLess is enabled and selected with notification,
        // so onCheckChanged runs, and the update button is shown.
        if (item.state != item_state::kUpdated && item.state != item_state::kLess) {
            ui::setEnabled(r, kCheck, true);
            ui::setSelected(r, kCheck, true, ui::Notify::Yes);
            ui::setEnabled(root_.get(), kUpdateButton, true);
            ui::setVisible(root_.get(), kUpdateButton, true);
            offered = true;
        } else {
            ui::setEnabled(r, kCheck, false);
        }
    }
    if (offered) {
        setStatus(check_status::kOffered);
    } else if (failures == static_cast<int>(rows_.size())) {
        setStatus(check_status::kNoInformation);
    } else {
        setStatus(check_status::kCurrent);
    }
}

void CSetWnd::setStatus(int status) {
    status_ = status;
    ui::Control* root = root_.get();
    const bool checking = status == check_status::kChecking;
    ui::setVisible(root, "update_status_ring", checking);
    ui::setVisible(root, "update_status_image", !checking);
    // A tick where the answer is good news, a warning where nothing could be learnt.
    ui::setBackgroundImage(root, "update_status_image",
                           status == check_status::kNoInformation ? "file='icons/warning.svg'" : "file='icons/status_ok.svg'");
    // A status outside 0..kCurrent only switches the ring and the image and leaves the status text
    // as it was.
    if (status < 0 || status > check_status::kCurrent) return;
    if (status == check_status::kCurrent) {
        // Not a key alone: the date follows, so the window sets it again on a language switch.
        ui::setAttribute(root, "Update_Status_text", "textkey", "");
        ui::setText(root, "Update_Status_text", services_.ui.language.text(kStatusTexts[status].textKey) + lastCheck_);
    } else {
        ui::setTextKey(root, "Update_Status_text", kStatusTexts[status].textKey, services_.ui.language);
    }
    // Only kCurrent also sends a message to the main window through sendToMain.
    if (status == check_status::kCurrent && services_.sendToMain) services_.sendToMain(3094, 0);
}

void CSetWnd::setItemState(Item& item, int state) {
    // Setting the same state again does nothing. A state outside 0..kFailed is stored but not
    // drawn.
    if (item.state == state) return;
    item.state = state;
    if (state < 0 || state > item_state::kFailed) return;
    const StateLook& look = kLooks[state];
    ui::Control* r = item.root.get();
    ui::setTextKey(r, "update_status_text", look.textKey, services_.ui.language);
    ui::setVisible(r, "update_status_ing", look.progress);
    ui::setVisible(r, "update_progress_value", look.progress);
    ui::setVisible(r, "update_status_ok", look.done);
    ui::setEnabled(r, kCheck, look.checkEnabled);
    ui::setAttribute(r, kCheck, "textcolor", look.colour);
    ui::setAttribute(r, kCheck, "disabledtextcolor", look.disabledColour);
}

// Gives -1 for an index past the end.
int CSetWnd::itemState(size_t index) const { return index < items_.size() ? items_[index].state : -1; }

// ---------------------------------------------------------------------------
// The user's requests

void CSetWnd::onCheckChanged() {
    bool any = false;
    // The update button is enabled and visible exactly while at least one row's check is selected.
    for (const Item& item : items_) any = any || ui::selected(item.root.get(), kCheck);
    ui::setEnabled(root_.get(), kUpdateButton, any);
    ui::setVisible(root_.get(), kUpdateButton, any);
}

// Only rows that need an update are handled. Selected ones move to kDownloadWait and are handed
// over, and unselected ones are locked. Then the button is disabled and page 0 is shown again.
void CSetWnd::requestUpdate() {
    for (Item& item : items_) {
        if (item.state != item_state::kNeedUpdate && item.state != item_state::kNeedUpdateToo) continue;
        if (ui::selected(item.root.get(), kCheck)) {
            setItemState(item, item_state::kDownloadWait);
            handOver(item);
        } else {
            ui::setEnabled(item.root.get(), kCheck, false);
        }
    }
    ui::setEnabled(root_.get(), kUpdateButton, false);
    ui::selectPage(root_.get(), kPages, 0);
}

void CSetWnd::handOver(const Item& item) {
    // No installer is run: the program's update is the release page in the browser; a
    // firmware update is named with where its package comes from.
    if (item.isProgram) {
        // A web address from the answer is used when there is one. Anything else, including an
        // empty path, falls back to the release page.
        const std::string url = isWebAddress(item.answer.path) ? item.answer.path : services_.releasePage;
        log::debugf("update: opening %s", url.c_str());
        if (services_.openUrl) services_.openUrl(url);
        return;
    }
    log::debugf("update: the firmware of %s comes from %s", item.answer.name.c_str(), item.answer.path.c_str());
    std::string text = services_.ui.language.text("firmware_update_where_text");
    // The message is the translated lead text, then the name, the offered version and the package
    // source, or the release page when the answer gave no path.
    text += "\n" + item.answer.name + " " + item.answer.offeredText + ": " +
            (item.answer.path.empty() ? services_.releasePage : item.answer.path);
    services_.ui.messages.ShowMessage(root_.get(), "", text, false, ui::MessageButtons::Confirm);
}

bool CSetWnd::CanClose() const {
    // Nothing downloads here, so only a running check or transfer would hold the window.
    for (const Item& item : items_) {
        // Any row in one of these four states blocks closing; every other state, including -1,
        // allows it.
        if (item.state == item_state::kLess || item.state == item_state::kDownloading ||
            item.state == item_state::kDownloaded || item.state == item_state::kUpdating) {
            return false;
        }
    }
    return true;
}

void CSetWnd::close(int result) {
    StopThreads();
    window_.end(result);
}

void CSetWnd::StopThreads() {
    // After a join or a detach the thread is no longer joinable, so a second call, from close and
    // then from the destructor, returns here.
    if (!check_.joinable()) return;
    check_.request_stop();
    const auto until = std::chrono::steady_clock::now() + kStopWait;
    // Polls every 5 ms for at most kStopWait, which is about 100 polls for 500 ms.
    while (!checkDone_->load() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (checkDone_->load()) {
        log::debug("所有对象处于激发状态\n");
        check_.join();
    } else {
        // The query ends at its own time-out; it only holds copies and the window's weak handle.
        log::debug("所有对象处于非激发状态，超时\n");
        check_.detach();
    }
}

void CSetWnd::OnNotify(const ui::Notification& n) {
    // Caption buttons are routed first, and the notification stops there.
    if (ui::routeCaptionButton(n, window_)) return;
    if (n.is(ui::notify::kClick)) {
        // Both buttons end the window with result 0.
        if (n.from("closebtn") || n.from("laterbtn")) {
            close(0);
        } else if (n.from("set_in_update_wnd_btn")) {
            ui::setVisible(root_.get(), "update_tishi_layout", false);
        } else if (n.from(kUpdateButton)) {
            ui::selectPage(root_.get(), kPages, 1);
        } else if (n.from("update_cancel_btn")) {
            ui::selectPage(root_.get(), kPages, 0);
        } else if (n.from("update_OK_btn")) {
            requestUpdate();
        }
        return;
    }
    if (n.is(ui::notify::kSelectChanged) && n.from("autostart_check")) {
        if (!services_.setAutostart) return;
        const bool on = ui::selected(root_.get(), "autostart_check");
        std::string error;
        // On failure the check is put back without notification, so this branch does not run
        // again, and the error follows the translated text.
        if (!services_.setAutostart(on, &error)) {
            ui::setSelected(root_.get(), "autostart_check", !on, ui::Notify::No);
            services_.ui.messages.ShowMessage(root_.get(), "",
                                              services_.ui.language.text("autostart_failed_text") + "\n" + error,
                                              false, ui::MessageButtons::Confirm);
        }
        return;
    }
    if (n.is(ui::notify::kSelectChanged) && n.from(kCheck)) {
        onCheckChanged();
        return;
    }
    if (n.is(ui::notify::kItemSelect) && n.from(kLanguageCombo)) {
        const int index = ui::currentIndex(root_.get(), kLanguageCombo);
        // Only a real change is passed on: choosing the current language again, or having no
        // selection (-1), sends nothing.
        if (index >= 0 && index != languageIndex_) {
            languageIndex_ = index;
            if (services_.sendToMain) services_.sendToMain(3089, index);
        }
    }
}

}  // namespace korvane::settings
