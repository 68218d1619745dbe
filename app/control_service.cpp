/*
 * Offers one D-Bus method, Run, under a fixed object path and bus name, so the command-line client
 * can have this process run a command. start registers the object first and then claims the name,
 * withdrawing the object if the claim fails. stop, called from the destructor, releases both. Run
 * turns the Qt argument list into strings, hands it to the runner and copies the reply into the
 * out arguments. A missing runner or a thrown exception becomes a D-Bus error, or exit code 70 for
 * a direct call.
 */
#include "app/control_service.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>

#include <exception>

#include "platform/log/logger.h"

namespace korvane::app {
namespace {

// EX_SOFTWARE: the command could not be run at all.
constexpr int kInternalError = 70;

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace

ControlService::ControlService(Runner run, QObject* parent)
    : ControlService(std::move(run), QDBusConnection::sessionBus(), parent) {}

ControlService::ControlService(Runner run, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), run_(std::move(run)), bus_(bus) {}

ControlService::~ControlService() {
    stop();
}

bool ControlService::start() {
    // A second start on a running service does nothing and reports success.
    if (started_) {
        return true;
    }
    if (!bus_.isConnected()) {
        log::debug("no D-Bus session bus: korvanectl cannot hand commands to this window");
        return false;
    }
    QDBusConnectionInterface* daemon = bus_.interface();
    const QString name = latin1(ipc::kControlBusName);
    const QString path = latin1(ipc::kControlObjectPath);
    if (daemon == nullptr) {
        log::debug("control link: the session bus does not answer");
        return false;
    }
    // Also refuses a second service on this connection, which the bus would let own the
    // name twice.
    const QDBusReply<bool> owned = daemon->isServiceRegistered(name);
    // An invalid reply counts like a taken name: without a clear answer the service does not
    // start.
    if (!owned.isValid() || owned.value()) {
        log::debugf("control link: %s is taken (another window runs)", ipc::kControlBusName);
        return false;
    }
    // Only slots marked Q_SCRIPTABLE are exported, which limits the interface to Run.
    if (!bus_.registerObject(path, latin1(ipc::kControlInterface), this,
                             QDBusConnection::ExportScriptableSlots)) {
        log::debugf("control link: cannot register %s", ipc::kControlObjectPath);
        return false;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
        daemon->registerService(name, QDBusConnectionInterface::DontQueueService,
                                QDBusConnectionInterface::DontAllowReplacement);
    if (!taken.isValid() || taken.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus_.unregisterObject(path);
        log::debugf("control link: %s is taken (another window runs)", ipc::kControlBusName);
        return false;
    }
    started_ = true;
    return true;
}

void ControlService::stop() {
    if (!started_) {
        return;
    }
    // Cleared first, so a second call does nothing.
    started_ = false;
    // Reverse of start's order: the name goes first, then the object.
    bus_.unregisterService(latin1(ipc::kControlBusName));
    bus_.unregisterObject(latin1(ipc::kControlObjectPath));
}

void ControlService::Run(const QStringList& arguments, int& exitCode, QString& output,
                         QString& errors) {
    std::vector<std::string> command;
    command.reserve(static_cast<size_t>(arguments.size()));
    for (const QString& argument : arguments) {
        command.push_back(argument.toStdString());
    }
    QString failure;
    try {
        if (run_) {
            const ipc::Reply reply = run_(command);
            exitCode = reply.exitCode;
            output = QString::fromStdString(reply.output);
            errors = QString::fromStdString(reply.errors);
            // A reply returns at once; failure is set only by a missing runner or by an exception.
            return;
        }
        failure = QStringLiteral("this window cannot run commands");
    } catch (const std::exception& e) {
        failure =
            QStringLiteral("the command stopped with an error: ") + QString::fromUtf8(e.what());
    }
    // The client sees a failed call rather than a made-up exit code.
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::Failed, failure);
        return;
    }
    exitCode = kInternalError;
    output.clear();
    errors = failure + QLatin1Char('\n');
}

}  // namespace korvane::app
