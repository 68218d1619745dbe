// The window-active flag from the window's own events: activation and the pointer.

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/window_activity.h"

namespace korvane::app {
namespace {

using Change = WindowActivityFilter::Change;

// Enter and leave go straight to the window, then a leave to an unrelated widget; the filter must
// report exactly the window's two changes, in order.
TEST(WindowActivityTest, PointerEnteringAndLeavingTheWindowAreReported) {
    QWidget window;
    QWidget other;
    std::vector<Change> changes;
    WindowActivityFilter filter(&window, [&](Change c) { changes.push_back(c); });
    const QPointF at(2, 2);
    QEnterEvent enter(at, at, at);
    QCoreApplication::sendEvent(&window, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    QCoreApplication::sendEvent(&other, &leave);  // another widget's events are not ours
    EXPECT_EQ(changes, (std::vector<Change>{Change::PointerEntered, Change::PointerLeft}));
}

// Activation comes from the windowing system, so the window is shown and the test waits for it
// instead of sending events.
TEST(WindowActivityTest, ActivationAndDeactivationAreReported) {
    QWidget window;
    QWidget other;
    std::vector<Change> changes;
    WindowActivityFilter filter(&window, [&](Change c) { changes.push_back(c); });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Showing may also bring pointer events; the activation is among the changes.
    auto has = [&](Change c) { return std::find(changes.begin(), changes.end(), c) != changes.end(); };
    EXPECT_TRUE(has(Change::Activated));
    EXPECT_FALSE(has(Change::Deactivated));
    // Cleared so only the changes caused by activating the other window are checked.
    changes.clear();
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(has(Change::Deactivated));
    EXPECT_FALSE(has(Change::Activated));
}

// The filter dies at the end of the block while the counter it captured is still alive, so a leave
// sent after must not count.
TEST(WindowActivityTest, NothingIsReportedOnceTheFilterIsGone) {
    QWidget window;
    int changes = 0;
    {
        WindowActivityFilter filter(&window, [&](Change) { ++changes; });
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace korvane::app
