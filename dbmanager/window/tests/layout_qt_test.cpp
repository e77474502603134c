// The layout check over DataLoomcraft, in the texts it ships with: the main window (with no
// template, with one open, and with a table and RF Reading on the work area's two pages) and
// every dialog.
#include "ControllerFixture.h"

#include "dbmanager/dialogs/preferences_dialogs.h"
#include "dbmanager/dialogs/rf_reading_dialog.h"
#include "dbmanager/dialogs/template_view.h"
#include "dbmanager/tables/data_link_dialog.h"
#include "dbmanager/tables/export_dialog.h"
#include "dbmanager/tables/map_lookup_dialog.h"
#include "dbmanager/tables/print_dialog.h"
#include "dbmanager/tables/record_dialogs.h"
#include "dbmanager/window/main_window.h"
#include "layout_check.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "platform/forms/test.h"

#include <QApplication>

#include <fstream>
#include <sstream>

namespace dbm {
namespace {

class Layout : public test::ControllerTest {
protected:
    forms::qt::QtDesktop desktop;
    void SetUp() override {
        ControllerTest::SetUp();
        std::ifstream in(DBM_RESOURCE_FILE, std::ios::binary);
        std::ostringstream texts;
        texts << in.rdbuf();
        ASSERT_FALSE(texts.str().empty()) << DBM_RESOURCE_FILE;
        startWithTexts(texts.str());
        fresh();
    }
    void TearDown() override {
        forms::qt::closeWindows();
        forms::resetInstances();
        ControllerTest::TearDown();
    }
};

TEST_F(Layout, MainWindow) {
    ASSERT_TRUE(layoutcheck::measuredAsShipped());
    ServerLink link([] { return test::fixedTime(); });
    link.setListenAddress("127.0.0.1");
    MainController main(link, dialogs);
    main.post = [](std::function<void()> f) { f(); };
    mdiMain w(main, nullptr);
    main.MDIForm_Load("");
    w.Show();
    auto settle = [&] {
        w.sync();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    settle();
    {
        SCOPED_TRACE("no template");
        EXPECT_LAYOUT_FITS(w);
    }
    // A template with a lookup and an RF Reading form: the Convert drop-down, then both pages.
    dialogs.onRFReading = [&](bool) {
        M().RFReading.Directory = userDir.str();
        M().RFReading.FileName = "out.txt";
    };
    ui->answerFile(writeTemplate("app.crw", {1}, true).string());
    main.mnuFileOpenATF_Click();
    ASSERT_TRUE(MainController::TemplateOpen());
    settle();
    {
        SCOPED_TRACE("template open");
        EXPECT_LAYOUT_FITS(w);
    }
    test::writeFile(user("Stock.txt"), "A1,5\r\nB2,6\r\n");
    ui->answerFile(user("Stock.txt").string());
    forms::test::chooseButtonMenu(w.tlbCmdBtn, "Convert", "ConvertDB1");
    settle();
    ASSERT_TRUE(w.work.sstRF.TabEnabled(0) && w.work.sstRF.TabEnabled(1));
    for (int page : {0, 1}) {
        SCOPED_TRACE("work area on page " + std::to_string(page));
        w.work.sstRF.userChooseTab(page);
        settle();
        EXPECT_LAYOUT_FITS(w);
    }
    w.Hide();
}

template <class T>
void shown() {
    T f;
    f.Show();
    QApplication::processEvents();
    EXPECT_LAYOUT_FITS(f);
    f.Hide();
}

TEST_F(Layout, EveryDialog) {
    ASSERT_TRUE(layoutcheck::measuredAsShipped());
    shown<frmPreferences>();
    shown<frmPassword>();
    {
        // Collapsed, the time-stamp settings lie beyond the right edge until the button widens it.
        frmRFReading f;
        f.Show();
        EXPECT_LAYOUT_FITS(f, {{"frmRFReading", "*", "outside", "time-stamp part of the collapsed dialog"}});
        forms::test::click(f.cmdTimeStamp);
        QApplication::processEvents();
        EXPECT_LAYOUT_FITS(f);
        f.Hide();
    }
    shown<frmAtfFileProperties>();
    shown<frmAtfFilePropertiesMore>();
    shown<frmAbout>();
    shown<frmDataLink>();
    shown<frmTextFieldProperties>();
    {
        // Lookups with a delimiter: the delimited layout, the padding list disabled.
        SCOPED_TRACE("delimited");
        M().Atf.AtfLookupCount = 1;
        M().Lookup[1].Delimiter = 44;
        shown<frmTextFieldProperties>();
    }
    shown<frmMapLookupFile>();
    shown<frmPrintAdoDB>();
    shown<frmAddAdoDB>();
    shown<frmEditAdoDB>();
    shown<frmDeleteAdoDB>();
    shown<frmFindAdoDB>();
    shown<frmSortAdoDB>();
    shown<frmClientProperties>();
    shown<frmWinsockProperties>();
    shown<frmProgress>();
}

} // namespace
} // namespace dbm
