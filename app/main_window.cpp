/*
 * Builds and runs the main window: it turns the device session's reports into one tab, device page
 * and power panel per device, and routes skin notifications, window messages and menu commands to
 * the window, the lighting handlers or the page on screen. The constructor wires tray, visibility
 * and timer handlers. `windowInit` (run on the window-init notification) attaches the bus
 * handlers, creates the mouse and keyboard pages early and starts the device-watch, music-link and
 * light-sync threads. The atomic `awake_` flag gates nearly all routing, and `tabs_` holds every
 * tab in creation order. `shutdown` stops the threads before the session and clears the tabs last;
 * both message and notification routing can also run as a probe, which reports whether something
 * would be handled without acting.
 */
#include "app/main_window.h"

#include "keys/panels/macro_recording.h"

#include "lighting/panel/music_wnd.h"

#include "app/app_paths.h"
#include "platform/autostart/autostart_entry.h"
#include "app/desktop_settings.h"
#include "app/detached_process.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <system_error>

#include "app/skin_frame.h"

#include "device/command_channel.h"
#include "devices/mouse_device.h"
#include "lighting/panel/colour_select_wnd.h"
#include "lighting/panel/light_panel_controls.h"
#include "devices/keyboard_device.h"
#include "pages/headset_page.h"
#include "pages/key_panels.h"
#include "pages/keyboard_page.h"
#include "pages/mouse_page.h"
#include "pages/pad_page.h"
#include "platform/files/json_document.h"
#include "platform/log/logger.h"
#include "platform/log/thread_name.h"

#include <malloc.h>
#include "app/program_version.h"
#include "ui/control_lookup.h"
#include "ui/control_name.h"
#include "ui/dispatcher.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/required_controls.h"
#include "ui/skin_file.h"

