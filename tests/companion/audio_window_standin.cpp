/*
 * Gives a test the window's side of the bus over one private libdbus connection. The constructor
 * connects and installs two handlers: onObject logs each Spectrum or Colour call to the window
 * path, and onFilter logs each method return or error with its reply serial. Both append to one
 * vector, events_, in arrival order, and that only happens while pumpUntil dispatches. call, and
 * so command, styleColour and ping, sends a message and then pumps until its answer is in the log.
 * The answer's index therefore splits the frames into those dispatched before it and those after.
 * count, spectra and colours only read that log.
 */
#include "tests/companion/audio_window_standin.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "platform/ipc/audio_daemon_interface.h"
#include "platform/ipc/window_interface.h"

namespace korvane::companion::test {
namespace {

// libdbus hands back a pointer into the message's own storage for a fixed-type array, so the
// values are copied out before the message is freed. A first argument of any other type yields an
// empty vector.
std::vector<std::uint32_t> arrayOf(DBusMessage* message) {
    dbus_uint32_t* values = nullptr;
    int count = 0;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_UINT32, &values, &count,
                               DBUS_TYPE_INVALID)) {
        return {};
    }
    return std::vector<std::uint32_t>(values, values + count);
}

}  // namespace

// The connection is private, so close() may close it as well as unref it. dbus_bus_register sends
// the Hello that gives the unique name, and on failure close() drops the half-made connection so
// ok() reports false. Exit-on-disconnect is turned off so that losing the bus does not end the
// test process. `this` is stored as user data in both handlers, which is one reason copying is
// deleted.
AudioWindowStandIn::AudioWindowStandIn() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr) {
        return;
    }
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address, &error);
    if (connection_ != nullptr && !dbus_bus_register(connection_, &error)) {
        close();
    }
    dbus_error_free(&error);
    if (connection_ == nullptr) {
        return;
    }
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    static const DBusObjectPathVTable vtable = {
        nullptr, &AudioWindowStandIn::onObject, nullptr, nullptr, nullptr, nullptr};
    dbus_connection_register_object_path(connection_, ipc::kWindowObjectPath, &vtable, this);
    dbus_connection_add_filter(connection_, &AudioWindowStandIn::onFilter, this, nullptr);
}

AudioWindowStandIn::~AudioWindowStandIn() {
    close();
}

// It closes before unref because a private connection must be closed explicitly. Nulling the
// pointer makes a second call, such as the one from the destructor, do nothing.
void AudioWindowStandIn::close() {
    if (connection_ != nullptr) {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
        connection_ = nullptr;
    }
}

std::string AudioWindowStandIn::uniqueName() const {
    const char* name = connection_ != nullptr ? dbus_bus_get_unique_name(connection_) : nullptr;
    return name != nullptr ? name : "";
}

// This is a blocking round trip to the bus daemon; any error in it counts as "not running".
bool AudioWindowStandIn::companionRunning() {
    return connection_ != nullptr &&
           dbus_bus_name_has_owner(connection_, ipc::kAudioDaemonBusName, nullptr);
}

