// DataLoomcraft's windows through the Qt bridge, offscreen: pictures in <build>/pictures/dataloomcraft/
// of the main window with a table and with the RF Reading page and of frmWinsockProperties, and a
// user's path through the real window on the real terminal link.
#include "ControllerFixture.h"

#include "dbmanager/dialogs/rf_reading_dialog.h"
#include "dbmanager/tables/record_dialogs.h"
#include "dbmanager/tables/recordset.h"
#include "dbmanager/core/lines.h"
#include "platform/core/codepage.h"

#include "dbmanager/terminals/tests/LinkFixture.h"
#include "dbmanager/window/main_window.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "tests/peers/wireless_terminal.h"
#include "tests/support/QtMenus.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <numeric>
#include <thread>

namespace dbm {
namespace {

namespace fs = std::filesystem;

fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "dataloomcraft";
    fs::create_directories(dir);
    return dir;
}

void grab(forms::Form& f, const std::string& name) {
    const fs::path path = pictureDir() / name;
    // Toolbars rebuilt just now lay out their buttons on the next pass.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_TRUE(forms::qt::grabToPng(f, QString::fromStdString(path.string()))) << path;
    EXPECT_FALSE(QImage(QString::fromStdString(path.string())).isNull());
}

// The darkest pixel of a tab as the bar draws it (0 black, 765 white): its caption's ink.
int tabInk(QTabBar* bar, int tab) {
    const QImage img = bar->grab().toImage();
    const QRect r = bar->tabRect(tab) & img.rect();
    int darkest = 3 * 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            darkest = std::min(darkest, c.red() + c.green() + c.blue());
        }
    return darkest;
}

class QtWindows : public test::ControllerTest {
protected:
    forms::qt::QtDesktop desktop;
    std::unique_ptr<ServerLink> real;
    std::unique_ptr<MainController> main;
    std::unique_ptr<mdiMain> w;
    struct Slots : SlotsView {
        ServerLink* link = nullptr;
        int count() const override { return link->server().clientCount(); }
        bool connected(int s) const override { return link->server().slot(s).connected; }
        std::string address(int s) const override { return link->server().slot(s).address; }
        int port(int s) const override { return link->server().slot(s).port; }
        std::uint64_t changes() const override { return link->server().slotsChanged(); }
    } terminals;

    void TearDown() override {
        forms::qt::closeWindows();
        w.reset();
        main.reset();
        real.reset();
        forms::resetInstances();
        ControllerTest::TearDown();
    }
    void start() {
        real = std::make_unique<ServerLink>([] { return test::fixedTime(); });
        real->setListenAddress("127.0.0.1");
        terminals.link = real.get();
        main = std::make_unique<MainController>(*real, dialogs);
        main->post = [](std::function<void()> f) { f(); };
        w = std::make_unique<mdiMain>(*main, &terminals);
        main->MDIForm_Load("");
        w->Show();
        w->sync();
    }
    // The shown window with one lookup's table, converted from a text file: its quoted name ("" when
    // it did not come).
    QString showStockTable() {
        start();
        forms::qt::windowFor(*w)->show();
        ui->answerFile(writeTemplate("app.crw", {1}, false).string());
        forms::test::click(w->menu("mnuFileOpenATF"));
        test::writeFile(user("Stock.txt"), "A1,5\r\n");
        ui->answerFile(user("Stock.txt").string());
        forms::test::chooseButtonMenu(w->tlbCmdBtn, "Convert", "ConvertDB1");
        if (w->work.listDB.ListCount() != 1) return {};
        return CurrentDatabase().quote(w->work.listDB.List(0));
    }
    // Connect by the toolbar, the properties dialog answered with a free port and four terminals:
    // the port (0 when none was free).
    int connectTerminals() {
        const int port = test::freeLinkPort();
        if (port == 0) return 0;
        dialogs.onWinsock = [port] { M().Winsock = {static_cast<std::int16_t>(port), 4}; };
        forms::test::clickButton(w->tlbCmdBtn, "ConnectRF");
        return port;
    }
    // Polls the link until `done` holds (bounded).
    void pollUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 250 && !done(); ++i) {
            real->pollInto(*main);
            w->sync();
            real->server().waitFor(std::chrono::milliseconds(20));
        }
        w->sync();
    }
};

