// STAND-IN for the project file commands (New, Open, Save, Save As, ConfirmToSave, WriteProject).
// The file commands replace this file as a whole; until then Open, Save and Save As do nothing,
// and the save question never loses a project: Yes, which cannot save yet, keeps it (False).
#include "designer/project/text.h"
#include "designer/shell/quornwork.h"
#include "platform/forms/services.h"

namespace designer {

std::int16_t frmQuornwork::ConfirmToSave() {
    const std::string text = ReplaceLineMarks(GetIniStr(State().LangFile, "Quornwork", "MsgBox Confirm When Close",
                                                        "The project has changed.vbCrLfDo you want to save the changes?"));
    const int answer = forms::MsgBox(text, forms::mb::YesNoCancel | forms::mb::Exclamation, "Loomcraft for Corvane Halverdun");
    if (answer == forms::mb::No) return kTrue;
    return kFalse;
}

void frmQuornwork::NewProject() {
    DesignerState& s = State();
    if (s.PjtModified == 1 && ConfirmToSave() == kFalse) return;
    PjtInit();
    RefreshProjectView();
    s.PjtPath.clear();
}

void frmQuornwork::menuNew_Click() { NewProject(); }
void frmQuornwork::menuOpen_Click() {}
void frmQuornwork::menuSave_Click() {}
void frmQuornwork::menuSaveas_Click() {}

} // namespace designer
