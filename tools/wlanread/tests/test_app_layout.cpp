// The layout check over Ostrel's windows: the properties dialog narrow and wide, the server
// dialog and the notice.
#include "tools/wlanread/app/app.h"

#include <gtest/gtest.h>

#include "layout_check.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "platform/forms/test.h"

namespace {

class OstrelLayout : public ::testing::Test {
protected:
    forms::qt::QtDesktop desktop;
    void TearDown() override { forms::qt::closeWindows(); }
};

TEST_F(OstrelLayout, EveryWindow) {
    ASSERT_TRUE(layoutcheck::measuredAsShipped());
    ostrel::PropertiesDlg dlg;
    dlg.settings = ostrel::defaults("/home/user/.config/corvane/ostrel");
    dlg.settings.fileName = "SCAN.TXT";
    dlg.resetValues = dlg.settings;
    dlg.Show();
    // Narrow, the dialog keeps the file-format settings beyond its right edge until "More >>"
    // widens it.
    EXPECT_LAYOUT_FITS(dlg, {{"PropertiesDlg", "*", "outside", "hidden right part of the narrow dialog"}});
    forms::test::click(dlg.cmdMore);
    EXPECT_LAYOUT_FITS(dlg);
    dlg.Hide();

    ostrel::ProgressDlg server;
    server.Show();
    EXPECT_LAYOUT_FITS(server);
    server.lblStatus.setCaption(ostrel::receivedText(12));
    EXPECT_LAYOUT_FITS(server);
    server.Hide();

    ostrel::NoticeWnd notice;
    notice.showCount(123456);
    EXPECT_LAYOUT_FITS(notice);
    notice.Hide();
}

} // namespace
