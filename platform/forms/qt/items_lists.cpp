// Lists and combos: combo boxes and list boxes.
#include "platform/forms/qt/items.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace forms::qt {

namespace {

// Shows `items` as the entries of a combo box or list widget, unless they read so already.
template <class Widget>
void showTexts(Widget* w, const std::function<QString(int)>& textAt, const std::vector<std::string>& items) {
    // The counts are compared first, so the loop stays inside both lists. Equal texts are left
    // alone because clear() would drop the current entry.
    bool same = w->count() == int(items.size());
    for (int i = 0; same && i < w->count(); ++i) same = textAt(i) == qs(items[i]);
    if (same) return;
    QStringList l;
    for (const auto& s : items) l << qs(s);
    w->clear();
    w->addItems(l);
}

class ComboWidget : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override {
        // Runs before the list opens, so the control's drop-down code has its turn first.
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

class ComboItem : public ListingItem {
public:
    using ListingItem::ListingItem;
    Chars chars() const override { return combo().style() == ComboBox::DropDownList ? Chars::Widget : Chars::Edit; }

protected:
    ComboBox& combo() const { return static_cast<ComboBox&>(*control_); }
    ComboWidget* widget() const { return static_cast<ComboWidget*>(widget_); }

    QWidget* create(QWidget* parent) override {
        auto* c = new ComboWidget(parent);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->beforePopup = [this] {
            if (!pushing() && control_) combo().userDropDown();
        };
        // activated comes from the user's choice only, not from setCurrentIndex(), and also when
        // the same entry is picked again.
        QObject::connect(c, &QComboBox::activated, c, [this](int i) {
            if (pushing() || !control_) return;
            combo().userChoose(i);
            resync();
        });
        return c;
    }

    void push(Prop p) override {
        auto* c = widget();
        switch (p) {
        case Prop::Style: {
            const bool editable = combo().style() != ComboBox::DropDownList;
            // Turning editable on creates a new line edit, so the connection below is made only on
            // a real change; repeating it would report each edit twice.
            if (c->isEditable() == editable) return;
            c->setEditable(editable);
            if (QLineEdit* le = c->lineEdit()) {
                // textEdited is not emitted for text set by code, so setEditText() does not come
                // back here.
                QObject::connect(le, &QLineEdit::textEdited, le, [this](const QString& t) {
                    if (pushing() || !control_) return;
                    combo().userSetText(str(t));
                    resync();
                });
                win_.watch(c, this);
            }
            return;
        }
        case Prop::Text: ListingItem::push(Prop::ListIndex); return;
        case Prop::Locked:
            // A combo that is not editable has no line edit, and nothing to lock.
            if (QLineEdit* le = c->lineEdit()) le->setReadOnly(combo().Locked());
            return;
        default: ListingItem::push(p);
        }
    }

    void fill() override {
        auto* c = widget();
        showTexts(c, [c](int i) { return c->itemText(i); }, combo().items());
    }

    void showSelection() override {
        auto* c = widget();
        const int li = combo().ListIndex();
        // The index goes first: setting it on an editable combo overwrites the edit text. With
        // ListIndex -1 and text "abc", the field is emptied and then gets "abc".
        if (c->currentIndex() != li) c->setCurrentIndex(li);
        if (c->isEditable()) {
            const QString t = qs(combo().Text());
            if (c->currentText() != t) c->setEditText(t);
        }
    }
};

class ListBoxItem : public ListingItem {
public:
    using ListingItem::ListingItem;
    bool mouse(QObject* t, QMouseEvent* e) override {
        // Cleared at the press and set by currentRowChanged if the click moves to another row.
        // Still false at the release, it means Qt reported no change, and the entry under the
        // mouse is chosen here if it is the control's ListIndex. control_ is tested because
        // Item::mouse() may have cost the item its control.
        if (e->type() == QEvent::MouseButtonPress) chose_ = false;
        const bool eat = Item::mouse(t, e);
        if (e->type() == QEvent::MouseButtonRelease && control_ && !chose_) {
            // A click on the entry already selected is a choice too.
            auto* l = list();
            if (QListWidgetItem* it = l->itemAt(localPos(l->viewport(), e)))
                if (l->row(it) == box().ListIndex()) box().userChoose(l->row(it));
        }
        return eat;
    }

protected:
    ListBox& box() const { return static_cast<ListBox&>(*control_); }
    QListWidget* list() const { return static_cast<QListWidget*>(widget_); }
    QWidget* create(QWidget* parent) override {
        auto* l = new QListWidget(parent);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int row) {
            // Row -1 is what clear() reports during a refill, not a choice.
            if (pushing() || !control_ || row < 0) return;
            // Set before the call, so the release handler does not choose the same entry again.
            chose_ = true;
            box().userChoose(row);
            if (!control_) return;
            // The control may have ended on another entry; it is shown under the guard, so the
            // correction is not reported as a choice.
            FormWindow::Pushing g(win_);
            pushSelection();
        });
        return l;
    }
    void fill() override {
        auto* l = list();
        showTexts(l, [l](int i) { return l->item(i)->text(); }, box().items());
    }
    void showSelection() override {
        auto* l = list();
        const int li = box().ListIndex();
        if (l->currentRow() != li) l->setCurrentRow(li);
        if (li < 0) l->clearSelection();
        // item() gives null for an index outside the list. A TopIndex of 0 is not applied, so the
        // list stays where it is scrolled.
        if (QListWidgetItem* top = l->item(box().TopIndex()); top && box().TopIndex() > 0)
            l->scrollToItem(top, QAbstractItemView::PositionAtTop);
    }

private:
    bool chose_ = false;
};

} // namespace

// Gives null for a kind that is neither a combo nor a list box.
std::unique_ptr<Item> makeListItem(FormWindow& w, Control& c) {
    switch (c.kind()) {
    case Kind::ComboBox: return std::make_unique<ComboItem>(w, c);
    case Kind::ListBox: return std::make_unique<ListBoxItem>(w, c);
    default: return nullptr;
    }
}

} // namespace forms::qt