namespace korvane::app {
namespace {

using device::DeviceFamily;
using device::DeviceKind;
using device::InterfaceRole;

// Timer started 100 ms after initialisation. When it fires, the display scale is applied and, if a
// music link exists, it connects to its daemon. The timer handler kills each timer as it fires, so
// this runs once.
constexpr int kTimerDisplay = 1011;
// Timer started 400 ms after an item is picked in the profile combo. When it fires, the current
// tab's profile selection is sent to its device.
constexpr int kTimerProfileSelect = 1055;
// Clears the status line.
constexpr int kTimerStatus = 1080;
// Timer started 10 ms after a right-button release on the tray icon. The tray menu opens from the
// timer handler instead of from inside the tray callback.
constexpr int kTimerTrayMenu = 1032;
// Tray mouse codes that `onTray` compares with the code passed in lParam. A left release toggles
// the window, a right release opens the menu, and any other code does nothing.
constexpr int kTrayLeftUp = 514;
constexpr int kTrayRightUp = 517;
// Skin that `openAbout` runs as a modal window.
constexpr const char* kAboutSkin = "XML\\aboutwnd.xml";
// The tray menu: command and language key of each item, in order.
constexpr std::pair<const char*, const char*> kTrayMenu[] = {
    {"setwnd_menu", "setwnd_menu_text"}, {"about_menu", "about_menu_text"}, {"exit", "exit_menu_text"}};

// Panel elements of a device page and the skin files their content comes from.
constexpr std::pair<const char*, const char*> kPanelSkins[] = {
    {"DeviceProfile", "XML\\CustomControlXML\\DeviceProfile.xml"},
    {"LightControl", "XML\\CustomControlXML\\LightControl.xml"},
    {"KeySetControl", "XML\\CustomControlXML\\KeySetControl.xml"},
    {"MacroControl", "XML\\CustomControlXML\\MacroControl.xml"},
    {"ShootControl", "XML\\CustomControlXML\\ShootControl.xml"},
    {"MagicControl", "XML\\CustomControlXML\\MagicControl.xml"},
    {"Voice6533Control", "XML\\CustomControlXML\\Voice6533Control.xml"},
    {"VirtualSet", "XML\\CustomControlXML\\VirtualSet.xml"},
};

// Every button of a device page's profile panel. `routeClick` hands a click from any of these to
// `onProfileButton`, and that method checks the same list again before acting.
constexpr const char* kProfileButtons[] = {"device_add_btn",     "device_sub_btn",
                                           "device_copy_btn",    "device_reset_btn",
                                           "device_profile_edit_save_btn", "profile_fun_spread_btn",
                                           "device_import_btn",  "device_export_btn"};
// The same filter is used for both the import dialog and the export dialog of a profile.
const ui::FileFilter kProfileFilter{"Profile Files(*.json)", "*.json"};
constexpr const char* kMainSkin = "XML\\main.xml";
// Built into "device_power_switch" once for each device tab, so the switch holds one power page
// per tab.
constexpr const char* kPowerPanelSkin = "XML\\CustomControlXML\\MpDevicePower.xml";

constexpr const char* kButtons[] = {"closebtn", "maxbtn",       "restorebtn",   "minbtn",  "skinbtn",
                                    "gamemodebtn", "cloudbtn", "smarteyesbtn", "setbtn"};

// Feature tabs select feature page 1 to 8.
constexpr const char* kFeatureTabs[] = {"deng_Op_tab",  "key_Op_tab",        "macro_Op_tab",
                                        "system_Op_tab", "cursor_Op_tab",    "6533_voice_Op_tab",
                                        "magic_Op_tab", "Virtual7.1_Op_tab"};

// Where the program's releases are published: what the program's update opens.
constexpr std::string_view kReleasePage = "https://korvane.org/releases";

// A secondary window run modally through the shell: `end` closes it. Fixed-size dialogs have
// no caption buttons to minimise or maximise.
struct ModalWindow : ui::SecondaryWindow {
    // Set by `runModalWindow`'s build callback once the dialog exists. Until then it is empty, and
    // `end` does nothing.
    std::function<void(int)> close;
    void end(int result) override {
        if (close) close(result);
    }
    // These three overrides do nothing, so the window can neither be minimised nor maximised.
    void minimise() override {}
    void maximise() override {}
    void restore() override {}
};

// The desktop's browser on `url`; nothing where xdg-open is missing.
void openWebPage(const std::string& url) {
    // PATH may be unset. In that case the search falls back to the two usual binary folders.
    const char* path = std::getenv("PATH");
    const std::optional<std::string> opener = findInPath("xdg-open", path != nullptr ? path : "/usr/bin:/bin");
    std::string error;
    // `error` is filled only by `startDetached`, so the log uses it only when an opener was found.
    if (!opener || !startDetached(LaunchCommand{*opener, {url}, {}}, &error)) {
        log::debugf("cannot open %s: %s", url.c_str(), opener ? error.c_str() : "no xdg-open");
    }
}

// Maps a device family to its position in `kLightLists` in `deviceCreated`: 0 pads, 1 mice, 2
// keyboards, 3 headsets. A family of None gives -1, and `deviceCreated` then refuses the device.
// The numbers must stay in the same order as that table.
int familyListOf(DeviceFamily family) {
    switch (family) {
        case DeviceFamily::MousePad: return 0;
        case DeviceFamily::Mouse: return 1;
        case DeviceFamily::Keyboard: return 2;
        case DeviceFamily::Headset: return 3;
        case DeviceFamily::None: break;
    }
    return -1;
}

}  // namespace

// Members that keep callbacks into the window are built here. `lightOwner_` broadcasts ownership
// changes over the bus, and `gameEvents_` asks for the current light screen. `firmware_` is given
// three actions: show the no-device panel, start a detached process, and quit the shell.
CMainWnd::CMainWnd(Context context, ui::Control* root)
    : context_(std::move(context)),
      root_(root),
      executor_(context_.services.dispatcher),
      lightOwner_(lightFamilies_, [this](int w, int l) { context_.bus.broadcastLightOwner(w, l); }),
      gameEvents_(context_.services.dispatcher, root, [this] { return lightScreen(); }, lightFamilies_),
      firmware_(context_.services.messages, context_.paths.programFolder,
                FirmwareCheck::Actions{[this] { ui::setVisible(root_.get(), "No_device_Link", true); }, startDetached,
                                       [this] { context_.shell.quit(0); }}) {
    // The session is created in the body, after every member it is given has been initialised. It
    // receives the window twice, once in each of two roles, together with the executor and the
    // context's device factory.
    session_ = std::make_unique<session::Session>(*this, executor_, *this, context_.makeDevice);
    // A hidden start keeps the window hidden until the first scan ends. A second instance clears
    // the flag too.
    holdHidden_ = context_.startHidden;
    lightOwner_.setStatusControl(root);
    // Tray events are routed as `kTray` messages with the mouse code in lParam. They therefore
    // pass through `routeMessage` and are ignored while the system sleeps.
    context_.shell.setTrayHandler([this](int mouseMessage) { onMessage(message::kTray, 0, mouseMessage); });
    context_.shell.setVisibilityHandler([this] { onPagesShownChanged(); });
    if (root != nullptr) {
        // Each timer is killed before its action runs, so every timer here fires once. An action
        // that must repeat has to start its timer again.
        root->setTimerHandler([this](const ui::Notification& n) {
            context_.services.dispatcher.killTimer(*root_.get(), static_cast<int>(n.wParam));
            if (n.wParam == kTimerDisplay) {
                applyDisplayScale();
                if (context_.music != nullptr) context_.music->ConnectDaemon();
            } else if (n.wParam == kTimerProfileSelect) {
                // Only the tab currently shown gets its profile selection applied; the selection
                // comes from that tab's own profile panel.
                if (Tab* tab = currentTab()) applyProfileSelection(tab->device);
            } else if (n.wParam == kTimerStatus) {
                clearStatus();
            } else if (n.wParam == kTimerTrayMenu) {
                openTrayMenu();
            } else if (n.wParam == lighting::panel::kGameEventTimer) {
                // Game-event lighting advances for whichever device is current when the timer
                // fires.
                gameEvents_.OnTimer(lighting::panel::kGameEventTimer, currentDevice());
            }
        });
    }
}

// Teardown runs in a set order. Detaching from the notifier comes first, then the shell's handlers
// are cleared so no tray or visibility callback reaches the window mid-destruction. Next comes
// `shutdown`, which does nothing if it already ran. The timer handler goes last.
CMainWnd::~CMainWnd() {
    // No skin window reaches a window being destroyed.
    DetachFromAll();
    // The shell keeps the lambdas that capture `this`; clearing them is what stops callbacks from
    // arriving.
    context_.shell.setTrayHandler(nullptr);
    context_.shell.setVisibilityHandler(nullptr);
    shutdown();
    if (ui::Control* root = root_.get()) {
        root->setTimerHandler(nullptr);
    }
}

// Declares, skin by skin, which named controls must exist and of what kind. The light panel,
// palette, profile panel and skin frame each add their own.
void CMainWnd::declareControls(ui::RequiredControls& required) {
    lighting::panel::declareLightPanelControls(required);
    lighting::palette::CColorSelectWnd::declareControls(required);
    profile::declareDeviceProfileControls(required);
    CSkinFrame::declareControls(required);
    using K = ui::ControlKind;
    required.require(kMainSkin, {{"device_select_layout", K::Container},
                                 {"device_switch", K::Tab},
                                 {"device_power_switch", K::Tab},
                                 {"No_device_Link", K::Container},
                                 {"no_device_title", K::Label},
                                 {"no_device_text", K::Label},
                                 {"nodevice_ok_btn", K::Button},
                                 {"closebtn", K::Button},
                                 {"minbtn", K::Button},
                                 {"setbtn", K::Button},
                                 {"control_light_status", K::Button},
                                 {"device_select_prev", K::Button},
                                 {"device_select_next", K::Button},
                                 {"footer_text", K::Label},
                                 {"status_text", K::Label}});
    // The desktop's keyboard (0) and mouse (1) settings.
    required.require("XML\\DeviceXml\\mousedevice.xml",
                     {{"windowdeviceset_0", K::Button}, {"windowdeviceset_1", K::Button}});
    // The tab header skin: every device tab needs the option that selects it and the label that
    // names it.
    required.require("XML\\CustomControlXML\\DeviceOption.xml",
                     {{"device_select", K::Option}, {"tab_header_device", K::Label}});
    // The power panel built into each tab's power page.
    required.require(kPowerPanelSkin, {{"device_power_Layout", K::Container},
                                       {"device_Power_progress", K::Progress},
                                       {"device_power_value", K::Label},
                                       {"device_wuxian_logo", K::Label},
                                       {"device_power_status", K::Label},
                                       {"device_phone_type", K::Label}});
}

// ---------------------------------------------------------------------------
// Initialisation and shutdown

void CMainWnd::windowInit() {
    // Window-init can arrive more than once. Only the first one builds anything.
    if (initialised_) {
        return;
    }
    initialised_ = true;
    log::debug("InitWindow");
    ui::Control* root = root_.get();
    // Makes this window receive skin changes through `OnSkinChanged`.
    ui::SkinNotifier().AttachReceiver(this);
    // The background the user last chose is put back before any page is built.
    applyRecordedSkin();

    // Other programs learn that we drive the lighting.
    context_.bus.broadcastLightOwner(1, 1);
    if (!context_.bus.connected()) {
        log::debug("no session bus: lighting-owner broadcasts and game events are off");
    }
    // Handlers, in order: light-owner notices from other programs, game events (dropped while
    // asleep) and system sleep changes, which are turned into `setAwake`.
    context_.bus.setHandlers(SessionBus::Handlers{
        [this](int wParam, int lParam) { lightOwner_.OnNotice(wParam, lParam); },
        [this](const std::string&, int wParam, int lParam) {
            if (awake_.load()) gameEvents_.OnGameEvent(currentDevice(), wParam, lParam);
        },
        [this](bool sleeping) { setAwake(!sleeping); },
    });

    // The mouse and keyboard pages exist before their devices report. The language list is then
    // read from the program's default data, and the first language is applied.
    createPagesInAdvance();
    languages_ = settings::ReadLanguageList(context_.paths.programFolder / "DefaultData");
    applyLanguage(context_.firstLanguage);

    // The primary screen's size is kept in `screen_`. `restoreDefaults` and `onSelectionEnd` send
    // it to devices later.
    screen_ = context_.shell.primaryScreen();
    context_.shell.hide();  // shown after the device watch's first scan
    // The panel state is correct even while the window is still hidden.
    updateNoDevicePanel();

    // Thread slots: 0 is the device watch, 1 the music link and 8 the light sync. The slot index
    // also picks the thread's log name in `startThread`.
    startThread(0, [this](std::stop_token stop) { session_->watch(stop); });
    if (context_.music != nullptr) {
        context_.music->StartIfNeeded();
        startThread(1, [this](std::stop_token stop) {
            // The music link reaches the UI thread only through the dispatcher's `send`, which
            // carries the thread's stop token along with the task.
            context_.music->Watch(stop, [this](std::function<void()> task, std::stop_token s) {
                return context_.services.dispatcher.send(std::move(task), s);
            });
        });
    }
    // The audio style file must be loaded before any music style colour is sent, and
    // `loadAudioFile` sends it straight away.
    loadAudioFile();
    startThread(8, [this](std::stop_token stop) { lighting::panel::LightSyncThread(stop, lightSync_); });

    if (root != nullptr) {
        // Display scaling waits 100 ms after initialisation; see `kTimerDisplay` for what runs
        // then.
        context_.services.dispatcher.startTimer(*root, kTimerDisplay, 100);
    }
}

// Runs `body` on a jthread stored in slot `index`. A shared promise is fulfilled when `body`
// returns, and its future lets `shutdown` wait with a time limit instead of joining blindly.
void CMainWnd::startThread(size_t index, std::function<void(std::stop_token)> body) {
    auto promise = std::make_shared<std::promise<void>>();
    threads_[index].done = promise->get_future();
    static constexpr const char* kNames[] = {"device watch", "music link", "", "", "", "", "", "", "light sync"};
    // Slots with a name in `kNames` use it. Empty entries and indices past the table use "window
    // worker". For example, slot 8 logs as "light sync", while slot 3 (empty) and slot 9 (beyond
    // the nine entries) both log as "window worker".
    const char* name = index < std::size(kNames) && kNames[index][0] != 0 ? kNames[index] : "window worker";
    threads_[index].thread = std::jthread([body = std::move(body), promise, name](std::stop_token stop) {
        log::nameThisThread(name);
        body(stop);
        // Signalled only after `body` returns normally. `shutdown` treats a missing signal as a
        // thread that is still running.
        promise->set_value();
    });
}

// Runs once: the destructor and any earlier call share the `shutDown_` guard. The macro recording
// stops and the window hides first. Then every thread is asked to stop before any is waited on, so
// all of them wind down at the same time and each gets at most one second.
void CMainWnd::shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    log::debug("退出测试");
    stopMacroRecording();
    context_.shell.hide();
    for (auto& slot : threads_) {
        if (slot.thread.joinable()) {
            slot.thread.request_stop();
        }
    }
    // Threads are waited on in slot order. A thread that is not joinable was never started or has
    // already been released.
    for (size_t i = 0; i < threads_.size(); ++i) {
        auto& slot = threads_[i];
        if (!slot.thread.joinable()) {
            continue;
        }
        // Waiting on the promise's future instead of calling `join` bounds the wait at 1000 ms per
        // thread.
        if (slot.done.wait_for(std::chrono::milliseconds(1000)) == std::future_status::ready) {
            log::debug("所有对象处于激发状态\n");
            slot.thread.join();
        } else {
            // Every wait in our threads is bounded or wakes on the stop request, so
            // this only happens when a thread is stuck in the system; it cannot be
            // killed safely, so it is left to end with the process.
            log::debug("所有对象处于非激发状态，超时\n");
            slot.thread.detach();
        }
    }
    // The companion learns that this window goes away (and ends).
    if (context_.music != nullptr) context_.music->Close();
    // The session shuts down only after its watch thread has stopped or been detached.
    session_->shutdown();
    // The tabs own timers on controls of the window; they go first.
    tabs_.clear();
}

