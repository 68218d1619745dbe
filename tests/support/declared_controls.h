// The skin check of a page's declared controls: every control a page declares is in its skin
// file (read as the test rigs read it) with a kind that fits.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/support/mouse_rig.h"
#include "ui/required_controls.h"

namespace korvane::testing {

inline void expectDeclaredControlsInSkin(const ui::RequiredControls& required) {
    for (const std::string& file : required.skinFiles()) {
        SCOPED_TRACE(file);
        auto page = pageFromSkin(sourceRoot() / "skin" / file);
        std::map<std::string, ui::ControlKind> kinds;
        std::function<void(ui::Control*)> walk = [&](ui::Control* c) {
            kinds.emplace(c->name(), c->kind());
            for (ui::Control* child : c->children()) walk(child);
        };
        walk(page.get());
        for (const ui::RequiredControl& c : required.entries()) {
            if (c.skinFile != file) continue;
            const auto it = kinds.find(c.name);
            ASSERT_NE(it, kinds.end()) << c.name;
            EXPECT_TRUE(ui::kindFits(c.kind, it->second))
                << c.name << " is a " << ui::kindName(it->second);
        }
    }
}

}  // namespace korvane::testing
