// The program's windows shown through the Qt bridge, offscreen: pictures of the properties
// dialog (narrow and wide) and of the server dialog, and the notice as a floating window.
#include "tools/wlanread/app/app.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "platform/forms/test.h"
#include "tools/wlanread/tests/test_app_support.h"

namespace {

namespace fs = std::filesystem;

// An unset and an empty variable both fall back to the current directory. create_directories
// accepts a directory that already exists, so each picture can call this again.
fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "ostrel";
    fs::create_directories(dir);
    return dir;
}

// Saves the form as a PNG and reads that file back, so a non-null result means the picture on disk
// can be decoded. A failed save is recorded without stopping the test; callers check isNull()
// themselves.
QImage grab(forms::Form& f, const std::string& name) {
    const fs::path path = pictureDir() / name;
    EXPECT_TRUE(forms::qt::grabToPng(f, QString::fromStdString(path.string()))) << path;
    return QImage(QString::fromStdString(path.string()));
}

class AppWindows : public ::testing::Test {
protected:
    forms::qt::QtDesktop desktop;
    // Runs before the fixture's members are destroyed, so windows close while the desktop still
    // exists, even when a failed ASSERT skips the test's own Hide().
    void TearDown() override { forms::qt::closeWindows(); }
};

TEST_F(AppWindows, PropertiesDialogNarrowAndWidePictures) {
    ostrel::PropertiesDlg dlg;
    dlg.settings = ostrel::defaults("/home/user/.config/corvane/ostrel");
    dlg.settings.fileName = "SCAN.TXT";
    // Copied after fileName is set, so the dialog starts with its settings equal to its reset
    // values.
    dlg.resetValues = dlg.settings;
    dlg.Show();
    const QImage narrow = grab(dlg, "properties-narrow.png");
    forms::test::click(dlg.cmdMore);
    const QImage wide = grab(dlg, "properties-wide.png");
    // A null image has width 0, so the width comparison below would mean nothing; stop here
    // instead.
    ASSERT_FALSE(narrow.isNull());
    ASSERT_FALSE(wide.isNull());
    // At 15 twips a pixel, the click must widen the window by 262 * 15 = 3930 twips.
    EXPECT_EQ(wide.width() - narrow.width(), forms::qt::twipsToPixels(262 * 15));
    // The window shows the model's texts.
    QWidget* w = forms::qt::windowFor(dlg);
    EXPECT_EQ(w->windowTitle(), "WLAN Reading (V1.00)");
    dlg.Hide();
}

TEST_F(AppWindows, ServerDialogPicture) {
    ostrel::ProgressDlg dlg;
    forms::centerOnScreen(dlg);
    dlg.Show();
    EXPECT_FALSE(grab(dlg, "server-dialog.png").isNull());
    dlg.lblStatus.setCaption(ostrel::receivedText(12));
    EXPECT_FALSE(grab(dlg, "server-dialog-received.png").isNull());
    dlg.Hide();
}

TEST_F(AppWindows, NoticeFloatsAboveTheMiddleOfTheScreenWithoutTakingTheFocus) {
    ostrel::NoticeWnd notice;
    notice.showCount(3);
    QWidget* w = forms::qt::windowFor(notice);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Measured with the desktop's own font, so the expected width follows the text instead of
    // being a fixed number.
    const int width = desktop.textWidth("Received : 3 record.") + 40;
    EXPECT_EQ(w->width(), forms::qt::twipsToPixels(width * 15));
    EXPECT_EQ(w->height(), forms::qt::twipsToPixels(40 * 15));
    EXPECT_FALSE(grab(notice, "notice.png").isNull());
    EXPECT_NE(QApplication::activeWindow(), w);
    notice.Hide();
}

} // namespace
