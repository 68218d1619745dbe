/*
 * Turns Qt's key and mouse-button events at the program's own windows into input events for a
 * capture sink, through a filter on the whole application. start, stop, setGuard and the
 * destructor each change the sink or the guard flag and then call updateFilter, which keeps the
 * filter installed only while a sink or the guard is set. eventFilter swallows every key event at
 * a top-level window and passes it to the sink only while capturing. It reports mouse buttons
 * without swallowing them. pointerOnControl stands apart and tests a control's widget against the
 * pointer.
 */
#include "app/window_input_hook.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "keys/key_capture.h"
#include "platform/qt/qt_control.h"

namespace korvane::app {
namespace {

// Buttons outside these five give nullopt, so eventFilter neither reports them nor stops them.
std::optional<int> buttonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return input::button_code::kLeft;
        case Qt::RightButton: return input::button_code::kRight;
        case Qt::MiddleButton: return input::button_code::kMiddle;
        case Qt::BackButton: return input::button_code::kSide;
        case Qt::ForwardButton: return input::button_code::kExtra;
        default: return std::nullopt;
    }
}

}  // namespace

// Event times are milliseconds since the hook was made.
WindowInputHook::WindowInputHook(QObject* parent) : QObject(parent) {
    clock_.start();
}

// Clearing both flags makes updateFilter take the filter off the application before the object is
// gone.
WindowInputHook::~WindowInputHook() {
    sink_ = nullptr;
    guard_ = false;
    updateFilter();
}

input::HookStatus WindowInputHook::status() {
    return input::HookStatus{input::Backend::Window, "macro_record_source_window_forced", -1, true};
}

// True even when no application exists yet: the sink is kept, but updateFilter installs nothing
// then.
bool WindowInputHook::start(Sink sink) {
    sink_ = std::move(sink);
    updateFilter();
    return true;
}

void WindowInputHook::stop() {
    sink_ = nullptr;
    updateFilter();
}

void WindowInputHook::setGuard(bool on) {
    guard_ = on;
    updateFilter();
}

// Installed only while needed: the window's keys go their usual way otherwise.
void WindowInputHook::updateFilter() {
    // Without an application the filter counts as unwanted, and installed_ drops to false although
    // nothing can be removed.
    const bool wanted = (sink_ || guard_) && QCoreApplication::instance() != nullptr;
    if (wanted == installed_) {
        return;
    }
    if (wanted) {
        QCoreApplication::instance()->installEventFilter(this);
    } else if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    installed_ = wanted;
}

bool WindowInputHook::eventFilter(QObject* watched, QEvent* event) {
    // Each input event reaches the window first, then its widgets (and their parents): taken
    // at the window, it is taken once.
    if (!watched->isWindowType()) {
        return QObject::eventFilter(watched, event);
    }
    const std::int64_t now = clock_.elapsed();
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (sink_) {
                auto* key = static_cast<QKeyEvent*>(event);
                const int code = keys::evdevCodeForX11Keycode(static_cast<int>(key->nativeScanCode()));
                // Auto-repeat is tested first, so a held key gives Down, then Repeat for each
                // repeat, then Up.
                const input::Action action = key->isAutoRepeat()                ? input::Action::Repeat
                                             : event->type() == QEvent::KeyPress ? input::Action::Down
                                                                                 : input::Action::Up;
                // A scan code with no evdev counterpart (code 0 or less) is not reported but is
                // still swallowed.
                if (code > 0) {
                    // A copy: the sink may end the capture.
                    Sink sink = sink_;
                    sink(input::InputEvent{input::EventKind::Key, code, action, now, std::nullopt});
                }
            }
            // Swallowed even with no sink: that is how the guard keeps typing away from the
            // window's controls.
            return true;
        }
        // A double click is reported as one more Down between the press and the release.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const std::optional<int> code = buttonCode(mouse->button());
            if (sink_ && code) {
                // The position is taken in desktop coordinates, the same ones pointerOnControl
                // expects.
                const QPoint at = mouse->globalPosition().toPoint();
                Sink sink = sink_;
                sink(input::InputEvent{input::EventKind::Button, *code,
                                       event->type() == QEvent::MouseButtonRelease ? input::Action::Up
                                                                                   : input::Action::Down,
                                       now, input::Point{at.x(), at.y()}});
            }
            return false;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

bool pointerOnControl(const ui::Control& control, std::optional<input::Point> position) {
    QWidget* widget = qt::QtControl::widgetOf(&control);
    // A control with no widget, or a hidden one, is never under the pointer; without a position,
    // Qt's hover flag or the cursor's present place decides.
    if (widget == nullptr || !widget->isVisible()) {
        return false;
    }
    if (position) {
        return widget->rect().contains(widget->mapFromGlobal(QPoint(position->x, position->y)));
    }
    return widget->underMouse() || widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}

}  // namespace korvane::app
