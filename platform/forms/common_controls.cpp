/*
 * Keeps the state and behaviour of the tree, list, grid, tab, bar and menu controls: a change is
 * stored and then reported through notify with a Prop that tells what kind of state it touched.
 * The user... methods take input, drop what does not apply, and go on to change state and fire
 * events, often through the same setters that program code calls. A handler may change the control
 * while fire runs, which decides the order of several steps here. Tree nodes, list items, tabs of
 * a TabStrip, panels and buttons count from 1; grid rows and columns and TabControl pages count
 * from 0.
 */
#include "platform/forms/common_controls.h"

#include "platform/forms/form.h"
#include "platform/forms/services.h"

#include <algorithm>
#include <stdexcept>

namespace forms {

// ---- TreeView -------------------------------------------------------------------------------

void Node::setText(std::string v) {
    // An unchanged value returns before notify, here and in the node setters below, so setting the
    // same value again reports nothing.
    if (v == text_) return;
    text_ = std::move(v);
    tree_->notify(Prop::Items);
}
Node* Node::Child() const { return children_.empty() ? nullptr : children_.front(); }
Node* Node::LastChild() const { return children_.empty() ? nullptr : children_.back(); }
// The position is searched anew on each call, so the node stores none that insertions would have
// to update; the cost grows with the number of siblings. The last sibling gives null.
Node* Node::Next() const {
    auto& s = tree_->siblingsOf(parent_);
    auto it = std::find(s.begin(), s.end(), this);
    return (it == s.end() || it + 1 == s.end()) ? nullptr : *(it + 1);
}
Node* Node::Previous() const {
    auto& s = tree_->siblingsOf(parent_);
    auto it = std::find(s.begin(), s.end(), this);
    return (it == s.end() || it == s.begin()) ? nullptr : *(it - 1);
}
// front and back need no test for an empty list here, because a node in the tree is itself in its
// sibling list.
Node* Node::FirstSibling() const { return tree_->siblingsOf(parent_).front(); }
Node* Node::LastSibling() const { return tree_->siblingsOf(parent_).back(); }
void Node::setExpanded(bool v) {
    if (v == expanded_) return;
    expanded_ = v;
    tree_->notify(Prop::Items);
}
void Node::setBold(bool v) {
    if (v == bold_) return;
    bold_ = v;
    tree_->notify(Prop::Items);
}
void Node::setForeColor(Color c) {
    if (c == fore_) return;
    fore_ = c;
    tree_->notify(Prop::Items);
}
void Node::setImage(int image) {
    if (image == image_) return;
    image_ = image;
    tree_->notify(Prop::Items);
}
// Counts from 1 in the order of all_, which is the order of adding and not the order shown.
// Removing a node lowers the index of those added after it.
int Node::Index() const {
    for (int i = 0; i < tree_->NodeCount(); ++i)
        if (tree_->all_[i].get() == this) return i + 1;
    return 0;
}
bool Node::Selected() const { return tree_->SelectedItem() == this; }
// Climbs to the root and puts each ancestor's text in front: "C" under "B" under "A" gives
// "A\B\C".
std::string Node::FullPath() const {
    std::string path = text_;
    for (Node* p = parent_; p; p = p->parent_) path = p->text_ + "\\" + path;
    return path;
}

TreeView::~TreeView() = default;

// A null parent stands for the top level, which lets Add, detach and the sibling steps treat roots
// and children alike.
std::vector<Node*>& TreeView::siblingsOf(Node* parent) { return parent ? parent->children_ : roots_; }

// Turns the key into a node and leaves the rest to the overload below. An empty key means no
// relative, so the node goes to the top level; an unknown key throws before anything is created.
Node& TreeView::Add(std::string_view relativeKey, Relationship rel, std::string key, std::string text, int image) {
    Node* relative = nullptr;
    if (!relativeKey.empty()) {
        relative = find(relativeKey);
        if (!relative) throw std::invalid_argument("Element not found: " + std::string(relativeKey));
    }
    return Add(relative, rel, std::move(key), std::move(text), image);
}

// A node is entered in three places: its sibling list, byKey_ when it has a key, and all_, which
// owns it. The first two hold plain pointers, so whatever removes a node must clear them as well.
// The checks come first, so a refused call leaves the tree as it was.
Node& TreeView::Add(Node* relative, Relationship rel, std::string key, std::string text, int image) {
    if (!key.empty() && byKey_.count(key)) throw std::invalid_argument("Key is not unique in collection: " + key);
    if (relative && &relative->tree() != this) throw std::invalid_argument("Node of another tree");
    auto owned = std::make_unique<Node>();
    Node* n = owned.get();
    n->tree_ = this;
    n->key_ = std::move(key);
    n->text_ = std::move(text);
    n->image_ = image;
    // Without a relative, First goes before the other roots and any other relation, Child
    // included, goes after them.
    if (!relative) {
        n->parent_ = nullptr;
        if (rel == First) roots_.insert(roots_.begin(), n);
        else roots_.push_back(n);
    } else if (rel == Child) {
        n->parent_ = relative;
        relative->children_.push_back(n);
    } else {
        n->parent_ = relative->parent_;
        auto& s = siblingsOf(relative->parent_);
        auto it = std::find(s.begin(), s.end(), relative);
        // With siblings A, B, C and B as the relative, Next gives A, B, n, C and Previous gives A,
        // n, B, C. A relation not named here puts the node at the end.
        switch (rel) {
        case First: s.insert(s.begin(), n); break;
        case Next: s.insert(it + 1, n); break;
        case Previous: s.insert(it, n); break;
        default: s.push_back(n); break;
        }
    }
    if (!n->key_.empty()) byKey_.emplace(n->key_, n);
    all_.push_back(std::move(owned));
    // Sent once the node is linked, keyed and owned, so whoever reads the tree in answer finds it
    // complete.
    notify(Prop::Items);
    return *n;
}

// Removes a whole subtree, children first. Each inner call erases its node from children_ of the
// one above, which is what ends the loop. The last line destroys the node, so the sibling list,
// the selection and the key index have to let go of it before that, and references to it are dead
// when this returns.
void TreeView::detach(Node& n) {
    while (!n.children_.empty()) detach(*n.children_.back());
    auto& s = siblingsOf(n.parent_);
    std::erase(s, &n);
    if (selected_ == &n) selected_ = nullptr;
    if (!n.key_.empty()) byKey_.erase(n.key_);
    std::erase_if(all_, [&](const std::unique_ptr<Node>& p) { return p.get() == &n; });
}

void TreeView::Remove(std::string_view key) {
    Node* n = find(key);
    if (!n) throw std::invalid_argument("Element not found: " + std::string(key));
    Remove(*n);
}

void TreeView::Remove(Node& node) {
    // Only compared later, never followed, as the node may be gone by then. The two differ when
    // the selected node was anywhere in the removed subtree, because detach then cleared
    // selected_.
    const Node* before = selected_;
    detach(node);
    notify(Prop::Items);
    if (before != selected_) notify(Prop::ListIndex);
}

void TreeView::Clear() {
    const bool had = selected_ != nullptr;
    roots_.clear();
    byKey_.clear();
    selected_ = nullptr;
    // The nodes are destroyed last, when the roots, the key index and the selection no longer
    // point at them.
    all_.clear();
    notify(Prop::Items);
    if (had) notify(Prop::ListIndex);
}

Node* TreeView::find(std::string_view key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : it->second;
}

Node& TreeView::Nodes(std::string_view key) const {
    Node* n = find(key);
    if (!n) throw std::out_of_range("Element not found: " + std::string(key));
    return *n;
}

// Takes the number that Node::Index gives.
Node& TreeView::Nodes(int index) const {
    if (index < 1 || index > NodeCount()) throw std::out_of_range("Index out of bounds");
    return *all_[index - 1];
}

// Null clears the selection, and a node of another tree is ignored. The ancestors of the new node
// are opened by writing expanded_ directly, so the one ListIndex notification stands for both
// changes; the node itself is not opened.
void TreeView::setSelectedItem(Node* node) {
    if (node && &node->tree() != this) return;
    if (node == selected_) return;
    selected_ = node;
    for (Node* p = node ? node->parent_ : nullptr; p; p = p->parent_) p->expanded_ = true; // shown
    notify(Prop::ListIndex);
}

// A click runs as press, then selection and NodeClick, then release. NodeClick is fired even if
// the node was selected already, since only the setter returns early then.
void TreeView::userClickNode(Node& node) {
    if (&node.tree() != this) return;
    userMouseDown();
    guarded([&] {
        // Stops only a control that could hold the focus and does not have it after the press; one
        // that takes no focus still selects.
        if (!hasFocus() && takesFocus()) return; // the focus could not come here
        setSelectedItem(&node);
        fire(NodeClick, node);
    });
    userMouseUp();
}

// The way in without a mouse press or release, used by userNavigate. It tests for an enabled
// control itself.
void TreeView::userSelectNode(Node& node) {
    guarded([&] {
        if (&node.tree() != this || !effectivelyEnabled()) return;
        setSelectedItem(&node);
        fire(NodeClick, node);
    });
}

void TreeView::userExpand(Node& node, bool expanded) {
    guarded([&] {
        // A node already in the wanted state fires nothing. Otherwise the state changes before the
        // event, so a handler reads the new one.
        if (&node.tree() != this || node.expanded_ == expanded) return;
        node.setExpanded(expanded);
        fire(expanded ? Expand : Collapse, node);
    });
}

// Collects nodes in the order shown, going below a node only if it is expanded: root A with child
// A1 and root B give A, A1, B, or just A, B when A is closed.
static void visibleNodes(const std::vector<Node*>& level, std::vector<Node*>& out) {
    for (Node* n : level) {
        out.push_back(n);
        if (n->Expanded()) visibleNodes(n->children(), out);
    }
}

void TreeView::userNavigate(int keyCode) {
    std::vector<Node*> shown;
    visibleNodes(roots_, shown);
    if (shown.empty()) return;
    Node* cur = selected_;
    auto it = std::find(shown.begin(), shown.end(), cur);
    Node* to = nullptr;
    // Either nothing is selected or the selected node is hidden under a closed one. Whatever the
    // key, the selection then starts at the first shown node.
    if (it == shown.end()) {
        to = shown.front();
    } else if (keyCode == key::Down) {
        if (it + 1 != shown.end()) to = *(it + 1);
    } else if (keyCode == key::Up) {
        if (it != shown.begin()) to = *(it - 1);
    } else if (keyCode == key::Right) {
        // The first press opens a closed node and a second one steps to its first child; on a
        // leaf, Child is null and nothing moves. After userExpand, to stays null, so the list in
        // shown is not used again once handlers have run.
        if (cur->Children() && !cur->Expanded()) userExpand(*cur, true);
        else to = cur->Child();
    } else if (keyCode == key::Left) {
        // Left mirrors this: it closes an open node, and from a closed one goes to the parent. A
        // closed root has none and stays selected.
        if (cur->Expanded()) userExpand(*cur, false);
        else to = cur->Parent();
    } else if (keyCode == key::Home) {
        to = shown.front();
    } else if (keyCode == key::End) {
        to = shown.back();
    }
    if (to) userSelectNode(*to);
}

// ---- ListView -------------------------------------------------------------------------------

void ListItem::setText(std::string v) {
    if (v == text_) return;
    text_ = std::move(v);
    view_->notify(Prop::Items);
}
// The numbers start at 1 for the text after the item's own. One that was never set reads as empty
// rather than as an error.
std::string ListItem::SubItems(int i) const {
    if (i < 1 || i > int(sub_.size())) return {};
    return sub_[i - 1];
}
void ListItem::setSubItems(int i, std::string v) {
    if (i < 1 || i > 255) throw std::out_of_range("Invalid property value");
    // Writing grows the row as needed: number 3 on a fresh item leaves 1 and 2 as empty texts.
    if (int(sub_.size()) < i) sub_.resize(i);
    sub_[i - 1] = std::move(v);
    view_->notify(Prop::Items);
}
int ListItem::Index() const { return view_->indexOf(*this); }
bool ListItem::Selected() const { return view_->SelectedItem() == this; }
void ListItem::setBold(bool v) {
    bold_ = v;
    view_->notify(Prop::Items);
}
void ListItem::setIcon(int icon) {
    icon_ = icon;
    view_->notify(Prop::Items);
}
void ListItem::setForeColor(Color c) {
    fore_ = c;
    view_->notify(Prop::Items);
}

ListView::~ListView() = default;

void ListView::setView(View v) {
    if (v == view_) return;
    view_ = v;
    notify(Prop::Style);
}
// Sends no notification; the mode is looked up when a click or userBeginEdit would start an edit.
void ListView::setLabelEdit(LabelEditMode m) { labelEdit_ = m; }

void ListView::addColumn(std::string text, int width, Align align) {
    columns_.push_back({std::move(text), width, align});
    notify(Prop::Items);
}
void ListView::clearColumns() {
    columns_.clear();
    notify(Prop::Items);
}

// Index 0 and Count() + 1 both append; any other index puts the item there and moves the rest
// down, so index 2 in a list of three makes it the second of four. The items sit behind
// unique_ptr, so the returned reference outlives later insertions.
ListItem& ListView::Add(int index, std::string key, std::string text, int icon) {
    if (index < 0 || index > Count() + 1) throw std::out_of_range("Index out of bounds");
    if (!key.empty() && find(key)) throw std::invalid_argument("Key is not unique in collection: " + key);
    auto item = std::make_unique<ListItem>();
    item->view_ = this;
    item->key_ = std::move(key);
    item->text_ = std::move(text);
    item->icon_ = icon;
    ListItem& ref = *item;
    if (index == 0) items_.push_back(std::move(item));
    else items_.insert(items_.begin() + (index - 1), std::move(item));
    notify(Prop::Items);
    return ref;
}

// Drops the selection and edit pointers before erase destroys the item they point at. ListIndex
// follows only if the selected item was the one removed.
void ListView::Remove(int index) {
    if (index < 1 || index > Count()) throw std::out_of_range("Index out of bounds");
    ListItem* item = items_[index - 1].get();
    const bool sel = item == selected_;
    if (sel) selected_ = nullptr;
    if (editing_ == item) editing_ = nullptr;
    items_.erase(items_.begin() + (index - 1));
    notify(Prop::Items);
    if (sel) notify(Prop::ListIndex);
}

void ListView::Remove(std::string_view key) {
    ListItem* item = find(key);
    if (!item) throw std::invalid_argument("Element not found: " + std::string(key));
    Remove(indexOf(*item));
}

void ListView::Clear() {
    const bool had = selected_ != nullptr;
    items_.clear();
    selected_ = editing_ = nullptr;
    notify(Prop::Items);
    if (had) notify(Prop::ListIndex);
}

ListItem& ListView::ListItems(int index) const {
    if (index < 1 || index > Count()) throw std::out_of_range("Index out of bounds");
    return *items_[index - 1];
}

// An empty key has to give null, or it would match the first item added without a key.
ListItem* ListView::find(std::string_view key) const {
    if (key.empty()) return nullptr;
    for (auto& i : items_)
        if (i->key_ == key) return i.get();
    return nullptr;
}

// Compares addresses, so items with equal texts are told apart; 0 means the item is not in this
// list.
int ListView::indexOf(const ListItem& item) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[i].get() == &item) return i + 1;
    return 0;
}

