// Focus moves: Validate, LostFocus, GotFocus, redirects, key state, tab order.
#include "fixture.h"

using namespace forms;
using forms_tests::record;
using forms_tests::Trace;

namespace {

// The form holds two of these pages, P and Q, and the boxes of both have the same names.
// ActiveControl()->Name() is therefore "PA" for P.PA and for Q.PA alike; the traces tell them
// apart by the labels "PA" and "QA".
struct Page : UserControl {
    TextBox& PA = add<TextBox>("PA");
    TextBox& PB = add<TextBox>("PB");
};

// Each cell's text is its own position, so row 2, column 1 reads "2:1".
struct FiveRows : RowSource {
    int rowCount() const override { return 5; }
    int columnCount() const override { return 2; }
    std::string columnName(int c) const override { return "C" + std::to_string(c); }
    std::string cellText(int r, int c) const override { return std::to_string(r) + ":" + std::to_string(c); }
};

// Tab positions follow the order in which the controls are added, and the expected traces rest on
// that: Tab leads from A to B, from C to FB and from CB into the option group. A control inserted
// between two of these can change where Tab lands and which control takes over when the focused
// one is hidden or disabled.
struct FocusForm : Form {
    TreeView& T = add<TreeView>("T");
    TextBox& A = add<TextBox>("A");
    TextBox& B = add<TextBox>("B");
    TextBox& C = add<TextBox>("C");
    Frame& F = add<Frame>("F");
    TextBox& FB = add<TextBox>("FB", {}, F);
    CommandButton& CB = add<CommandButton>("CB");
    // Both buttons report the name "O", which is why cases that click either of them end on "O"
    // while their trace entries say "O0" or "O1".
    ControlArray<OptionButton> O{*this, "O", 2};
    FlexGrid& G = add<FlexGrid>("G");
    UpDown& U = add<UpDown>("U");
    Page& P = add<Page>("P");
    Page& Q = add<Page>("Q");
    DataGrid& D = add<DataGrid>("D");
    // The data grid is given a pointer to this object, so it is a member of the form and not a
    // local of the constructor.
    FiveRows rows;
    Trace t;
    // The handlers keep a reference to t. As a member, t is already constructed when this body
    // runs, and it stays at the same address as long as the form is not copied or moved.
    FocusForm() {
        // The second value is the label used in the trace, not the control's name. The frame F and
        // the pages themselves are left out, so only their inner controls leave focus entries.
        for (auto [c, n] : std::initializer_list<std::pair<Control*, const char*>>{
                 {&T, "T"}, {&A, "A"}, {&B, "B"}, {&C, "C"}, {&FB, "FB"}, {&CB, "CB"}, {&O(0), "O0"}, {&O(1), "O1"},
                 {&G, "G"}, {&U, "U"}, {&P.PA, "PA"}, {&P.PB, "PB"}, {&Q.PA, "QA"}, {&Q.PB, "QB"}, {&D, "D"}})
            record(*c, n, t);
        // The entry tells a move out of page P from a move between its two boxes. Q has no such
        // handler, so leaving Q would add nothing to the trace.
        P.ExitFocus = [this] { t.push_back("P.ExitFocus"); };
        G.setRows(5);
        G.setCols(3);
        G.RowColChange = [this] { t.push_back("G.RowColChange"); };
        U.Change = [this] { t.push_back("U.Change"); };
        D.setSource(&rows);
        // The row is read when the event runs, so the entry shows the new row: a click on row 2
        // gives "D.RowColChange 2".
        D.RowColChange = [this] { t.push_back("D.RowColChange " + std::to_string(D.Row())); };
        // One button has to be selected from the start: clicking O(0) again then gives no Click,
        // while clicking O(1) changes the selection and does.
        O(0).setValue(true);
    }
    // Returns the control's name, or "-" when no control has the focus, so that a lost focus shows
    // up as a failed comparison and not as a null pointer access.
    std::string focused() const { return ActiveControl() ? ActiveControl()->Name() : "-"; }
};

// One focus move: the state before it, the action, the exact trace it must leave and the name of
// the control that has the focus afterwards. A null setup is skipped; the action is called without
// a check and must be set.
struct FocusCase {
    const char* name;
    std::function<void(FocusForm&)> setup; // runs with A focused
    std::function<void(FocusForm&)> action;
    Trace expected;
    const char* endsOn;
};

class FormsFocus : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FormsFocus, MovesInClassicOrder) {
    // Declared before the form, so it is destroyed after it and is there for handlers that open a
    // message box. It also collects the errors checked at the end.
    test::ScriptedServices services;
    FocusForm f;
    f.A.SetFocus();
    if (GetParam().setup) GetParam().setup(f);
    // Focusing A and running the setup leave entries of their own, such as "A.GotFocus". Clearing
    // here, after both and right before the action, keeps the expected traces down to the move
    // under test.
    f.t.clear();
    GetParam().action(f);
    EXPECT_EQ(f.t, GetParam().expected);
    EXPECT_EQ(f.focused(), GetParam().endsOn);
    EXPECT_TRUE(services.errors.empty());
}

