// The display scales a secondary window accepts from the main window.
#pragma once

namespace korvane::ui {

// `dpi` when it is one of 48, 72, 96, 120, 144, 168 or 192; otherwise 96, with the debug line
// "SET_WND DPI SET ERROR".
int ValidatedScale(int dpi);

}  // namespace korvane::ui