void ListView::setSelectedItem(ListItem* item) {
    if (item && &item->view() != this) return;
    if (item == selected_) return;
    selected_ = item;
    notify(Prop::ListIndex);
}

// Works in any label edit mode, but needs a selected item and no edit under way. A BeforeLabelEdit
// handler refuses by setting cancel. editing_ is taken from selected_ only after the event, so an
// item removed by the handler is not kept.
void ListView::StartLabelEdit() {
    if (!selected_ || editing_) return;
    bool cancel = false;
    fire(BeforeLabelEdit, cancel);
    if (cancel) return;
    editing_ = selected_;
    notify(Prop::Edit);
}

void ListView::userClickItem(ListItem& item) {
    if (&item.view() != this) return;
    // A click on the selected label of a list that already had the focus edits it.
    const bool wasSelected = selected_ == &item && hasFocus();
    userMouseDown();
    guarded([&] {
        if (!hasFocus()) return;
        setSelectedItem(&item);
        fire(ItemClick, item);
        // Selection and focus are tested again because the ItemClick handler may have moved
        // either.
        if (wasSelected && labelEdit_ == Automatic && selected_ == &item && hasFocus()) StartLabelEdit();
    });
    userMouseUp();
}

void ListView::userDblClickItem(ListItem& item) {
    guarded([&] {
        if (&item.view() != this || !effectivelyEnabled()) return;
        // Ended without AfterLabelEdit, and before the selection and DblClick, so a handler finds
        // no edit open.
        if (editing_) { // begun by the double click's first click
            editing_ = nullptr;
            notify(Prop::Edit);
        }
        setSelectedItem(&item);
        fire(DblClick);
    });
}

