#pragma once
// The floating cell editors of a grid page. A grid cell is edited through a hidden text box or
// drop-down list of the page that is laid over the cell, filled from the record, shown, brought to
// the front and focused; committing stores its value and hides it again. This class holds what
// every grid page does alike: which column each editor edits, placing and opening an editor on
// the grid's current cell, which editor is open and on which row, committing or hiding it, the
// grid's place in the tab order after an editor, and the Tab walk over the cells. What a value
// means, which cells of a row may be edited and what a commit stores stay the page's own: the
// page gives them as the Fill and Commit of each editor and as the `enter` rule of the Tab walk.
//
//   editors.add(ColPrompt, txtPrompt,
//               [this](int row) { txtPrompt.setText(cp::toUtf8(Rec().Prompt[row - 1].text())); },
//               [this](int row) { Rec().Prompt[row - 1].set(cp::fromUtf8(txtPrompt.Text())); ... });
//   MSHFgd.Click = [this] { editors.commitOpen(); if (OpensEditor(MSHFgd.Col())) editors.open(MSHFgd.Col()); };
#include <functional>
#include <vector>

#include "platform/forms/common_controls.h"
#include "platform/forms/control.h"

namespace designer {

class FloatingEditors {
public:
    // Loads the record's value of the cell on `row` into the editor, before it is shown.
    using Fill = std::function<void(int row)>;
    // Stores the editor's value into the record and the cell of `row`, the row it was opened on.
    using Commit = std::function<void(int row)>;

    explicit FloatingEditors(forms::FlexGrid& grid) : grid_(grid) {}
    FloatingEditors(const FloatingEditors&) = delete;
    FloatingEditors& operator=(const FloatingEditors&) = delete;

    forms::FlexGrid& grid() const { return grid_; }

    // ---- the column map ----
    // `editor` edits column `col`; it is hidden from now on. Editors are kept in the order they
    // are added, which is the order in which openEditor() looks for a shown one.
    void add(int col, forms::Control& editor, Fill fill, Commit commit);
    // The editor of column `col`; null for a column without one.
    forms::Control* editorOf(int col) const;
    // The column `editor` edits; -1 for a control that is not one of the editors.
    int columnOf(const forms::Control& editor) const;

    // ---- opening ----
    // Moves `editor` onto the grid's current cell: its left edge at the grid's left plus the
    // cell's left less 10 twips, its top likewise; its size is kept.
    void place(forms::Control& editor) const;
    // Opens `editor` (one of the editors) on the grid's current cell: place, fill from that row,
    // show, bring to the front, remember the row, give it the focus. False when it is not opened:
    // not one of the editors, or the one Enter is closing.
    bool open(forms::Control& editor);
    // Opens the editor of column `col`; false (and nothing happens) for a column without one.
    bool open(int col);

    // The grid row the open editor works on (the row of the last open() or setRow()), whatever
    // row the grid has moved to since; 1 before any.
    int row() const { return row_; }
    // The page's own moves of its working row (a row button focused by the Tab walk).
    void setRow(int row) { row_ = row; }

    // ---- the open editor ----
    // The first shown editor in the order of add(); null when none is shown.
    forms::Control* openEditor() const;
    // Commits the open editor (its Commit with row()) and hides it; nothing when none is open.
    void commitOpen();
    // Hides every editor without committing anything (an edit that belongs to what was shown
    // before, when the page is bound again).
    void hideAll();
    // Enter in `editor`: the focus goes back to the grid (the editor's Validate may keep it), then
    // the editor is committed and hidden; the grid's GotFocus does not open it again.
    void closeByEnter(forms::Control& editor);

    // ---- tab order ----
    // Places the grid right after `c` in the tab order, counted once the grid has left its old
    // place, so that Tab from `c` always lands on the grid.
    void putGridAfter(forms::Control& c);

    // ---- the Tab walk ----
    // The cells the walk runs over: columns `firstCol` to `lastCol` of every row from `firstRow`
    // on, in reading order. Position p stands for row firstRow + p / width and column
    // firstCol + p % width, width = lastCol - firstCol + 1; -1 is before the first cell.
    void setTabCells(int firstRow, int firstCol, int lastCol);
    int tabPos() const { return tabPos_; }
    // The cell that has the focus now; its GotFocus records it.
    void setTabPos(int row, int col) { tabPos_ = tabPosOf(row, col); }
    // Before the first cell: the next walk starts at the first cell.
    void clearTabPos() { tabPos_ = -1; }
    int tabPosOf(int row, int col) const;

    // Runs the Tab walk from the grid's GotFocus (the page checks that Tab is held): for each
    // position after tabPos() and before `end`, commits the open editor, makes that cell the
    // grid's current cell and asks `enter(row, col)`, the page's rule, to give the cell or its
    // control the focus; a cell it refuses (false) is passed over. Answers whether a cell took the
    // focus; false leaves the focus on the grid with tabPos() at the last cell passed over.
    bool walkTab(int end, const std::function<bool(int row, int col)>& enter);

private:
    struct Editor {
        int col;
        forms::Control* control;
        Fill fill;
        Commit commit;
    };
    const Editor* find(const forms::Control& c) const;

    forms::FlexGrid& grid_;
    std::vector<Editor> editors_;
    int row_ = 1;
    const forms::Control* closing_ = nullptr; // the editor Enter is closing
    int tabPos_ = -1;
    int tabFirstRow_ = 1, tabFirstCol_ = 0, tabWidth_ = 1;
};

} // namespace designer
