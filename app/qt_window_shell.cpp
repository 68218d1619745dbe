#include "app/qt_window_shell.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <memory>

#include "app/window_drag.h"
#include "platform/qt/message_loop.h"
#include "platform/qt/modal_window.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/skin_loader.h"

namespace korvane::app {
namespace {

// A secondary window's system commands on its widget.
class QtSecondaryWindow : public ui::SecondaryWindow {
public:
    explicit QtSecondaryWindow(QWidget* window) : window_(window) {}
    void end(int result) override {
        if (window_) qt::endModal(window_, result);
    }
    void minimise() override {
        if (window_) window_->showMinimized();
    }
    void maximise() override {
        if (window_) window_->showMaximized();
    }
    void restore() override {
        if (window_) window_->showNormal();
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

QtWindowShell::QtWindowShell(QWidget* window, qt::SkinLoader& skin) : window_(window), skin_(skin) {}

void QtWindowShell::show() {
    if (window_) window_->show();
}

void QtWindowShell::hide() {
    if (window_) window_->hide();
}

bool QtWindowShell::isVisible() const { return window_ && window_->isVisible(); }

bool QtWindowShell::isMinimised() const { return window_ && window_->isMinimized(); }

void QtWindowShell::restore() {
    if (window_ && window_->isMinimized()) {
        window_->showNormal();
    }
}

void QtWindowShell::minimise() {
    if (window_) window_->showMinimized();
}

void QtWindowShell::maximise() {
    if (window_) window_->showMaximized();
}

void QtWindowShell::raise() {
    if (!window_ || QGuiApplication::platformName() == "offscreen") return;
    // Like a topmost toggle: in front of the others without staying there.
    window_->raise();
    window_->activateWindow();
}

void QtWindowShell::resize(int width, int height) {
    if (window_) window_->resize(width, height);
}

void QtWindowShell::centre() {
    if (!window_) return;
    QScreen* screen = window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect area = screen->availableGeometry();
    QRect frame = window_->frameGeometry();
    frame.moveCenter(area.center());
    window_->move(frame.topLeft());
}

ScreenSize QtWindowShell::primaryScreen() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    return {screen->geometry().width(), screen->geometry().height()};
}

ScreenSize QtWindowShell::monitorOfWindow() const {
    QScreen* screen = window_ && window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    return {screen->geometry().width(), screen->geometry().height()};
}

ui::Control* QtWindowShell::buildInto(std::string_view skinFile, ui::Control* container) {
    QWidget* parent = qt::QtControl::widgetOf(container);
    if (parent == nullptr) return nullptr;
    QWidget* piece = skin_.buildInto(skinFile, parent);
    return qt::QtControl::of(piece);
}

void QtWindowShell::quit(int exitCode) { qt::quitMessageLoop(exitCode); }

bool QtWindowShell::trayAvailable() const { return trayAvailable_; }

std::optional<std::string> QtWindowShell::popupMenu(const std::vector<MenuItem>& items) {
    if (!menuAnswers_.empty()) {
        std::string answer = std::move(menuAnswers_.front());
        menuAnswers_.erase(menuAnswers_.begin());
        if (answer.empty()) return std::nullopt;
        return answer;
    }
    QMenu menu(window_);
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(QString::fromStdString(item.command));
    }
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == nullptr) return std::nullopt;
    return chosen->data().toString().toStdString();
}

int QtWindowShell::runSecondaryWindow(std::string_view skinFile, int width, int height,
                                      const SecondaryWindowSetUp& setUp) {
    const std::unique_ptr<QWidget> window(skin_.load(skinFile));
    if (!window) return -1;
    // Frameless like the main window, moved by its caption bar; not a child of the main
    // window, so the main window's control lookups never reach into it.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    window->setFixedSize(width, height);
    makeDraggable(window.get(), window->findChild<QWidget*>("caption_bar"));
    QtSecondaryWindow frame(window.get());
    ui::Control* root = qt::QtControl::of(window.get());
    if (root == nullptr) return -1;
    setUp(*root, frame);
    secondary_.emplace_back(window.get());
    const int result = qt::runModal(window.get(), window_);
    secondary_.pop_back();
    return result;
}

QWidget* QtWindowShell::secondaryWidget() const {
    for (auto it = secondary_.rbegin(); it != secondary_.rend(); ++it) {
        if (*it) return it->data();
    }
    return nullptr;
}

ui::Control* QtWindowShell::secondaryWindow() const {
    QWidget* w = secondaryWidget();
    return w != nullptr ? qt::QtControl::of(w) : nullptr;
}

}  // namespace korvane::app
