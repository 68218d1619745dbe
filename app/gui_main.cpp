// korvane: the program with its window. Without options it uses the machine's
// HID devices; --simulate runs on simulated ones.

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_paths.h"
#include "app/audio_daemon.h"
#include "app/desktop_settings.h"
#include "settings/language_settings.h"
#include "update/app_key.h"
#include "update/installed_version.h"
#include "update/update_client.h"
#include "update/update_url.h"
#include "app/control_service.h"
#include "app/dbus_session_bus.h"
#include "app/main_window.h"
#include "app/qt_window_shell.h"
#include "app/scenario_runner.h"
#include "app/single_instance.h"
#include "app/window_activity.h"
#include "app/window_control.h"
#include "app/window_service.h"
#include "platform/audiochip/alsa_audio_chip.h"
#include "platform/audiochip/alsa_mixer.h"
#include "platform/audiochip/sim_audio_chip.h"
#include "platform/hid/hidraw_backend.h"
#include "platform/hid/sim_backend.h"
#include "platform/hid/wire_trace.h"
#include "platform/log/logger.h"
#include "platform/qt/message_loop.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/skin_loader.h"
#include "platform/qt/skin_theme.h"
#include "app/window_drag.h"
#include "app/window_input_hook.h"
#include "app/key_capture_filter.h"
#include "keys/panels/macro_recording.h"
#include "platform/input/evdev_hook.h"
#include "platform/input/hook_choice.h"
#include "platform/input/simulated_hook.h"
#include "sim/simulator.h"
#include "ui/control_name.h"
#include "ui/language.h"
#include "ui/scripted_answers.h"

namespace {

using namespace korvane;

// Printed to stdout with exit 0 on --help, and to stderr before main returns 2 when parsing fails.
constexpr const char* kUsage =
    "usage: korvane [--simulate=LIST] [--hid-trace FILE] [--sim-dump FILE] [--script FILE]\n"
    "               [--language=en|cn] [--update-url URL] [--record-source=SOURCE] [--hidden]\n"
    "               [--verbose]\n"
    "  --simulate=LIST  run on simulated devices (comma-separated: mouse, mouse-receiver,\n"
    "                   keyboard, keyboard-receiver, pad, headset; empty: none plugged yet)\n"
    "  --hid-trace FILE write every HID report to FILE\n"
    "  --sim-dump FILE  write the simulated devices' memory to FILE at exit\n"
    "  --script FILE    run a scenario against the window and exit with its result\n"
    "  --update-url URL the update service's base URL (else $KORVANE_UPDATE_URL, else the default)\n"
    "  --record-source=SOURCE  where macro recording takes keys and buttons from: evdev, window,\n"
    "                   sim or auto (else $KORVANE_RECORD_SOURCE; default auto, sim with --script)\n"
    "  --hidden, --tray start in the system tray without showing the window (the window shows\n"
    "                   where the desktop has no tray)\n";

// simulate is optional so that "--simulate=" differs from no option. An empty list means a
// simulated bus with nothing plugged, while no option means the machine's hidraw devices.
struct Options {
    std::optional<std::vector<std::string>> simulate;
    std::string trace;
    std::string simDump;
    std::string script;
    std::string language;
    std::string updateUrl;
    std::string recordSource;
    bool hidden = false;
    bool verbose = false;
};

// Same splitting as desktop_settings' splitOn, but copying: "mouse,,pad," gives "mouse" and "pad".
std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        if (comma > start) out.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// Options after Qt took its own (-platform and so on).
std::optional<Options> parse(const QStringList& arguments) {
    Options o;
    // Accepts "--name=value" or "--name value". In the second form it advances the loop index past
    // the value, so the value is not parsed as an argument. A name given last with no value exits
    // with 2 straight away. "--name=" sets an empty value.
    auto valueOf = [&](int& i, const QString& a, const char* name, std::string& out) -> bool {
        QString prefix = QString(name) + "=";
        if (a.startsWith(prefix)) {
            out = a.mid(prefix.size()).toStdString();
            return true;
        }
        if (a == name) {
            if (i + 1 >= arguments.size()) {
                std::fprintf(stderr, "korvane: %s needs a value\n", name);
                std::exit(2);
            }
            out = arguments[++i].toStdString();
            return true;
        }
        return false;
    };
    // Index 0, the program name, is skipped. The empty branch below is intended: the first valueOf
    // that matches has already stored its value, and || stops there.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        std::string value;
        if (valueOf(i, a, "--simulate", value)) {
            o.simulate = splitList(value);
        } else if (valueOf(i, a, "--hid-trace", o.trace) || valueOf(i, a, "--sim-dump", o.simDump) ||
                   valueOf(i, a, "--script", o.script) || valueOf(i, a, "--language", o.language) ||
                   valueOf(i, a, "--update-url", o.updateUrl) || valueOf(i, a, "--record-source", o.recordSource)) {
        } else if (a == "--verbose" || a == "-v") {
            o.verbose = true;
        } else if (a == "--hidden" || a == "--tray") {
            o.hidden = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "korvane: unknown argument %s\n", a.toStdString().c_str());
            return std::nullopt;
        }
    }
    // Precedence: the command line, then a non-empty KORVANE_RECORD_SOURCE, then "sim" when a
    // script runs, else "auto". A set but empty variable counts as unset.
    if (o.recordSource.empty()) {
        const char* fromEnvironment = std::getenv("KORVANE_RECORD_SOURCE");
        o.recordSource = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment
                         : o.script.empty()                                     ? "auto"
                                                                                : "sim";
    }
    // Validated here because main later dereferences parseSourceRequest's result unchecked when it
    // builds the recording hook.
    if (!input::parseSourceRequest(o.recordSource)) {
        std::fprintf(stderr, "korvane: unknown record source '%s'\n", o.recordSource.c_str());
        return std::nullopt;
    }
    // Every simulated name must be one of the simulator's models; an unknown one fails the parse
    // before any device is plugged.
    if (o.simulate) {
        const auto known = sim::Simulator::modelNames();
        for (const auto& name : *o.simulate) {
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                std::fprintf(stderr, "korvane: unknown simulated device '%s'\n", name.c_str());
                return std::nullopt;
            }
        }
    }
    return o;
}

