// The layout check over the configurator, both editions: the main window, every page of the
// settings sheet (the barcode page in each reader mode) and every dialog.
#include "emucfg/core/defaults.h"
#include "emucfg/ui/pages/barcode/advanced.h"
#include "emucfg/ui/pages/barcode/dialogs.h"
#include "emucfg/ui/pages/barcode/lengths.h"
#include "emucfg/ui/pages/barcode/lengths2d.h"
#include "emucfg/ui/pages/barcode/rfid.h"

#include <QApplication>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/downloaddialogs.h"
#include "emucfg/ui/hostdialog.h"
#include "emucfg/ui/mainwindow.h"
#include "emucfg/ui/pages/emulation.h"
#include "emucfg/ui/pages/grid.h"
#include "emucfg/ui/sheet.h"
#include "layout_check.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "platform/forms/test.h"

namespace {

// Members are built from top to bottom and destroyed in reverse, so the temporary directory exists
// before the environment variable points at it, and the state comes last. The bool parameter picks
// the edition: true is VT, false is TN5250.
class Layout : public testing::TestWithParam<bool> {
protected:
    forms::qt::QtDesktop desktop;
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv userDir{"CORVANE_USER_DIR", dir.str()};
    emucfg::ScopedState state{GetParam() ? emucfg::VtEdition() : emucfg::Tn5250Edition()};
    // This body runs before the members are destroyed, so windows are closed and form instances
    // reset while the desktop and the state still exist.
    ~Layout() override {
        forms::qt::closeWindows();
        forms::resetInstances();
    }
    // Processes events between showing and checking, so that pending layout work is done before
    // anything is measured, then hides the form so it is not still up when the next one is
    // measured.
    void shown(forms::Form& f) {
        f.Show();
        QApplication::processEvents();
        EXPECT_LAYOUT_FITS(f);
        f.Hide();
    }
};

TEST_P(Layout, MainWindowAndEverySheetPage) {
    ASSERT_TRUE(layoutcheck::measuredAsShipped());
    emucfg::ResetSettingsToDefaults(emucfg::State(), 1);
    emucfg::ui::MainWindow w;
    shown(w);
    const char* modes[] = {"1D", "2D", "long range"};
    for (int reader : {0, 1, 2}) {
        SCOPED_TRACE(modes[reader]);
        // Readers 0, 1 and 2 become the bit values 0, 1 and 4. They are written before the sheet
        // is built, and each pass builds a new sheet, so no page carries over widgets from the
        // previous mode.
        emucfg::State().byte(emucfg::Field::ReaderTypeBits) = std::uint8_t(reader == 1 ? 1 : reader == 2 ? 4 : 0);
        emucfg::ui::SettingsSheet sheet;
        sheet.Show();
        auto& tabs = sheet.get<forms::TabControl>("tab1");
        for (emucfg::ui::SheetPageId id : emucfg::ui::kSheetOrder) {
            SCOPED_TRACE(emucfg::ui::SheetPageName(id));
            // The page id's numeric value is the tab index; the position in kSheetOrder sets just
            // the order of visits.
            tabs.userChooseTab(static_cast<int>(id));
            QApplication::processEvents();
            EXPECT_LAYOUT_FITS(sheet);
        }
        sheet.Hide();
    }
}

TEST_P(Layout, EveryDialog) {
    ASSERT_TRUE(layoutcheck::measuredAsShipped());
    emucfg::ResetSettingsToDefaults(emucfg::State(), 3);
    for (const emucfg::ui::DialogSpec& spec : emucfg::ui::SymbologyDialogs()) {
        emucfg::ui::SymbologyDlg dlg(spec);
        shown(dlg);
    }
    for (const char* name : {"INDUSTRIAL25DLG", "INTERLEAVE25DLG", "MATRIX25DLG", "MSIDLG"}) {
        emucfg::ui::LengthDlg1D dlg(name);
        shown(dlg);
    }
    for (const emucfg::ui::LengthSpec2D& spec : emucfg::ui::LengthDialogs2D()) {
        emucfg::ui::LengthDlg2D dlg(spec);
        shown(dlg);
    }
    emucfg::ui::RfidDlg rfid;
    shown(rfid);
    emucfg::ui::AdvancedDlg advanced;
    shown(advanced);
    emucfg::ui::FUNCTIONKEYDLG key;
    shown(key);
    emucfg::ui::GridDlg grid;
    // Load, target and layout come before Show, so the check measures the grid with this layout in
    // place.
    forms::Load(grid);
    grid.setTarget(9, false);
    grid.SetGridLayout(emucfg::kGridChars);
    shown(grid);
    emucfg::ui::DownloadDlg download;
    shown(download);
    emucfg::ui::ProgressDlg progress;
    shown(progress);
    emucfg::ui::EraseDlg erase;
    shown(erase);
    for (bool withLog : {false, true}) {
        emucfg::ui::HostIpDialog host(withLog);
        shown(host);
    }
}

// The lambda supplies the last part of the test name, for example Both/Layout.EveryDialog/VT for
// true.
INSTANTIATE_TEST_SUITE_P(Both, Layout, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "VT" : "TN5250"; });

} // namespace
