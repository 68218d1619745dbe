/*
 * Manages the sound-analysis companion over the D-Bus session bus. It checks whether the
 * companion's bus name has an owner and starts it detached when not. It attaches to whichever
 * instance owns the name, then sends it numbered codes and the style colour. Frames coming back
 * reach Spectrum and Colour through the adaptor and go to the handlers as vectors. known_ gates
 * all sending, and attached_ holds the owner last attached to, so Watch, which repeats once a
 * second, notices a new instance.
 */
#include "app/audio_daemon.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/detached_process.h"
#include "platform/ipc/window_interface.h"
#include "platform/log/logger.h"

namespace korvane::app {
namespace {

std::vector<std::uint32_t> toVector(const QList<uint>& values) {
    return std::vector<std::uint32_t>(values.begin(), values.end());
}

// Waits `ms` unless a stop is asked for first; false when it was.
bool pause(std::stop_token stop, int ms) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    return !cv.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
}

}  // namespace

AudioDaemon::AudioDaemon(QDBusConnection bus, std::filesystem::path program, Handlers handlers, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), program_(std::move(program)), handlers_(std::move(handlers)) {}

AudioDaemon::~AudioDaemon() = default;

bool AudioDaemon::listen(QObject* host) {
    if (!bus_.isConnected()) {
        log::debug("no D-Bus session bus: music lighting is off");
        return false;
    }
    // The adaptor gets the host as its Qt parent and keeps a reference to this object rather than
    // a copy.
    new AudioInputAdaptor(host, *this);  // owned by the host
    return true;
}

bool AudioDaemon::running() const { return !owner_().isEmpty(); }

bool AudioDaemon::StartDaemon() {
    std::string error;
    // An empty program path is refused before any launch, and the log then says "not found"
    // instead of the launcher's error text.
    if (program_.empty() || !startDetached(LaunchCommand{program_, {}, {}}, &error)) {
        log::debugf("music: cannot start %s: %s", program_.c_str(), program_.empty() ? "not found" : error.c_str());
        // Said once: the watch keeps trying every second without asking the user each time.
        if (!failureShown_ && handlers_.startFailed) handlers_.startFailed();
        failureShown_ = true;
        return false;
    }
    // A successful start re-arms the notice, so the next failure is reported to the user again.
    failureShown_ = false;
    return true;
}

void AudioDaemon::ConnectDaemon() {
    // The owner is remembered so Watch can tell a restarted or different companion from the one
    // already attached; an empty owner leaves known_ false, and no code is sent.
    attached_ = owner_();
    known_ = !attached_.isEmpty();
    if (!known_) return;
    // Counts attachments in this process; the number is used only in the log.
    log::debugf("music: attached (%d)", ++attachments_);
    Send(ipc::audio_code::kAttach, 0);
    Send(ipc::audio_code::kReset, 0);
    Send(ipc::audio_code::kStart, 0);
}

void AudioDaemon::Send(int code, std::int64_t value) {
    if (!known_) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(ipc::kAudioDaemonBusName), QString::fromLatin1(ipc::kAudioDaemonObjectPath),
        QString::fromLatin1(ipc::kAudioDaemonInterface), QString::fromLatin1(ipc::kAudioCommandMethod));
    call << code << static_cast<qlonglong>(value);
    // The codes keep their order on the connection; no answer is awaited.
    call.setDelayedReply(false);
    bus_.call(call, QDBus::NoBlock);
}

void AudioDaemon::SendStyleColour(int red, int green, int blue) {
    if (!known_) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(ipc::kAudioDaemonBusName), QString::fromLatin1(ipc::kAudioDaemonObjectPath),
        QString::fromLatin1(ipc::kAudioDaemonInterface), QString::fromLatin1(ipc::kAudioStyleColourMethod));
    call << red << green << blue;
    // Bounded: a companion that hangs does not hold the window longer than this.
    bus_.call(call, QDBus::Block, 1500);
    log::debug("2222222222");
}

void AudioDaemon::Close() {
    // Asks the bus again instead of trusting known_, so the stop, detach and quit codes go out
    // whenever some instance owns the name; known_ is then cleared so nothing more is sent.
    known_ = running();
    Send(ipc::audio_code::kStop, 0);
    Send(ipc::audio_code::kDetach, 0);
    Send(ipc::audio_code::kQuit, 0);
    known_ = false;
}

void AudioDaemon::Watch(std::stop_token stop, const Wake& wake) {
    while (pause(stop, 1000)) {
        bool started = false;
        const bool ran = wake(
            [this, &started] {
                const QString owner = owner_();
                if (owner.isEmpty()) {
                    started = StartDaemon();
                } else if (owner != attached_) {
                    // Started by someone else, or again after it ended: attach to this one.
                    ConnectDaemon();
                }
            },
            stop);
        // wake returning false means the task did not run on the window's thread; the watch ends
        // then.
        if (!ran) break;
        // Only a start made by this window leads to the half-second wait and an attach; an
        // instance that was already running is attached inside the task above.
        if (!started) continue;
        if (!pause(stop, 500)) break;
        wake([this] { ConnectDaemon(); }, stop);
    }
    log::debug("AudioDaemonThreadPrc stop");
}

QString AudioDaemon::owner_() const {
    // Without a connection or a bus interface this gives an empty string, which running() reads as
    // "not running".
    const QDBusConnectionInterface* names = bus_.isConnected() ? bus_.interface() : nullptr;
    return names != nullptr ? names->serviceOwner(QString::fromLatin1(ipc::kAudioDaemonBusName)).value() : QString();
}

void AudioDaemon::Spectrum(const QList<uint>& values) {
    if (handlers_.spectrum) handlers_.spectrum(toVector(values));
}

void AudioDaemon::Colour(const QList<uint>& values) {
    if (handlers_.colour) handlers_.colour(toVector(values));
}

}  // namespace korvane::app
