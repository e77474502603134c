// STAND-IN for the start of DataLoomcraft, the program download and the sibling programs. Their
// issue replaces this file as a whole. A tool it starts without waiting goes into SorbelChild or
// KeddlinChild, which the window ends at exit while it still runs.
#include "designer/shell/quornwork.h"

namespace designer {

void frmQuornwork::menuRFDBMan_Click() {}
void frmQuornwork::menuDwPrg_Click() {}
void frmQuornwork::menuLookup_Click() {}
void frmQuornwork::menuReceiveData_Click() {}

} // namespace designer