// ---------------------------------------------------------------------------
// Devices found and lost: the session decides; the window keeps the pages and tabs.

void CMainWnd::onDeviceFound(size_t slot) { session_->onDeviceFound(slot); }

void CMainWnd::onDeviceLost(size_t slot) { session_->onDeviceLost(slot); }

std::vector<devices::CKorvaneUSBDevice*> CMainWnd::allDevices() const { return session_->allDevices(); }

// Counts through `allDevices`, which returns a fresh vector on each call.
int CMainWnd::deviceCount() const { return static_cast<int>(session_->allDevices().size()); }

// The mouse and keyboard pages exist before their devices are found.
void CMainWnd::createPagesInAdvance() {
    // The first two tab templates are the mouse and the keyboard. Each is looked up among the
    // supported devices by vendor, product, kind and the command interface. A template without a
    // row gets no page.
    for (int t = 0; t < 2; ++t) {
        const auto& key = device::deviceTabTemplates()[static_cast<size_t>(t)];
        int row = device::findRow(static_cast<uint16_t>(key.vendorId), static_cast<uint16_t>(key.productId),
                                  static_cast<DeviceKind>(key.kind), InterfaceRole::Command);
        if (row >= 0) {
            session_->createDevice(t, device::supportedDevices()[static_cast<size_t>(row)]);
        }
    }
}

// Builds the power panel, tab header and device page for a new device from the templates at
// `templateIndex`. The page class is chosen by testing the device's dynamic type against headset,
// mouse, keyboard and pad in that order; the first match wins, and any other device gets a plain
// `DevicePage`. Returns false with no root, a negative template index, a family without a light
// list, or a failed tab or page build. In those cases no tab is added.
bool CMainWnd::deviceCreated(devices::CKorvaneUSBDevice& device, int templateIndex) {
    ui::Control* root = root_.get();
    if (root == nullptr || templateIndex < 0) {
        return false;
    }
    const auto& tabTemplate = device::deviceTabTemplates()[static_cast<size_t>(templateIndex)];
    const auto& pageTemplate = device::devicePageTemplates()[static_cast<size_t>(templateIndex)];
    const DeviceFamily family = device::familyOf(device.kind());
    const int list = familyListOf(family);
    if (list < 0) {
        return false;
    }

    auto tab = std::make_unique<Tab>();
    // A missing power panel is allowed. Only the tab header and the page must be built.
    ui::Control* powerControl = context_.shell.buildInto(kPowerPanelSkin, root->find("device_power_switch"));
    ui::Control* tabControl = context_.shell.buildInto(tabTemplate.tabXml, root->find("device_select_layout"));
    ui::Control* pageControl = context_.shell.buildInto(pageTemplate.deviceXml, root->find("device_switch"));
    if (tabControl == nullptr || pageControl == nullptr) {
        return false;
    }
    // Hidden until the device's command channel binds, when `commandBound` shows it.
    tabControl->setVisible(false);
    // The page's panel placeholders are filled before the page binds to its controls.
    expandPanels(pageControl);
    tab->power = std::make_unique<pages::CMpDevicePowerUI>(powerControl, static_cast<int>(device.kind()), 0);

    device.setProfileFileName(profileName_);  // replaced by the profile list's selection below
    // The device drives the lighting only while the window owns it and the system is awake.
    device.setLightingOwner(lightOwner_.lightOwner() && awake_.load());
    device.setWindowActive(windowActive_);

    std::unique_ptr<pages::DevicePage> page;
    pages::MousePage* mousePage = nullptr;
    pages::KeyboardPage* keyboardPage = nullptr;
    // The order of these dynamic casts matters whenever one device class derives from another,
    // because the first cast that succeeds picks the page.
    if (auto* headset = dynamic_cast<devices::CKorvaneHS6533Device*>(&device)) {
        page = std::make_unique<pages::HeadsetPage>(*this, *headset, pageControl);
    } else if (auto* mouse = dynamic_cast<devices::CKorvaneMouseDevice*>(&device)) {
        auto made = std::make_unique<pages::MousePage>(*this, *mouse, pageControl);
        mousePage = made.get();
        page = std::move(made);
    } else if (auto* keyboard = dynamic_cast<devices::CKorvaneKeyboardDevice*>(&device)) {
        auto made = std::make_unique<pages::KeyboardPage>(*this, *keyboard, pageControl);
        keyboardPage = made.get();
        page = std::move(made);
    } else if (auto* pad = dynamic_cast<devices::CKorvaneMousePadDevice*>(&device)) {
        page = std::make_unique<pages::PadPage>(*this, *pad, pageControl);
    } else {
        page = std::make_unique<pages::DevicePage>(*this, device, pageControl);
    }
    page->setPageXml(pageTemplate.deviceXml);
    // Only mouse pages get the template's mirror LED index.
    if (family == DeviceFamily::Mouse) {
        page->setMirrorLedIndex(pageTemplate.mirrorLedIndex);
    }
    page->setPowerPanel(tab->power.get());
    page->BindPage();

    ui::setTextKey(tabControl, "tab_header_device", "device_name_" + tabTemplate.familyName,
                   context_.services.language);
    ui::setBackgroundImage(tabControl, "device_tab_icon",
                           "file='icons/device_" + tabTemplate.familyName + ".svg'");
    tab->option = std::make_unique<pages::CDeviceOptionUI>(tabControl, context_.services.dispatcher, *this);
    tab->option->setPage(page.get());
    page->setDeviceTab(tab->option.get());
    // Key panels are created only after the page knows its tab option.
    if (mousePage != nullptr) {
        mousePage->CreateKeyPanels();
    }
    if (keyboardPage != nullptr) {
        keyboardPage->CreateKeyPanels();
    }
    tab->device = &device;
    tab->control = tabControl;
    tab->pageControl = pageControl;
    tab->powerControl = powerControl;
    // Indexed by `familyListOf`, so the entries must keep the same order as its return values.
    static constexpr lighting::panel::LightFamily kLightLists[] = {
        lighting::panel::LightFamily::MousePads, lighting::panel::LightFamily::Mice,
        lighting::panel::LightFamily::Keyboards, lighting::panel::LightFamily::Headsets};
    lightFamilies_.add(kLightLists[list], &device);
    // Only page skins that contain the light control item get a light panel. The device's light
    // family then points to that panel, and the panel is filled from the device.
    if (ui::Control* item = pageControl->find(lighting::panel::kLightControlItem)) {
        tab->light = std::make_unique<lighting::panel::CLightControlUI>(item, &context_.services.language);
        page->setLightPanel(tab->light.get());
        lightFamilies_.setPanel(&device, tab->light.get());
        lighting::panel::fillLightPanel(*tab->light, device);
    }
    tab->page = std::move(page);
    // Runs after the page is moved into the tab. It sets the device's profile file from the
    // panel's selection, replacing `profileName_`.
    setUpProfiles(*tab);
    if (keyboardPage != nullptr) {
        // The keyboard's 0x0402: its profile list changed on the keyboard's side.
        Tab* raw = tab.get();
        keyboardPage->setProfileListReload([raw] {
            if (raw->profiles && raw->device != nullptr) {
                raw->profiles->Initialise();
                raw->device->setProfileFileName(raw->profiles->SelectedUUID());
            }
        });
    }
    tabs_.push_back(std::move(tab));
    return true;
}

// Called when a device's command channel binds. Over a cable (`receiver` false), the tab is shown
// and selected if no tab was visible or if it was the selected one. Over a receiver, visibility is
// left as it is. Either way, the tab's connect timer starts at 500 ms.
void CMainWnd::commandBound(devices::CKorvaneUSBDevice& device, bool receiver) {
    Tab* tab = tabOf(&device);
    if (tab == nullptr) {
        return;
    }
    if (!receiver) {
        for (size_t i = 0; i < tabs_.size(); ++i) {
            if (tabs_[i].get() == tab) {
                showTab(static_cast<int>(i), true, visibleTabCount() == 0 || tab->selected);
            }
        }
    }
    tab->option->startTimer(pages::timer::kConnect, 500);
}

void CMainWnd::switchedToCable(devices::CKorvaneUSBDevice& device) {
    if (Tab* tab = tabOf(&device)) {
        tab->option->startTimer(pages::timer::kConnect, 500);
    }
    // A show-tab message with lParam 1 is routed like any other. It shows the page's tab if it is
    // hidden, and selects it only when no tab is visible.
    sendMessage(pages::message::kShowTab, device.pageIndex(), 1);
}

void CMainWnd::switchedToReceiver(devices::CKorvaneUSBDevice& device) {
    if (Tab* tab = tabOf(&device)) {
        // On a receiver the tab checks reachability after 2 s instead of connecting.
        tab->option->startTimer(pages::timer::kReachability, 2000);
    }
}

// Hides every tab of the lost device. `showTab` moves the selection to another visible tab if the
// lost one was on screen.
void CMainWnd::commandLost(devices::CKorvaneUSBDevice& device) {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i]->device == &device) {
            showTab(static_cast<int>(i), false, false);
        }
    }
}

// A newly found interface raises the window, except during a hidden start.
void CMainWnd::interfaceFound() {
    if (!holdHidden_) restoreAndRaise();
}

