#include "ui/skin_notifier.h"

namespace korvane::ui {

SkinObserver& SkinNotifier() {
    // Never destroyed: a window detaching in its destructor at exit still finds it.
    static SkinObserver* const notifier = new SkinObserver();
    return *notifier;
}

}  // namespace korvane::ui
