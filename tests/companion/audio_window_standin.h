// A stand-in for the window on the session bus: it registers /org/korvane/Window with the
// org.korvane.AudioInput interface, records every Spectrum and Colour call, and talks to the
// companion with replies kept in the same ordered log, so a test can tell which frames came
// before or after an answer. libdbus, no Qt.
#pragma once

#include <dbus/dbus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/companion/window_levels.h"

namespace korvane::companion::test {

struct WindowEvent {
    enum Kind { Spectrum, Colour, Reply, Error };
    Kind kind = Spectrum;
    std::uint32_t replySerial = 0;      // Reply, Error
    std::vector<std::uint32_t> values;  // Spectrum, Colour
    std::string error;                  // Error
};

class AudioWindowStandIn {
  public:
    // Connects to $DBUS_SESSION_BUS_ADDRESS; ok() tells whether it worked.
    AudioWindowStandIn();
    ~AudioWindowStandIn();
    AudioWindowStandIn(const AudioWindowStandIn&) = delete;
    AudioWindowStandIn& operator=(const AudioWindowStandIn&) = delete;

    bool ok() const { return connection_ != nullptr; }
    std::string uniqueName() const;
    // Leaves the bus (as a window that ends would).
    void close();

    // Waits (dispatching) until someone owns the companion's bus name. False on timeout.
    bool waitForCompanion(std::chrono::milliseconds timeout);
    bool companionRunning();

    // Calls and waits for the answer; the index of the answer in events(), or -1 (timeout).
    long command(int code, std::int64_t value);
    long styleColour(int red, int green, int blue);
    long ping();

    // Dispatches until `done` or the timeout; returns done().
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    const std::vector<WindowEvent>& events() const { return events_; }
    std::size_t count(WindowEvent::Kind kind, std::size_t from = 0, std::size_t to = SIZE_MAX) const;
    std::vector<std::vector<std::uint32_t>> spectra() const;
    std::vector<std::vector<std::uint32_t>> colours() const;

    static constexpr std::chrono::milliseconds kAnswerTimeout{20000};

  private:
    long call(DBusMessage* message);
    static DBusHandlerResult onObject(DBusConnection*, DBusMessage* message, void* self);
    static DBusHandlerResult onFilter(DBusConnection*, DBusMessage* message, void* self);

    DBusConnection* connection_ = nullptr;
    std::vector<WindowEvent> events_;
};

}  // namespace korvane::companion::test