// Keeps the pointer and not the pictures, so the list must live as long as it is set here. Setting
// the same list again reports nothing, even if pictures were added to it.
void ListView::setIcons(const PictureList* pictures) {
    if (pictures == icons_) return;
    icons_ = pictures;
    notify(Prop::Picture);
}

// A picture whose pixels do not match its size is stored as an empty one, so the pictures after it
// keep the numbers the caller expects. A 16 by 16 picture needs exactly 256 entries in Pixels. The
// signs are tested first, as a negative size would turn into a huge one in the cast.
void PictureList::Add(Picture picture) {
    if (picture.Width < 0 || picture.Height < 0 ||
        picture.Pixels.size() != std::size_t(picture.Width) * std::size_t(picture.Height))
        picture = Picture{};
    pictures_.push_back(std::move(picture));
}

const Picture* PictureList::ListImages(int index) const {
    return index >= 1 && index <= Count() ? &pictures_[std::size_t(index - 1)] : nullptr;
}

void ListView::userClickColumn(int column) {
    guarded([&] {
        if (column >= 1 && column <= int(columns_.size())) fire(ColumnClick, column);
    });
}

// Unlike a direct call of StartLabelEdit, this needs the Automatic mode and an enabled list.
void ListView::userBeginEdit(ListItem& item) {
    guarded([&] {
        if (&item.view() != this || labelEdit_ != Automatic || !effectivelyEnabled()) return;
        setSelectedItem(&item);
        StartLabelEdit();
    });
}

