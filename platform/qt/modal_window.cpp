/*
 * Runs a widget modally in a nested QEventLoop, and lets other code end that run. runModal stores
 * a pointer to its local loop in the window's korvane_modal_loop property, which isRunningModal
 * and endModal read. It also pushes the window on a stack, which topModalWindow searches from the
 * top. The run ends when endModal exits the loop, when a Close event reaches the watcher, or when
 * the window is destroyed. All calls belong to the UI thread.
 */
#include "platform/qt/modal_window.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <vector>

namespace korvane::qt {
namespace {

constexpr char kLoop[] = "korvane_modal_loop";

// The windows running modally, innermost last (the UI thread only).
std::vector<QPointer<QWidget>>& running() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

QEventLoop* loopOf(const QWidget* window) {
    return static_cast<QEventLoop*>(window->property(kLoop).value<void*>());
}

// Ends the run with 0 when the user closes the window.
class CloseWatcher : public QObject {
  public:
    explicit CloseWatcher(QEventLoop* loop) : loop_(loop) {}
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            loop_->exit(0);
        }
        // Returning false lets the close event go on to the window as usual.
        return false;
    }

  private:
    QEventLoop* loop_;
};

}  // namespace

QWidget* topModalWindow() {
    for (auto it = running().rbegin(); it != running().rend(); ++it) {
        if (!it->isNull()) {
            return it->data();
        }
    }
    return nullptr;
}

bool isRunningModal(const QWidget* window) {
    return window != nullptr && loopOf(window) != nullptr;
}

int runModal(QWidget* window, QWidget* owner) {
    // The loop property also refuses a second run of a window whose first run is still waiting.
    if (window == nullptr || isRunningModal(window)) {
        return -1;
    }
    QEventLoop loop;
    CloseWatcher watcher(&loop);
    QPointer<QWidget> guard(window);
    const QMetaObject::Connection gone =
        QObject::connect(window, &QObject::destroyed, &loop, [&loop] { loop.exit(0); });
    window->setProperty(kLoop, QVariant::fromValue<void*>(&loop));
    window->installEventFilter(&watcher);
    window->setWindowModality(Qt::ApplicationModal);
    window->adjustSize();
    if (owner != nullptr) {
        const QRect frame = owner->frameGeometry();
        window->move(frame.center() - window->rect().center());
    }
    window->show();
    window->raise();
    window->activateWindow();
    // Pushed just before exec, so topModalWindow reports this window for the length of its run.
    running().emplace_back(window);
    const int result = loop.exec();
    // Also sweeps out entries whose windows have been destroyed, including those of other runs.
    std::erase_if(running(), [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
    QObject::disconnect(gone);
    // Only a surviving window is touched: once it is destroyed `window` dangles, and the guard
    // tells the two cases apart.
    if (!guard.isNull()) {
        window->removeEventFilter(&watcher);
        window->setProperty(kLoop, QVariant());
        window->hide();
    }
    return result;
}

bool endModal(QWidget* window, int result) {
    QEventLoop* loop = window != nullptr ? loopOf(window) : nullptr;
    if (loop == nullptr) {
        return false;
    }
    // exit only asks the loop to stop; runModal returns `result` once control reaches it again.
    loop->exit(result);
    window->hide();
    return true;
}

}  // namespace korvane::qt
