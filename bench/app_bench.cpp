// Figures of the running program on simulated devices (offscreen):
//  - time from plugging a device to its OnConnected (device watch + tab timer),
//  - CPU used over 10 s with four devices connected and running their light previews,
//  - CPU used over 10 s by the keyboard alone in its costliest light modes (the music mode
//    streaming frames fed a changing spectrum, the key ripples, the rain).
// Prints the figures; no assertions (this is not a test).

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/app_paths.h"
#include "app/main_window.h"
#include "app/qt_window_shell.h"
#include "app/session_bus.h"
#include "devices/device_factory.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "lighting/light_effect.h"
#include "platform/hid/sim_backend.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/skin_loader.h"
#include "sim/headset_firmware.h"
#include "sim/simulator.h"
#include "ui/language.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

// Steady-clock microseconds at which the last TimedMouse finished OnConnected; 0 means none since
// main last cleared it, and the waits poll for it to become non-zero.
std::atomic<int64_t> gConnectedAt{0};

void stampConnected() {
    gConnectedAt = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// The real mouse: OnConnected reads the layout, loads the profile and refreshes the page.
class TimedMouse : public devices::CKorvaneMouseDevice {
public:
    using CKorvaneMouseDevice::CKorvaneMouseDevice;
    void OnConnected() override {
        CKorvaneMouseDevice::OnConnected();
        // Stamped after the base call returns, so the measured delay covers the whole connect
        // work, not just its start.
        stampConnected();
    }
};

template <typename Fn>
double millisecondsOf(Fn&& fn) {
    // Wall time of one synchronous call in milliseconds; event-loop work the call does not wait
    // for is not counted.
    auto start = Clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void runFor(int ms) {
    QEventLoop loop;
    // Spins a nested event loop so device watches, timers and previews keep running for ms
    // milliseconds; the loop is the timer's context, so the quit is tied to it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Pred>
bool runUntil(Pred done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    // Polls done between 1 ms event-loop slices and gives false once more than limitMs have
    // passed, so a 5000 ms wait can run a little longer than that.
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        runFor(1);
    }
    return true;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // RUSAGE_SELF counts all threads of the process. Seconds and microseconds are summed
    // separately, so the division handles any carry: 1 s 600000 us user plus 500000 us system
    // gives 2.1 s.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, which is when Qt picks its platform plugin, so no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Profiles and macros of this run go to a folder of its own, never the user's.
    char home[] = "/tmp/korvane-app-bench-XXXXXX";
    // mkdtemp fills the XXXXXX in place, which is why the template is a writable array.
    if (mkdtemp(home) != nullptr) {
        setenv("XDG_DATA_HOME", home, 1);
        setenv("XDG_RUNTIME_DIR", home, 1);
    }
    QApplication application(argc, argv);
    const auto programFolder = app::programFolder();
    qt::SkinLoader skin(QString::fromStdString((programFolder / "skin").string()));
    QWidget* window = skin.load("XML\\main.xml");
    // Without a skin there is no window to run the program in, so the bench stops here.
    if (window == nullptr) {
        std::fprintf(stderr, "no skin in %s\n", programFolder.c_str());
        return 1;
    }
    hid::SimBackend bus;
    sim::Simulator simulator(sim::busFor(bus));
    qt::QtDispatcher dispatcher;
    ui::Language language;
    qt::QtMessageBox messages(skin, &language);
    qt::QtFileDialog files;
    app::NoSessionBus session;
    app::QtWindowShell shell(window, skin);
    {
        // The braces end mainWindow's life, and with it the notification lambda's reference to it,
        // before the window widget is deleted at the end.
        app::CMainWnd mainWindow(
            app::CMainWnd::Context{bus, ui::UiServices{dispatcher, messages, files, language}, shell, session,
                                   devices::DevicePaths{programFolder, app::userFolder()},
                                   [](device::DeviceFamily family, devices::DeviceHost& host)
                                       -> std::unique_ptr<devices::CKorvaneUSBDevice> {
                                       // Only the mouse becomes a TimedMouse, so only mouse
                                       // connections stamp gConnectedAt; the other families come
                                       // from the normal factory.
                                       if (family == device::DeviceFamily::Mouse) {
                                           return std::make_unique<TimedMouse>(host);
                                       }
                                       return devices::makeFamilyDevice(family, host);
                                   }},
            qt::QtControl::of(window));
        qt::QtControl::of(window)->setNotificationHandler([&](const ui::Notification& n) { mainWindow.onNotify(n); });
        mainWindow.windowInit();
        runFor(300);

        std::vector<double> delays;
        for (int i = 0; i < 10; ++i) {
            // Cleared before each plug so the wait below sees this plug's stamp and not the
            // previous one.
            gConnectedAt = 0;
            auto plugged = Clock::now();
            simulator.plug("mouse");
            if (!runUntil([] { return gConnectedAt.load() != 0; }, 5000)) {
                std::fprintf(stderr, "the mouse did not connect\n");
                return 1;
            }
            // Both times come from the same steady clock, so the stamp converts back to a
            // time_point and subtracts from plugged directly.
            auto at = Clock::time_point(std::chrono::microseconds(gConnectedAt.load()));
            delays.push_back(std::chrono::duration<double, std::milli>(at - plugged).count());
            simulator.unplug("mouse");
            runFor(300);
        }
        // Sorting puts the median of the 10 delays at index 5 and the min and max at the ends.
        std::sort(delays.begin(), delays.end());
        std::printf("mouse, plug to page refreshed (OnConnected done): median %.1f ms, min %.1f ms, max %.1f ms\n"
                    "  (10 plugs; the device watch scans every 100 ms and the tab waits 500 ms by design)\n",
                    delays[delays.size() / 2], delays.front(), delays.back());

        // A full settings write over a link with 1 ms per report, like a full-speed
        // interrupt endpoint: each packet costs a write and an answer.
        simulator.plug("mouse");
        if (!runUntil([] { return gConnectedAt.load() != 0; }, 5000)) return 1;
        runFor(300);
        // The latency is set only after the page has connected, so just the three timed calls
        // below pay 1 ms per report.
        bus.setReportLatency(std::chrono::milliseconds(1));
        auto* mouse = dynamic_cast<devices::CKorvaneMouseDevice*>(mainWindow.currentDevice());
        if (mouse == nullptr) {
            std::fprintf(stderr, "no mouse page\n");
            return 1;
        }
        const int w = 1920, h = 1080;
        double settings = millisecondsOf([&] { mouse->WriteDeviceSettings(0, 0, 1, w, h); });
        double keys = millisecondsOf([&] { mouse->WriteOwnKeys(); });
        // Calling OnConnected directly reruns the connect sequence; because the object is a
        // TimedMouse, it also restamps gConnectedAt.
        double connect = millisecondsOf([&] { mouse->OnConnected(); });
        // Least time: 2 ms per packet (write + answer) and the 10 ms pause before each 0x02.
        // Settings: 0x01, 0x06 ×2 (66 bytes in 56-byte packets), 0x02 = 4 packets.
        // Keys: 0x03, 0x01, 0x09 (33 bytes), 0x02 = 4 packets. Connect: 0x01, 0x03, 0x07, 0x02.
        std::printf("settings block write: %.1f ms (least %.1f ms)\n", settings, 4 * 2.0 + 10);
        // Each floor is 4 packets × 2 ms + 10 ms = 18 ms.
        std::printf("key table write:      %.1f ms (least %.1f ms)\n", keys, 4 * 2.0 + 10);
        std::printf("connect sequence:     %.1f ms (least %.1f ms for its 4 packets)\n", connect, 4 * 2.0 + 10);
        bus.setReportLatency(std::chrono::microseconds(0));
        simulator.unplug("mouse");
        runFor(300);

        for (const char* name : {"mouse", "keyboard", "pad", "headset"}) simulator.plug(name);
        // Two seconds for all four devices to connect and start their previews before the baseline
        // is taken.
        runFor(2000);
        // Null if the simulator has no headset firmware of that type; the report figure is then 0.
        auto headset = std::dynamic_pointer_cast<sim::HeadsetFirmware>(simulator.firmware("headset"));
        const uint64_t reports0 = headset ? headset->lighting().reports : 0;
        const double cpu0 = cpuSeconds();
        const auto wall0 = Clock::now();
        runFor(10000);
        const double cpu = cpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        const uint64_t reports = headset ? headset->lighting().reports - reports0 : 0;
        // CPU over wall time: for example, 0.5 s of CPU in 10 s is 5 % of one core.
        std::printf("idle with 4 devices streaming: %.2f s CPU over %.1f s (%.1f %% of one core); "
                    "headset light reports %.0f/s\n",
                    cpu, wall, 100.0 * cpu / wall, static_cast<double>(reports) / wall);
        for (const char* name : {"mouse", "pad", "headset"}) simulator.unplug(name);
        runFor(1000);

        devices::CKorvaneKeyboardDevice* keyboard = nullptr;
        for (devices::CKorvaneUSBDevice* d : mainWindow.allDevices()) {
            // Takes a keyboard whose channel is open; if there are several, the last one in
            // allDevices wins.
            if (auto* k = dynamic_cast<devices::CKorvaneKeyboardDevice*>(d); k && d->channelOpen()) keyboard = k;
        }
        if (keyboard == nullptr) {
            std::fprintf(stderr, "no keyboard\n");
            return 1;
        }
        struct Mode {
            int number;
            const char* what;
        };
        for (const Mode mode : {Mode{5, "breathing (on-board, nothing streamed)"}, Mode{9, "key ripples"},
                                Mode{24, "rain"}, Mode{29, "music, a new spectrum every 30 ms, frames streamed"}}) {
            // Reads the keyboard's current effect and changes only the mode number and speed, so
            // its other settings stay as they were.
            lighting::LightEffect e = lighting::unpackLightEffect(keyboard->GetLightEffect());
            e.SelectItem = static_cast<uint8_t>(mode.number);
            e.Speed = 4;
            const lighting::LightWords words = lighting::packLightEffect(e);
            keyboard->SetLightEffect(words.word1, words.word2, words.word3, words.word4);
            // Writes the device settings after the effect change, so the keyboard runs the new
            // mode during the measurement.
            keyboard->WriteDeviceSettings(0, 0, 1, w, h);
            QTimer spectrum;
            uint32_t phase = 0;
            QObject::connect(&spectrum, &QTimer::timeout, [&] {
                std::vector<uint32_t> levels(25);
                // Twenty-five levels from 0 to 1999 that shift with phase: at phase 0, level 1 is
                // 91 and level 22 is 2002 % 2000 = 2.
                for (size_t i = 0; i < levels.size(); ++i) levels[i] = (phase * 37 + i * 91) % 2000;
                ++phase;
                mainWindow.audioInput(1, levels);
            });
            // Only the music mode is fed, at one spectrum every 30 ms, about 33 a second.
            if (mode.number == 29) spectrum.start(30);
            // One second of warm-up so the start of the mode does not count in the figures.
            runFor(1000);
            const uint64_t frames0 = simulator.firmware("keyboard")->lightStreamChunks();
            const double kcpu0 = cpuSeconds();
            const auto kwall0 = Clock::now();
            runFor(10000);
            const double kcpu = cpuSeconds() - kcpu0;
            const double kwall = std::chrono::duration<double>(Clock::now() - kwall0).count();
            const uint64_t frames = simulator.firmware("keyboard")->lightStreamChunks() - frames0;
            // Stopped before the timer and phase leave scope at the end of the iteration, because
            // the lambda holds references to both.
            spectrum.stop();
            std::printf("keyboard in mode %d, %s: %.1f %% of one core, %.0f frame packets/s\n", mode.number,
                        mode.what, 100.0 * kcpu / kwall, static_cast<double>(frames) / kwall);
        }
        // Shut down while mainWindow still exists, before the end of the block destroys it.
        mainWindow.shutdown();
    }
    delete window;
    return 0;
}