void ListView::userEndEdit(std::string text) {
    guarded([&] {
        // Kept aside because editing_ is cleared before the event, so the handler sees the edit as
        // finished. Afterwards the pointer is only compared with the addresses in items_, and
        // followed once it is known to be among them.
        ListItem* item = editing_;
        if (!item) return;
        editing_ = nullptr;
        bool cancel = false;
        fire(AfterLabelEdit, cancel, text);
        // The handler may have removed the item.
        const bool alive = std::any_of(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; });
        if (!cancel && alive) item->setText(std::move(text));
        // Sent when the handler cancelled as well, since the edit is over either way.
        notify(Prop::Edit);
    });
}

// Ends the edit without AfterLabelEdit and leaves the item's text as it was.
void ListView::userCancelEdit() {
    guarded([&] {
        if (!editing_) return;
        editing_ = nullptr;
        notify(Prop::Edit);
    });
}

// ---- FlexGrid -------------------------------------------------------------------------------

FlexGrid::FlexGrid() : Control(Kind::FlexGrid) {
    setBackColor(color::WindowBackground);
    setForeColor(color::WindowText);
    // rows_ and cols_ already have their starting values; this call creates the cells and the size
    // and alignment tables to match them.
    resize(rows_, cols_);
}

// Cells lie row by row in one vector, so a new column count moves those that are kept: from 3 to 5
// columns, cell (1, 2) goes from 1 * 3 + 2 = 5 to 1 * 5 + 2 = 7. rows_ and cols_ must hold the old
// counts until the copy is done. The test against cells_.size() covers the constructor's call,
// when counts exist but cells do not. Cells outside the new size are lost.
void FlexGrid::resize(int rows, int cols) {
    std::vector<Cell> cells(std::size_t(rows) * std::size_t(cols));
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c)
            if (std::size_t(r) * cols_ + c < cells_.size()) cells[std::size_t(r) * cols + c] = std::move(cells_[std::size_t(r) * cols_ + c]);
    cells_ = std::move(cells);
    rows_ = rows;
    cols_ = cols;
    // Added rows and columns start at -1, the mark for the default size, or in fixedAlign_ for
    // following colAlign_. Those already there keep their values.
    colWidth_.resize(cols, -1);
    colAlign_.resize(cols, AlignGeneral);
    fixedAlign_.resize(cols, -1);
    rowHeight_.resize(rows, -1);
}

void FlexGrid::setRows(int n) {
    // The limit is on all cells together, not on rows alone. A negative count fails the first
    // test, so it does not reach the cast to size_t.
    if (n < fixedRows_ || std::size_t(n) * std::size_t(cols_) > MaxCells) throw std::out_of_range("Invalid Row value");
    if (n == rows_) return;
    resize(n, cols_);
    // A current row that was cut off moves to the last one left, without RowColChange: going from
    // 10 rows to 4 turns row 7 into 3.
    if (row_ >= rows_) row_ = std::max(0, rows_ - 1);
    if (topRow_ >= rows_) topRow_ = std::max(fixedRows_, 0);
    notify(Prop::Cells);
}
void FlexGrid::setCols(int n) {
    if (n < fixedCols_ || std::size_t(n) * std::size_t(rows_) > MaxCells) throw std::out_of_range("Invalid Col value");
    if (n == cols_) return;
    resize(rows_, n);
    if (col_ >= cols_) col_ = std::max(0, cols_ - 1);
    if (leftCol_ >= cols_) leftCol_ = std::max(fixedCols_, 0);
    notify(Prop::Cells);
}
void FlexGrid::setFixedRows(int n) {
    if (n < 0 || n > rows_) throw std::out_of_range("Invalid Row value");
    fixedRows_ = n;
    // Moves the current cell out of the fixed part, but only if a row is left to move to; with all
    // rows fixed it stays. With 5 rows and n = 2, row 0 becomes 2.
    if (row_ < n && n < rows_) row_ = n;
    topRow_ = std::max(topRow_, n);
    notify(Prop::Cells);
}
void FlexGrid::setFixedCols(int n) {
    if (n < 0 || n > cols_) throw std::out_of_range("Invalid Col value");
    fixedCols_ = n;
    if (col_ < n && n < cols_) col_ = n;
    leftCol_ = std::max(leftCol_, n);
    notify(Prop::Cells);
}

// Cell access by row and column goes through this check. The column needs its own test, because
// with 3 columns the address (0, 3) would silently land on cell (1, 0).
FlexGrid::Cell& FlexGrid::cell(int row, int col) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) throw std::out_of_range("Subscript out of range");
    return cells_[std::size_t(row) * cols_ + col];
}
const FlexGrid::Cell& FlexGrid::cell(int row, int col) const {
    return const_cast<FlexGrid*>(this)->cell(row, col);
}

const std::string& FlexGrid::TextMatrix(int row, int col) const { return cell(row, col).text; }
void FlexGrid::setTextMatrix(int row, int col, std::string text) {
    Cell& c = cell(row, col);
    if (c.text == text) return;
    c.text = std::move(text);
    notify(Prop::Cells);
}

// Resets texts and cell formats alike, fixed cells included; the counts, sizes and column
// alignments stay.
void FlexGrid::Clear() {
    for (Cell& c : cells_) c = Cell{};
    notify(Prop::Cells);
}

// Both numbers are checked before either is stored, and both are stored before the event, so a
// handler never sees half a move. Fixed cells are accepted here; the user methods keep them out.
void FlexGrid::setRowCol(int r, int c) {
    if (r < 0 || r >= rows_) throw std::out_of_range("Invalid Row value");
    if (c < 0 || c >= cols_) throw std::out_of_range("Invalid Col value");
    if (r == row_ && c == col_) return;
    row_ = r;
    col_ = c;
    notify(Prop::CurrentCell);
    fire(RowColChange);
}
void FlexGrid::setRow(int r) { setRowCol(r, col_); }
void FlexGrid::setCol(int c) { setRowCol(row_, c); }

