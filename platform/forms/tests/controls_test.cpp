// Trees, list views, grids, bars, menus, pictures, control arrays and the view hook.
#include "fixture.h"

using namespace forms;
using forms_tests::Trace;

namespace {

// Adds St, ErrorMsg, Prompt and B in that order, which fixes their positions as 1 to 4. The focus
// starts on A, so a click on the tree has to take it from there and A's Validate gets its say.
struct TreeForm : Form {
    TextBox& A = add<TextBox>("A");
    TreeView& tv = add<TreeView>("tvPrompt");
    Trace t;
    TreeForm() {
        tv.AddRoot("St", "Start-up");
        tv.Add("St", TreeView::Child, "ErrorMsg", "Error messages");
        tv.Add("St", TreeView::Child, "Prompt", "Prompts");
        tv.AddRoot("B", "Barcode");
        tv.NodeClick = [this](Node& n) { t.push_back("NodeClick " + n.Key()); };
        A.SetFocus();
    }
};

// Two orders are checked side by side: positions follow the order of adding, while Child, Next and
// the siblings follow the place in the tree. Prompt is node 3 but the second child of St.
TEST(FormsTree, KeyedNodesAndFamily) {
    TreeForm f;
    Node& st = f.tv.Nodes("St");
    EXPECT_EQ(st.Children(), 2);
    EXPECT_EQ(st.Child()->Key(), "ErrorMsg");
    EXPECT_EQ(st.Child()->LastSibling()->Key(), "Prompt");
    EXPECT_EQ(st.LastChild()->Key(), "Prompt");
    EXPECT_EQ(st.Next()->Key(), "B");
    EXPECT_EQ(f.tv.Nodes("Prompt").Parent(), &st);
    EXPECT_EQ(f.tv.Nodes("Prompt").FullPath(), "Start-up\\Prompts");
    EXPECT_EQ(f.tv.Nodes(4).Key(), "B"); // by position in the order of adding
    EXPECT_EQ(f.tv.Nodes("Prompt").Index(), 3);
    // Four nodes counted from 1, so 5 is the first position that throws.
    EXPECT_THROW(f.tv.Nodes(5), std::out_of_range);
    // Previous makes the new node a sibling just ahead of ErrorMsg, which turns it into St's first
    // child.
    f.tv.Add("ErrorMsg", TreeView::Previous, "First", "first");
    EXPECT_EQ(st.Child()->Key(), "First");
    // First goes to the front of the siblings of the named node. B is a root, so Zero comes before
    // St as well.
    f.tv.Add("B", TreeView::First, "Zero", "zero");
    EXPECT_EQ(f.tv.roots().front()->Key(), "Zero");
}

// Keys are unique over the whole tree. The way a missing key is reported depends on the call: Add
// and Remove throw invalid_argument, Nodes throws out_of_range, and find returns null. The count
// of 4 shows that the failed Adds left no half-made node behind.
TEST(FormsTree, BadKeysAreErrorsAndAddNothing) {
    TreeForm f;
    EXPECT_THROW(f.tv.Add("St", TreeView::Child, "Prompt", "again"), std::invalid_argument);
    EXPECT_THROW(f.tv.Add("Nope", TreeView::Child, "x", "x"), std::invalid_argument);
    EXPECT_THROW(f.tv.Remove("Nope"), std::invalid_argument);
    EXPECT_THROW(f.tv.Nodes("Nope"), std::out_of_range);
    EXPECT_EQ(f.tv.NodeCount(), 4);
    EXPECT_EQ(f.tv.find("x"), nullptr);
}

TEST(FormsTree, RemoveTakesSubtreeAndSelection) {
    TreeForm f;
    f.tv.setSelectedItem(&f.tv.Nodes("Prompt"));
    // Takes ErrorMsg and Prompt along with St, so 4 - 3 = 1 node is left. The selected Prompt is
    // among them, and the selection becomes null rather than moving to B.
    f.tv.Remove("St");
    EXPECT_EQ(f.tv.NodeCount(), 1);
    EXPECT_EQ(f.tv.SelectedItem(), nullptr);
    EXPECT_EQ(f.tv.find("Prompt"), nullptr);
    EXPECT_EQ(f.tv.Nodes(1).Key(), "B"); // positions close up
    f.tv.AddRoot("Prompt", "keys are free again");
    // Neither selecting from code nor losing the selected node runs NodeClick.
    EXPECT_TRUE(f.t.empty());
}

TEST(FormsTree, NodeClickOnUserSelectionOnly) {
    TreeForm f;
    f.tv.setSelectedItem(&f.tv.Nodes("B")); // code: no event
    EXPECT_TRUE(f.t.empty());
    test::clickNode(f.tv, "B"); // the node already selected: still NodeClick
    test::clickNode(f.tv, "St");
    EXPECT_EQ(f.tv.SelectedItem()->Key(), "St");
    // With St expanded, its first child ErrorMsg is the next node for Down.
    f.tv.Nodes("St").setExpanded(true);
    test::pressKey(f, key::Down); // keyboard move
    test::pressKey(f, key::Up);
    test::pressKey(f, key::Up); // at the top: nothing
    // Two clicks and two moves make four entries; the third key press, at the top node, adds none.
    EXPECT_EQ(f.t, (Trace{"NodeClick B", "NodeClick St", "NodeClick ErrorMsg", "NodeClick St"}));
    EXPECT_EQ(f.ActiveControl(), &f.tv);
}

// The click has to win the focus before it may select. A keeps the focus by cancelling its
// Validate, so the tree sees neither a selection nor an event.
TEST(FormsTree, ClickRefusedByValidateSelectsNothing) {
    TreeForm f;
    f.A.Validate = [](bool& cancel) { cancel = true; };
    test::clickNode(f.tv, "B");
    EXPECT_TRUE(f.t.empty());
    EXPECT_EQ(f.tv.SelectedItem(), nullptr);
}

// Two items in report view, with "10" in the Size column of the first. The DblClick handler reads
// SelectedItem without a null check, so it relies on the double click having selected its item
// first.
struct ListViewForm : Form {
    ListView& lv = add<ListView>("lv1");
    Trace t;
    ListViewForm() {
        lv.setView(ListView::Report);
        lv.addColumn("Name", 2000);
        lv.addColumn("Size", 1000, Align::Right);
        lv.Add("a", "alpha").setSubItems(1, "10");
        lv.Add("b", "beta");
        lv.ItemClick = [this](ListItem& i) { t.push_back("ItemClick " + i.Key()); };
        lv.DblClick = [this] { t.push_back("DblClick " + lv.SelectedItem()->Key()); };
        lv.KeyPress = [this](int& k) { t.push_back("KeyPress " + std::to_string(k)); };
    }
};

TEST(FormsListViewItems, KeysIndexesAndSubItems) {
    ListViewForm f;
    EXPECT_EQ(f.lv.Count(), 2);
    EXPECT_EQ(f.lv.SelectedItem(), nullptr); // adding selects nothing
    // Inserted at position 1, so a moves from Index 1 to 2; keys stay with their items while
    // positions shift.
    f.lv.Add(1, "z", "zeta", 4);
    EXPECT_EQ(f.lv.ListItems(1).Key(), "z");
    EXPECT_EQ(f.lv.ListItems(1).Icon(), 4);
    EXPECT_EQ(f.lv.find("a")->Index(), 2);
    EXPECT_EQ(f.lv.find("a")->SubItems(1), "10");
    // A sub-item that was never set reads as empty text instead of throwing, unlike an item
    // position out of range.
    EXPECT_EQ(f.lv.find("a")->SubItems(5), "");
    EXPECT_THROW(f.lv.Add("a", "dup"), std::invalid_argument);
    // Three items are present by now, so 4 is the first position past the end.
    EXPECT_THROW(f.lv.ListItems(4), std::out_of_range);
    f.lv.Remove("z");
    EXPECT_EQ(f.lv.ListItems(1).Key(), "a");
}

TEST(FormsListViewItems, ClicksKeysAndLabelEditing) {
    test::ScriptedServices s;
    ListViewForm f;
    // A click on the list that hits no item: it takes the focus, which type needs below, and adds
    // nothing to the trace.
    test::click(f.lv);
    f.lv.userClickItem(*f.lv.find("b"));
    // Selects a before DblClick runs, as the trace shows with "DblClick a", but gives no ItemClick
    // of its own.
    f.lv.userDblClickItem(*f.lv.find("a"));
    test::type(f, "x");
    // 120 is the character code of x.
    EXPECT_EQ(f.t, (Trace{"ItemClick b", "DblClick a", "KeyPress 120"}));

    // Label editing: AfterLabelEdit may change or refuse the new text.
    f.lv.AfterLabelEdit = [](bool& cancel, std::string& text) {
        if (text.empty()) cancel = true;
        else text += "!";
    };
    f.lv.userBeginEdit(*f.lv.find("a"));
    EXPECT_EQ(f.lv.editing(), f.lv.find("a"));
    // The handler gets the typed text by reference: "renamed" comes back as "renamed!" and that is
    // what is stored.
    f.lv.userEndEdit("renamed");
    EXPECT_EQ(f.lv.find("a")->Text(), "renamed!");
    f.lv.userBeginEdit(*f.lv.find("a"));
    // The handler cancels an empty text, so the label keeps the value of the edit before.
    f.lv.userEndEdit("");
    EXPECT_EQ(f.lv.find("a")->Text(), "renamed!");
    // BeforeLabelEdit cancels; Manual mode needs StartLabelEdit.
    f.lv.BeforeLabelEdit = [](bool& cancel) { cancel = true; };
    f.lv.userBeginEdit(*f.lv.find("a"));
    EXPECT_EQ(f.lv.editing(), nullptr);
    // Removed so that the refusal checked next can come from Manual mode alone.
    f.lv.BeforeLabelEdit = nullptr;
    f.lv.setLabelEdit(ListView::Manual);
    f.lv.userBeginEdit(*f.lv.find("a"));
    EXPECT_EQ(f.lv.editing(), nullptr);
    // Edits the selected item, which is still a from the double click above.
    f.lv.StartLabelEdit();
    EXPECT_EQ(f.lv.editing(), f.lv.find("a"));
    EXPECT_TRUE(s.errors.empty());
}

TEST(FormsListViewItems, ClickOnTheSelectedLabelEdits) {
    test::ScriptedServices s;
    struct Case {
        ListView::LabelEditMode mode;
        bool selectedFirst; // the item was selected by an earlier click
        bool dblClick;      // the second click is a double click's first
        bool editing;
    } cases[] = {
        {ListView::Automatic, true, false, true},   // a click on the selected label
        {ListView::Automatic, false, false, false}, // a click that selects
        {ListView::Manual, true, false, false},     // only StartLabelEdit
        {ListView::Automatic, true, true, false},   // a double click opens, it does not edit
    };
    // A fresh form for each case, since a selection or an open edit would carry over into the
    // next.
    for (const Case& c : cases) {
        ListViewForm f;
        f.lv.setLabelEdit(c.mode);
        // The list needs the focus beforehand: without it the click would only focus and select,
        // and no case could reach editing.
        test::focus(f.lv);
        if (c.selectedFirst) f.lv.userClickItem(*f.lv.find("b"));
        f.lv.userClickItem(*f.lv.find("b"));
        // Follows the click that would have started an edit on the selected label; with it, no
        // edit may be left open.
        if (c.dblClick) f.lv.userDblClickItem(*f.lv.find("b"));
        EXPECT_EQ(f.lv.editing() != nullptr, c.editing) << int(c.mode) << c.selectedFirst << c.dblClick;
    }
    // A click on a list without the focus only focuses and selects.
    ListViewForm f;
    // Selects from code, so the item is selected while the list has no focus. That separates the
    // two conditions: the selection alone does not make a click edit.
    f.lv.setSelectedItem(f.lv.find("a"));
    f.lv.userClickItem(*f.lv.find("a"));
    EXPECT_TRUE(f.lv.hasFocus());
    EXPECT_EQ(f.lv.editing(), nullptr);
    EXPECT_TRUE(s.errors.empty());
}

// Pictures are numbered from 1, and items refer to them by that number. An entry with bad data
// must therefore still take up its number, or the later pictures would all shift by one.
TEST(FormsListViewItems, PictureListNumbersThePictures) {
    PictureList pictures;
    // A picture of 2 x 1 needs exactly the two pixels given here; the 3 x 3 one below would need
    // nine and has two.
    pictures.Add({2, 1, {0xFF000000u, 0xFFFFFFFFu}});
    pictures.Add({3, 3, {1, 2}}); // pixels missing: kept empty, so that the numbers stay
    EXPECT_EQ(pictures.Count(), 2);
    ASSERT_NE(pictures.ListImages(1), nullptr);
    EXPECT_EQ(pictures.ListImages(1)->Width, 2);
    EXPECT_EQ(pictures.ListImages(2)->Width, 0);
    EXPECT_EQ(pictures.ListImages(2)->Pixels.size(), 0u);
    // Numbers outside 1 to Count give null rather than an exception, so an item with icon 0 can
    // simply have no picture.
    EXPECT_EQ(pictures.ListImages(0), nullptr);
    EXPECT_EQ(pictures.ListImages(3), nullptr);

    ListViewForm f;
    EXPECT_EQ(f.lv.Icons(), nullptr);
    // Icons returns this very address, so the list view refers to the caller's object. It is
    // declared before the form and therefore outlives it.
    f.lv.setIcons(&pictures);
    EXPECT_EQ(f.lv.Icons(), &pictures);
    f.lv.find("a")->setIcon(1);
    // The path from an item to its pixels: the item's icon number, looked up in the list that its
    // view points to.
    EXPECT_EQ(f.lv.Icons()->ListImages(f.lv.find("a")->Icon())->Pixels[1], 0xFFFFFFFFu);
}

// Cell positions are sums of the widths and heights before the cell, measured from the grid's own
// corner. Sizes set for single columns or rows count with their own value, the others with the
// default.
TEST(FormsGrid, CellsSizesAndPositionsInTwips) {
    struct F : Form {
        FlexGrid& grd = add<FlexGrid>("grdFields", {120, 480, 6000, 3000});
    } f;
    auto& g = f.grd;
    g.setRows(9);
    g.setCols(4);
    g.setColWidth(0, 500);
    g.setColWidth(1, 1500);
    g.setRowHeight(0, 300);
    g.setTextMatrix(0, 1, "Name");
    g.setTextMatrix(3, 2, "x");
    EXPECT_EQ(g.TextMatrix(3, 2), "x");
    g.setRow(3);
    g.setCol(2);
    EXPECT_EQ(g.Text(), "x");
    // Columns 0 and 1 lie to the left of column 2: 500 + 1500 = 2000.
    EXPECT_EQ(g.CellLeft(), 500 + 1500);
    // Row 3 has the fixed row of 300 above it and rows 1 and 2 at the default height.
    EXPECT_EQ(g.CellTop(), 300 + 2 * FlexGrid::DefaultRowHeight);
    EXPECT_EQ(g.CellWidth(), FlexGrid::DefaultColWidth);
    // A floating editor goes where the pages put it.
    EXPECT_EQ(g.Left() + g.CellLeft() - 10, 2110);
    // Row 1 is scrolled out of sight, so only row 2 counts. The fixed row stays in view and its
    // 300 remains in the sum.
    g.setTopRow(2); // scrolled by one row
    EXPECT_EQ(g.CellTop(), 300 + FlexGrid::DefaultRowHeight);
    // Growing keeps texts; shrinking clamps the current cell.
    g.setCols(6);
    EXPECT_EQ(g.TextMatrix(0, 1), "Name");
    EXPECT_EQ(g.TextMatrix(3, 2), "x");
    g.setRows(3);
    // The current row was 3; with rows 0 to 2 left it moves to the last one.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_THROW(g.TextMatrix(3, 0), std::out_of_range);
    EXPECT_THROW(g.setTextMatrix(0, 6, "y"), std::out_of_range);
    EXPECT_THROW(g.setRow(-1), std::out_of_range);
    EXPECT_THROW(g.setRows(0), std::out_of_range); // fewer than the fixed rows
    EXPECT_THROW(g.setRows(2'000'000), std::out_of_range); // a count no grid can hold
    // The refused row counts above left the grid as it was.
    EXPECT_EQ(g.Rows(), 3);
}

// The colour of a cell comes from the cell itself if one was set, then from the fixed colour for
// fixed rows, or else from the grid. CellForeColor reads the current cell, cellForeColor the cell
// at an address.
TEST(FormsGrid, CellColoursAndFixedColours) {
    struct F : Form {
        FlexGrid& grd = add<FlexGrid>("grd");
    } f;
    auto& g = f.grd;
    g.setRows(3);
    g.setCols(3);
    g.setForeColor(color::Black);
    g.setForeColorFixed(RGB(0, 0, 128));
    g.setRow(2);
    g.setCol(1);
    EXPECT_EQ(g.CellForeColor(), color::Black);
    g.setCellForeColor(RGB(128, 128, 128));
    EXPECT_EQ(g.CellForeColor(), 0x808080u);
    // Row 1 has no colour of its own, so the grid's black shows that only cell (2, 1) was changed.
    EXPECT_EQ(g.cellForeColor(1, 1), color::Black);
    // Row 0 is a fixed row, so ForeColorFixed applies and not ForeColor.
    EXPECT_EQ(g.cellForeColor(0, 1), RGB(0, 0, 128));
    g.setCellBackColor(color::White);
    EXPECT_EQ(g.cellBackColor(2, 1), color::White);
    g.setColAlignment(1, FlexGrid::AlignCenterCenter);
    EXPECT_EQ(g.cellAlignment(1, 1), FlexGrid::AlignCenterCenter);
}

TEST(FormsGrid, CellFontSizeIsPerCellAndClearedWithTheCells) {
    struct F : Form {
        FlexGrid& grd = add<FlexGrid>("grd");
    } f;
    auto& g = f.grd;
    g.setRows(3);
    g.setCols(3);
    EXPECT_EQ(g.cellFontSize(0, 1), 0.0f) << "no size of its own: the grid's font";
    // Code may make a fixed row current, which a user's click or key cannot.
    g.setRow(0);
    g.setCol(1);
    g.setCellFontSize(12);
    EXPECT_EQ(g.CellFontSize(), 12.0f);
    EXPECT_EQ(g.cellFontSize(0, 1), 12.0f);
    EXPECT_EQ(g.cellFontSize(1, 1), 0.0f) << "other cells keep the grid's font";
    g.setRow(2);
    // A size below zero is kept as 0, the value that means the grid's font. The current column is
    // still 1, so this is cell (2, 1).
    g.setCellFontSize(-3);
    EXPECT_EQ(g.cellFontSize(2, 1), 0.0f);
    g.Clear();
    EXPECT_EQ(g.cellFontSize(0, 1), 0.0f);
}

// A 4 x 3 grid that counts its RowColChange events.
struct CountedGrid : Form {
    FlexGrid& grd = add<FlexGrid>("grd");
    int changes = 0;
    CountedGrid() {
        grd.setRows(4);
        grd.setCols(3);
        // Set after the sizes, so that nothing the set-up does is counted.
        grd.RowColChange = [this] { ++changes; };
    }
};

// One cell coloured and read from code: the current cell stays and no RowColChange runs.
TEST(FormsGrid, CellColourByAddressLeavesTheCurrentCell) {
    CountedGrid f;
    f.grd.setRow(2);
    f.grd.setCol(1);
    // The two moves above were counted; from here on any change comes from the addressed setters.
    f.changes = 0;
    f.grd.setTextMatrix(3, 2, "x");
    f.grd.setCellForeColor(3, 2, RGB(128, 128, 128));
    f.grd.setCellBackColor(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(f.grd.TextMatrix(3, 2), "x");
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(f.grd.Row(), 2);
    EXPECT_EQ(f.grd.Col(), 1);
    EXPECT_EQ(f.grd.cellForeColor(3, 2), RGB(128, 128, 128));
    EXPECT_EQ(f.grd.cellBackColor(0, 0), RGB(1, 2, 3));
    EXPECT_NE(f.grd.CellForeColor(), RGB(128, 128, 128)); // the current cell kept its own
    // Rows run from 0 to 3, so 4 is out of range; the addressed setters check it as setTextMatrix
    // does.
    EXPECT_THROW(f.grd.setCellForeColor(4, 0, RGB(0, 0, 0)), std::out_of_range);
}

// RowColChange runs for a real move, whether it comes from code or from a key. A new grid stands
// on row 1, so setting row 1 is no move.
TEST(FormsGrid, RowColChangeFromCodeAndKeys) {
    CountedGrid f;
    f.grd.setRow(1); // already there
    EXPECT_EQ(f.changes, 0);
    f.grd.setRow(2);
    f.grd.SetFocus();
    test::pressKey(f, key::Down);
    test::pressKey(f, key::Down); // past the last row: stays
    test::pressKey(f, key::Left); // into the fixed column: stays
    // One change for setRow(2) and one for the first Down, from 2 to 3; the two blocked keys add
    // none.
    EXPECT_EQ(f.changes, 2);
    EXPECT_EQ(f.grd.Row(), 3);
    test::clickCell(f.grd, 0, 2); // fixed row: MouseRow/MouseCol only
    EXPECT_EQ(f.grd.MouseRow(), 0);
    EXPECT_EQ(f.grd.MouseCol(), 2);
    EXPECT_EQ(f.grd.Row(), 3);
    EXPECT_EQ(f.changes, 2);
}

TEST(FormsBars, TabStripStatusBarToolbar) {
    test::ScriptedServices s;
    struct F : Form {
        TabStrip& tabs = add<TabStrip>("tabMain");
        StatusBar& sb = add<StatusBar>("sbMain");
        Toolbar& tb = add<Toolbar>("tbMain");
        Trace t;
        F() {
            tabs.Add("gen", "&General");
            tabs.Add("adv", "&Advanced");
            tabs.Click = [this] { t.push_back("tab " + std::to_string(tabs.SelectedIndex())); };
            sb.Add("msg", "Ready");
            tb.Add("open", "", Toolbar::Default, "Open");
            tb.Add("", "", Toolbar::Separator);
            tb.Add("bold", "", Toolbar::Check);
            tb.ButtonClick = [this](int i, const std::string& key) { t.push_back(key + std::to_string(i)); };
        }
    } f;
    // The first tab added is the selected one, without any call to select it.
    EXPECT_EQ(f.tabs.SelectedIndex(), 1);
    test::chooseTab(f.tabs, 2);
    test::chooseTab(f.tabs, 2); // the same tab: no Click
    // Unlike a selection in a tree, a tab selected from code runs Click, which gives "tab 1" in
    // the trace.
    f.tabs.setSelectedIndex(1);
    // Refused before anything changes, so it leaves no Click behind.
    EXPECT_THROW(f.tabs.setSelectedIndex(3), std::out_of_range);
    f.sb.setPanelText(1, "Saved");
    EXPECT_EQ(f.sb.Panels(1).text, "Saved");
    f.tb.userClickButton(1);
    f.tb.userClickButton(2); // separator
    f.tb.userClickButton(3);
    f.tb.setButtonEnabled(1, false);
    // A disabled button and, below, an index without a button are ignored without an exception, as
    // the separator is.
    f.tb.userClickButton(1);
    f.tb.userClickButton(9);
    EXPECT_EQ(f.t, (Trace{"tab 2", "tab 1", "open1", "bold3"}));
    // One click on a Check button turns its value from false to true.
    EXPECT_TRUE(f.tb.Buttons(3).value);
    EXPECT_TRUE(s.errors.empty());
}

// A combo box placed on a toolbar: it is the toolbar's child, takes the focus and its pick as any
// combo does, and goes with the toolbar when that is hidden or disabled.
TEST(FormsBars, ControlOnAToolbar) {
    test::ScriptedServices s;
    struct F : Form {
        Toolbar& tb = add<Toolbar>("tbMain");
        // The last argument makes the toolbar the parent; the place is given within the same call.
        ComboBox& cmb = add<ComboBox>("cmbModel", {4050, 15, 1950, 3000}, tb);
        TextBox& txt = add<TextBox>("txtName", {0, 600, 1200, 300});
        Trace t;
        F() {
            tb.Add("new", "New");
            cmb.setStyle(ComboBox::DropDownList);
            cmb.AddItem("Select");
            cmb.AddItem("Model 1");
            cmb.Click = [this] { t.push_back("pick " + std::to_string(cmb.ListIndex())); };
        }
    } f;
    forms::Load(f);
    EXPECT_EQ(f.cmb.Parent(), &f.tb);
    EXPECT_EQ(f.tb.children(), (std::vector<Control*>{&f.cmb}));
    // Focuses the combo box first and picks only if it got the focus, so one call checks both.
    test::choose(f.cmb, 1);
    EXPECT_EQ(f.ActiveControl(), &f.cmb);
    f.txt.SetFocus();
    f.tb.setEnabled(false);
    // The combo box was not changed itself: a disabled parent is enough to keep the focus away.
    EXPECT_FALSE(f.cmb.canTakeFocus());
    f.tb.setEnabled(true);
    f.cmb.SetFocus();
    f.tb.setVisible(false); // the focus moves on
    // The toolbar cannot be the next stop because it is hidden, so the focus lands on the text
    // box.
    EXPECT_EQ(f.ActiveControl(), &f.txt);
    // Hiding, disabling and moving the focus must not pass for picks; only the choice above
    // counts.
    EXPECT_EQ(f.t, (Trace{"pick 1"}));
    EXPECT_TRUE(s.errors.empty());
}

// Buttons and their drop-down entries are both numbered from 1, with 0 for an unknown key. An
// entry answers only if it, its button and the toolbar are all enabled, and the entry and its
// button visible.
TEST(FormsBars, ToolbarDropDownEntries) {
    test::ScriptedServices s;
    struct F : Form {
        Toolbar& tb = add<Toolbar>("tbMain");
        Trace t;
        F() {
            tb.Add("Open", "Open", Toolbar::DropDown);
            tb.AddButtonMenu(1, "ATF", "Template");
            tb.AddButtonMenu(1, "Db", "Database");
            tb.Add("Plain", "Plain");
            tb.ButtonClick = [this](int i, const std::string& key) { t.push_back(key + std::to_string(i)); };
            // Carries the number and key of both button and entry, so Db under Open is logged as
            // "Open1/Db2".
            tb.ButtonMenuClick = [this](int i, const std::string& key, int m, const std::string& menuKey) {
                t.push_back(key + std::to_string(i) + "/" + menuKey + std::to_string(m));
            };
        }
    } f;
    EXPECT_EQ(f.tb.IndexOf("Plain"), 2);
    EXPECT_EQ(f.tb.IndexOf("none"), 0);
    EXPECT_EQ(f.tb.MenuIndexOf(1, "Db"), 2);
    // Button 2 has no entries at all; a search there finds nothing rather than failing.
    EXPECT_EQ(f.tb.MenuIndexOf(2, "Db"), 0);
    EXPECT_THROW(f.tb.AddButtonMenu(1, "Db", "again"), std::invalid_argument);
    EXPECT_THROW(f.tb.ButtonMenus(1, 3), std::out_of_range);
    // Changing an entry that does not exist throws, while a click on a missing or disabled one
    // does nothing.
    EXPECT_THROW(f.tb.setButtonMenuEnabled(2, 1, false), std::out_of_range);

    struct Case {
        const char* what;
        std::function<void()> setUp;
        // Empty stands for a click on the button's face instead of an entry.
        std::string menuKey;
        Trace expected;
    } cases[] = {
        {"an entry by key", [] {}, "Db", {"Open1/Db2"}},
        {"the button's face", [] {}, "", {"Open1"}},
        {"a disabled entry", [&] { f.tb.setButtonMenuEnabled(1, 2, false); }, "Db", {}},
        {"a hidden entry", [&] { f.tb.setButtonMenuVisible(1, 1, false); }, "ATF", {}},
        {"an entry of a disabled button", [&] { f.tb.setButtonEnabled(1, false); }, "ATF", {}},
        {"an entry of a hidden button", [&] { f.tb.setButtonVisible(1, false); }, "ATF", {}},
        {"an entry of a disabled toolbar", [&] { f.tb.setEnabled(false); }, "ATF", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.t.clear();
        c.setUp();
        if (c.menuKey.empty()) test::clickButton(f.tb, "Open");
        else test::chooseButtonMenu(f.tb, "Open", c.menuKey);
        EXPECT_EQ(f.t, c.expected);
        // All cases share one form, so each thing a case may have switched off is switched on
        // again here. A new case that changes something else needs its own line.
        f.tb.setEnabled(true);
        f.tb.setButtonEnabled(1, true);
        f.tb.setButtonVisible(1, true);
        f.tb.setButtonMenuEnabled(1, 2, true);
        f.tb.setButtonMenuVisible(1, 1, true);
    }
    f.tb.setButtonMenuText(1, 1, "Template file");
    f.tb.setButtonCaption(2, "Plain too");
    EXPECT_EQ(f.tb.ButtonMenus(1, 1).text, "Template file");
    EXPECT_EQ(f.tb.Buttons(2).caption, "Plain too");
    EXPECT_TRUE(s.errors.empty());
}

// Rows made on demand, counting what the grid read.
struct CountingRows : RowSource {
    int rows = 0, cols = 0;
    // Mutable because cellText is const in the interface and still has to count.
    mutable int reads = 0;
    int rowCount() const override { return rows; }
    int columnCount() const override { return cols; }
    std::string columnName(int c) const override { return "C" + std::to_string(c); }
    std::string cellText(int r, int c) const override {
        ++reads;
        return std::to_string(r) + ":" + std::to_string(c);
    }
};

// The grid keeps no copy of the rows it could show: it asks the source for the counts, and for a
// cell only when its text is wanted. A hundred thousand rows make a needless read show up in the
// counter.
TEST(FormsDataGrid, RowsFromTheSourceCurrentRowAndWidths) {
    test::ScriptedServices s;
    struct F : Form {
        DataGrid& grd = add<DataGrid>("dgrd");
        int changes = 0;
        F() { grd.RowColChange = [this] { ++changes; }; }
    } f;
    // Declared after the form and so destroyed before it; by then the test has detached it with
    // setSource(nullptr).
    CountingRows rows;
    rows.rows = 100000;
    rows.cols = 3;
    f.grd.setSource(&rows);
    EXPECT_EQ(f.grd.Rows(), 100000);
    EXPECT_EQ(f.grd.Cols(), 3);
    EXPECT_EQ(rows.reads, 0); // nothing is read until shown
    EXPECT_EQ(f.grd.Text(99999, 2), "99999:2");
    // A cell past the last row or column reads as empty text, although setRow and ColWidth throw
    // for such numbers.
    EXPECT_EQ(f.grd.Text(100000, 0), "");
    EXPECT_EQ(f.grd.Text(0, 3), "");
    EXPECT_EQ(f.grd.ColumnName(1), "C1");
    // Setting a source makes no row current, and -1 stands for that.
    EXPECT_EQ(f.grd.Row(), -1);

    test::clickRow(f.grd, 7);
    test::clickRow(f.grd, 7); // the same row: no change
    // One past the last row, which is 99999: a click there is ignored, so Row stays 7 and the
    // count stays 1.
    test::clickRow(f.grd, 100000);
    EXPECT_EQ(f.grd.Row(), 7);
    EXPECT_EQ(f.changes, 1);
    // Giving up the current row is a change like any other and is counted.
    f.grd.setRow(-1);
    EXPECT_EQ(f.changes, 2);
    EXPECT_THROW(f.grd.setRow(100000), std::out_of_range);

    f.grd.setColWidth(2, 2000);
    // A width below zero, as dragging a column edge too far would give, becomes 0.
    f.grd.userSetColWidth(0, -5);
    EXPECT_EQ(f.grd.ColWidth(0), 0);
    EXPECT_EQ(f.grd.ColWidth(1), DataGrid::DefaultColWidth);
    EXPECT_THROW(f.grd.ColWidth(3), std::out_of_range);

    // A refresh keeps the widths of the columns that stay and clamps the row.
    f.grd.setRow(9);
    rows.rows = 5;
    rows.cols = 4;
    // The source does not announce its new size; the grid takes the counts over here.
    f.grd.Refresh();
    EXPECT_EQ(f.grd.ColWidth(2), 2000);
    EXPECT_EQ(f.grd.ColWidth(3), DataGrid::DefaultColWidth);
    // Row 9 is gone; the last of the five rows, 4, becomes current.
    EXPECT_EQ(f.grd.Row(), 4);
    f.grd.setSource(nullptr);
    EXPECT_EQ(f.grd.Rows(), 0);
    EXPECT_EQ(f.grd.Cols(), 0);
    EXPECT_EQ(f.grd.Row(), -1);
    EXPECT_TRUE(s.errors.empty());
}

TEST(FormsMenus, ItemsChecksAndDisabledItems) {
    struct F : Form {
        MenuItem& mnuView = add<MenuItem>("mnuView");
        // Two items numbered 0 and 1, made as children of mnuView, so they appear in its items and
        // not in the form's menus.
        ControlArray<MenuItem> mnuLang{*this, "mnuLang", 2, mnuView};
        Trace t;
        F() {
            mnuLang.on(&MenuItem::Click, [this](int i) {
                // Makes the items behave as a radio group: each click sets the check of every
                // item, true only for the one chosen.
                for (MenuItem* m : mnuLang) m->setChecked(m->Index() == i);
                t.push_back("lang " + std::to_string(i));
            });
        }
    } f;
    EXPECT_EQ(f.mnuView.items().size(), 2u);
    f.mnuLang(1).userChoose();
    EXPECT_TRUE(f.mnuLang(1).Checked());
    EXPECT_FALSE(f.mnuLang(0).Checked());
    f.mnuLang(0).setEnabled(false);
    // A disabled item runs no Click, so the check stays on item 1 and the trace has one entry.
    f.mnuLang(0).userChoose();
    EXPECT_EQ(f.t, (Trace{"lang 1"}));
    EXPECT_EQ(f.menus().size(), 1u);
    EXPECT_EQ(f.tabOrder().size(), 0u); // menus are no tab stops
}

// The elements of a control array share one name and one set of handlers, which get the index as
// their first argument. Elements loaded later join both.
TEST(FormsControlArrays, IndexesLoadAndErrors) {
    struct F : Form {
        Frame& fra = add<Frame>("fra");
        ControlArray<TextBox> txt{*this, "txtLine", 2, fra};
        std::vector<std::pair<int, std::string>> changes;
        F() {
            txt.on(&TextBox::Change, [this](int i) { changes.emplace_back(i, txt(i).Text()); });
            // The key is passed by reference and 0 swallows it, here for element 1 only.
            txt.on(&TextBox::KeyPress, [](int i, int& k) {
                if (i == 1) k = 0;
            });
        }
    } f;
    f.txt(1).setText("b");
    // Loaded after the handlers were set, yet the entry {2, "c"} shows that Change is connected
    // for it as well.
    TextBox& third = f.txt.Load(2, {0, 600, 1000, 300});
    third.setText("c");
    EXPECT_EQ(f.changes, (std::vector<std::pair<int, std::string>>{{1, "b"}, {2, "c"}}));
    EXPECT_EQ(f.control("txtLine", 2), &third);
    EXPECT_EQ(&f.get<TextBox>("txtLine", 2), &third);
    // The element exists but is a TextBox; a wrong type is reported just like a missing control.
    EXPECT_THROW(f.get<ComboBox>("txtLine", 2), std::out_of_range);
    // An array element is not found by its name alone, the index is part of the address.
    EXPECT_THROW(f.get<TextBox>("txtLine"), std::out_of_range);
    EXPECT_EQ(third.Parent(), &f.fra);
    EXPECT_EQ(f.txt.UBound(), 2);
    EXPECT_THROW(f.txt(3), std::out_of_range);
    // Index 1 is in use since the array was made with two elements; loading it again is an error,
    // not a replacement.
    EXPECT_THROW(f.txt.Load(1, {}), std::invalid_argument);
    f.txt(1).SetFocus();
    test::type(f, "z");
    // The typed z reached element 1, whose KeyPress turned it into 0, so the text is still "b".
    EXPECT_EQ(f.txt(1).Text(), "b");
}

// A single & marks the access key and disappears from the text, while && stands for one literal &
// and marks nothing. In "&&Reset &All Fields" the pair is passed over, so the key is A and not R.
// An & at the end has nothing to mark and is dropped.
TEST(FormsCaptions, AccessKeyMarks) {
    const std::tuple<const char*, const char*, char> cases[] = {
        {"&File", "File", 'F'}, {"Save &As...", "Save As...", 'A'}, {"R&&D", "R&D", 0},
        {"&&Reset &All Fields", "&Reset All Fields", 'A'}, {"plain", "plain", 0}, {"end&", "end", 0}};
    for (auto [caption, text, key] : cases) {
        EXPECT_EQ(captionText(caption), text) << caption;
        EXPECT_EQ(accessKey(caption), key) << caption;
    }
}

// Refresh runs the Paint handler and the picture keeps a list of what was drawn. Two paints with
// two operations each leave 2 entries and not 4.
TEST(FormsPicture, PaintHandlerDrawsOnRefresh) {
    struct F : Form {
        PictureBox& pic = add<PictureBox>("picPreview");
        int paints = 0;
        F() {
            pic.Paint = [this] {
                ++paints;
                pic.Line(0, 0, 100, 100, color::Red);
                pic.Print(10, 10, "A");
            };
        }
    } f;
    f.pic.Refresh();
    f.pic.Refresh();
    EXPECT_EQ(f.paints, 2);
    ASSERT_EQ(f.pic.drawing().size(), 2u); // each paint starts afresh
    EXPECT_EQ(f.pic.drawing()[1].text, "A");
}

TEST(FormsPicture, TextInCellsKeepsItsGrid) {
    PictureBox pic;
    // The three characters take 1, 2 and 3 bytes in UTF-8, so a width counted in bytes would give
    // six cells.
    pic.PrintCells(150, 300, "a\u00E9\u65E5", 120, 240, color::White);
    pic.Print(0, 0, "plain");
    ASSERT_EQ(pic.drawing().size(), 2u);
    const auto& cells = pic.drawing()[0];
    EXPECT_EQ(cells.type, PictureBox::DrawOp::Text);
    EXPECT_EQ(cells.cellWidth, 120);
    EXPECT_EQ(cells.cellHeight, 240);
    // Three characters, three cells, whatever their UTF-8 length.
    EXPECT_EQ(cells.x2, 150 + 3 * 120);
    EXPECT_EQ(cells.y2, 300 + 240);
    // Text printed without a grid is told apart by a cell width of 0.
    EXPECT_EQ(pic.drawing()[1].cellWidth, 0);
}

// The view hook: each property change is told once; a setter that changes nothing tells nothing.
struct RecordingView : ControlView {
    // The control's name is kept with each property, so that one view can serve both controls and
    // the order between them shows.
    std::vector<std::pair<std::string, Prop>> seen;
    void changed(Control& c, Prop p) override { seen.emplace_back(c.Name(), p); }
};

// Each setter is called with a new value and mostly once more with the same one. The expected list
// is compared as a whole, so both a repeated notice and a missing one fail the test.
TEST(FormsView, ToldOfEachRealChange) {
    struct F : Form {
        TextBox& txt = add<TextBox>("txt");
        ComboBox& cmb = add<ComboBox>("cmb");
    } f;
    RecordingView v;
    f.txt.setView(&v);
    f.cmb.setView(&v);
    // Tells two changes, Text and then Selection.
    f.txt.setText("a");
    f.txt.setText("a");
    f.txt.setEnabled(false);
    f.txt.setEnabled(false);
    // Four values change in one call, but the view hears of a single Geometry change.
    f.txt.Move(10, 20, 300, 400);
    f.txt.setFontCharset(128);
    f.txt.setFontCharset(128);
    f.cmb.AddItem("x");
    // Choosing an entry also changes the text, so ListIndex is followed by Text.
    f.cmb.setListIndex(0);
    using P = Prop;
    const std::vector<std::pair<std::string, Prop>> expected = {
        {"txt", P::Text}, {"txt", P::Selection}, {"txt", P::Enabled}, {"txt", P::Geometry}, {"txt", P::Font},
        {"cmb", P::Items}, {"cmb", P::ListIndex}, {"cmb", P::Text}};
    EXPECT_EQ(v.seen, expected);
    EXPECT_EQ(f.cmb.Text(), "x");
}

// A toolbar tells a change of one button's own state as that button's (its view updates the one
// button); a new button or drop-down entry changes the bar's list of buttons.
TEST(FormsView, ToolbarTellsWhichButtonChanged) {
    struct Seen : ControlView {
        std::vector<std::pair<Prop, int>> seen; // with the changed button for ButtonState
        void changed(Control& c, Prop p) override {
            // The button's number is read during the call, while it belongs to this change. The
            // cast holds because the view is only ever set on the toolbar; other properties are
            // recorded with 0.
            seen.emplace_back(p, p == Prop::ButtonState ? static_cast<Toolbar&>(c).changedButton() : 0);
        }
    };
    struct F : Form {
        Toolbar& tb = add<Toolbar>("tb");
        F() {
            tb.Add("a", "A");
            tb.Add("", "", Toolbar::Separator);
            tb.Add("open", "Open", Toolbar::DropDown);
            // Button 3 is the drop-down one, as the separator takes number 2.
            tb.AddButtonMenu(3, "x", "X");
        }
    } f;
    using P = Prop;
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<Prop, int>> expected;
    } cases[] = {
        {"enabled", [&] { f.tb.setButtonEnabled(1, false); }, {{P::ButtonState, 1}}},
        {"visible", [&] { f.tb.setButtonVisible(2, false); }, {{P::ButtonState, 2}}},
        {"pressed", [&] { f.tb.setButtonValue(1, true); }, {{P::ButtonState, 1}}},
        {"tooltip", [&] { f.tb.setButtonToolTip(3, "tip"); }, {{P::ButtonState, 3}}},
        {"caption", [&] { f.tb.setButtonCaption(1, "B"); }, {{P::ButtonState, 1}}},
        {"entry text", [&] { f.tb.setButtonMenuText(3, 1, "Y"); }, {{P::ButtonState, 3}}},
        {"entry enabled", [&] { f.tb.setButtonMenuEnabled(3, 1, false); }, {{P::ButtonState, 3}}},
        {"entry visible", [&] { f.tb.setButtonMenuVisible(3, 1, false); }, {{P::ButtonState, 3}}},
        {"the same state again", [&] { f.tb.setButtonToolTip(3, "tip"); }, {}},
        {"a click on a check button", [&] {
             f.tb.Add("chk", "Chk", Toolbar::Check);
             // The button just added is number 4. The click turns its value, which is told as
             // ButtonState after the Items of the Add.
             f.tb.userClickButton(4);
         }, {{P::Items, 0}, {P::ButtonState, 4}}},
        {"a new entry", [&] { f.tb.AddButtonMenu(3, "z", "Z"); }, {{P::Items, 0}}},
    };
    // The cases run in order on one form, and some build on earlier ones: "the same state again"
    // expects nothing because the tooltip case has already set that text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view for each case, attached before the change and detached after it. Without the
        // detaching, the toolbar would keep a pointer to an object that ends with this pass of the
        // loop.
        Seen v;
        f.tb.setView(&v);
        c.change();
        f.tb.setView(nullptr);
        EXPECT_EQ(v.seen, c.expected);
    }
}

// Unload puts the font back to its unset state, an empty name and character set 0. The label
// itself can still be read, since it belongs to the form object and not to its loaded state.
TEST(FormsView, FontSetByCodeGoesWithUnload) {
    struct F : Form {
        Label& lbl = add<Label>("lbl");
    } f;
    Load(f);
    f.lbl.setFontName("MS UI Gothic");
    f.lbl.setFontCharset(128);
    EXPECT_EQ(f.lbl.FontName(), "MS UI Gothic");
    EXPECT_EQ(f.lbl.FontCharset(), 128);
    Unload(f);
    EXPECT_EQ(f.lbl.FontName(), "");
    EXPECT_EQ(f.lbl.FontCharset(), 0);
}

// userSetText is what the widget calls after an edit, with the whole new text. It may report a
// text the box already has, so an equal text must not run Change again.
TEST(FormsView, UserEditFromWidgetRunsChangeOnce) {
    struct F : Form {
        TextBox& txt = add<TextBox>("txt");
        int changes = 0;
        F() { txt.Change = [this] { ++changes; }; }
    } f;
    f.txt.userSetText("12", 2);
    f.txt.userSetText("12", 2); // the echo of the same text
    EXPECT_EQ(f.changes, 1);
    f.txt.setLocked(true);
    // A locked box refuses the user's edit and keeps its own text.
    f.txt.userSetText("13");
    EXPECT_EQ(f.txt.Text(), "12");
}

// The two styles differ in what setText means. In the list style it picks an existing entry and
// runs Click; in the editable style it replaces the text and runs Change, even if the text matches
// an entry.
TEST(FormsComboStyles, ListStyleTextAndComboEditing) {
    struct F : Form {
        ComboBox& cmbList = add<ComboBox>("cmbList");
        ComboBox& cmbEdit = add<ComboBox>("cmbEdit");
        Trace t;
        F() {
            cmbList.setStyle(ComboBox::DropDownList);
            for (auto s : {"Apple", "Banana", "Cherry"}) {
                cmbList.AddItem(s);
                cmbEdit.AddItem(s);
            }
            cmbList.Click = [this] { t.push_back("list Click " + cmbList.Text()); };
            cmbEdit.Change = [this] { t.push_back("edit Change " + cmbEdit.Text()); };
            cmbEdit.Click = [this] { t.push_back("edit Click"); };
        }
    } f;
    f.cmbList.setText("Banana");
    // The list style can show nothing that is not an entry, so an unknown text throws and leaves
    // Banana chosen.
    EXPECT_THROW(f.cmbList.setText("Durian"), std::invalid_argument);
    f.cmbList.SetFocus();
    // The match ignores case: c finds Cherry, and the pick runs Click.
    test::type(f, "c"); // a letter picks the next entry starting with it
    f.cmbEdit.SetFocus();
    // Each typed character runs Change by itself, so "C" and "Ch" are both in the trace.
    test::type(f, "Ch");
    f.cmbEdit.setText("Cherry");
    // The text equals entry 2, so the index follows it, but no "edit Click" is logged.
    EXPECT_EQ(f.cmbEdit.ListIndex(), 2);
    EXPECT_EQ(f.t, (Trace{"list Click Banana", "list Click Cherry", "edit Change C", "edit Change Ch",
                          "edit Change Cherry"}));
}

} // namespace

