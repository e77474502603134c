#pragma once
// Tree, list view, grid, tab strip, status bar, toolbar and menus. Collections of nodes, items,
// tabs, panels and buttons count from 1, as the classic ones do; list entries and grid cells from 0.
#include "platform/forms/control.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace forms {

class TreeView;

class Node {
public:
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return text_; }
    void setText(std::string v);
    Node* Parent() const { return parent_; }
    Node* Child() const;              // first child
    Node* LastChild() const;
    int Children() const { return int(children_.size()); }
    const std::vector<Node*>& children() const { return children_; }
    Node* Next() const;               // next sibling
    Node* Previous() const;
    Node* FirstSibling() const;
    Node* LastSibling() const;
    bool Expanded() const { return expanded_; }
    void setExpanded(bool v);
    bool Bold() const { return bold_; }
    void setBold(bool v);
    Color ForeColor() const { return fore_; }
    void setForeColor(Color c);
    int Image() const { return image_; } // picture number in the view's picture list (0: none)
    void setImage(int image);
    bool Selected() const;
    int Index() const;                // 1-based position in the tree's collection (order of adding)
    std::string FullPath() const;     // texts from the root, joined by "\"
    std::string Tag;
    TreeView& tree() const { return *tree_; }
private:
    friend class TreeView;
    TreeView* tree_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::string key_, text_;
    bool expanded_ = false, bold_ = false;
    Color fore_ = color::WindowText;
    int image_ = 0;
};

class TreeView : public Control {
public:
    enum Relationship { First = 0, Last = 1, Next = 2, Previous = 3, Child = 4 };
    TreeView() : Control(Kind::TreeView) { setBackColor(color::WindowBackground); setForeColor(color::WindowText); }
    ~TreeView() override;

    // Adds a node; relativeKey "" adds at the root. Keys are unique ("" means no key):
    // a duplicate or a missing relative throws std::invalid_argument and adds nothing.
    Node& Add(std::string_view relativeKey, Relationship rel, std::string key, std::string text, int image = 0);
    Node& Add(Node* relative, Relationship rel, std::string key, std::string text, int image = 0);
    Node& AddRoot(std::string key, std::string text) { return Add(nullptr, Last, std::move(key), std::move(text)); }
    // Removes the node and everything under it; the selection is cleared when it was inside.
    void Remove(std::string_view key);
    void Remove(Node& node);
    void Clear();
    Node* find(std::string_view key) const;
    Node& Nodes(std::string_view key) const; // throws std::out_of_range when missing
    Node& Nodes(int index) const;            // 1-based position in the order of adding; throws likewise
    int NodeCount() const { return int(all_.size()); }
    const std::vector<Node*>& roots() const { return roots_; }

    Node* SelectedItem() const { return selected_; }
    void setSelectedItem(Node* node); // a selection by code: no NodeClick
    bool HideSelection = true;

    std::function<void(Node&)> NodeClick, Expand, Collapse;

    // The user clicked a node (NodeClick, also on the node already selected), or moved to it with
    // the keyboard (NodeClick), or opened/closed it.
    void userClickNode(Node& node);
    void userSelectNode(Node& node);
    void userExpand(Node& node, bool expanded);
    // Up/Down/Left/Right among the visible nodes, as the keyboard does.
    void userNavigate(int keyCode);

    bool takesFocus() const override { return true; }
    void restoreDesign() override { Clear(); Control::restoreDesign(); }
private:
    friend class Node;
    void detach(Node& n);
    std::vector<Node*>& siblingsOf(Node* parent);
    std::vector<std::unique_ptr<Node>> all_;
    std::vector<Node*> roots_;
    std::map<std::string, Node*, std::less<>> byKey_;
    Node* selected_ = nullptr;
};

class ListView;

// A picture of a picture list: Width x Height pixels, row by row from the top, each 0xAARRGGBB.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
};

// A numbered list of pictures (1 first), as the classic image list: a list view names one for its
// large icons and its items pick a picture by number. The list is the owner's; a list view only
// points at it, and the owner keeps it alive while a view shows it.
class PictureList {
public:
    // Adds a picture at the end; a picture whose pixel count is not Width x Height is added
    // empty (it shows nothing), so that the numbering stays.
    void Add(Picture picture);
    int Count() const { return int(pictures_.size()); }
    // Picture `index` (1-based); null outside the list.
    const Picture* ListImages(int index) const;

private:
    std::vector<Picture> pictures_;
};

