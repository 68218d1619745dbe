/*
 * Handles a reported device firmware version. Versions above kNewestOldFirmware set firmwareOk.
 * Older ones clear it, show the "no device" panel and ask a modal confirm/cancel question.
 * Confirmed, the updater at programFolder/Update is checked and started with its own folder as
 * working directory. Cancelled, quit is called. asking_ stays set while the box is open, so a
 * re-entrant call returns Busy.
 */
#include "app/firmware_check.h"

#include <unistd.h>

#include <system_error>

#include "platform/log/logger.h"

namespace korvane::app {

FirmwareCheck::FirmwareCheck(ui::MessageBoxService& messages, std::filesystem::path programFolder, Actions actions)
    : messages_(messages), programFolder_(std::move(programFolder)), actions_(std::move(actions)) {}

std::filesystem::path FirmwareCheck::updaterPath() const {
    return programFolder_ / kUpdateFolder / kFirmwareUpdaterName;
}

FirmwareCheck::Outcome FirmwareCheck::run(std::uint32_t version, ui::Control* owner) {
    // Checked before checked_ is set, so an ignored call changes no state.
    if (asking_) {
        // The message box runs modally; a second request arriving meanwhile must not stack
        // a second box on it.
        log::debugf("firmware check %u ignored: the last one still asks", version);
        return Outcome::Busy;
    }
    checked_ = true;
    // 261 is current; 260 and below need an update.
    if (version > kNewestOldFirmware) {
        firmwareOk_ = true;
        log::debugf("firmware %u is current", version);
        return Outcome::Current;
    }
    firmwareOk_ = false;
    if (actions_.showNoDevicePanel) {
        actions_.showNoDevicePanel();
    }
    asking_ = true;
    const int answer = messages_.ShowMessage(owner, "tips_text", "message_text_26", true,
                                             ui::MessageButtons::ConfirmCancel);
    asking_ = false;
    // Only answer 1 counts as confirmation. Any other value, such as a cancelled or closed box,
    // ends the program.
    if (answer != 1) {
        log::debug("firmware update declined: the program ends");
        if (actions_.quit) {
            actions_.quit();
        }
        return Outcome::Declined;
    }
    const std::filesystem::path updater = updaterPath();
    std::error_code ec;
    // The error_code overload keeps a missing path from throwing; the updater must be both a
    // regular file and executable.
    if (!std::filesystem::is_regular_file(updater, ec) || ::access(updater.c_str(), X_OK) != 0) {
        log::debugf("firmware update: no updater at %s", updater.c_str());
        return Outcome::UpdaterMissing;
    }
    std::string error;
    // A missing starter is treated like a failed start: both give UpdaterMissing.
    if (!actions_.startProgram ||
        !actions_.startProgram(LaunchCommand{updater, {kFirmwareUpdaterArgument}, updater.parent_path()}, &error)) {
        log::debugf("firmware update: cannot start %s: %s", updater.c_str(), error.c_str());
        return Outcome::UpdaterMissing;
    }
    log::debugf("firmware update: started %s", updater.c_str());
    return Outcome::UpdaterStarted;
}

}  // namespace korvane::app
