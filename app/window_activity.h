#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Tells the main window when it becomes active or inactive, and when the pointer enters or
// leaves it: the window-active flag the devices read (1 active or hovered, 0 otherwise).
// Installed on the main window's widget only; the events are passed on untouched.
namespace korvane::app {

class WindowActivityFilter : public QObject {
  public:
    enum class Change { Activated, Deactivated, PointerEntered, PointerLeft };

    WindowActivityFilter(QWidget* window, std::function<void(Change)> changed, QObject* parent = nullptr);
    ~WindowActivityFilter() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
    std::function<void(Change)> changed_;
};

}  // namespace korvane::app