class ListItem {
public:
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return text_; }
    void setText(std::string v);
    std::string SubItems(int i) const;          // 1-based column after the first; "" when unset
    void setSubItems(int i, std::string v);
    int Index() const;                          // 1-based
    bool Selected() const;
    bool Bold() const { return bold_; }
    void setBold(bool v);
    Color ForeColor() const { return fore_; }
    void setForeColor(Color c);
    int Icon() const { return icon_; } // picture number in the view's picture list (0: none)
    void setIcon(int icon);
    std::string Tag;
    ListView& view() const { return *view_; }
private:
    friend class ListView;
    ListView* view_ = nullptr;
    std::string key_, text_;
    std::vector<std::string> sub_;
    bool bold_ = false;
    Color fore_ = color::WindowText;
    int icon_ = 0;
};

class ListView : public Control {
public:
    enum View { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };
    enum LabelEditMode { Automatic = 0, Manual = 1 };
    struct Column { std::string text; int width; Align align; };
    ListView() : Control(Kind::ListView) { setBackColor(color::WindowBackground); setForeColor(color::WindowText); }
    ~ListView() override;

    View view() const { return view_; }
    void setView(View v);
    LabelEditMode LabelEdit() const { return labelEdit_; }
    void setLabelEdit(LabelEditMode m);
    // The pictures of the items' icons (ListItem::Icon numbers them); null: no pictures.
    const PictureList* Icons() const { return icons_; }
    void setIcons(const PictureList* pictures);

    void addColumn(std::string text, int width = 1440, Align align = Align::Left);
    void clearColumns();
    const std::vector<Column>& columns() const { return columns_; }

    // Adds an item at 1-based `index` (0: at the end). Keys as in TreeView. Never selects it.
    ListItem& Add(int index, std::string key, std::string text, int icon = 0);
    ListItem& Add(std::string key, std::string text) { return Add(0, std::move(key), std::move(text)); }
    void Remove(int index);
    void Remove(std::string_view key);
    void Clear();
    int Count() const { return int(items_.size()); }
    ListItem& ListItems(int index) const;       // 1-based; throws std::out_of_range
    ListItem* find(std::string_view key) const;
    int indexOf(const ListItem& item) const;

    ListItem* SelectedItem() const { return selected_; }
    void setSelectedItem(ListItem* item);       // by code: no ItemClick

    // Starts editing the selected item's label (BeforeLabelEdit may cancel).
    void StartLabelEdit();
    ListItem* editing() const { return editing_; }

    std::function<void(ListItem&)> ItemClick;
    std::function<void(int column)> ColumnClick;
    std::function<void(bool& cancel)> BeforeLabelEdit;
    std::function<void(bool& cancel, std::string& newText)> AfterLabelEdit;

    void userClickItem(ListItem& item);
    void userDblClickItem(ListItem& item);
    void userClickColumn(int column);
    // A click on an item: selects it (ItemClick); in Automatic mode a click on the item that was
    // already selected, while the view had the focus, also starts editing its label.
    // A double click selects the item and runs DblClick; it starts no editing and ends an edit
    // its first click began.
    // Label editing by the user: begin (Automatic mode), end with the new text (AfterLabelEdit
    // may cancel or change it), or abandon (Esc).
    void userBeginEdit(ListItem& item);
    void userEndEdit(std::string text);
    void userCancelEdit();

    bool takesFocus() const override { return true; }
    void restoreDesign() override { Clear(); Control::restoreDesign(); }
private:
    friend class ListItem;
    View view_ = Icon;
    LabelEditMode labelEdit_ = Automatic;
    std::vector<Column> columns_;
    std::vector<std::unique_ptr<ListItem>> items_;
    ListItem* selected_ = nullptr;
    ListItem* editing_ = nullptr;
    const PictureList* icons_ = nullptr;
};

