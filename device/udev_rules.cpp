/*
 * Builds the text of a udev rules file with one hidraw rule per distinct vendor/product pair in
 * the supported-device table, each tagging the nodes for seat-user access.
 */
#include "device/udev_rules.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "device/supported_device.h"

namespace korvane::device {

std::string udevRules() {
    std::string text =
        "# Korvane: the user logged in at the seat may open the hidraw nodes of the supported\n"
        "# devices; nobody else gets access. Made by \"korvanectl udev-rules\" from the program's\n"
        "# supported-device table. After installing, unplug the devices and plug them in again.\n";
    // Rows sharing the same ids would produce duplicate rules, so only the first row of each pair
    // is written, under its own kind's name.
    std::vector<std::pair<uint16_t, uint16_t>> done;
    for (const SupportedDevice& row : supportedDevices()) {
        const std::pair ids{row.vendorId, row.productId};
        bool seen = false;
        for (const auto& d : done) {
            seen = seen || d == ids;
        }
        if (seen) {
            continue;
        }
        done.push_back(ids);
        char rule[256];
        // The ids are written as four lowercase hex digits. snprintf truncates any rule longer
        // than 255 characters.
        std::snprintf(rule, sizeof rule,
                      "\n# %s\nSUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", "
                      "TAG+=\"uaccess\"\n",
                      toString(row.kind), row.vendorId, row.productId);
        text += rule;
    }
    return text;
}

}  // namespace korvane::device
