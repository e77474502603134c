/*
 * Measures and cuts UTF-8 text by its bytes in the session's code page, and reduces a widget's
 * edit to what a box can still take. width is the measure, front cuts by it, and keepWithin and
 * fitInsert both rest on front. editOf splits a changed text into the three pieces that fitInsert
 * takes.
 */
#include "platform/forms/cells.h"

#include <algorithm>
#include <vector>

#include "platform/core/codepage.h"
#include "platform/forms/controls.h"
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
        // Continuation bytes belong to the character before them, so next ends on the start of the
        // following one.
        std::size_t next = at + 1;
        while (next < utf8.size() && forms::utf8::isCont(static_cast<unsigned char>(utf8[next]))) ++next;
        const std::size_t bytes = cp::fromUtf8(utf8.substr(at, next - at)).size();
        // With a limit of 2, a one-byte character followed by a double-byte one stops here, at 1 +
        // 2 > 2, and one cell stays free.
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

Edit editOf(std::string_view old, std::string_view now, int caret) {
    const std::vector<int> o = utf8::decode(old), n = utf8::decode(now);
    const std::size_t c = caret < 0 ? n.size() : std::min(std::size_t(caret), n.size());
    std::size_t p = 0, s = 0;
    while (p < o.size() && p < c && o[p] == n[p]) ++p;
    // Front and tail cannot overlap: p stops at c, and the tail takes only what lies behind c, or
    // behind p without a caret. "abcd" turned into "aXd" with caret 2 gives p = 1, s = 1 and "X"
    // as inserted.
    const std::size_t tail = caret < 0 ? n.size() - p : n.size() - c;
    while (s < o.size() - p && s < tail && o[o.size() - 1 - s] == n[n.size() - 1 - s]) ++s;
    return {utf8::substr(now, 0, int(p)), utf8::substr(now, int(p), int(n.size() - p - s)),
            utf8::substr(now, int(n.size() - s), 1 << 30)};
}

std::optional<std::string> fitInsert(std::string_view before, std::string_view inserted, std::string_view after,
                                     int maxChars, int maxBytes) {
    std::string kept(inserted);
    if (maxChars > 0) {
        const int room = maxChars - utf8::length(before) - utf8::length(after);
        kept = utf8::substr(kept, 0, std::max(room, 0));
    }
    // Works on what the character limit left over, so both limits hold.
    if (maxBytes > 0) {
        const int room = maxBytes - width(before) - width(after);
        kept = front(kept, room);
    }
    if (kept.empty() && !inserted.empty()) return std::nullopt;
    return kept;
}

} // namespace forms::cells
