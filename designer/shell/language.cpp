// The window's language binding (BindAppLanguage) and the Language menu's switch.
#include <span>
#include <string>

#include "designer/pages/kit.h"
#include "designer/project/text.h"
#include "designer/shell/quornwork.h"
#include "platform/forms/services.h"

namespace designer {
namespace {

// Strips leading and trailing blanks only, not tabs or NULs; a text of blanks alone gives an empty
// view. The result points into the caller's text, so that text must outlive it and stay unchanged
// while the view is in use.
std::string_view TrimBlanks(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
}

// One fixed tree node: key finds the node in TreeView1, section and langKey name its text for
// LangText, and def is the default handed along with them.
struct NodeText {
    const char* key;
    const char* section;
    const char* langKey;
    const char* def;
};

// The keys must match those of the tree's nodes, since a key that finds no node is skipped
// silently and its text would stay in the former language.
const NodeText kBatchGroups[] = {
    {"R", "Quornwork", "TreeView Template", "Application Template"},
    {"St", "Startup", "TreeView Startup", "Startup"},
    {"S", "Settings", "TreeView Settings", "Settings"},
    {"B", "Bar Code", "TreeView Symbology", "Symbology"},
    {"F", "Form", "TreeView Form", "Form"},
    {"M", "Menu", "TreeView Menu", "Menu"},
    {"L", "Lookup Table", "TreeView Lookup Table", "Lookup Table"},
    {"Init", "Settings", "TreeView Settings subitem1", "Initial"},
    {"Sec", "Settings", "TreeView Settings subitem2", "Security"},
    {"FunKey", "Settings", "TreeView Settings subitem3", "Function Key"},
};

// Shares its keys with the batch table but takes several texts from other sections, so "F" is
// looked up under "WForm" here and under "Form" there. It has no rows for the Settings group and
// its subitems.
const NodeText kWirelessGroups[] = {
    {"R", "Quornwork", "TreeView Template", "Application Template"},
    {"St", "XWStartup", "TreeView Startup", "Startup"},
    {"B", "Bar Code", "TreeView Symbology", "Symbology"},
    {"F", "WForm", "TreeView Form", "Form"},
    {"M", "WMenu", "TreeView Menu", "Menu"},
    {"L", "WLookup Table", "TreeView Lookup Table", "Lookup Table"},
};

// Item nodes: "<keyBase>1" to "<keyBase><count>", each the item name, a blank and its number.
struct ItemNodes {
    // Also the start of the node key, apart from the shown name: with keyBase "Lookup" and def
    // "Tbl", node "Lookup2" reads "Tbl 2" when the default applies.
    const char* keyBase;
    int count;
    const char* section;
    const char* langKey;
    const char* def;
};

const ItemNodes kBatchItems[] = {
    {"Form", 10, "Form", "Default Form Name", "Form"},
    {"Menu", 10, "Menu", "Default Menu Name", "Menu"},
    {"Lookup", 3, "Lookup Table", "Default Lookup Table Name", "Tbl"},
};

// Item names come from the same sections as the batch ones, unlike the group captions above. Menu
// has no numbered items here, only its group node "M".
const ItemNodes kWirelessItems[] = {
    {"Form", 5, "Form", "Default Form Name", "Form"},
    {"Lookup", 3, "Lookup Table", "Default Lookup Table Name", "Tbl"},
};

// The order in which the pages read their texts again.
constexpr PageId kBindOrder[] = {
    PageId::ucStartup, PageId::ucInitSettings, PageId::ucXInitSettings, PageId::ucSecurity, PageId::ucFunKey,
    PageId::ucBarcode, PageId::ucForm,         PageId::ucMenu,          PageId::ucLookup,   PageId::ucWStartup,
    PageId::ucWForm,   PageId::ucWMenu,        PageId::ucWLookup,
};

} // namespace

// Sets every caption again from the current language and terminal type, reading the state without
// changing it. It can be run repeatedly, because each text is built from LangText and never from
// the caption already shown.
void frmQuornwork::BindAppLanguage() {
    const DesignerState& s = State();

    // Menu captions. TerminalTypeSW keeps its design caption in every language; the separators
    // and the language items are left alone.
    struct MenuText {
        // A reference to the window's own item, so setting the caption through the table changes
        // the real menu.
        forms::MenuItem& item;
        const char* key;
        const char* def;
    };
    const MenuText menus[] = {
        {menuFile, "Menu File", "&File"},
        {menuNew, "Menu New", "&New"},
        {menuOpen, "Menu Open", "&Open..."},
        {menuSave, "Menu Save", "&Save"},
        {menuSaveas, "Menu Save As", "S&ave As..."},
        {MenuTerminalType, "Menu Terminal Type", "Terminal Type"},
        {TerminalTypeS, "Menu Type Corvane_S", "Corvane S"},
        {TerminalTypeX, "Menu Type Corvane_R", "Corvane R"},
        {TerminalTypeW, "Menu Type Corvane_W", "Corvane R WLAN"},
        {menuExit, "Menu Exit", "&Exit"},
        {mnuLanguage, "Menu Language", "&Language"},
        {menuTools, "Menu Tools", "&Tools"},
        {menuSimulator, "Menu Simulator", "Simulator"},
        {menuCom, "Menu Communication", "Communication"},
        {menuDwPrg, "Menu Download Program", "Download Program"},
        {menuLookup, "Menu Download Lookup table", "Download Lookup table"},
        {menuReceiveData, "Menu ReceiveData", "Receive data"},
        {menuRFDBMan, "Menu DataLoomcraft", "DataLoomcraft"},
        {menuHelp, "Menu Help", "&Help"},
        {menuAbout, "Menu About", "&About Loomcraft..."},
    };
    for (const MenuText& m : menus) m.item.setCaption(LangText("Quornwork", m.key, m.def));

    // The conversion item names the other batch type.
    const std::string other = s.TerminalType == kTypeS ? LangText("Quornwork", "Type Corvane_R", "Corvane R")
                                                       : LangText("Quornwork", "Type Corvane_S", "Corvane S");
    // Type S gives "Convert to Corvane R" with the default texts; any other type, the wireless
    // ones included, names Corvane S.
    menuTypeCon.setCaption(LangText("Quornwork", "Menu Type Convert", "Convert to") + " " + other);

    // Toolbar tooltips of the buttons New, Open and Save.
    const char* const tips[][2] = {{"Toolbar Button1", "New"}, {"Toolbar Button2", "Open"}, {"Toolbar Button3", "Save"}};
    // Buttons are numbered from 1 and the table from 0, so tips[0] goes to button 1. The Count()
    // test keeps a shorter toolbar from being indexed past its end.
    for (int i = 0; i < 3 && i < Toolbar1.Count(); ++i)
        Toolbar1.setButtonToolTip(i + 1, LangText("Quornwork", tips[i][0], tips[i][1]));

    // Tree texts, by node key; a node the tree does not hold is passed over.
    const std::string_view type = TrimBlanks(s.TerminalType);
    // Whatever is neither S nor R takes the wireless tables below.
    const bool batch = type == kTypeS || type == kTypeR;
    auto setText = [this](const std::string& key, const std::string& text) {
        if (forms::Node* node = TreeView1.find(key)) node->setText(text);
    };
    // The two tables differ in length, so they are different array types; the spans give both
    // branches one type to loop over.
    for (const NodeText& n : batch ? std::span<const NodeText>(kBatchGroups) : std::span<const NodeText>(kWirelessGroups))
        setText(n.key, LangText(n.section, n.langKey, n.def));
    for (const ItemNodes& items :
         batch ? std::span<const ItemNodes>(kBatchItems) : std::span<const ItemNodes>(kWirelessItems)) {
        const std::string name = LangText(items.section, items.langKey, items.def);
        for (int n = 1; n <= items.count; ++n) setText(items.keyBase + std::to_string(n), name + " " + std::to_string(n));
    }

    // Every page reads its own texts again, whatever the terminal type.
    for (PageId id : kBindOrder) page(id).BindLanguage();
}

// Makes the chosen language current: the check mark moves first, then the state changes, then the
// texts and the startup pages are refreshed. The progress bar is stepped along the way and hidden
// before the tree click.
void frmQuornwork::mnuSubLanguage_Click(int Index) {
    DesignerState& s = State();
    if (!mnuSubLanguage.exists(Index)) return;
    // Choosing the language already in use ends here, before any check mark or text is touched.
    if (mnuSubLanguage[Index].Caption() == s.LangName) return;

    pb1.setVisible(true);
    pb1.SetFocus();
    pb1.setValue(pb1.Min());
    // Items below Index are cleared here and those above it further down, which leaves exactly one
    // checked. Index numbers may have gaps, hence the exists() test.
    for (int i = 0; i < Index; ++i)
        if (mnuSubLanguage.exists(i)) mnuSubLanguage[i].setChecked(false);
    pb1.setValue(1);
    mnuSubLanguage[Index].setChecked(true);
    pb1.setValue(2);
    for (int i = Index + 1; i < mnuSubLanguage.Count(); ++i)
        if (mnuSubLanguage.exists(i)) mnuSubLanguage[i].setChecked(false);
    pb1.setValue(3);

    // The name must be set before the path, which is built from it, and both before
    // BindAppLanguage fetches the texts again.
    s.LangName = mnuSubLanguage[Index].Caption();
    s.LangFile = LanguageFilePath(folders().programDir, s.LangName).string();
    pb1.setValue(4);

    BindAppLanguage();
    pb1.setValue(5);
    // Both startup pages bind their values again after their texts, whichever terminal type is
    // current.
    page(PageId::ucStartup).BindValue();
    page(PageId::ucWStartup).BindValue();
    pb1.setValue(pb1.Max());
    pb1.setVisible(false);

    // Runs the node click handler for the node still selected, as if the user had clicked it
    // again, now that the new texts are in place.
    TreeView1_NodeClick(TreeView1.SelectedItem());
}

} // namespace designer
