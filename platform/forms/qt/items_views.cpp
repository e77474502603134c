// Tree and list views.
#include "platform/forms/qt/items.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <unordered_map>

namespace forms::qt {

namespace {

// Shows a TreeView's nodes as rows of a QTreeWidget. fill() builds the rows and two maps: nodeOf_
// leads from a row to its node when the user does something, itemOf_ from a node to its row when
// the model's selection is shown. Rows and maps have to be rebuilt together, as both maps hold
// plain pointers.
class TreeItem : public ViewTakesPresses<ListingItem> {
public:
    using ViewTakesPresses::ViewTakesPresses;
    bool mouse(QObject* t, QMouseEvent* e) override {
        // A double click on a node's label is the model's; Qt then opens or closes the node,
        // reported as the user's expand.
        if (t == widget()->viewport() && e->button() == Qt::LeftButton && e->type() == QEvent::MouseButtonDblClick &&
            labelAt(localPos(widget()->viewport(), e))) {
            // The base class is passed over here, so a label's double click doesn't also go
            // through its press handling. Double clicks elsewhere, such as on the +/- box, still
            // go to it.
            view().userDblClick();
            return false;
        }
        return ViewTakesPresses::mouse(t, e);
    }
    void detach() override {
        // The maps point at nodes and rows this item doesn't own. Once they are empty, a late
        // signal finds no node and does nothing.
        Item::detach();
        nodeOf_.clear();
        itemOf_.clear();
    }

protected:
    TreeView& view() const { return static_cast<TreeView&>(*control_); }
    QTreeWidget* widget() const { return static_cast<QTreeWidget*>(widget_); }
    // A press on a node's label is the model's node click; the +/- box stays Qt's.
    std::function<void()> pressAt(const QPoint& at, bool dbl) override {
        // Nothing runs here: the click is handed back as a function, or an empty one when the
        // press isn't the model's. The function keeps a plain pointer to the node, so it may be
        // called just as long as the node lives.
        Node* n = dbl ? nullptr : labelAt(at);
        if (!n) return {};
        return [this, n] { view().userClickNode(*n); };
    }
    QWidget* create(QWidget* parent) override {
        auto* t = new QTreeWidget(parent);
        t->setHeaderHidden(true);
        t->setColumnCount(1);
        // The column as wide as the widest node: a longer node scrolls into sight instead of
        // being cut short.
        t->header()->setStretchLastSection(false);
        t->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        // The widget is also the context object of these connections, so they end with it when
        // recreated or destroyed.
        QObject::connect(t, &QTreeWidget::currentItemChanged, t, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
            // cur is null when the tree is left with no current row, as clear() does.
            if (pushing() || !control_ || !cur) return;
            if (Node* n = nodeOf_.value(cur, nullptr)) view().userSelectNode(*n); // keyboard moves
            resync();
        });
        // setExpanded() in add() raises these two signals as well as the user does; the pushing()
        // test in expanded() tells them apart.
        QObject::connect(t, &QTreeWidget::itemExpanded, t, [this](QTreeWidgetItem* it) { expanded(it, true); });
        QObject::connect(t, &QTreeWidget::itemCollapsed, t, [this](QTreeWidgetItem* it) { expanded(it, false); });
        return t;
    }
    void fill() override {
        // clear() deletes the rows, which leaves the pointers in both maps dangling, so the maps
        // are emptied before add() fills them again.
        widget()->clear();
        nodeOf_.clear();
        itemOf_.clear();
        add(view().roots(), nullptr);
    }
    void showSelection() override {
        auto* t = widget();
        Node* sel = view().SelectedItem();
        QTreeWidgetItem* it = nullptr;
        if (sel) {
            auto found = itemOf_.find(sel);
            if (found != itemOf_.end()) it = found->second;
        }
        // A row that is already current is left alone, so the tree doesn't scroll back to it after
        // the user has scrolled away.
        if (t->currentItem() == it) return;
        if (it) {
            t->setCurrentItem(it);
            t->scrollToItem(it);
        } else {
            // Qt keeps the current row and the selected rows apart, so both are cleared. This also
            // covers a selected node that has no row.
            t->setCurrentItem(nullptr);
            t->clearSelection();
        }
    }

private:
    // itemAt() answers for the whole row, indentation and +/- box included, while visualItemRect()
    // starts after them. With a rectangle starting at x = 40, a press at 25 gives null and one at
    // 40 gives the node. Space right of the text, within the column, counts as the label.
    Node* labelAt(const QPoint& at) const {
        QTreeWidgetItem* it = widget()->itemAt(at);
        Node* n = it ? nodeOf_.value(it, nullptr) : nullptr;
        return n && at.x() >= widget()->visualItemRect(it).left() ? n : nullptr;
    }
    // Builds one level and calls itself for the next; a null parent makes top-level rows. A child
    // row belongs to its parent's row and a top-level row to the tree, so the clear() in fill()
    // frees them all.
    void add(const std::vector<Node*>& nodes, QTreeWidgetItem* parent) {
        for (Node* n : nodes) {
            auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(widget());
            it->setText(0, qs(n->Text()));
            if (n->Bold()) {
                QFont f = widget()->font();
                f.setBold(true);
                it->setFont(0, f);
            }
            it->setForeground(0, toQColor(n->ForeColor()));
            nodeOf_.insert(it, n);
            itemOf_[n] = it;
            add(n->children(), it);
            // Set after the row is in nodeOf_ and has its children.
            it->setExpanded(n->Expanded());
        }
    }
    void expanded(QTreeWidgetItem* it, bool open) {
        if (pushing() || !control_) return;
        if (Node* n = nodeOf_.value(it, nullptr)) view().userExpand(*n, open);
    }
    // Read with value(row, nullptr), so a row that isn't known gives null and adds no entry.
    QHash<QTreeWidgetItem*, Node*> nodeOf_;
    std::unordered_map<const Node*, QTreeWidgetItem*> itemOf_;
};

// Report view: a QTreeWidget with columns; icon and list views: a QListWidget that flows.
class ListViewItem : public ViewTakesPresses<ListingItem> {
public:
    using ViewTakesPresses::ViewTakesPresses;
    // With rows_ empty, at() returns null for any row, so a press or a move that comes later finds
    // no item.
    void detach() override {
        Item::detach();
        rows_.clear();
    }

protected:
    ListView& view() const { return static_cast<ListView&>(*control_); }
    // Rows count from 0 as in Qt, while ListItems counts from 1. Qt's -1 for "no current row"
    // gives null.
    ListItem* at(int row) const { return row >= 0 && row < int(rows_.size()) ? rows_[row] : nullptr; }
    std::function<void()> pressAt(const QPoint& pos, bool dbl) override {
        // Just the row of the index is used, so in the report a press on any column counts for the
        // item.
        const QModelIndex idx = itemView()->indexAt(pos);
        ListItem* li = idx.isValid() ? at(idx.row()) : nullptr;
        if (!li) return {};
        if (dbl) return [this, li] { view().userDblClickItem(*li); };
        return [this, li] { view().userClickItem(*li); };
    }

