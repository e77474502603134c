#pragma once
// The conversion of a batch project between the S and X types, in memory: the widths, the texts
// refitted to the other type's display lines, the port menus read again for the other type and the
// port codes mapped. No window here; frmQuornwork::menuTypeCon_Click runs these steps around its
// save question, progress bar, menus and pages.
#include <cstddef>
#include <cstdint>

#include "designer/project/state.h"

namespace designer {

// Widths of the prompts area after a conversion: `w16` for its 16-character lines, `w21` for its
// 21-character lines and the extended setting lines.
struct PromptWidths {
    int w16;
    int w21;
};
PromptWidths ConversionPromptWidths(bool toX, std::uint8_t largeFontPrompts);

// A prompts-area line refitted to `width` bytes: the whole stored line (NULs included) is cut to
// the width by whole characters, a NUL in what is kept and everything behind it become blanks,
// then the text is padded with blanks to the width and the rest of the line is NUL.
void RefitPromptLine(char* line, std::size_t n, int width);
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
void RewritePortMenus(DesignerState& s);  // the upload and download menus from the language file
void RefitFormPrompts(DesignerState& s);  // the prompts of the forms in use
void RefitMenuTexts(DesignerState& s);    // every menu caption, the items of the menus in use
void ConvertPorts(DesignerState& s);      // UploadPort and DownloadPort

// All of the above on the state alone (what the command does to the record and the globals).
void ConvertBatchProject(DesignerState& s);

} // namespace designer
