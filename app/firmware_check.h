#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/detached_process.h"
#include "ui/message_box.h"

// The firmware check another program asks the window for (the window's CheckFirmware on the
// session bus, docs/ipc.md): a device firmware newer than 260 is fine; an older one makes the
// window show its "no device" panel and ask whether to update. Confirmed, the firmware
// updater in the "Update" folder starts; declined, the program ends (through its normal
// shutdown, so no device is left in the middle of a write). No Qt.
namespace korvane::app {

// Versions above this one need no update.
inline constexpr std::uint32_t kNewestOldFirmware = 260;
// The updater, kept in the folder "Update" of the program's data folder.
inline constexpr const char* kUpdateFolder = "Update";
inline constexpr const char* kFirmwareUpdaterName = "korvane-firmware-update";
inline constexpr const char* kFirmwareUpdaterArgument = "On the upgrade";

class FirmwareCheck {
  public:
    enum class Outcome {
        Current,         // newer than 260: FirmwareOk set, nothing shown
        UpdaterStarted,  // confirmed, the updater runs
        UpdaterMissing,  // confirmed, but the updater is not there or did not start (logged)
        Declined,        // cancelled: the program ends
        Busy,            // the question of an earlier check is still open: ignored
    };

    struct Actions {
        std::function<void()> showNoDevicePanel;
        ProgramStarter startProgram;
        // Ends the program with exit code 0 through its normal shutdown.
        std::function<void()> quit;
    };

    // `programFolder` holds the "Update" folder.
    FirmwareCheck(ui::MessageBoxService& messages, std::filesystem::path programFolder, Actions actions);

    // `owner` is the message box's owner.
    Outcome run(std::uint32_t version, ui::Control* owner);

    // FirmwareOk: 0 until a check found a current firmware; an old one clears it again.
    bool firmwareOk() const { return firmwareOk_; }
    // A check found a firmware that needs updating (no check yet is not that: on Linux nobody
    // may ever ask, and the devices' pages must not stay behind the "no device" panel).
    bool firmwareTooOld() const { return checked_ && !firmwareOk_; }
    std::filesystem::path updaterPath() const;

  private:
    ui::MessageBoxService& messages_;
    std::filesystem::path programFolder_;
    Actions actions_;
    bool firmwareOk_ = false;
    bool checked_ = false;
    bool asking_ = false;
};

}  // namespace korvane::app
