// What the user does in the widgets reaches the model, which decides; what code changes in the
// model shows in the widgets without running a handler twice.
#include "fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QListWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace forms_qt_tests {
namespace {

using namespace forms;

// Drives a shown form from both sides: Qt events go into the widgets and the tests read values,
// handler calls and focus from the model, or model setters run and the tests read the widgets.
// EntryForm supplies the controls, and Input shows a new one for each test before its body runs. A
// test usually prepares the control's state, attaches handlers that count or log into local
// variables, gives the control the focus and then sends events. Because setters run handlers too,
// whether a handler is attached before or after the setup decides the expected counts. The
// Lifetime tests instead make their own services object and end the form and its window in either
// order.
QPoint cellCentre(QTableView* t, int r, int c) { return t->visualRect(t->model()->index(r, c)).center(); }

// Members are initialised in declaration order, so a container has to be declared before the
// controls that name it as parent: fra before opt1 and opt2, mnuEdit before mnuUpper. The tab test
// also expects txtB to be the next stop after txtA.
struct EntryForm : Form {
    TextBox& txtA = add<TextBox>("txtA", {120, 120, 2400, 315});
    TextBox& txtB = add<TextBox>("txtB", {120, 600, 2400, 315});
    CommandButton& cmdB = add<CommandButton>("cmdB", {120, 1080, 1200, 375});
    CheckBox& chkC = add<CheckBox>("chkC", {120, 1560, 1800, 255});
    Frame& fra = add<Frame>("fra", {120, 1900, 3600, 700});
    OptionButton& opt1 = add<OptionButton>("opt1", {120, 300, 1400, 255}, fra);
    OptionButton& opt2 = add<OptionButton>("opt2", {1600, 300, 1400, 255}, fra);
    ComboBox& cmb = add<ComboBox>("cmb", {120, 2700, 1800, 315});
    FlexGrid& grd = add<FlexGrid>("grd", {2700, 120, 3000, 1200});
    TreeView& tvw = add<TreeView>("tvw", {2700, 1400, 2000, 1200});
    ComboBox& cmbEdit = add<ComboBox>("cmbEdit", {2700, 2700, 1800, 315});
    ListBox& lst = add<ListBox>("lst", {4800, 1400, 1000, 900});
    TextBox& txtNum = add<TextBox>("txtNum", {4800, 2400, 600, 315});
    UpDown& ud = add<UpDown>("ud", {5400, 2400, 255, 315});
    Toolbar& tbr = add<Toolbar>("tbr");
    TabStrip& tabs = add<TabStrip>("tabs", {2700, 3000, 3000, 300});
    MenuItem& mnuEdit = add<MenuItem>("mnuEdit");
    MenuItem& mnuUpper = add<MenuItem>("mnuUpper", {}, mnuEdit);
    EntryForm() {
        Move(0, 0, 6000, 3800);
        cmdB.setCaption("&Go");
        chkC.setCaption("Check");
        opt1.setCaption("One");
        opt2.setCaption("Two");
        // Only cmb gets this style; cmbEdit keeps the default one, because a later test types into
        // it.
        cmb.setStyle(ComboBox::DropDownList);
        for (const char* s : {"a", "b", "c"}) cmb.AddItem(s);
        // Rows run from 0 to 3. The grid test clicks row 2 and presses Down once, which reaches
        // the last row; with fewer rows that step would have nowhere to go.
        grd.setRows(4);
        grd.setCols(3);
        tvw.AddRoot("r", "Root");
        tvw.Add("r", TreeView::Child, "k", "Kid");
        // The child has to be on screen: the tree test clicks at the child item's visual
        // rectangle, and an item under a collapsed parent has none.
        tvw.Nodes("r").setExpanded(true);
        for (const char* s : {"x", "y", "z"}) lst.AddItem(s);
        // Four clicks on the up arrow are tested against this limit, so the fourth one finds the
        // value already at 3.
        ud.setMax(3);
        tbr.Add("new", "New");
        tbr.Add("bold", "Bold", Toolbar::Check);
        tabs.Add("a", "One");
        tabs.Add("b", "Two");
        mnuEdit.setCaption("&Edit");
        mnuUpper.setCaption("&Upper");
        mnuUpper.setShortcut({'U', CtrlMask});
    }
};

class Input : public Shown {
protected:
    void SetUp() override { w_ = show(f); }
    // The cast is unchecked, so t must be a text box whose widget really is a QLineEdit, and the
    // form must already be shown.
    QLineEdit* line(TextBox& t) { return static_cast<QLineEdit*>(widget(t)); }
    // Counts the box's changes and records its KeyPress codes, then runs `rule` (if any) on each.
    static void watch(TextBox& t, int& changes, std::vector<int>& pressed, std::function<void(int&)> rule) {
        // The handlers keep references to changes and pressed, so both must outlive every event or
        // setter that can still run them.
        t.Change = [&changes] { ++changes; };
        t.KeyPress = [&pressed, rule = std::move(rule)](int& k) {
            // The code is stored before the rule can rewrite it, so pressed holds what arrived and
            // not what was typed in the end.
            pressed.push_back(k);
            // An empty std::function tests false; calling it would throw std::bad_function_call,
            // so cases without a rule pass nullptr.
            if (rule) rule(k);
        };
    }
    EntryForm f;
    QWidget* w_ = nullptr;
};

TEST_F(Input, TypingRunsKeyPressThenChangeOncePerEdit) {
    struct Case {
        const char* name;
        std::function<void(int&)> keyPress;
        int maxLength;
        const char* typed;
        const char* text;
        int changes;
    };
    // The count in each row is of edits, not of keys. "1a2b3" sends five KeyPress codes, but a and
    // b become 0 and type nothing, which leaves three changes. With a limit of 2, "123" gives
    // three codes and two changes. "ab\b" makes three edits: two insertions and one deletion. The
    // digit filter lets 8 through because Backspace arrives as a KeyPress as well.
    const std::vector<Case> cases = {
        {"digits only", [](int& k) { if (k != 8 && (k < '0' || k > '9')) k = 0; }, 0, "1a2b3", "123", 3},
        {"changed key", [](int& k) { if (k == 'a') k = 'A'; }, 0, "xa", "xA", 2},
        {"max length", nullptr, 2, "123", "12", 2},
        {"backspace", nullptr, 0, "ab\b", "a", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's handlers refer to variables of a loop pass that has ended. The setText
        // below would run Change and write through a dead reference, so the handlers go first.
        f.txtA.Change = nullptr;
        f.txtA.KeyPress = nullptr;
        f.txtA.setText("");
        // Set for every case, so that the limit of 2 does not carry over into the next one; 0
        // means no limit here.
        f.txtA.setMaxLength(c.maxLength);
        int changes = 0;
        std::vector<int> pressed;
        watch(f.txtA, changes, pressed, c.keyPress);
        f.txtA.SetFocus();
        for (const char* p = c.typed; *p; ++p) {
            if (*p == '\b') QTest::keyClick(line(f.txtA), Qt::Key_Backspace);
            else QTest::keyClicks(line(f.txtA), QString(QChar(*p)));
        }
        EXPECT_EQ(f.txtA.Text(), c.text);
        EXPECT_EQ(line(f.txtA)->text(), c.text);
        EXPECT_EQ(changes, c.changes);
        // Every key counts, including those the rule turned into 0 and those beyond the maximum
        // length: KeyPress runs before the length is applied.
        EXPECT_EQ(pressed.size(), std::strlen(c.typed));
    }
}

TEST_F(Input, InputMethodTextGoesThroughKeyPress) {
    // Dead keys, compose, AltGr and a Japanese input method all commit text; each character goes
    // through KeyPress in order, once, and is typed as a key of its own.
    const struct {
        const char* name;
        const char* commit;
        std::function<void(int&)> keyPress;
        const char* text;
    } cases[] = {
        {"ASCII, filtered", "1a2", [](int& k) { if (k < '0' || k > '9') k = 0; }, "12"},
        {"dead key", "\u00E9", nullptr, "\u00E9"},
        {"compose", "\u00F1", nullptr, "\u00F1"},
        {"AltGr", "\u20AC", nullptr, "\u20AC"},
        {"Japanese", "\u65E5\u672C\u8A9E\u30C6\u30B9\u30C8", nullptr, "\u65E5\u672C\u8A9E\u30C6\u30B9\u30C8"},
        {"changed by KeyPress", "\u00E9:", [](int& k) { if (k == 0xE9) k = 'E'; }, "E:"},
    };
    f.txtA.SetFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before setText for the sake of the counter of the previous pass, which is gone.
        // KeyPress can wait for watch() to replace it, since no key arrives in between.
        f.txtA.Change = nullptr;
        f.txtA.setText("");
        int changes = 0;
        std::vector<int> pressed;
        watch(f.txtA, changes, pressed, c.keyPress);
        // The event carries a commit string and no preedit text, and sendEvent delivers it at
        // once, so the results can be read on the next lines without an input method running.
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromUtf8(c.commit));
        QApplication::sendEvent(line(f.txtA), &composed);
        std::vector<int> want;
        for (char32_t cp : QString::fromUtf8(c.commit).toUcs4()) want.push_back(int(cp));
        EXPECT_EQ(pressed, want);
        EXPECT_EQ(f.txtA.Text(), c.text);
        EXPECT_EQ(line(f.txtA)->text().toStdString(), c.text);
        // Each character kept is an edit of its own, as when it is typed.
        EXPECT_EQ(changes, int(QString::fromUtf8(c.text).toUcs4().size()));
    }
}