TEST_F(QtWindows, AUsersPathAndPictures) {
    start();
    grab(*w, "main-empty.png");
    // The "-" items of the menus are bare lines.
    const auto separators = corvane::test::menuSeparators(forms::qt::windowFor(*w));
    EXPECT_GT(separators.count, 0);
    for (const auto& fault : separators.faults) ADD_FAILURE() << fault;
    // File > Open template (scripted file dialog); the RF Reading set-up names the output file.
    dialogs.onRFReading = [&](bool) {
        M().RFReading.Directory = userDir.str();
        M().RFReading.FileName = "out.txt";
    };
    ui->answerFile(writeTemplate("app.crw", {1}, true).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    ASSERT_TRUE(MainController::TemplateOpen());
    // Convert lookup 1 from the toolbar's drop-down.
    test::writeFile(user("Stock.txt"), "A1,5\r\nB2,6\r\nC3,7\r\n");
    ui->answerFile(user("Stock.txt").string());
    forms::test::chooseButtonMenu(w->tlbCmdBtn, "Convert", "ConvertDB1");
    ASSERT_EQ(w->work.dgrdDB.Rows(), 3);
    auto* view = qobject_cast<QTableView*>(forms::qt::widgetFor(w->work.dgrdDB));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 3);

    // Connect (the properties first), then a terminal's query, add and RF Reading record.
    const int port = connectTerminals();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(w->tlbRFLink.Visible());
    EXPECT_EQ(w->tlbRFLink.Count(), 4);
    {
        peers::WirelessTerminal t;
        t.setSourceAddress("127.0.0.9");
        ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
        EXPECT_EQ(t.request("Q11B2"), "D11B2,6\r");
        EXPECT_EQ(t.request("U11B2,40"), "U11OK\r");
        pollUntil([&] { return w->tlbRFLink.Buttons(1).toolTip == "127.0.0.9"; });
        EXPECT_TRUE(w->tlbRFLink.Buttons(1).enabled);
        // The early refresh shows the new value in the grid.
        forms::test::advanceClock(500);
        QApplication::processEvents();
        EXPECT_EQ(w->work.dgrdDB.Text(1, 1), "40");
        grab(*w, "main-table.png");
        EXPECT_EQ(t.request("I42R-77"), "I42OK\r");
        pollUntil([&] { return w->work.txtRecord.Text().find("R-77") != std::string::npos; });
    }
    // The terminal went: its button shows the free slot again.
    pollUntil([&] { return !w->tlbRFLink.Buttons(1).enabled; });
    EXPECT_FALSE(w->tlbRFLink.Buttons(1).enabled);
    EXPECT_EQ(w->tlbRFLink.Buttons(1).toolTip, "");
    EXPECT_NE(w->work.txtRecord.Text().find("R-77"), std::string::npos);
    EXPECT_EQ(frmRFManager().page, 1);
    EXPECT_EQ(w->staRFLink.Panels(1).text, "I42R-77");
    grab(*w, "main-rfreading.png");

    forms::test::clickButton(w->tlbCmdBtn, "Exit");
    EXPECT_TRUE(main->ended);
    EXPECT_FALSE(w->Visible());
}

// The work area's tabs switch its pages by a click and by the arrow keys, a tab is enabled
// exactly when its page is (a disabled one drawn disabled, a click on it doing nothing), and no
// page title stands over a tab.
TEST_F(QtWindows, WorkAreaTabsSwitchPagesByMouseAndKeyboard) {
    start();
    QWidget* window = forms::qt::windowFor(*w);
    ASSERT_NE(window, nullptr);
    window->show();
    dialogs.onRFReading = [&](bool) {
        M().RFReading.Directory = userDir.str();
        M().RFReading.FileName = "out.txt";
    };
    ui->answerFile(writeTemplate("both.crw", {1}, true).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    ASSERT_TRUE(MainController::TemplateOpen());
    w->sync();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QWidget* tabs = forms::qt::widgetFor(w->work.sstRF);
    ASSERT_NE(tabs, nullptr);
    auto* bar = tabs->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 2);
    EXPECT_TRUE(bar->isTabEnabled(0));
    EXPECT_TRUE(bar->isTabEnabled(1));
    EXPECT_EQ(frmRFManager().page, 0);
    const int enabledInk = tabInk(bar, 1);
    EXPECT_LT(enabledInk, 3 * 100);

    // Every title shown lies below the row of tabs.
    auto titlesClearOfTheTabs = [&] {
        for (QLabel* l : tabs->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->isVisible()) {
                EXPECT_GE(l->geometry().top(), bar->geometry().bottom()) << l->text().toStdString();
                for (int i = 0; i < bar->count(); ++i)
                    EXPECT_FALSE(l->geometry().intersects(bar->tabRect(i).translated(bar->pos()))) << l->text().toStdString();
            }
    };
    titlesClearOfTheTabs();
    grab(*w, "work-area-database-tab.png");

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QApplication::processEvents();
    EXPECT_EQ(frmRFManager().page, 1);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_TRUE(w->work.txtRecord.hasFocus());
    EXPECT_FALSE(w->tmrRFManager.Enabled());
    titlesClearOfTheTabs();
    grab(*w, "work-area-rf-reading-tab.png");

    // The keyboard: the tab control takes the focus, the arrow moves to the other page.
    w->work.sstRF.SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), bar);
    QTest::keyClick(bar, Qt::Key_Left);
    QApplication::processEvents();
    EXPECT_EQ(frmRFManager().page, 0);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_TRUE(w->tmrRFManager.Enabled());

    // A template without an RF Reading form: its tab is off and a click on it does nothing.
    forms::test::click(w->menu("mnuFileClose"));
    ui->answerFile(writeTemplate("lookups.crw", {1}, false).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    ASSERT_TRUE(MainController::TemplateOpen());
    w->sync();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    bar = forms::qt::widgetFor(w->work.sstRF)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isTabEnabled(0));
    EXPECT_FALSE(bar->isTabEnabled(1));
    EXPECT_EQ(bar->currentIndex(), 0);
    // Drawn disabled: its caption is grey where an enabled tab's is black.
    EXPECT_LT(tabInk(bar, 0), 3 * 100);
    EXPECT_GT(tabInk(bar, 1), enabledInk + 3 * 60);
    grab(*w, "work-area-rf-reading-tab-disabled.png");
    const int page = frmRFManager().page;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QApplication::processEvents();
    EXPECT_EQ(frmRFManager().page, page);
    EXPECT_EQ(bar->currentIndex(), 0);
}