// A grid of text cells. Rows and columns count from 0; the first FixedRows rows and FixedCols
// columns are the fixed (heading) ones. Positions and sizes are in twips.
class FlexGrid : public Control {
public:
    // Cell alignment as the classic grid numbers it.
    enum Alignment {
        AlignLeftTop = 0, AlignLeftCenter = 1, AlignLeftBottom = 2, AlignCenterTop = 3, AlignCenterCenter = 4,
        AlignCenterBottom = 5, AlignRightTop = 6, AlignRightCenter = 7, AlignRightBottom = 8, AlignGeneral = 9
    };
    static constexpr int DefaultColWidth = 960, DefaultRowHeight = 240;
    static constexpr std::size_t MaxCells = 4'000'000; // a bound on what a count from a file can ask for
    FlexGrid();

    int Rows() const { return rows_; }
    void setRows(int n);              // keeps the cells that remain; Row is clamped; beyond MaxCells throws
    int Cols() const { return cols_; }
    void setCols(int n);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);

    // Out-of-range cells throw std::out_of_range ("Subscript out of range").
    const std::string& TextMatrix(int row, int col) const;
    // Clears every cell's text and format; sizes and Rows/Cols stay.
    void Clear();
    void setTextMatrix(int row, int col, std::string text);

    int Row() const { return row_; }
    void setRow(int r);               // RowColChange when it changes
    int Col() const { return col_; }
    void setCol(int c);
    const std::string& Text() const { return TextMatrix(row_, col_); }
    void setText(std::string v) { setTextMatrix(row_, col_, std::move(v)); }
    int TopRow() const { return topRow_; }
    void setTopRow(int r);
    int LeftCol() const { return leftCol_; }
    void setLeftCol(int c);
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }

    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // The current cell relative to the grid's top-left corner, after scrolling.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const { return ColWidth(col_); }
    int CellHeight() const { return RowHeight(row_); }

    // Colours of the current cell (a cell without its own colour shows the grid's).
    Color CellForeColor() const;
    void setCellForeColor(Color c);
    Color CellBackColor() const;
    void setCellBackColor(Color c);
    int CellAlignment() const;
    void setCellAlignment(int a);
    bool CellFontBold() const;
    void setCellFontBold(bool v);
    // Point size of the current cell's font; 0 is the grid's own font size. Negative sizes count as 0.
    float CellFontSize() const;
    void setCellFontSize(float points);
    // The colours of any cell, set without moving the current cell (no RowColChange); its text
    // is read and set the same way through TextMatrix.
    void setCellForeColor(int row, int col, Color c);
    void setCellBackColor(int row, int col, Color c);
    // Any cell, for views.
    Color cellForeColor(int row, int col) const;
    Color cellBackColor(int row, int col) const;
    int cellAlignment(int row, int col) const;
    bool cellFontBold(int row, int col) const;
    float cellFontSize(int row, int col) const; // 0: the grid's font size
    bool isFixed(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }

    Color ForeColorFixed() const { return foreFixed_; }
    void setForeColorFixed(Color c);
    Color BackColorFixed() const { return backFixed_; }
    void setBackColorFixed(Color c);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int a);
    int FixedAlignment(int col) const;
    void setFixedAlignment(int col, int a);

    std::function<void()> RowColChange;

    // The user clicked a cell: Row/Col move first (RowColChange), then MouseDown, the focus,
    // MouseUp and Click. A click on a fixed cell sets MouseRow/MouseCol only.
    void userClickCell(int row, int col);
    void userDblClickCell(int row, int col);
    // The keyboard moved the current cell.
    void userMoveTo(int row, int col);

    bool takesFocus() const override { return true; }
    void saveDesign() override;
    void restoreDesign() override;
private:
    struct Cell {
        std::string text;
        std::optional<Color> fore, back;
        std::optional<int> align;
        bool bold = false;
        float size = 0;
    };
    Cell& cell(int row, int col);
    const Cell& cell(int row, int col) const;
    void resize(int rows, int cols);
    void setRowCol(int r, int c);
    int rows_ = 2, cols_ = 2, fixedRows_ = 1, fixedCols_ = 1, row_ = 1, col_ = 1;
    int topRow_ = 1, leftCol_ = 1, mouseRow_ = 0, mouseCol_ = 0;
    std::vector<Cell> cells_;
    std::vector<int> colWidth_, rowHeight_, colAlign_, fixedAlign_;
    Color foreFixed_ = color::ButtonText, backFixed_ = color::ButtonFace;
    struct Design { int rows, cols, fixedRows, fixedCols; std::vector<Cell> cells; std::vector<int> cw, rh, ca, fa; };
    Design d_{};
};