TEST_F(Input, PasteIsNotFilteredButCutAtMaxLength) {
    int changes = 0;
    std::vector<int> pressed;
    f.txtA.Change = [&] { ++changes; };
    f.txtA.KeyPress = [&](int& k) {
        pressed.push_back(k);
        // 22 is what Ctrl+V sends to KeyPress. A filter that zeroed it would stop the paste
        // itself, so it is let through and only other non-digits are refused.
        if (k != 22 && (k < '0' || k > '9')) k = 0;
    };
    f.txtA.SetFocus();
    QGuiApplication::clipboard()->setText("a1b2");
    QTest::keyClick(line(f.txtA), Qt::Key_V, Qt::ControlModifier);
    // The one code is that of the key. The letters a and b arrive through the clipboard, never
    // reach the handler and therefore stay in the text.
    EXPECT_EQ(pressed, std::vector<int>{22});
    EXPECT_EQ(f.txtA.Text(), "a1b2");
    // The four pasted characters are one edit, unlike committed text, where each character counts
    // as its own.
    EXPECT_EQ(changes, 1);
    f.txtA.setText("");
    f.txtA.setMaxLength(3);
    QTest::keyClick(line(f.txtA), Qt::Key_V, Qt::ControlModifier);
    // With room for three characters the clipboard's "a1b2" is cut to "a1b"; the paste is
    // shortened, not refused as a whole.
    EXPECT_EQ(f.txtA.Text(), "a1b");
    EXPECT_EQ(line(f.txtA)->text(), "a1b");
}

