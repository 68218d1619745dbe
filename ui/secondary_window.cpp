/*
 * Turns clicks on the minbtn, maxbtn or restorebtn caption buttons into the window's minimise,
 * maximise or restore. Any other notification returns false.
 */
#include "ui/secondary_window.h"

namespace korvane::ui {

bool routeCaptionButton(const Notification& n, SecondaryWindow& window) {
    if (!n.is(notify::kClick)) return false;
    if (n.from("minbtn")) {
        window.minimise();
    } else if (n.from("maxbtn")) {
        window.maximise();
    } else if (n.from("restorebtn")) {
        window.restore();
    } else {
        return false;
    }
    return true;
}

}  // namespace korvane::ui