// The grid of the work area as the user drives it: a click on a row gives it the focus, then the
// keys move the current record (the recordset reads the rows it reaches, a page at a time) and the
// rows shown follow it; the scroll bar, shown when the rows do not all fit, has the first row shown
// as its value, the rows shown whole as its page step and the last first row as its maximum.
TEST_F(QtWindows, GridKeysMoveTheCurrentRecord) {
    const QString table = showStockTable();
    ASSERT_FALSE(table.isEmpty());
    auto* view = qobject_cast<QTableView*>(forms::qt::widgetFor(w->work.dgrdDB));
    ASSERT_NE(view, nullptr);
    QScrollBar* bar = view->verticalScrollBar();

    enum Key { Down, Up, PageDown, PageUp, CtrlHome, CtrlEnd };
    const std::vector<Key> keys{Down, Down, PageDown, PageDown, Up, PageUp, CtrlEnd, Down, PageUp, PageUp,
                                CtrlHome, Up, PageDown, CtrlEnd, CtrlHome};
    for (const long rows : {0L, 1L, 21L, 22L, 26L, 300L, 100000L}) {
        SCOPED_TRACE("rows " + std::to_string(rows));
        CurrentDatabase().exec("DELETE FROM " + table);
        CurrentDatabase().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO " +
                                   table + " SELECT printf('R%06d', i), i FROM n WHERE i <= ?",
                               {QVariant(static_cast<qlonglong>(rows)), QVariant(static_cast<qlonglong>(rows))});
        frmRFManager().RefreshDataBase();
        w->sync();
        QApplication::processEvents();
        Recordset* rs = frmRFManager().shown();
        ASSERT_NE(rs, nullptr);
        ASSERT_EQ(rs->recordCount(), rows);
        ASSERT_EQ(view->model()->rowCount(), rows);

        // The rows shown whole: the page.
        const int page = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
        ASSERT_GT(page, 1);
        const long lastTop = std::max(0L, rows - page);
        long current = -1, top = 0;
        auto check = [&](const std::string& step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(w->work.dgrdDB.Row(), current);
            EXPECT_EQ(rs->absolutePosition(), current + 1);
            if (current >= 0) {
                const QString code = QString::asprintf("R%06ld", current + 1);
                EXPECT_EQ(rs->value(0).toString(), code);
                EXPECT_EQ(view->currentIndex().row(), current);
                EXPECT_EQ(view->model()->index(static_cast<int>(current), 0).data().toString(), code);
            }
            EXPECT_EQ(view->rowAt(0), rows ? top : -1);
            EXPECT_EQ(bar->value(), top);
            if (rows > 0) EXPECT_EQ(bar->pageStep(), std::min<long>(page, rows));
            EXPECT_EQ(bar->maximum(), lastTop);
            EXPECT_EQ(bar->isVisible(), lastTop > 0);
        };

        // A click on the fourth row shown (the thumb at the top first); an empty table has none.
        bar->setValue(0);
        const QModelIndex fourth = view->model()->index(static_cast<int>(std::min(3L, rows - 1)), 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, fourth.isValid() ? view->visualRect(fourth).center() : QPoint(5, 5));
        QApplication::processEvents();
        EXPECT_TRUE(w->work.dgrdDB.hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), view);
        if (rows > 0) current = fourth.row();
        else current = -1;
        check("click");

        for (const Key k : keys) {
            static const std::map<Key, std::pair<Qt::Key, const char*>> qt{
                {Down, {Qt::Key_Down, "Down"}},         {Up, {Qt::Key_Up, "Up"}},
                {PageDown, {Qt::Key_PageDown, "Page Down"}}, {PageUp, {Qt::Key_PageUp, "Page Up"}},
                {CtrlHome, {Qt::Key_Home, "Ctrl+Home"}}, {CtrlEnd, {Qt::Key_End, "Ctrl+End"}}};
            const auto [key, name] = qt.at(k);
            const Qt::KeyboardModifiers mods = k == CtrlHome || k == CtrlEnd ? Qt::ControlModifier : Qt::NoModifier;
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : forms::qt::windowFor(*w), key, mods);
            QApplication::processEvents();
            if (rows > 0) {
                const long want = k == Down ? current + 1 : k == Up ? current - 1 : k == PageDown ? current + page
                                : k == PageUp ? current - page : k == CtrlHome ? 0 : rows - 1;
                current = std::clamp(want, 0L, rows - 1);
                // The rows shown move only as far as the current one needs to be seen.
                if (current < top) top = current;
                if (current >= top + page) top = current - page + 1;
            }
            check(name);
        }
    }
    grab(*w, "work-area-grid-keys.png");
}

