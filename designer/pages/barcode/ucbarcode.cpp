/*
 * Keeps the reader time-out and read redundancy in step with the byte block of the project's
 * family, and lets a tree decide which symbology page or member list lies in front. Binding fills
 * the controls, binds the pages and ends by showing the root; uc12of5 is bound later, when a
 * variant is shown. Tree clicks and opened list items both end in ShowNode, which raises one
 * control, moves it behind the tree in the tab order and takes the caption from the selected node.
 * Handlers write straight into the state and set PjtModified on a real change.
 */
#include "designer/pages/barcode/ucbarcode.h"

#include <algorithm>
#include <memory>

#include "platform/forms/numberbox.h"
#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/state.h"
#include "platform/forms/utf8.h"
#include "platform/forms/vb.h"

namespace designer {

namespace {

constexpr const char* kSection = "Bar Code";

// The row order is fixed in two ways. A parent has to come before its children, because the
// constructor adds the rows in sequence. Row i becomes node i + 1, and the member tables,
// lv1_DblClick and Bind_Language all count on that number.
struct NodeRow {
    const char* key;
    const char* parent;
    const char* textKey;
    const char* text;
};
// By index: node 1 is the root.
constexpr NodeRow kNodes[] = {
    {"R", nullptr, "TreeView Code Types", "Code Types"},
    {"I25", "R", "TreeView Code Item1", "I2of5"},
    {"Ind25", "I25", "TreeView Code Item2", "Industrial 25"},
    {"Int25", "I25", "TreeView Code Item3", "Interleave 25"},
    {"Mat25", "I25", "TreeView Code Item4", "Matrix 25"},
    {"Coda", "R", "TreeView Code Item5", "Codabar / Negative"},
    {"Code", "R", "TreeView Code Item6", "Code 39/93/128"},
    {"EAN", "R", "TreeView Code Item7", "EAN"},
    {"MSI", "R", "TreeView Code Item8", "MSI"},
    {"Pharma", "R", "TreeView Code Item9", "Italian/French Pharmacode"},
    {"PTele", "R", "TreeView Code Item10", "Plessey/Telepen"},
    {"RSS", "R", "TreeView Code Item11", "RSS"},
    {"UPCE", "R", "TreeView Code Item12", "UPCE"},
    {"UPCA", "R", "TreeView Code Item13", "UPCA"},
};

// Default captions by stored value: the index is both the button number and the value of byte 68.
const char* const kRedundancy[] = {"None", "Once", "Twice", "Three times"};

// The member lists: key and tree node of each position.
struct Member {
    const char* key;
    // One-based tree index, so the node of kNodes[i] is i + 1.
    int node;
};
// The positions must agree with the arithmetic in lv1_DblClick: the first item opens node 2 and
// item p from the second on opens node p + 4. A new group therefore needs changes in kNodes, here
// and there.
constexpr Member kGroups[] = {{"I25", 2},     {"Coda", 6},   {"Code", 7}, {"EAN", 8},   {"MSI", 9},
                              {"Pharma", 10}, {"PTele", 11}, {"RSS", 12}, {"UPCE", 13}, {"UPCA", 14}};
constexpr Member kVariants[] = {{"Ind25", 3}, {"Int25", 4}, {"Mat25", 5}};

} // namespace

// Puts a page into the frame `Barcode` on the same rectangle as lv1. The controls cover one
// another, and the z-order decides which one is seen.
template <class P> P& ucBarcode::host(const char* name) {
    return place(std::make_unique<P>(), name, kStackRect, &Barcode);
}

// The page members are references, so they have to be bound in the initializer list. The frame
// that host() uses exists by then, because it is declared before them.
ucBarcode::ucBarcode()
    : I2of5Page(host<uc12of5>("uc12of5")),
      CodabarPage(host<ucCodabar>("ucCodabar")),
      CodePage(host<ucCode>("ucCode")),
      EANPage(host<ucEAN>("ucEAN")),
      WEANPage(host<ucWEAN>("ucWEAN")),
      MSIPage(host<ucMSI>("ucMSI")),
      PharmacodePage(host<ucPharmacode>("ucPharmacode")),
      PlesseyTelepenPage(host<ucPlesseyTelepen>("ucPlesseyTelepen")),
      RSSPage(host<ucRSS>("ucRSS")),
      UPCEPage(host<ucUPCE>("ucUPCE")),
      UPCAPage(host<ucUPCA>("ucUPCA")) {
    setGeometry({0, 0, 8895, 6735});

    // Design texts and values, before any binding.
    fra.setCaption("Bar Code");
    lblTimeOut.setCaption("Time out:");
    lblseconds.setCaption("seconds");
    fraReadRedundancy.setCaption("Read redundancy");
    for (int i = 0; i < 4; ++i) opRead(i).setCaption(kRedundancy[i]);
    opRead(0).setValue(true);
    Barcode.setCaption("Barcode Parameter");
    // Three characters are enough for 255 but also admit 256 to 999, which txtTime_Change caps.
    txtTime.setMaxLength(3);
    txtTime.setText("3");
    udTime.setMin(1);
    udTime.setMax(255);
    udTime.setIncrement(1);
    udTime.setWrap(false);
    udTime.setValue(3);
    udTime.setTabStop(false);
    lv1.setTabStop(false); // until the list is first shown
    // Raised directly and not through BringToFront, so ShownPage stays null until the first
    // ShowNode.
    lv1.ZOrder(0);

    // Tab order: the time-out, the tree, then whatever is in front (ShowNode).
    txtTime.setTabIndex(0);
    tvBarcode.setTabIndex(1);

    for (const NodeRow& n : kNodes) {
        if (n.parent) tvBarcode.Add(n.parent, forms::TreeView::Child, n.key, n.text);
        else tvBarcode.AddRoot(n.key, n.text);
    }
    tvBarcode.Nodes(1).setExpanded(true);

    // The handlers are attached after the design values are set, so setting them above cannot
    // store a byte or mark the project modified.
    tvBarcode.NodeClick = [this](forms::Node& n) { tvBarcode_NodeClick(n); };
    lv1.DblClick = [this] { lv1_DblClick(); };
    lv1.KeyPress = [this](int& k) { lv1_KeyPress(k); };
    lv1.LostFocus = [] { TabToProjectTree(); };
    txtTime.KeyPress = [](int& k) { DigitsOnlyKeyPress(k); };
    // Selects the whole text on entry, so that the first digit typed replaces the old value.
    txtTime.GotFocus = [this] {
        txtTime.setSelStart(0);
        txtTime.setSelLength(forms::utf8::length(txtTime.Text()));
    };
    txtTime.Change = [this] { txtTime_Change(); };
    // Counterpart of the early return in txtTime_Change: a box may be empty while it is being
    // typed in, and it settles on 1 when it is left.
    forms::SettleWhenLeftEmpty(txtTime);
    udTime.Change = [this] { udTime_Change(); };
    opRead.on(&forms::Control::Click, [this](int i) { opRead_Click(i); });
}

// Returns a reference into the project state, so assigning to it edits the project at once. The
// family is looked up on each call; a reference kept across a change of terminal type would still
// point to the old block.
std::uint8_t& ucBarcode::Option(int offset) {
    DesignerState& s = State();
    return s.IsWireless() ? s.WBarcode[std::size_t(offset)] : s.SXBarcode[std::size_t(offset)];
}

// ---- language --------------------------------------------------------------------------------

void ucBarcode::Bind_Language() {
    // The frame's caption comes from the section "Symbology", unlike the texts below.
    fra.setCaption(LangText("Symbology", "Frame Symbology", "Symbology"));
    lblTimeOut.setCaption(LangText(kSection, "Label Time Out", "Time out:"));
    lblseconds.setCaption(LangText(kSection, "Label Seconds", "seconds"));
    fraReadRedundancy.setCaption(LangText(kSection, "Frame Read Redundancy", "Read redundancy"));
    for (int i = 0; i < 4; ++i)
        opRead(i).setCaption(LangText(kSection, "OptionButton Read Redundancy" + std::to_string(i), kRedundancy[i]));
    for (int i = 0; i < int(std::size(kNodes)); ++i)
        tvBarcode.Nodes(i + 1).setText(LangText(kSection, kNodes[i].textKey, kNodes[i].text));
    // The member list, the frame's caption and the page in front keep their texts until the next
    // node is shown.
    I2of5Page.BindLanguage();
    CodabarPage.BindLanguage();
    CodePage.BindLanguage();
    EANPage.BindLanguage();
    WEANPage.BindLanguage();
    MSIPage.BindLanguage();
    PharmacodePage.BindLanguage();
    PlesseyTelepenPage.BindLanguage();
    RSSPage.BindLanguage();
    UPCEPage.BindLanguage();
    UPCAPage.BindLanguage();
}

// ---- binding ---------------------------------------------------------------------------------

void ucBarcode::BindValue() {
    // A time-out below 1 (a damaged or imported file can hold 0) is shown as 1 but not stored:
    // binding never marks the project modified; the user's next edit stores.
    const int timeOut = std::max<int>(Option(kTimeOutByte), 1);
    // Holds off both change handlers. Without it a stored 0, shown as 1, would be taken for an
    // edit: the handler would find 1 different from 0, store it and set PjtModified.
    binding_ = true;
    txtTime.setText(std::to_string(timeOut));
    udTime.setValue(timeOut);
    binding_ = false;

    std::uint8_t& redundancy = Option(kRedundancyByte);
    // Has to come before the button is chosen, since there are buttons 0 to 3 only. The variable
    // is a reference, so a 5 becomes 3 in the block itself.
    if (redundancy > 3) redundancy = 3; // not an edit: no modified flag
    opRead(redundancy).setValue(true);

    // Both EAN pages whatever the family; uc12of5 is bound when one of its nodes is shown.
    CodabarPage.BindValue();
    CodePage.BindValue();
    EANPage.BindValue();
    WEANPage.BindValue();
    MSIPage.BindValue();
    PharmacodePage.BindValue();
    PlesseyTelepenPage.BindValue();
    RSSPage.BindValue();
    UPCEPage.BindValue();
    UPCAPage.BindValue();

    forms::Node& root = tvBarcode.Nodes(1);
    // Selected before ShowNode, which takes the frame's caption from the selected node.
    tvBarcode.setSelectedItem(&root);
    ShowNode(root);
}

bool ucBarcode::CommitOpenEdit() {
    // The cast gives null when the list is in front or nothing has been shown yet, and then there
    // is nothing to commit.
    if (auto* p = dynamic_cast<SymbologyPage*>(ShownPage)) p->CommitOpenEdit();
    return true;
}

// ---- the tree and the member list ------------------------------------------------------------

void ucBarcode::tvBarcode_NodeClick(forms::Node& Node) { ShowNode(Node); }

// Goes through one place so that ShownPage matches the z-order; CommitOpenEdit and the tab order
// depend on it.
void ucBarcode::BringToFront(forms::Control& c) {
    c.ZOrder(0);
    ShownPage = &c;
}

// Does not select the node itself. Callers make sure it is the selected one, as the caption comes
// from the selection and not from the argument.
void ucBarcode::ShowNode(forms::Node& node) {
    const std::string& key = node.Key();
    auto showList = [this](int group) {
        FillGroupList(group);
        BringToFront(lv1);
        lv1.setTabStop(true);
    };
    auto showVariant = [this](std::int16_t variant) {
        BringToFront(I2of5Page);
        // The index must be set before BindValue, because it decides which variant's bytes the
        // shared page reads.
        I2of5Page.I2of5_Index = variant;
        I2of5Page.BindValue();
    };
    if (key == "R") showList(0);
    else if (key == "I25") showList(1);
    else if (key == "Ind25") showVariant(1);
    else if (key == "Int25") showVariant(2);
    else if (key == "Mat25") showVariant(3);
    else if (key == "EAN") BringToFront(State().IsWireless() ? static_cast<forms::Control&>(WEANPage) : EANPage);
    else if (key == "Coda") BringToFront(CodabarPage);
    else if (key == "Code") BringToFront(CodePage);
    else if (key == "MSI") BringToFront(MSIPage);
    else if (key == "Pharma") BringToFront(PharmacodePage);
    else if (key == "PTele") BringToFront(PlesseyTelepenPage);
    else if (key == "RSS") BringToFront(RSSPage);
    else if (key == "UPCE") BringToFront(UPCEPage);
    else if (key == "UPCA") BringToFront(UPCAPage);

    // The tree has index 1 at the start, so the control in front gets 2 and follows it on Tab.
    if (ShownPage) ShownPage->setTabIndex(tvBarcode.TabIndex() + 1);
    const forms::Node* selected = tvBarcode.SelectedItem();
    Barcode.setCaption(selected ? selected->Text() : std::string());
}

// Rebuilds the list from the tree's current texts. That is how a new language reaches the list,
// and how a retyped variant label is undone.
void ucBarcode::FillGroupList(int group) {
    lv1.Clear();
    lv1.setIcons(Host() ? Host()->ilListView() : nullptr); // a page built alone shows none
    const int picture = group == 0 ? kGroupPicture : kVariantPicture;
    auto add = [&](const Member* members, int count) {
        for (int p = 0; p < count; ++p) {
            // List positions count from 1, while the member table counts from 0.
            forms::ListItem& item = lv1.Add(p + 1, members[p].key, tvBarcode.Nodes(members[p].node).Text(), picture);
            item.setForeColor(forms::RGB(0, 0, 0));
        }
    };
    if (group == 0) add(kGroups, int(std::size(kGroups)));
    else add(kVariants, int(std::size(kVariants)));
    lv1.setLabelEdit(group == 0 ? forms::ListView::Manual : forms::ListView::Automatic);
}

void ucBarcode::lv1_DblClick() {
    const forms::ListItem* item = lv1.SelectedItem();
    if (!item) return; // nothing to open
    // Read before ShowNode can run: showing a list clears lv1, and the item is not to be used
    // after that.
    const int p = item->Index();
    const forms::Node* selected = tvBarcode.SelectedItem();
    int target = 0;
    // Nodes 3 to 5 are the 2-of-5 variants, hence the jump: position 1 opens node 2, position 2
    // opens node 6 and position 10 opens node 14. In the 2-of-5 list positions 1 to 3 open nodes 3
    // to 5.
    if (selected == &tvBarcode.Nodes(1)) target = p == 1 ? 2 : (p <= 10 ? p + 4 : 0);
    else if (selected == &tvBarcode.Nodes(2)) target = p <= 3 ? p + 2 : 0;
    // A target of 0 leaves the selection as it is, and the node already selected is shown again.
    if (target > 0) tvBarcode.setSelectedItem(&tvBarcode.Nodes(target));
    if (forms::Node* now = tvBarcode.SelectedItem()) ShowNode(*now);
}

void ucBarcode::lv1_KeyPress(int& KeyAscii) {
    if (KeyAscii == forms::key::Return) lv1_DblClick();
}

// ---- time-out and read redundancy ------------------------------------------------------------

void ucBarcode::txtTime_Change() {
    if (binding_ || forms::TypingIntoEmpty(txtTime)) return; // the next digit is the value
    // Reads the number at the start of the text, so a pasted "12x" counts as 12 and keeps its
    // text.
    const double value = forms::Val(txtTime.Text());
    if (value < 1) {
        txtTime.setText("1"); // the nested run stores it
        return;
    }
    if (value > 255) {
        // This runs the handler again, and the nested run stores 255. The outer run then only puts
        // the caret behind the three digits.
        txtTime.setText("255");
        txtTime.setSelStart(3);
        return;
    }
    // The value lies between 1 and 255 here, so it fits a byte. Halves round to the even number:
    // 2.5 gives 2, 3.5 gives 4.
    const std::uint8_t n = forms::CByte(value);
    std::uint8_t& b = Option(kTimeOutByte);
    if (n == b) return;
    // Stored before the up-down is set. udTime_Change then finds its value equal to the byte and
    // returns, so the two handlers do not call each other in circles.
    b = n;
    udTime.setValue(n);
    State().PjtModified = 1;
}

void ucBarcode::udTime_Change() {
    if (binding_) return;
    std::uint8_t& b = Option(kTimeOutByte);
    const int value = udTime.Value();
    // Ends the nested run started by txtTime_Change, which has already stored this value.
    if (value == b) return;
    // The up-down's limits of 1 and 255 keep the value within a byte. As in txtTime_Change, the
    // byte goes first, so that the text change below finds nothing left to store.
    b = static_cast<std::uint8_t>(value);
    txtTime.setText(std::to_string(value));
    State().PjtModified = 1;
}

void ucBarcode::opRead_Click(int Index) { StoreByte(Option(kRedundancyByte), Index); }

CORVANE_REGISTER_PAGE(PageId::ucBarcode, ucBarcode)

} // namespace designer
