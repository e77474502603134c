// Floating grid editors on a small grid: placing an editor on its cell, opening it filled from
// its row, committing into the row it was opened on, the tab order after an editor and the Tab
// walk over the cells a page allows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "designer/pages/floating_editors.h"
#include "platform/forms/form.h"
#include "platform/forms/test.h"

namespace designer {
namespace {

namespace ft = forms::test;

// A grid of three data rows: column 1 the row number, column 2 a text edited by `txt`, column 3
// a choice edited by `cmb`, column 4 without an editor.
struct GridPage : forms::Form {
    forms::TextBox& before = add<forms::TextBox>("before", {0, 0, 600, 300});
    forms::FlexGrid& grid = add<forms::FlexGrid>("grid", {300, 600, 4000, 1300});
    forms::TextBox& after = add<forms::TextBox>("after", {0, 2000, 600, 300});
    forms::TextBox& txt = add<forms::TextBox>("txt", {0, 0, 990, 300});
    forms::ComboBox& cmb = add<forms::ComboBox>("cmb", {0, 0, 790, 300});
    FloatingEditors editors{grid};

    std::vector<std::string> text{"", "one", "two", "three"}; // the "record", by row
    std::vector<int> choice{0, 0, 1, 2};
    std::vector<std::pair<std::string, int>> commits; // editor name, row

