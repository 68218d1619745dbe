/*
 * Watches one widget and reports its activation changes and the pointer entering or leaving it
 * through a callback. The filter is installed in the constructor and removed in the destructor,
 * but only if the widget still exists, which the QPointer tracks.
 */
#include "app/window_activity.h"

#include <QEvent>

namespace korvane::app {

WindowActivityFilter::WindowActivityFilter(QWidget* window, std::function<void(Change)> changed, QObject* parent)
    : QObject(parent), window_(window), changed_(std::move(changed)) {
    if (window_) {
        window_->installEventFilter(this);
    }
}

WindowActivityFilter::~WindowActivityFilter() {
    if (window_) {
        window_->removeEventFilter(this);
    }
}

bool WindowActivityFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.data() && changed_) {
        switch (event->type()) {
            case QEvent::ActivationChange:
                // ActivationChange does not say which way the change went, so the widget's active
                // state at this moment decides.
                changed_(window_->isActiveWindow() ? Change::Activated : Change::Deactivated);
                break;
            case QEvent::Enter: changed_(Change::PointerEntered); break;
            case QEvent::Leave: changed_(Change::PointerLeft); break;
            default: break;
        }
    }
    // The base call returns false, so every event still reaches the widget.
    return QObject::eventFilter(watched, event);
}

}  // namespace korvane::app
