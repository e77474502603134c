// STAND-IN for the About box; its issue replaces this file as a whole.
#include "designer/shell/quornwork.h"

namespace designer {

void frmQuornwork::menuAbout_Click() { ShowAbout(); }
void frmQuornwork::ShowAbout() {}

} // namespace designer
