// A popup menu as pages ask for one: the items, and the command chosen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane::ui {

struct MenuItem {
    std::string command;  // what the page receives ("left_down", ...)
    std::string text;     // shown
};

// Shows a popup menu at the pointer and returns the chosen command, if any.
using PopupMenu = std::function<std::optional<std::string>(const std::vector<MenuItem>&)>;

}  // namespace korvane::ui
