// Designer files read as MemoryControl trees, for tests that drive pages and panels by name.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/files/temp_folder.h"
#include "ui/argb_text.h"
#include "ui/memory_control.h"

namespace korvane::testing {

// The Designer file as a control tree: widgets keep their class (a checkable push button is an
// option), sliders their range and value, options their checked state and their button group
// (also the implicit group of auto-exclusive buttons), "bkcolor" its background colour,
// "userdata" its user data.
inline std::unique_ptr<ui::MemoryControl> pageFromSkin(const std::filesystem::path& file) {
    const std::string text = readText(file);
    static const std::regex tag(R"re(<widget\s+class="([^"]+)"\s+name="([^"]+)"\s*>|</widget>)re");
    std::unique_ptr<ui::MemoryControl> root;
    std::vector<ui::MemoryControl*> stack;
    auto property = [](const std::string& segment, const std::string& name,
                       const std::string& type) -> std::string {
        const std::regex re("name=\"" + name + "\"[^>]*>\\s*<" + type + ">([^<]*)</" + type + ">");
        std::smatch m;
        return std::regex_search(segment, m, re) ? m[1].str() : std::string();
    };
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1].length() == 0) {
            if (!stack.empty()) {
                stack.pop_back();
            }
            continue;
        }
        // Own properties stand between the opening tag and the next widget tag.
        const std::size_t from = static_cast<std::size_t>(m.position(0) + m.length(0));
        std::size_t to = text.find("<widget", from);
        to = std::min(to, text.find("</widget>", from));
        const std::string segment = text.substr(from, to - from);
        const std::string cls = m[1].str();
        ui::ControlKind kind = ui::kindForClassName(cls);
        if (cls == "QPushButton" && property(segment, "checkable", "bool") == "true") {
            kind = ui::ControlKind::Option;
        }
        auto control = std::make_unique<ui::MemoryControl>(cls, m[2].str(), kind);
        if (const std::string bk = property(segment, "bkcolor", "string"); !bk.empty()) {
            control->setBackgroundColour(ui::parseArgb(bk).value_or(0));
        }
        if (const std::string data = property(segment, "userdata", "string"); !data.empty()) {
            control->setUserData(data);
        }
        if (kind == ui::ControlKind::Slider) {
            const std::string lo = property(segment, "minimum", "number");
            const std::string hi = property(segment, "maximum", "number");
            control->setRange(lo.empty() ? 0 : std::stoi(lo), hi.empty() ? 99 : std::stoi(hi));
            const std::string v = property(segment, "value", "number");
            control->setValue(v.empty() ? 0 : std::stoi(v));
        }
        if (kind == ui::ControlKind::Option) {
            control->setSelected(property(segment, "checked", "bool") == "true", ui::Notify::No);
            std::smatch g;
            if (std::regex_search(
                    segment, g, std::regex(R"re(name="buttonGroup">\s*<string[^>]*>([^<]*)<)re"))) {
                control->setAttribute("group", g[1].str());
            } else if (property(segment, "autoExclusive", "bool") == "true" && !stack.empty()) {
                control->setAttribute("group", "auto:" + stack.back()->name());
            }
        }
        ui::MemoryControl* raw = control.get();
        if (stack.empty()) {
            root = std::move(control);
        } else {
            stack.back()->add(std::move(control));
        }
        stack.push_back(raw);
    }
    return root;
}

}  // namespace korvane::testing