TEST_F(Input, NumberBoxShowsItsNumberAfterARefusedKeyOrPaste) {
    f.txtNum.setNumbersOnly(true);
    f.txtNum.setText("240");
    int changes = 0;
    f.txtNum.Change = [&] { ++changes; };
    f.txtNum.SetFocus();
    QLineEdit* box = line(f.txtNum);
    // The caret stands between 2 and 4, so a pasted 5 gives 2540 and moves the caret to 2. The box
    // is not reset between the cases, so a refused edit that moved the caret or lost a digit would
    // also spoil the last case.
    box->setCursorPosition(1);
    const struct {
        const char* name;
        const char* clipboard;
        // QLineEdit::paste() is called without any key event, so the last two cases show that the
        // number rule also holds for text that does not come by way of KeyDown and KeyPress.
        std::function<void()> edit;
        const char* text;
    } cases[] = {
        {"a letter typed", "", [&] { QTest::keyClicks(box, "x"); }, "240"},
        {"Ctrl+V of a letter", "12a", [&] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); }, "240"},
        {"the widget's own paste of a letter", "12a", [&] { box->paste(); }, "240"},
        {"the widget's own paste of digits", "5", [&] { box->paste(); }, "2540"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(c.clipboard);
        c.edit();
        EXPECT_EQ(f.txtNum.Text(), c.text);
        EXPECT_EQ(box->text().toStdString(), c.text);
    }
    // Only the paste of the digit counts. The first text was set before Change was attached, and
    // putting the box back to 240 after a refusal must not run the handler.
    EXPECT_EQ(changes, 1);
    // The caret stays where the user had it.
    EXPECT_EQ(f.txtNum.SelStart(), 2);
    EXPECT_EQ(box->cursorPosition(), 2);
}

