#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/window_shell.h"

namespace korvane::qt {
class SkinLoader;
}

namespace korvane::app {

// The top-level window of the program over Qt.
class QtWindowShell : public WindowShell {
public:
    // Puts the program's icon in the system tray when the desktop has one.
    QtWindowShell(QWidget* window, qt::SkinLoader& skin);
    ~QtWindowShell() override;

    void show() override;
    void hide() override;
    bool isVisible() const override;
    bool isMinimised() const override;
    void restore() override;
    void minimise() override;
    void maximise() override;
    void raise() override;
    void resize(int width, int height) override;
    void centre() override;
    ScreenSize primaryScreen() const override;
    ScreenSize monitorOfWindow() const override;
    ui::Control* buildInto(std::string_view skinFile, ui::Control* container) override;
    void quit(int exitCode) override;
    bool trayAvailable() const override;
    void setTrayHandler(std::function<void(int mouseMessage)> handler) override;
    void setVisibilityHandler(std::function<void()> handler) override;
    int runModalWindow(std::string_view skinFile, const ModalSetup& setup) override;
    bool showPopupWindow(std::string_view skinFile, ui::Control* anchor, const PopupSetup& setup) override;
    std::optional<std::string> popupMenu(const std::vector<MenuItem>& items) override;

    // Scripts answer the next popup menu with a command ("" dismisses it).
    void queueMenuAnswer(std::string command) { menuAnswers_.push_back(std::move(command)); }
    // Scripts keep a picture of the next popup menu in `file`.
    void pictureNextMenu(std::string file) { menuPicture_ = std::move(file); }

    // A tray host stood in for by the program itself (tests and scripts): the window behaves as
    // with a tray; clickTray() gives the icon's clicks.
    void simulateTrayHost(bool on);
    void clickTray(int mouseMessage);

private:
    QPointer<QWidget> window_;
    qt::SkinLoader& skin_;
    bool trayAvailable_ = false;
    bool simulatedTray_ = false;
    std::function<void(int)> trayHandler_;
    QPointer<QObject> visibilityFilter_;
    QPointer<QSystemTrayIcon> tray_;
    // Popups that may still be open; each deletes itself when it closes.
    std::vector<QPointer<QWidget>> popups_;
    std::vector<std::string> menuAnswers_;
    std::string menuPicture_;
};

}  // namespace korvane::app
