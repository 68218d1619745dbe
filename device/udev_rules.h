#pragma once

#include <string>
#include <string_view>

// The udev rules that let the user at the seat open the supported devices' hidraw nodes,
// made from the supported-device table so that the two cannot drift apart.
namespace korvane::device {

// The rules file's name. udev turns the "uaccess" tag into an ACL for the seat's user in
// 73-seat-late.rules, so a rule tagging a node must come from a file sorting before it.
inline constexpr std::string_view kUdevRulesFileName = "70-korvane.rules";

// One rule per vendor and product id of the table, in table order, each tagging that
// device's hidraw nodes "uaccess"; comment lines name the devices.
std::string udevRules();

}  // namespace korvane::device
