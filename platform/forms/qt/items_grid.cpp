// The grid: its cells as a Qt item model, shown in a table view.
#include "platform/forms/qt/items.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>

namespace forms::qt {

namespace {

// Two kinds of grid control are shown here through Qt table views, each by an item that ties the
// control to a model and a widget. The models read cells from the control when the view asks and
// keep just the row and column counts they last announced. Changes in the control arrive in
// push(), which marks the item dirty or moves the current cell; rebuild() then brings model, sizes
// and current cell up to date. User input goes the other way, into the control's user calls.
// control_ can be null after such a call, so it is tested again before the widget is touched.
Qt::Alignment cellAlign(int a, const QString& text) {
    switch (a) {
    case FlexGrid::AlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case FlexGrid::AlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexGrid::AlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case FlexGrid::AlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case FlexGrid::AlignCenterCenter: return Qt::AlignCenter;
    case FlexGrid::AlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case FlexGrid::AlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case FlexGrid::AlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case FlexGrid::AlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default: {
        // General: numbers to the right, text to the left.
        bool number = false;
        text.trimmed().toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    }
}

// The grid's cells as a Qt item model: read from the model when painted, so a grid costs no
// memory per cell on screen and a change repaints instead of rebuilding.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject* parent) : QAbstractTableModel(parent) {}
    FlexGrid* grid = nullptr;
    // Returns the count last announced, not grid->Rows(): a view must hear of a new count through
    // a model reset, which refresh() sends. A valid parent gets 0 because table cells have no
    // children.
    int rowCount(const QModelIndex& parent = {}) const override { return grid && !parent.isValid() ? rows_ : 0; }
    int columnCount(const QModelIndex& parent = {}) const override { return grid && !parent.isValid() ? cols_ : 0; }
    QVariant data(const QModelIndex& idx, int role) const override {
        // Tested against the grid's live size, as the control may have lost rows since the last
        // refresh() while the view still asks for them.
        if (!grid || !idx.isValid() || idx.row() >= grid->Rows() || idx.column() >= grid->Cols()) return {};
        const int r = idx.row(), c = idx.column();
        switch (role) {
        case Qt::DisplayRole: return qs(grid->TextMatrix(r, c));
        case Qt::ForegroundRole: return QBrush(toQColor(grid->cellForeColor(r, c)));
        case Qt::BackgroundRole: return QBrush(toQColor(grid->cellBackColor(r, c)));
        case Qt::TextAlignmentRole: return QVariant::fromValue(cellAlign(grid->cellAlignment(r, c), qs(grid->TextMatrix(r, c))));
        case Qt::FontRole: {
            const bool bold = grid->cellFontBold(r, c);
            const float size = grid->cellFontSize(r, c);
            // With no font returned, the view paints the cell in its own font, so a plain cell
            // follows the widget.
            if (!bold && size <= 0) return {};
            QFont f;
            if (!grid->FontName().empty()) f.setFamily(qs(grid->FontName()));
            f.setBold(bold);
            if (size > 0) f.setPointSizeF(size);
            return f;
        }
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& idx) const override {
        if (!grid || !idx.isValid() || idx.row() >= grid->Rows() || idx.column() >= grid->Cols()) return Qt::NoItemFlags;
        // A fixed cell stays enabled, so the keyboard can still make it current; keyboardMove()
        // deals with that.
        return grid->isFixed(idx.row(), idx.column()) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    // The grid changed: a new shape resets the view, new contents repaint it.
    void refresh() {
        const int rows = grid ? grid->Rows() : 0, cols = grid ? grid->Cols() : 0;
        // The counts change only between beginResetModel() and endResetModel(), so the view never
        // meets a size it was not told of. A reset also drops the view's current cell and its
        // hidden rows, which is why it is kept for a new shape.
        if (rows != rows_ || cols != cols_) {
            beginResetModel();
            rows_ = rows;
            cols_ = cols;
            endResetModel();
        } else if (rows > 0 && cols > 0) {
            // Sent without a list of roles, so text, colours, fonts and alignment all count as
            // changed. An empty grid has no corner cells to name and sends nothing.
            emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
        }
    }
private:
    int rows_ = 0, cols_ = 0;
};

// Fixed rows and columns stay in place: the grid scrolls by hiding the rows above TopRow and the
// columns left of LeftCol, so CellLeft and CellTop in the model match what is on screen.
class GridItem : public ViewTakesPresses<KeepsClicks<Item>> {
public:
    using ViewTakesPresses::ViewTakesPresses;
    bool wheel(QWheelEvent* e) override {
        const int d = e->angleDelta().y();
        if (d == 0) return true;
        // One wheel notch is 120 units. A turn of 240 gives 2 steps, six rows up; a fine turn of
        // -40 would divide to 0, so it counts as -1, three rows down. The row passed on may lie
        // below FixedRows; pushCurrent() clamps what it reads back.
        const int steps = d / 120 != 0 ? d / 120 : (d > 0 ? 1 : -1);
        grid().setTopRow(grid().TopRow() - 3 * steps);
        return true;
    }
    void detach() override {
        Item::detach();
        // The view can outlive the control. With grid null the model reports no rows and answers
        // no cell, so a late repaint does not reach the control. model_ is already null if the
        // widget went first.
        if (model_) model_->grid = nullptr;
    }

protected:
    FlexGrid& grid() const { return static_cast<FlexGrid&>(*control_); }
    QTableView* widget() const { return static_cast<QTableView*>(widget_); }
    Roles roles() const override { return Roles::Edit; }
    // Returns the action instead of running it, or an empty function for a press outside the
    // cells. It captures plain row and column numbers, since a QModelIndex would not survive a
    // model reset in between.
    std::function<void()> pressAt(const QPoint& at, bool dbl) override {
        const QModelIndex idx = widget()->indexAt(at);
        if (!idx.isValid()) return {};
        const int r = idx.row(), c = idx.column();
        if (dbl) return [this, r, c] { grid().userDblClickCell(r, c); };
        return [this, r, c] { grid().userClickCell(r, c); };
    }
    QWidget* create(QWidget* parent) override {
        auto* t = new QTableView(parent);
        // The view is the model's parent and deletes it; model_ is a QPointer and turns null then.
        model_ = new GridModel(t);
        model_->grid = &grid();
        t->setModel(model_);
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        // The header's own minimum comes from its font and could keep narrow rows and columns
        // larger than the grid asks for.
        t->horizontalHeader()->setMinimumSectionSize(0);
        t->verticalHeader()->setMinimumSectionSize(0);
        t->setSelectionMode(QAbstractItemView::NoSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Qt must not scroll by itself: it would carry the fixed rows and columns away with the
        // rest. Hence no bars and no auto-scroll.
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setAutoScroll(false);
        t->setWordWrap(false);
        // Tab leaves the grid instead of walking through its cells.
        t->setTabKeyNavigation(false);
        // setModel() creates the selection model, so this has to come after it. With t as context
        // the connection ends with the view.
        QObject::connect(t->selectionModel(), &QItemSelectionModel::currentChanged, t,
                         [this](const QModelIndex& cur, const QModelIndex& prev) { keyboardMove(cur, prev); });
        return t;
    }
    void push(Prop p) override {
        switch (p) {
        case Prop::Cells:
        case Prop::Font:
        case Prop::ForeColor:
        case Prop::BackColor:
            // Font and colours also belong to the widget itself, so the base handles them first;
            // the cells are then refreshed because their own values may follow the grid's.
            if (p != Prop::Cells) Item::push(p);
            markDirty();
            return;
        case Prop::CurrentCell:
            // The flush has to come first, because pushCurrent() does nothing while dirty_ is set.
            flush();
            pushCurrent();
            return;
        default: Item::push(p);
        }
    }
    void rebuild() override {
        auto* t = widget();
        FlexGrid& g = grid();
        // Must be worked out before refresh(), which makes the two sizes equal.
        const bool reshaped = model_->rowCount() != g.Rows() || model_->columnCount() != g.Cols();
        model_->refresh();
        if (reshaped) hiddenTop_ = hiddenLeft_ = 0; // a reset view shows every row again
        // Sizes: the usual one as the default, the others one by one.
        const int rowPx = twipsToPixels(FlexGrid::DefaultRowHeight), colPx = twipsToPixels(FlexGrid::DefaultColWidth);
        if (t->verticalHeader()->defaultSectionSize() != rowPx) t->verticalHeader()->setDefaultSectionSize(rowPx);
        if (t->horizontalHeader()->defaultSectionSize() != colPx) t->horizontalHeader()->setDefaultSectionSize(colPx);
        // A hidden column reports width 0 and would differ each time, so it is passed over;
        // pushCurrent() sets its width when it comes back. Rows below work the same way.
        for (int c = 0; c < g.Cols(); ++c)
            if (t->columnWidth(c) != twipsToPixels(g.ColWidth(c)) && !t->isColumnHidden(c)) t->setColumnWidth(c, twipsToPixels(g.ColWidth(c)));
        for (int r = 0; r < g.Rows(); ++r)
            if (t->rowHeight(r) != twipsToPixels(g.RowHeight(r)) && !t->isRowHidden(r)) t->setRowHeight(r, twipsToPixels(g.RowHeight(r)));
        // Takes effect only if dirty_ has been cleared before rebuild() runs.
        pushCurrent();
    }

private:
    void pushCurrent() {
        // While dirty, the view may still have the old shape; rebuild() ends with this same call,
        // so nothing is lost.
        if (dirty_) return;
        auto* t = widget();
        FlexGrid& g = grid();
        // Rows [FixedRows, TopRow) and columns [FixedCols, LeftCol) are scrolled away.
        const int top = std::clamp(g.TopRow(), g.FixedRows(), std::max(g.FixedRows(), g.Rows()));
        // The upper bound is never less than the lower one, as std::clamp requires, even when the
        // grid has fewer columns than FixedCols.
        const int left = std::clamp(g.LeftCol(), g.FixedCols(), std::max(g.FixedCols(), g.Cols()));
        const int hiddenTop = std::max(hiddenTop_, g.FixedRows()), hiddenLeft = std::max(hiddenLeft_, g.FixedCols());
        // Only rows between the old and the new top are touched. With one fixed row, going from
        // top 3 to 6 hides rows 3, 4 and 5; going from 6 back to 2 shows rows 2 to 5.
        for (int r = std::min(hiddenTop, top); r < std::max(hiddenTop, top) && r < g.Rows(); ++r) {
            t->setRowHidden(r, r < top);
            // The height may have changed while the row was hidden, when rebuild() skipped it.
            if (r >= top) t->setRowHeight(r, twipsToPixels(g.RowHeight(r)));
        }
        for (int c = std::min(hiddenLeft, left); c < std::max(hiddenLeft, left) && c < g.Cols(); ++c) {
            t->setColumnHidden(c, c < left);
            if (c >= left) t->setColumnWidth(c, twipsToPixels(g.ColWidth(c)));
        }
        hiddenTop_ = top;
        hiddenLeft_ = left;
        const QModelIndex want = model_->index(g.Row(), g.Col());
        // NoUpdate moves the current cell without selecting anything. The move emits
        // currentChanged, and keyboardMove() ignores it while a push is under way.
        if (t->currentIndex() != want) t->selectionModel()->setCurrentIndex(want, QItemSelectionModel::NoUpdate);
        // Any offset of Qt's own would add to the hidden rows and put CellTop and CellLeft out of
        // step with the screen.
        t->verticalScrollBar()->setValue(0);
        t->horizontalScrollBar()->setValue(0);
    }

    void keyboardMove(const QModelIndex& cur, const QModelIndex& prev) {
        if (pushing() || !control_ || !cur.isValid()) return;
        // The keyboard moved the cell. Qt skips the rows scrolled away and would land on a
        // fixed one: that move means one row (column) back, scrolling.
        FlexGrid& g = grid();
        int r = cur.row(), c = cur.column();
        const int pr = prev.isValid() ? prev.row() : -1, pc = prev.isValid() ? prev.column() : -1;
        // With one fixed row and TopRow 5, Up from row 5 skips hidden rows 4 to 1 and lands on row
        // 0. This turns it into row 4, and keepVisible() then scrolls to it. From row 1 the result
        // is max(1, 0), so the cell stays.
        if (r < g.FixedRows() && pr >= g.FixedRows()) r = std::max(g.FixedRows(), pr - 1);
        if (c < g.FixedCols() && pc >= g.FixedCols()) c = std::max(g.FixedCols(), pc - 1);
        g.userMoveTo(r, c);
        if (!control_) return;
        guarded([&] { keepVisible(); });
        if (!control_) return;
        // The grid may have settled on another cell than Qt did. The guard lets the widget be
        // corrected without this being taken for a new key move.
        FormWindow::Pushing guard(win_);
        pushCurrent();
    }

    // After a keyboard move the current cell is brought into view, as the grid does.
    void keepVisible() {
        FlexGrid& g = grid();
        auto* t = widget();
        auto span = [](int from, int to, auto size) {
            int s = 0;
            for (int i = from; i < to; ++i) s += size(i);
            return s;
        };
        auto rowPx = [&](int r) { return twipsToPixels(g.RowHeight(r)); };
        auto colPx = [&](int c) { return twipsToPixels(g.ColWidth(c)); };
        // A current cell in the fixed rows is on screen anyway and needs no scrolling.
        if (g.Row() >= g.FixedRows()) {
            const int room = t->viewport()->height() - span(0, g.FixedRows(), rowPx);
            // A cell above the view becomes the top row itself.
            int top = std::min(g.TopRow(), g.Row());
            // Rows are dropped from the top until the current one fits. With 20-pixel rows, room
            // 80, top 1 and current row 6, the sum is 120; dropping rows 1 and 2 leaves 80, so top
            // becomes 3. A row taller than the room ends up first.
            for (int sum = span(top, g.Row() + 1, rowPx); top < g.Row() && sum > room; ++top) sum -= rowPx(top);
            if (top != g.TopRow()) g.setTopRow(top);
        }
        // setTopRow() may have cost the item its control, so control_ is tested before g is used
        // again.
        if (control_ && g.Col() >= g.FixedCols()) {
            const int room = t->viewport()->width() - span(0, g.FixedCols(), colPx);
            int left = std::min(g.LeftCol(), g.Col());
            for (int sum = span(left, g.Col() + 1, colPx); left < g.Col() && sum > room; ++left) sum -= colPx(left);
            if (left != g.LeftCol()) g.setLeftCol(left);
        }
    }
    QPointer<GridModel> model_;
    // The top row and left column last applied to the widget, where the next pushCurrent() starts;
    // 0 means nothing is hidden yet.
    int hiddenTop_ = 0, hiddenLeft_ = 0;
};

// A data grid's rows as a Qt item model: the view asks for the rows it shows, as it scrolls.
class DataGridModel : public QAbstractTableModel {
public:
    explicit DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}
    DataGrid* grid = nullptr;
    int rowCount(const QModelIndex& parent = {}) const override { return grid && !parent.isValid() ? rows_ : 0; }
    int columnCount(const QModelIndex& parent = {}) const override { return grid && !parent.isValid() ? cols_ : 0; }
    QVariant data(const QModelIndex& idx, int role) const override {
        if (!grid || !idx.isValid() || role != Qt::DisplayRole) return {};
        return qs(grid->Text(idx.row(), idx.column()));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (!grid || role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) return qs(grid->ColumnName(section));
        // Row headings stay blank.
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& idx) const override {
        return idx.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // Resets unconditionally, which loses the current row, so rebuild() calls it only when the
    // counts differ.
    void refresh() {
        beginResetModel();
        rows_ = grid ? grid->Rows() : 0;
        cols_ = grid ? grid->Cols() : 0;
        endResetModel();
    }
private:
    int rows_ = 0, cols_ = 0;
};

// Headings as the data grid shows them: one too long for its column keeps its start (that is what
// tells columns apart) and is cut at its end, where the style would cut a centred text at both ends.
class HeadingsCutAtTheEnd : public QHeaderView {
public:
    explicit HeadingsCutAtTheEnd(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        // A header built by hand has neither of these on, unlike the one QTableView makes for
        // itself.
        setSectionsClickable(true);
        setHighlightSections(true);
    }
protected:
    void initStyleOptionForIndex(QStyleOptionHeader* o, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(o, logicalIndex);
        // The style is asked on a copy how much of the section is left for the label, so the
        // option's own rectangle stays as the base set it.
        QStyleOptionHeader probe = *o;
        probe.rect = QRect(0, 0, sectionSize(logicalIndex), height());
        const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &probe, this).width();
        if (fontMetrics().horizontalAdvance(o->text) > room) o->text = fontMetrics().elidedText(o->text, Qt::ElideRight, room);
    }
};

// The data grid's view. Taking the focus makes no row current (the model's row stays, -1 for
// none); a click or a key does.
class DataGridView : public QTableView {
public:
    using QTableView::QTableView;
protected:
    void focusInEvent(QFocusEvent* e) override {
        // Goes past QAbstractItemView's handler, which would make a cell current when there is
        // none. The repaint that handler does is made here instead.
        QAbstractScrollArea::focusInEvent(e);
        viewport()->update();
    }
};

// Read-only: the row the user selects (a click, the keys) and the widths the user drags go to the
// model.
class DataGridItem : public Item {
public:
    using Item::Item;
    void detach() override {
        Item::detach();
        if (model_) model_->grid = nullptr;
    }

protected:
    DataGrid& grid() const { return static_cast<DataGrid&>(*control_); }
    QTableView* widget() const { return static_cast<QTableView*>(widget_); }
    Roles roles() const override { return Roles::Edit; }
    QWidget* create(QWidget* parent) override {
        auto* t = new DataGridView(parent);
        model_ = new DataGridModel(t);
        model_->grid = &grid();
        t->setModel(model_);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setWordWrap(false);
        t->setTabKeyNavigation(false);
        // The scroll bar counts rows, whatever the desktop's style prefers: its value is the first
        // row shown, its page the rows shown whole.
        t->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
        t->setHorizontalHeader(new HeadingsCutAtTheEnd(t));
        // Connected after setHorizontalHeader(), which replaces the view's first header. Widths
        // set during a push emit this signal too, and pushing() keeps them from being reported as
        // the user's.
        QObject::connect(t->horizontalHeader(), &QHeaderView::sectionResized, t, [this](int col, int, int px) {
            if (pushing() || !control_) return;
            grid().userSetColWidth(col, pixelsToTwips(px));
        });
        return t;
    }
    void push(Prop p) override {
        switch (p) {
        case Prop::Items:
        case Prop::Cells: markDirty(); return;
        case Prop::CurrentCell:
            flush();
            pushCurrent();
            return;
        default: Item::push(p);
        }
    }
    void rebuild() override {
        auto* t = widget();
        // Contents alone are announced with dataChanged, so the view keeps its current row and
        // scroll position.
        if (model_->rowCount() != grid().Rows() || model_->columnCount() != grid().Cols()) model_->refresh();
        else if (grid().Rows() > 0 && grid().Cols() > 0)
            emit model_->dataChanged(model_->index(0, 0), model_->index(grid().Rows() - 1, grid().Cols() - 1));
        emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, grid().Cols() - 1));
        for (int c = 0; c < grid().Cols(); ++c)
            if (t->columnWidth(c) != twipsToPixels(grid().ColWidth(c))) t->setColumnWidth(c, twipsToPixels(grid().ColWidth(c)));
        // rebuild() runs many times; a second connection would report each move twice.
        if (!connected_) {
            connected_ = true;
            // currentRowChanged stays silent for moves between columns of one row. An invalid cur
            // means no row is current and is not reported.
            QObject::connect(t->selectionModel(), &QItemSelectionModel::currentRowChanged, t, [this](const QModelIndex& cur) {
                if (pushing() || !control_ || !cur.isValid()) return;
                grid().userMoveTo(cur.row());
                if (!control_) return;
                FormWindow::Pushing guard(win_);
                pushCurrent();
            });
        }
        pushCurrent();
    }

private:
    void pushCurrent() {
        if (dirty_) return;
        auto* t = widget();
        const int r = grid().Row();
        // Row -1 gives an invalid index, which leaves no row current. Otherwise the current column
        // is kept, or 0 if there was none, so the view does not jump sideways.
        const QModelIndex want = r >= 0 ? model_->index(r, std::max(0, t->currentIndex().column())) : QModelIndex();
        if (t->currentIndex().row() != r)
            t->selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Also done when the row is unchanged, to bring back one that was scrolled away.
        if (want.isValid()) t->scrollTo(want);
    }
    QPointer<DataGridModel> model_;
    bool connected_ = false;
};

} // namespace

// Gives null for a kind that is not a grid.
std::unique_ptr<Item> makeGridItem(FormWindow& w, Control& c) {
    if (c.kind() == Kind::DataGrid) return std::make_unique<DataGridItem>(w, c);
    if (c.kind() != Kind::FlexGrid) return nullptr;
    return std::make_unique<GridItem>(w, c);
}

} // namespace forms::qt
