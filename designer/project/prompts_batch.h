#pragma once
// The batch prompts as the start-up page keeps them: the page's own default texts of both batch
// types in both fonts, the refit of stored prompts to the current widths, the import from another
// batch project file and Reset All. No window here; the start-up page calls these.
#include <filesystem>
#include <string>

#include "designer/project/state.h"

namespace designer {

// Fills every line of the 26 arrays of `area` with the S type's default texts for the project's
// font (`LargeFontPrompts`), language file and BluetoothUse; `Reserved` is never touched. Returns
// the width applied last (the font's line width), the page's PromptWidth.
int LoadSPrompts(const DesignerState& s, SXPromptsArea& area);
// The X type's twin: 16-character lines once under keys without the font word, at LineWidth(1).
int LoadXPrompts(const DesignerState& s, SXPromptsArea& area);
// LoadSPrompts for "Corvane S", LoadXPrompts for every other type.
int LoadBatchPrompts(const DesignerState& s, SXPromptsArea& area);

// Default text of extended setting line `i` (0-4) of the current type in the given font, from the
// language file.
std::string DefaultExtendedLine(const DesignerState& s, int i, bool large);

// Keeps the stored prompts fitted to the current type and font. With a file, imported prompts or
// prompt lines the user stored (PromptsEdited), every 16- and 21-character line and the extended
// setting lines are refitted; otherwise the defaults of the current language and font are loaded.
// `promptWidth` is left at the width applied last. Answers whether a project byte changed.
bool RefitPrompts(DesignerState& s, int& promptWidth);

struct PromptsImport {
    bool ok = false;       // false: the project is unchanged and `error` says why
    bool changed = false;  // a project byte changed
    std::string error;
};
// Copies the prompts area, the extended setting lines and the large-font byte of another batch
// project file, marks the prompts imported and refits them; a file of the other batch type also
// gets this type's port menus. The file is read whole before anything changes.
PromptsImport ImportPrompts(DesignerState& s, const std::filesystem::path& file, int& promptWidth);

// Reset All: with a file, the prompts, extended lines and font of the last open or save; without,
// the project defaults in the small font. Clears the import and edit marks. Answers whether a
// project byte changed.
bool ResetAllPrompts(DesignerState& s);

} // namespace designer
