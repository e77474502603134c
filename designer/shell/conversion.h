#pragma once
// The conversion of a batch project between the S and X types, in memory: the widths, the texts
// refitted to the other type's display lines, the port menus read again for the other type and the
// port codes mapped. No window here; frmQuornwork::menuTypeCon_Click runs these steps around its
// save question, progress bar, menus and pages.
#include <cstddef>
#include <cstdint>

#include "designer/project/portmenus.h"
#include "designer/project/state.h"

namespace designer {

// A form prompt or menu text refitted to `width` bytes: the kept characters stay as they are
// (NULs included) and everything behind them becomes NUL.
void RefitTextLine(char* line, std::size_t n, int width);

// Port method codes in the other type: a method both types offer keeps its name, a method the
// new type lacks becomes Cradle-IR.
std::uint8_t ConvertUploadPort(std::uint8_t code, bool toX);
std::uint8_t ConvertDownloadPort(std::uint8_t code, bool toX);

// The steps, in the order the command runs them. SwitchBatchType answers whether the new type is X.
bool SwitchBatchType(DesignerState& s);   // TerminalType, PjtTag and LineWidth
void RefitPromptsArea(DesignerState& s);  // every prompts line but the port menus, and the extended lines
// RewritePortMenus (designer/project/portmenus.h) comes here: the upload and download menus.
void RefitFormPrompts(DesignerState& s);  // the prompts of the forms in use
void RefitMenuTexts(DesignerState& s);    // every menu caption, the items of the menus in use
void ConvertPorts(DesignerState& s);      // UploadPort and DownloadPort

// All of the above on the state alone (what the command does to the record and the globals).
void ConvertBatchProject(DesignerState& s);

} // namespace designer