class TabStrip : public Control {
public:
    struct Tab { std::string key, caption, toolTip; };
    TabStrip() : Control(Kind::TabStrip) {}
    void Add(std::string key, std::string caption);
    void Clear();
    int Count() const { return int(tabs_.size()); }
    const Tab& Tabs(int index) const; // 1-based
    void setTabCaption(int index, std::string caption);
    const std::vector<Tab>& tabs() const { return tabs_; }
    int SelectedIndex() const { return selected_; } // 1-based; 0 when there are no tabs
    void setSelectedIndex(int index);               // Click when it changes
    void userChooseTab(int index);                  // MouseDown, Click when it changes, MouseUp
    bool takesFocus() const override { return true; }
private:
    std::vector<Tab> tabs_;
    int selected_ = 0;
};

// A tab control whose pages hold controls: only the controls of the current page show. Pages
// count from 0; a control placed in it stands on page 0 until setPageOf moves it.
class TabControl : public Container {
public:
    TabControl() : Container(Kind::TabControl) {}
    int Tabs() const { return int(pages_.size()); }
    void setTabs(int count);                        // at least 1
    int Tab() const { return current_; }
    void setTab(int page);                          // TabClick(previous) when it changes; out of range throws
    const std::string& TabCaption(int page) const;
    void setTabCaption(int page, std::string caption);
    bool TabEnabled(int page) const;
    void setTabEnabled(int page, bool enabled);
    void setPageOf(Control& child, int page);
    int pageOf(const Control& child) const;
    bool showsChild(const Control& child) const override { return pageOf(child) == current_; }

    std::function<void(int previousTab)> TabClick;
    // The user picked a page (nothing on a disabled one).
    void userChooseTab(int page);
    bool takesFocus() const override { return true; }
private:
    struct Page { std::string caption; bool enabled = true; };
    Page& page(int i);
    std::vector<Page> pages_ = std::vector<Page>(3);
    std::map<const Control*, int> pageOf_;
    int current_ = 0;
};

class StatusBar : public Control {
public:
    struct Panel { std::string key, text; int width; std::string toolTip; };
    StatusBar() : Control(Kind::StatusBar) {}
    void Add(std::string key, std::string text = {}, int width = 1440);
    int Count() const { return int(panels_.size()); }
    const Panel& Panels(int index) const;            // 1-based
    void setPanelText(int index, std::string text);
    void setPanelToolTip(int index, std::string text);
    const std::vector<Panel>& panels() const { return panels_; }
    bool Simple() const { return simple_; }
    void setSimple(bool v);                         // one text over the whole bar
    const std::string& SimpleText() const { return simpleText_; }
    void setSimpleText(std::string v);
    bool inTabOrder() const override { return false; }
private:
    std::vector<Panel> panels_;
    bool simple_ = false;
    std::string simpleText_;
};

