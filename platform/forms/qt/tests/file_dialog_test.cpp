// The real open dialog with "file must exist": a missing name is refused and the dialog stays up
// until the user names a file that is there.
#include "fixture.h"

#include "TempDir.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <fstream>

namespace forms_qt_tests {
namespace {

using namespace forms;

TEST(FileDialogs, FileMustExistRefusesAMissingNameAndStaysOpen) {
    forms::qt::QtServices desktop;
    corvane::test::TempDir dir;
    std::ofstream(dir / "there.crv") << "x";
    CommonDialog cd;
    cd.Filter = "Projects (*.crv)|*.crv";
    cd.InitDir = dir.str();
    cd.Flags = CommonDialog::FileMustExist;

    bool warned = false, stayedOpen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // The refusal is a message box over the dialog; close it when it is up.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            warned = box != nullptr;
            if (box) box->close();
        });
        dlg->selectFile("missing.crv");
        static_cast<QDialog*>(dlg)->accept(); // checks the name as its Open button does
        stayedOpen = dlg->isVisible();
        dlg->selectFile("there.crv");
        static_cast<QDialog*>(dlg)->accept(); // checks the name as its Open button does
    });
    ASSERT_TRUE(cd.ShowOpen());
    EXPECT_TRUE(warned);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(cd.FileName, (dir / "there.crv").string());
}

} // namespace
} // namespace forms_qt_tests
