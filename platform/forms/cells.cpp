#include "platform/forms/cells.h"

#include <algorithm>

#include "platform/core/codepage.h"
#include "platform/forms/utf8.h"

namespace forms::cells {

namespace cp = platform::codepage;

int width(std::string_view utf8) { return static_cast<int>(cp::fromUtf8(utf8).size()); }

std::string front(std::string_view utf8, int cells) {
    const std::size_t limit = static_cast<std::size_t>(std::max(cells, 0));
    if (cp::fromUtf8(utf8).size() <= limit) return std::string(utf8);
    // Character by character: each one's bytes in the code page, until the next would not fit.
    std::size_t used = 0, at = 0;
    while (at < utf8.size()) {
        std::size_t next = at + 1;
        while (next < utf8.size() && forms::utf8::isCont(static_cast<unsigned char>(utf8[next]))) ++next;
        const std::size_t bytes = cp::fromUtf8(utf8.substr(at, next - at)).size();
        if (used + bytes > limit) break;
        used += bytes;
        at = next;
    }
    return std::string(utf8.substr(0, at));
}

bool keepWithin(TextBox& box, int cells) {
    const std::string text = box.Text();
    const std::string kept = front(text, cells);
    if (kept == text) return false;
    const int caret = box.SelStart();
    box.setText(kept);
    box.setSelStart(std::min(caret, forms::utf8::length(kept)));
    return true;
}

} // namespace forms::cells
