// A form with a control of every kind shows as the Qt widgets of its kind, where the model puts
// it, and renders to a PNG in the build tree.
#include "fixture.h"
#include "tests/support/QtMenus.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>

namespace forms_qt_tests {
namespace {

using namespace forms;

// A form with one or more controls of each kind under test, filled with fixed values that the
// tests compare with what Qt shows. The members are references bound in declaration order, so a
// control passed as a parent, such as mnuFile or fraPort, has to be declared above its children.
// Positions are in twips and relative to the parent: optCom1 at 240, 300 counts from the corner of
// fraPort.
struct SampleForm : Form {
    MenuItem& mnuFile = add<MenuItem>("mnuFile");
    MenuItem& mnuOpen = add<MenuItem>("mnuOpen", {}, mnuFile);
    MenuItem& mnuSep = add<MenuItem>("mnuSep", {}, mnuFile);
    MenuItem& mnuExit = add<MenuItem>("mnuExit", {}, mnuFile);
    MenuItem& mnuView = add<MenuItem>("mnuView");
    MenuItem& mnuGrid = add<MenuItem>("mnuGrid", {}, mnuView);
    Toolbar& tbrMain = add<Toolbar>("tbrMain");
    Label& lblName = add<Label>("lblName", {120, 600, 1200, 255});
    TextBox& txtName = add<TextBox>("txtName", {1380, 560, 2400, 315});
    Label& lblCount = add<Label>("lblCount", {120, 1000, 1200, 255});
    TextBox& txtCount = add<TextBox>("txtCount", {1380, 960, 600, 315});
    UpDown& udCount = add<UpDown>("udCount", {1980, 960, 255, 315});
    TextBox& txtNotes = add<TextBox>("txtNotes", {120, 1400, 3660, 900});
    CheckBox& chkBeep = add<CheckBox>("chkBeep", {120, 2400, 1800, 255});
    Frame& fraPort = add<Frame>("fraPort", {120, 2760, 3660, 900});
    OptionButton& optCom1 = add<OptionButton>("optCom1", {240, 300, 1400, 255}, fraPort);
    OptionButton& optCom2 = add<OptionButton>("optCom2", {1800, 300, 1400, 255}, fraPort);
    ComboBox& cmbType = add<ComboBox>("cmbType", {120, 3780, 1800, 315});
    ComboBox& cmbSpeed = add<ComboBox>("cmbSpeed", {1980, 3780, 1800, 315});
    ListBox& lstFields = add<ListBox>("lstFields", {120, 4260, 1800, 1000});
    ProgressBar& prgSend = add<ProgressBar>("prgSend", {1980, 4260, 1800, 255});
    CommandButton& cmdOK = add<CommandButton>("cmdOK", {1980, 4860, 855, 375});
    CommandButton& cmdCancel = add<CommandButton>("cmdCancel", {2925, 4860, 855, 375});
    TabStrip& tabPages = add<TabStrip>("tabPages", {3960, 560, 4800, 2100});
    TreeView& tvwProject = add<TreeView>("tvwProject", {4080, 1000, 2160, 1560});
    ListView& lvwFiles = add<ListView>("lvwFiles", {6360, 1000, 2280, 1560});
    FlexGrid& grdData = add<FlexGrid>("grdData", {3960, 2800, 4800, 1300});
    PictureBox& picPreview = add<PictureBox>("picPreview", {3960, 4260, 2280, 975});
    ListView& lvwIcons = add<ListView>("lvwIcons", {6360, 4260, 2400, 975});
    Timer& tmrClock = add<Timer>("tmrClock");
    StatusBar& sbrMain = add<StatusBar>("sbrMain");