// Fonts shipped with the program; a missing file is skipped.
void loadFonts(const std::filesystem::path& programFolder) {
    // Each font is registered with Qt from the Font subfolder of the program folder.
    for (const char* name : {"Simplified_Chinese.ttf", "Vantor-Regular.otf", "NotoSansThai-Regular.ttf",
                             "NotoSansCJKtc-Regular.otf"}) {
        auto path = programFolder / "Font" / name;
        if (std::filesystem::exists(path)) {
            QFontDatabase::addApplicationFont(QString::fromStdString(path.string()));
        }
    }
}

// The language to start with: the one asked for on the command line, else the user's choice,
// else the desktop's locale.
int startLanguage(const std::vector<settings::LanguageEntry>& languages, const std::string& asked) {
    // The asked name must match an entry exactly; an empty one skips the loop. Otherwise the saved
    // setting file and the messages locale decide.
    for (size_t i = 0; i < languages.size() && !asked.empty(); ++i) {
        if (languages[i].name == asked) return static_cast<int>(i);
    }
    return settings::ReadLanguageSetting(languages, settings::LanguageSettingFile(app::languageSettingFile()),
                                         settings::MessagesLocale());
}

// One query of the update service for the settings window.
settings::UpdateAnswer askUpdateService(const std::optional<std::string>& baseUrl, const device::UpdateIdentity& row,
                                        std::stop_token stop) {
    // Without a usable base URL no query is made: the answer has state 0, device id 0 and
    // kNoLinkServer in the name's place.
    if (!baseUrl) {
        return settings::UpdateAnswer{0, 0, update::kNoLinkServer, {}, {}, {}, {}};
    }
    update::UpdateClientSettings client;
    client.baseUrl = *baseUrl;
    // The caller's stop token is handed to the client's settings.
    client.stop = std::move(stop);
    const update::UpdateInfo info = update::QueryUpdate(update::MakeAppKey(row), row.version, row.category != 0, client);
    return settings::UpdateAnswer{info.state, info.device_id, info.name, info.installedText,
                                  info.versionName, info.offeredText, info.path};
}

