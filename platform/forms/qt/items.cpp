// The item for each control kind, and what the items share.
#include "platform/forms/qt/items.h"

namespace forms::qt {

// Goes through the global position, so the result is in w's coordinates even if the event was
// delivered to another widget, such as a child of w.
QPoint localPos(QWidget* w, const QMouseEvent* e) { return w->mapFromGlobal(e->globalPosition().toPoint()); }

// Gives only the horizontal flag, so a caller that wants vertical placement has to combine it with
// its own.
Qt::Alignment textAlign(Align a) {
    switch (a) {
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Picks the item's maker by the control's kind. The result can be null, so callers must check it
// before use.
std::unique_ptr<Item> makeItem(FormWindow& w, Control& c) {
    switch (c.kind()) {
    case Kind::TextBox:
    case Kind::Label:
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::UpDown: return makeTextOrButtonItem(w, c);
    case Kind::ComboBox:
    case Kind::ListBox: return makeListItem(w, c);
    case Kind::TreeView:
    case Kind::ListView: return makeViewItem(w, c);
    case Kind::FlexGrid:
    case Kind::DataGrid: return makeGridItem(w, c);
    case Kind::Frame:
    case Kind::UserControl:
    case Kind::PictureBox:
    case Kind::TabStrip:
    case Kind::Form:
    case Kind::TabControl:
    case Kind::ProgressBar:
    case Kind::StatusBar:
    case Kind::Toolbar:
    case Kind::Menu:
    case Kind::Timer: return makeContainerOrBarItem(w, c);
    case Kind::CommonDialog: return nullptr;
    }
    // Reached only by a kind without a case above; with no default label, compilers can warn when
    // a new Kind is left out.
    return nullptr;
}

} // namespace forms::qt
