#pragma once
// Default texts of the batch terminal's own screens: every line of the prompts area read from the
// language file (built-in English defaults) and fitted to the display line.
#include "designer/project/state.h"

namespace designer {

// Rewrites every line of the batch record's prompts area, and its reserved string, for the
// current terminal type ("Corvane S" takes the S texts, any other type the X texts). Writes
// nothing else.
void SXPromptsInit(DesignerState& s);

} // namespace designer
