// Tree and list navigation, the pages' events, the toolbar, the menu and the commit of an open
// edit before commands.
#include "shell_fixture.h"

namespace designer::testing {
namespace {

using forms::test::clickNode;

// Choosing an item node sets the page's item variable before BindValue, then the label.
TEST_F(ShellTest, ItemNodeBindsPageWithIndexThenLabel) {
    // The position is the node's one-based place in the tree, the index is the zero-based value of
    // the page's item variable, and the text is the caption the page must receive.
    struct Case {
        const char* type;
        const char* key;
        int position;
        PageId page;
        int index;
        const char* text;
    };
    // The positions follow from the node counts. On a batch tree Form3 at 13 and Menu1 at 21 put
    // the ten forms at 11 to 20, the ten menus at 21 to 30 and the lookup tables from 31. On a
    // wireless tree Form5 at 11 and Lookup1 at 12 put the five forms at 7 to 11. A node added or
    // moved ahead of these shifts the numbers.
    const Case cases[] = {
        {"Corvane S", "Form3", 13, PageId::ucForm, 2, "Form 3"},
        {"Corvane S", "Menu1", 21, PageId::ucMenu, 0, "Menu 1"},
        {"Corvane R", "Menu10", 30, PageId::ucMenu, 9, "Menu 10"},
        {"Corvane S", "Lookup2", 32, PageId::ucLookup, 1, "Tbl 2"},
        {"Corvane S WLAN", "Form5", 11, PageId::ucWForm, 4, "Form 5"},
        {"Corvane R WLAN", "Lookup1", 12, PageId::ucWLookup, 0, "Tbl 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The previous case's window goes before the type is set, so start() builds a tree for
        // this case's terminal type.
        window_.reset();
        settingsType(c.type);
        frmQuornwork& win = start();
        ASSERT_EQ(win.PositionOf(win.TreeView1.find(c.key)), c.position);
        mark();
        clickNode(win.TreeView1, c.key);
        const std::string name = PageName(c.page);
        // The compared order matters as much as the calls. Form3 must give "ucForm.BindValue[2]"
        // and then "ucForm.LabelName=Form 3"; the 2 in brackets shows that the item variable was
        // already set when the binding ran.
        EXPECT_EQ(callsSinceMark(), (std::vector<std::string>{name + ".BindValue[" + std::to_string(c.index) + "]",
                                                             name + ".LabelName=" + c.text}));
        EXPECT_EQ(*win.page(c.page).ItemIndex(), c.index);
        EXPECT_EQ(standin(c.page).label, win.TreeView1.Nodes(c.key).Text());
        EXPECT_TRUE(isFront(win.page(c.page)));
        EXPECT_EQ(win.ShownPage, &win.page(c.page));
        // The page takes the tab place right after the tree, so Tab leads from the chosen node
        // into the page it shows.
        EXPECT_EQ(win.page(c.page).TabIndex(), win.TreeView1.TabIndex() + 1);
        // Choosing it again rebinds it.
        clickNode(win.TreeView1, c.key);
        // One binding for each of the two clicks makes 2: choosing the node that is already shown
        // must not be skipped.
        EXPECT_EQ(standin(c.page).bindCount, 2 + (c.page == PageId::ucWMenu ? 1 : 0));
    }
}

// Group and fixed nodes: which control comes to the front and what the list holds.
TEST_F(ShellTest, GroupAndFixedNodes) {
    // The list holds the keys expected in lv1; when it is empty the node shows a page and the list
    // is not looked at. The calls are those the pages receive from the click, in order.
    struct Case {
        const char* type;
        const char* key;
        const char* front; // control name
        std::vector<std::string> list;
        std::vector<std::string> calls;
    };
    // A wireless root has no "Settings" entry, so it lists five children instead of six. Wireless
    // "M" opens a page directly where the batch one lists its menus, and there the label comes
    // before the binding, the reverse of an item node. Of the other fixed pages here only ucFunKey
    // is bound by the choice.
    const Case cases[] = {
        {"Corvane S", "R", "lv1", {"Startup", "Settings", "Symbology", "Menu", "Lookup Table", "Form"}, {}},
        {"Corvane S WLAN", "R", "lv1", {"Startup", "Symbology", "Menu", "Lookup Table", "Form"}, {}},
        {"Corvane S", "S", "lv1", {"Init", "Sec", "FunKey"}, {}},
        {"Corvane S", "L", "lv1", {"Lookup1", "Lookup2", "Lookup3"}, {}},
        {"Corvane R WLAN", "F", "lv1", {"Form1", "Form2", "Form3", "Form4", "Form5"}, {}},
        {"Corvane S", "St", "ucStartup", {}, {}},
        {"Corvane R WLAN", "St", "ucWStartup", {}, {}},
        {"Corvane S", "B", "ucBarcode", {}, {}},
        {"Corvane S", "Init", "ucInitSettings", {}, {}},
        {"Corvane R", "Init", "ucXInitSettings", {}, {}},
        {"Corvane S", "Sec", "ucSecurity", {}, {}},
        {"Corvane S", "FunKey", "ucFunKey", {}, {"ucFunKey.BindValue"}},
        {"Corvane S WLAN", "M", "ucWMenu", {}, {"ucWMenu.LabelName=Menu", "ucWMenu.BindValue[0]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.key);
        window_.reset();
        settingsType(c.type);
        frmQuornwork& win = start();
        // Entries left from start-up could pass for the click's result, above all for the root, so
        // the list is emptied first.
        win.lv1.Clear();
        mark();
        clickNode(win.TreeView1, c.key);
        ASSERT_NE(w_front(), nullptr);
        EXPECT_EQ(w_front()->Name(), c.front);
        EXPECT_EQ(win.ShownPage, w_front());
        // Exactly one member of the frame may be visible. A page left visible behind the front one
        // would fail here even though w_front() is right.
        for (const forms::Control* member : win.Selframe.children())
            EXPECT_EQ(member->Visible(), member == w_front()) << member->Name();
        if (!c.list.empty()) {
            std::vector<std::string> keys;
            for (int i = 1; i <= win.lv1.Count(); ++i) keys.push_back(win.lv1.ListItems(i).Key());
            EXPECT_EQ(keys, c.list);
            // The root's list uses its own keys, such as "Startup" for the tree's "St", so its
            // first entry is looked up by "St". The other groups use the tree's keys unchanged.
            // Building a std::string for "R" makes this a comparison of characters, not of
            // pointers.
            EXPECT_EQ(win.lv1.ListItems(1).Text(), win.TreeView1.Nodes(c.key == std::string("R") ? "St" : c.list[0]).Text());
        }
        EXPECT_EQ(callsSinceMark(), c.calls);
    }
}

// Moving through the tree with the keyboard shows what a click shows.
TEST_F(ShellTest, KeyboardMoveInTreeShowsNode) {
    frmQuornwork& win = start();
    // The selection moves without a click, so the page must follow the tree's selection event;
    // Form2 then gives item index 1.
    win.TreeView1.userSelectNode(win.TreeView1.Nodes("Form2"));
    EXPECT_TRUE(isFront(win.page(PageId::ucForm)));
    EXPECT_EQ(*win.page(PageId::ucForm).ItemIndex(), 1);
    win.TreeView1.userSelectNode(win.TreeView1.Nodes("M"));
    EXPECT_TRUE(isFront(win.lv1));
    EXPECT_EQ(win.lv1.Count(), 10);
}

// The list greys unused entries and shows used ones in black, and the group decides whether labels
// can be edited. FillListView is called directly with group numbers, without choosing a node.
TEST_F(ShellTest, ListLookAndLabelEditing) {
    frmQuornwork& win = start();
    DesignerState& s = State();
    // The flags count from 0 and the list entries from 1, so FormUsed[1] shows on entry 2. The
    // value 3 shows that a flag other than 1 counts as used too.
    s.FormUsed[1] = 3;
    s.SettingsUsed[0] = 1;
    win.FillListView(1);
    EXPECT_EQ(win.lv1.ListItems(1).ForeColor(), forms::RGB(128, 128, 128));
    EXPECT_EQ(win.lv1.ListItems(2).ForeColor(), forms::RGB(0, 0, 0));
    // In the list a used entry differs by colour alone, not by weight.
    EXPECT_FALSE(win.lv1.ListItems(2).Bold());
    EXPECT_EQ(win.lv1.LabelEdit(), forms::ListView::Automatic);
    win.FillListView(4);
    EXPECT_EQ(win.lv1.ListItems(1).ForeColor(), forms::RGB(0, 0, 0));
    EXPECT_EQ(win.lv1.ListItems(2).ForeColor(), forms::RGB(128, 128, 128));
    win.FillListView(0);
    EXPECT_EQ(win.lv1.LabelEdit(), forms::ListView::Manual);
    // Out of range: empty, label editing left as it was.
    win.FillListView(9);
    // Group 0 had just filled the list, so a count of 0 shows that an unknown group clears the old
    // entries.
    EXPECT_EQ(win.lv1.Count(), 0);
    EXPECT_EQ(win.lv1.LabelEdit(), forms::ListView::Manual);
    // The wireless menu list stays empty.
    s.TerminalType = kTypeSWlan;
    // The type was changed in the state alone while the tree is still a batch one, so FillListView
    // has to take the type from the state when it is called.
    win.FillListView(2);
    EXPECT_EQ(win.lv1.Count(), 0);
}

// Double-click and Enter in the list open the chosen child.
TEST_F(ShellTest, ListOpensChild) {
    struct Case {
        const char* type;
        const char* group;
        int entry;
        const char* child;
        const char* front;
    };
    // Entries count from 1 in the list as shown, so the same entry number can mean another child.
    // Entry 3 of the wireless root is "M" because "Settings" is not there; on a batch root the
    // menus are entry 4.
    const Case cases[] = {
        {"Corvane S", "M", 4, "Menu4", "ucMenu"},
        {"Corvane S", "R", 2, "S", "lv1"},
        {"Corvane S", "S", 3, "FunKey", "ucFunKey"},
        {"Corvane R", "L", 3, "Lookup3", "ucLookup"},
        {"Corvane S WLAN", "F", 2, "Form2", "ucWForm"},
        {"Corvane S WLAN", "L", 1, "Lookup1", "ucWLookup"},
        {"Corvane S WLAN", "R", 3, "M", "ucWMenu"},
    };
    for (bool byEnter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.type) + " " + c.group + (byEnter ? " Enter" : " double-click"));
            window_.reset();
            settingsType(c.type);
            frmQuornwork& win = start();
            clickNode(win.TreeView1, c.group);
            forms::ListItem& item = win.lv1.ListItems(c.entry);
            if (byEnter) {
                // Enter acts on the list only while it has the focus, and on its selected item, so
                // both are set first. The key press is followed by character 13, as a real
                // keyboard delivers it.
                forms::test::focus(win.lv1);
                win.lv1.setSelectedItem(&item);
                forms::test::pressKey(win, forms::key::Return);
                win.userChar(13);
            } else {
                win.lv1.userDblClickItem(item);
            }
            // Opening a child from the list moves the tree's selection as well, so tree and front
            // page keep showing the same node.
            EXPECT_EQ(win.TreeView1.SelectedItem(), win.TreeView1.find(c.child));
            EXPECT_TRUE(win.TreeView1.Nodes(c.group).Expanded()); // the chosen child is in view
            EXPECT_EQ(w_front()->Name(), c.front);
            if (w_front() == &win.page(PageId::ucMenu)) {
                EXPECT_EQ(*win.page(PageId::ucMenu).ItemIndex(), 3); // the fourth entry is menu 3
            }
        }
    }
}

TEST_F(ShellTest, ListWithoutSelectionRedisplaysNode) {
    frmQuornwork& win = start();
    clickNode(win.TreeView1, "F");
    win.lv1.setSelectedItem(nullptr);
    // The handler is called directly, since a simulated double-click needs an item to land on.
    // With no selected item it falls back to the node chosen in the tree.
    win.lv1_DblClick();
    EXPECT_EQ(win.TreeView1.SelectedItem()->Key(), "F");
    EXPECT_TRUE(isFront(win.lv1));
    // Ten entries, not twenty: showing the group again refills the list instead of adding to it.
    EXPECT_EQ(win.lv1.Count(), 10);
}

TEST_F(ShellTest, TabOutOfListReturnsToTree) {
    frmQuornwork& win = start();
    clickNode(win.TreeView1, "F");
    forms::test::focus(win.lv1);
    // Tab starts from the focused control, so the result below means nothing unless the list
    // really had the focus.
    ASSERT_TRUE(win.lv1.hasFocus());
    forms::test::tab(win);
    EXPECT_TRUE(win.TreeView1.hasFocus());
}

// UsedChange only sets the look of the page's node; a bad item variable changes nothing.
TEST_F(ShellTest, UsedChangeSetsNodeLook) {
    struct Case {
        const char* type;
        PageId page;
        int index;
        const char* key; // nullptr: no node may change
    };
    // Index 2 leads to "Form3", index 9 to "Menu10". The rows without a key are the ones to keep:
    // 10 lies past the ten forms, -1 before the first table, and the batch ucForm must not touch a
    // wireless tree although that tree has a "Form1" of its own.
    const Case cases[] = {
        {"Corvane S", PageId::ucForm, 2, "Form3"},
        {"Corvane S", PageId::ucMenu, 9, "Menu10"},
        {"Corvane S", PageId::ucLookup, 0, "Lookup1"},
        {"Corvane S", PageId::ucInitSettings, 0, "Init"},
        {"Corvane R", PageId::ucXInitSettings, 0, "Init"},
        {"Corvane S", PageId::ucSecurity, 0, "Sec"},
        {"Corvane S", PageId::ucFunKey, 0, "FunKey"},
        {"Corvane S WLAN", PageId::ucWForm, 4, "Form5"},
        {"Corvane R WLAN", PageId::ucWLookup, 1, "Lookup2"},
        {"Corvane S WLAN", PageId::ucWMenu, 0, nullptr},  // no handler
        {"Corvane S", PageId::ucForm, 10, nullptr},       // beyond the forms
        {"Corvane S", PageId::ucLookup, -1, nullptr},
        {"Corvane S WLAN", PageId::ucForm, 0, nullptr},   // a batch page on a wireless tree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(PageName(c.page)) + " " + std::to_string(c.index));
        window_.reset();
        settingsType(c.type);
        frmQuornwork& win = start();
        // Pages without an item variable return null here, and their index of 0 is not used. The
        // variable is written without choosing the node, so the handler must read it when the
        // event arrives and cannot rely on the tree's selection.
        if (std::int16_t* idx = win.page(c.page).ItemIndex()) *idx = std::int16_t(c.index);
        std::vector<std::pair<bool, std::string>> before;
        for (int p = 1; p <= win.TreeView1.NodeCount(); ++p)
            before.emplace_back(win.NodeAt(p)->Bold(), win.NodeAt(p)->Text());

        standin(c.page).SimulateUsedChange(true);
        if (c.key) {
            EXPECT_TRUE(usedLook(win.TreeView1.Nodes(c.key)));
            standin(c.page).SimulateUsedChange(true); // repeated: no change
            EXPECT_TRUE(usedLook(win.TreeView1.Nodes(c.key)));
            standin(c.page).SimulateUsedChange(false);
            EXPECT_TRUE(unusedLook(win.TreeView1.Nodes(c.key)));
        } else {
            // Nodes count from 1 and the saved looks from 0, hence p - 1. The whole tree is
            // compared, because a wrong index could mark a node other than the expected one.
            for (int p = 1; p <= win.TreeView1.NodeCount(); ++p)
                EXPECT_EQ(before[std::size_t(p - 1)].first, win.NodeAt(p)->Bold()) << p;
        }
    }
}

// The flags decide the look when the view is refreshed; the system pages' binding greys their nodes.
TEST_F(ShellTest, RefreshShowsUsedFlags) {
    frmQuornwork& win = start();
    DesignerState& s = State();
    // The flags sit at both ends of their ranges: the first form, the last of ten menus and the
    // last of three tables. A refresh loop that starts or stops one short would miss one of them.
    s.FormUsed[0] = 1;
    s.MenuUsed[9] = 2;
    s.LookupUsed[2] = 1;
    s.SettingsUsed[0] = 1;
    win.RefreshProjectView();
    EXPECT_TRUE(usedLook(win.TreeView1.Nodes("Form1")));
    EXPECT_TRUE(usedLook(win.TreeView1.Nodes("Menu10")));
    EXPECT_TRUE(usedLook(win.TreeView1.Nodes("Lookup3")));
    EXPECT_TRUE(unusedLook(win.TreeView1.Nodes("Form2")));
    EXPECT_TRUE(unusedLook(win.TreeView1.Nodes("Init"))); // BindValue reported "not used"
}

// A reset gives the node its default text and unused look and binds the page again, but does not
// send it a new label.
TEST_F(ShellTest, ResetOfForm) {
    struct Case {
        const char* type;
        PageId page;
        const char* key;
        int index;
        int modified; // the batch form reset always counts a change, the wireless one when a byte changed
        bool changed = false; // a wireless form with a line before the reset
    };
    const Case cases[] = {
        {"Corvane S", PageId::ucForm, "Form1", 0, 1},
        {"Corvane R", PageId::ucForm, "Form10", 9, 1},
        {"Corvane S WLAN", PageId::ucWForm, "Form3", 2, 0},
        {"Corvane S WLAN", PageId::ucWForm, "Form4", 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        window_.reset();
        settingsType(c.type);
        frmQuornwork& win = start();
        // The wireless reset counts a change only when a byte differs, so this case puts a line
        // into the form. Form3 has none, and its reset leaves PjtModified at 0.
        if (c.changed) {
            State().W.Form[c.index].Data_Type[1] = WdtText;
            State().FormUsed[std::size_t(c.index)] = 1;
        }
        // Renaming the node before the click does two things: the page's label becomes "Orders",
        // and the return to the default text after the reset can be seen.
        win.TreeView1.Nodes(c.key).setText("Orders");
        clickNode(win.TreeView1, c.key);
        standin(c.page).SimulateUsedChange(true);
        mark();
        standin(c.page).SimulateReset();
        const forms::Node& node = win.TreeView1.Nodes(c.key);
        EXPECT_EQ(node.Text(), "Form " + std::to_string(c.index + 1));
        EXPECT_TRUE(unusedLook(node));
        EXPECT_EQ(State().PjtModified, c.modified);
        // The list holds the binding and nothing else, so a LabelName call during the reset would
        // fail here.
        EXPECT_EQ(callsSinceMark(),
                  std::vector<std::string>{std::string(PageName(c.page)) + ".BindValue[" + std::to_string(c.index) + "]"});
        EXPECT_EQ(standin(c.page).label, "Orders"); // the frame caption waits for the next choice
        if (c.page == PageId::ucWForm) {
            EXPECT_EQ(State().FormUsed[std::size_t(c.index)], 0);
            EXPECT_EQ(State().W.Form[c.index].Data_Type[1], 0);
        }
    }
}

// Commands that read or replace the project first commit an edit left open on the page in front.
TEST_F(ShellTest, OpenEditIsCommittedBeforeCommands) {
    struct Case {
        const char* name;
        std::function<void(frmQuornwork&)> run;
    };
    // The menu, the toolbar and the shortcut are separate ways into New, and Exit and the close
    // box are separate ways out. Each must ask the page for its open edit, so each has its own
    // row.
    const Case cases[] = {
        {"New", [](frmQuornwork& w) { w.menuNew.userChoose(); }},
        {"toolbar New", [](frmQuornwork& w) { w.Toolbar1.userClickButton(1); }},
        {"Ctrl+N", [](frmQuornwork& w) { forms::test::pressKey(w, 'N', forms::CtrlMask); }},
        {"type switch", [](frmQuornwork& w) { w.TerminalTypeSW.userChoose(); }},
        {"Exit", [](frmQuornwork& w) { w.menuExit.userChoose(); }},
        {"close box", [](frmQuornwork& w) { forms::test::close(w); }},
    };
    for (bool accepted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (accepted ? " accepted" : " refused"));
            window_.reset();
            ended_ = 0;
            frmQuornwork& win = start();
            // Form2 brings ucForm to the front, and the page in front is the one asked to commit;
            // commitResult below is its answer.
            clickNode(win.TreeView1, "Form2");
            standin(PageId::ucForm).commitResult = accepted;
            // This name serves as a marker: a command that replaces the project also replaces the
            // name.
            State().PjtName = "orders";
            mark();
            c.run(win);
            const auto after = callsSinceMark();
            // Calling front() on an empty vector is undefined, so the test stops here if no page
            // was called.
            ASSERT_FALSE(after.empty());
            EXPECT_EQ(after.front(), "ucForm.CommitOpenEdit");
            // A refused value stops the command: same project, window still there.
            const bool replaced = State().PjtName != "orders" || !win.Loaded();
            // New and the type switch show up as a changed name, Exit and the close box as an
            // unloaded window, so either one counts as carried out. It must happen exactly when
            // the edit was accepted.
            EXPECT_EQ(replaced, accepted);
        }
    }
}

// The design captions (the language binding replaces them at start-up) and the shortcuts.
TEST_F(ShellTest, OpenEditIsCommittedBeforeLanguageSwitch) {
    addLanguage("Deutsch");
    addLanguage("English");
    for (bool accepted : {false, true}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        window_.reset();
        frmQuornwork& win = start();
        clickNode(win.TreeView1, "Form2");
        standin(PageId::ucForm).commitResult = accepted;
        mark();
        // The language menu is in name order, so entry 0 is Deutsch.
        win.mnuSubLanguage[0].userChoose(); // Deutsch
        const auto after = callsSinceMark();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), "ucForm.CommitOpenEdit");
        EXPECT_EQ(after.size() > 1, accepted); // the switch rebinds the pages only after a commit
    }
}

