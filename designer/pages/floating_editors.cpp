#include "designer/pages/floating_editors.h"

#include <utility>

namespace designer {

void FloatingEditors::add(int col, forms::Control& editor, Fill fill, Commit commit) {
    editor.setVisible(false);
    editors_.push_back({col, &editor, std::move(fill), std::move(commit)});
}

const FloatingEditors::Editor* FloatingEditors::find(const forms::Control& c) const {
    for (const Editor& e : editors_)
        if (e.control == &c) return &e;
    return nullptr;
}

forms::Control* FloatingEditors::editorOf(int col) const {
    for (const Editor& e : editors_)
        if (e.col == col) return e.control;
    return nullptr;
}

int FloatingEditors::columnOf(const forms::Control& editor) const {
    const Editor* e = find(editor);
    return e ? e->col : -1;
}

void FloatingEditors::place(forms::Control& editor) const {
    editor.Move(grid_.Left() + grid_.CellLeft() - 10, grid_.Top() + grid_.CellTop() - 10);
}

namespace {

// Enter in an open editor ends the edit as Tab does: the focus goes back to the grid (the editor's
// Validate may keep it), then the editor is committed and hidden. The page's own KeyPress gets
// every other key; Enter means nothing else in a grid cell.
struct EnterCommits {
    FloatingEditors* editors;
    forms::Control* editor;
    std::function<void(int&)> pageKeyPress;
    void operator()(int& keyAscii) const {
        if (keyAscii == forms::key::Return && editor->Visible()) {
            keyAscii = 0;
            editors->closeByEnter(*editor);
            return;
        }
        if (pageKeyPress) pageKeyPress(keyAscii);
    }
};

} // namespace

void FloatingEditors::closeByEnter(forms::Control& editor) {
    // A page whose grid opens the current cell's editor on getting the focus must not open the
    // one that Enter is closing.
    struct Closing {
        const forms::Control*& slot;
        ~Closing() { slot = nullptr; }
    } closing{closing_};
    closing_ = &editor;
    grid_.SetFocus();
    if (!editor.hasFocus() && openEditor() == &editor) commitOpen();
}

bool FloatingEditors::open(forms::Control& editor) {
    const Editor* e = find(editor);
    if (!e || closing_ == &editor) return false;
    // Pages set their editors' KeyPress after add(): Enter is taken on the way in, once.
    if (!editor.KeyPress.target<EnterCommits>()) editor.KeyPress = EnterCommits{this, &editor, std::move(editor.KeyPress)};
    const int row = grid_.Row();
    place(editor);
    if (e->fill) e->fill(row);
    editor.setVisible(true);
    editor.ZOrder(0);
    // The editor works on this row until it is committed, whatever row the grid moves to.
    row_ = row;
    editor.SetFocus();
    return true;
}

bool FloatingEditors::open(int col) {
    forms::Control* editor = editorOf(col);
    if (!editor) return false;
    open(*editor);
    return true;
}

forms::Control* FloatingEditors::openEditor() const {
    for (const Editor& e : editors_)
        if (e.control->Visible()) return e.control;
    return nullptr;
}

void FloatingEditors::commitOpen() {
    forms::Control* open = openEditor();
    if (!open) return;
    const Editor* e = find(*open);
    if (e->commit) e->commit(row_);
    open->setVisible(false);
}

void FloatingEditors::hideAll() {
    for (const Editor& e : editors_) e.control->setVisible(false);
}

void FloatingEditors::putGridAfter(forms::Control& c) {
    if (grid_.TabIndex() < c.TabIndex()) grid_.setTabIndex(c.TabIndex());
    else grid_.setTabIndex(c.TabIndex() + 1);
}

void FloatingEditors::setTabCells(int firstRow, int firstCol, int lastCol) {
    tabFirstRow_ = firstRow;
    tabFirstCol_ = firstCol;
    tabWidth_ = lastCol >= firstCol ? lastCol - firstCol + 1 : 1;
}

int FloatingEditors::tabPosOf(int row, int col) const {
    return (row - tabFirstRow_) * tabWidth_ + (col - tabFirstCol_);
}

bool FloatingEditors::walkTab(int end, const std::function<bool(int row, int col)>& enter) {
    for (;;) {
        if (tabPos_ + 1 >= end) return false;
        commitOpen();
        const int p = tabPos_ + 1;
        const int row = tabFirstRow_ + p / tabWidth_, col = tabFirstCol_ + p % tabWidth_;
        grid_.setRow(row);
        grid_.setCol(col);
        if (enter(row, col)) return true;
        ++tabPos_;
    }
}

} // namespace designer