// A toolbar: its buttons, and controls placed on it (add<ComboBox>(name, rect, toolbar)), which
// stand at their own Left after the buttons.
class Toolbar : public Container {
public:
    // DropDown: a button with drop-down entries (a click on the button itself is a ButtonClick).
    enum ButtonStyle { Default = 0, Check = 1, ButtonGroup = 2, Separator = 3, DropDown = 5 };
    // A drop-down entry of a button.
    struct ButtonMenu {
        std::string key, text;
        bool enabled = true, visible = true;
    };
    struct Button {
        std::string key, caption, toolTip;
        ButtonStyle style = Default;
        bool enabled = true, visible = true, value = false;
        std::vector<ButtonMenu> menus;
    };
    Toolbar() : Container(Kind::Toolbar) {}
    void Add(std::string key, std::string caption = {}, ButtonStyle style = Default, std::string toolTip = {});
    int Count() const { return int(buttons_.size()); }
    const Button& Buttons(int index) const;          // 1-based
    const std::vector<Button>& buttons() const { return buttons_; }
    void setButtonEnabled(int index, bool v);
    void setButtonVisible(int index, bool v);
    void setButtonValue(int index, bool pressed);
    void setButtonToolTip(int index, std::string toolTip);
    std::function<void(int index, const std::string& key)> ButtonClick;
    void userClickButton(int index);                // nothing on a disabled or separator button
    // Buttons and drop-down entries by key: 0 when there is none.
    int IndexOf(const std::string& key) const;
    int MenuIndexOf(int index, const std::string& menuKey) const;
    void setButtonCaption(int index, std::string caption);
    // Drop-down entries of button `index`, 1-based.
    void AddButtonMenu(int index, std::string key, std::string text);
    const ButtonMenu& ButtonMenus(int index, int menuIndex) const;
    void setButtonMenuText(int index, int menuIndex, std::string text);
    void setButtonMenuEnabled(int index, int menuIndex, bool v);
    void setButtonMenuVisible(int index, int menuIndex, bool v);
    std::function<void(int index, const std::string& key, int menuIndex, const std::string& menuKey)> ButtonMenuClick;
    // The user picked an entry: nothing when it, its button or the toolbar is disabled or hidden.
    void userClickButtonMenu(int index, int menuIndex);
    bool inTabOrder() const override { return false; }
    // The button (1-based) that the last Prop::ButtonState was told for. A new button or drop-down
    // entry is told as Prop::Items.
    int changedButton() const { return changedButton_; }
private:
    Button& at(int index);
    ButtonMenu& menuAt(int index, int menuIndex);
    void buttonChanged(int index);
    std::vector<Button> buttons_;
    int changedButton_ = 0;
};

// The rows a DataGrid shows, read when they are shown (row and column numbers from 0).
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual std::string columnName(int col) const = 0;
    virtual std::string cellText(int row, int col) const = 0;
};

// A read-only grid bound to a row source: a heading per column, the current row, column widths.
class DataGrid : public Control {
public:
    static constexpr int DefaultColWidth = 1440;
    DataGrid() : Control(Kind::DataGrid) {}
    // The source (not owned; nullptr: nothing) and its shape are read again; widths of columns
    // that stay are kept, the current row is clamped to the rows there are.
    void setSource(RowSource* source);
    RowSource* source() const { return source_; }
    // The source's rows changed: read them again.
    void Refresh();
    int Rows() const { return rows_; }
    int Cols() const { return int(widths_.size()); }
    std::string ColumnName(int col) const;        // "" outside the columns
    std::string Text(int row, int col) const;     // "" outside the cells
    int Row() const { return row_; }              // -1: none
    void setRow(int row);                         // -1 or a row; RowColChange when it changes
    int ColWidth(int col) const;                  // twips
    void setColWidth(int col, int twips);
    std::function<void()> RowColChange;
    void userMoveTo(int row);
    void userSetColWidth(int col, int twips);
    bool takesFocus() const override { return true; }
private:
    RowSource* source_ = nullptr;
    int rows_ = 0, row_ = -1;
    std::vector<int> widths_;
};

// A key combination that runs a menu item.
struct Shortcut {
    int keyCode = 0; // 0: none
    int shift = 0;   // ShiftMask | CtrlMask | AltMask
    // Shown in the menu only: the form does not run the item on this key.
    bool shownOnly = false;
    std::string text() const; // "Ctrl+O", "F1", "Del", "" for none
    bool operator==(const Shortcut&) const = default;
};

// A menu title or item; items added under it form its submenu. Caption "-" is a separator.
class MenuItem : public Container {
public:
    MenuItem() : Container(Kind::Menu) {}
    bool Checked() const { return checked_; }
    void setChecked(bool v);
    const forms::Shortcut& shortcut() const { return shortcut_; }
    void setShortcut(forms::Shortcut s);
    bool isSeparator() const { return Caption() == "-"; }
    std::vector<MenuItem*> items() const;
    // The user chose the item: Click (nothing when it, or a menu above it, is disabled).
    void userChoose();
    // The item is highlighted in an open menu (by the mouse or the arrow keys), also when it is
    // disabled; a status bar shows its help meanwhile.
    std::function<void()> Highlight;
    void userHighlight();
    bool inTabOrder() const override { return false; }
    void saveDesign() override;
    void restoreDesign() override;
private:
    bool checked_ = false, designChecked_ = false;
    forms::Shortcut shortcut_;
};

} // namespace forms
