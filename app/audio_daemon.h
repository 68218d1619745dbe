#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>

#include "app/music_link.h"
#include "platform/ipc/audio_daemon_interface.h"

// The sound-analysis companion seen from the window (docs/audio-companion.md): started when it
// does not run, told to send its frames to this window, given the colour gains and the style
// colour, and told that the window goes away. Its frames arrive on the window's object as
// org.korvane.AudioInput calls. Everything here runs on the window's thread; the watch thread
// only wakes it.
namespace korvane::app {

class AudioDaemon : public QObject, public MusicLink {
    Q_OBJECT

  public:
    struct Handlers {
        std::function<void(std::span<const std::uint32_t>)> spectrum;
        std::function<void(std::span<const std::uint32_t>)> colour;
        // The companion could not be started ("Record open failed!").
        std::function<void()> startFailed;
    };

    // `program`: the companion's executable.
    AudioDaemon(QDBusConnection bus, std::filesystem::path program, Handlers handlers, QObject* parent = nullptr);
    ~AudioDaemon() override;

    // Takes the frames on the window's object `host` (registered afterwards with its adaptors);
    // false without a bus.
    bool listen(QObject* host);
    // Whether the companion runs (its name has an owner).
    bool running() const;
    // Starts the companion detached; false (and startFailed) when it cannot be started.
    bool StartDaemon();
    void StartIfNeeded() override {
        if (!running()) StartDaemon();
    }
    // Finds the companion and, when it runs, attaches this window and starts it (codes 0, 3, 1).
    void ConnectDaemon() override;
    // Codes and values, only while the companion is known.
    void Send(int code, std::int64_t value) override;
    // The chosen style's levels (0-9), only while the companion is known.
    void SendStyleColour(int red, int green, int blue) override;
    // The window goes away: codes 2, 4 and 5 when the companion is found.
    void Close() override;
    bool known() const { return known_; }

    // Thread slot 1: every second, starts the companion when it no longer runs and connects to
    // it half a second later. `wake` runs a task on the window's thread and waits for it.
    void Watch(std::stop_token stop, const Wake& wake) override;

    void Spectrum(const QList<uint>& values);
    void Colour(const QList<uint>& values);

  private:
    // The companion's unique name on the bus, or empty when it does not run.
    QString owner_() const;

    QDBusConnection bus_;
    std::filesystem::path program_;
    Handlers handlers_;
    bool known_ = false;
    bool failureShown_ = false;
    int attachments_ = 0;
    // The companion instance this window attached itself to.
    QString attached_;
};

// org.korvane.AudioInput on the window's object: one object per path, so the frames come in
// through an adaptor of the window's own object.
class AudioInputAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.korvane.AudioInput")

  public:
    AudioInputAdaptor(QObject* host, AudioDaemon& daemon) : QDBusAbstractAdaptor(host), daemon_(daemon) {}

  public slots:
    Q_NOREPLY void Spectrum(const QList<uint>& values) { daemon_.Spectrum(values); }
    Q_NOREPLY void Colour(const QList<uint>& values) { daemon_.Colour(values); }

  private:
    AudioDaemon& daemon_;
};

}  // namespace korvane::app
