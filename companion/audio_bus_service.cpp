/*
 * Connects the companion to the session bus through a private libdbus connection that the
 * program's own poll loop drives. open() connects, says Hello, installs the object handler and a
 * filter, and then asks for the name without queueing. Method calls reach handleObject, which
 * forwards to handleObjectMessage and then to the onCommand and onStyleColour callbacks. The
 * filter sees the local Disconnected signal and the NameOwnerChanged signals selected by the rules
 * that watchName adds. Callbacks run only inside process(), which must be called when fd() is
 * readable or dispatchPending() is true. Frames leave through sendFrame as one-way calls.
 */
#include "companion/audio_bus_service.h"

#include "platform/ipc/dbus_error.h"

#include "platform/ipc/audio_daemon_interface.h"
#include "platform/ipc/control_client.h"
#include "platform/ipc/window_interface.h"
#include "platform/log/logger.h"

namespace korvane::companion {
namespace {

// For `busctl introspect` and gdbus; the window needs none of it.
constexpr const char* kIntrospection = DBUS_INTROSPECT_1_0_XML_DOCTYPE_DECL_NODE
    "<node>\n"
    " <interface name=\"org.korvane.AudioRecord\">\n"
    "  <method name=\"Command\">\n"
    "   <arg name=\"code\" type=\"i\" direction=\"in\"/>\n"
    "   <arg name=\"value\" type=\"x\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <method name=\"SetStyleColour\">\n"
    "   <arg name=\"red\" type=\"i\" direction=\"in\"/>\n"
    "   <arg name=\"green\" type=\"i\" direction=\"in\"/>\n"
    "   <arg name=\"blue\" type=\"i\" direction=\"in\"/>\n"
    "  </method>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "  <method name=\"Introspect\">\n"
    "   <arg name=\"xml\" type=\"s\" direction=\"out\"/>\n"
    "  </method>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Peer\">\n"
    "  <method name=\"Ping\"/>\n"
    "  <method name=\"GetMachineId\">\n"
    "   <arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/>\n"
    "  </method>\n"
    " </interface>\n"
    "</node>\n";

using Error = ipc::DBusErrorHolder;

// Builds one method call carrying `count` uint32 values as a single array and queues it on the
// connection. Returns false if the message cannot be created, filled or queued. Once the call is
// created, it is unreferenced on every path.
bool sendArray(DBusConnection* connection, const std::string& window, const char* method,
               const std::uint32_t* values, int count) {
    DBusMessage* call = dbus_message_new_method_call(window.c_str(), ipc::kWindowObjectPath,
                                                     ipc::kAudioInputInterface, method);
    if (call == nullptr) {
        return false;
    }
    // The window is told not to answer, so frames at the frame rate produce no replies that would
    // have to be read back. With auto-start off, a call to a window that has left does not start
    // any service.
    dbus_message_set_no_reply(call, TRUE);
    dbus_message_set_auto_start(call, FALSE);
    // The pointer conversion compiles only because dbus_uint32_t and std::uint32_t are the same
    // type. libdbus wants the address of a pointer to the data.
    const dbus_uint32_t* data = values;
    const bool ok = dbus_message_append_args(call, DBUS_TYPE_ARRAY, DBUS_TYPE_UINT32, &data, count,
                                             DBUS_TYPE_INVALID) &&
                    dbus_connection_send(connection, call, nullptr);
    dbus_message_unref(call);
    return ok;
}

}  // namespace

// A private connection has to be closed before its last reference is dropped. A service whose
// open() never connected holds null and does nothing here.
AudioBusService::~AudioBusService() {
    if (connection_ != nullptr) {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
}

AudioBusService::OpenResult AudioBusService::open(std::string& error) {
    // Never the X11 auto-launch that libdbus's default lookup may try.
    const std::string address = ipc::sessionBusAddress();
    if (address.empty()) {
        error = "DBUS_SESSION_BUS_ADDRESS is not set and there is no $XDG_RUNTIME_DIR/bus";
        return OpenResult::NoBus;
    }
    Error failure;
    connection_ = dbus_connection_open_private(address.c_str(), failure.get());
    if (connection_ == nullptr) {
        error = failure.text();
        return OpenResult::NoBus;
    }
    // A lost bus shows up as process() returning false, instead of libdbus ending the whole
    // process.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    // A private connection is not registered automatically. Without this Hello it has no unique
    // name and cannot make bus calls.
    if (!dbus_bus_register(connection_, failure.get())) {
        error = failure.text();
        return OpenResult::NoBus;
    }

    // Only the message function is set. The object stays registered for as long as the connection
    // lives.
    static const DBusObjectPathVTable vtable = {
        nullptr, &AudioBusService::handleObject, nullptr, nullptr, nullptr, nullptr};
    // `this` is the user data of both the object handler and the filter. The service therefore
    // cannot be copied or moved, and its copy operations are deleted.
    if (!dbus_connection_try_register_object_path(connection_, ipc::kAudioDaemonObjectPath, &vtable,
                                                  this, failure.get()) ||
        !dbus_connection_add_filter(connection_, &AudioBusService::filter, this, nullptr)) {
        error = failure.text();
        return OpenResult::NoBus;
    }
    // With DO_NOT_QUEUE the request does not wait in line. If another process holds the name, the
    // reply is not PRIMARY_OWNER and open() returns NameTaken.
    const int owned = dbus_bus_request_name(connection_, ipc::kAudioDaemonBusName,
                                            DBUS_NAME_FLAG_DO_NOT_QUEUE, failure.get());
    if (failure.isSet()) {
        error = "cannot take the bus name " + std::string(ipc::kAudioDaemonBusName) + ": " +
                failure.text();
        return OpenResult::NoBus;
    }
    return owned == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER ? OpenResult::Owner
                                                          : OpenResult::NameTaken;
}

// libdbus leaves -1 when it cannot give a unix descriptor. poll ignores a negative descriptor.
int AudioBusService::fd() const {
    int fd = -1;
    dbus_connection_get_unix_fd(connection_, &fd);
    return fd;
}

// Drives POLLOUT in the loop. It is true while frames or replies are queued that the socket has
// not yet taken.
bool AudioBusService::wantsWrite() const {
    return dbus_connection_has_messages_to_send(connection_) != 0;
}

// One read can bring several messages. Messages already read will not wake poll again, so the loop
// checks this before it skips process().
bool AudioBusService::dispatchPending() const {
    return dbus_connection_get_dispatch_status(connection_) == DBUS_DISPATCH_DATA_REMAINS;
}

// A read_write with timeout 0 returns false once the connection has closed. The Disconnected
// message that follows is dispatched to filter, which sets the same flag.
bool AudioBusService::process() {
    // Non-blocking: reads what the socket holds and writes what it can take.
    if (!dbus_connection_read_write(connection_, 0)) {
        disconnected_ = true;
    }
    // Dispatches every message already read. handleObject and filter run synchronously for each
    // one, so the callbacks fire inside this loop.
    while (dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    return !disconnected_ && dbus_connection_get_is_connected(connection_);
}

void AudioBusService::flush() {
    dbus_connection_flush(connection_);
}

// Builds a rule of the form type='signal',sender='org.freedesktop.DBus',...,arg0='<name>' so that
// the bus delivers NameOwnerChanged only for this one name. Adding and removing a match need the
// identical string, so both go through this builder.
std::string AudioBusService::watchRule(const std::string& name) {
    return "type='signal',sender='" DBUS_SERVICE_DBUS "',path='" DBUS_PATH_DBUS
           "',interface='" DBUS_INTERFACE_DBUS "',member='NameOwnerChanged',arg0='" +
           name + "'";
}

bool AudioBusService::watchName(const std::string& name) {
    Error failure;
    // A failure to add the rule is only logged. The name's presence is still checked and returned.
    dbus_bus_add_match(connection_, watchRule(name).c_str(), failure.get());
    if (failure.isSet()) {
        log::debugf("korvane-audio: cannot watch %s: %s", name.c_str(), failure.text().c_str());
    }
    // Asked after the rule is in place, so a window that leaves in between is not missed.
    const bool present = dbus_bus_name_has_owner(connection_, name.c_str(), nullptr) != 0;
    // A rule for a name that has already gone would never fire. It is removed, and false tells the
    // caller to detach.
    if (!present) {
        unwatchName(name);
    }
    return present;
}

void AudioBusService::unwatchName(const std::string& name) {
    // Without an error the call does not wait for the bus's answer.
    dbus_bus_remove_match(connection_, watchRule(name).c_str(), nullptr);
}

bool AudioBusService::sendFrame(const std::string& window, const AudioFrame& frame, bool wait) {
    // When not waiting, the check comes before anything is built. With more than kMaxQueuedBytes
    // still unsent, the frame is dropped before either array is queued.
    if (!wait && dbus_connection_get_outgoing_size(connection_) > kMaxQueuedBytes) {
        return false;
    }
    // The spectrum goes before the colour. The && skips the colour call when the spectrum cannot
    // be queued.
    const bool sent = sendArray(connection_, window, ipc::kAudioSpectrumMethod,
                                frame.spectrum.data(), static_cast<int>(frame.spectrum.size())) &&
                      sendArray(connection_, window, ipc::kAudioColourMethod, frame.colour.data(),
                                static_cast<int>(frame.colour.size()));
    // Sending writes at once what the socket takes; the rest waits for POLLOUT (wantsWrite).
    if (wait) {
        dbus_connection_flush(connection_);
    }
    return sent;
}

// A static trampoline for libdbus. `self` is the pointer given at registration in open().
DBusHandlerResult AudioBusService::handleObject(DBusConnection*, DBusMessage* message, void* self) {
    return static_cast<AudioBusService*>(self)->handleObjectMessage(message);
}

// Returns HANDLED for each call it recognises, including malformed ones answered with an error.
// Any other message is left NOT_YET_HANDLED for libdbus to deal with.
DBusHandlerResult AudioBusService::handleObjectMessage(DBusMessage* message) {
    const char* interface = ipc::kAudioDaemonInterface;
    if (dbus_message_is_method_call(message, interface, ipc::kAudioCommandMethod)) {
        dbus_int32_t code = 0;
        dbus_int64_t value = 0;
        Error failure;
        if (!dbus_message_get_args(message, failure.get(), DBUS_TYPE_INT32, &code, DBUS_TYPE_INT64,
                                   &value, DBUS_TYPE_INVALID)) {
            replyError(message, DBUS_ERROR_INVALID_ARGS, "Command takes (i code, x value)");
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        const char* sender = dbus_message_get_sender(message);
        // With no onCommand installed, every code counts as unknown. A null sender becomes the
        // empty string, so the callback always receives a string.
        const bool known =
            onCommand ? onCommand(code, value, sender != nullptr ? sender : "") : false;
        if (known) {
            reply(message);
        } else {
            replyError(message, DBUS_ERROR_INVALID_ARGS,
                       "unknown command code " + std::to_string(code) + " (0 to 8)");
        }
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    // The three levels are passed on as received, with no range check here.
    if (dbus_message_is_method_call(message, interface, ipc::kAudioStyleColourMethod)) {
        dbus_int32_t red = 0;
        dbus_int32_t green = 0;
        dbus_int32_t blue = 0;
        Error failure;
        if (!dbus_message_get_args(message, failure.get(), DBUS_TYPE_INT32, &red, DBUS_TYPE_INT32,
                                   &green, DBUS_TYPE_INT32, &blue, DBUS_TYPE_INVALID)) {
            replyError(message, DBUS_ERROR_INVALID_ARGS,
                       "SetStyleColour takes (i red, i green, i blue)");
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (onStyleColour) {
            onStyleColour(red, green, blue);
        }
        // The reply goes out even when no callback is installed, so the caller sees success.
        reply(message);
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (dbus_message_is_method_call(message, DBUS_INTERFACE_INTROSPECTABLE, "Introspect")) {
        DBusMessage* answer = dbus_message_new_method_return(message);
        if (answer != nullptr) {
            const char* xml = kIntrospection;
            dbus_message_append_args(answer, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
            dbus_connection_send(connection_, answer, nullptr);
            dbus_message_unref(answer);
        }
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// Runs on incoming messages ahead of the object handler. Only Disconnected is consumed; everything
// else returns NOT_YET_HANDLED, so method calls still reach handleObject.
DBusHandlerResult AudioBusService::filter(DBusConnection*, DBusMessage* message, void* self) {
    auto* service = static_cast<AudioBusService*>(self);
    if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
        service->disconnected_ = true;
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    // Only NameOwnerChanged sent by the bus daemon itself counts, not a signal of that name from
    // any other sender.
    if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") &&
        dbus_message_has_sender(message, DBUS_SERVICE_DBUS)) {
        const char* name = nullptr;
        const char* oldOwner = nullptr;
        const char* newOwner = nullptr;
        // An empty new owner means the name has left the bus; a name that only changes hands is
        // ignored. The null error lets a malformed signal be skipped silently.
        if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                                  &oldOwner, DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) &&
            newOwner[0] == '\0' && service->onNameVanished) {
            service->onNameVanished(name);
        }
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// A caller that set no-reply is not waiting, so no return message is built for it.
void AudioBusService::reply(DBusMessage* call) {
    if (dbus_message_get_no_reply(call)) {
        return;
    }
    DBusMessage* answer = dbus_message_new_method_return(call);
    if (answer != nullptr) {
        dbus_connection_send(connection_, answer, nullptr);
        dbus_message_unref(answer);
    }
}

// Error replies follow the same rule: no message for a call flagged no-reply.
void AudioBusService::replyError(DBusMessage* call, const char* name, const std::string& text) {
    if (dbus_message_get_no_reply(call)) {
        return;
    }
    DBusMessage* answer = dbus_message_new_error(call, name, text.c_str());
    if (answer != nullptr) {
        dbus_connection_send(connection_, answer, nullptr);
        dbus_message_unref(answer);
    }
}

}  // namespace korvane::companion