    GridPage() {
        grid.setRows(4);
        grid.setCols(5);
        grid.setFixedRows(1);
        grid.setFixedCols(1);
        const int widths[] = {200, 300, 1000, 800, 700};
        for (int c = 0; c < 5; ++c) grid.setColWidth(c, widths[c]);
        for (int r = 0; r < 4; ++r) grid.setRowHeight(r, 300);
        cmb.setStyle(forms::ComboBox::DropDownList);
        for (const char* e : {"red", "green", "blue"}) cmb.AddItem(e);
        editors.add(
            2, txt, [this](int row) { txt.setText(text[row]); },
            [this](int row) {
                commits.emplace_back("txt", row);
                text[row] = txt.Text();
                grid.setTextMatrix(row, 2, text[row]);
            });
        editors.add(
            3, cmb, [this](int row) { cmb.setListIndex(choice[row]); },
            [this](int row) {
                commits.emplace_back("cmb", row);
                choice[row] = cmb.ListIndex();
            });
        editors.setTabCells(1, 2, 4);
    }
};

class FloatingEditorsTest : public ::testing::Test {
protected:
    ft::ScriptedServices services;
    GridPage page;
    void SetUp() override { page.Show(); }
    void Select(int row, int col) {
        page.grid.setRow(row);
        page.grid.setCol(col);
    }
};

TEST_F(FloatingEditorsTest, ColumnsMapToTheirEditorsAndStartHidden) {
    EXPECT_EQ(page.editors.editorOf(2), &page.txt);
    EXPECT_EQ(page.editors.editorOf(3), &page.cmb);
    for (int col : {0, 1, 4, 5}) EXPECT_EQ(page.editors.editorOf(col), nullptr) << col;
    EXPECT_EQ(page.editors.columnOf(page.cmb), 3);
    EXPECT_EQ(page.editors.columnOf(page.after), -1);
    EXPECT_FALSE(page.txt.Visible());
    EXPECT_FALSE(page.cmb.Visible());
    EXPECT_EQ(page.editors.openEditor(), nullptr);
}

TEST_F(FloatingEditorsTest, AnEditorIsPlacedTenTwipsUpAndLeftOfItsCell) {
    struct Case { int row, col, left, top; };
    // Grid at (300, 600); columns 200, 300, 1000, 800 twips wide; rows 300 twips high.
    for (const Case& c : {Case{1, 2, 300 + 500 - 10, 600 + 300 - 10}, Case{3, 3, 300 + 1500 - 10, 600 + 900 - 10}}) {
        Select(c.row, c.col);
        page.editors.place(page.txt);
        EXPECT_EQ(page.txt.Left(), c.left) << c.row << "," << c.col;
        EXPECT_EQ(page.txt.Top(), c.top) << c.row << "," << c.col;
        EXPECT_EQ(page.txt.Width(), 990) << "the size is kept";
    }
}

TEST_F(FloatingEditorsTest, OpeningFillsFromTheRowShowsAndFocuses) {
    Select(2, 2);
    EXPECT_TRUE(page.editors.open(2));
    EXPECT_TRUE(page.txt.Visible());
    EXPECT_EQ(page.txt.Text(), "two");
    EXPECT_EQ(page.ActiveControl(), &page.txt);
    EXPECT_EQ(page.editors.openEditor(), &page.txt);
    EXPECT_EQ(page.editors.row(), 2);

    Select(1, 4);
    EXPECT_FALSE(page.editors.open(4)) << "a column without an editor";
    EXPECT_EQ(page.editors.row(), 2);
    EXPECT_EQ(page.ActiveControl(), &page.txt);
}

TEST_F(FloatingEditorsTest, CommitStoresIntoTheRowTheEditorWasOpenedOn) {
    Select(3, 2);
    page.editors.open(page.txt);
    ft::type(page, "!");
    Select(1, 3); // the grid moves before the commit, as a click on another row does
    page.editors.commitOpen();
    EXPECT_EQ(page.commits, (std::vector<std::pair<std::string, int>>{{"txt", 3}}));
    EXPECT_EQ(page.grid.TextMatrix(3, 2), page.text[3]);
    EXPECT_NE(page.text[3], "three");
    EXPECT_FALSE(page.txt.Visible());
    EXPECT_EQ(page.editors.openEditor(), nullptr);

    page.editors.commitOpen();
    EXPECT_EQ(page.commits.size(), 1u) << "nothing open, nothing committed";

    page.editors.open(page.cmb);
    page.editors.hideAll();
    EXPECT_FALSE(page.cmb.Visible());
    EXPECT_EQ(page.commits.size(), 1u) << "hiding commits nothing";
}

TEST_F(FloatingEditorsTest, TheGridFollowsTheEditorInTheTabOrder) {
    // before(0) grid(1) after(2) txt(3) cmb(4)
    page.editors.putGridAfter(page.cmb);
    EXPECT_EQ(page.cmb.TabIndex() + 1, page.grid.TabIndex());
    page.editors.putGridAfter(page.before);
    EXPECT_EQ(page.before.TabIndex() + 1, page.grid.TabIndex());
    page.editors.putGridAfter(page.after);
    EXPECT_EQ(page.after.TabIndex() + 1, page.grid.TabIndex());
}

TEST_F(FloatingEditorsTest, TabWalkPassesOverTheCellsThePageRefuses) {
    EXPECT_EQ(page.editors.tabPosOf(1, 2), 0);
    EXPECT_EQ(page.editors.tabPosOf(2, 4), 5);
    page.editors.setTabPos(2, 3);
    EXPECT_EQ(page.editors.tabPos(), 4);
    page.editors.clearTabPos();
    EXPECT_EQ(page.editors.tabPos(), -1);

    // The page's rule: column 4 never takes the focus, row 2 takes none at all.
    std::vector<std::pair<int, int>> asked;
    auto enter = [&](int row, int col) {
        asked.emplace_back(row, col);
        if (col == 4 || row == 2) return false;
        page.editors.open(col);
        page.editors.setTabPos(row, col); // what the editor's GotFocus records
        return true;
    };
    using Cells = std::vector<std::pair<int, int>>;
    EXPECT_TRUE(page.editors.walkTab(9, enter));
    EXPECT_EQ(asked, (Cells{{1, 2}}));
    EXPECT_EQ(page.ActiveControl(), &page.txt);

    asked.clear();
    EXPECT_TRUE(page.editors.walkTab(9, enter));
    EXPECT_EQ(asked, (Cells{{1, 3}}));
    EXPECT_FALSE(page.txt.Visible()) << "the open editor is committed before the next cell";
    EXPECT_EQ(page.commits.back(), (std::pair<std::string, int>{"txt", 1}));
    EXPECT_EQ(page.ActiveControl(), &page.cmb);

    asked.clear();
    EXPECT_TRUE(page.editors.walkTab(9, enter));
    EXPECT_EQ(asked, (Cells{{1, 4}, {2, 2}, {2, 3}, {2, 4}, {3, 2}}));
    EXPECT_EQ(page.grid.Row(), 3);
    EXPECT_EQ(page.grid.Col(), 2);

    asked.clear();
    page.editors.setTabPos(3, 2);
    EXPECT_FALSE(page.editors.walkTab(7, enter)) << "the end bounds the walk";
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(page.editors.tabPos(), 6);
}

// Enter ends an edit as Tab does, in every editor: the focus back on the grid, the editor
// committed into its row and hidden. The page's own KeyPress, set after the editor was added,
// still gets every other key; a Validate that refuses keeps the editor open and uncommitted.
TEST_F(FloatingEditorsTest, EnterCommitsTheOpenEditorAndGivesTheGridTheFocus) {
    std::string typedKeys;
    page.txt.KeyPress = [&](int& k) {
        typedKeys += char(k);
        if (k == forms::key::Return) k = 0; // a digits-only rule would drop Enter too
    };
    bool refuse = false;
    page.cmb.Validate = [&](bool& cancel) { cancel = refuse; };

    Select(2, 2);
    page.editors.open(2);
    ft::type(page, "X");
    ft::pressKey(page, forms::key::Return);
    EXPECT_EQ(typedKeys, "X") << "the page's KeyPress had the other keys";
    EXPECT_FALSE(page.txt.Visible());
    EXPECT_TRUE(page.grid.hasFocus());
    EXPECT_EQ(page.commits, (std::vector<std::pair<std::string, int>>{{"txt", 2}}));
    EXPECT_EQ(page.grid.TextMatrix(2, 2), page.text[2]);
    EXPECT_NE(page.text[2].find('X'), std::string::npos) << page.text[2];

    // Opened again (the hook is not stacked twice) and on the list editor.
    page.commits.clear();
    Select(3, 2);
    page.editors.open(2);
    ft::pressKey(page, forms::key::Return);
    EXPECT_EQ(page.commits, (std::vector<std::pair<std::string, int>>{{"txt", 3}}));
    Select(1, 3);
    page.editors.open(3);
    ft::choose(page.cmb, 2);
    ft::pressKey(page, forms::key::Return);
    EXPECT_FALSE(page.cmb.Visible());
    EXPECT_EQ(page.choice[1], 2);

    // A Validate that refuses: the edit goes on.
    page.commits.clear();
    refuse = true;
    page.editors.open(3);
    ft::pressKey(page, forms::key::Return);
    EXPECT_TRUE(page.cmb.Visible());
    EXPECT_TRUE(page.cmb.hasFocus());
    EXPECT_TRUE(page.commits.empty());
}

// On a page whose grid opens the current cell's editor when it gets the focus, Enter still closes
// the editor: the grid keeps the focus; a key on the grid opens it again.
TEST_F(FloatingEditorsTest, EnterClosesTheEditorWhereTheGridOpensCellsOnFocus) {
    page.grid.GotFocus = [&] { page.editors.open(page.grid.Col()); };
    Select(2, 2);
    page.editors.open(2);
    ft::type(page, "Y");
    ft::pressKey(page, forms::key::Return);
    EXPECT_FALSE(page.txt.Visible());
    EXPECT_TRUE(page.grid.hasFocus());
    EXPECT_EQ(page.commits, (std::vector<std::pair<std::string, int>>{{"txt", 2}}));
    // Opened again by code, it opens as before.
    EXPECT_TRUE(page.editors.open(page.txt));
    EXPECT_TRUE(page.txt.hasFocus());
}

} // namespace
} // namespace designer
