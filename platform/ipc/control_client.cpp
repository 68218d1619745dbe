#include "platform/ipc/control_client.h"

#include "platform/ipc/dbus_error.h"

#include <sys/stat.h>
#include <unistd.h>

#include <dbus/dbus.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace korvane::ipc {
namespace {

struct ConnectionCloser {
    void operator()(DBusConnection* connection) const {
        // A private connection must be closed before its last reference goes.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

using Error = DBusErrorHolder;

LinkStatus failWith(LinkStatus status, std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return status;
}

// Empty when every argument can travel as a D-Bus string; else the reason.
std::string unsendableArgument(const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.find('\0') != std::string::npos ||
            !dbus_validate_utf8(argument.c_str(), nullptr)) {
            return "argument " + std::to_string(i + 1) +
                   " is not UTF-8 text, so it cannot be sent to the window";
        }
    }
    return {};
}

// The method call, or nullptr when memory ran out.
Message runCall(const std::vector<std::string>& arguments) {
    Message call(dbus_message_new_method_call(kControlBusName, kControlObjectPath,
                                              kControlInterface, kControlRunMethod));
    if (!call) {
        return nullptr;
    }
    // A window that is not running is not to be started by the bus.
    dbus_message_set_auto_start(call.get(), FALSE);
    DBusMessageIter iter;
    DBusMessageIter array;
    dbus_message_iter_init_append(call.get(), &iter);
    if (!dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING,
                                          &array)) {
        return nullptr;
    }
    for (const std::string& argument : arguments) {
        const char* text = argument.c_str();
        if (!dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &text)) {
            dbus_message_iter_abandon_container(&iter, &array);
            return nullptr;
        }
    }
    if (!dbus_message_iter_close_container(&iter, &array)) {
        return nullptr;
    }
    return call;
}

}  // namespace

const char* toString(LinkStatus status) {
    switch (status) {
        case LinkStatus::NoBus:
            return "no session bus";
        case LinkStatus::NoWindow:
            return "no window";
        case LinkStatus::Answered:
            return "answered";
        case LinkStatus::Failed:
            return "failed";
    }
    return "unknown";
}

std::string sessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') {
        return address;
    }
    // Where libdbus itself looks next: a per-user bus in the runtime folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') {
        return {};
    }
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::getuid()) {
        return {};
    }
    // Escaped as a D-Bus address value: everything but a few safe bytes as %XX.
    std::string escaped;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : socket) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '/' ||
            byte == '.' || byte == '\\') {
            escaped.push_back(c);
        } else {
            escaped.push_back('%');
            escaped.push_back(kDigits[byte >> 4]);
            escaped.push_back(kDigits[byte & 0x0F]);
        }
    }
    return "unix:path=" + escaped;
}

LinkStatus callWindow(const std::vector<std::string>& arguments, Reply& reply,
                      std::chrono::milliseconds timeout, std::string* error) {
    const std::string address = sessionBusAddress();
    if (address.empty()) {
        return failWith(LinkStatus::NoBus, error,
                        "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
    }
    Error failure;
    Connection connection(dbus_connection_open_private(address.c_str(), failure.get()));
    if (!connection) {
        return failWith(LinkStatus::NoBus, error,
                        "cannot connect to the D-Bus session bus: " + failure.text());
    }
    dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
    if (!dbus_bus_register(connection.get(), failure.get())) {
        return failWith(LinkStatus::NoBus, error,
                        "cannot connect to the D-Bus session bus: " + failure.text());
    }

    const dbus_bool_t owned =
        dbus_bus_name_has_owner(connection.get(), kControlBusName, failure.get());
    if (failure.isSet()) {
        return failWith(LinkStatus::Failed, error,
                        "cannot ask the session bus for the window: " + failure.text());
    }
    if (!owned) {
        return failWith(LinkStatus::NoWindow, error,
                        std::string("no window is running (nobody owns ") + kControlBusName +
                            " on the session bus)");
    }
    if (std::string why = unsendableArgument(arguments); !why.empty()) {
        return failWith(LinkStatus::Failed, error, why);
    }
    Message call = runCall(arguments);
    if (!call) {
        return failWith(LinkStatus::Failed, error, "out of memory");
    }

    const auto milliseconds =
        std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, INT_MAX);
    Message answer(dbus_connection_send_with_reply_and_block(
        connection.get(), call.get(), static_cast<int>(milliseconds), failure.get()));
    if (!answer) {
        if (failure.is(DBUS_ERROR_SERVICE_UNKNOWN) || failure.is(DBUS_ERROR_NAME_HAS_NO_OWNER)) {
            // The window ended between the question and the call.
            return failWith(LinkStatus::NoWindow, error,
                            "the window ended before it could take the command");
        }
        if (failure.is(DBUS_ERROR_NO_REPLY)) {
            return failWith(
                LinkStatus::Failed, error,
                "the window did not answer within " + std::to_string(milliseconds) + " ms");
        }
        return failWith(LinkStatus::Failed, error,
                        "the window refused the command: " + failure.text());
    }

    dbus_int32_t exitCode = 0;
    const char* output = nullptr;
    const char* errors = nullptr;
    if (!dbus_message_has_signature(answer.get(), "iss") ||
        !dbus_message_get_args(answer.get(), failure.get(), DBUS_TYPE_INT32, &exitCode,
                               DBUS_TYPE_STRING, &output, DBUS_TYPE_STRING, &errors,
                               DBUS_TYPE_INVALID)) {
        return failWith(LinkStatus::Failed, error,
                        std::string("the window's answer is not (exit code, output, errors) but ") +
                            dbus_message_get_signature(answer.get()));
    }
    reply.exitCode = exitCode;
    reply.output = output;
    reply.errors = errors;
    return LinkStatus::Answered;
}

}  // namespace korvane::ipc