// Called after the device watch's first scan. This is where a hidden start ends: without a tray
// the window shows at once. With a tray it stays hidden, and mice and keyboards are marked
// display-pending until `restoreAndRaise` clears the mark.
void CMainWnd::firstScanDone() {
    const bool hidden = holdHidden_;
    holdHidden_ = false;
    if (!hidden || !context_.shell.trayAvailable()) {
        // Without a tray a hidden window could not be brought back: it shows.
        if (hidden) log::debug("hidden start without a system tray: the window shows");
        onInstanceMessage(0, 0);
        return;
    }
    log::debug("hidden start: the window stays in the tray");
    updateNoDevicePanel();
    for (auto list : {session::Session::kMice, session::Session::kKeyboards}) {
        for (auto* d : session_->devices(list)) {
            d->markDisplayPending();
        }
    }
}

// When the access notice reports a change for the denied device paths, its text goes to the status
// line and the window comes forward, unless a hidden start is still in effect.
void CMainWnd::accessDenied(const std::vector<std::string>& paths) {
    if (accessNotice_.update(root_.get(), context_.services.language, paths)) {
        showStatus(accessNotice_.statusText(context_.services.language));
        if (!holdHidden_) restoreAndRaise();
    }
}

// ---------------------------------------------------------------------------
// Tabs

CMainWnd::Tab* CMainWnd::tabOf(const devices::CKorvaneUSBDevice* device) {
    // Linear search; the first tab holding `device` is returned. A null argument matches a tab
    // whose device is null, if there is one.
    for (auto& t : tabs_) {
        if (t->device == device) {
            return t.get();
        }
    }
    return nullptr;
}

const CMainWnd::Tab* CMainWnd::tabOf(const devices::CKorvaneUSBDevice* device) const {
    // Delegates to the non-const overload, which only reads.
    return const_cast<CMainWnd*>(this)->tabOf(device);
}

pages::DevicePage* CMainWnd::pageOf(const devices::CKorvaneUSBDevice* device) const {
    const Tab* tab = tabOf(device);
    return tab != nullptr ? tab->page.get() : nullptr;
}

// Finds the tab whose device has the given page index, or -1 when none has it.
int CMainWnd::tabIndexOfPage(int pageIndex) const {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i]->device != nullptr && tabs_[i]->device->pageIndex() == pageIndex) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Counts tab headers that are currently visible, whatever their selection.
int CMainWnd::visibleTabCount() const {
    int n = 0;
    for (const auto& t : tabs_) {
        if (t->control && t->control->visible()) {
            ++n;
        }
    }
    return n;
}

// The device of the selected visible tab. If there is none, it is the last tab's device even when
// that tab is hidden. It is null only when there are no tabs.
devices::CKorvaneUSBDevice* CMainWnd::currentDevice() const {
    for (const auto& t : tabs_) {
        if (t->control && t->control->visible() && t->selected) {
            return t->device;
        }
    }
    return tabs_.empty() ? nullptr : tabs_.back()->device;
}

namespace {
// Position of `child` among the pages of a switch container, or -1.
int pageIndexIn(ui::Control* container, ui::Control* child) {
    // Returns -1 for a null container or child, and also when `child` is not a direct child.
    if (container == nullptr || child == nullptr) {
        return -1;
    }
    auto pages = container->children();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
}  // namespace

// Shows or hides tab `index`, and when `select` and `visible` are both set, makes it the only
// selected tab. Its page and power page are then brought up in their switches. Out-of-range
// indices and tabs without a header do nothing. All selection changes use `Notify::No`, so
// `onTabOption` is not entered again.
void CMainWnd::showTab(int index, bool visible, bool select) {
    if (index < 0 || static_cast<size_t>(index) >= tabs_.size()) {
        return;
    }
    ui::Control* root = root_.get();
    Tab& tab = *tabs_[static_cast<size_t>(index)];
    ui::Control* control = tab.control.get();
    if (control == nullptr || root == nullptr) {
        return;
    }
    // Read before the visibility changes. It decides whether a replacement tab is needed below.
    const bool wasSelectedAndVisible = control->visible() && tab.selected;
    control->setVisible(visible);
    if (select && visible) {
        for (auto& other : tabs_) {
            other->selected = false;
            ui::setSelected(other->control.get(), "device_select", false, ui::Notify::No);
        }
        tab.selected = true;
        ui::setSelected(control, "device_select", true, ui::Notify::No);
        ui::Control* pages = root->find("device_switch");
        if (pages != nullptr) {
            pages->selectPage(pageIndexIn(pages, tab.pageControl.get()));
        }
        ui::Control* powers = root->find("device_power_switch");
        if (powers != nullptr) {
            int p = pageIndexIn(powers, tab.powerControl.get());
            // The power switch is hidden when the tab has no page in it, for example when its
            // power panel failed to build.
            powers->setVisible(p >= 0);
            if (p >= 0) powers->selectPage(p);
        }
    }
    // The recursive call runs `onTabsChanged` itself, and the outer call then runs it once more.
    if (!visible && wasSelectedAndVisible) {
        // The shown device went away: the first other visible tab takes its place.
        for (size_t i = 0; i < tabs_.size(); ++i) {
            if (static_cast<int>(i) != index && tabs_[i]->control && tabs_[i]->control->visible()) {
                showTab(static_cast<int>(i), true, true);
                break;
            }
        }
    }
    onTabsChanged();
}

// True only while the window is shown and the page's tab is both selected and visible. A page that
// belongs to no tab is never on screen.
bool CMainWnd::pageOnScreen(const pages::DevicePage& page) const {
    if (!windowShown()) {
        return false;
    }
    for (const auto& t : tabs_) {
        if (t->page.get() == &page) {
            return t->selected && t->control && t->control->visible();
        }
    }
    return false;
}

// Runs both after tab changes and from the shell's visibility handler, so every tab option learns
// when its page's visibility may have changed.
void CMainWnd::onPagesShownChanged() {
    for (const auto& t : tabs_) {
        if (t->option) {
            t->option->pageShownChanged();
        }
    }
}

void CMainWnd::onTabsChanged() {
    onPagesShownChanged();
    updateNoDevicePanel();
    // Light sync availability depends on how many tabs are visible.
    lightSync_.UpdateSyncAvailability(visibleTabCount());
}

// With no visible tab, the no-device panel covers the pages and both switches go back to page 0.
void CMainWnd::updateNoDevicePanel() {
    ui::Control* root = root_.get();
    if (root == nullptr) {
        return;
    }
    const bool any = visibleTabCount() > 0;
    ui::setVisible(root, "No_device_Link", !any);
    if (!any) {
        ui::selectPage(root, "device_power_switch", 0);
        ui::selectPage(root, "device_switch", 0);
    }
}

// Walks from the selected tab in steps of `step` and shows the first visible tab found. It stops
// at either end without wrapping. For example, with four tabs, tab 1 selected and tab 2 hidden,
// step +1 lands on tab 3; from tab 3 with step +1 nothing happens.
void CMainWnd::selectNeighbour(int step) {
    int selected = -1;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i]->selected) selected = static_cast<int>(i);
    }
    if (selected < 0) {
        return;
    }
    for (int i = selected + step; i >= 0 && static_cast<size_t>(i) < tabs_.size(); i += step) {
        if (tabs_[static_cast<size_t>(i)]->control && tabs_[static_cast<size_t>(i)]->control->visible()) {
            showTab(i, true, true);
            return;
        }
    }
}

