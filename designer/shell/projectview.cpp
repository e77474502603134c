// The project tree, the list lv1, the toolbar and the handlers of the pages' events.
#include <cstring>
#include <string>

#include "designer/pages/kit.h"
#include "designer/project/defaults_sx.h"
#include "designer/project/defaults_w.h"
#include "designer/shell/quornwork.h"
#include "platform/core/codepage.h"

namespace designer {
namespace {

constexpr forms::Color kUsedColor = forms::RGB(0, 0, 0);
constexpr forms::Color kUnusedColor = forms::RGB(128, 128, 128);

struct ListEntry {
    const char* key;     // key of the list entry
    const char* nodeKey; // the tree node whose text it shows
};

// Lists 0 and 5: the children of the root.
const ListEntry kBatchRootList[] = {{"Startup", "St"}, {"Settings", "S"}, {"Symbology", "B"},
                                    {"Menu", "M"},     {"Lookup Table", "L"}, {"Form", "F"}};
const ListEntry kWirelessRootList[] = {
    {"Startup", "St"}, {"Symbology", "B"}, {"Menu", "M"}, {"Lookup Table", "L"}, {"Form", "F"}};
// Serves both as list keys and as tree node keys. The order must match SettingsUsed and the batch
// tree positions 8 to 10.
const char* const kSettingsKeys[] = {"Init", "Sec", "FunKey"};

// An index outside the array reads as unused, and any nonzero flag counts as used.
template <std::size_t N> bool usedAt(const std::array<std::uint8_t, N>& flags, int i) {
    return i >= 0 && i < int(N) && flags[std::size_t(i)] != 0;
}

} // namespace

void SetNodeLook(forms::Node& node, bool used) {
    node.setForeColor(used ? kUsedColor : kUnusedColor);
    node.setBold(used);
}

// Positions are 1-based and are turned into a key first, then into a node. The answer is null for
// a position outside nodeKeys_, so callers test it. In a batch project the settings are at 8 to
// 10, forms at 11 to 20, menus at 21 to 30 and lookup tables at 31 to 33; in a wireless one forms
// are at 7 to 11 and lookup tables at 12 to 14.
forms::Node* frmQuornwork::NodeAt(int position) const {
    if (position < 1 || position > int(nodeKeys_.size())) return nullptr;
    return TreeView1.find(nodeKeys_[std::size_t(position - 1)]);
}

// The inverse of NodeAt, matching by key. It gives 0, which is no valid position, for null, for a
// node of another tree and for a key that is not listed.
int frmQuornwork::PositionOf(const forms::Node* node) const {
    if (!node || &node->tree() != &TreeView1) return 0;
    for (std::size_t i = 0; i < nodeKeys_.size(); ++i)
        if (nodeKeys_[i] == node->Key()) return int(i) + 1;
    return 0;
}

void frmQuornwork::BringToFront(forms::Control& control) {
    control.ZOrder(0);
    // Only the control in front is shown: the stack's other members would otherwise show through
    // a page's gaps and stay reachable by Tab while nobody sees them.
    for (forms::Control* c : Selframe.children()) c->setVisible(c == &control);
    // TreeView1_NodeClick reads this to place the visible control right after the tree in the tab
    // order.
    ShownPage = &control;
}

// Brings caption, tree and pages in line with the project state. Used flags become node looks, the
// root is selected with its groups collapsed, and the pages that belong to no single item are
// bound. The item pages are left to TreeView1_NodeClick, which first tells them which item to
// show.
void frmQuornwork::RefreshProjectView() {
    DesignerState& s = State();
    setCaption(s.PjtName + "(" + s.TerminalType + ") - Loomcraft");

    auto look = [this](int position, bool used) {
        if (forms::Node* n = NodeAt(position)) SetNodeLook(*n, used);
    };
    auto lookKey = [this](const std::string& key, bool used) {
        if (forms::Node* n = TreeView1.find(key)) SetNodeLook(*n, used);
    };
    const bool wireless = s.IsWireless();
    if (!wireless) {
        // The offsets are the first tree position of each group, so i = 2 marks node 10 and j = 9
        // marks form node 20 and menu node 30. A missing node is skipped.
        for (int i = 0; i <= 2; ++i) look(i + 8, s.SettingsUsed[std::size_t(i)] != 0);
        for (int j = 0; j <= 9; ++j) {
            look(j + 11, s.FormUsed[std::size_t(j)] != 0);
            look(j + 21, s.MenuUsed[std::size_t(j)] != 0);
            if (j <= 2) look(j + 31, s.LookupUsed[std::size_t(j)] != 0);
        }
    } else {
        // Wireless projects have five forms and three lookup tables, and their nodes are found by
        // key, "Form1" for i = 0.
        for (int i = 0; i <= 4; ++i) {
            if (i <= 2) lookKey("Lookup" + std::to_string(i + 1), s.LookupUsed[std::size_t(i)] != 0);
            lookKey("Form" + std::to_string(i + 1), s.FormUsed[std::size_t(i)] != 0);
        }
    }

    if (forms::Node* root = NodeAt(1)) {
        TreeView1.setSelectedItem(root);
        root->setExpanded(true);
    }
    static const std::vector<std::string> kBatchCollapsed = {"S", "M", "L", "F"};
    static const std::vector<std::string> kWirelessCollapsed = {"L", "F"};
    for (const std::string& key : wireless ? kWirelessCollapsed : kBatchCollapsed)
        if (forms::Node* n = TreeView1.find(key)) n->setExpanded(false);

    // Only the system page of the current batch type is bound: the other type's page would
    // lower the record's port choices to its own range.
    if (!wireless) {
        page(PageId::ucStartup).BindValue();
        if (s.TerminalType == kTypeS) page(PageId::ucInitSettings).BindValue();
        else page(PageId::ucXInitSettings).BindValue();
        page(PageId::ucSecurity).BindValue();
        page(PageId::ucFunKey).BindValue();
        page(PageId::ucBarcode).BindValue();
    } else {
        page(PageId::ucWStartup).BindValue();
        page(PageId::ucBarcode).BindValue();
        page(PageId::ucWMenu).BindValue();
    }
}

// Rebuilds lv1 for one group: 0 the batch root, 5 the wireless root, 1 forms, 2 menus, 3 lookup
// tables, 4 settings. Entries take their text from the tree as it is now, so a renamed node shows
// its new name.
void frmQuornwork::FillListView(int list) {
    DesignerState& s = State();
    lv1.Clear();
    auto nodeText = [this](const std::string& key) {
        forms::Node* n = TreeView1.find(key);
        return n ? n->Text() : std::string();
    };
    int position = 0;
    auto addEntry = [&](const std::string& key, const std::string& nodeKey, int icon, bool used) {
        // Entries are numbered from 1 in the order they are added. lv1_DblClick turns that number
        // into a tree position by adding an offset, so the order within lists 1 to 4 must follow
        // the tree.
        forms::ListItem& item = lv1.Add(++position, key, nodeText(nodeKey));
        item.setIcon(icon); // picture number in ilListView
        item.setForeColor(used ? kUsedColor : kUnusedColor);
    };
    const bool wireless = s.IsWireless();
    switch (list) {
    case 0:
        for (const ListEntry& e : kBatchRootList) addEntry(e.key, e.nodeKey, 1, true);
        break;
    case 5:
        for (const ListEntry& e : kWirelessRootList) addEntry(e.key, e.nodeKey, 1, true);
        break;
    case 1:
        for (int k = 1; k <= (wireless ? 5 : 10); ++k) {
            const std::string key = "Form" + std::to_string(k);
            addEntry(key, key, 2, usedAt(s.FormUsed, k - 1));
        }
        break;
    case 2:
        // For a wireless project the list stays empty, as its menu is a single page and not a
        // group of items.
        if (!wireless)
            for (int k = 1; k <= 10; ++k) {
                const std::string key = "Menu" + std::to_string(k);
                addEntry(key, key, 3, usedAt(s.MenuUsed, k - 1));
            }
        break;
    case 3:
        for (int k = 1; k <= 3; ++k) {
            const std::string key = "Lookup" + std::to_string(k);
            addEntry(key, key, 4, usedAt(s.LookupUsed, k - 1));
        }
        break;
    case 4:
        for (int k = 1; k <= 3; ++k) addEntry(kSettingsKeys[k - 1], kSettingsKeys[k - 1], 5, usedAt(s.SettingsUsed, k - 1));
        break;
    default:
        // The entries are already gone by now, so an unknown list number leaves lv1 empty.
        return; // label editing unchanged
    }
    lv1.setLabelEdit(list == 0 || list == 5 ? forms::ListView::Manual : forms::ListView::Automatic);
}

// Shows what belongs to a node. Groups and single pages are chosen by key; item nodes such as
// "Form3" match none of those keys and are picked by position in the table further down.
// lv1_DblClick calls this as well, possibly with null, which ends at the position test.
void frmQuornwork::TreeView1_NodeClick(forms::Node* Node) {
    const int position = PositionOf(Node);
    if (position == 0) return; // not a node of the project tree
    DesignerState& s = State();
    const bool wireless = s.IsWireless();
    const std::string key = Node->Key();

    // The tab stop is only ever switched on here; passing false leaves it as it was.
    auto showList = [this](int list, bool tabStop) {
        FillListView(list);
        BringToFront(lv1);
        if (tabStop) lv1.setTabStop(true);
    };

    if (key == "R") {
        showList(wireless ? 5 : 0, true);
    } else if (key == "St") {
        BringToFront(page(wireless ? PageId::ucWStartup : PageId::ucStartup));
    } else if (key == "S") {
        if (!wireless) showList(4, false);
    } else if (key == "B") {
        BringToFront(page(PageId::ucBarcode));
    } else if (key == "F") {
        showList(1, true);
    } else if (key == "M") {
        if (!wireless) {
            showList(2, true);
        } else {
            Page& menu = page(PageId::ucWMenu);
            menu.LabelName(LangText("WMenu", "Default Menu Name", "Menu"));
            menu.BindValue();
            BringToFront(menu);
        }
    } else if (key == "L") {
        showList(3, true);
    } else if (!wireless && key == "Init") {
        BringToFront(page(s.TerminalType == kTypeS ? PageId::ucInitSettings : PageId::ucXInitSettings));
    } else if (!wireless && key == "Sec") {
        BringToFront(page(PageId::ucSecurity));
    } else if (!wireless && key == "FunKey") {
        // Unlike the other two settings pages, this one is bound again on every visit.
        page(PageId::ucFunKey).BindValue();
        BringToFront(page(PageId::ucFunKey));
    }

    // Item nodes, by position.
    struct ItemRange {
        // Both ends of a range are inclusive, and a row applies only to its own project kind
        // because the same position means different things: 12 is the second batch form but the
        // first wireless lookup table.
        bool wireless;
        int first, last;
        PageId page;
    };
    static constexpr ItemRange kItems[] = {
        {false, 11, 20, PageId::ucForm}, {false, 21, 30, PageId::ucMenu}, {false, 31, 33, PageId::ucLookup},
        {true, 7, 11, PageId::ucWForm},  {true, 12, 14, PageId::ucWLookup},
    };
    for (const ItemRange& r : kItems) {
        if (r.wireless != wireless || position < r.first || position > r.last) continue;
        Page& p = page(r.page);
        // The page may have rebuilt the tree meanwhile; keep the text before any call into it.
        const std::string text = Node->Text();
        // Position 23 in a batch project gives index 2, the third menu. The index is set before
        // the page is bound because itemNode and the reset handlers work on whichever item it
        // names.
        if (std::int16_t* index = p.ItemIndex()) *index = std::int16_t(position - r.first);
        p.BindValue();
        p.LabelName(text);
        BringToFront(p);
    }

    if (ShownPage) ShownPage->setTabIndex(TreeView1.TabIndex() + 1);
    // lv1_LostFocus sends the focus back to the tree through this pointer.
    s.PjtTree = &TreeView1;
}

// Opens a list entry by finding its tree node, selecting that node and then running the node's
// click handler, so both ways in show the same thing.
void frmQuornwork::lv1_DblClick() {
    const bool wireless = State().IsWireless();
    forms::Node* selected = TreeView1.SelectedItem();
    forms::ListItem* entry = lv1.SelectedItem();
    if (selected && entry) {
        const std::string& key = selected->Key();
        const int entryPosition = entry->Index(); // 1-based
        forms::Node* target = nullptr;
        if (key == "R") {
            // Root entries are matched by key, since their order in the list says nothing about
            // where the groups sit in the tree.
            for (const ListEntry& e : wireless ? std::vector<ListEntry>(std::begin(kWirelessRootList), std::end(kWirelessRootList))
                                               : std::vector<ListEntry>(std::begin(kBatchRootList), std::end(kBatchRootList)))
                if (entry->Key() == e.key) target = TreeView1.find(e.nodeKey);
        } else if (key == "S" && !wireless) {
            target = NodeAt(entryPosition + 7);
        } else if (key == "F") {
            // Turns the 1-based entry number into a tree position: entry 3 is node 13 in a batch
            // project and node 9 in a wireless one. These offsets must change together with the
            // ranges in kItems.
            target = NodeAt(entryPosition + (wireless ? 6 : 10));
        } else if (key == "M" && !wireless) {
            target = NodeAt(entryPosition + 20);
        } else if (key == "L") {
            target = NodeAt(entryPosition + (wireless ? 11 : 30));
        }
        if (target) {
            // A node selected from code is made visible, as the tree control does.
            for (forms::Node* p = target->Parent(); p; p = p->Parent()) p->setExpanded(true);
            TreeView1.setSelectedItem(target);
        }
    }
    // Runs even when no target was found; the node still selected is then simply shown again.
    TreeView1_NodeClick(TreeView1.SelectedItem());
}

void frmQuornwork::lv1_KeyPress(int& KeyAscii) {
    if (KeyAscii == forms::key::Return) lv1_DblClick();
}

void frmQuornwork::lv1_LostFocus() {
    // A negative key state means the key is down, so focus returns to the tree only when Tab took
    // it away, not after a mouse click elsewhere. The pointer is tested because it may not be set
    // yet.
    if (forms::GetKeyState(forms::key::Tab) < 0)
        if (forms::TreeView* tree = State().PjtTree) tree->SetFocus();
}

void frmQuornwork::Toolbar1_ButtonClick(const std::string& key) {
    if (key != "New" && key != "Open" && key != "Save") return;
    // Runs before any of the three commands, so that they work on a project that includes the edit
    // in progress. If the commit is refused, the command is dropped.
    if (!CommitPageEdit()) return;
    if (key == "New") NewProject();
    else if (key == "Open") menuOpen_Click();
    else menuSave_Click();
}

// ---- the pages' events -----------------------------------------------------------------------

namespace {
// The node of item `index` (0-based, below `count`) at `first` + index; null outside the range.
forms::Node* itemNode(const frmQuornwork& w, bool wantWireless, const Page& p, int first, int count) {
    // An event from a page of the other project kind yields null, which setLook ignores. Without
    // this test, its position would recolour an unrelated node.
    if (State().IsWireless() != wantWireless) return nullptr;
    // ItemIndex is not const because callers may write through its pointer; here it is only read.
    const std::int16_t* index = const_cast<Page&>(p).ItemIndex();
    if (!index || *index < 0 || *index >= count) return nullptr;
    return w.NodeAt(first + *index);
}
// The counterpart of itemNode for wireless projects, which goes by key: prefix "Form" with index 2
// finds "Form3".
forms::Node* wirelessItemNode(const frmQuornwork& w, const char* prefix, const Page& p, int count) {
    if (!State().IsWireless()) return nullptr;
    const std::int16_t* index = const_cast<Page&>(p).ItemIndex();
    if (!index || *index < 0 || *index >= count) return nullptr;
    return w.TreeView1.find(prefix + std::to_string(*index + 1));
}
void setLook(forms::Node* node, std::int16_t used) {
    if (node) SetNodeLook(*node, used == kTrue);
}
} // namespace

void frmQuornwork::ucForm_UsedChange(std::int16_t Used) { setLook(itemNode(*this, false, page(PageId::ucForm), 11, 10), Used); }
void frmQuornwork::ucMenu_UsedChange(std::int16_t Used) { setLook(itemNode(*this, false, page(PageId::ucMenu), 21, 10), Used); }
void frmQuornwork::ucLookup_UsedChange(std::int16_t Used) { setLook(itemNode(*this, false, page(PageId::ucLookup), 31, 3), Used); }
// This page and ucXInitSettings stand for the same node 8, as a batch project uses one or the
// other depending on its terminal type.
void frmQuornwork::ucInitSettings_UsedChange(std::int16_t Used) {
    if (!State().IsWireless()) setLook(NodeAt(8), Used);
}
void frmQuornwork::ucXInitSettings_UsedChange(std::int16_t Used) {
    if (!State().IsWireless()) setLook(NodeAt(8), Used);
}
void frmQuornwork::ucSecurity_UsedChange(std::int16_t Used) {
    if (!State().IsWireless()) setLook(NodeAt(9), Used);
}
void frmQuornwork::ucFunKey_UsedChange(std::int16_t Used) {
    if (!State().IsWireless()) setLook(NodeAt(10), Used);
}
void frmQuornwork::ucWForm_UsedChange(std::int16_t Used) { setLook(wirelessItemNode(*this, "Form", page(PageId::ucWForm), 5), Used); }
void frmQuornwork::ucWLookup_UsedChange(std::int16_t Used) {
    setLook(wirelessItemNode(*this, "Lookup", page(PageId::ucWLookup), 3), Used);
}

// Puts the current batch form back to its defaults, then gives its node the unused look and the
// default name with a 1-based number, so index 2 ends in " 3". The page is bound last, so that it
// picks up the reset record.
void frmQuornwork::ucForm_Reset() {
    DesignerState& s = State();
    Page& p = page(PageId::ucForm);
    const std::int16_t* index = p.ItemIndex();
    if (s.IsWireless() || !index || *index < 0 || *index > 9) return;
    const int form = *index;
    // The modified mark is only set, never cleared, so earlier unsaved changes stay recorded.
    if (SXFormInit(s, form)) s.PjtModified = 1;
    if (forms::Node* n = NodeAt(form + 11)) {
        SetNodeLook(*n, false);
        n->setText(platform::codepage::toUtf8(s.DefaultFormName) + " " + std::to_string(form + 1));
    }
    p.BindValue();
}

void frmQuornwork::ucWForm_Reset() {
    DesignerState& s = State();
    Page& p = page(PageId::ucWForm);
    const std::int16_t* index = p.ItemIndex();
    if (!s.IsWireless() || !index || *index < 0 || *index > 4) return;
    const int form = *index;
    // The form's defaults count as a change when any of its bytes differed, and the form is no
    // longer in use, so that the next line chosen on it is reported again.
    const WFormRecord before = s.W.Form[form];
    WFormInit(s, form);
    // The comparison needs the copy taken before WFormInit; resetting a form that already holds
    // its defaults does not mark the project as modified.
    if (std::memcmp(&before, &s.W.Form[form], sizeof before) != 0) s.PjtModified = 1;
    s.FormUsed[std::size_t(form)] = 0;
    if (forms::Node* n = TreeView1.find("Form" + std::to_string(form + 1))) {
        SetNodeLook(*n, false);
        n->setText(platform::codepage::toUtf8(s.DefaultFormName) + " " + std::to_string(form + 1));
    }
    p.BindValue();
}

} // namespace designer
