#pragma once
// Texts on a terminal's screen: a line has cells, and a character takes as many cells as it has
// bytes in the session's code page (a double-byte character two). Boxes that edit such a line, or
// a text field of a record, hold their UTF-8 text to its cells here (TextBox::setMaxBytes), in
// every program, so that all count alike.
#include <optional>
#include <string>
#include <string_view>

namespace forms {
class TextBox;
}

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

// What a widget's edit of `old` into `now` put in: `inserted` between the `before` and `after`
// it kept of the old text. `caret` (characters of `now`; -1 where the widget does not say) ends
// what was put in.
struct Edit {
    std::string before, inserted, after;
};
Edit editOf(std::string_view old, std::string_view now, int caret);

// A user's edit under a box's limits: `inserted` goes between `before` and `after`, and the text
// may hold at most `maxChars` characters and `maxBytes` cells (0: no limit). The answer is the
// front of whole characters of `inserted` that fits, or nothing when `inserted` brought something
// and none of it fits (the edit is refused). A text that is over a limit already (set by code)
// only takes edits that bring nothing.
std::optional<std::string> fitInsert(std::string_view before, std::string_view inserted, std::string_view after,
                                     int maxChars, int maxBytes);

} // namespace forms::cells