// Finds the tab whose "device_select" option sent the notification. Selecting it shows that tab,
// and an attempt to deselect the current tab is undone without notification.
void CMainWnd::onTabOption(const ui::Notification& n) {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        ui::Control* tab = tabs_[i]->control.get();
        if (tab != nullptr && n.sender != nullptr && tab->find("device_select") == n.sender) {
            if (n.sender->selected()) {
                showTab(static_cast<int>(i), true, true);
            } else if (tabs_[i]->selected) {
                // An option group cannot be emptied by the user: keep the tab chosen.
                ui::setSelected(tab, "device_select", true, ui::Notify::No);
            }
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Messages

void CMainWnd::onInstanceMessage(int64_t wParam, int64_t lParam) {
    holdHidden_ = false;  // a second start wants the window, hidden start or not
    log::debugf("软件标示 %d，%xd%xd", 0, static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
    restoreAndRaise();
}

// Clears the display-pending marks set by `closeToTray` or a hidden start, then restores, shows
// and raises the window.
void CMainWnd::restoreAndRaise() {
    updateNoDevicePanel();
    for (auto list : {session::Session::kMice, session::Session::kKeyboards}) {
        for (auto* d : session_->devices(list)) {
            d->clearDisplayPending();
        }
    }
    context_.shell.restore();
    // Read before `show`, so the first-show work below runs exactly once.
    const bool first = !shownOnce_;
    context_.shell.show();
    context_.shell.raise();
    if (first) {
        shownOnce_ = true;
        // The start-up benchmark waits for this line.
        log::debug("window shown");
        // Building the window's skin freed much more than it keeps; give it back.
        malloc_trim(0);
    }
}

// Runs synchronously on the caller's thread through the same routing as every other message.
void CMainWnd::sendMessage(int message, int64_t wParam, int64_t lParam) { onMessage(message, wParam, lParam); }

std::optional<std::string> CMainWnd::popupMenu(const std::vector<ui::MenuItem>& items) {
    return context_.shell.popupMenu(items);
}

// The footer's hint gives way to the message for a few seconds.
void CMainWnd::showStatus(std::string_view text) {
    ui::Control* root = root_.get();
    if (root == nullptr) {
        return;
    }
    log::debugf("status: %.*s", static_cast<int>(text.size()), text.data());
    ui::setText(root, "status_text", text);
    ui::setVisible(root, "status_text", true);
    ui::setVisible(root, "footer_text", false);
    context_.services.dispatcher.startTimer(*root, kTimerStatus, kStatusShownMs);
}

void CMainWnd::clearStatus() {
    ui::Control* root = root_.get();
    ui::setVisible(root, "status_text", false);
    ui::setText(root, "status_text", "");
    ui::setVisible(root, "footer_text", true);
}

void CMainWnd::onMessage(int message, int64_t wParam, int64_t lParam) {
    routeMessage(message, wParam, lParam, false);
}

// Handles one window message. With `probe` set, it only reports whether the message is handled and
// runs nothing; this works even while asleep. Without `probe`, a sleeping system makes every
// message return false. `kNoAction` counts as handled but does nothing.
bool CMainWnd::routeMessage(int message, int64_t wParam, int64_t lParam, bool probe) {
    if (!awake_.load() && !probe) {
        return false;
    }
    auto take = [probe](auto&& handler) {
        if (!probe) handler();
        return true;
    };
    switch (message) {
        case message::kDeviceFound: return take([&] { onDeviceFound(static_cast<size_t>(wParam)); });
        case message::kDeviceLost: return take([&] { onDeviceLost(static_cast<size_t>(wParam)); });
        case message::kFirmwareCheck: return take([&] { checkFirmware(static_cast<std::uint32_t>(lParam)); });
        case message::kLanguage: return take([&] { applyLanguage(static_cast<int>(wParam)); });
        case message::kOpenSettings: return take([&] { openSettingsWindow(); });
        // Removing the settings button's foreground image marks the settings as seen.
        case message::kSettingsChecked: return take([&] { ui::setForegroundImage(root_.get(), "setbtn", ""); });
        case message::kNoAction: return true;
        case message::kShowProgress: return take([&] { ui::setVisible(root_.get(), "setting_progress", true); });
        case message::kScaleNotice: return take([] { log::debug("界面 DPI 1发生变化"); });
        // Turns key capture on or off; `onKeyPressed` reads the flag.
        case message::kKeyHook: return take([&] { keyHook_ = wParam != 0; });
        case message::kTray: return take([&] { onTray(static_cast<int>(lParam)); });
        case pages::message::kShowTab:
            return take([&] {
                int index = tabIndexOfPage(static_cast<int>(wParam));
                if (index < 0) return;
                // lParam 1 shows the page's tab if it is hidden, and selects it only when no tab
                // is visible. Any other value hides the tab.
                if (lParam == 1) {
                    if (!tabs_[static_cast<size_t>(index)]->control->visible()) {
                        showTab(index, true, visibleTabCount() == 0);
                    }
                } else {
                    showTab(index, false, false);
                    log::debug("2.4gcesvdfherhue 1");
                }
            });
        default: return false;
    }
}

// Does nothing when the index is unchanged. The font face is worked out from the old and new
// index, so it must be read before `languageIndex_` changes. The skin language is switched only
// when there is a switch callback and the entry names a file. The entry's id is saved to the
// language setting file either way.
void CMainWnd::applyLanguage(int index) {
    if (index == languageIndex_) {
        return;
    }
    const std::optional<std::string> face = settings::FontFaceForSwitch(languageIndex_, index);
    languageIndex_ = index;
    const settings::LanguageEntry entry = settings::LanguageAt(languages_, index);
    if (context_.switchLanguage && !entry.file.empty()) {
        context_.switchLanguage(context_.paths.programFolder / "skin" / entry.file, face);
    }
    settings::LanguageSettingFile(languageSettingFile()).Save(entry.id);
    // An open settings window refreshes its own texts.
    if (settingsWindow_ != nullptr) settingsWindow_->OnLanguageChanged();
    // Texts the pages set themselves (lists, key labels, light modes) are set again.
    for (auto& tab : tabs_) {
        if (tab->light) tab->light->ApplyLanguage();
    }
    for (auto list : {session::Session::kMice, session::Session::kKeyboards}) {
        for (auto* d : session_->devices(list)) {
            if (pages::DevicePage* page = pageOf(d)) page->RefreshPage();
        }
    }
}

// Lists what can be checked for updates. Identity row k is paired with tab k by position and takes
// that device's firmware version, or 0 when there is no device or its channel is closed. The last
// row is the program itself. Rows still at 0 are dropped. For example, with three identities, tab
// 0 open and tab 1 closed, the result is tab 0's row and the program's row.
std::vector<device::UpdateIdentity> CMainWnd::updateRows() const {
    std::vector<device::UpdateIdentity> rows(device::updateIdentities().begin(), device::updateIdentities().end());
    for (size_t k = 0; k < rows.size(); ++k) {
        const devices::CKorvaneUSBDevice* d = k < tabs_.size() ? tabs_[k]->device : nullptr;
        rows[k].version = d != nullptr && d->channelOpen() ? d->deviceInformation().firmwareVersion() : 0;
    }
    if (!rows.empty()) {
        rows.back().version = context_.programVersion;
        rows.back().versionText = "V" KORVANE_VERSION;
    }
    std::erase_if(rows, [](const device::UpdateIdentity& r) { return r.version == 0; });
    return rows;
}

void CMainWnd::openSettingsWindow() {
    // `settingsOpening_` covers the time before the dialog exists, and `settingsWindow_` the time
    // while it runs.
    if (settingsWindow_ != nullptr || settingsOpening_) {  // one at a time
        return;
    }
    settingsOpening_ = true;
    ModalWindow window;
    std::unique_ptr<settings::CSetWnd> dialog;
    settings::CSetWnd::Services services{
        context_.services,
        [this](ui::Control* list) { return context_.shell.buildInto(settings::kUpdateItemSkin, list); },
        context_.updateQuery,
        [this](int message, std::int64_t wParam) { onMessage(message, wParam, 0); },
        [](const std::string& url) { openWebPage(url); },
        std::string(kReleasePage),
        context_.paths.userFolder,
        [] { return autostart::isEnabled(autostart::defaultFolder()); },
        [](bool on, std::string* error) {
            // Turns autostart on with this program or off, in the default autostart folder; errors
            // are reported through `error`.
            const auto folder = autostart::defaultFolder();
            return on ? autostart::enable(folder, windowProgram(), error) : autostart::disable(folder, error);
        }};
    // Blocks until the dialog ends. The callback gets a null root when the skin cannot be built,
    // and then no dialog is made.
    context_.shell.runModalWindow(settings::kSetWndSkin, [&](ui::Control* root, std::function<void(int)> end) {
        if (root == nullptr) return;
        window.close = std::move(end);
        dialog = std::make_unique<settings::CSetWnd>(root, window, services, updateRows(), languages_,
                                                     languageIndex_, displayScale_);
        // While set, `applyLanguage` forwards language changes to the dialog.
        settingsWindow_ = dialog.get();
        root->setNotificationHandler([d = dialog.get()](const ui::Notification& n) { d->OnNotify(n); });
        dialog->Init();
    });
    // The dialog object still exists until the reset below, so the pointer is cleared first.
    settingsWindow_ = nullptr;
    dialog.reset();
    settingsOpening_ = false;
}

// The shell places every secondary window over the main window's middle, which keeps it beside
// the caption's button on the same screen.
void CMainWnd::openSettingsBesideWindow() { openSettingsWindow(); }

// Opens the skin picker as a popup next to the skin button. The frame context is copied into the
// build callback.
void CMainWnd::openSkinWindow() {
    const CSkinFrame::Context frameContext{ui::SkinNotifier(), context_.paths.userFolder, context_.services.files};
    context_.shell.showPopupWindow(kSkinWindowSkin, ui::find(root_.get(), "skinbtn"), [frameContext](ui::Control* root) {
        if (root == nullptr) return;
        // The frame lives as long as the window's handler, which goes with the window.
        auto skinFrame = std::make_shared<CSkinFrame>(root, frameContext);
        root->setNotificationHandler([skinFrame](const ui::Notification& n) { skinFrame->OnNotify(n); });
    });
}

// A colour background removes the picture, and a picture background sets the colour to 0. Always
// returns 1.
int CMainWnd::OnSkinChanged(ui::SkinChangedParam param) {
    if (ui::Control* root = ui::find(root_.get(), "root")) {
        if (param.isColour) {
            root->setBackgroundColour(param.colour);
            root->setBackgroundImage("");
        } else {
            root->setBackgroundColour(0);
            root->setBackgroundImage(skinImageText(param.image));
        }
    }
    return 1;
}

void CMainWnd::applyRecordedSkin() {
    // The user's last picture survives a restart; a picture that is gone leaves the skin's own.
    const std::optional<std::string> image = recordedSkinImage(context_.paths.userFolder);
    if (!image) return;
    const std::filesystem::path path(*image);
    std::error_code ec;
    // A relative name is looked up in the program's skin folder, and an absolute one as it is.
    if (!std::filesystem::is_regular_file(path.is_absolute() ? path : context_.paths.programFolder / "skin" / path, ec)) {
        log::debugf("skin: the recorded background %s is missing", image->c_str());
        return;
    }
    ui::SkinChangedParam param;
    param.image = *image;
    OnSkinChanged(param);
}

void CMainWnd::checkFirmware(std::uint32_t version) {
    // A declined update ends the message loop; the program then shuts down as on "exit".
    firmware_.run(version, root_.get());
}

// Kept in `windowActive_` so devices created later start with the same state. Pads are included
// here, together with mice and keyboards.
void CMainWnd::setWindowActive(bool active) {
    windowActive_ = active;
    for (auto list : {session::Session::kMice, session::Session::kPads, session::Session::kKeyboards}) {
        for (auto* d : session_->devices(list)) {
            d->setWindowActive(active);
        }
    }
}

// Reports the program version and one entry per tab template: vendor, product and kind.
ipc::DeviceReport CMainWnd::deviceReport() {
    std::vector<ipc::ReportedTemplate> templates;
    for (const auto& t : device::deviceTabTemplates()) {
        templates.push_back({static_cast<std::uint32_t>(t.vendorId), static_cast<std::uint32_t>(t.productId),
                             static_cast<std::uint32_t>(t.kind)});
    }
    return ipc::buildDeviceReport(kProgramVersion, templates);
}

// The flag is stored before the session is told, so routing already reflects the new state when
// the session reacts.
void CMainWnd::setAwake(bool awake) {
    awake_.store(awake);
    session_->setAwake(awake);
    if (awake) {
        lightOwner_.OnResume();
    } else {
        lightOwner_.OnSuspend();
    }
}

// A recording must not go on unseen: hiding or closing the window ends it (devices let go,
// macro saved) before the pages go.
void CMainWnd::stopMacroRecording() {
    if (context_.macroRecording != nullptr) context_.macroRecording->Stop();
}

// With a tray, closing hides the window and marks mice and keyboards display-pending. Any macro
// recording stops first.
void CMainWnd::closeToTray() {
    if (!context_.shell.trayAvailable()) {
        // Nowhere to stay hidden: closing ends the program.
        context_.shell.quit(0);
        return;
    }
    stopMacroRecording();
    context_.shell.hide();
    for (auto list : {session::Session::kMice, session::Session::kKeyboards}) {
        for (auto* d : session_->devices(list)) {
            d->markDisplayPending();
        }
    }
}

// A right release opens the menu after `kTimerTrayMenu` fires. A left release hides a shown,
// unminimised window to the tray; otherwise it rescales, restores and raises the window.
void CMainWnd::onTray(int mouseMessage) {
    ui::Control* root = root_.get();
    if (mouseMessage == kTrayRightUp) {
        if (root != nullptr) {
            context_.services.dispatcher.startTimer(*root, kTimerTrayMenu, 10);
        }
        return;
    }
    if (mouseMessage != kTrayLeftUp) {
        return;
    }
    if (context_.shell.isVisible() && !context_.shell.isMinimised()) {
        closeToTray();
        return;
    }
    applyDisplayScale();
    restoreAndRaise();
    // An outdated firmware keeps the "no device" panel in front of the devices' pages.
    if (firmware_.firmwareTooOld()) {
        ui::setVisible(root, "No_device_Link", true);
    }
}

// Items follow `kTrayMenu`'s order, with texts taken from the current language. A dismissed menu
// returns nothing and runs no command.
void CMainWnd::openTrayMenu() {
    std::vector<ui::MenuItem> items;
    for (const auto& [command, key] : kTrayMenu) {
        items.push_back(ui::MenuItem{command, context_.services.language.text(key)});
    }
    if (const std::optional<std::string> chosen = context_.shell.popupMenu(items)) {
        onMenuCommand(*chosen);
    }
}

void CMainWnd::onMenuCommand(const std::string& command) { routeMenuCommand(command, false); }

// Handles "exit", "about_menu" and "setwnd_menu" itself. Any other command goes to the key panels
// of the page on screen, and returns false when there is none. With `probe`, it only reports
// whether the command is known.
bool CMainWnd::routeMenuCommand(const std::string& command, bool probe) {
    if (command == "exit") {
        if (!probe) context_.shell.quit(0);
        return true;
    }
    if (command == "about_menu") {
        if (!probe) openAbout();
        return true;
    }
    if (command == "setwnd_menu") {
        if (!probe) openSettingsWindow();
        return true;
    }
    // The macro action menu's commands belong to the macro editor of the page shown.
    Tab* tab = currentTab();
    pages::KeyPanels* panels = tab != nullptr ? tab->page->keyPanels() : nullptr;
    return panels != nullptr && panels->menuCommand(command, probe);
}

// The language is captured by reference, which holds because `runModalWindow` returns only when
// the window has ended. A click on "closebtn" or "okbtn" ends the window with result 0.
void CMainWnd::openAbout() {
    if (aboutOpen_) {  // one at a time
        return;
    }
    aboutOpen_ = true;
    const ui::Language& language = context_.services.language;
    context_.shell.runModalWindow(kAboutSkin, [&language](ui::Control* root, std::function<void(int)> end) {
        ui::setText(root, "about_version_label", language.text("about_version_text") + " " KORVANE_VERSION);
        root->setNotificationHandler([end](const ui::Notification& n) {
            if (n.is(ui::notify::kClick) && (n.from("closebtn") || n.from("okbtn"))) {
                end(0);
            }
        });
    });
    aboutOpen_ = false;
}

// Ignored while asleep. It marks the display as changed and sends a synthetic window-size
// notification from "root". `onNotify`'s window-size branch sees the mark and applies the scale. A
// window that was hidden beforehand is hidden again afterwards.
void CMainWnd::onDisplayChanged() {
    if (!awake_.load()) {
        return;
    }
    log::debug("显示器分辨率发生变化");
    const bool visible = context_.shell.isVisible();
    // The new scale is taken where the window's size is handled.
    displayChanged_ = true;
    ui::Notification resized;
    resized.type = std::string(ui::notify::kWindowSize);
    resized.senderName = "root";
    resized.sender = root_.get();
    onNotify(resized);
    if (!visible) {
        context_.shell.hide();
    }
}

void CMainWnd::applyDisplayScale() {
    ScreenSize monitor = context_.shell.monitorOfWindow();
    // Above 1500 by 960 the scale is 144, otherwise 96. For example, 1920 by 1080 gives 144, and
    // 1366 by 768 gives 96 because its height is too small.
    int scale = (monitor.width > 1500 && monitor.height > 960) ? 144 : 96;
    displayScale_ = scale;
    // The window size stays 1000 by 640 whatever the scale; the scale goes to the dialogs opened
    // later.
    context_.shell.resize(1000, 640);
    context_.shell.centre();
}

// ---------------------------------------------------------------------------
// Profiles

// Fills the panel elements of a page with their content.
void CMainWnd::expandPanels(ui::Control* page) {
    if (page == nullptr) {
        return;
    }
    for (const auto& [className, skinFile] : kPanelSkins) {
        std::vector<ui::Control*> holders;
        std::vector<ui::Control*> todo{page};
        while (!todo.empty()) {
            ui::Control* c = todo.back();
            todo.pop_back();
            if (ui::namesEqual(c->className(), className)) {
                holders.push_back(c);
                continue;
            }
            for (ui::Control* child : c->children()) todo.push_back(child);
        }
        for (ui::Control* holder : holders) {
            if (holder->children().empty()) {
                context_.shell.buildInto(skinFile, holder);
            }
        }
    }
}

// Needs the page's "DeviceProfileItem" and a device, or it does nothing. The panel is given the
// device's kind and data paths, then loads. Its selection becomes the device's profile file.
void CMainWnd::setUpProfiles(Tab& tab) {
    ui::Control* page = tab.pageControl.get();
    ui::Control* holder = page != nullptr ? page->find("DeviceProfileItem") : nullptr;
    if (holder == nullptr || tab.device == nullptr) {
        return;
    }
    auto& device = *tab.device;
    tab.profiles = std::make_unique<profile::CDeviceProfileUI>(holder);
    tab.profiles->SetKind(static_cast<int>(device.kind()));
    tab.profiles->SetPaths(device.deviceDataFolder(), device.defaultDataFile());
    tab.profiles->Initialise();
    device.setProfileFileName(tab.profiles->SelectedUUID());
    ui::setTextKey(holder, "device_select_name", "device_name_" + device.familyName(), context_.services.language);
}

CMainWnd::Tab* CMainWnd::currentTab() {
    devices::CKorvaneUSBDevice* d = currentDevice();
    return d != nullptr ? tabOf(d) : nullptr;
}

void CMainWnd::showMessage(std::string_view key) {
    context_.services.messages.ShowMessage(root_.get(), "", key, true, ui::MessageButtons::Confirm);
}

profile::CDeviceProfileUI* CMainWnd::profilePanelOf(const devices::CKorvaneUSBDevice* device) const {
    const Tab* tab = tabOf(device);
    return tab != nullptr ? tab->profiles.get() : nullptr;
}

// Reselects the panel's current index without notification and points the device at the selected
// profile. Applying it returns a macro count: -1 shows message 7, 0 shows nothing, and a positive
// count shows message 16 with the count in place of its first "%d", or appended after a space when
// there is no "%d". For example, "A %d B" with 3 becomes "A 3 B".
void CMainWnd::applyProfileSelection(const devices::CKorvaneUSBDevice* which) {
    Tab* tab = tabOf(which);
    if (tab == nullptr || !tab->profiles || tab->device == nullptr) {
        return;
    }
    auto& panel = *tab->profiles;
    auto& device = *tab->device;
    panel.Select(panel.SelectedIndex(), ui::Notify::No);
    device.setProfileFileName(panel.SelectedUUID());
    const int upload = device.ApplySelectedProfile().macros;
    if (upload == -1) {
        showMessage("message_text_7");
    } else if (upload > 0) {
        std::string text = context_.services.language.text("message_text_16");
        if (auto at = text.find("%d"); at != std::string::npos) {
            text.replace(at, 2, std::to_string(upload));
        } else {
            text += " " + std::to_string(upload);
        }
        context_.services.messages.ShowMessage(root_.get(), "", text, false, ui::MessageButtons::Confirm);
    }
}

// Acts only on the buttons in `kProfileButtons`, and always on the profile panel of the tab on
// screen.
void CMainWnd::onProfileButton(const ui::Notification& n) {
    bool isProfileButton = false;
    for (const char* name : kProfileButtons) isProfileButton = isProfileButton || n.from(name);
    if (!isProfileButton) {
        return;
    }
    Tab* tab = currentTab();
    if (tab == nullptr || !tab->profiles) {
        return;
    }
    auto& panel = *tab->profiles;
    if (n.from("profile_fun_spread_btn")) {
        panel.ShowMenu(!panel.MenuVisible());
    } else if (n.from("device_add_btn")) {
        // A negative index means nothing was added, so nothing is selected or applied.
        int added = panel.Add();
        if (added >= 0) {
            panel.Select(added, ui::Notify::No);
            applyProfileSelection(tab->device);
        }
    } else if (n.from("device_sub_btn")) {
        if (panel.Delete() >= 0) applyProfileSelection(tab->device);
    } else if (n.from("device_copy_btn")) {
        panel.Copy();
    } else if (n.from("device_profile_edit_save_btn")) {
        std::string name = panel.NameEditText();
        if (name.empty()) return;
        // Other rename results show nothing.
        switch (panel.Rename(name)) {
            case profile::RenameResult::NameInUse: showMessage("message_text_5"); break;
            case profile::RenameResult::Blank: showMessage("message_text_25"); break;
            default: break;
        }
    } else if (n.from("device_reset_btn")) {
        // The reset runs only when the confirmation returns 1, and the device is updated only if
        // the reset succeeds.
        if (context_.services.messages.ShowMessage(root_.get(), "", "message_text_22", true,
                                                   ui::MessageButtons::ConfirmCancel) == 1 &&
            panel.Reset()) {
            applyProfileSelection(tab->device);
        }
    } else if (n.from("device_import_btn")) {
        // Import and export both need a selected profile. An import file must also pass the
        // panel's importability check.
        if (panel.SelectedIndex() < 0) return;
        auto path = context_.services.files.openFile(root_.get(), kProfileFilter);
        if (path && profile::CDeviceProfileUI::IsImportableProfile(*path)) {
            panel.Import(*path);
        }
    } else if (n.from("device_export_btn")) {
        if (panel.SelectedIndex() < 0) return;
        auto path = context_.services.files.saveFile(root_.get(), kProfileFilter);
        if (path && !path->empty()) {
            panel.Export(*path);
        }
    }
}

// Only the first keyboard among all devices gets the values. Kind 1 is a spectrum and kind 2 an
// external colour. Returns false for any other kind or when there is no keyboard.
bool CMainWnd::audioInput(int kind, std::span<const std::uint32_t> values) {
    for (devices::CKorvaneUSBDevice* d : allDevices()) {
        auto* keyboard = dynamic_cast<devices::CKorvaneKeyboardDevice*>(d);
        if (keyboard == nullptr) {
            continue;
        }
        if (kind == 1) {
            keyboard->SetSpectrum(values);
        } else if (kind == 2) {
            keyboard->SetExternalColour(values);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

void CMainWnd::onSpectrumFrame(std::span<const std::uint32_t> frame) {
    // `musicInput_` returns a block only when it has one to pass on; otherwise the frame is not
    // forwarded.
    if (const auto block = musicInput_.OnSpectrum(frame)) {
        audioInput(1, *block);
    }
}

void CMainWnd::onColourBlock(std::span<const std::uint32_t> block) {
    if (const auto colour = musicInput_.OnColour(block)) {
        audioInput(2, *colour);
    }
}

void CMainWnd::loadAudioFile() {
    // The user folder is passed together with the program's default data folder.
    audioFile_ = std::make_unique<lighting::AudioFile>(context_.paths.userFolder, context_.paths.programFolder / "DefaultData");
    audioFile_->Load();
    audioStyle_ = audioFile_->ReadStyle();
    sendStyleColour();
}

void CMainWnd::sendStyleColour() {
    if (context_.music == nullptr) return;
    const std::array<int, 3> c = lighting::StyleColourToSend(audioStyle_);
    context_.music->SendStyleColour(c[0], c[1], c[2]);
}

void CMainWnd::sendDaemonCode(int code, std::int64_t value) {
    if (context_.music != nullptr) context_.music->Send(code, value);
}

// Only a result of 1 keeps the dialog's style: it is sent to the music link and written back to
// the audio file. Any other result discards the changes.
void CMainWnd::openMusicWindow() {
    if (musicOpen_) {  // one at a time
        return;
    }
    musicOpen_ = true;
    ModalWindow window;
    std::unique_ptr<lighting::panel::MusicWnd> dialog;
    const int result = context_.shell.runModalWindow(lighting::panel::kMusicSkin, [&](ui::Control* root, std::function<void(int)> end) {
        if (root == nullptr) return;
        window.close = std::move(end);
        dialog = std::make_unique<lighting::panel::MusicWnd>(root, window, audioStyle_, displayScale_);
        root->setNotificationHandler([d = dialog.get()](const ui::Notification& n) { d->OnNotify(n); });
        std::string error;
        if (!dialog->Init(&error)) log::debugf("music window: %s", error.c_str());
    });
    musicOpen_ = false;
    if (result == 1 && dialog) {
        audioStyle_ = dialog->record();
        sendStyleColour();
        if (audioFile_) {
            audioFile_->WriteStyle(audioStyle_);
            audioFile_->Save();
        }
    }
}

// Key capture is active only after `kKeyHook` turned it on and the page on screen has a key-set
// panel. That panel decides whether the key is used.
bool CMainWnd::onKeyPressed(int evdevCode) {
    if (!keyHook_) {
        return false;
    }
    Tab* tab = currentTab();
    pages::KeyPanels* panels = tab != nullptr ? tab->page->keyPanels() : nullptr;
    if (panels == nullptr || panels->keySet() == nullptr) {
        return false;
    }
    return panels->keySet()->OnKeyCaptured(evdevCode);
}

// Asks for confirmation, resets the profile of a mouse or keyboard, and writes the device settings
// with the primary screen size. The audio file is reset and its style read again. Other device
// kinds skip only the profile reset.
void CMainWnd::restoreDefaults() {
    Tab* tab = currentTab();
    if (tab == nullptr) {
        return;
    }
    if (context_.services.messages.ShowMessage(root_.get(), "", "message_text_22", true,
                                               ui::MessageButtons::ConfirmCancel) != 1) {
        return;
    }
    if (auto* mouse = dynamic_cast<devices::CKorvaneMouseDevice*>(tab->device)) {
        mouse->ResetProfile();
    } else if (auto* keyboard = dynamic_cast<devices::CKorvaneKeyboardDevice*>(tab->device)) {
        keyboard->ResetProfile();
    }
    tab->device->WriteDeviceSettings(0, 0, 1, screen_.width, screen_.height);
    if (audioFile_) {
        audioFile_->Reset();
        audioStyle_ = audioFile_->ReadStyle();
    }
}

void CMainWnd::openStagePalette(int stage) {
    // One dialog at a time: a click that reaches the window while it runs does nothing.
    if (paletteOpen_ || currentDevice() == nullptr) return;
    Tab* tab = currentTab();
    auto* page = tab != nullptr ? dynamic_cast<pages::MousePage*>(tab->page.get()) : nullptr;
    if (page == nullptr) return;
    // The stage's current colour is read from the page's "DPI_color_option_<stage>" background,
    // with 0 when it has none.
    const ui::Argb colour =
        ui::backgroundColour(page->page(), "DPI_color_option_" + std::to_string(stage), 0);
    log::debugf("palette: stage %d, colour %08X", stage, static_cast<unsigned>(colour));
    paletteOpen_ = true;
    // The dialog ends its run through the shell's `end`; the skin has no caption buttons to
    // minimise or maximise a fixed-size dialog.
    ModalWindow window;
    std::unique_ptr<lighting::palette::CColorSelectWnd> dialog;
    const int result = context_.shell.runModalWindow(
        lighting::palette::kPaletteSkin, [&](ui::Control* root, std::function<void(int)> end) {
            if (root == nullptr) return;
            window.close = std::move(end);
            dialog = std::make_unique<lighting::palette::CColorSelectWnd>(
                root, window,
                lighting::palette::ColourFile(context_.paths.userFolder, context_.paths.programFolder / "DefaultData"));
            dialog->SetScale(displayScale_);
            root->setNotificationHandler([d = dialog.get()](const ui::Notification& n) { d->OnNotify(n); });
            dialog->ShowPickedColour(colour);
            dialog->EnableSevenColour(false);
        });
    paletteOpen_ = false;
    log::debugf("palette: result %d", result);
    // Only a confirmed palette changes the stage colour.
    if (result == lighting::palette::result::kConfirmed && dialog) {
        page->SetStageColour(stage, dialog->currentColour());
    }
}

// ---------------------------------------------------------------------------
// Routing

bool CMainWnd::onNotify(const ui::Notification& n) {
    // Timers and probes are not logged.
    if (!n.is(ui::notify::kTimer) && !n.probe) {
        log::debugf("%s %s", n.type.c_str(), n.senderName.c_str());
    }
    if (n.is(ui::notify::kWindowInit)) {
        return ui::take(n, [&] { windowInit(); });
    }
    if (!awake_.load() && !n.probe) {
        return false;
    }
    // Focus on the key edit turns key capture on; losing it turns capture off.
    if (n.from("keyset_keyboard_text_edit")) {
        // Message 1054: while the edit has the focus, keys pressed fill it.
        if (n.is(ui::notify::kSetFocus)) {
            return ui::take(n, [&] { routeMessage(message::kKeyHook, 1, 0, false); });
        }
        if (n.is(ui::notify::kKillFocus)) {
            return ui::take(n, [&] { routeMessage(message::kKeyHook, 0, 0, false); });
        }
    }
    Tab* current = currentTab();
    // `currentTab` can return null when there are no tabs, so only the light handlers run then.
    if (lightHandlers_.Route(n, currentDevice()) || audioLightHandlers_.Route(n, currentDevice()) ||
        (current != nullptr && current->page->OnNotify(n))) {
        return true;
    }
    if (n.is(ui::notify::kClick)) return routeClick(n);
    if (n.is(ui::notify::kSelectChanged)) return routeOption(n);
    if (n.is(ui::notify::kItemSelect) && n.from("device_profile_combo")) {
        return ui::take(n, [&] {
            // Applying waits for `kTimerProfileSelect`.
            if (root_) context_.services.dispatcher.startTimer(*root_.get(), kTimerProfileSelect, 400);
        });
    }
    if (n.is(ui::notify::kWindowSize) && n.from("root")) {
        return ui::take(n, [&] {
            // Only window-size notifications that follow `onDisplayChanged` rescale; ordinary
            // resizes are taken and do nothing.
            if (displayChanged_) {
                displayChanged_ = false;
                applyDisplayScale();
            }
        });
    }
    if (n.is(ui::notify::kClickSelectEnd) && (n.from("device_key_light") || n.from("mouse_device_key_light"))) {
        return ui::take(n, [&] { onSelectionEnd(n); });
    }
    return false;
}

// Looks the sender up in a table of member actions, then in the profile buttons, then among names
// ending in an index. "windowdeviceset_N" opens desktop setting N, and "DPI_color_option_N" opens
// the palette for stage N.
bool CMainWnd::routeClick(const ui::Notification& n) {
    using Action = void (CMainWnd::*)();
    static constexpr std::pair<const char*, Action> kActions[] = {
        {"closebtn", &CMainWnd::closeToTray},
        {"nodevice_ok_btn", &CMainWnd::closeToTray},
        {"minbtn", &CMainWnd::minimise},
        {"maxbtn", &CMainWnd::maximise},
        {"restorebtn", &CMainWnd::restore},
        {"skinbtn", &CMainWnd::openSkinWindow},
        {"setbtn", &CMainWnd::openSettingsBesideWindow},
        {"control_light_status", &CMainWnd::toggleLightOwner},
        {"device_select_prev", &CMainWnd::selectPrevious},
        {"device_select_next", &CMainWnd::selectNext},
        {"default_btn", &CMainWnd::restoreDefaults},
    };
    for (const auto& [name, action] : kActions) {
        if (n.from(name)) return ui::take(n, [&] { (this->*action)(); });
    }
    for (const char* name : kProfileButtons) {
        if (n.from(name)) return ui::take(n, [&] { onProfileButton(n); });
    }
    if (auto settings = ui::indexAfterPrefix(n.senderName, "windowdeviceset_")) {
        return ui::take(n, [&] { desktopSettings_.open(*settings); });
    }
    if (auto stage = ui::indexAfterPrefix(n.senderName, "DPI_color_option_")) {
        return ui::take(n, [&] { openStagePalette(*stage); });
    }
    return false;
}

bool CMainWnd::routeOption(const ui::Notification& n) {
    if (n.from("device_select")) {
        return ui::take(n, [&] { onTabOption(n); });
    }
    // Feature tab i selects sub page i + 1 on the page and in the profile panel. For example,
    // "key_Op_tab" at index 1 selects page 2. A tab being deselected changes nothing.
    for (size_t i = 0; i < std::size(kFeatureTabs); ++i) {
        if (!n.from(kFeatureTabs[i])) continue;
        return ui::take(n, [&] {
            if (n.sender == nullptr || !n.sender->selected()) return;
            if (Tab* tab = currentTab()) {
                tab->page->ShowSubPage(static_cast<int>(i) + 1);
                if (tab->profiles) tab->profiles->ShowFeatureTab(static_cast<int>(i) + 1);
            }
        });
    }
    return false;
}

// Collects the indices of every selected "light_N" button under the sender. Only the mouse variant
// goes on to reload the profile and refresh the device.
void CMainWnd::onSelectionEnd(const ui::Notification& n) {
    selectedLights_.clear();
    if (n.sender != nullptr) {
        for (ui::Control* button : n.sender->children()) {
            if (auto light = ui::indexAfterPrefix(button->name(), "light_"); light && button->selected()) {
                selectedLights_.push_back(*light);
            }
        }
    }
    Tab* tab = currentTab();
    if (!n.from("mouse_device_key_light") || selectedLights_.empty() || tab == nullptr || tab->device == nullptr) {
        return;
    }
    // Only a profile file that still reads as JSON is taken back into the mouse.
    const auto file = context_.paths.userFolder / (profileName_ + ".json");
    if (files::ReadJsonDocument(file).isNull()) {
        return;
    }
    // Order: the device reloads the profile, the page shows it, the settings are written with the
    // screen size, and then the profile is loaded into the device.
    tab->device->ReloadProfile();
    tab->page->RefreshPage();
    tab->device->WriteDeviceSettings(0, 0, 1, screen_.width, screen_.height);
    tab->device->LoadProfile();
}

// Tests whether a route exists. A family other than "-" first shows and selects the first visible
// tab of that family, which changes the window even while probing, and returns nullopt when there
// is none. The type "message" parses `name` as a message number, and "menu" probes a menu command.
// Any other type becomes a probe notification sent to `onNotify`.
std::optional<bool> CMainWnd::probeRoute(std::string_view family, const std::string& type,
                                         const std::string& name) {
    if (family != "-") {
        bool found = false;
        for (size_t i = 0; i < tabs_.size() && !found; ++i) {
            devices::CKorvaneUSBDevice* d = tabs_[i]->device;
            if (d != nullptr && ui::namesEqual(d->familyName(), family) && tabs_[i]->control &&
                tabs_[i]->control->visible()) {
                showTab(static_cast<int>(i), true, true);
                found = true;
            }
        }
        if (!found) return std::nullopt;
    }
    if (type == "message") {
        char* end = nullptr;
        const long message = std::strtol(name.c_str(), &end, 10);
        // The whole name must be a decimal number. An empty name or one with trailing characters,
        // such as "12x", returns false.
        if (end == name.c_str() || *end != '\0') return false;
        return routeMessage(static_cast<int>(message), 0, 0, true);
    }
    if (type == "menu") {
        return routeMenuCommand(name, true);
    }
    ui::Notification n;
    n.type = type;
    n.senderName = name;
    n.probe = true;
    ui::Control* root = root_.get();
    // The sender is looked up by name; if no such control exists the probe notification carries a
    // null sender.
    n.sender = root != nullptr ? root->find(name) : nullptr;
    return onNotify(n);
}

}  // namespace korvane::app