void FlexGrid::setTopRow(int r) {
    // Scrolling clamps where setRowCol throws: with 10 rows, 1 of them fixed, the result lies in 1
    // to 9. The inner max is for a grid whose rows are all fixed, where rows_ - 1 would fall below
    // the lower bound and std::clamp needs them in order.
    r = std::clamp(r, fixedRows_, std::max(fixedRows_, rows_ - 1));
    if (r == topRow_) return;
    topRow_ = r;
    notify(Prop::CurrentCell);
}
void FlexGrid::setLeftCol(int c) {
    c = std::clamp(c, fixedCols_, std::max(fixedCols_, cols_ - 1));
    if (c == leftCol_) return;
    leftCol_ = c;
    notify(Prop::CurrentCell);
}

int FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= cols_) throw std::out_of_range("Subscript out of range");
    // Only a negative entry means the default, so 0 is a real width and the column takes no room.
    return colWidth_[col] < 0 ? DefaultColWidth : colWidth_[col];
}
void FlexGrid::setColWidth(int col, int twips) {
    if (col < 0 || col >= cols_) throw std::out_of_range("Subscript out of range");
    // Any negative width is stored as -1 and so brings the default back.
    colWidth_[col] = std::max(-1, twips);
    notify(Prop::Cells);
}
int FlexGrid::RowHeight(int row) const {
    if (row < 0 || row >= rows_) throw std::out_of_range("Subscript out of range");
    return rowHeight_[row] < 0 ? DefaultRowHeight : rowHeight_[row];
}
void FlexGrid::setRowHeight(int row, int twips) {
    if (row < 0 || row >= rows_) throw std::out_of_range("Subscript out of range");
    rowHeight_[row] = std::max(-1, twips);
    notify(Prop::Cells);
}

// Adds up what is shown left of the current cell: the fixed columns, then the scrolled ones from
// leftCol_ on. With 1 fixed column, leftCol_ 3 and col_ 5, that is columns 0, 3 and 4. A cell
// scrolled out to the left gets the same place as leftCol_, since the second loop does not run.
// CellTop works alike with rows.
int FlexGrid::CellLeft() const {
    int x = 0;
    for (int c = 0; c < std::min(fixedCols_, col_); ++c) x += ColWidth(c);
    if (col_ >= fixedCols_)
        for (int c = std::max(fixedCols_, leftCol_); c < col_; ++c) x += ColWidth(c);
    return x;
}
int FlexGrid::CellTop() const {
    int y = 0;
    for (int r = 0; r < std::min(fixedRows_, row_); ++r) y += RowHeight(r);
    if (row_ >= fixedRows_)
        for (int r = std::max(fixedRows_, topRow_); r < row_; ++r) y += RowHeight(r);
    return y;
}

Color FlexGrid::cellForeColor(int row, int col) const {
    const Cell& c = cell(row, col);
    // A cell without a colour of its own looks it up at each call, so it follows later changes of
    // the grid's colours.
    return c.fore ? *c.fore : isFixed(row, col) ? foreFixed_ : ForeColor();
}
Color FlexGrid::cellBackColor(int row, int col) const {
    const Cell& c = cell(row, col);
    return c.back ? *c.back : isFixed(row, col) ? backFixed_ : BackColor();
}
// The cell's own alignment wins, then for a fixed cell the one set for the fixed part of its
// column, then the column's.
int FlexGrid::cellAlignment(int row, int col) const {
    const Cell& c = cell(row, col);
    if (c.align) return *c.align;
    if (isFixed(row, col) && fixedAlign_[col] >= 0) return fixedAlign_[col];
    return colAlign_[col];
}
// Bold from either side counts, so a cell cannot switch off the bold of the whole grid.
bool FlexGrid::cellFontBold(int row, int col) const { return cell(row, col).bold || FontBold(); }
float FlexGrid::cellFontSize(int row, int col) const { return cell(row, col).size; }

Color FlexGrid::CellForeColor() const { return cellForeColor(row_, col_); }
void FlexGrid::setCellForeColor(Color c) {
    cell(row_, col_).fore = c;
    notify(Prop::Cells);
}
void FlexGrid::setCellForeColor(int row, int col, Color c) {
    cell(row, col).fore = c;
    notify(Prop::Cells);
}
void FlexGrid::setCellBackColor(int row, int col, Color c) {
    cell(row, col).back = c;
    notify(Prop::Cells);
}
Color FlexGrid::CellBackColor() const { return cellBackColor(row_, col_); }
void FlexGrid::setCellBackColor(Color c) {
    cell(row_, col_).back = c;
    notify(Prop::Cells);
}
int FlexGrid::CellAlignment() const { return cellAlignment(row_, col_); }
void FlexGrid::setCellAlignment(int a) {
    cell(row_, col_).align = std::clamp(a, 0, int(AlignGeneral));
    notify(Prop::Cells);
}
bool FlexGrid::CellFontBold() const { return cellFontBold(row_, col_); }
void FlexGrid::setCellFontBold(bool v) {
    cell(row_, col_).bold = v;
    notify(Prop::Cells);
}
float FlexGrid::CellFontSize() const { return cellFontSize(row_, col_); }
void FlexGrid::setCellFontSize(float points) {
    // Zero and negative sizes end up as 0, and so does NaN, which fails the comparison; the test
    // for an unchanged size can then use plain equality.
    const float size = points > 0 ? points : 0;
    if (cell(row_, col_).size == size) return;
    cell(row_, col_).size = size;
    notify(Prop::Cells);
}

void FlexGrid::setForeColorFixed(Color c) {
    foreFixed_ = c;
    notify(Prop::Cells);
}
void FlexGrid::setBackColorFixed(Color c) {
    backFixed_ = c;
    notify(Prop::Cells);
}
int FlexGrid::ColAlignment(int col) const {
    if (col < 0 || col >= cols_) throw std::out_of_range("Subscript out of range");
    return colAlign_[col];
}
void FlexGrid::setColAlignment(int col, int a) {
    if (col < 0 || col >= cols_) throw std::out_of_range("Subscript out of range");
    colAlign_[col] = std::clamp(a, 0, int(AlignGeneral));
    notify(Prop::Cells);
}
int FlexGrid::FixedAlignment(int col) const {
    if (col < 0 || col >= cols_) throw std::out_of_range("Subscript out of range");
    return fixedAlign_[col] < 0 ? colAlign_[col] : fixedAlign_[col];
}
void FlexGrid::setFixedAlignment(int col, int a) {
    if (col < 0 || col >= cols_) throw std::out_of_range("Subscript out of range");
    // The lower bound is 0, so the -1 that means "as the column" cannot be set again through this
    // call.
    fixedAlign_[col] = std::clamp(a, 0, int(AlignGeneral));
    notify(Prop::Cells);
}

