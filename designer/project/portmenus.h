#pragma once
// The batch prompts' port menus and the refit of a prompts line: shared by the batch type
// conversion and the prompts import, which both leave a project holding the other type's menus.
#include <cstddef>
#include <cstdint>

#include "designer/project/state.h"

namespace designer {

// Widths of the prompts area for a batch type: `w16` for its 16-character lines, `w21` for its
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

// The upload and download menus of the current batch type, read from the language file in the
// project's font, the port-3 lines following BluetoothUse.
void RewritePortMenus(DesignerState& s);

} // namespace designer
