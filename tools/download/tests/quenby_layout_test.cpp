// The layout check over Quenby's window, for each kind of link.
#include "tools/download/app/windows.h"

#include "TempDir.h"
#include "layout_check.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"

#include <gtest/gtest.h>

namespace {

// The comm type decides which boxes are shown, so each type gets a new dialog with its settings in
// place before Show. The window is hidden and closed before the next one is measured.
TEST(QuenbyLayout, MainDialogForEachCommType) {
    forms::qt::QtDesktop desktop;
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv programDir{"CORVANE_PROGRAM_DIR", dir.str()};
    // Stops the test before any window is measured if this condition does not hold.
    ASSERT_TRUE(layoutcheck::measuredAsShipped());
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        quenby::MainFormDlg dlg;
        dlg.settings.commType = type;
        dlg.settings.programPath = "/home/user/programs/SCAN.TMX";
        dlg.Show();
        EXPECT_LAYOUT_FITS(dlg);
        dlg.Hide();
        forms::qt::closeWindows();
    }
}

} // namespace
