/*
 * Keeps a single running copy of the program through a local socket at a path built from the
 * window title. A new start calls notifyRunning first: when an instance answers within half a
 * second, it is sent the raise line and true comes back. Otherwise the new start calls listen,
 * takes the path, and from then on runs the raise callback for each client whose data begins with
 * "raise".
 */
#include "app/single_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

#include "app/app_paths.h"
#include "platform/ipc/instance_socket.h"
#include "platform/log/logger.h"

namespace korvane::app {
namespace {
constexpr char kRaise[] = "raise\n";
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath() {
    return QString::fromStdString(ipc::instanceSocketPath(kWindowTitle).string());
}

bool SingleInstance::notifyRunning() {
    QLocalSocket socket;
    socket.connectToServer(path_);
    // No connection within 500 ms counts as no running instance, which includes a leftover socket
    // file with no server behind it.
    if (!socket.waitForConnected(500)) {
        return false;
    }
    socket.write(kRaise);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> onRaiseRequest) {
    onRaise_ = std::move(onRaiseRequest);
    server_ = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket to the user who created it.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) {
        // Nobody answered on it, so it is a socket left behind by a crash.
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_)) {
            log::debugf("single instance: cannot listen on %s", path_.toStdString().c_str());
            return false;
        }
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
                // Each chunk read is checked on its own; an empty callback is never called.
                if (client->readAll().startsWith("raise") && onRaise_) {
                    onRaise_();
                }
            });
            // The client is freed on the next event-loop turn after it disconnects, which also
            // drops its readyRead connection.
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
}

}  // namespace korvane::app
