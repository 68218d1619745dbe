// Every control the main window looks up, the desktop settings buttons among them, is in its
// skin file with a fitting kind.

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "tests/support/declared_controls.h"
#include "ui/required_controls.h"

namespace korvane::app {
namespace {

TEST(MainWindowSkin, EveryDeclaredControlIsThereWithAFittingKind) {
    ui::RequiredControls required;
    CMainWnd::declareControls(required);
    korvane::testing::expectDeclaredControlsInSkin(required);
}

}  // namespace
}  // namespace korvane::app