// Find's Next and Previous show the record they found in the grid at once: the view's current row
// is the found record, in sight, before the dialog takes its next event; the message only when
// nothing is found, with the record left where it was.
TEST_F(QtWindows, FindShowsTheFoundRecordAtOnce) {
    const QString table = showStockTable();
    ASSERT_FALSE(table.isEmpty());
    // 301 rows; the second column holds 50 in rows 50, 150 and 250.
    CurrentDatabase().exec("DELETE FROM " + table);
    CurrentDatabase().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 301) INSERT INTO " +
                           table + " SELECT printf('A%04d', i), i % 100 FROM n");
    frmRFManager().RefreshDataBase();
    frmRFManager().shown()->setAbsolutePosition(301);
    w->sync();
    QApplication::processEvents();
    auto* view = qobject_cast<QTableView*>(forms::qt::widgetFor(w->work.dgrdDB));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->currentIndex().row(), 300);

    struct Step {
        bool next;
        long row; // 1-based, where the current record is after the click
        bool message;
    };
    const Step steps[] = {{false, 250, false}, {false, 150, false}, {true, 250, false}, {true, 250, true},
                          {false, 150, false}, {false, 50, false},  {false, 50, true},  {true, 150, false}};
    WindowDialogs real;
    real.tableShown = [this] { w->sync(); };
    bool ran = false;
    ui->onModal("frmFindAdoDB", [&](forms::Form& f) {
        ran = true;
        auto& field = f.get<forms::ComboBox>("cboField");
        ASSERT_GE(field.ListCount(), 2);
        field.setListIndex(1);
        forms::test::focus(f.get<forms::TextBox>("txtData"));
        forms::test::type(f, "50");
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.next ? "Next" : "Previous") + " to " + std::to_string(s.row));
            ui->messages.clear();
            forms::test::click(f.get<forms::CommandButton>(s.next ? "cmdNext" : "cmdPrevious"));
            // No event loop pass between the click and these checks.
            const QModelIndex cur = view->currentIndex();
            EXPECT_EQ(frmRFManager().shown()->absolutePosition(), s.row);
            EXPECT_EQ(w->work.dgrdDB.Row(), s.row - 1);
            EXPECT_EQ(cur.row(), s.row - 1);
            EXPECT_EQ(view->model()->index(static_cast<int>(s.row - 1), 0).data().toString(),
                      QString::asprintf("A%04ld", s.row));
            EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(cur))) << "the found row is out of sight";
            EXPECT_EQ(ui->messages.size(), s.message ? 1u : 0u);
            if (s.message && !ui->messages.empty())
                EXPECT_EQ(ui->messages.front().request.prompt, UiText(372));
        }
        forms::test::click(f.get<forms::CommandButton>("cmdCancel"));
    });
    real.recordDialog(RecordCommand::Find);
    EXPECT_TRUE(ran);
}

// A notice longer than the status bar shows cut at a word with the whole text in its tooltip,
// at every width of the window; Error.lst holds it whole. The link's panels keep their own tooltips.
TEST_F(QtWindows, ALongNoticeIsCutAtAWordAndWholeInTheTooltip) {
    start();
    QWidget* window = forms::qt::windowFor(*w);
    window->show();
    std::string description = "The terminal asked for a lookup table";
    while (description.size() < 600) description += " that this template does not have, so its request was refused";
    ReportAndGoOn("Requests", "sckConnect_DataArrival (7)", 5, description, ErrorOrigin::Notice);
    w->sync();
    QApplication::processEvents();
    auto* bar = window->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    const auto labels = bar->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 4);
    // The link's panels carry their own tooltips.
    for (int i = 0; i < 3; ++i) {
        const int ui = i == 2 ? 126 : 123 + i;
        EXPECT_FALSE(dbm::UiText(ui).empty());
        EXPECT_EQ(labels[i]->toolTip().toStdString(), dbm::UiText(ui)) << "panel " << i + 1;
    }
    QLabel* panel = labels.back();
    ASSERT_NE(w->noticeText.find(description), std::string::npos);
    const QString whole = QString::fromStdString(w->noticeText);
    const QString oneLine = whole.simplified();

    for (const int width : {12000, 10000}) {
        SCOPED_TRACE("width " + std::to_string(width));
        w->Move(0, 0, width, 8400);
        QApplication::processEvents();
        const QString shown = panel->text();
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        const QString kept = shown.chopped(1);
        EXPECT_GT(kept.size(), 20);
        EXPECT_TRUE(oneLine.startsWith(kept)) << kept.toStdString();
        EXPECT_EQ(oneLine.at(kept.size()), QLatin1Char(' ')) << kept.toStdString(); // the next word is left out whole
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->contentsRect().width());
        EXPECT_LT(panel->geometry().right(), bar->width());
        for (int i = 1; i < labels.size(); ++i) EXPECT_GT(labels[i]->x(), labels[i - 1]->geometry().right()) << i; // side by side
        EXPECT_EQ(panel->toolTip().simplified(), oneLine);
    }
    grab(*w, "main-long-notice.png");

    std::ifstream log(G().paths.ErrorLstPath, std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find(description), std::string::npos);

    // A notice that fits shows whole, without a tooltip.
    Notices().post({"T428", "short"});
    w->sync();
    QApplication::processEvents();
    EXPECT_EQ(panel->text(), QString::fromStdString(w->noticeText));
    EXPECT_TRUE(panel->toolTip().isEmpty());
}

