// The desktop's services: real message boxes and file dialogs, modal forms in a nested event
// loop, filters that also match upper-case names.
#include "fixture.h"

#include "TempDir.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <functional>

namespace forms_qt_tests {
namespace {

using namespace forms;

// Runs `act` on the modal widget (a message box or dialog) once it is up.
void whenModal(std::function<void(QWidget*)> act) {
    // A zero timer fires only when an event loop runs, and here that is the nested loop of the
    // modal call. So whenModal() must come before the call that blocks. `act` is copied into the
    // timer, but what it captures by reference must live until that call returns.
    QTimer::singleShot(0, [act] {
        QWidget* m = QApplication::activeModalWidget();
        // The assertion leaves this callback alone, not the test that queued it.
        ASSERT_NE(m, nullptr);
        act(m);
    });
}

// A filter is a list of names and patterns split by bars. Each pattern gains its lower-case and
// upper-case forms where they differ from those already listed, since file names may be matched by
// case.
TEST(Filters, ClassicFiltersMatchUpperCaseNamesToo) {
    struct Case { const char* filter; QStringList want; };
    // "*.Cfg" gives three patterns, as it is neither all lower nor all upper case, while "*.ini"
    // gives two. A pattern list in the name is replaced, not repeated, and "*.*" becomes "*". A
    // name without a pattern matches everything, an empty name takes the patterns as its name, and
    // an empty filter gives no entries.
    const std::vector<Case> cases = {
        {"Text files (*.txt)|*.txt|All files (*.*)|*.*", {"Text files (*.txt *.TXT)", "All files (*)"}},
        {"Settings|*.ini;*.Cfg", {"Settings (*.ini *.INI *.Cfg *.cfg *.CFG)"}},
        {"Data|*.dat|Odd", {"Data (*.dat *.DAT)", "Odd (*)"}},
        {"|*.csv", {"*.csv *.CSV (*.csv *.CSV)"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(forms::qt::nameFilters(c.filter), c.want) << c.filter;
}

TEST(MessageBoxes, AnswerTheButtonPressedAndCancelWhenClosed) {
    // Held for its lifetime alone: MsgBox is a free call and is not handed this object.
    forms::qt::QtServices desktop;
    struct Case {
        const char* name;
        int flags;
        std::function<void(QMessageBox*)> act;
        int answer;
    };
    // Both helpers return an action for the table. button() gives null for a button the box does
    // not have, so a case may press only a button that its flags put there.
    auto press = [](QMessageBox::StandardButton b) { return [b](QMessageBox* m) { m->button(b)->click(); }; };
    auto key = [](Qt::Key k) { return [k](QMessageBox* m) { QTest::keyClick(m, k); }; };
    // Escape answers Cancel where that button exists and OK where OK is the only one. With
    // DefaultButton2 on a Yes and No box, Enter answers No.
    const std::vector<Case> cases = {
        {"No pressed", mb::YesNoCancel | mb::Question, press(QMessageBox::No), mb::No},
        {"closed with Cancel there", mb::YesNoCancel, key(Qt::Key_Escape), mb::Cancel},
        {"closed without Cancel", mb::OKOnly | mb::Exclamation, key(Qt::Key_Escape), mb::OK},
        {"Enter on the second default", mb::YesNo | mb::DefaultButton2, key(Qt::Key_Return), mb::No},
        {"Retry pressed", mb::AbortRetryIgnore | mb::Critical, press(QMessageBox::Retry), mb::Retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString title, text;
        // Starts at a value other than the expected PlainText, so the check fails if the callback
        // never reaches the box.
        Qt::TextFormat format = Qt::AutoText;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            // Runs last, because it ends the box. Title, text and format are copied out before
            // that for the checks after MsgBox returns.
            c.act(box);
        });
        // The prompt holds tags on purpose: under automatic format detection they would turn into
        // bold text instead of showing as typed.
        EXPECT_EQ(MsgBox("<b>Overwrite</b> the file?", c.flags, "Loom"), c.answer);
        EXPECT_EQ(title, "Loom");
        EXPECT_EQ(text, "<b>Overwrite</b> the file?");
        EXPECT_EQ(format, Qt::PlainText);
    }
}

TEST(MessageBoxes, SystemModalBoxStaysOnTop) {
    forms::qt::QtServices desktop;
    for (bool onTop : {false, true}) {
        // Starts as the opposite of what is expected, so a callback that never ran cannot pass.
        bool hinted = !onTop;
        whenModal([&](QWidget* w) {
            hinted = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MsgBox("Done", mb::OKOnly | (onTop ? mb::SystemModal : 0), "Loom"), mb::OK);
        EXPECT_EQ(hinted, onTop);
    }
}

TEST(MessageBoxes, AtLeastAsWideAsTheirTitle) {
    forms::qt::QtServices desktop;
    // The title is measured in the application's font, and kTitleBarRoom is added to that width
    // for the rest of the title bar.
    const QFontMetrics app(QApplication::font());
    struct Case { const char* title; const char* prompt; };
    const std::vector<Case> cases = {
        {"Program download  (Ver. 1.22)", "Done"},
        {"Loomcraft for the data terminals of Halverdun", "Invalid Value!"},
        {"L", "A prompt much wider than its title, so that the box keeps the prompt's width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        int width = 0, promptWidth = 0;
        whenModal([&](QWidget* w) {
            width = w->width();
            // "qt_msgbox_label" is the object name Qt gives the label that holds the prompt. Its
            // size hint is the width the prompt asks for; with the title "L" this is the bound
            // that matters.
            promptWidth = w->findChild<QLabel*>("qt_msgbox_label")->sizeHint().width();
            static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MsgBox(c.prompt, mb::OKOnly, c.title), mb::OK);
        EXPECT_GE(width, app.horizontalAdvance(c.title) + forms::qt::kTitleBarRoom);
        EXPECT_GE(width, promptWidth);
    }
}

TEST(FileDialogs, ReportTheFilterTheUserChose) {
    forms::qt::QtServices desktop;
    corvane::test::TempDir dir;
    for (const char* name : {"a.TMX", "b.TBO"}) std::ofstream((dir / name).string()) << "x";
    CommonDialog cd;
    cd.Filter = "Programs {*.TMX}|*.TMX|Basic {*.TBO}|*.TBO";
    // The index counts from 1, while Qt's filter list counts from 0. Index 1 is therefore value(0)
    // below, and choosing value(1) comes back as 2.
    cd.FilterIndex = 1;
    cd.InitDir = dir.str();
    cd.Flags = CommonDialog::FileMustExist;
    QString opened;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        opened = dlg->selectedNameFilter();
        dlg->selectNameFilter(dlg->nameFilters().value(1));
        dlg->selectFile("b.TBO");
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own checks still run, and FileMustExist is met by the b.TBO written above.
        static_cast<QDialog*>(dlg)->accept();
    });
    ASSERT_TRUE(cd.ShowOpen());
    EXPECT_EQ(opened, forms::qt::nameFilters(cd.Filter).value(0));
    EXPECT_EQ(cd.FileName, (dir / "b.TBO").string());
    EXPECT_EQ(cd.FilterIndex, 2);
}

TEST(FileDialogs, ChosenPathOrCancel) {
    forms::qt::QtServices desktop;
    corvane::test::TempDir dir;
    CommonDialog cd;
    cd.Filter = "Projects (*.crv)|*.crv";
    cd.InitDir = dir.str();
    // Completes a name typed without an extension: "scan" comes back as "scan.crv".
    cd.DefaultExt = "crv";
    cd.DialogTitle = "Save As";
    QStringList filters;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        filters = dlg->nameFilters();
        dlg->selectFile("scan");
        static_cast<QDialog*>(dlg)->accept(); // QFileDialog checks the name as its Save button does
    });
    ASSERT_TRUE(cd.ShowSave());
    EXPECT_EQ(cd.FileName, (dir / "scan.crv").string());
    EXPECT_EQ(filters, QStringList{"Projects (*.crv *.CRV)"});

    // Each queued action serves one dialog, so every further dialog needs its own. By default a
    // cancelled dialog just returns false; with CancelError set, the same cancel throws.
    whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(cd.ShowOpen());
    cd.CancelError = true;
    whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_THROW(cd.ShowOpen(), forms::CancelError);
}

// A small dialog that its OK button hides without unloading, so the caller can still read txtValue
// afterwards. QueryUnload records each mode and leaves its bool argument alone.
struct Dialog : Form {
    TextBox& txtValue = add<TextBox>("txtValue", {120, 120, 2400, 315});
    CommandButton& cmdOK = add<CommandButton>("cmdOK", {120, 600, 1200, 375});
    std::vector<int> unloadModes;
    Dialog() {
        setName("dlgValue");
        Move(0, 0, 3000, 1500);
        cmdOK.setCaption("OK");
        cmdOK.Click = [this] { Hide(); };
        QueryUnload = [this](bool&, int mode) { unloadModes.push_back(mode); };
    }
};

TEST_F(Shown, ModalFormBlocksTheCallerUntilItIsHidden) {
    Dialog dlg;
    Trace t;
    // Queued first but run only inside Show(Modal), which is why "before" comes ahead of "shown"
    // in the trace.
    whenModal([&](QWidget*) {
        t.push_back("shown");
        QTest::keyClicks(widget(dlg.txtValue), "42");
        QTest::mouseClick(widget(dlg.cmdOK), Qt::LeftButton);
    });
    t.push_back("before");
    dlg.Show(Modal);
    t.push_back("after " + dlg.txtValue.Text());
    EXPECT_EQ(t, (Trace{"before", "shown", "after 42"}));
    EXPECT_FALSE(forms::qt::windowFor(dlg)->isVisible());
    EXPECT_TRUE(dlg.Loaded());

    // Closing by the frame is Cancel: QueryUnload from the control menu, then unloaded.
    whenModal([](QWidget* w) { w->close(); });
    dlg.Show(Modal);
    // Exactly one entry after two showings: hiding through OK asked nothing, and only the close by
    // the frame raised QueryUnload.
    EXPECT_EQ(dlg.unloadModes, std::vector<int>{FormControlMenu});
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_FALSE(forms::qt::windowFor(dlg)->isVisible());
}

TEST_F(Shown, ViewlessFormShownModelessGetsAWindow) {
    Dialog dlg;
    dlg.Show();
    // Show() without Modal returns at once, so the window can be looked up straight away. The
    // pointer is used again after close(), which hides the window without deleting it.
    QWidget* w = forms::qt::windowFor(dlg);
    EXPECT_TRUE(w->isVisible());
    w->close(); // by the frame: the model unloads and hides it
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Shown, ErrorInAHandlerIsReportedAndGoesNoFurther) {
    Dialog dlg;
    // Replaces the handler set in the constructor. The exception must be caught before it passes
    // through Qt's event delivery, or the click below would not return normally.
    dlg.cmdOK.Click = [] { throw std::runtime_error("Division by zero"); };
    show(dlg);
    QTest::mouseClick(widget(dlg.cmdOK), Qt::LeftButton);
    QApplication::processEvents();
    QMessageBox* shown = nullptr;
    // The click has already returned while the message box is still up, so the box is found among
    // the top-level widgets and not through whenModal().
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMessageBox*>(w); m && m->isVisible()) shown = m;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "Division by zero");
    // Closed here so that the box does not stay open into the next test.
    shown->close();
}

} // namespace
} // namespace forms_qt_tests
