#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "platform/ipc/control_interface.h"

// The window's side of the control link (docs/ipc.md): while the window runs, korvanectl
// hands it its command line over the D-Bus session bus instead of opening the devices
// itself; the window runs the command and answers with its exit code and texts. The
// client side, without Qt, is platform/ipc/control_client.h.
namespace korvane::app {

class ControlService : public QObject, protected QDBusContext {
    Q_OBJECT

  public:
    // Runs one command line (without the program's name) and gives its result.
    using Runner = std::function<ipc::Reply(const std::vector<std::string>& arguments)>;

    // On the session bus, or on `bus` (tests use a connection of their own).
    explicit ControlService(Runner run, QObject* parent = nullptr);
    ControlService(Runner run, const QDBusConnection& bus, QObject* parent = nullptr);
    // Gives up the name and the object.
    ~ControlService() override;

    // Registers the object ipc::kControlObjectPath with the interface ipc::kControlInterface
    // and takes the name ipc::kControlBusName. False, with nothing left registered and the
    // reason in the log, when there is no bus or the name has an owner already (another
    // window, or another service in this program): the program runs on without the link.
    bool start();
    bool started() const { return started_; }

  public slots:
    // D-Bus: Run(in as arguments, out i exitCode, out s output, out s errors). Runs on the
    // thread this object lives in (the main thread), one call at a time.
    Q_SCRIPTABLE void Run(const QStringList& arguments, int& exitCode, QString& output,
                          QString& errors);

  private:
    void stop();

    Runner run_;
    QDBusConnection bus_;
    bool started_ = false;
};

}  // namespace korvane::app
