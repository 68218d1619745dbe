// A page's binding table: which notification of which control runs which handler. One table
// per page feeds both the routing and the declaration of the controls the page needs (the skin
// check of ui/required_controls.h), so a handler cannot exist for a control the skin lacks.
//
//   constexpr PageBinding<MousePage> kBindings[] = {
//       {ui::notify::kValueChanged, "DPI_slider_", 5, ui::ControlKind::Slider,
//        &MousePage::OnStageSliderReleased},
//       {ui::notify::kSelectChanged, "scrolls_page_check", 0, ui::ControlKind::Option,
//        &MousePage::OnPointerSetting},
//   };
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ui/control_kind.h"
#include "ui/control_name.h"
#include "ui/notification.h"
#include "ui/required_controls.h"

namespace korvane::pages {

template <typename Page>
struct PageBinding {
    std::string_view notification;  // "valuechanged", "selectchanged", ...
    // A control's name, or with `count` above 0 the prefix of an indexed family: the controls
    // name0 … name(count − 1).
    std::string_view name;
    int count = 0;
    ui::ControlKind kind = ui::ControlKind::Any;
    // Called with the family index, or -1 for a single control.
    void (Page::*handler)(int index) = nullptr;
    // Controls of other layouts of the same page class: routed when present, not required.
    bool optional = false;
};

// Runs the handler of the first binding that matches `n`; false when none does.
template <typename Page>
bool routeBindings(std::span<const PageBinding<Page>> bindings, Page& page,
                   const ui::Notification& n) {
    for (const PageBinding<Page>& b : bindings) {
        if (!n.is(b.notification)) {
            continue;
        }
        if (b.count == 0) {
            if (ui::namesEqual(n.senderName, b.name)) {
                return ui::take(n, [&] { (page.*b.handler)(-1); });
            }
            continue;
        }
        if (std::optional<int> i = ui::indexAfterPrefix(n.senderName, b.name);
            i && *i >= 0 && *i < b.count) {
            return ui::take(n, [&] { (page.*b.handler)(*i); });
        }
    }
    return false;
}

// Declares every required control of the table for `skinFile`.
template <typename Page>
void declareBindings(std::span<const PageBinding<Page>> bindings, std::string_view skinFile,
                     ui::RequiredControls& required) {
    for (const PageBinding<Page>& b : bindings) {
        if (b.optional) {
            continue;
        }
        if (b.count == 0) {
            required.require(skinFile, b.name, b.kind);
            continue;
        }
        for (int i = 0; i < b.count; ++i) {
            required.require(skinFile, std::string(b.name) + std::to_string(i), b.kind);
        }
    }
}

}  // namespace korvane::pages