// The mouse position is recorded for fixed cells and on a disabled grid too; the current cell
// moves in neither case. A position outside the grid is dropped before anything happens.
void FlexGrid::userClickCell(int row, int col) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
    guarded([&] {
        mouseRow_ = row;
        mouseCol_ = col;
        if (!effectivelyEnabled()) return;
        // The current cell moves before the press is reported, as the grid does it.
        if (!isFixed(row, col)) setRowCol(row, col);
    });
    userMouseDown();
    userMouseUp();
}

// Records the position for the double click and leaves the current cell where it is.
void FlexGrid::userDblClickCell(int row, int col) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
    mouseRow_ = row;
    mouseCol_ = col;
    userDblClick();
}

void FlexGrid::userMoveTo(int row, int col) {
    guarded([&] {
        // Filters before setRowCol, which would throw outside the grid and would accept a fixed
        // cell.
        if (row < fixedRows_ || row >= rows_ || col < fixedCols_ || col >= cols_) return;
        setRowCol(row, col);
    });
}

void FlexGrid::saveDesign() {
    Control::saveDesign();
    // Filled by position, so the order must match the members of d_. The size tables share a type,
    // and swapping them would still compile.
    d_ = {rows_, cols_, fixedRows_, fixedCols_, cells_, colWidth_, rowHeight_, colAlign_, fixedAlign_};
}
// Copies from d_ instead of moving, so the same design can be restored again. The counts and
// cells_ belong together, because cols_ decides where each row starts. No notification is sent
// from here.
void FlexGrid::restoreDesign() {
    Control::restoreDesign();
    rows_ = d_.rows;
    cols_ = d_.cols;
    fixedRows_ = d_.fixedRows;
    fixedCols_ = d_.fixedCols;
    cells_ = d_.cells;
    colWidth_ = d_.cw;
    rowHeight_ = d_.rh;
    colAlign_ = d_.ca;
    fixedAlign_ = d_.fa;
    // The current cell and the scroll position are not saved; they go back to the first cell
    // outside the fixed part. The min keeps the current row inside the grid when all rows are
    // fixed.
    row_ = std::min(fixedRows_, rows_ - 1);
    col_ = std::min(fixedCols_, cols_ - 1);
    topRow_ = fixedRows_;
    leftCol_ = fixedCols_;
}

// ---- TabStrip, StatusBar, Toolbar -----------------------------------------------------------

void TabStrip::Add(std::string key, std::string caption) {
    tabs_.push_back({std::move(key), std::move(caption), {}});
    // The first tab becomes the selected one without a Click, and selected_ leaves the 0 that
    // stands for no tab.
    if (selected_ == 0) selected_ = 1;
    notify(Prop::Items);
}
void TabStrip::Clear() {
    tabs_.clear();
    selected_ = 0;
    notify(Prop::Items);
}
const TabStrip::Tab& TabStrip::Tabs(int index) const {
    if (index < 1 || index > Count()) throw std::out_of_range("Index out of bounds");
    return tabs_[index - 1];
}
void TabStrip::setTabCaption(int index, std::string caption) {
    if (index < 1 || index > Count()) throw std::out_of_range("Index out of bounds");
    tabs_[index - 1].caption = std::move(caption);
    notify(Prop::Items);
}
// Selecting from code fires Click just as a user's choice does, so a handler that calls this runs
// nested; the test for an unchanged index is what ends such a chain.
void TabStrip::setSelectedIndex(int index) {
    if (index < 1 || index > Count()) throw std::out_of_range("Index out of bounds");
    if (index == selected_) return;
    selected_ = index;
    notify(Prop::ListIndex);
    fire(Click);
}
void TabStrip::userChooseTab(int index) {
    if (index < 1 || index > Count()) return;
    userMouseDown();
    guarded([&] {
        if (!effectivelyEnabled() || index == selected_) return;
        selected_ = index;
        notify(Prop::ListIndex);
        fire(Click);
    });
    guarded([&] { fire(MouseUp, LeftButton, 0, 0.f, 0.f); });
}

// Throws on a bad number for the accessors built on it. The reference points into pages_ and must
// not be kept across setTabs.
TabControl::Page& TabControl::page(int i) {
    if (i < 0 || i >= Tabs()) throw std::out_of_range("Invalid property value");
    return pages_[i];
}
void TabControl::setTabs(int count) {
    if (count < 1 || count > 255) throw std::out_of_range("Invalid property value");
    pages_.resize(count);
    notify(Prop::Items);
    // Runs after pages_ has its new size, so the target exists. With page 4 of 5 current,
    // setTabs(3) goes to page 2 and TabClick reports 4 as the previous page, although that page is
    // gone.
    if (current_ >= count) setTab(count - 1);
}
void TabControl::setTab(int p) {
    // Called for its range check alone, which must come before current_ changes.
    page(p);
    if (p == current_) return;
    const int previous = current_;
    current_ = p;
    notify(Prop::ListIndex);
    focusMayBeLost(); // the focused control may stand on the page that went away
    fire(TabClick, previous);
}
const std::string& TabControl::TabCaption(int p) const { return const_cast<TabControl*>(this)->page(p).caption; }
void TabControl::setTabCaption(int p, std::string caption) {
    if (page(p).caption == caption) return;
    page(p).caption = std::move(caption);
    notify(Prop::Items);
}
bool TabControl::TabEnabled(int p) const { return const_cast<TabControl*>(this)->page(p).enabled; }
void TabControl::setTabEnabled(int p, bool enabled) {
    if (page(p).enabled == enabled) return;
    page(p).enabled = enabled;
    notify(Prop::Items);
}
// Only direct children can be placed; for another control the call ends after the page check. The
// entry is keyed by the child's address.
void TabControl::setPageOf(Control& child, int p) {
    page(p);
    if (child.Parent() != this) return;
    pageOf_[&child] = p;
    // Sent by the child, since it is the child's visibility that may change with its page.
    child.notify(Prop::Visible);
    focusMayBeLost();
}
// A child that was never placed counts as standing on page 0.
int TabControl::pageOf(const Control& child) const {
    auto it = pageOf_.find(&child);
    return it == pageOf_.end() ? 0 : it->second;
}
void TabControl::userChooseTab(int p) {
    if (p < 0 || p >= Tabs()) return;
    userMouseDown();
    guarded([&] {
        // A disabled page is closed to the user only; setTab opens it from code.
        if (effectivelyEnabled() && pages_[p].enabled) setTab(p);
    });
    guarded([&] { fire(MouseUp, LeftButton, 0, 0.f, 0.f); });
}