// Another program drops the column the shown table is sorted by: at the next tick the grid shows
// every row, in the table's order, and the status bar says in full which column is gone; once the
// column is back, the rows are sorted by it again.
TEST_F(QtWindows, ASortColumnDroppedByAnotherProgramLeavesEveryRowShown) {
    const QString table = showStockTable();
    ASSERT_FALSE(table.isEmpty());
    w->Move(0, 0, 12000, 8400);
    // 301 rows; the lookup's sort puts the largest quantity first.
    CurrentDatabase().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) INSERT INTO " +
                           table + " SELECT printf('R%03d', i), i * 10 FROM n");
    M().Lookup[1].SortOrder = {"Qty", true};
    auto& work = frmRFManager();
    work.dropShown();
    work.selectRow(0);
    w->sync();
    QApplication::processEvents();
    auto* view = qobject_cast<QTableView*>(forms::qt::widgetFor(w->work.dgrdDB));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 301);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "R300");

    Database program;
    ASSERT_TRUE(program.open(M().Atf.ConnectionString));
    program.exec("ALTER TABLE " + table + " DROP COLUMN \"Qty\"");
    Notices().take();
    main->tmrRFManager_Timer();
    w->sync();
    QApplication::processEvents();
    ASSERT_EQ(view->model()->rowCount(), 301);
    ASSERT_EQ(view->model()->columnCount(), 1);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "A1");
    EXPECT_EQ(view->model()->index(300, 0).data().toString(), "R300");
    auto* bar = forms::qt::windowFor(*w)->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    QLabel* panel = bar->findChildren<QLabel*>().back();
    const std::string told = "Stock: no column Qty; rows shown unsorted";
    EXPECT_NE(w->noticeText.find(told), std::string::npos) << w->noticeText;
    EXPECT_EQ(panel->text().toStdString(), w->noticeText);   // whole, not cut
    EXPECT_NE(ReadWholeFile(G().paths.ErrorLstPath).value_or("").find("no column Qty; rows shown unsorted"), std::string::npos);
    grab(*w, "main-sort-column-gone.png");

    // The column back, with values of its own: sorted by it again.
    program.exec("ALTER TABLE " + table + " ADD COLUMN \"Qty\" INTEGER");
    program.exec("UPDATE " + table + " SET \"Qty\" = 1 WHERE \"Code\" = 'R007'");
    main->tmrRFManager_Timer();
    w->sync();
    QApplication::processEvents();
    ASSERT_EQ(view->model()->rowCount(), 301);
    EXPECT_EQ(view->model()->columnCount(), 2);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "R007");
    EXPECT_EQ(w->noticeText.find("no column"), std::string::npos) << w->noticeText;
}

// Text beyond ASCII shows as it is stored, in a cp1252 and a cp932 session: field names from the
// template (the grid's headings), a key from the lookup text that Convert imports, a key a terminal
// adds over the link, a key typed in the Edit dialog and an RF Reading record. What Qt shows (the
// grid's cells and headings, the table list, the RF Reading box, the Receive panel, the Edit
// dialog) is what the database and the line hold.
struct StoredTextCase {
    const char* codePage;
    const char* language;
    std::string table;                  // the lookup text's name
    std::array<std::string, 2> fields;  // the template's field names
    std::string imported, fromTerminal, typed, reading;
};

class StoredText : public QtWindows, public ::testing::WithParamInterface<StoredTextCase> {};

