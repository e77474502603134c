/*
 * Builds a new untitled project in the designer's state by filling the batch or the wireless
 * record with defaults. PjtInit calls SetPjtItems first, because the default routines after it
 * read the tag, the terminal type and the line widths that SetPjtItems settles. The project tree
 * is laid out as a plain list of nodes and handed to the window, if there is one. Calling
 * SetPjtItems alone leaves the forms, menus and lookup tables as they were.
 */
#include "designer/project/construction.h"

#include <string_view>

#include "designer/project/defaults_sx.h"
#include "designer/project/defaults_w.h"
#include "designer/project/prompts_sx.h"
#include "designer/project/prompts_w.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"

namespace designer {

namespace {

std::string_view trimBlanks(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
}

TreeNodeSpec group(const char* key, const char* text) { return {key, text, "R", 2, true, false, false}; }

// Numbers run from 1 in both key and text, while the record arrays count from 0: "Form1" belongs
// to form index 0.
void addItems(std::vector<TreeNodeSpec>& nodes, const char* keyBase, const char* textBase,
              const char* parent, int count, int image) {
    for (int n = 1; n <= count; ++n)
        nodes.push_back({keyBase + std::to_string(n), textBase + std::to_string(n), parent, image,
                         false, false, true});
}

} // namespace

// Each parent is pushed before its children, since a node is added under a parent that must
// already be in the tree. Positions depend on this order: "Form1" is at index 10, so position 11,
// and a node inserted earlier would shift it.
std::vector<TreeNodeSpec> BatchProjectTree() {
    std::vector<TreeNodeSpec> nodes;
    nodes.push_back({"R", "Root", "", 1, true, true, false});
    nodes.push_back(group("St", "Startup"));
    nodes.push_back(group("S", "Settings"));
    nodes.push_back(group("B", "Symbology"));
    nodes.push_back(group("M", "Menu"));
    nodes.push_back(group("L", "Lookup"));
    nodes.push_back(group("F", "Form"));
    nodes.push_back({"Init", "Init", "S", 6, false, false, true});
    nodes.push_back({"Sec", "Security", "S", 6, false, false, true});
    nodes.push_back({"FunKey", "FunKey", "S", 6, false, false, true});
    addItems(nodes, "Form", "Form ", "F", 10, 3);
    addItems(nodes, "Menu", "Menu ", "M", 10, 4);
    addItems(nodes, "Lookup", "Tbl ", "L", 3, 5);
    return nodes;
}

// The wireless record has a single menu, so "M" gets no numbered children here. "Form1" is at
// index 6, so position 7, not 11 as in the batch tree.
std::vector<TreeNodeSpec> WirelessProjectTree() {
    std::vector<TreeNodeSpec> nodes;
    nodes.push_back({"R", "Root", "", 1, true, true, false});
    nodes.push_back(group("St", "Startup"));
    nodes.push_back(group("B", "Symbology"));
    nodes.push_back(group("M", "Menu"));
    nodes.push_back(group("L", "Lookup"));
    nodes.push_back(group("F", "Form"));
    addItems(nodes, "Form", "Form ", "F", 5, 3);
    addItems(nodes, "Lookup", "Tbl ", "L", 3, 5);
    return nodes;
}

void SetPjtItems(DesignerState& s, ProjectWindow* window) {
    if (!s.IsWireless()) {
        if (window) window->ShowTypeConvertItem(true);
        s.SX.Startup.SettingsMark = 50;
        // Blanks around the stored type are ignored here. A batch type that still does not match
        // kTypeR is treated as kTypeS.
        const bool typeR = trimBlanks(s.TerminalType) == kTypeR;
        s.PjtTag = typeR ? "CrvX-1.12" : "CrvS-1.12";
        if (window) {
            const std::string convert = GetIniStr(s.LangFile, "Quornwork", "Menu Type Convert", "Convert to");
            // The caption names the type a conversion would lead to, so a type R project is
            // offered the S name and the other way round.
            const std::string target = typeR ? GetIniStr(s.LangFile, "Quornwork", "Type Corvane_S", "Corvane S")
                                             : GetIniStr(s.LangFile, "Quornwork", "Type Corvane_R", "Corvane R");
            window->SetTypeConvertCaption(platform::codepage::toUtf8(convert + " " + target));
        }
        s.LineWidth = typeR ? std::array<std::int16_t, 2>{20, 15} : std::array<std::int16_t, 2>{16, 12};
        // Storing the constant drops padding and replaces unknown names. SXStartupInit compares
        // with kTypeS exactly and would otherwise take its other branch for them.
        s.TerminalType = typeR ? kTypeR : kTypeS;
        if (window) {
            window->CheckTerminalType(typeR ? TerminalTypeItem::TerminalTypeX : TerminalTypeItem::TerminalTypeS);
            window->BuildProjectTree(BatchProjectTree());
        }
        return;
    }

    // This comparison is exact, without trimming; whatever differs from kTypeSWlan becomes
    // kTypeRWlan below.
    const bool typeSW = s.TerminalType == kTypeSWlan;
    s.PjtTag = typeSW ? "CrwS-1.12" : "CrwX-1.12";
    s.LineWidth = typeSW ? std::array<std::int16_t, 2>{16, 12} : std::array<std::int16_t, 2>{20, 15};
    s.TerminalType = typeSW ? kTypeSWlan : kTypeRWlan;
    if (window) {
        window->CheckTerminalType(typeSW ? TerminalTypeItem::TerminalTypeSW : TerminalTypeItem::TerminalTypeW);
        window->ShowTypeConvertItem(false);
        window->BuildProjectTree(WirelessProjectTree());
    }
}

void PjtInit(DesignerState& s, ProjectWindow* window) {
    s.HasFile = kFalse;
    s.PromptsImported = kFalse;
    s.PromptsEdited = false;
    SetPjtItems(s, window);
    // WFormInit does not clear the used flag of its form, so a wireless project relies on this
    // fill.
    s.FormUsed.fill(0);
    s.MenuUsed.fill(0);
    s.LookupUsed.fill(0);

    const bool wireless = s.IsWireless();
    if (!wireless) {
        s.SX.Tag.fit(s.PjtTag, ByteLen(s.PjtTag));
        SXPromptsInit(s);
        SXStartupInit(s);
        SXWedgeInit(s);
        SXBarcodeInit(s);
        // Forms and menus share one loop because there are ten of both; the lookup tables stop
        // after index 2.
        for (int i = 0; i < kSXForms; ++i) {
            SXFormInit(s, i);
            SXMenuInit(s, i);
            if (i < kSXLookups) SXLookupInit(s, i);
        }
    } else {
        s.W.Tag.fit(s.PjtTag, ByteLen(s.PjtTag));
        WPromptInit(s);
        WBarcodeInit(s);
        WMenuInit(s);
        for (int i = 0; i < kWForms; ++i) {
            WFormInit(s, i);
            if (i < kWLookups) WLookupInit(s, i);
        }
        WOptionInit(s);
    }

    s.PjtName = DefaultProjectName(s);

    if (window) {
        window->BindAppLanguage();
        window->RefreshProjectView();
        window->ShowProjectList(wireless ? 5 : 0);
    }
    // Cleared after the defaults and the window calls, so a change noted while the project was
    // being built does not mark it as modified.
    s.PjtModified = 0;
    s.PjtSaved = 0;
    if (window) {
        window->SetAskOnClose(2);
        s.PjtTree = window->ProjectTree();
    }
}

std::string DefaultProjectName(const DesignerState& s) {
    return platform::codepage::toUtf8(GetIniStr(s.LangFile, "Quornwork", "Default Project Name", "untitled"));
}

} // namespace designer
