#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QStaticText>

#include "ui/control.h"

// A key or light of a device picture: a checkable button that shows a colour
// (its "bkcolor", set through the control's background colour) and marks its
// selected state with a frame. Its background is painted here, not by a style
// sheet, so it can be repainted for every light frame cheaply: the colour and the
// mark are parsed when their properties change and the caption is laid out once
// per text and size, not on every frame.
namespace korvane::qt {

class DeviceKeyButton : public QPushButton {
    Q_OBJECT
    Q_CLASSINFO("korvaneOwnBackground", "true")

  public:
    explicit DeviceKeyButton(QWidget* parent = nullptr);

    ui::Argb colour() const { return colour_; }  // 0 when none

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    ui::Argb colour_ = 0;
    bool marked_ = false;
    // The frame (the stroked outline costs most of a paint) drawn once per size and state.
    QPixmap frame_;
    QSize frameSize_;
    QRgb framePen_ = 0;
    bool frameChecked_ = false;
    qreal frameRatio_ = 0;
    // The caption as last laid out, for the text and width it was made for.
    QStaticText caption_;
    QString captionText_;
    int captionWidth_ = -1;
};

}  // namespace korvane::qt
