#pragma once
// Texts on a terminal's screen: a line has cells, and a character takes as many cells as it has
// bytes in the session's code page (a double-byte character two). Boxes that edit such a line
// hold their UTF-8 text to the line's cells here, in every program, so that all count alike.
#include <string>
#include <string_view>

#include "platform/forms/controls.h"

namespace forms::cells {

// The cells `utf8` takes: its bytes in the session's code page (a character the code page lacks
// counts as the one byte that stands in for it).
int width(std::string_view utf8);

// The longest front of whole characters of `utf8` that takes at most `cells`: a double-byte
// character that would cross the limit is left out whole, never split.
std::string front(std::string_view utf8, int cells);

// Holds `box` to `cells`: a text that takes more is cut to its front (which runs the box's
// Change again, nested) and the caret stays where it was, or at the end of what is left. True
// when the box was cut.
bool keepWithin(TextBox& box, int cells);

} // namespace forms::cells
