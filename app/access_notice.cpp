/*
 * Folds the refused interface paths into a list of device nodes, each listed once in first-seen
 * order. It switches the "no device" panel's title and text between two language keys depending on
 * whether any node is refused, and builds the status line that names the nodes. active() and
 * statusText read only the list stored by the last update.
 */
#include "app/access_notice.h"

#include <algorithm>

#include "ui/control_lookup.h"
#include "ui/language.h"

namespace korvane::app {

bool AccessNotice::update(ui::Control* root, const ui::Language& language, const std::vector<std::string>& paths) {
    std::vector<std::string> nodes;
    for (const std::string& path : paths) {
        // Cuts at the first '#', so "/dev/hidraw3#0" and "/dev/hidraw3#1" both fold to
        // "/dev/hidraw3"; a path without '#' stays whole because find gives npos.
        std::string node = path.substr(0, path.find('#'));
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) {
            nodes.push_back(std::move(node));
        }
    }
    // Compared with the previous list before it is replaced, so a node that stays refused does not
    // count as new again.
    const bool added = std::any_of(nodes.begin(), nodes.end(), [this](const std::string& node) {
        return std::find(nodes_.begin(), nodes_.end(), node) == nodes_.end();
    });
    nodes_ = std::move(nodes);
    if (active()) {
        ui::setTextKey(root, "no_device_title", "no_device_access_title", language);
        ui::setTextKey(root, "no_device_text", "no_device_access_text", language);
    } else {
        ui::setTextKey(root, "no_device_title", "no_device_title", language);
        ui::setTextKey(root, "no_device_text", "no_device_text", language);
    }
    return added;
}

std::string AccessNotice::statusText(const ui::Language& language) const {
    std::string list;
    for (const std::string& node : nodes_) {
        list += (list.empty() ? "" : ", ") + node;
    }
    std::string text = language.text("status_no_permission");
    if (const auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, list);
    } else {
        text += " " + list;
    }
    return text;
}

}  // namespace korvane::app
