#pragma once
// Default texts of the wireless terminal's own screens, read from the language file (built-in
// English defaults) and fitted to the small-font display line.
#include "designer/project/state.h"

namespace designer {

// The project's own prompts area: the R WLAN texts for "Corvane R WLAN", else the S WLAN texts.
void WPromptInit(DesignerState& s);
// Fills `area` (any area: the project's or a page's copy) with the S WLAN texts, section
// "SWPrompts", at the small-font width of `s`; writes nothing outside `area`.
void SWPromptInit(const DesignerState& s, WPromptsArea& area);
// The same with the R WLAN texts, section "XWPrompts".
void XWPromptInit(const DesignerState& s, WPromptsArea& area);

} // namespace designer