    QWidget* create(QWidget* parent) override {
        // After create() exactly one of tree_ and list_ is set, and the other methods tell the
        // report from the icon and list views by it. The old pointers must go first, as this may
        // run again for a new widget.
        rows_.clear();
        tree_ = nullptr;
        list_ = nullptr;
        QAbstractItemView* v = nullptr;
        if (view().view() == ListView::Report) {
            tree_ = new QTreeWidget(parent);
            tree_->setRootIsDecorated(false);
            tree_->setUniformRowHeights(true);
            QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
                if (cur) keyboardMove(tree_->indexOfTopLevelItem(cur));
            });
            QObject::connect(tree_->header(), &QHeaderView::sectionClicked, tree_, [this](int i) {
                if (!pushing() && control_) view().userClickColumn(i + 1);
            });
            // Qt sends itemChanged for changes made by code too, not just for a finished label
            // edit; edited() sorts them out.
            QObject::connect(tree_, &QTreeWidget::itemChanged, tree_, [this](QTreeWidgetItem* it, int) { edited(it->text(0)); });
            v = tree_;
        } else {
            list_ = new QListWidget(parent);
            const bool icons = view().view() == ListView::Icon;
            list_->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
            list_->setFlow(icons ? QListView::LeftToRight : QListView::TopToBottom);
            list_->setWrapping(true);
            // Icon mode by itself lets the user drag items about, so this has to follow
            // setViewMode().
            list_->setMovement(QListView::Static);
            list_->setResizeMode(QListView::Adjust);
            QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int row) { keyboardMove(row); });
            QObject::connect(list_, &QListWidget::itemChanged, list_, [this](QListWidgetItem* it) { edited(it->text()); });
            v = list_;
        }
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        // Qt then starts no edit on a key or click; the editor opens through push() when the model
        // asks for it.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The delegate commits a changed text before it closes the editor, so that edit has
        // already been through edited(). An edit still open here was given up, or its text was
        // left as it was, and it ends as cancelled.
        QObject::connect(v->itemDelegate(), &QAbstractItemDelegate::closeEditor, v, [this](QWidget*, QAbstractItemDelegate::EndEditHint) {
            if (!pushing() && control_ && view().editing()) view().userCancelEdit();
        });
        return v;
    }

    void push(Prop p) override {
        switch (p) {
        case Prop::Style:
            // The report needs another widget class than the other views. Going from Icon to
            // Report compares true with false, so the widget is made anew.
            if ((view().view() == ListView::Report) != (tree_ != nullptr)) recreate();
            else markDirty();
            return;
        case Prop::Picture: markDirty(); return;
        case Prop::Edit:
            // The row below is worked out from the model, so the widget's rows have to be up to
            // date with it first.
            flush();
            if (ListItem* li = view().editing()) {
                // indexOf() counts from 1: the third item is row 2. For a row the widget doesn't
                // have, Qt returns null and no editor opens.
                const int row = view().indexOf(*li) - 1;
                if (tree_) {
                    if (QTreeWidgetItem* it = tree_->topLevelItem(row)) {
                        // Items of these Qt widgets aren't editable by default, and editItem()
                        // opens no editor without this flag.
                        it->setFlags(it->flags() | Qt::ItemIsEditable);
                        tree_->editItem(it, 0);
                    }
                } else if (QListWidgetItem* it = list_->item(row)) {
                    it->setFlags(it->flags() | Qt::ItemIsEditable);
                    list_->editItem(it);
                }
            }
            return;
        default: ListingItem::push(p);
        }
    }

    void fill() override {
        // rows_ and icons_ are filled before the widget, because fillList() and fillReport() read
        // both.
        rows_.clear();
        for (int i = 1; i <= view().Count(); ++i) rows_.push_back(&view().ListItems(i));
        icons_.clear();
        if (const PictureList* pictures = view().Icons()) {
            for (int i = 1; i <= pictures->Count(); ++i) icons_.push_back(toIcon(*pictures->ListImages(i)));
            if (list_) {
                // The icon area is a square as large as the largest side of any picture: 16x16 and
                // 32x24 give 32x32.
                int side = 0;
                for (int i = 1; i <= pictures->Count(); ++i)
                    side = std::max({side, pictures->ListImages(i)->Width, pictures->ListImages(i)->Height});
                if (side > 0) list_->setIconSize(QSize(side, side));
            }
        }
        // Starts from the widget's own font, so bold items keep its family and size.
        QFont bold = widget_->font();
        bold.setBold(true);
        if (list_) fillList(bold);
        else fillReport(bold);
    }

    void showSelection() override {
        const ListItem* sel = view().SelectedItem();
        const int row = sel ? view().indexOf(*sel) - 1 : -1;
        QAbstractItemView* v = itemView();
        // No selection gives row -1 and an invalid index, which equals the view's own index when
        // nothing is current, so the next test also ends that case early.
        const QModelIndex idx = row >= 0 ? v->model()->index(row, 0) : QModelIndex();
        if (v->currentIndex() == idx) return;
        if (idx.isValid()) {
            v->setCurrentIndex(idx);
            v->scrollTo(idx);
        } else {
            v->setCurrentIndex(QModelIndex());
            v->clearSelection();
        }
    }