TEST_F(Input, KeysWithoutACharacterSkipKeyPress) {
    std::vector<int> down, pressed;
    int changes = 0;
    f.txtA.setText("abc");
    f.txtA.KeyDown = [&](int& k, int) { down.push_back(k); };
    f.txtA.KeyPress = [&](int& k) { pressed.push_back(k); };
    f.txtA.Change = [&] { ++changes; };
    f.txtA.SetFocus();
    // From "abc" the caret goes to 3, then 2, then 0; Delete removes the a, and Right ends at 1 in
    // "bc". Only Delete edits, hence the single Change.
    for (Qt::Key k : {Qt::Key_End, Qt::Key_Left, Qt::Key_Home, Qt::Key_Delete, Qt::Key_Right})
        QTest::keyClick(line(f.txtA), k);
    EXPECT_EQ(down, (std::vector<int>{key::End, key::Left, key::Home, key::Delete, key::Right}));
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(f.txtA.Text(), "bc");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.txtA.SelStart(), 1);
    // Ctrl+letters are KeyPress 1-26; a KeyDown that zeroes the key stops it there.
    f.txtA.KeyDown = [&](int& k, int) {
        // The caret is at 1 in "bc", so a Backspace that got through would delete the b and add an
        // 8 to pressed.
        if (k == key::Back) k = 0;
    };
    QTest::keyClick(line(f.txtA), Qt::Key_Backspace);
    QTest::keyClick(line(f.txtA), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(pressed, std::vector<int>{3});
    EXPECT_EQ(f.txtA.Text(), "bc");
}

TEST_F(Input, NumericPadAndHighFunctionKeysHaveTheirOwnCodes) {
    std::vector<int> down, pressed;
    f.txtA.KeyDown = [&](int& k, int) { down.push_back(k); };
    f.txtA.KeyPress = [&](int& k) { pressed.push_back(k); };
    f.txtA.SetFocus();
    // Qt gives the pad's minus and the main one the same key and tells them apart only by
    // KeypadModifier, so both appear with different codes. Function keys are counted from a base:
    // F12 is F1 + 11 and F20 is F13 + 7.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int code;
    } cases[] = {
        {Qt::Key_Plus, Qt::KeypadModifier, key::Add},
        {Qt::Key_Minus, Qt::KeypadModifier, key::Subtract},
        {Qt::Key_Asterisk, Qt::KeypadModifier, key::Multiply},
        {Qt::Key_Slash, Qt::KeypadModifier, key::Divide},
        {Qt::Key_Period, Qt::KeypadModifier, key::Decimal},
        {Qt::Key_0, Qt::KeypadModifier, key::NumPad0},
        {Qt::Key_7, Qt::KeypadModifier, key::NumPad0 + 7},
        {Qt::Key_Minus, Qt::NoModifier, 189},
        {Qt::Key_7, Qt::NoModifier, '7'},
        {Qt::Key_F12, Qt::NoModifier, key::F1 + 11},
        {Qt::Key_F13, Qt::NoModifier, key::F13},
        {Qt::Key_F20, Qt::NoModifier, key::F13 + 7},
        {Qt::Key_F24, Qt::NoModifier, key::F24},
    };
    for (const auto& c : cases) {
        // Only down starts afresh for each case. pressed collects over the whole loop and is
        // compared once at the end: nine character keys leave an entry, the four function keys
        // none.
        down.clear();
        QTest::keyClick(line(f.txtA), c.key, c.mods);
        // Stops the test before down[0] is read from an empty vector.
        ASSERT_EQ(down.size(), 1u) << c.code;
        EXPECT_EQ(down[0], c.code);
    }
    // The pad's keys still type their characters.
    EXPECT_EQ(pressed, (std::vector<int>{'+', '-', '*', '/', '.', '0', '7', '-', '7'}));
}

