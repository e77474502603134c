// Quenby's windows through the Qt bridge, offscreen: pictures in <build>/pictures/quenby/.
#include "tools/download/app/windows.h"

#include "TempDir.h"

#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "platform/forms/test.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Falls back to the working directory when the variable is unset or empty. The folder is made on
// each call, and create_directories leaves an existing one alone, so callers can write a picture
// at once.
fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "quenby";
    fs::create_directories(dir);
    return dir;
}

// Members are built in declaration order: dir has to exist before programDir puts its path in the
// environment. TearDown runs before the members are destroyed, so the windows close while desktop
// is still there.
class Windows : public ::testing::Test {
protected:
    forms::qt::QtDesktop desktop;
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv programDir{"CORVANE_PROGRAM_DIR", dir.str()};
    void TearDown() override { forms::qt::closeWindows(); }
};

TEST_F(Windows, MainDialogForEachCommType) {
    const char* names[] = {"main-rs232.png", "main-serial-ir.png", "main-tcp.png"};
    // The number is both the comm type and the index of the picture name, so the two must stay in
    // the same order.
    for (int type = 0; type < 3; ++type) {
        quenby::MainFormDlg dlg;
        dlg.settings.commType = type;
        dlg.settings.programPath = "/home/user/programs/SCAN.TMX";
        dlg.settings.targetIp = "192.168.1.20";
        dlg.Show();
        const fs::path path = pictureDir() / names[type];
        ASSERT_TRUE(forms::qt::grabToPng(dlg, QString::fromStdString(path.string())));
        // Reading the PNG back shows that a decodable picture reached the disk.
        const QImage image(QString::fromStdString(path.string()));
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(forms::qt::windowFor(dlg)->windowTitle(), "Program download  (Ver. 1.22)");
        dlg.Hide();
    }
}

TEST_F(Windows, ProgressAndEraseDialogs) {
    quenby::ProgressDlg progress;
    progress.setPercent(42);
    progress.Show();
    EXPECT_TRUE(forms::qt::windowFor(progress)->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(forms::qt::grabToPng(progress, QString::fromStdString((pictureDir() / "progress.png").string())));
    progress.Hide();
    quenby::EraseDlg erase;
    erase.Show();
    ASSERT_TRUE(forms::qt::grabToPng(erase, QString::fromStdString((pictureDir() / "erase.png").string())));
    erase.Hide();
}

} // namespace
