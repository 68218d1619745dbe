/*
 * Drives the program's top-level Qt window: showing, hiding, resizing and centring it, building
 * skin pieces into its containers, running modal skin windows and placing popups. When the desktop
 * offers a system tray, the constructor puts an icon there and turns its clicks into the mouse
 * message numbers 514 and 517 that the tray handler receives. clickTray forwards a click only
 * while a tray is real or simulated. Scripts can answer popup menus from a queue, and then the
 * menu is never shown on screen. Popups are tracked through guarded pointers so the destructor
 * deletes those still open.
 */
#include "app/qt_window_shell.h"

#include <QEvent>

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <memory>

#include "app/window_drag.h"
#include "platform/log/logger.h"
#include "platform/qt/message_loop.h"
#include "platform/qt/modal_window.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/skin_loader.h"

namespace korvane::app {

// On the early return trayAvailable_ stays false and tray_ stays null; the icon is parented to the
// window, so Qt deletes it with the window.
QtWindowShell::QtWindowShell(QWidget* window, qt::SkinLoader& skin) : window_(window), skin_(skin) {
    // Without a tray host (plain GNOME, offscreen runs) closing the window ends the program,
    // so it never hides where nobody can bring it back. Offscreen there is no desktop to ask.
    if (window_ == nullptr || QGuiApplication::platformName() == QLatin1String("offscreen") ||
        !QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    trayAvailable_ = true;
    tray_ = new QSystemTrayIcon(window_->windowIcon(), window_);
    tray_->setToolTip(window_->windowTitle());
    // Only Trigger (mapped to 514, left up) and Context (mapped to 517, right up) reach the
    // handler; double and middle clicks are dropped.
    QObject::connect(tray_, &QSystemTrayIcon::activated, tray_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             clickTray(514);
                         } else if (reason == QSystemTrayIcon::Context) {
                             clickTray(517);
                         }
                     });
    tray_->show();
}

namespace {

// Tells the window when it was shown, hidden, minimised or restored.
class VisibilityFilter final : public QObject {
  public:
    VisibilityFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent), handler_(std::move(handler)) {}

  protected:
    // The event always goes on to the base filter, so the watched window still handles it; the
    // handler only learns that one of the three changes happened.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange) {
            handler_();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> handler_;
};

}  // namespace

// Deleting through the guarded pointer removes the previous filter, or does nothing once it is
// gone, so at most one filter watches the window; an empty handler simply removes it.
void QtWindowShell::setVisibilityHandler(std::function<void()> handler) {
    if (window_ == nullptr) {
        return;
    }
    delete visibilityFilter_.data();
    if (handler) {
        visibilityFilter_ = new VisibilityFilter(window_, std::move(handler));
        window_->installEventFilter(visibilityFilter_);
    }
}

QtWindowShell::~QtWindowShell() {
    if (tray_) {
        tray_->hide();
    }
    // Popups still open when the program ends.
    for (const QPointer<QWidget>& popup : popups_) {
        delete popup.data();
    }
}

void QtWindowShell::setTrayHandler(std::function<void(int)> handler) {
    trayHandler_ = std::move(handler);
}

// Switching the simulation off keeps the tray available when a real icon exists.
void QtWindowShell::simulateTrayHost(bool on) {
    simulatedTray_ = on;
    trayAvailable_ = on || tray_ != nullptr;
}

void QtWindowShell::clickTray(int mouseMessage) {
    if (trayAvailable_ && trayHandler_) {
        trayHandler_(mouseMessage);
    }
}

// Returns 0 when the skin fails to load; otherwise the result passed to the end-modal callback
// that setup receives. The unique_ptr deletes the window once the modal loop returns.
int QtWindowShell::runModalWindow(std::string_view skinFile, const ModalSetup& setup) {
    QWidget* loaded = skin_.load(skinFile);
    if (loaded == nullptr) {
        return 0;
    }
    const std::unique_ptr<QWidget> window(loaded);
    QWidget* w = window.get();
    // The secondary windows draw their own caption and close button, like the main window;
    // not children of it, so its control lookups never reach into them.
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    makeDraggable(w, w->findChild<QWidget*>("caption_bar"));
    if (setup) {
        setup(qt::QtControl::of(w), [w](int result) { qt::endModal(w, result); });
    }
    return qt::runModal(w, window_);
}

