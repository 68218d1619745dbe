/*
 * Paints a device-picture key itself: a rounded fill in its colour, a cached frame, a centred
 * caption and an optional corner dot. event() turns the dynamic properties bkcolor and marked into
 * fields whenever they change, and drops the caption layout when the font or style changes.
 * paintEvent then draws from those fields. It rebuilds the frame pixmap only when the size, pen
 * colour, checked state or pixel ratio differ from those it was last drawn for, and lays out the
 * caption again only for a new text or width.
 */
#include "platform/qt/device_key_button.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "platform/qt/qt_text.h"
#include "ui/argb_text.h"

namespace korvane::qt {

DeviceKeyButton::DeviceKeyButton(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
}

bool DeviceKeyButton::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (name == "bkcolor") {
            // A colour that does not parse becomes 0, which paintEvent treats as no colour and
            // fills with the palette's button colour.
            colour_ = ui::parseArgb(toStdString(property("bkcolor").toString())).value_or(0);
        } else if (name == "marked") {
            // Any non-empty value marks the key; removing the property makes the value invalid,
            // its text empty, and so clears the mark.
            marked_ = !property("marked").toString().isEmpty();
        }
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        captionWidth_ = -1;  // laid out again with the new font
    }
    return QPushButton::event(event);
}

void DeviceKeyButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1.5 so that the 2.5-wide checked stroke, which is centred on the outline, stays
    // inside the widget (half of 2.5 is 1.25).
    const QRectF area = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor fill = colour_ != 0 ? QColor::fromRgba(colour_) : palette().color(QPalette::Button);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? fill : fill.darker(150));
    painter.drawRoundedRect(area, 3, 3);
    const bool checked = isChecked();
    const QColor pen = checked ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    const qreal ratio = devicePixelRatioF();
    // Every input that shapes the frame is compared with the one it was drawn for; any difference,
    // or no pixmap yet, redraws it.
    if (frame_.isNull() || frameSize_ != size() || framePen_ != pen.rgba() || frameChecked_ != checked ||
        frameRatio_ != ratio) {
        frameSize_ = size();
        framePen_ = pen.rgba();
        frameChecked_ = checked;
        frameRatio_ = ratio;
        // The pixmap is sized in device pixels: a 40x30 key at ratio 2 gets an 80x60 pixmap, which
        // setDevicePixelRatio then draws at 40x30 logical size.
        frame_ = QPixmap(size() * ratio);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::transparent);
        QPainter framePainter(&frame_);
        framePainter.setRenderHint(QPainter::Antialiasing);
        framePainter.setPen(QPen(pen, checked ? 2.5 : 1.0));
        framePainter.setBrush(Qt::NoBrush);
        framePainter.drawRoundedRect(area, 3, 3);
    }
    painter.drawPixmap(0, 0, frame_);
    if (!text().isEmpty()) {
        // Dark text on light keys, light text on dark ones; a caption longer than the key is
        // cut with an ellipsis rather than at both ends.
        const int width = static_cast<int>(area.width()) - 2;
        // The laid-out caption is reused while its text and width hold, so a repaint for a new
        // light colour skips eliding and layout.
        if (captionText_ != text() || captionWidth_ != width) {
            captionText_ = text();
            captionWidth_ = width;
            caption_.setText(painter.fontMetrics().elidedText(captionText_, Qt::ElideRight, width));
            caption_.setTextFormat(Qt::PlainText);
            caption_.prepare(QTransform(), painter.font());
        }
        // A fill whose lightness is above 128 of 255 counts as a light key.
        painter.setPen(fill.lightness() > 128 ? Qt::black : Qt::white);
        const QSizeF size = caption_.size();
        painter.drawStaticText(QPointF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2),
                               caption_);
    }
    // A key whose function was changed carries a dot in its corner.
    if (marked_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.drawEllipse(QPointF(area.right() - 3.0, area.top() + 3.0), 2.0, 2.0);
    }
}

}  // namespace korvane::qt