// The lambda at the end turns each case's name into part of the test name, so names must be unique
// and made of letters and digits only. The traces are compared whole: an extra, missing or swapped
// event fails the case.
INSTANTIATE_TEST_SUITE_P(
    Traces, FormsFocus,
    ::testing::Values(
        FocusCase{"TabMovesOn", nullptr, [](FocusForm& f) { test::tab(f); },
                  {"A.Validate Tab", "A.LostFocus Tab", "B.GotFocus Tab"}, "B"},
        FocusCase{"ValidateCancelKeepsFocus",
                  [](FocusForm& f) { f.A.Validate = [&f](bool& cancel) { f.t.push_back("A.Validate"); cancel = true; }; },
                  [](FocusForm& f) { test::tab(f); }, {"A.Validate"}, "A"},
        FocusCase{"SetFocusInLostFocusRedirects",
                  [](FocusForm& f) {
                      // This replaces the recording handler, so the entry has no " Tab" suffix
                      // although Tab is down.
                      f.A.LostFocus = [&f] {
                          f.t.push_back("A.LostFocus");
                          // The nested call overrides the target that Tab had picked. B gets no
                          // GotFocus, A is not validated a second time, and C still sees Tab down
                          // because the key press is not over yet.
                          f.C.SetFocus();
                      };
                  },
                  [](FocusForm& f) { test::tab(f); }, {"A.Validate Tab", "A.LostFocus", "C.GotFocus Tab"}, "C"},
        FocusCase{"LostFocusMovesGridRowBeforeGotFocus",
                  [](FocusForm& f) {
                      // Puts the grid right behind A, so that Tab goes from A to G and not to B.
                      f.G.setTabIndex(f.A.TabIndex() + 1);
                      // Changing the row raises RowColChange at once, before the grid has the
                      // focus. The handler writes no entry itself, so the expected trace has no
                      // "A.LostFocus".
                      f.A.LostFocus = [&f] { f.G.setRow(3); };
                      // Reading the row here shows that the change made in LostFocus is complete
                      // by the time the grid gets the focus: the entry ends in 3.
                      f.G.GotFocus = [&f] { f.t.push_back("G.GotFocus Row " + std::to_string(f.G.Row())); };
                  },
                  [](FocusForm& f) { test::tab(f); }, {"A.Validate Tab", "G.RowColChange", "G.GotFocus Row 3"}, "G"},
        FocusCase{"ClickTextBox", nullptr, [](FocusForm& f) { test::click(f.B); },
                  {"B.MouseDown", "A.Validate", "A.LostFocus", "B.GotFocus", "B.MouseUp", "B.Click"}, "B"},
        FocusCase{"ClickOption", nullptr, [](FocusForm& f) { test::click(f.O(1)); },
                  {"O1.MouseDown", "A.Validate", "A.LostFocus", "O1.GotFocus", "O1.MouseUp", "O1.Click"}, "O"},
        FocusCase{"ClickSelectedOptionHasNoClick", nullptr, [](FocusForm& f) { test::click(f.O(0)); },
                  {"O0.MouseDown", "A.Validate", "A.LostFocus", "O0.GotFocus", "O0.MouseUp"}, "O"},
        FocusCase{"ClickButtonClicksBeforeMouseUp", nullptr, [](FocusForm& f) { test::click(f.CB); },
                  {"CB.MouseDown", "A.Validate", "A.LostFocus", "CB.GotFocus", "CB.Click", "CB.MouseUp"}, "CB"},
        FocusCase{"ClickButtonCancelledByValidate",
                  [](FocusForm& f) { f.A.Validate = [](bool& cancel) { cancel = true; }; },
                  [](FocusForm& f) { test::click(f.CB); }, {"CB.MouseDown"}, "A"},
        FocusCase{"ClickGridCell", nullptr, [](FocusForm& f) { test::clickCell(f.G, 2, 1); },
                  {"G.RowColChange", "G.MouseDown", "A.Validate", "A.LostFocus", "G.GotFocus", "G.MouseUp", "G.Click"},
                  "G"},
        // A data grid takes the focus as the press reaches it; the row moves once it has it.
        FocusCase{"ClickDataGridRow", nullptr, [](FocusForm& f) { test::clickRow(f.D, 2); },
                  {"D.MouseDown", "A.Validate", "A.LostFocus", "D.GotFocus", "D.RowColChange 2", "D.MouseUp", "D.Click"},
                  "D"},
        FocusCase{"ClickDataGridRowCancelledByValidate",
                  [](FocusForm& f) { f.A.Validate = [](bool& cancel) { cancel = true; }; },
                  [](FocusForm& f) { test::clickRow(f.D, 2); }, {"D.MouseDown"}, "A"},
        FocusCase{"UpDownTakesNoFocus", nullptr, [](FocusForm& f) { test::clickUp(f.U); },
                  {"U.MouseDown", "U.Change", "U.MouseUp"}, "A"},
        FocusCase{"MessageBoxInsideLostFocus",
                  [](FocusForm& f) {
                      // The message box opens in the middle of the focus move. The move must go on
                      // to B once it is answered, with Tab still reported down in B.GotFocus.
                      f.A.LostFocus = [&f] {
                          f.t.push_back("A.LostFocus");
                          // The scripted services answer the box with 1, the value of OK, which
                          // gives the entry "answer 1".
                          f.t.push_back("answer " + std::to_string(MsgBox("Out of range", mb::OKCancel)));
                      };
                  },
                  [](FocusForm& f) { test::tab(f); }, {"A.Validate Tab", "A.LostFocus", "answer 1", "B.GotFocus Tab"},
                  "B"},
        FocusCase{"SetFocusOnDisabledIsNoOp", [](FocusForm& f) { f.B.setEnabled(false); },
                  [](FocusForm& f) { f.B.SetFocus(); }, {}, "A"},
        FocusCase{"SetFocusOnHiddenIsNoOp", [](FocusForm& f) { f.B.setVisible(false); },
                  [](FocusForm& f) { f.B.SetFocus(); }, {}, "A"},
        FocusCase{"SetFocusInsideDisabledFrameIsNoOp", [](FocusForm& f) { f.F.setEnabled(false); },
                  [](FocusForm& f) { f.FB.SetFocus(); }, {}, "A"},
        FocusCase{"TabSkipsControlsOfDisabledFrame",
                  [](FocusForm& f) {
                      // The focus starts on C because FB, the only control inside the frame, comes
                      // next. With the frame disabled, Tab has to pass over FB and land on CB.
                      f.C.SetFocus();
                      f.F.setEnabled(false);
                  },
                  [](FocusForm& f) { test::tab(f); }, {"C.Validate Tab", "C.LostFocus Tab", "CB.GotFocus Tab"}, "CB"},
        FocusCase{"ShiftTabGoesBack", [](FocusForm& f) { f.B.SetFocus(); }, [](FocusForm& f) { test::tab(f, true); },
                  {"B.Validate Tab", "B.LostFocus Tab", "A.GotFocus Tab"}, "A"},
        FocusCase{"LeavingPageRunsExitFocus", [](FocusForm& f) { f.P.PA.SetFocus(); },
                  [](FocusForm& f) { test::click(f.T); },
                  {"T.MouseDown", "PA.Validate", "PA.LostFocus", "P.ExitFocus", "T.GotFocus", "T.MouseUp", "T.Click"},
                  "T"},
        FocusCase{"MovingInsidePageHasNoExitFocus", [](FocusForm& f) { f.P.PA.SetFocus(); },
                  [](FocusForm& f) { test::tab(f); }, {"PA.Validate Tab", "PA.LostFocus Tab", "PB.GotFocus Tab"}, "PB"},
        FocusCase{"HidingFocusedControlMovesOnWithoutValidate", nullptr, [](FocusForm& f) { f.A.setVisible(false); },
                  {"A.LostFocus", "B.GotFocus"}, "B"},
        FocusCase{"DisablingFrameOfFocusedControlMovesOn",
                  [](FocusForm& f) { f.FB.SetFocus(); }, [](FocusForm& f) { f.F.setEnabled(false); },
                  {"FB.LostFocus", "CB.GotFocus"}, "CB"},
        FocusCase{"LastControlOfPageHandsFocusOut",
                  [](FocusForm& f) {
                      // PB is the last box of page P, so Tab would normally lead on to the first
                      // box of Q. The focus is set before the handler is replaced, and the entries
                      // made so far are cleared before the action.
                      f.P.PB.SetFocus();
                      f.P.PB.LostFocus = [&f] {
                          f.t.push_back("PB.LostFocus");
                          // A negative value means the key is down. Tab is down here, so the focus
                          // goes to T in place of Q.PA; P.ExitFocus still runs, after PB.LostFocus
                          // and before T.GotFocus.
                          if (GetKeyState(key::Tab) < 0) f.T.SetFocus();
                      };
                  },
                  [](FocusForm& f) { test::tab(f); },
                  {"PB.Validate Tab", "PB.LostFocus", "P.ExitFocus", "T.GotFocus Tab"}, "T"},
        FocusCase{"LastControlOfPageLeftByMouseMovesNormally",
                  [](FocusForm& f) {
                      f.P.PB.SetFocus();
                      f.P.PB.LostFocus = [&f] {
                          f.t.push_back("PB.LostFocus");
                          // The same handler as in the Tab case, but now a click moves the focus.
                          // Tab is up, the redirect is skipped and the focus reaches Q.PA, whose
                          // name is also "PA".
                          if (GetKeyState(key::Tab) < 0) f.T.SetFocus();
                      };
                  },
                  [](FocusForm& f) { test::click(f.Q.PA); },
                  {"QA.MouseDown", "PB.Validate", "PB.LostFocus", "P.ExitFocus", "QA.GotFocus", "QA.MouseUp", "QA.Click"},
                  "PA"}),
    [](const auto& info) { return std::string(info.param.name); });