bool QtWindowShell::showPopupWindow(std::string_view skinFile, ui::Control* anchor, const PopupSetup& setup) {
    // Without a parent: the main window's style changes (its background) need not reach it.
    QWidget* popup = skin_.load(skinFile);
    if (popup == nullptr) {
        log::debugf("popup: %s", skin_.errorString().toUtf8().constData());
        return false;
    }
    // Closed popups have deleted themselves and their guarded pointers are null; pruning them here
    // keeps the list from growing with each popup.
    std::erase_if(popups_, [](const QPointer<QWidget>& p) { return p.isNull(); });
    popups_.emplace_back(popup);
    // Qt closes a popup when the user clicks elsewhere or it loses the focus.
    popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    if (setup) {
        setup(qt::QtControl::of(popup));
    }
    // Grows the popup to at least its minimum size hint before its size is used for placement.
    popup->resize(popup->size().expandedTo(popup->minimumSizeHint()));
    QWidget* at = qt::QtControl::widgetOf(anchor);
    if (at == nullptr) {
        at = window_;
    }
    if (at != nullptr) {
        // The popup's right edge lines up with the anchor's right edge, just below it: with the
        // anchor's corner at (800,300) and a popup 200 wide, the place is (600,300).
        const QPoint corner = at->mapToGlobal(QPoint(at->width(), at->height()));
        QPoint place(corner.x() - popup->width(), corner.y());
        // Kept on the screen when the main window sits at its edge.
        if (QScreen* screen = at->screen()) {
            const QRect area = screen->availableGeometry();
            // The upper bound keeps the popup inside the available area, and std::max keeps it at
            // or above the lower bound when the popup is wider than the screen. With the area from
            // 0 to 1919 and a popup 300 wide, an x of 1700 becomes 1620.
            place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - popup->width())));
            place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - popup->height())));
        }
        popup->move(place);
    }
    popup->show();
    log::debugf("popup %s at %d,%d", std::string(skinFile).c_str(), popup->x(), popup->y());
    return true;
}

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

// Moves the frame's centre, caption included, onto the centre of the available area of the
// window's screen, falling back to the primary screen.
void QtWindowShell::centre() {
    if (!window_) return;
    QScreen* screen = window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect area = screen->availableGeometry();
    QRect frame = window_->frameGeometry();
    frame.moveCenter(area.center());
    window_->move(frame.topLeft());
}

// Uses the full screen geometry, not the area left free by panels.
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

// Each action carries its item's command as data, and a chosen action returns that command.
std::optional<std::string> QtWindowShell::popupMenu(const std::vector<MenuItem>& items) {
    QMenu menu(window_);
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(QString::fromStdString(item.command));
    }
    // The picture is taken once, for this menu only, and the request is cleared.
    if (!menuPicture_.empty()) {
        menu.adjustSize();
        menu.grab().save(QString::fromStdString(menuPicture_));
        menuPicture_.clear();
    }
    // A queued answer is consumed once per menu. An empty answer, or a command the items do not
    // offer, yields nullopt as if the menu had been dismissed.
    if (!menuAnswers_.empty()) {
        std::string answer = std::move(menuAnswers_.front());
        menuAnswers_.erase(menuAnswers_.begin());
        // A script can only choose what the menu offers.
        const bool offered = std::any_of(items.begin(), items.end(),
                                         [&](const MenuItem& item) { return item.command == answer; });
        if (answer.empty() || !offered) {
            if (!answer.empty()) log::debugf("the menu has no command %s", answer.c_str());
            return std::nullopt;
        }
        return answer;
    }
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == nullptr) return std::nullopt;
    return chosen->data().toString().toStdString();
}

}  // namespace korvane::app
