// korvane-audio on the D-Bus session bus (libdbus-1): owns org.korvane.AudioRecord, serves
// Command and SetStyleColour on /org/korvane/AudioRecord, watches the attached window's unique
// name, and calls Spectrum/Colour on the window without waiting for replies. Driven by the
// program's poll loop through fd() and process().
#pragma once

#include <dbus/dbus.h>

#include <cstdint>
#include <functional>
#include <string>

#include "companion/audio_analysis.h"

namespace korvane::companion {

class AudioBusService {
  public:
    enum class OpenResult { Owner, NameTaken, NoBus };

    AudioBusService() = default;
    ~AudioBusService();
    AudioBusService(const AudioBusService&) = delete;
    AudioBusService& operator=(const AudioBusService&) = delete;

    // Connects to the session bus, registers the object and takes the name (no queueing:
    // NameTaken means another companion runs). `error` says why for NoBus.
    OpenResult open(std::string& error);

    int fd() const;
    bool wantsWrite() const;
    // Messages already read wait to be dispatched.
    bool dispatchPending() const;
    // Reads what arrived and dispatches it; false once the bus connection has ended.
    bool process();
    // Blocks until everything queued has been written.
    void flush();

    // Notices when `name` leaves the bus (onNameVanished). False when it has gone already.
    bool watchName(const std::string& name);
    void unwatchName(const std::string& name);

    // Spectrum and Colour to `window`. With `wait`, blocks until written (every frame
    // arrives); otherwise a frame is dropped while more than kMaxQueuedBytes wait to be sent,
    // so a window that stalls never gets stale frames in a burst. False when dropped.
    bool sendFrame(const std::string& window, const AudioFrame& frame, bool wait);
    static constexpr long kMaxQueuedBytes = 64 * 1024;

    // Command(i code, x value) from `sender`; returns false for an unknown code (answered
    // with an InvalidArgs error).
    std::function<bool(int code, std::int64_t value, const std::string& sender)> onCommand;
    std::function<void(int red, int green, int blue)> onStyleColour;
    std::function<void(const std::string& name)> onNameVanished;

  private:
    static DBusHandlerResult handleObject(DBusConnection* connection, DBusMessage* message,
                                          void* self);
    static DBusHandlerResult filter(DBusConnection* connection, DBusMessage* message, void* self);
    DBusHandlerResult handleObjectMessage(DBusMessage* message);
    void reply(DBusMessage* call);
    void replyError(DBusMessage* call, const char* name, const std::string& text);
    static std::string watchRule(const std::string& name);

    DBusConnection* connection_ = nullptr;
    bool disconnected_ = false;
};

}  // namespace korvane::companion