// The state is sampled inside A's GotFocus, as it holds only during the move. Shift+Tab from B
// leads back to A, so that handler runs.
TEST(FormsFocus, ShiftIsDownForShiftTab) {
    FocusForm f;
    f.B.SetFocus();
    // Zero means up, so the checks for a negative value also fail if GotFocus does not run at all.
    short shift = 0, tab = 0;
    f.A.GotFocus = [&] {
        shift = GetKeyState(key::Shift);
        tab = GetKeyState(key::Tab);
    };
    test::tab(f, true);
    EXPECT_LT(shift, 0);
    EXPECT_LT(tab, 0);
    EXPECT_EQ(GetKeyState(key::Tab), 0); // the press is over
}

TEST(FormsFocus, ClickReportsTabUp) {
    FocusForm f;
    f.A.SetFocus();
    // Starts at a value other than the expected 0, so the test fails if LostFocus does not run.
    short tab = 1;
    f.A.LostFocus = [&] { tab = GetKeyState(key::Tab); };
    test::click(f.B);
    EXPECT_EQ(tab, 0);
}

// Selecting O(1) takes the selection away from O(0), which the form's constructor had selected.
// Tab from CB must then skip O(0), though it comes first. The check compares addresses because
// both buttons have the same name.
TEST(FormsFocus, TabEntersOptionGroupAtSelectedButton) {
    FocusForm f;
    f.CB.SetFocus();
    f.O(1).setValue(true);
    test::tab(f);
    EXPECT_EQ(f.ActiveControl(), &f.O(1));
}