TEST_P(StoredText, ShowsAsStored) {
    const auto& c = GetParam();
    using platform::codepage::fromUtf8;
    platform::codepage::setCurrent(c.codePage);
    G().SystemLanguage = c.language;
    start();
    dialogs.onRFReading = [&](bool) {
        M().RFReading.Directory = userDir.str();
        M().RFReading.FileName = "out.txt";
    };
    ui->answerFile(writeTemplate("app.crw", {1}, true, {fromUtf8(c.fields[0]), fromUtf8(c.fields[1])}, {12, 6}).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    ASSERT_TRUE(MainController::TemplateOpen());
    const auto lookupText = userDir / std::filesystem::path(c.table + ".txt");
    test::writeFile(lookupText, fromUtf8(c.imported) + ",1\r\nE1,2\r\n");
    ui->answerFile(lookupText.string());
    forms::test::chooseButtonMenu(w->tlbCmdBtn, "Convert", "ConvertDB1");
    ASSERT_EQ(w->work.dgrdDB.Rows(), 2);

    const int port = connectTerminals();
    ASSERT_NE(port, 0);
    {
        peers::WirelessTerminal t;
        ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
        EXPECT_EQ(t.request("I11" + fromUtf8(c.fromTerminal) + ",3"), "I11OK\r");
        EXPECT_EQ(t.request("I42" + fromUtf8(c.reading)), "I42OK\r");
        pollUntil([&] { return w->work.txtRecord.Text().find(c.reading) != std::string::npos; });
    }
    QApplication::processEvents();
    QWidget* window = forms::qt::windowFor(*w);
    QWidget* boxWidget = forms::qt::widgetFor(w->work.txtRecord);
    ASSERT_NE(boxWidget, nullptr);
    auto* box = qobject_cast<QPlainTextEdit*>(boxWidget);
    ASSERT_NE(box, nullptr) << boxWidget->metaObject()->className();
    EXPECT_TRUE(box->toPlainText().startsWith(QString::fromStdString(c.reading))) << box->toPlainText().toStdString();
    EXPECT_FALSE(box->toPlainText().contains(QChar(0xFFFD)));
    auto* bar = window->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    const auto panels = bar->findChildren<QLabel*>();
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels[0]->text().toStdString(), "I42" + c.reading);

    // The Edit dialog shows the terminal's key, then takes the typed one in place of E1.
    frmRFManager().page = 0;
    Recordset* rs = frmRFManager().shown();
    ASSERT_NE(rs, nullptr);
    rs->requery();
    auto editRow = [&](long position, const std::function<void(frmEditAdoDB&)>& script) {
        rs->setAbsolutePosition(position);
        w->sync();
        bool shown = false;
        ui->onModal("frmEditAdoDB", [&](forms::Form& f) {
            shown = true;
            forms::qt::windowFor(f)->show();
            QApplication::processEvents();
            script(static_cast<frmEditAdoDB&>(f));
        });
        ShowRecordDialog(RecordCommand::Edit);
        EXPECT_TRUE(shown);
    };
    editRow(3, [&](frmEditAdoDB& f) {
        auto* edit = qobject_cast<QLineEdit*>(forms::qt::widgetFor(f.txtField(0)));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text().toStdString(), c.fromTerminal);
        forms::test::click(f.cmdCancel);
    });
    editRow(2, [&](frmEditAdoDB& f) {
        forms::test::focus(f.txtField(0));
        f.txtField(0).userSetText("");
        forms::test::type(f, c.typed);
        forms::test::click(f.cmdUpdate);
    });
    EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().request.prompt;
    frmRFManager().RefreshDataBase();
    w->sync();
    QApplication::processEvents();

    // What the database holds, and what the grid shows.
    std::vector<std::string> stored;
    QSqlQuery q = CurrentDatabase().exec("SELECT * FROM " + CurrentDatabase().quote(M().Lookup[1].TableName) + " ORDER BY rowid");
    while (q.next()) stored.push_back(q.value(0).toString().toStdString());
    EXPECT_EQ(stored, (std::vector<std::string>{c.imported, c.typed, c.fromTerminal}));
    auto* view = qobject_cast<QTableView*>(forms::qt::widgetFor(w->work.dgrdDB));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(view->model()->index(r, 0).data().toString().toStdString(), stored[static_cast<std::size_t>(r)]);
    for (int col = 0; col < 2; ++col)
        EXPECT_EQ(view->model()->headerData(col, Qt::Horizontal).toString().toStdString(), c.fields[static_cast<std::size_t>(col)]);
    auto* list = qobject_cast<QListWidget*>(forms::qt::widgetFor(w->work.listDB));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), c.table);
    grab(*w, std::string("stored-text-") + c.codePage + ".png");
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, StoredText,
    ::testing::Values(StoredTextCase{"cp1252", "English", "Mesures", {"R\u00E9f\u00E9rence", "Qt\u00E9"},
                                     "25\u00B0C", "X\u00C9\u20AC\u00FC:", "a:(\u20AC\u00DC_",
                                     "\u00E0\u00E7\u00E9\u20AC\u00FC"},
                      StoredTextCase{"cp932", "Japanese", "\u5728\u5EAB\u8868", {"\u54C1\u540D", "\u6570\u91CF"},
                                     "\u8868\u30BD", "\u65E5\u672C\u8A9E", "\uFF71\uFF72\u6F22\u5B57",
                                     "\u53D7\u4FE1\u8868\u30BD"}),
    [](const auto& info) { return std::string(info.param.codePage); });

