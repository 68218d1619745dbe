#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/access_notice.h"
#include "app/desktop_settings.h"
#include "app/firmware_check.h"
#include "app/music_link.h"
#include "lighting/audio_style.h"
#include "lighting/music_input.h"
#include "app/session_bus.h"
#include "app/window_shell.h"
#include "device/supported_device.h"
#include "devices/device_host.h"
#include "devices/usb_device.h"
#include "lighting/panel/audio_light_handlers.h"
#include "lighting/panel/game_event_light.h"
#include "lighting/panel/light_control.h"
#include "lighting/panel/light_families.h"
#include "lighting/panel/light_handlers.h"
#include "lighting/panel/light_owner.h"
#include "lighting/panel/light_sync.h"
#include "pages/device_page.h"
#include "pages/device_tab.h"
#include "pages/page_host.h"
#include "pages/power_panel.h"
#include "pages/ui_executor.h"
#include "platform/ipc/device_report.h"
#include "profile/panels/device_profile_panel.h"
#include "session/executor.h"
#include "settings/language_settings.h"
#include "settings/set_wnd.h"
#include "session/session.h"
#include "ui/control.h"
#include "ui/skin_notifier.h"
#include "ui/ui_services.h"

namespace korvane::ui {
class RequiredControls;
}

namespace korvane::app {

// Window messages of the main window.
namespace message {
inline constexpr int kDeviceFound = 3090;
inline constexpr int kDeviceLost = 3091;
inline constexpr int kTray = 1025;  // lParam: the mouse message (514 left up, 517 right up)
// lParam: the device firmware's version (CheckFirmware on the session bus).
inline constexpr int kFirmwareCheck = 3332;
inline constexpr int kLanguage = 3089;          // wParam: the language index
inline constexpr int kOpenSettings = 3093;      // the settings window, centred
inline constexpr int kSettingsChecked = 3094;   // the settings button loses its "new" mark
inline constexpr int kNoAction = 3330;
inline constexpr int kShowProgress = 3072;      // shows "setting_progress"
inline constexpr int kScaleNotice = 1224;
inline constexpr int kKeyHook = 1054;           // wParam: 1 install, 0 remove the key hook
}  // namespace message

// How long the status line shows a message.
inline constexpr int kStatusShownMs = 6000;

// The program's main window: the device session with the pages of its devices, the tabs, the
// panels, and the routing of every notification of the window by control name. What happens
// to the devices themselves (binding, switching, notifications) is the session's; the window
// builds a page when the session makes a device object and drives the tab timers.
class CMainWnd : public devices::DeviceHost,
                 public pages::PageHost,
                 public session::SessionListener,
                 public ui::SkinReceiver {
public:
    struct Context {
        hid::Backend& backend;
        ui::UiServices services;
        WindowShell& shell;
        SessionBus& bus;
        devices::DevicePaths paths;
        // Makes the device object of a family (nullptr: the program's own classes).
        session::DeviceFactory makeDevice;
        // The headset's audio chip by the sound card's USB ids (empty: none).
        std::function<std::shared_ptr<audiochip::AudioChipLibrary>(uint16_t, uint16_t)> openAudioChip;
        // The language index applied at "windowinit".
        int firstLanguage = 0;
        // Loads a language file into the services' language, sets the font face when given, and
        // shows the new texts in every open window.
        std::function<void(const std::filesystem::path&, const std::optional<std::string>&)> switchLanguage;
        // One query of the update service (nullptr: every query fails as unreachable).
        std::function<settings::UpdateAnswer(const device::UpdateIdentity&, std::stop_token)> updateQuery;
        // The installed program's version for the update check (0: the program row is left out).
        std::int32_t programVersion = 0;
        // The sound-analysis companion (nullptr: music lighting without analysis).
        MusicLink* music = nullptr;
        // Macro recording from live input (nullptr: the record buttons only switch the editor).
        keys::panels::MacroRecording* macroRecording = nullptr;
        // Started at login (--hidden): the first scan leaves the window in the tray, where there
        // is one.
        bool startHidden = false;
    };

    // `root` is the window's control tree (the skin's main window).
    CMainWnd(Context context, ui::Control* root);
    ~CMainWnd() override;
    CMainWnd(const CMainWnd&) = delete;
    CMainWnd& operator=(const CMainWnd&) = delete;

    // Every notification of the window's controls; true when a handler took it (a probe only
    // asks, nothing runs).
    bool onNotify(const ui::Notification& n);
    // Whether the notification `type` of the control `name` reaches a handler with the first
    // device of `family` shown ("-": whatever is shown); `type` "message" asks for the window
    // message numbered `name`, "menu" for the menu command `name`. Nothing runs; nullopt when
    // no such device is shown.
    std::optional<bool> probeRoute(std::string_view family, const std::string& type, const std::string& name);

    // The window's initialisation ("windowinit"): slots, pages made in advance,
    // threads and timers. Runs once.
    void windowInit();
    // Stops the threads (each within its bound), closes the devices and hides the window.
    void shutdown();

    // Window messages.
    void onDeviceFound(size_t slot);
    void onDeviceLost(size_t slot);
    // A second start of the program, or the device watch's first scan.
    void onInstanceMessage(int64_t wParam, int64_t lParam);
    void onMessage(int message, int64_t wParam, int64_t lParam);
    // The message's handler (false for a message the window does not handle); `probe`: only
    // whether there is one.
    bool routeMessage(int message, int64_t wParam, int64_t lParam, bool probe);
    // The system goes to sleep (false) or has resumed (true).
    void setAwake(bool awake);
    // The screens changed (a monitor added or removed, a new resolution or scale): the window
    // takes the display scale of the monitor that holds it.
    void onDisplayChanged();
    // A command of the tray menu or the macro action menu (message 1145): "exit",
    // "about_menu", "setwnd_menu", and the macro editor's actions.
    void onMenuCommand(const std::string& command);
    bool routeMenuCommand(const std::string& command, bool probe);
    // Message 1054: the key hook that fills "keyset_keyboard_text_edit" (1 on, 0 off).
    bool keyHookActive() const { return keyHook_; }
    // A key pressed in the window while the hook is on (Linux key code); true when taken.
    bool onKeyPressed(int evdevCode);
    // What the sound analysis hands the first keyboard: kind 1 a spectrum (up to 25 levels for
    // the music mode), kind 2 the external colour (six values). False without a keyboard or for
    // another kind.
    bool audioInput(int kind, std::span<const std::uint32_t> values);
    // A spectrum frame of the sound analysis: every third one hands the band levels over.
    void onSpectrumFrame(std::span<const std::uint32_t> frame);
    // A colour block of the sound analysis: the first keyboard's external colour.
    void onColourBlock(std::span<const std::uint32_t> block);
    const lighting::AudioStyleRecord& audioStyle() const { return audioStyle_; }
    bool awake() const { return awake_.load(); }
    // Message 3332: another program tells the device firmware's version.
    void checkFirmware(std::uint32_t version);
    // Set by a firmware check that found a current firmware; the tray click hides
    // "No_device_Link" only then.
    bool firmwareOk() const { return firmware_.firmwareOk(); }
    // The window became active or inactive, or the pointer entered or left it: every mouse,
    // mouse pad and keyboard is told. Not held back while asleep.
    void setWindowActive(bool active);
    bool windowActive() const { return windowActive_; }
    // The report for tools (DeviceReportMessage): version and the device tab templates.
    static ipc::DeviceReport deviceReport();

    // The device of the first visible and selected tab, else of the last tab; nullptr without tabs.
    devices::CKorvaneUSBDevice* currentDevice() const;
    // The page of a device (nullptr for none).
    pages::DevicePage* pageOf(const devices::CKorvaneUSBDevice* device) const;
    // The devices of every family, in the session's family order.
    std::vector<devices::CKorvaneUSBDevice*> allDevices() const;
    int deviceCount() const;
    bool lightOwner() const { return lightOwner_.lightOwner(); }
    int displayScale() const { return displayScale_; }
    // The applied language's index in languages() (-1 before the first).
    int languageIndex() const { return languageIndex_; }
    const std::vector<settings::LanguageEntry>& languages() const { return languages_; }
    // The profile list panel of a device's page (nullptr for none).
    profile::CDeviceProfileUI* profilePanelOf(const devices::CKorvaneUSBDevice* device) const;
    // The device takes the selected profile of its list: load, show, write settings, keys and
    // macros, with the messages a failed macro upload gives.
    void applyProfileSelection(const devices::CKorvaneUSBDevice* device);

    // DeviceHost
    hid::Backend& backend() override { return context_.backend; }
    const devices::DevicePaths& paths() const override { return context_.paths; }
    int screenWidth() const override { return screen_.width; }
    int screenHeight() const override { return screen_.height; }
    std::shared_ptr<audiochip::AudioChipLibrary> openAudioChip(uint16_t vendorId,
                                                              uint16_t productId) override {
        return context_.openAudioChip ? context_.openAudioChip(vendorId, productId) : nullptr;
    }

    // PageHost
    ui::UiServices services() override { return context_.services; }
    void sendMessage(int message, int64_t wParam, int64_t lParam) override;
    void showStatus(std::string_view text) override;
    std::optional<std::string> popupMenu(const std::vector<ui::MenuItem>& items) override;
    bool windowShown() const override { return context_.shell.isVisible() && !context_.shell.isMinimised(); }
    bool pageOnScreen(const pages::DevicePage& page) const override;
    keys::panels::MacroRecording* macroRecording() override { return context_.macroRecording; }

    // SessionListener
    bool deviceCreated(devices::CKorvaneUSBDevice& device, int templateIndex) override;
    void commandBound(devices::CKorvaneUSBDevice& device, bool receiver) override;
    void switchedToCable(devices::CKorvaneUSBDevice& device) override;
    void switchedToReceiver(devices::CKorvaneUSBDevice& device) override;
    void commandLost(devices::CKorvaneUSBDevice& device) override;
    void interfaceFound() override;
    void firstScanDone() override;
    void accessDenied(const std::vector<std::string>& paths) override;

    // The control names this window looks up in its skin.
    static void declareControls(ui::RequiredControls& required);

    // The skin window's choice: the background of "root", a colour or a picture. Returns 1.
    int OnSkinChanged(ui::SkinChangedParam param) override;

private:
    struct Tab {
        std::unique_ptr<pages::CDeviceOptionUI> option;
        std::unique_ptr<pages::CMpDevicePowerUI> power;
        devices::CKorvaneUSBDevice* device = nullptr;
        std::unique_ptr<pages::DevicePage> page;
        ui::ControlRef control;
        ui::ControlRef pageControl;
        ui::ControlRef powerControl;
        std::unique_ptr<profile::CDeviceProfileUI> profiles;
        std::unique_ptr<lighting::panel::CLightControlUI> light;
        bool selected = false;
    };

    struct ThreadSlot {
        std::jthread thread;
        std::future<void> done;
    };

    Tab* tabOf(const devices::CKorvaneUSBDevice* device);
    const Tab* tabOf(const devices::CKorvaneUSBDevice* device) const;
    int tabIndexOfPage(int pageIndex) const;
    void createPagesInAdvance();

    // Tabs
    void showTab(int index, bool visible, bool select);
    int visibleTabCount() const;
    void selectNeighbour(int step);
    void onTabOption(const ui::Notification& n);
    void updateNoDevicePanel();

    // Profiles
    void expandPanels(ui::Control* page);
    void setUpProfiles(Tab& tab);
    Tab* currentTab();
    // The window or the selected tab changed: each tab paints its preview only while on screen.
    void onPagesShownChanged();
    void onProfileButton(const ui::Notification& n);
    void showMessage(std::string_view key);
    void restoreDefaults();
    void clearStatus();

    // "DPI_color_option_" N: the palette dialog for the colour of stage N of the current mouse.
    void openStagePalette(int stage);

    bool routeClick(const ui::Notification& n);
    bool routeOption(const ui::Notification& n);
    // The end of a drag selection over a page's key and light buttons.
    void onSelectionEnd(const ui::Notification& n);
    void minimise() { context_.shell.minimise(); }
    void maximise() { context_.shell.maximise(); }
    void restore() { context_.shell.restore(); }
    void toggleLightOwner() { lightOwner_.Toggle(); }
    void selectPrevious() { selectNeighbour(-1); }
    void selectNext() { selectNeighbour(1); }
    // Message 3089: the language index.
    void applyLanguage(int index);

    void openSettingsWindow();
    // The update rows with the versions of the devices present and of the program; rows
    // without a version are left out.
    std::vector<device::UpdateIdentity> updateRows() const;
    // "setbtn": the settings window beside the main window.
    void openSettingsBesideWindow();
    // "skinbtn": a new skin window below the button.
    void openSkinWindow();
    // The music styles window ("music_setting_btn").
    void openMusicWindow();
    // A command code for the sound analysis, when it runs.
    void sendDaemonCode(int code, std::int64_t value);
    // The background picture "main.ini" records, shown at start.
    void applyRecordedSkin();

    void restoreAndRaise();
    void applyDisplayScale();
    lighting::panel::ScreenSize lightScreen() const { return {screen_.width, screen_.height}; }
    void onTabsChanged();
    void closeToTray();
    void stopMacroRecording();
    // The tray icon's clicks (message 1025).
    void onTray(int mouseMessage);
    void openTrayMenu();
    void openAbout();
    void startThread(size_t index, std::function<void(std::stop_token)> body);

    Context context_;
    ui::ControlRef root_;
    pages::UiExecutor executor_;
    // Lighting: the lists the sync engine reads outlive its thread (slot 8).
    lighting::panel::LightFamilies lightFamilies_;
    lighting::panel::LightSync lightSync_{lightFamilies_};
    lighting::panel::LightPanelHandlers lightHandlers_{lightSync_, [this] { return lightScreen(); }};
    lighting::panel::AudioLightHandlers audioLightHandlers_{
        lightFamilies_, {[this](int code, int value) { sendDaemonCode(code, value); }, [this] { openMusicWindow(); }}};
    lighting::panel::LightOwnerSwitch lightOwner_;
    lighting::panel::GameEventLighting gameEvents_;
    // The device objects outlive their pages (declared first, destroyed last).
    std::unique_ptr<session::Session> session_;
    std::vector<std::unique_ptr<Tab>> tabs_;
    std::array<ThreadSlot, 20> threads_;
    std::atomic<bool> awake_{true};
    bool windowActive_ = true;
    bool keyHook_ = false;
    bool aboutOpen_ = false;
    bool initialised_ = false;
    bool shutDown_ = false;
    bool paletteOpen_ = false;
    // The settings window while it runs (3089 reaches it), and the guard while it opens.
    settings::CSetWnd* settingsWindow_ = nullptr;
    bool settingsOpening_ = false;
    bool shownOnce_ = false;
    // Set when the screens changed; the next "windowsize" of "root" applies the display scale.
    bool displayChanged_ = false;
    // The applied language (-1 before the first) and the list it indexes.
    int languageIndex_ = -1;
    std::vector<settings::LanguageEntry> languages_;
    // Music lighting: the analysis's frames, the styles file and the chosen style.
    lighting::MusicInput musicInput_;
    std::unique_ptr<lighting::AudioFile> audioFile_;
    lighting::AudioStyleRecord audioStyle_;
    bool musicOpen_ = false;
    void loadAudioFile();
    void sendStyleColour();
    // The light buttons of the last drag selection.
    std::vector<int> selectedLights_;
    int displayScale_ = 96;
    ScreenSize screen_;
    std::string profileName_;
    FirmwareCheck firmware_;
    // "windowdeviceset_": the desktop's keyboard and mouse settings.
    DesktopSettingsLauncher desktopSettings_;
    // Supported devices this user may not open: the "no device" panel says how to fix it.
    AccessNotice accessNotice_;
    // A hidden start: nothing found before the first scan ends brings the window forward.
    bool holdHidden_ = false;
};

}  // namespace korvane::app
