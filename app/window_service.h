#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <functional>

#include "platform/ipc/device_report.h"
#include "platform/ipc/window_interface.h"

// The window's own object on the session bus (docs/ipc.md), beside the control link:
//   org.korvane.Window at /org/korvane/Window
//     CheckFirmware(in u version)       another program tells the device's firmware version
//     GetDeviceReport(out ay report)    the 1024-byte device report
//     signal DeviceReport(ay report)    the same block, sent with every GetDeviceReport answer
namespace korvane::app {

class WindowService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.korvane.Window")

  public:
    struct Handlers {
        // Runs on this object's thread after the call has been answered: the check may ask
        // the user, and the caller must not wait for that.
        std::function<void(std::uint32_t version)> checkFirmware;
        std::function<ipc::DeviceReport()> deviceReport;
    };

    explicit WindowService(Handlers handlers, QObject* parent = nullptr);
    WindowService(Handlers handlers, const QDBusConnection& bus, QObject* parent = nullptr);
    ~WindowService() override;

    // Registers the object on the bus; false (logged) without a bus or when the path is
    // taken on this connection. The object is reached through the name the control link
    // owns on the same connection.
    bool start();
    bool started() const { return started_; }

  public slots:
    Q_SCRIPTABLE void CheckFirmware(uint version);
    Q_SCRIPTABLE void GetDeviceReport(QByteArray& report);

  signals:
    Q_SCRIPTABLE void DeviceReport(const QByteArray& report);

  private:
    Handlers handlers_;
    QDBusConnection bus_;
    bool started_ = false;
};

}  // namespace korvane::app
