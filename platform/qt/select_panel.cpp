/*
 * Shows a skin background and lets a left-button drag select DeviceKeyButton children. Pressing
 * opens a rubber band at the press point, and moving stretches it. Releasing checks every visible,
 * enabled button the band touches, then sends kClickSelectEnd with the number of checked buttons.
 * The background pixmap is rebuilt only when the "bkimage" text or the panel size changes.
 */
#include "platform/qt/select_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include "platform/qt/device_key_button.h"
#include "platform/qt/notification_bridge.h"
#include "platform/qt/skin_style.h"
#include "ui/notification.h"

namespace korvane::qt {

SelectPanel::SelectPanel(QWidget* parent) : QWidget(parent) {}

void SelectPanel::paintEvent(QPaintEvent* /*event*/) {
    const QString text = property("bkimage").toString();
    if (text.isEmpty()) {
        return;
    }
    // The pixmap is rebuilt only for a new image text or a new size; otherwise the one from the
    // last paint is drawn again.
    if (text != drawingText_ || size() != drawingSize_) {
        drawingText_ = text;
        drawingSize_ = size();
        drawing_ = skinPixmap(this, text, size());
        const qreal ratio = devicePixelRatioF();
        // Raster images come back at their file size, so they are stretched here. For example, a
        // 100x50 PNG on a 200x100 panel at ratio 2 becomes 400x200 device pixels, drawn as
        // 200x100.
        if (!drawing_.isNull() && drawing_.deviceIndependentSize().toSize() != size()) {
            drawing_ = drawing_.scaled(size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            drawing_.setDevicePixelRatio(ratio);
        }
    }
    if (!drawing_.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, drawing_);
    }
}

QList<DeviceKeyButton*> SelectPanel::buttons() const {
    return findChildren<DeviceKeyButton*>();
}

QList<DeviceKeyButton*> SelectPanel::selectedButtons() const {
    QList<DeviceKeyButton*> out;
    for (DeviceKeyButton* b : buttons()) {
        if (b->isChecked()) {
            out.push_back(b);
        }
    }
    return out;
}

void SelectPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    origin_ = event->position().toPoint();
    // The band is made on the first drag as a child of the panel; later drags reuse it.
    if (band_ == nullptr) {
        band_ = new QRubberBand(QRubberBand::Rectangle, this);
        band_->setObjectName(QStringLiteral("qt_select_band"));  // not a control
    }
    band_->setGeometry(QRect(origin_, QSize()));
    band_->show();
}

void SelectPanel::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        band_->setGeometry(QRect(origin_, event->position().toPoint()).normalized());
    } else {
        QWidget::mouseMoveEvent(event);
    }
}

void SelectPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    band_->hide();
    // A rectangle with a corner on each point, so a plain click touches the button under it.
    const QRect area =
        QRect(origin_, event->position().toPoint()).normalized().adjusted(0, 0, 1, 1);
    // With Ctrl held, buttons outside the area keep their state; without it, they are unchecked.
    const bool add = (event->modifiers() & Qt::ControlModifier) != 0;
    int selected = 0;
    {
        SilentScope silent;
        for (DeviceKeyButton* b : buttons()) {
            if (!b->isVisibleTo(this) || !b->isEnabled()) {
                continue;
            }
            // The button's top-left corner is mapped into panel coordinates, so buttons nested
            // inside inner widgets are tested too.
            const QRect r(b->mapTo(this, QPoint(0, 0)), b->size());
            if (r.intersects(area)) {
                b->setChecked(true);
            } else if (!add) {
                b->setChecked(false);
            }
            // Counts every visible, enabled checked button, so with Ctrl, earlier selections
            // outside the area are counted as well.
            selected += b->isChecked() ? 1 : 0;
        }
    }
    emitNotification(this, ui::notify::kClickSelectEnd, selected);
}

}  // namespace korvane::qt