TEST_F(Input, CodeChangesShowWithoutRunningHandlersTwice) {
    int changes = 0;
    f.txtA.Change = [&] {
        ++changes;
        // Setting the text here runs Change again from inside itself. For "abcdef" the outer call
        // sees six characters and the nested one three, where the condition is false and the
        // nesting ends: two calls, which take the count from 1 to 3.
        if (f.txtA.Text().size() > 3) f.txtA.setText(f.txtA.Text().substr(0, 3)); // cuts itself, nested
    };
    f.txtA.setText("ab");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(line(f.txtA)->text(), "ab");
    f.txtA.setText("abcdef");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(line(f.txtA)->text(), "abc");
    // A longer text typed (at the caret, the start) is cut by the handler; the widget shows the
    // model's text.
    f.txtA.SetFocus();
    // The x makes "xabc", one character too long, so the handler cuts it to "xab" and runs a
    // second time; the count goes from 3 to 5.
    QTest::keyClicks(line(f.txtA), "x");
    EXPECT_EQ(f.txtA.Text(), "xab");
    EXPECT_EQ(line(f.txtA)->text(), "xab");
    EXPECT_EQ(changes, 5);

    int clicks = 0;
    f.chkC.Click = [&] { ++clicks; };
    f.chkC.setValue(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(static_cast<QCheckBox*>(widget(f.chkC))->isChecked());
    f.opt1.setValue(true);
    // Both buttons sit in fra, so choosing the second clears the first in the model, and both
    // widgets have to follow.
    f.opt2.setValue(true);
    EXPECT_FALSE(static_cast<QRadioButton*>(widget(f.opt1))->isChecked());
    EXPECT_TRUE(static_cast<QRadioButton*>(widget(f.opt2))->isChecked());
    int combos = 0;
    f.cmb.Click = [&] { ++combos; };
    f.cmb.setListIndex(2);
    // A value set by code runs Click once. A second call would mean that the update of the widget
    // had come back to the model as a user's choice.
    EXPECT_EQ(combos, 1);
    EXPECT_EQ(static_cast<QComboBox*>(widget(f.cmb))->currentIndex(), 2);
    f.txtB.setSelStart(0);
    f.txtB.setText("hello");
    f.txtB.setSelStart(1);
    f.txtB.setSelLength(3);
    // A box without the focus shows no selection; the focus brings the model's back.
    EXPECT_EQ(line(f.txtB)->selectedText(), "");
    EXPECT_EQ(f.txtB.SelLength(), 3);
    f.txtB.SetFocus();
    // Lets events queued by the focus change run before the widget's selection is read.
    QApplication::processEvents();
    EXPECT_EQ(line(f.txtB)->selectedText(), "ell");
    EXPECT_EQ(f.txtB.SelStart(), 1);
    EXPECT_EQ(f.txtB.SelLength(), 3);
}

TEST_F(Input, ClickElsewhereRunsValidateAndCancelKeepsTheFocus) {
    Trace t;
    record(f.txtA, "A", t);
    record(f.cmdB, "B", t);
    bool cancel = true;
    // Replaces the Validate handler that record() installed, so it has to come after that call and
    // write the same kind of entry itself.
    f.txtA.Validate = [&](bool& c) {
        t.push_back("A.Validate");
        c = cancel;
    };
    f.txtA.SetFocus();
    // Drops whatever the first SetFocus logged, so the trace starts with the click.
    t.clear();
    QTest::mouseClick(widget(f.cmdB), Qt::LeftButton);
    // The press is reported before Validate is asked. Once Validate cancels, the rest of the click
    // is swallowed: no LostFocus, no Click and no MouseUp.
    EXPECT_EQ(t, (Trace{"B.MouseDown", "A.Validate"}));
    EXPECT_EQ(f.ActiveControl(), &f.txtA);
    EXPECT_TRUE(qtFocusIn(f.txtA));

    cancel = false;
    t.clear();
    QTest::mouseClick(widget(f.cmdB), Qt::LeftButton);
    // The whole focus change happens between MouseDown and Click, so the Click handler already
    // runs with cmdB active. Click comes before MouseUp.
    EXPECT_EQ(t, (Trace{"B.MouseDown", "A.Validate", "A.LostFocus", "B.GotFocus", "B.Click", "B.MouseUp"}));
    EXPECT_EQ(f.ActiveControl(), &f.cmdB);
    EXPECT_TRUE(qtFocusIn(f.cmdB));
}

TEST_F(Input, TabKeysMoveTheFocusTheModelsWay) {
    Trace t;
    record(f.txtA, "A", t);
    record(f.txtB, "B", t);
    record(f.cmdB, "C", t);
    f.txtA.SetFocus();
    t.clear();
    // Keys go to whichever widget has Qt's focus, not to a named one, so a wrong move of the focus
    // also sends the next key to the wrong place.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(t, (Trace{"A.Validate", "A.LostFocus Tab", "B.GotFocus Tab"}));
    EXPECT_TRUE(qtFocusIn(f.txtB));
    // A LostFocus that moves the focus itself wins; Qt follows where the model ends.
    f.txtB.LostFocus = [&] { f.txtA.SetFocus(); };
    // Tab would leave txtB for a later control, but LostFocus runs during the move and sends the
    // focus back to txtA, which is where both the model and Qt must end.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(f.ActiveControl(), &f.txtA);
    EXPECT_TRUE(qtFocusIn(f.txtA));
    f.txtB.LostFocus = nullptr;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Checks only that the focus left txtA and that Qt agrees with the model, not which control
    // comes before it.
    EXPECT_NE(f.ActiveControl(), &f.txtA);
    EXPECT_TRUE(qtFocusIn(*f.ActiveControl()));
    // Hiding the focused control moves the focus on, in the model and on screen.
    f.txtA.SetFocus();
    // txtB is next in the tab order, so it takes over when txtA can no longer hold the focus.
    f.txtA.setVisible(false);
    EXPECT_EQ(f.ActiveControl(), &f.txtB);
    EXPECT_TRUE(qtFocusIn(f.txtB));
}

TEST_F(Input, ClicksAndChoicesReachTheModelOnce) {
    int clicks = 0;
    f.chkC.Click = [&] { ++clicks; };
    QTest::mouseClick(widget(f.chkC), Qt::LeftButton);
    EXPECT_EQ(f.chkC.Value(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(static_cast<QCheckBox*>(widget(f.chkC))->isChecked());
    QTest::keyClick(widget(f.chkC), Qt::Key_Space);
    EXPECT_EQ(f.chkC.Value(), 0);
    EXPECT_EQ(clicks, 2);

    // The second button is clicked first so that the click on the first one has something to
    // clear.
    QTest::mouseClick(widget(f.opt2), Qt::LeftButton);
    EXPECT_TRUE(f.opt2.Value());
    QTest::mouseClick(widget(f.opt1), Qt::LeftButton);
    EXPECT_TRUE(f.opt1.Value());
    EXPECT_FALSE(static_cast<QRadioButton*>(widget(f.opt2))->isChecked());

    // Choosing the selected entry again is a Click too.
    int combos = 0;
    f.cmb.Click = [&] { ++combos; };
    auto* combo = static_cast<QComboBox*>(widget(f.cmb));
    int dropped = 0;
    f.cmb.DropDown = [&] { ++dropped; };
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(dropped, 1);
    // Emitting the signal stands in for picking from the list. The second pick leaves ListIndex at
    // 1 but still has to count, so Click cannot depend on the index having changed.
    emit combo->activated(1);
    emit combo->activated(1);
    EXPECT_EQ(f.cmb.ListIndex(), 1);
    EXPECT_EQ(combos, 2);

    // Grid: a cell click moves Row/Col; a fixed cell only reports where the mouse was.
    auto* grid = static_cast<QTableView*>(widget(f.grd));
    // The click goes to the viewport because visualRect() gives its rectangle in viewport
    // coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 2));
    EXPECT_EQ(f.grd.Row(), 2);
    EXPECT_EQ(f.grd.Col(), 2);
    EXPECT_EQ(f.ActiveControl(), &f.grd);
    // Row 0 is a fixed row: MouseRow follows the mouse there while Row stays at 2, so the Down key
    // that follows starts from 2.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 1));
    EXPECT_EQ(f.grd.Row(), 2);
    EXPECT_EQ(f.grd.MouseRow(), 0);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(f.grd.Row(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 3);

    // Tree: a click on a node is NodeClick (also on the selected one); a code selection is not.
    std::vector<std::string> clicked;
    f.tvw.NodeClick = [&](Node& n) { clicked.push_back(n.Key()); };
    auto* tree = static_cast<QTreeWidget*>(widget(f.tvw));
    QTreeWidgetItem* kid = tree->topLevelItem(0)->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(kid).center());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(kid).center());
    // Runs with the handler still attached, so a NodeClick caused by code would show up as a third
    // entry.
    f.tvw.setSelectedItem(&f.tvw.Nodes("r"));
    EXPECT_EQ(clicked, (std::vector<std::string>{"k", "k"}));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

TEST_F(Input, SmallControlsAndBarsReportToTheModel) {
    // An editable combo: each typed key through KeyPress, one Change per edit.
    int changes = 0;
    std::vector<int> pressed;
    f.cmbEdit.Change = [&] { ++changes; };
    f.cmbEdit.KeyPress = [&](int& k) { pressed.push_back(k); };
    f.cmbEdit.SetFocus();
    // Typed into the widget that holds the focus, which need not be the combo box widget itself.
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    EXPECT_EQ(f.cmbEdit.Text(), "ab");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(pressed, (std::vector<int>{'a', 'b'}));

    // A list box: a click on an entry chooses it; a click on the chosen one is a Click again.
    int clicks = 0;
    f.lst.Click = [&] { ++clicks; };
    auto* list = static_cast<QListWidget*>(widget(f.lst));
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(f.lst.ListIndex(), 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(f.ActiveControl(), &f.lst);

    // Up-down arrows step the value without taking the focus, and stop at the end.
    Trace t;
    f.ud.MouseDown = [&](int, int, float, float) { t.push_back("MouseDown"); };
    f.ud.Change = [&] { t.push_back("Change " + std::to_string(f.ud.Value())); };
    // value(0) gives a null pointer when there is no button, which the check below catches;
    // indexing an empty list would not be valid.
    auto* up = widget(f.ud)->findChildren<QToolButton*>().value(0);
    ASSERT_NE(up, nullptr);
    for (int i = 0; i < 4; ++i) QTest::mouseClick(up, Qt::LeftButton);
    // Three steps take the value from 0 to 3. The fourth click is still a MouseDown but changes
    // nothing, so no Change follows.
    EXPECT_EQ(t, (Trace{"MouseDown", "Change 1", "MouseDown", "Change 2", "MouseDown", "Change 3", "MouseDown"}));
    // The list box got the focus from the clicks above, so this check relies on the list box part
    // running first.
    EXPECT_EQ(f.ActiveControl(), &f.lst);

    // Toolbar buttons and tabs.
    std::vector<std::string> buttons;
    f.tbr.ButtonClick = [&](int, const std::string& key) { buttons.push_back(key); };
    auto actions = widget(f.tbr)->actions();
    // Guards the indexing below. Qt's actions count from 0 and the model's Buttons from 1, so
    // actions[1] is Buttons(2), the check button whose value becomes true when triggered.
    ASSERT_EQ(actions.size(), 2);
    actions[1]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(buttons, (std::vector<std::string>{"bold", "new"}));
    EXPECT_TRUE(f.tbr.Buttons(2).value);
    int tabClicks = 0;
    f.tabs.Click = [&] { ++tabClicks; };
    auto* bar = widget(f.tabs)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    // The model counts tabs from 1 and QTabBar from 0, so the same tab is 2 here and 1 in the bar.
    EXPECT_EQ(f.tabs.SelectedIndex(), 2);
    EXPECT_EQ(tabClicks, 1);
    EXPECT_EQ(bar->currentIndex(), 1);
}

TEST_F(Input, ErrorsInHandlersStopAtTheBridge) {
    // Qt does not support exceptions that pass through its event handling, so the bridge has to
    // catch them before they leave a handler. The object is never handed to the form; constructing
    // it is enough for errors to reach it, so it must exist before the first key.
    struct Recording : forms::qt::QtServices {
        std::vector<std::string> errors;
        void unhandledError(const std::string& what) override { errors.push_back(what); }
    } recording;
    // The inner lambda accepts any arguments, so one helper fits handlers with different
    // signatures. It keeps only the pointer, which is fine for string literals.
    auto boom = [](const char* what) { return [what](auto&&...) { throw std::runtime_error(what); }; };
    f.txtA.KeyPress = boom("keypress");
    f.txtB.Change = boom("change");
    f.tabs.Click = boom("tab");
    f.grd.RowColChange = boom("cell");
    f.txtA.SetFocus();
    QTest::keyClicks(line(f.txtA), "a");
    f.txtB.SetFocus();
    QTest::keyClicks(line(f.txtB), "b");
    f.tabs.SetFocus();
    // Right moves from the first tab to the second, and that runs the Click that throws.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    f.grd.SetFocus();
    QTest::keyClick(widget(f.grd), Qt::Key_Down);
    EXPECT_EQ(recording.errors, (std::vector<std::string>{"keypress", "change", "tab", "cell"}));
    // The throwing Change does not undo the edit that caused it.
    EXPECT_EQ(f.txtB.Text(), "b");
}

// A combo placed on a toolbar shows inside the bar, clear of its buttons, and takes picks as any
// combo; a highlighted menu item reaches the model; a shown-only shortcut is in the menu text and
// runs nothing.
struct BarForm : Form {
    Toolbar& tbr = add<Toolbar>("tbr");
    // Passing tbr as the parent is what puts the combo on the bar, so tbr must be declared above
    // it.
    ComboBox& cmbModel = add<ComboBox>("cmbModel", {450, 15, 1950, 3000}, tbr);
    MenuItem& mnuTools = add<MenuItem>("mnuTools");
    MenuItem& mnuLoad = add<MenuItem>("mnuLoad", {}, mnuTools);
    TextBox& txt = add<TextBox>("txt", {120, 900, 2400, 315});
    BarForm() {
        Move(0, 0, 6000, 2000);
        for (const char* b : {"New", "Open", "Save", "Configure"}) tbr.Add(b, b);
        cmbModel.setStyle(ComboBox::DropDownList);
        for (const char* s : {"Select", "One", "Two"}) cmbModel.AddItem(s);
        mnuTools.setCaption("&Tools");
        mnuLoad.setCaption("&Load");
        // The third field makes the shortcut shown-only. EntryForm's mnuUpper leaves it out, and
        // there the key does run Click.
        mnuLoad.setShortcut({'P', CtrlMask, true});
    }
};

TEST_F(Shown, ControlOnToolbarHighlightAndShownOnlyShortcut) {
    BarForm f;
    QWidget* w = show(f);
    auto* bar = static_cast<QToolBar*>(widget(f.tbr));
    auto* combo = static_cast<QComboBox*>(widget(f.cmbModel));
    ASSERT_NE(combo, nullptr);
    // geometry() is relative to the parent, so the comparison with the buttons' edges below only
    // means something if the combo is a child of the bar.
    EXPECT_EQ(combo->parentWidget(), bar);
    EXPECT_TRUE(combo->isVisible());
    int buttonsEnd = 0;
    // The cast gives null for an action whose widget is not a tool button, so only real buttons
    // count towards the right edge the combo has to clear.
    for (QAction* a : bar->actions())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) buttonsEnd = std::max(buttonsEnd, b->geometry().right());
    EXPECT_GT(combo->geometry().left(), buttonsEnd);
    int picks = 0;
    f.cmbModel.Click = [&] { ++picks; };
    // setCurrentIndex alone does not emit activated, and emitting the signal does not move the
    // index, so a user's pick takes both. The single Click shows that the index change is not
    // counted as well.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(f.cmbModel.ListIndex(), 2);
    EXPECT_EQ(picks, 1);

    std::vector<std::string> log;
    f.mnuLoad.Highlight = [&] { log.push_back("highlight"); };
    f.mnuLoad.Click = [&] { log.push_back("click"); };
    auto* menus = w->findChild<QMenuBar*>();
    ASSERT_NE(menus, nullptr);
    QAction* load = menus->actions()[0]->menu()->actions()[0];
    // Qt shows what follows the tab character in the shortcut column, so the text is visible there
    // without the action having to own the key.
    EXPECT_TRUE(load->text().endsWith("\tCtrl+P"));
    emit load->hovered();
    f.txt.SetFocus();
    // The text box has the focus when Ctrl+P arrives. A live shortcut would add "click" to the
    // log, which must still hold only the highlight.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"highlight"}));
}

TEST_F(Input, MenuShortcutsAndChoicesRunClickOnce) {
    int clicks = 0;
    f.mnuUpper.Click = [&] { ++clicks; };
    f.txtA.SetFocus();
    QTest::keyClick(line(f.txtA), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    auto* bar = w_->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    bar->actions()[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(clicks, 2);
    // Opening a menu is a Click on its title (pages enable its items there).
    int opened = 0;
    f.mnuEdit.Click = [&] { ++opened; };
    // Emits the signal the menu sends just before it opens, so nothing has to pop up during the
    // test.
    emit bar->actions()[0]->menu()->aboutToShow();
    EXPECT_EQ(opened, 1);
    f.mnuUpper.setEnabled(false);
    EXPECT_FALSE(bar->actions()[0]->menu()->actions()[0]->isEnabled());
}

TEST_F(Input, AccessKeysAreTheModels) {
    int clicks = 0;
    f.cmdB.Click = [&] { ++clicks; };
    f.txtA.SetFocus();
    // The letter comes from the caption "&Go". The key is sent to the text box, yet the button
    // runs its Click and also takes the focus.
    QTest::keyClick(line(f.txtA), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.ActiveControl(), &f.cmdB);
}

TEST(Lifetime, FormDestroyedBeforeItsWindow) {
    // Declared before the form so that the services outlive it.
    forms::qt::QtServices desktop;
    auto f = std::make_unique<EntryForm>();
    f->Show();
    // A QPointer turns null by itself when its widget is deleted, so it can be tested after the
    // form has gone.
    QPointer<QWidget> w = forms::qt::windowFor(*f);
    f->txtA.SetFocus();
    f.reset();
    QApplication::processEvents();
    // processEvents() does not reliably carry out deleteLater(), so the pending deletions are
    // delivered explicitly before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    forms::qt::closeWindows();
}

TEST(Lifetime, WindowClosedBeforeItsForm) {
    forms::qt::QtServices desktop;
    EntryForm f;
    f.Show();
    forms::qt::windowFor(f);
    // The form is still alive here. Its controls must let go of their widgets, because the setText
    // and Hide that follow would otherwise reach deleted ones.
    forms::qt::closeWindows();
    f.txtA.setText("still works");
    f.Hide();
    EXPECT_EQ(f.txtA.view(), nullptr);
}

} // namespace
} // namespace forms_qt_tests
