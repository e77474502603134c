#pragma once
// Building a new, untitled project of the current terminal type in place (PjtInit), and the
// items that follow from the terminal type alone (SetPjtItems). The records are not cleared
// first: bytes that no default routine sets keep what the record held.
//
// The main window's share (menu items, project tree, captions, list) is reached through
// ProjectWindow; a null window leaves those parts out.
#include <string>
#include <vector>

#include "designer/project/state.h"

namespace designer {

// The items of the Terminal Type menu.
enum class TerminalTypeItem { TerminalTypeS, TerminalTypeX, TerminalTypeSW, TerminalTypeW };

// One node of the project tree, added as the last child of `parent` ("" for a root node).
struct TreeNodeSpec {
    std::string key;
    std::string text;
    std::string parent;
    int image = 0;
    bool bold = false;
    bool expanded = false;
    bool grey = false;  // fore colour red, green and blue 128; the others keep the default colour
};

// The batch tree (33 nodes) and the wireless tree (14 nodes), in the order they are added; a
// node's position is its index + 1.
std::vector<TreeNodeSpec> BatchProjectTree();
std::vector<TreeNodeSpec> WirelessProjectTree();

class ProjectWindow {
public:
    virtual ~ProjectWindow() = default;
    // The File menu's conversion item `menuTypeCon`: enabled and visible, or disabled and hidden.
    virtual void ShowTypeConvertItem(bool shown) = 0;
    virtual void SetTypeConvertCaption(const std::string& caption) = 0;
    // Checks one Terminal Type menu item; the other three lose their check mark.
    virtual void CheckTerminalType(TerminalTypeItem item) = 0;
    // Empties the project tree `TreeView1` and adds `nodes` in order.
    virtual void BuildProjectTree(const std::vector<TreeNodeSpec>& nodes) = 0;
    virtual void BindAppLanguage() = 0;
    virtual void RefreshProjectView() = 0;
    // Brings the list `lv1` to the front and fills it with list `listNumber`.
    virtual void ShowProjectList(int listNumber) = 0;
    virtual void SetAskOnClose(int value) = 0;
    virtual forms::TreeView* ProjectTree() = 0;
};

// Normalises `TerminalType` and sets the tag, the line widths, the menu items and the tree.
void SetPjtItems(DesignerState& s, ProjectWindow* window);
// Builds a new untitled project of `TerminalType`.
void PjtInit(DesignerState& s, ProjectWindow* window);
// The name of a new project from the current language file, as text (UTF-8): the language file
// holds it in the code page, the caption, the save dialog and file names take it as typed text.
std::string DefaultProjectName(const DesignerState& s);

} // namespace designer
