/*
 * Accepts a DPI only from seven fixed scales; any other value logs a debug line and becomes 96.
 */
#include "ui/display_scale.h"

#include <array>

#include "platform/log/logger.h"

namespace korvane::ui {

int ValidatedScale(int dpi) {
    static constexpr std::array<int, 7> kScales = {48, 72, 96, 120, 144, 168, 192};
    for (int s : kScales) {
        if (s == dpi) return dpi;
    }
    log::debug("SET_WND DPI SET ERROR");
    // For example, 100 matches none of the seven scales, so it yields 96.
    return 96;
}

}  // namespace korvane::ui