private:
    void fillList(const QFont& bold) {
        list_->clear();
        // Items are appended in the order of rows_, which at() relies on to turn a row into its
        // item.
        for (ListItem* li : rows_) {
            auto* it = new QListWidgetItem(qs(li->Text()), list_);
            it->setIcon(iconOf(*li));
            it->setForeground(toQColor(li->ForeColor()));
            if (li->Bold()) it->setFont(bold);
        }
    }
    void fillReport(const QFont& bold) {
        tree_->clear();
        const auto& cols = view().columns();
        // Without columns the report still has one, with the header hidden, for the items' own
        // texts.
        const int ncols = std::max(1, int(cols.size()));
        tree_->setColumnCount(ncols);
        tree_->setHeaderHidden(cols.empty());
        if (!cols.empty()) {
            QStringList labels;
            for (const auto& c : cols) labels << qs(c.text);
            tree_->setHeaderLabels(labels);
            for (int i = 0; i < int(cols.size()); ++i) {
                tree_->setColumnWidth(i, twipsToPixels(cols[i].width));
                tree_->headerItem()->setTextAlignment(i, textAlign(cols[i].align) | Qt::AlignVCenter);
            }
        }
        for (ListItem* li : rows_) {
            auto* it = new QTreeWidgetItem(tree_);
            it->setText(0, qs(li->Text()));
            it->setIcon(0, iconOf(*li));
            // Column 0 is the item's text, so subitems start at 1: three columns take SubItems(1)
            // and SubItems(2). Without columns ncols is 1, the loop doesn't run and cols isn't
            // read.
            for (int c = 1; c < ncols; ++c) {
                it->setText(c, qs(li->SubItems(c)));
                it->setTextAlignment(c, textAlign(cols[c].align) | Qt::AlignVCenter);
            }
            // Qt keeps colour and font for each cell, so they are set on all columns of the row.
            for (int c = 0; c < ncols; ++c) {
                it->setForeground(c, toQColor(li->ForeColor()));
                if (li->Bold()) it->setFont(c, bold);
            }
        }
    }
    // The keyboard moved to an item: selected, then ItemClick as a click would.
    void keyboardMove(int row) {
        if (pushing() || !control_) return;
        ListItem* li = at(row);
        if (!li) return;
        guarded([&] {
            view().setSelectedItem(li);
            // A copy, so the function being run stays alive even if it gives ItemClick a new
            // value.
            auto handler = view().ItemClick;
            if (handler) handler(*li);
        });
    }
    void edited(const QString& text) {
        if (pushing() || !control_ || !view().editing()) return;
        view().userEndEdit(str(text));
        // The program's code run by userEndEdit() may have cleared control_, so it is tested
        // again.
        if (control_) markDirty(); // AfterLabelEdit may have refused the new text
    }
    static QIcon toIcon(const Picture& p) {
        if (p.Width <= 0 || p.Height <= 0) return {};
        QImage image(p.Width, p.Height, QImage::Format_ARGB32);
        // Pixels lie row after row with no padding: in a picture 16 wide, x = 3, y = 2 is at 2 *
        // 16 + 3 = 35.
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x) image.setPixel(x, y, p.Pixels[std::size_t(y) * std::size_t(p.Width) + std::size_t(x)]);
        return QIcon(QPixmap::fromImage(image));
    }
    // The picture an item names, or none (no list, or a number outside it).
    QIcon iconOf(const ListItem& li) const {
        const int i = li.Icon();
        return i >= 1 && i <= int(icons_.size()) ? icons_[std::size_t(i - 1)] : QIcon();
    }
    QTreeWidget* tree_ = nullptr;
    QListWidget* list_ = nullptr;
    // rows_[r] is ListItems(r + 1). The items belong to the model.
    std::vector<ListItem*> rows_;
    // icons_[k] is made from ListImages(k + 1) at each fill, so items naming the same picture
    // share one icon.
    std::vector<QIcon> icons_;
};

} // namespace

// The caller owns the new item; kinds other than these two give null.
std::unique_ptr<Item> makeViewItem(FormWindow& w, Control& c) {
    switch (c.kind()) {
    case Kind::TreeView: return std::make_unique<TreeItem>(w, c);
    case Kind::ListView: return std::make_unique<ListViewItem>(w, c);
    default: return nullptr;
    }
}

} // namespace forms::qt
