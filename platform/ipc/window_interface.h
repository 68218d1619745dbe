// The window's own object on the D-Bus session bus (docs/ipc.md): the firmware check that
// another program asks for, and the device report for tools that want the list of device
// kinds this program knows. Names shared by the window's side (Qt) and any client; no Qt,
// no libdbus here.
#pragma once

namespace korvane::ipc {

// Reached through the well-known name of the control link (kControlBusName), which the
// window's connection owns while it runs.
inline constexpr const char* kWindowObjectPath = "/org/korvane/Window";
inline constexpr const char* kWindowInterface = "org.korvane.Window";
// CheckFirmware(in u version): answers at once; the check runs on the window afterwards.
inline constexpr const char* kCheckFirmwareMethod = "CheckFirmware";
// GetDeviceReport(out ay report): the 1024-byte device report (device_report.h).
inline constexpr const char* kGetDeviceReportMethod = "GetDeviceReport";
// signal DeviceReport(ay report): the same block, sent with every GetDeviceReport answer.
inline constexpr const char* kDeviceReportSignal = "DeviceReport";

}  // namespace korvane::ipc