void StatusBar::Add(std::string key, std::string text, int width) {
    panels_.push_back({std::move(key), std::move(text), width, {}});
    notify(Prop::Items);
}
const StatusBar::Panel& StatusBar::Panels(int index) const {
    if (index < 1 || index > Count()) throw std::out_of_range("Index out of bounds");
    return panels_[index - 1];
}
void StatusBar::setPanelText(int index, std::string text) {
    if (index < 1 || index > Count()) throw std::out_of_range("Index out of bounds");
    // An unchanged text is not reported, so a program may set it over and over without causing
    // updates.
    if (panels_[index - 1].text == text) return;
    panels_[index - 1].text = std::move(text);
    notify(Prop::Items);
}
void StatusBar::setPanelToolTip(int index, std::string text) {
    if (index < 1 || index > Count()) throw std::out_of_range("Index out of bounds");
    if (panels_[index - 1].toolTip == text) return;
    panels_[index - 1].toolTip = std::move(text);
    notify(Prop::Items);
}
void StatusBar::setSimple(bool v) {
    if (v == simple_) return;
    simple_ = v;
    notify(Prop::Style);
}
void StatusBar::setSimpleText(std::string v) {
    if (v == simpleText_) return;
    simpleText_ = std::move(v);
    notify(Prop::Text);
}

void Toolbar::Add(std::string key, std::string caption, ButtonStyle style, std::string toolTip) {
    Button b;
    b.key = std::move(key);
    b.caption = std::move(caption);
    b.style = style;
    b.toolTip = std::move(toolTip);
    buttons_.push_back(std::move(b));
    notify(Prop::Items);
}
// The setters below fetch their button here, so a bad index throws before anything changes.
Toolbar::Button& Toolbar::at(int index) {
    if (index < 1 || index > Count()) throw std::out_of_range("Index out of bounds");
    return buttons_[index - 1];
}
const Toolbar::Button& Toolbar::Buttons(int index) const { return const_cast<Toolbar*>(this)->at(index); }
// notify carries only the Prop, so the index must be stored before it for the receiver to learn
// which button to update. Adding buttons or menu entries reports Items instead.
void Toolbar::buttonChanged(int index) {
    changedButton_ = index;
    notify(Prop::ButtonState);
}
void Toolbar::setButtonEnabled(int index, bool v) {
    Button& b = at(index);
    if (b.enabled == v) return;
    b.enabled = v;
    buttonChanged(index);
}
void Toolbar::setButtonVisible(int index, bool v) {
    Button& b = at(index);
    if (b.visible == v) return;
    b.visible = v;
    buttonChanged(index);
}
void Toolbar::setButtonValue(int index, bool pressed) {
    Button& b = at(index);
    if (b.value == pressed) return;
    b.value = pressed;
    buttonChanged(index);
}
void Toolbar::setButtonToolTip(int index, std::string toolTip) {
    Button& b = at(index);
    if (b.toolTip == toolTip) return;
    b.toolTip = std::move(toolTip);
    buttonChanged(index);
}
void Toolbar::userClickButton(int index) {
    guarded([&] {
        if (index < 1 || index > Count() || !effectivelyEnabled()) return;
        Button& b = at(index);
        if (!b.enabled || !b.visible || b.style == Separator) return;
        // A check button flips before the event, so the handler reads its new value.
        if (b.style == Check) setButtonValue(index, !b.value);
        // Copied because a handler may change the buttons, after which b might no longer be valid.
        std::string key = b.key;
        fire(ButtonClick, index, key);
    });
}

int Toolbar::IndexOf(const std::string& key) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (!key.empty() && buttons_[i].key == key) return int(i) + 1;
    return 0;
}
// Answers 0 when nothing matches, which AddButtonMenu uses as false. A bad button index throws in
// Buttons.
int Toolbar::MenuIndexOf(int index, const std::string& menuKey) const {
    const auto& menus = Buttons(index).menus;
    for (std::size_t i = 0; i < menus.size(); ++i)
        if (!menuKey.empty() && menus[i].key == menuKey) return int(i) + 1;
    return 0;
}
void Toolbar::setButtonCaption(int index, std::string caption) {
    Button& b = at(index);
    if (b.caption == caption) return;
    b.caption = std::move(caption);
    buttonChanged(index);
}
void Toolbar::AddButtonMenu(int index, std::string key, std::string text) {
    Button& b = at(index);
    // Keys have to differ within one button only; another button may use the same one, and entries
    // without a key are not compared.
    if (!key.empty() && MenuIndexOf(index, key)) throw std::invalid_argument("Key is not unique in collection");
    b.menus.push_back({std::move(key), std::move(text)});
    notify(Prop::Items);
}
Toolbar::ButtonMenu& Toolbar::menuAt(int index, int menuIndex) {
    Button& b = at(index);
    if (menuIndex < 1 || menuIndex > int(b.menus.size())) throw std::out_of_range("Index out of bounds");
    return b.menus[menuIndex - 1];
}
const Toolbar::ButtonMenu& Toolbar::ButtonMenus(int index, int menuIndex) const {
    return const_cast<Toolbar*>(this)->menuAt(index, menuIndex);
}
void Toolbar::setButtonMenuText(int index, int menuIndex, std::string text) {
    ButtonMenu& m = menuAt(index, menuIndex);
    if (m.text == text) return;
    m.text = std::move(text);
    // The report names the button and not the entry, so the receiver has to look at all entries of
    // that button.
    buttonChanged(index);
}
void Toolbar::setButtonMenuEnabled(int index, int menuIndex, bool v) {
    ButtonMenu& m = menuAt(index, menuIndex);
    if (m.enabled == v) return;
    m.enabled = v;
    buttonChanged(index);
}
void Toolbar::setButtonMenuVisible(int index, int menuIndex, bool v) {
    ButtonMenu& m = menuAt(index, menuIndex);
    if (m.visible == v) return;
    m.visible = v;
    buttonChanged(index);
}
void Toolbar::userClickButtonMenu(int index, int menuIndex) {
    guarded([&] {
        if (index < 1 || index > Count() || !effectivelyEnabled()) return;
        Button& b = at(index);
        // Button and entry must both be enabled and visible, and the menu index is tested here
        // because indexing the vector would not check it.
        if (!b.enabled || !b.visible || menuIndex < 1 || menuIndex > int(b.menus.size())) return;
        const ButtonMenu& m = b.menus[menuIndex - 1];
        if (!m.enabled || !m.visible) return;
        std::string key = b.key, menuKey = m.key;
        fire(ButtonMenuClick, index, key, menuIndex, menuKey);
    });
}