    // Fills the model before any widget exists, since the tests call show() on the finished form.
    // Changing a value here means changing the expectation that reads it, such as 8940 twips of
    // width, which is 596 pixels in the PNG.
    SampleForm() {
        setName("frmSample");
        Move(0, 0, 8940, 5700);
        setCaption("Sample");
        mnuFile.setCaption("&File");
        mnuOpen.setCaption("&Open...");
        // The shortcut is kept apart from the caption. The menu joins the two after a tab, giving
        // "&Open...\tCtrl+O".
        mnuOpen.setShortcut({'O', CtrlMask});
        // A caption of exactly "-" turns the item into a separator. It still counts as an item, so
        // mnuExit stays third in the menu.
        mnuSep.setCaption("-");
        mnuExit.setCaption("E&xit");
        mnuView.setCaption("&View");
        mnuGrid.setCaption("&Grid");
        mnuGrid.setChecked(true);
        tbrMain.Add("new", "New");
        tbrMain.Add("open", "Open");
        tbrMain.Add("", "", Toolbar::Separator);
        tbrMain.Add("send", "Send", Toolbar::Check);
        lblName.setCaption("&Name:");
        txtName.setText("Handheld 1");
        lblCount.setCaption("&Count:");
        txtCount.setText("3");
        udCount.setValue(3);
        txtNotes.setMultiLine(true);
        txtNotes.setText("First line\r\nSecond line");
        chkBeep.setCaption("&Beep on scan");
        chkBeep.setValue(1);
        fraPort.setCaption("Port");
        optCom1.setCaption("COM&1");
        optCom2.setCaption("COM&2");
        // Only the second button is set, and both share fraPort as their parent.
        optCom2.setValue(true);
        cmbType.setStyle(ComboBox::DropDownList);
        for (const char* s : {"Batch", "Wireless"}) cmbType.AddItem(s);
        // The index counts from 0 and names an item already added, so this follows the loop and
        // selects "Batch".
        cmbType.setListIndex(0);
        for (const char* s : {"9600", "19200", "38400"}) cmbSpeed.AddItem(s);
        // This combo box keeps its default style and is given its value by text, where cmbType is
        // given an index. The test expects the widget to show the same "19200".
        cmbSpeed.setText("19200");
        for (const char* s : {"Item", "Quantity", "Price", "Date"}) lstFields.AddItem(s);
        lstFields.setListIndex(1);
        prgSend.setValue(40);
        cmdOK.setCaption("OK");
        cmdOK.setDefault(true);
        cmdCancel.setCaption("Cancel");
        cmdCancel.setCancel(true);
        tabPages.Add("general", "&General");
        tabPages.Add("fields", "F&ields");
        tabPages.Add("ports", "&Ports");
        // Nodes are added under a parent named by its key, so "root" must exist before "forms",
        // and "forms" before "f1".
        tvwProject.AddRoot("root", "Project");
        tvwProject.Add("root", TreeView::Child, "forms", "Forms");
        tvwProject.Add("forms", TreeView::Child, "f1", "Entry");
        tvwProject.Add("root", TreeView::Child, "db", "Database");
        tvwProject.Nodes("root").setExpanded(true);
        tvwProject.Nodes("forms").setExpanded(true);
        // The selection is a pointer to a node of this same tree. Its parents are expanded above,
        // so the selected "Entry" is not folded away.
        tvwProject.setSelectedItem(&tvwProject.Nodes("f1"));
        // The view decides the widget: a list in Report view shows as a QTreeWidget with columns,
        // while lvwIcons, left at its default view, shows as a QListWidget.
        lvwFiles.setView(ListView::Report);
        lvwFiles.addColumn("File", 1200);
        lvwFiles.addColumn("Size", 900, Align::Right);
        // Sub-items count from 1, because the item's own text fills the first column. Index 1 is
        // therefore the "Size" column.
        lvwFiles.Add("a", "stock.dat").setSubItems(1, "1024");
        lvwFiles.Add("b", "price.dat").setSubItems(1, "88");
        // All four items are added with an empty key, so here they are told apart by position and
        // text alone.
        for (const char* s : {"Entry", "Lookup", "Menu", "Report"}) lvwIcons.Add("", s);
        // Row 0 and column 0 hold the headings, which is why the loops below start at 1. A body
        // cell holds row times column, so cell (2, 2) reads "4".
        grdData.setRows(5);
        grdData.setCols(4);
        grdData.setColWidth(0, 600);
        for (int c = 1; c < 4; ++c) grdData.setTextMatrix(0, c, "Col " + std::to_string(c));
        for (int r = 1; r < 5; ++r) {
            grdData.setTextMatrix(r, 0, std::to_string(r));
            for (int c = 1; c < 4; ++c) grdData.setTextMatrix(r, c, std::to_string(r * c));
        }
        // The cell colour goes to the current cell, so row and column are set first. The test
        // finds the colour at (2, 2) and expects the grid's current index to stay there.
        grdData.setRow(2);
        grdData.setCol(2);
        grdData.setCellBackColor(RGB(255, 255, 160));
        picPreview.setBackColor(color::White);
        // The handler draws in twips within the picture box. The filled box begins at 150, 150, or
        // pixel 10, 10, and covers the point 50, 25 that the test samples; the line and the text
        // lie outside that point.
        picPreview.Paint = [this] {
            picPreview.Box(150, 150, 1650, 750, RGB(0, 0, 128), true);
            picPreview.Line(1800, 450, 2100, 450, color::Red);
            picPreview.Print(150, 780, "Preview", color::Black);
        };
        // The interval is in milliseconds. The timer is not enabled explicitly, and the test
        // expects it to run as soon as the form is shown.
        tmrClock.setInterval(1000);
        sbrMain.Add("state", "Ready", 2400);
        sbrMain.Add("time", "12:00", 1200);
    }
};

TEST_F(Shown, EveryKindShowsAsItsWidgetAndRendersToPng) {
    SampleForm f;
    QWidget* w = show(f);

    // Pairs a control with the Qt class its widget must be or derive from. The check uses
    // inherits(), so "QWidget" accepts a widget of any class, and a subclass of QLabel passes as a
    // QLabel.
    struct Case { Control* control; const char* qtClass; };
    const std::vector<Case> cases = {
        {&f.lblName, "QLabel"},          {&f.txtName, "QLineEdit"},        {&f.txtNotes, "QPlainTextEdit"},
        {&f.udCount, "QWidget"},         {&f.chkBeep, "QCheckBox"},        {&f.fraPort, "QGroupBox"},
        {&f.optCom1, "QRadioButton"},    {&f.cmbType, "QComboBox"},        {&f.lstFields, "QListWidget"},
        {&f.prgSend, "QProgressBar"},    {&f.cmdOK, "QPushButton"},        {&f.tabPages, "QWidget"},
        {&f.tvwProject, "QTreeWidget"},  {&f.lvwFiles, "QTreeWidget"},     {&f.grdData, "QTableView"},
        {&f.picPreview, "QWidget"},      {&f.sbrMain, "QStatusBar"},       {&f.tbrMain, "QToolBar"},
        {&f.lvwIcons, "QListWidget"},
    };
    for (const Case& c : cases) {
        QWidget* cw = widget(*c.control);
        // Stops the test here on a null widget, because the next lines call through the pointer.
        ASSERT_NE(cw, nullptr) << c.control->Name();
        EXPECT_TRUE(cw->inherits(c.qtClass)) << c.control->Name() << " is a " << cw->metaObject()->className();
        EXPECT_EQ(cw->objectName(), QString()) << "names stay the model's";
    }
    // A timer has nothing to show, so the lookup gives null for it instead of an empty widget.
    EXPECT_EQ(widget(f.tmrClock), nullptr);
    // The tab strip's widget is a plain container, and the real tabs are a QTabBar somewhere
    // inside it.
    ASSERT_NE(widget(f.tabPages)->findChild<QTabBar*>(), nullptr);
    EXPECT_EQ(widget(f.tabPages)->findChild<QTabBar*>()->count(), 3);

    // Geometry in twips: 15 a pixel on the offscreen screen's 96 dpi.
    EXPECT_EQ(forms::qt::twipsToPixels(1440), 96);
    // 1380 / 15 is 92, 2400 / 15 is 160 and 315 / 15 is 21. The top, 560 / 15, is 37.33 and lands
    // on 37.
    EXPECT_EQ(widget(f.txtName)->geometry(), QRect(92, 37, 160, 21));
    EXPECT_EQ(widget(f.optCom2)->parentWidget(), widget(f.fraPort));
    // Relative to the frame and not to the form: 1800 / 15 is 120 and 300 / 15 is 20. The width of
    // 1400 twips is 93.33 pixels and shows as 93.
    EXPECT_EQ(widget(f.optCom2)->geometry(), QRect(120, 20, 93, 17));
    // The status bar and the toolbar span their parent: the status bar at its foot, the toolbar at its Top.
    QWidget* status = widget(f.sbrMain);
    QWidget* toolbar = widget(f.tbrMain);
    EXPECT_EQ(status->width(), status->parentWidget()->width());
    // QRect::bottom() is top plus height minus 1, so a bar that touches the foot of its parent
    // ends at the parent's height less one.
    EXPECT_EQ(status->geometry().bottom(), status->parentWidget()->height() - 1);
    EXPECT_EQ(toolbar->width(), toolbar->parentWidget()->width());
    EXPECT_EQ(toolbar->y(), forms::qt::twipsToPixels(f.tbrMain.Top()));

    // Texts, values and selections as the model holds them.
    EXPECT_EQ(static_cast<QLineEdit*>(widget(f.txtName))->text(), "Handheld 1");
    // The ampersand marks the access key. The label shows it as an underlined letter in rich text,
    // with white space preserved as it stands in the caption.
    EXPECT_EQ(static_cast<QLabel*>(widget(f.lblName))->text(),
              "<span style=\"white-space:pre-wrap\"><u>N</u>ame:</span>");
    EXPECT_EQ(static_cast<QComboBox*>(widget(f.cmbSpeed))->currentText(), "19200");
    EXPECT_EQ(static_cast<QTreeWidget*>(widget(f.tvwProject))->currentItem()->text(0), "Entry");
    auto* grid = static_cast<QTableView*>(widget(f.grdData));
    // Reads the grid through its Qt model by row, column and role. The indexes are those of the
    // form's grid, with the heading row and column at 0.
    auto cell = [grid](int r, int c, int role) { return grid->model()->index(r, c).data(role); };
    // The column was set to 600 twips, which is 40 pixels. The row height below was never set, so
    // its 16 pixels are the default, equal to 240 twips.
    EXPECT_EQ(grid->columnWidth(0), 40);
    EXPECT_EQ(grid->rowHeight(1), 16);
    EXPECT_EQ(cell(2, 2, Qt::DisplayRole).toString(), "4");
    EXPECT_EQ(cell(2, 2, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 160));
    // A heading cell was given no colour by the form, so it must show the button face colour,
    // unlike the coloured body cell above.
    EXPECT_EQ(cell(0, 1, Qt::BackgroundRole).value<QBrush>().color(), forms::qt::toQColor(color::ButtonFace));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, 2));

