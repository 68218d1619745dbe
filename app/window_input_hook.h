#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <optional>

#include "platform/input/device_hook.h"
#include "ui/control.h"

// Capture from the program's own windows: the keys and mouse buttons Qt delivers to them while
// they have the focus. The only way to record on Wayland without access to the input devices;
// keys are told by their native scan code (X11 and Wayland key codes are the Linux code + 8).
//
// While capturing, and while another backend records (setGuard), keys typed into the window
// are kept from its controls: a Space must not press the focused button. Mouse clicks still
// reach the window, so the stop button works.
namespace korvane::app {

class WindowInputHook : public QObject, public input::DeviceHook {
  public:
    explicit WindowInputHook(QObject* parent = nullptr);
    ~WindowInputHook() override;

    input::HookStatus status() override;
    bool start(Sink sink) override;
    void stop() override;
    bool capturing() const override { return static_cast<bool>(sink_); }
    void setGuard(bool on);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void updateFilter();

    Sink sink_;
    bool guard_ = false;
    bool installed_ = false;
    QElapsedTimer clock_;
};

// Whether the pointer is on the control's widget: at `position` (desktop coordinates) when
// given, else where it is now.
bool pointerOnControl(const ui::Control& control, std::optional<input::Point> position);

}  // namespace korvane::app
