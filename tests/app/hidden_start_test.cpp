// Started at login with --hidden where a tray holds the program: the first scan (a device
// found in it included) leaves the window hidden, and a second start of the program shows it.
// (Without a tray the window shows: scenario hidden_start_no_tray.)

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/qt_window_shell.h"
#include "app/session_bus.h"
#include "platform/hid/sim_backend.h"
#include "platform/log/logger.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/skin_loader.h"
#include "sim/simulator.h"
#include "ui/language.h"

namespace korvane::app {
namespace {

namespace fs = std::filesystem;

class HiddenStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korvane-hidden-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        log::setEnabled(true);
        log::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override {
        log::setSink(nullptr);
        log::setEnabled(false);
        fs::remove_all(home_);
    }
    bool logged(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (const std::string& line : lines_) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Runs the event loop until `done` holds (bounded).
    template <typename Done>
    bool runUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    fs::path home_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(HiddenStartTest, WithATrayTheFirstScanLeavesTheWindowHiddenAndASecondStartShowsIt) {
    const fs::path program = KORVANE_SOURCE_ROOT;  // holds skin/ and DefaultData/
    qt::SkinLoader skin(QString::fromStdString((program / "skin").string()));
    QWidget* window = skin.load("XML\\main.xml");
    ASSERT_NE(window, nullptr);
    hid::SimBackend bus;
    sim::Simulator simulator(sim::busFor(bus));
    ASSERT_TRUE(simulator.plug("mouse"));  // found in the first scan
    qt::QtDispatcher dispatcher;
    ui::Language language;
    qt::QtMessageBox messages(skin, &language);
    qt::QtFileDialog files;
    NoSessionBus session;
    QtWindowShell shell(window, skin);
    shell.simulateTrayHost(true);
    {
        CMainWnd::Context context{bus, ui::UiServices{dispatcher, messages, files, language}, shell, session,
                                  devices::DevicePaths{program, home_ / "user"}};
        context.startHidden = true;
        CMainWnd mainWindow(std::move(context), qt::QtControl::of(window));
        mainWindow.windowInit();
        ASSERT_TRUE(runUntil([&] { return logged("hidden start: the window stays in the tray"); }));
        EXPECT_TRUE(logged("添加一个鼠标设备")) << "the mouse was not found in the first scan";
        EXPECT_FALSE(window->isVisible());
        // A second start of the program.
        mainWindow.onInstanceMessage(0, 1);
        EXPECT_TRUE(window->isVisible());
        mainWindow.shutdown();
    }
    delete window;
}

}  // namespace
}  // namespace korvane::app