// It polls every 10 ms until the deadline. Its result reflects only the last has-owner answer.
bool AudioWindowStandIn::waitForCompanion(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!companionRunning()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// This takes ownership of `message` and unrefs it once sent. Auto-start is off so the bus never
// launches a companion for the call. The log is searched from its end for the newest event whose
// reply serial matches. The result is -1 for a null message, no connection, a failed send, or no
// answer within kAnswerTimeout (20 s).
long AudioWindowStandIn::call(DBusMessage* message) {
    if (message == nullptr || connection_ == nullptr) {
        return -1;
    }
    dbus_uint32_t serial = 0;
    dbus_message_set_auto_start(message, FALSE);
    // Sent without a pending call, so the answer reaches the filter in order with the frames.
    const bool sent = dbus_connection_send(connection_, message, &serial);
    dbus_message_unref(message);
    if (!sent) {
        return -1;
    }
    long index = -1;
    pumpUntil(
        [&] {
            for (std::size_t i = events_.size(); i-- > 0;) {
                const WindowEvent& e = events_[i];
                if ((e.kind == WindowEvent::Reply || e.kind == WindowEvent::Error) &&
                    e.replySerial == serial) {
                    index = static_cast<long>(i);
                    return true;
                }
            }
            return false;
        },
        kAnswerTimeout);
    return index;
}

// The code goes as INT32 and the value as INT64, in that order, matching the companion's command
// method.
long AudioWindowStandIn::command(int code, std::int64_t value) {
    DBusMessage* m =
        dbus_message_new_method_call(ipc::kAudioDaemonBusName, ipc::kAudioDaemonObjectPath,
                                     ipc::kAudioDaemonInterface, ipc::kAudioCommandMethod);
    dbus_int32_t c = code;
    dbus_int64_t v = value;
    dbus_message_append_args(m, DBUS_TYPE_INT32, &c, DBUS_TYPE_INT64, &v, DBUS_TYPE_INVALID);
    return call(m);
}

long AudioWindowStandIn::styleColour(int red, int green, int blue) {
    DBusMessage* m =
        dbus_message_new_method_call(ipc::kAudioDaemonBusName, ipc::kAudioDaemonObjectPath,
                                     ipc::kAudioDaemonInterface, ipc::kAudioStyleColourMethod);
    dbus_int32_t r = red;
    dbus_int32_t g = green;
    dbus_int32_t b = blue;
    dbus_message_append_args(m, DBUS_TYPE_INT32, &r, DBUS_TYPE_INT32, &g, DBUS_TYPE_INT32, &b,
                             DBUS_TYPE_INVALID);
    return call(m);
}

// Ping uses the standard Peer interface. Its reply is queued behind anything the companion sent
// before answering, so tests use it as a barrier.
long AudioWindowStandIn::ping() {
    return call(dbus_message_new_method_call(ipc::kAudioDaemonBusName, ipc::kAudioDaemonObjectPath,
                                             DBUS_INTERFACE_PEER, "Ping"));
}

// When nothing is queued, it blocks in read_write for at most 50 ms and returns done() if the
// connection has dropped. Dispatch then goes one message at a time, checking `done` between
// messages, so later messages stay queued for the next pump. The deadline is checked only between
// rounds, so a `done` that is already true returns at once.
bool AudioWindowStandIn::pumpUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (connection_ == nullptr || std::chrono::steady_clock::now() > end) {
            return false;
        }
        if (dbus_connection_get_dispatch_status(connection_) != DBUS_DISPATCH_DATA_REMAINS &&
            !dbus_connection_read_write(connection_, 50)) {
            return done();
        }
        while (!done() && dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
        }
    }
    return true;
}

// The range is half-open, [from, to), and clipped to the log. Passing an answer's index as `from`
// counts only events that came after that answer.
std::size_t AudioWindowStandIn::count(WindowEvent::Kind kind, std::size_t from, std::size_t to) const {
    std::size_t n = 0;
    for (std::size_t i = from; i < events_.size() && i < to; ++i) {
        n += events_[i].kind == kind ? 1 : 0;
    }
    return n;
}

std::vector<std::vector<std::uint32_t>> AudioWindowStandIn::spectra() const {
    std::vector<std::vector<std::uint32_t>> out;
    for (const WindowEvent& e : events_) {
        if (e.kind == WindowEvent::Spectrum)
            out.push_back(e.values);
    }
    return out;
}

std::vector<std::vector<std::uint32_t>> AudioWindowStandIn::colours() const {
    std::vector<std::vector<std::uint32_t>> out;
    for (const WindowEvent& e : events_) {
        if (e.kind == WindowEvent::Colour)
            out.push_back(e.values);
    }
    return out;
}

// The match is on interface and method name together. No reply is sent, and any other call to the
// path is passed on unhandled.
DBusHandlerResult AudioWindowStandIn::onObject(DBusConnection*, DBusMessage* message, void* self) {
    auto* standIn = static_cast<AudioWindowStandIn*>(self);
    for (const auto& [method, kind] : {std::pair{ipc::kAudioSpectrumMethod, WindowEvent::Spectrum},
                                       std::pair{ipc::kAudioColourMethod, WindowEvent::Colour}}) {
        if (dbus_message_is_method_call(message, ipc::kAudioInputInterface, method)) {
            WindowEvent event;
            event.kind = kind;
            event.values = arrayOf(message);
            standIn->events_.push_back(std::move(event));
            return DBUS_HANDLER_RESULT_HANDLED;
        }
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// Filters run before the object-path handler. Method calls therefore fall through here as
// NOT_YET_HANDLED and reach onObject.
DBusHandlerResult AudioWindowStandIn::onFilter(DBusConnection*, DBusMessage* message, void* self) {
    auto* standIn = static_cast<AudioWindowStandIn*>(self);
    const int type = dbus_message_get_type(message);
    if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        WindowEvent event;
        event.kind = WindowEvent::Reply;
        event.replySerial = dbus_message_get_reply_serial(message);
        standIn->events_.push_back(std::move(event));
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (type == DBUS_MESSAGE_TYPE_ERROR) {
        WindowEvent event;
        event.kind = WindowEvent::Error;
        event.replySerial = dbus_message_get_reply_serial(message);
        const char* name = dbus_message_get_error_name(message);
        event.error = name != nullptr ? name : "";
        standIn->events_.push_back(std::move(event));
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

}  // namespace korvane::companion::test
