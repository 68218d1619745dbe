#include "platform/qt/device_key_button.h"

#include <QPainter>
#include <QStyleOptionButton>

#include "platform/qt/qt_text.h"
#include "ui/argb_text.h"

namespace korvane::qt {

DeviceKeyButton::DeviceKeyButton(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
}

ui::Argb DeviceKeyButton::colour() const {
    return ui::parseArgb(toStdString(property("bkcolor").toString())).value_or(0);
}

void DeviceKeyButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const ui::Argb argb = colour();
    const QColor fill = argb != 0 ? QColor::fromRgba(argb) : palette().color(QPalette::Button);
    painter.setPen(
        QPen(isChecked() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid),
             isChecked() ? 2.5 : 1.0));
    painter.setBrush(isEnabled() ? fill : fill.darker(150));
    painter.drawRoundedRect(area, 3, 3);
    if (!text().isEmpty()) {
        // Dark text on light keys, light text on dark ones; a caption longer than the key is
        // cut with an ellipsis rather than at both ends.
        painter.setPen(fill.lightness() > 128 ? Qt::black : Qt::white);
        const QString shown =
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(area.width()) - 2);
        painter.drawText(area, Qt::AlignCenter, shown);
    }
    // A key whose function was changed carries a dot in its corner.
    if (!property("marked").toString().isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.drawEllipse(QPointF(area.right() - 3.0, area.top() + 3.0), 2.0, 2.0);
    }
}

}  // namespace korvane::qt