// RF Reading into a folder and a file whose names hold accents and the euro sign, both chosen in the
// settings dialog: the terminal is answered OK and the line is in the file of that UTF-8 name.
TEST_F(QtWindows, RFReadingWritesTheFileNamedInItsDialog) {
    const std::filesystem::path folder = userDir / std::filesystem::path("Donn\u00E9es");
    std::filesystem::create_directory(folder);
    start();
    dialogs.onRFReading = [&](bool) {
        auto& f = forms::instance<frmRFReading>();
        forms::Load(f);
        f.txtDirectory.setText(folder.string());
        f.txtFileName.setText("rf-\u00E9\u20AC.txt");
        forms::test::click(f.cmdOK);
        EXPECT_FALSE(f.Loaded());
    };
    ui->answerFile(writeTemplate("rf.crw", {1}, true).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    ASSERT_TRUE(MainController::TemplateOpen());
    EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().request.prompt;
    const int port = connectTerminals();
    ASSERT_NE(port, 0);
    {
        peers::WirelessTerminal t;
        ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
        EXPECT_EQ(t.request("I42ABC"), "I42OK\r");
    }
    const auto file = folder / std::filesystem::path("rf-\u00E9\u20AC.txt");
    const auto bytes = ReadWholeFile(file);
    ASSERT_TRUE(bytes) << file;
    EXPECT_EQ(*bytes, "ABC\r\n");
    // Nothing under the code-page bytes of either name.
    EXPECT_FALSE(std::filesystem::exists(userDir / "Donn\xE9" "es"));
    EXPECT_FALSE(std::filesystem::exists(folder / "rf-\xE9\x80.txt"));
    for (const auto& e : std::filesystem::directory_iterator(folder)) EXPECT_EQ(e.path(), file);
    forms::test::clickButton(w->tlbCmdBtn, "Exit");
}

// RF Reading runs; each OK in its settings dialog changes how lines are written, the file's path
// staying the same: the next record's line follows what was saved, and its reply is as before.
TEST_F(QtWindows, RFReadingSettingsSavedWhileItRunsApplyToTheNextRecord) {
    start();
    const auto settings = [&](std::function<void(frmRFReading&)> change) {
        dialogs.onRFReading = [this, change](bool) {
            auto& f = forms::instance<frmRFReading>();
            forms::Load(f);
            f.txtDirectory.setText(userDir.str());
            f.txtFileName.setText("out.txt");
            if (change) change(f);
            forms::test::click(f.cmdOK);
            EXPECT_FALSE(f.Loaded());
        };
    };
    settings({});
    ui->answerFile(writeTemplate("rf.crw", {1}, true).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    ASSERT_TRUE(MainController::TemplateOpen());
    const auto running = [&] {
        w->sync();
        return w->tlbCmdBtn.Buttons(w->tlbCmdBtn.IndexOf("Stop")).visible;
    };
    ASSERT_TRUE(running());
    const int port = connectTerminals();
    ASSERT_NE(port, 0);
    peers::WirelessTerminal t;
    ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
    ASSERT_EQ(t.request("I42AAA,BBB"), "I42OK\r");
    std::string expected = "AAA,BBB\r\n";

    const struct {
        const char* what;
        std::function<void(frmRFReading&)> change;
        std::string line;
    } cases[] = {
        {"replace 44 by 59, stamps, CR without LF",
         [](frmRFReading& f) {
             f.chkAddReplace.setValue(1);
             f.txtReplace1.setText("44");
             f.txtReplace2.setText("59");
             f.chkAddTimeStamp.setValue(1);
             f.chkAddReturn.setValue(1);
             f.chkAddLineFeed.setValue(0);
         },
         "2026/03/05;07:08:09;AAA;BBB\r"},
        {"no replacement, no stamps, LF without CR",
         [](frmRFReading& f) {
             f.chkAddReplace.setValue(0);
             f.chkAddTimeStamp.setValue(0);
             f.chkAddReturn.setValue(0);
             f.chkAddLineFeed.setValue(1);
         },
         "AAA,BBB\n"},
        {"stamps again, CR and LF",
         [](frmRFReading& f) {
             f.chkAddTimeStamp.setValue(1);
             f.chkAddReturn.setValue(1);
             f.chkAddLineFeed.setValue(1);
         },
         "2026/03/05,07:08:09,AAA,BBB\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings(c.change);
        forms::test::clickButton(w->tlbCmdBtn, "Setting");
        EXPECT_TRUE(running());
        EXPECT_EQ(t.request("I42AAA,BBB"), "I42OK\r");
        expected += c.line;
        const auto bytes = ReadWholeFile(userDir / "out.txt");
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, expected);
    }
    forms::test::clickButton(w->tlbCmdBtn, "Exit");
}

// Stopped, then a new file chosen: the file is opened, but records wait for Start (none is
// written or answered before it), and then go to the new file.
TEST_F(QtWindows, ANewFileChosenWhileStoppedTakesRecordsOnlyAfterStart) {
    start();
    const auto fileName = [&](std::string name) {
        dialogs.onRFReading = [this, name](bool) {
            auto& f = forms::instance<frmRFReading>();
            forms::Load(f);
            f.txtDirectory.setText(userDir.str());
            f.txtFileName.setText(name);
            forms::test::click(f.cmdOK);
        };
    };
    fileName("one.txt");
    ui->answerFile(writeTemplate("rf.crw", {1}, true).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    ASSERT_TRUE(MainController::TemplateOpen());
    test::writeFile(user("Stock.txt"), "A1,5\r\n");
    ui->answerFile(user("Stock.txt").string());
    forms::test::chooseButtonMenu(w->tlbCmdBtn, "Convert", "ConvertDB1");
    const int port = connectTerminals();
    ASSERT_NE(port, 0);
    peers::WirelessTerminal t;
    ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
    ASSERT_EQ(t.request("I42A"), "I42OK\r");

    forms::test::clickButton(w->tlbCmdBtn, "Stop");
    fileName("two.txt");
    forms::test::clickButton(w->tlbCmdBtn, "Setting");
    EXPECT_TRUE(std::filesystem::exists(userDir / "two.txt"));
    // Requests are handled in order: the query's answer comes first when the record got none.
    t.send("I42B\r");
    EXPECT_EQ(t.request("Q11A1"), "D11A1,5\r");
    forms::test::clickButton(w->tlbCmdBtn, "Start");
    EXPECT_EQ(t.request("I42C"), "I42OK\r");
    EXPECT_EQ(ReadWholeFile(userDir / "one.txt").value_or("none"), "A\r\n");
    EXPECT_EQ(ReadWholeFile(userDir / "two.txt").value_or("none"), "C\r\n");
    forms::test::clickButton(w->tlbCmdBtn, "Exit");
}

// RF Reading runs and a terminal sends records one at a time, each as soon as the last was
// answered; meanwhile the user chooses the other of two output files (appended to) in the settings,
// 20 times. Every record is answered "OK", and the two files together hold each record once, each
// file in the order sent.
TEST_F(QtWindows, RecordsSentWhileTheFileChangesAreEachAnsweredAndWrittenOnce) {
    start();
    const auto fileName = [&](std::string name) {
        dialogs.onRFReading = [this, name](bool) {
            auto& f = forms::instance<frmRFReading>();
            forms::Load(f);
            f.txtDirectory.setText(userDir.str());
            f.txtFileName.setText(name);
            f.cboFileMode.setListIndex(1);
            forms::test::click(f.cmdOK);
            EXPECT_FALSE(f.Loaded());
        };
    };
    fileName("out.txt");
    ui->answerFile(writeTemplate("rf.crw", {1}, true).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    ASSERT_TRUE(MainController::TemplateOpen());
    const int port = connectTerminals();
    ASSERT_NE(port, 0);
    const auto record = [](int n) {
        char b[16];
        std::snprintf(b, sizeof b, "P%05d", n);
        return std::string(b);
    };

    std::atomic<int> answered{0};
    std::atomic<bool> done{false}, failed{false};
    std::string failure;   // the sender's, read once it has ended
    std::thread sender([&] {
        peers::WirelessTerminal t;
        if (!t.connect(static_cast<std::uint16_t>(port))) {
            failure = "no connection";
            failed = true;
            return;
        }
        for (int n = 1; !done; ++n) {
            const auto reply = t.request("I42" + record(n));
            if (reply != "I42OK\r") {
                failure = record(n) + " answered " + (reply ? "\"" + *reply + "\"" : std::string("nothing"));
                failed = true;
                return;
            }
            answered = n;
        }
    });
    const auto moreAnswered = [&](int count) {
        const int before = answered;
        return corvane::test::waitUntil("records answered", [&] { return failed || answered >= before + count; });
    };
    for (int i = 0; i < 20 && !failed; ++i) {
        SCOPED_TRACE("change " + std::to_string(i + 1));
        // Records come before and after each change.
        EXPECT_TRUE(moreAnswered(3));
        fileName(i % 2 ? "out.txt" : "next.txt");
        forms::test::clickButton(w->tlbCmdBtn, "Setting");
        w->sync();
        EXPECT_TRUE(w->tlbCmdBtn.Buttons(w->tlbCmdBtn.IndexOf("Stop")).visible);
    }
    EXPECT_TRUE(moreAnswered(3));
    done = true;
    sender.join();
    EXPECT_EQ(failure, "");

    // Each file's records in the order sent; the two together hold each record sent once.
    std::vector<int> all;
    for (const char* name : {"out.txt", "next.txt"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadWholeFile(userDir / name).value_or("");
        std::vector<int> numbers;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos) << "a line without its end";
            const std::string line = text.substr(at, end - at);
            ASSERT_EQ(line.size(), 6u) << line;
            numbers.push_back(std::atoi(line.c_str() + 1));
            at = end + 2;
        }
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        EXPECT_FALSE(numbers.empty());
        all.insert(all.end(), numbers.begin(), numbers.end());
    }
    std::sort(all.begin(), all.end());
    std::vector<int> sent(static_cast<std::size_t>(answered.load()));
    std::iota(sent.begin(), sent.end(), 1);
    EXPECT_EQ(all, sent);
    forms::test::clickButton(w->tlbCmdBtn, "Exit");
}

TEST_F(QtWindows, WinsockPropertiesPicture) {
    M().Winsock = {7001, 12};
    frmWinsockProperties f;
    f.Show();
    grab(f, "frmWinsockProperties.png");
    EXPECT_EQ(forms::qt::windowFor(f)->windowTitle(), "T428");
    f.Hide();
}

} // namespace
} // namespace dbm