    // The menu bar shows shortcuts and checks; the model runs them.
    auto* bar = w->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    const auto fileItems = bar->actions()[0]->menu()->actions();
    // Three items and not two, because the separator is an action too. The size is asserted before
    // the items are indexed.
    ASSERT_EQ(fileItems.size(), 3);
    EXPECT_EQ(fileItems[0]->text(), "&Open...\tCtrl+O");
    EXPECT_TRUE(fileItems[1]->isSeparator());
    // Qt can draw a separator that has text as a titled section, so the dash must not remain as
    // its text.
    EXPECT_EQ(fileItems[1]->text(), QString());
    EXPECT_TRUE(bar->actions()[1]->menu()->actions()[0]->isChecked());

    // The timer runs on a real one at the model's interval, and stops with it.
    auto timers = w->findChildren<QTimer*>();
    // Searches the window's timers anew at each call, so it holds whether the timer is stopped or
    // removed. Both the active state and the interval have to match.
    auto running = [&] {
        for (QTimer* t : w->findChildren<QTimer*>())
            if (t->isActive() && t->interval() == 1000) return true;
        return false;
    };
    EXPECT_TRUE(running());
    f.tmrClock.setEnabled(false);
    EXPECT_FALSE(running());

    // Without the variable the picture goes below the current directory. mkpath() also succeeds
    // when the directory is already there, so repeated runs work.
    const char* dir = std::getenv("CORVANE_TEST_BUILD_DIR");
    const QString out = QString(dir ? dir : ".") + "/forms_qt";
    QDir().mkpath(out);
    const QString png = out + "/sample_form.png";
    ASSERT_TRUE(forms::qt::grabToPng(f, png));
    // Reads the file back from disk, so the checks below cover what was written and not just what
    // was grabbed. A missing or unreadable file gives a null image.
    QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), w->size());
    // The form's 8940 twips divided by 15. This ties the picture to the model, where the line
    // above ties it only to the widget.
    EXPECT_EQ(shot.width(), 596);
    // The picture box shows what its Paint handler drew.
    const QPoint inBox = widget(f.picPreview)->mapTo(w, QPoint(50, 25));
    EXPECT_EQ(shot.pixelColor(inBox), QColor(0, 0, 128));
}

