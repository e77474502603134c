// The layout check over DataLoomcraft: the main window and every dialog.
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

namespace dbm {
namespace {

class Layout : public test::ControllerTest {
protected:
    forms::qt::QtDesktop desktop;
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
    w.sync();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_LAYOUT_FITS(w);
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
