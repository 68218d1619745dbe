// A libdbus error that frees itself, shared by the programs that speak libdbus directly.
#pragma once

#include <dbus/dbus.h>

#include <string>

namespace korvane::ipc {

class DBusErrorHolder {
  public:
    DBusErrorHolder() { dbus_error_init(&error_); }
    ~DBusErrorHolder() { dbus_error_free(&error_); }
    DBusErrorHolder(const DBusErrorHolder&) = delete;
    DBusErrorHolder& operator=(const DBusErrorHolder&) = delete;

    DBusError* get() { return &error_; }
    bool isSet() const { return dbus_error_is_set(&error_) != 0; }
    bool is(const char* name) const { return dbus_error_has_name(&error_, name) != 0; }
    std::string text() const {
        if (!isSet()) {
            return "unknown error";
        }
        return std::string(error_.message != nullptr ? error_.message : error_.name);
    }

  private:
    DBusError error_;
};

}  // namespace korvane::ipc