// The sound-analysis companion's executable: $KORVANE_AUDIO_PROGRAM (set but empty: none), else
// beside the program, else in the build tree's companion folder, else on the PATH.
std::optional<std::filesystem::path> musicProgram() {
    // Set but empty switches analysis off. Any other value is used as given, unchecked.
    if (const char* asked = std::getenv("KORVANE_AUDIO_PROGRAM")) {
        if (*asked == '\0') return std::nullopt;
        return std::filesystem::path(asked);
    }
    std::error_code ec;
    // The executable's folder comes from /proc/self/exe. If reading it fails, ec stays set, both
    // candidates are skipped and the PATH is searched.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (const auto& candidate : {exe / "korvane-audio", exe / ".." / "companion" / "korvane-audio"}) {
        // lexically_normal folds "..": "/opt/p/bin/../companion/korvane-audio" becomes
        // "/opt/p/companion/korvane-audio".
        if (!ec && std::filesystem::is_regular_file(candidate)) return candidate.lexically_normal();
    }
    const char* path = std::getenv("PATH");
    // An unset PATH is searched as "", which has no folders and finds nothing.
    if (auto found = app::findInPath("korvane-audio", path != nullptr ? path : "")) return std::filesystem::path(*found);
    return std::filesystem::path();
}

// The application font for a language's face; faces the machine lacks fall back to fonts that
// have Chinese glyphs.
void applyFontFace(const std::string& face) {
    QFont font = QApplication::font();
    // The face comes first; the later families are only fallbacks.
    font.setFamilies({QString::fromStdString(face), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    QApplication::setFont(font);
}

}  // namespace

int main(int argc, char** argv) {
    // The application must exist before the argument list, fonts or any widget are used.
    QApplication application(argc, argv);
    auto options = parse(QApplication::arguments());
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options->verbose) {
        log::setEnabled(true);
    }
    QApplication::setApplicationName(QString::fromUtf8(app::kWindowTitle.data(),
                                                       static_cast<int>(app::kWindowTitle.size())));
    // Closing or hiding the main window does not by itself end the message loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // Docks and task bars find the program's desktop entry (name, icon) by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));

    // A second start only notifies the running one and exits 0, before fonts, skin or devices are
    // touched.
    app::SingleInstance instance(app::SingleInstance::defaultSocketPath());
    if (instance.notifyRunning()) {
        log::debug("another instance runs: it was asked to come to the front");
        return 0;
    }

    const auto programFolder = app::programFolder();
    loadFonts(programFolder);
    const auto skinFolder = programFolder / "skin";
    // An unusable address is said once here; the settings window then finds no service.
    const std::optional<std::string> updateUrl = update::updateBaseUrl(options->updateUrl);
    const auto languages = settings::ReadLanguageList(programFolder / "DefaultData");
    const int firstLanguage = startLanguage(languages, options->language);
    ui::Language language;
    std::string languageError;
    const std::string firstFile = settings::LanguageAt(languages, firstLanguage).file;
    // An entry with no file falls back to the skin's file for the asked name, or "en" when none
    // was asked. A load failure is only logged and the window still starts.
    if (!language.load(firstFile.empty() ? ui::Language::fileFor(skinFolder, options->language.empty() ? "en" : options->language)
                                         : skinFolder / firstFile,
                       &languageError)) {
        log::debugf("language: %s", languageError.c_str());
    }
    qt::SkinLoader skin(QString::fromStdString(skinFolder.string()));
    skin.setLanguage(&language);
    if (!qt::applySkinTheme(application, QString::fromStdString(skinFolder.string()))) {
        log::debug("the skin has no readable style.qss");
    }

    // Devices: the machine's, or simulated ones.
    std::unique_ptr<hid::Backend> backend;
    // Points into the SimBackend that `backend` owns, and stays valid as long as `backend`, which
    // outlives the window and the runner.
    hid::SimBackend* simBus = nullptr;
    std::unique_ptr<sim::Simulator> simulator;
    if (options->simulate) {
        auto bus = std::make_unique<hid::SimBackend>();
        simBus = bus.get();
        backend = std::move(bus);
        // The simulator drives the same SimBackend. A device that cannot be plugged ends the
        // program with 1 before any window exists.
        simulator = std::make_unique<sim::Simulator>(sim::busFor(*simBus));
        for (const auto& name : *options->simulate) {
            if (!simulator->plug(name)) {
                std::fprintf(stderr, "korvane: cannot plug simulated device '%s'\n", name.c_str());
                return 1;
            }
        }
    } else {
        backend = std::make_unique<hid::HidrawBackend>();
    }
    // The headset's sound card: simulated beside simulated devices, else the machine's (ALSA).
    std::shared_ptr<audiochip::SimAudioChip> simChip;
    std::function<std::shared_ptr<audiochip::AudioChipLibrary>(uint16_t, uint16_t)> openAudioChip;
    if (options->simulate) {
        simChip = std::make_shared<audiochip::SimAudioChip>();
        // Every vendor/product pair gets the same simulated chip, which is also the one dumped
        // with --sim-dump. The real branch makes a new ALSA chip per call.
        openAudioChip = [simChip](uint16_t, uint16_t) { return simChip; };
    } else {
        openAudioChip = [](uint16_t vendorId, uint16_t productId) {
            return std::make_shared<audiochip::AlsaAudioChip>(std::make_unique<audiochip::AlsaMixer>(),
                                                              vendorId, productId);
        };
    }
    if (!options->trace.empty()) {
        auto trace = std::make_shared<hid::WireTrace>(options->trace);
        // The trace file is opened before the window. On failure, errno from that attempt is
        // reported and the program ends with 1.
        if (!trace->isOpen()) {
            std::fprintf(stderr, "korvane: cannot write %s: %s\n", options->trace.c_str(), std::strerror(errno));
            return 1;
        }
        backend->setTrace(trace);
    }

    QWidget* window = skin.load("XML\\main.xml");
    // Null means the skin could not be built; the loader's errorString says why.
    if (window == nullptr) {
        std::fprintf(stderr, "korvane: cannot load the skin from %s: %s\n", skinFolder.c_str(),
                     skin.errorString().toStdString().c_str());
        return 1;
    }
    // The skin draws its own caption: the window has no system frame and is
    // moved by its caption bar.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    app::makeDraggable(window, window->findChild<QWidget*>("caption_bar"));
    window->setWindowTitle(QString::fromUtf8(app::kWindowTitle.data(), static_cast<int>(app::kWindowTitle.size())));
    window->setWindowIcon(QIcon(QString::fromStdString((skinFolder / "logo.svg").string())));
    // The fixed starting size of the window.
    window->resize(800, 572);

    qt::QtDispatcher dispatcher;
    auto answers = std::make_shared<ui::ScriptedAnswers>();
    qt::QtMessageBox messages(skin, &language);
    qt::QtFileDialog files;
    // One ScriptedAnswers is shared by message boxes and file dialogs, and the scenario runner
    // gets the same object, so a scenario can answer both.
    messages.setScriptedAnswers(answers);
    files.setScriptedAnswers(answers);
    app::DBusSessionBus bus;
    app::QtWindowShell shell(window, skin);

    // Macro recording: evdev, the window's own events or scripted ones (docs/macro-recording.md).
    input::SimulatedHook simInput;
    input::EvdevHook evdevInput;
    app::WindowInputHook windowInput;
    // The chooser gets the requested source and a session kind made from Qt's platform name,
    // XDG_SESSION_TYPE and WAYLAND_DISPLAY. It chooses among evdev, window and simulated hooks.
    // Its callback turns windowInput's guard on or off.
    input::ChoosingHook recordHook(
        *input::parseSourceRequest(options->recordSource),
        input::sessionKind(QGuiApplication::platformName().toStdString(), std::getenv("XDG_SESSION_TYPE"),
                           std::getenv("WAYLAND_DISPLAY")),
        {&evdevInput, &windowInput, &simInput}, [&windowInput](bool on) { windowInput.setGuard(on); });
    keys::panels::MacroRecording macroRecording(recordHook, dispatcher, app::pointerOnControl);

    // Stays 0 unless the message loop returns another code.
    int exitCode = 0;
    {
        // Music lighting's analysis talks over the session bus; without one, or when asked to do
        // without, the window runs without it.
        app::CMainWnd* musicWindow = nullptr;
        // Declared before mainWindow, so it is destroyed after it; mainWindow gets only its raw
        // pointer.
        std::unique_ptr<app::AudioDaemon> audioDaemon;
        const std::optional<std::filesystem::path> audioProgram = musicProgram();
        // Analysis needs both a companion program and a connected session bus.
        if (audioProgram && QDBusConnection::sessionBus().isConnected()) {
            audioDaemon = std::make_unique<app::AudioDaemon>(
                QDBusConnection::sessionBus(), *audioProgram,
                app::AudioDaemon::Handlers{
                    [&musicWindow](std::span<const std::uint32_t> frame) {
                        // musicWindow is null until mainWindow exists; frames that arrive earlier
                        // are dropped.
                        if (musicWindow != nullptr) musicWindow->onSpectrumFrame(frame);
                    },
                    [&musicWindow](std::span<const std::uint32_t> block) {
                        if (musicWindow != nullptr) musicWindow->onColourBlock(block);
                    },
                    [&messages, window] {
                        messages.ShowMessage(qt::QtControl::of(window), "", "Record open failed!", false,
                                             ui::MessageButtons::Confirm);
                    }});
        } else {
            log::debug(audioProgram ? "no session bus: music lighting without analysis"
                                    : "music analysis switched off");
        }
        // The language callback reloads the file, applies the face when one is given and relabels
        // every top-level widget. The update callback keeps its own copy of updateUrl.
        app::CMainWnd mainWindow(
            app::CMainWnd::Context{*backend, ui::UiServices{dispatcher, messages, files, language}, shell, bus,
                                   devices::DevicePaths{programFolder, app::userFolder()}, nullptr,
                                   openAudioChip, firstLanguage,
                                   [&language, window](const std::filesystem::path& file,
                                                       const std::optional<std::string>& face) {
                                       std::string error;
                                       if (!language.load(file, &error)) {
                                           log::debugf("language: %s", error.c_str());
                                       }
                                       if (face) applyFontFace(*face);
                                       // Every open window shows the new texts at once.
                                       for (QWidget* top : QApplication::topLevelWidgets()) {
                                           qt::applyLanguageKeys(top, language);
                                       }
                                   },
                                   [updateUrl](const device::UpdateIdentity& row, std::stop_token stop) {
                                       return askUpdateService(updateUrl, row, std::move(stop));
                                   },
                                   update::InstalledProgramVersion(), audioDaemon.get(), &macroRecording,
                                   options->hidden},
            qt::QtControl::of(window));
        // From here the audio handlers forward to the window.
        musicWindow = &mainWindow;
        ui::Control* root = qt::QtControl::of(window);
        // Notifications from the root control go to the main window.
        root->setNotificationHandler([&mainWindow](const ui::Notification& n) { mainWindow.onNotify(n); });
        instance.listen([&mainWindow] { mainWindow.onInstanceMessage(0, 1); });
        // Runs only after the notification and instance handlers are in place.
        mainWindow.windowInit();
        // Monitors plugged, unplugged or set to another resolution or scale. The connections end
        // with `screenWatch`, before the window does.
        QObject screenWatch;
        auto displayChanged = [&mainWindow] { mainWindow.onDisplayChanged(); };
        // A newly added screen is watched and also counts as a change at once; a removed one only
        // counts as a change.
        auto watchScreen = [&screenWatch, displayChanged](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, &screenWatch, displayChanged);
            QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &screenWatch, displayChanged);
        };
        for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
        QObject::connect(&application, &QGuiApplication::screenAdded, &screenWatch,
                         [watchScreen, displayChanged](QScreen* screen) {
                             watchScreen(screen);
                             displayChanged();
                         });
        QObject::connect(&application, &QGuiApplication::screenRemoved, &screenWatch, displayChanged);
        // korvanectl's commands come over the session bus while the window holds the devices.
        app::WindowControl control(mainWindow);
        // Each argument list korvanectl sends is run through WindowControl and its result
        // returned.
        app::ControlService controlLink(
            [&control](const std::vector<std::string>& arguments) { return control.run(arguments); });
        // Without the link the window still runs: the window object is not started and the audio
        // daemon does not listen.
        if (!controlLink.start()) {
            log::debug("no control link: korvanectl cannot reach this window");
        }
        // The firmware check and the device report, under the name the control link owns.
        app::WindowService windowObject(app::WindowService::Handlers{
            [&mainWindow](std::uint32_t version) {
                mainWindow.onMessage(app::message::kFirmwareCheck, 0, static_cast<int64_t>(version));
            },
            [] { return app::CMainWnd::deviceReport(); }});
        // The music frames come in on the same object, through an adaptor made before it is
        // registered.
        if (audioDaemon && controlLink.started()) audioDaemon->listen(&windowObject);
        // Registered only when the link owns its name on the bus.
        if (controlLink.started()) {
            windowObject.start();
        }
        // Activation and the pointer over the window give the devices the window-active flag.
        app::WindowActivityFilter activity(window, [&mainWindow](app::WindowActivityFilter::Change change) {
            using Change = app::WindowActivityFilter::Change;
            if (change == Change::PointerLeft) log::debug("鼠标移出");
            if (change == Change::PointerEntered) log::debug("鼠标移入");
            // Activation or the pointer entering makes the window active; any other change, such
            // as deactivation or the pointer leaving, clears it.
            mainWindow.setWindowActive(change == Change::Activated || change == Change::PointerEntered);
        });
        // Keys typed while the key-capture edit has the focus go to the key panel.
        app::KeyCaptureFilter keyCapture([&mainWindow](int evdevCode) { return mainWindow.onKeyPressed(evdevCode); },
                                         [&mainWindow] { return mainWindow.keyHookActive(); });
        // Installed on the application, so it sees key events for every widget; the two callbacks
        // decide what is taken.
        application.installEventFilter(&keyCapture);

        std::unique_ptr<app::ScenarioRunner> runner;
        if (!options->script.empty()) {
            std::string error;
            auto lines = app::ScenarioRunner::load(options->script, &error);
            if (!lines) {
                std::fprintf(stderr, "korvane: %s\n", error.c_str());
                // mainWindow is already initialised, so it is shut down before returning 2. The
                // block's locals are then destroyed in reverse order.
                mainWindow.shutdown();
                return 2;
            }
            // The runner's environment holds the simulator (null without --simulate), the window,
            // the shared answers and hooks into the window, shell, chip, recording and simulated
            // bus.
            runner = std::make_unique<app::ScenarioRunner>(
                app::ScenarioRunner::Environment{simulator.get(), [window] { return qt::QtControl::of(window); },
                                                 window, answers, options->verbose,
                                                 [&mainWindow](bool awake) { mainWindow.setAwake(awake); },
                                                 [&shell](std::string command) { shell.queueMenuAnswer(std::move(command)); },
                                                 [&shell](std::string file) { shell.pictureNextMenu(std::move(file)); },
                                                 [&mainWindow](int evdevCode) { return mainWindow.onKeyPressed(evdevCode); },
                                                 [&mainWindow](int kind, std::vector<std::uint32_t> values) {
                                                     return mainWindow.audioInput(kind, values);
                                                 },
                                                 [&shell](int what) {
                                                     // 0 and 1 set whether a tray host exists (1:
                                                     // present); any other value is passed on as a tray
                                                     // click.
                                                     if (what == 0 || what == 1) {
                                                         shell.simulateTrayHost(what == 1);
                                                     } else {
                                                         shell.clickTray(what);
                                                     }
                                                 },
                                                 simChip.get(),
                                                 [&mainWindow](const std::string& which) -> std::optional<bool> {
                                                     // "window" asks for the window's own flag. Any other
                                                     // name gives the first device whose family name
                                                     // matches under namesEqual, or nullopt.
                                                     if (which == "window") return mainWindow.windowActive();
                                                     for (auto* d : mainWindow.allDevices()) {
                                                         if (ui::namesEqual(d->familyName(), which)) return d->active();
                                                     }
                                                     return std::nullopt;
                                                 },
                                                 [&mainWindow](const std::string& family, const std::string& type,
                                                               const std::string& name) {
                                                     return mainWindow.probeRoute(family, type, name);
                                                 },
                                                 app::userFolder(),
                                                 options->recordSource == "sim" ? &simInput : nullptr,
                                                 [simBus](const std::string& device, bool denied) {
                                                     // Access can only be denied on the simulated bus;
                                                     // with real devices this returns false.
                                                     if (simBus == nullptr) return false;
                                                     simBus->setAccessDenied(device, denied);
                                                     return true;
                                                 }},
                std::move(*lines), options->script);
            // The scenario ends the message loop with its result, which becomes the exit code.
            runner->start([](int code) { qt::quitMessageLoop(code); });
        }
        // Blocks until the loop is ended, by the runner or otherwise.
        exitCode = qt::runMessageLoop();
        // Shut down before the runner goes and before the block's objects are destroyed.
        mainWindow.shutdown();
        runner.reset();
    }
    // Deleted only after every object in the block that used it has been destroyed.
    delete window;
    // The dump is written only when simulating and asked for. It includes the chip's JSON when
    // there is a simulated chip, else a null value. A failed write is reported, but the exit code
    // stays the loop's.
    if (simulator && !options->simDump.empty() &&
        !simulator->writeToFile(options->simDump, simChip ? simChip->toJson() : Json::Value())) {
        std::fprintf(stderr, "korvane: cannot write %s\n", options->simDump.c_str());
    }
    // The trace is detached while the backend still exists.
    backend->setTrace(nullptr);
    return exitCode;
}