// A caption that becomes "-" later makes a bare line of the item, and back, in the shown menus and
// at once in the action already bound.
TEST_F(Shown, ACaptionChangedToOrFromADashIsABareSeparator) {
    SampleForm f;
    QWidget* w = show(f);
    // Fetches the File menu's actions afresh at each call, because a rebuilt bar has new actions
    // and those of the old one may be gone.
    auto fileMenu = [w] {
        // The bar in use: one built before may wait for its deletion, hidden.
        for (QMenuBar* bar : w->findChildren<QMenuBar*>())
            if (!bar->isHidden()) return bar->actions()[0]->menu()->actions();
        return QList<QAction*>();
    };
    // Joins the faults into one string, so a failed comparison with "" prints what they are.
    auto faults = [w] {
        std::string all;
        for (const auto& s : corvane::test::menuSeparators(w).faults) all += s + "\n";
        return all;
    };
    EXPECT_EQ(corvane::test::menuSeparators(w).count, 1);
    EXPECT_EQ(faults(), "");

    // Kept from before the change, to show that the bound action itself is updated. It is used
    // only until events are processed, when the bar is rebuilt.
    QAction* open = fileMenu()[0];
    f.mnuOpen.setCaption("-");
    EXPECT_TRUE(open->isSeparator());
    EXPECT_EQ(open->text(), QString());
    QApplication::processEvents(); // the bar is built again
    // mnuOpen and mnuSep both have the caption "-" now, so two separators stand next to each other
    // and each is counted.
    EXPECT_EQ(corvane::test::menuSeparators(w).count, 2);
    EXPECT_EQ(faults(), "");

    // Taken again after the rebuild; the pointer in `open` belongs to the earlier bar. Index 1 is
    // still mnuSep, since separators keep their place.
    QAction* sep = fileMenu()[1];
    f.mnuSep.setCaption("&Save");
    EXPECT_FALSE(sep->isSeparator());
    EXPECT_EQ(sep->text(), "&Save");
    f.mnuOpen.setCaption("&Open...");
    QApplication::processEvents();
    ASSERT_EQ(fileMenu().size(), 3);
    // The shortcut comes back with the caption, although only the caption was set: the time as a
    // dash did not clear it from the model.
    EXPECT_EQ(fileMenu()[0]->text(), "&Open...\tCtrl+O");
    EXPECT_FALSE(fileMenu()[0]->isSeparator());
    EXPECT_EQ(fileMenu()[1]->text(), "&Save");
    EXPECT_EQ(corvane::test::menuSeparators(w).count, 0);
    EXPECT_EQ(faults(), "");
}

} // namespace
} // namespace forms_qt_tests