namespace {

TEST(FormsTabControl, PagesShowTheirControlsOnly) {
    struct F : Form {
        TabControl& sstRF = add<TabControl>("sstRF");
        ListBox& listDB = add<ListBox>("listDB", {}, sstRF);
        TextBox& txtRecord = add<TextBox>("txtRecord", {}, sstRF);
        Trace t;
        F() {
            sstRF.setTabs(2);
            // A control starts on page 0, so listDB needs no such call; only txtRecord is moved.
            sstRF.setPageOf(txtRecord, 1);
            sstRF.TabClick = [this](int previous) { t.push_back("TabClick " + std::to_string(previous)); };
            txtRecord.LostFocus = [this] { t.push_back("txtRecord.LostFocus"); };
            listDB.GotFocus = [this] { t.push_back("listDB.GotFocus"); };
        }
    } f;
    EXPECT_TRUE(f.listDB.effectivelyVisible());
    EXPECT_FALSE(f.txtRecord.effectivelyVisible());
    f.txtRecord.SetFocus(); // on a page not shown: no-op
    EXPECT_EQ(f.ActiveControl(), nullptr);
    // TabClick gets the page that was left, hence "TabClick 0" for the move to page 1.
    f.sstRF.userChooseTab(1);
    f.txtRecord.SetFocus();
    EXPECT_TRUE(f.txtRecord.hasFocus());
    f.sstRF.setTab(0); // the focused control's page goes away: the focus moves on, then TabClick
    // listDB.GotFocus is absent: although the list is visible again, the focus did not go to it.
    EXPECT_EQ(f.t, (Trace{"TabClick 0", "txtRecord.LostFocus", "TabClick 1"}));
    // txtRecord is the last in tab order, so the search for the next control wraps round to the
    // first.
    EXPECT_EQ(f.ActiveControl(), &f.sstRF); // the next in tab order after txtRecord
    f.sstRF.setTabEnabled(1, false);
    f.sstRF.userChooseTab(1); // a disabled page: nothing
    EXPECT_EQ(f.sstRF.Tab(), 0);
    // Pages count from 0, so with two of them 2 is out of range. Code gets an exception where the
    // user's choice of a disabled page is just ignored.
    EXPECT_THROW(f.sstRF.setTab(2), std::out_of_range);
}

// In a list with single selection, Selected is another view of ListIndex: setting it to true moves
// the index and runs Click, and setting it to false matters only for the entry that is chosen.
TEST(FormsListBox, SingleSelectionSelected) {
    struct F : Form {
        ListBox& lst = add<ListBox>("lst");
        int clicks = 0;
        F() {
            for (auto s : {"a", "b"}) lst.AddItem(s);
            lst.Click = [this] { ++clicks; };
        }
    } f;
    f.lst.setSelected(1, true);
    EXPECT_TRUE(f.lst.Selected(1));
    EXPECT_FALSE(f.lst.Selected(0));
    f.lst.setSelected(0, false); // not the selected one: nothing
    // Clears the index to -1 without a Click, so the count stays at the one from selecting.
    f.lst.setSelected(1, false);
    EXPECT_EQ(f.lst.ListIndex(), -1);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_THROW(f.lst.setSelected(2, true), std::out_of_range);
}

// Clear removes texts and the cells' own colours but no rows. The cell made red reads the grid's
// ForeColor again.
TEST(FormsGrid, ClearEmptiesCellsKeepsShape) {
    struct F : Form {
        FlexGrid& grd = add<FlexGrid>("grd");
    } f;
    f.grd.setRows(3);
    f.grd.setTextMatrix(2, 1, "x");
    f.grd.setRow(2);
    f.grd.setCellForeColor(color::Red);
    f.grd.Clear();
    EXPECT_EQ(f.grd.TextMatrix(2, 1), "");
    EXPECT_EQ(f.grd.CellForeColor(), f.grd.ForeColor());
    EXPECT_EQ(f.grd.Rows(), 3);
}

// The second argument of userSetText is the caret the widget reports. Left out, the caret goes
// behind the last character, which is 5 for "hello"; given as 2, it is taken as it is.
TEST(FormsView, WidgetEditPutsCaretAtEndByDefault) {
    struct F : Form {
        TextBox& txt = add<TextBox>("txt");
    } f;
    f.txt.userSetText("hello");
    EXPECT_EQ(f.txt.SelStart(), 5);
    f.txt.userSetText("hello!", 2);
    EXPECT_EQ(f.txt.SelStart(), 2);
}

} // namespace