// ---- DataGrid ---------------------------------------------------------------------------------

void DataGrid::setSource(RowSource* source) {
    source_ = source;
    Refresh();
}
void DataGrid::Refresh() {
    const int cols = source_ ? std::max(0, source_->columnCount()) : 0;
    rows_ = source_ ? std::max(0, source_->rowCount()) : 0;
    // Columns that were there keep their widths; only added ones get the default.
    widths_.resize(std::size_t(cols), DefaultColWidth);
    notify(Prop::Items);
    // Needs the new rows_, which setRow checks against. If 10 rows shrink to 4, row 8 becomes 3;
    // with no rows left, the current row becomes -1.
    if (row_ >= rows_) setRow(rows_ - 1);
}
std::string DataGrid::ColumnName(int col) const {
    return source_ && col >= 0 && col < Cols() ? source_->columnName(col) : std::string();
}
std::string DataGrid::Text(int row, int col) const {
    // rows_ dates from the last Refresh, so rows the source has gained since then read as empty
    // until the next one.
    return source_ && row >= 0 && row < rows_ && col >= 0 && col < Cols() ? source_->cellText(row, col) : std::string();
}
void DataGrid::setRow(int row) {
    // -1 means no current row and can be set from code, while userMoveTo accepts only real rows.
    if (row < -1 || row >= rows_) throw std::out_of_range("Invalid row value");
    if (row == row_) return;
    row_ = row;
    notify(Prop::CurrentCell);
    fire(RowColChange);
}
int DataGrid::ColWidth(int col) const {
    if (col < 0 || col >= Cols()) throw std::out_of_range("Subscript out of range");
    return widths_[std::size_t(col)];
}
void DataGrid::setColWidth(int col, int twips) {
    if (col < 0 || col >= Cols()) throw std::out_of_range("Subscript out of range");
    // A negative width becomes 0 here; unlike in FlexGrid, it does not stand for the default.
    twips = std::max(0, twips);
    if (widths_[std::size_t(col)] == twips) return;
    widths_[std::size_t(col)] = twips;
    notify(Prop::Cells);
}
void DataGrid::userMoveTo(int row) {
    guarded([&] {
        if (!effectivelyEnabled() || row < 0 || row >= rows_) return;
        setRow(row);
    });
}
void DataGrid::userSetColWidth(int col, int twips) {
    guarded([&] {
        // Drops a bad column quietly, where setColWidth would throw.
        if (col >= 0 && col < Cols()) setColWidth(col, twips);
    });
}

// ---- menus ----------------------------------------------------------------------------------

std::string Shortcut::text() const {
    // A key code of 0 means no shortcut, whatever the shift bits say.
    if (keyCode == 0) return {};
    std::string s;
    // The order of the prefixes is fixed, so equal shortcuts read alike: Ctrl and Shift with F3
    // give "Ctrl+Shift+F3".
    if (shift & CtrlMask) s += "Ctrl+";
    if (shift & AltMask) s += "Alt+";
    if (shift & ShiftMask) s += "Shift+";
    // The codes of the function keys are consecutive, so key::F1 + 2 gives "F3". A code not named
    // in this chain is written as the character with that number, which suits letters and digits.
    if (keyCode >= key::F1 && keyCode < key::F1 + 12) s += "F" + std::to_string(keyCode - key::F1 + 1);
    else if (keyCode == key::Delete) s += "Del";
    else if (keyCode == key::Insert) s += "Ins";
    else if (keyCode == key::Back) s += "Backspace";
    else s += char(keyCode);
    return s;
}

void MenuItem::setChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    notify(Prop::Checked);
}
void MenuItem::setShortcut(forms::Shortcut s) {
    if (s == shortcut_) return;
    shortcut_ = s;
    notify(Prop::Shortcut);
}
// Gives the direct children only, so deeper menus are reached through their own items(). The test
// of kind is what makes the cast valid.
std::vector<MenuItem*> MenuItem::items() const {
    std::vector<MenuItem*> out;
    for (Control* c : children())
        if (c->kind() == Kind::Menu) out.push_back(static_cast<MenuItem*>(c));
    return out;
}
// Fires Click and leaves checked_ alone, so a handler that wants a check mark to flip has to set
// it.
void MenuItem::userChoose() {
    guarded([&] {
        if (!effectivelyEnabled() || isSeparator()) return;
        fire(Click);
    });
}
void MenuItem::userHighlight() {
    guarded([&] {
        // Disabled items still report the highlight; only separators are passed over.
        if (isSeparator()) return;
        fire(Highlight);
    });
}
void MenuItem::saveDesign() {
    Control::saveDesign();
    designChecked_ = checked_;
}
// Writes checked_ directly, so no Checked notification is sent from here.
void MenuItem::restoreDesign() {
    Control::restoreDesign();
    checked_ = designChecked_;
}

} // namespace forms
