// STAND-IN for the terminal type switch and the batch type conversion. Their issue replaces this
// file as a whole; until then a type switch asks the save question (Cancel keeps everything)
// and builds a new project of the chosen type, and the conversion does nothing.
#include "designer/shell/quornwork.h"

namespace designer {
namespace {
void switchTo(frmQuornwork& w, const char* type) {
    DesignerState& s = State();
    if (s.PjtModified == 1 && w.ConfirmToSave() == kFalse) return;
    s.TerminalType = type;
    w.PjtInit();
    w.ShowToolMenus();
}
} // namespace

void frmQuornwork::TerminalTypeS_Click() { switchTo(*this, kTypeS); }
void frmQuornwork::TerminalTypeX_Click() { switchTo(*this, kTypeR); }
void frmQuornwork::TerminalTypeSW_Click() { switchTo(*this, kTypeSWlan); }
void frmQuornwork::TerminalTypeW_Click() { switchTo(*this, kTypeRWlan); }
void frmQuornwork::menuTypeCon_Click() {}

} // namespace designer
