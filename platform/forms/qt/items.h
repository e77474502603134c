#pragma once
// Inside the bridge: what the control items share. The items themselves live one file per control
// family (items_text.cpp, items_lists.cpp, items_views.cpp, items_grid.cpp, items_containers.cpp);
// makeItem (items.cpp) picks one for a control.
#include "platform/forms/qt/window.h"

#include <QAbstractItemView>
#include <QMouseEvent>

#include <functional>
#include <memory>

namespace forms::qt {

// The event's position in `w`'s coordinates.
QPoint localPos(QWidget* w, const QMouseEvent* e);
Qt::Alignment textAlign(Align a);

// Controls whose clicks are the model's alone: the widget never sees them (labels, frames, bars).
template <class Base>
class KeepsClicks : public Base {
public:
    using Base::Base;
    bool mouse(QObject* target, QMouseEvent* e) override {
        Item::mouse(target, e);
        return true;
    }
};

// Controls that show the model's entries and the one selected among them (combo and list boxes,
// trees, list views). A new list of entries is shown once, when the window flushes; the selection
// shows at once, after any rebuild that is due.
class ListingItem : public Item {
public:
    using Item::Item;

protected:
    Roles roles() const override { return Roles::Edit; }
    void push(Prop p) override {
        switch (p) {
        case Prop::Items: markDirty(); return;
        case Prop::ListIndex:
            flush();
            pushSelection();
            return;
        default: Item::push(p);
        }
    }
    void rebuild() final {
        fill();
        pushSelection();
    }
    // Shows the model's entries, the widget's old ones gone.
    virtual void fill() = 0;
    // Shows the model's selection in the entries shown.
    virtual void showSelection() = 0;
    // Nothing while a rebuild is due: the rebuild shows it.
    void pushSelection() {
        if (!dirty_) showSelection();
    }
    // After the user's choice: the widget shows what the model kept.
    void resync() {
        if (!control_) return;
        FormWindow::Pushing g(win_);
        flush();
        pushSelection();
    }
};

// A left press on a part that the model handles itself (a node, an entry, a cell, a tab) is the
// model's alone: Qt never sees it, nor the release that ends it. Every other mouse event is
// handled as `Base` handles it.
template <class Base>
class TakesPresses : public Base {
public:
    using Base::Base;
    bool mouse(QObject* target, QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton &&
            (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
            if (std::function<void()> take = takePress(target, e)) {
                taken_ = true; // first: what the model does may close the window
                take();
                return true;
            }
        }
        if (e->type() == QEvent::MouseButtonRelease && taken_) {
            taken_ = false;
            return true;
        }
        return Base::mouse(target, e);
    }

protected:
    // What the model does with a left press or double click on `target`; empty when it is not
    // the model's to take.
    virtual std::function<void()> takePress(QObject* target, QMouseEvent* e) = 0;

private:
    bool taken_ = false;
};

// The same for the item views (trees, list views, grids): presses on what the view shows.
template <class Base>
class ViewTakesPresses : public TakesPresses<Base> {
public:
    using TakesPresses<Base>::TakesPresses;

protected:
    QAbstractItemView* itemView() const { return static_cast<QAbstractItemView*>(this->widget_); }
    // `at` in the view's viewport; `dbl` for a double click.
    virtual std::function<void()> pressAt(const QPoint& at, bool dbl) = 0;
    std::function<void()> takePress(QObject* target, QMouseEvent* e) override {
        QWidget* viewport = itemView()->viewport();
        if (target != viewport) return {};
        return pressAt(localPos(viewport, e), e->type() == QEvent::MouseButtonDblClick);
    }
};

// One factory a control family; each answers only for its own kinds.
std::unique_ptr<Item> makeTextOrButtonItem(FormWindow& w, Control& c); // items_text.cpp
std::unique_ptr<Item> makeListItem(FormWindow& w, Control& c);         // items_lists.cpp
std::unique_ptr<Item> makeViewItem(FormWindow& w, Control& c);         // items_views.cpp
std::unique_ptr<Item> makeGridItem(FormWindow& w, Control& c);         // items_grid.cpp
std::unique_ptr<Item> makeContainerOrBarItem(FormWindow& w, Control& c); // items_containers.cpp

} // namespace forms::qt