TEST_F(ShellTest, MenuCaptionsAndShortcuts) {
    // The window is built directly instead of through start(), because the captions checked here
    // are those it has before a language is bound.
    window_ = std::make_unique<frmQuornwork>(ShellFolders{programDir(), userDir()});
    frmQuornwork& win = *window_;
    struct Case {
        forms::MenuItem& item;
        const char* caption;
        const char* shortcut;
    };
    // Each row refers to the window's own menu item, so the window must outlive the table.
    const Case cases[] = {
        {win.menuFile, "&File", ""},          {win.menuNew, "&New", "Ctrl+N"},
        {win.menuOpen, "&Open...", "Ctrl+O"}, {win.menuSave, "&Save", "Ctrl+S"},
        {win.menuSaveas, "S&ave As...", ""},  {win.menuSimulator, "&Simulator", "F5"},
        {win.menuDwPrg, "&Download Program", "F6"}, {win.menuLookup, "&Download Lookup Table", "F7"},
        {win.menuReceiveData, "&Receive Data", "F8"}, {win.menuRFDBMan, "&DataLoomcraft", "F9"},
        {win.menuExit, "&Exit", ""},          {win.menuAbout, "&About Loomcraft...", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.item.Caption(), c.caption);
        EXPECT_EQ(c.item.shortcut().text(), c.shortcut) << c.caption;
    }
    std::vector<std::string> bar;
    for (auto* m : win.menus()) bar.push_back(m->Name());
    EXPECT_EQ(bar, (std::vector<std::string>{"menuFile", "mnuLanguage", "menuTools", "menuHelp"}));
    std::vector<std::string> tools;
    for (int i = 1; i <= win.Toolbar1.Count(); ++i) tools.push_back(win.Toolbar1.Buttons(i).key);
    EXPECT_EQ(tools, (std::vector<std::string>{"New", "Open", "Save"}));
    EXPECT_FALSE(win.pb1.Visible());
    EXPECT_EQ(win.pb1.Max(), 6);
}

// New on a changed project asks first; the answer No drops the changes and the command goes on.
TEST_F(ShellTest, NewProjectAfterEditsAsksAndRebuilds) {
    frmQuornwork& win = start();
    clickNode(win.TreeView1, "Form2");
    State().PjtModified = 1;
    // A path is set so that its clearing can be seen. If it stayed, the new project would still
    // point at the old project's file.
    State().PjtPath = "/somewhere/old.crv";
    // The answer is queued before the click, since the question is asked and answered while the
    // click is being handled.
    services_.answerMessage(forms::mb::No);
    win.Toolbar1.userClickButton(1);
    EXPECT_EQ(State().PjtModified, 0);
    EXPECT_TRUE(State().PjtPath.empty());
    // The view ends at the root with its list in front, although Form2's page was showing before.
    EXPECT_TRUE(isFront(win.lv1));
    EXPECT_EQ(win.TreeView1.SelectedItem()->Key(), "R");
}

} // namespace
} // namespace designer::testing