// Tab order renumbering: the control moves to the new position and the others shift.
struct OrderForm : Form {
    TextBox& A = add<TextBox>("A");
    TextBox& B = add<TextBox>("B");
    TextBox& C = add<TextBox>("C");
    TextBox& D = add<TextBox>("D");
    // Joins the one-letter names in tab order, so a whole order can be compared as one string such
    // as "ADBC".
    std::string order() const {
        std::string s;
        for (Control* c : tabOrder()) s += c->Name();
        return s;
    }
};

TEST(FormsTabOrder, SettingTabIndexMovesAndShifts) {
    OrderForm f;
    EXPECT_EQ(f.order(), "ABCD");
    // D moves from position 3 to 1, and B and C each go up by one to 2 and 3; A stays at 0.
    f.D.setTabIndex(1);
    EXPECT_EQ(f.order(), "ADBC");
    EXPECT_EQ(f.A.TabIndex(), 0);
    EXPECT_EQ(f.D.TabIndex(), 1);
    EXPECT_EQ(f.B.TabIndex(), 2);
    EXPECT_EQ(f.C.TabIndex(), 3);
    f.A.setTabIndex(99); // beyond the end: last
    EXPECT_EQ(f.order(), "DBCA");
    // An index below zero counts as the first position: "DBCA" becomes "CDBA".
    f.C.setTabIndex(-5);
    EXPECT_EQ(f.order(), "CDBA");
}

// Switching the tab stop off does not cost B its place in the order: once it is on again, Tab from
// A lands on B as before.
TEST(FormsTabOrder, TabStopSwitchedAtRunTime) {
    OrderForm f;
    f.A.SetFocus();
    f.B.setTabStop(false);
    test::tab(f);
    EXPECT_EQ(f.ActiveControl(), &f.C);
    f.A.SetFocus();
    f.B.setTabStop(true);
    test::tab(f);
    EXPECT_EQ(f.ActiveControl(), &f.B);
    // Without a tab stop the control still takes the focus by code and by mouse.
    f.B.setTabStop(false);
    test::click(f.B);
    EXPECT_EQ(f.ActiveControl(), &f.B);
}

// Tab from the last control leads to the first, and Shift+Tab from the first leads back to the
// last.
TEST(FormsTabOrder, TabWrapsAroundTheForm) {
    OrderForm f;
    f.D.SetFocus();
    test::tab(f);
    EXPECT_EQ(f.ActiveControl(), &f.A);
    test::tab(f, true);
    EXPECT_EQ(f.ActiveControl(), &f.D);
}

} // namespace
