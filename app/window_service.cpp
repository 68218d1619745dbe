/*
 * Exposes the window on a D-Bus connection and routes its two bus calls to the handlers given at
 * construction. start registers the object once, and the destructor unregisters it only when start
 * succeeded. CheckFirmware defers its handler to the event loop. GetDeviceReport answers at once
 * and emits the same bytes as a signal.
 */
#include "app/window_service.h"

#include <QMetaObject>

#include "platform/log/logger.h"

namespace korvane::app {

// Without a connection given, the session bus is used.
WindowService::WindowService(Handlers handlers, QObject* parent)
    : WindowService(std::move(handlers), QDBusConnection::sessionBus(), parent) {}

WindowService::WindowService(Handlers handlers, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers)), bus_(bus) {}

WindowService::~WindowService() {
    if (started_) {
        bus_.unregisterObject(QString::fromLatin1(ipc::kWindowObjectPath));
    }
}

// A second call after success does nothing and returns true.
bool WindowService::start() {
    if (started_) {
        return true;
    }
    if (!bus_.isConnected()) {
        log::debug("no D-Bus session bus: the firmware check and the device report are off");
        return false;
    }
    // Only the Q_SCRIPTABLE slots and signals, plus adaptors, become visible on the bus.
    if (!bus_.registerObject(QString::fromLatin1(ipc::kWindowObjectPath), QString::fromLatin1(ipc::kWindowInterface),
                             this,
                             QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals |
                                 QDBusConnection::ExportAdaptors)) {
        log::debugf("window object: cannot register %s", ipc::kWindowObjectPath);
        return false;
    }
    started_ = true;
    return true;
}

void WindowService::CheckFirmware(uint version) {
    log::debugf("firmware check asked: version %u", version);
    if (!handlers_.checkFirmware) {
        return;
    }
    // Queued: the reply goes out first, so the caller is not held by the question.
    QMetaObject::invokeMethod(
        this, [this, version] { handlers_.checkFirmware(static_cast<std::uint32_t>(version)); },
        Qt::QueuedConnection);
}

void WindowService::GetDeviceReport(QByteArray& report) {
    // With no handler set, a default-constructed report is sent.
    const ipc::DeviceReport block = handlers_.deviceReport ? handlers_.deviceReport() : ipc::DeviceReport{};
    // The block's bytes are copied as they are into the out argument that the bus returns.
    report = QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
    // Pushed as well, for listeners that do not ask themselves.
    emit DeviceReport(report);
}

}  // namespace korvane::app
