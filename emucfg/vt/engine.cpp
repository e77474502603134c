/*
 * Turns the host's bytes into the contents of an emulated VT screen. feed() writes plain text
 * straight to the cells and gives the rest to VtCsiDispatch(), a state machine that takes one byte
 * at a time and keeps its state between calls, so a sequence may be split over blocks. Finished
 * sequences change s_, whose arrays for characters, reverse, line drawing and halves have to stay
 * in step. A cursor column equal to kColumns means that the row is full and the next character
 * wraps first. Changes are announced through the notice calls, and answers to the host leave
 * through reply.
 */
#include "emucfg/vt/engine.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/core/codepage.h"

namespace emucfg::vt {

namespace {

constexpr std::uint8_t kBel = 0x07, kEsc = 0x1B, kCan = 0x18, kSub = 0x1A;

// A parameter text split at ";": each number saturates at 9,999; -1 stands for an empty one.
// On the stack, as one is read for every control sequence.
struct Params {
    bool isPrivate = false;   // "?" first
    bool foreign = false;     // another private marker or an intermediate byte: not ours
    // A text of the parameter buffer's length holds at most one more value than it has bytes.
    std::array<int, 257> buffer;   // only the first `size` are set
    std::size_t size = 0;

    // For example, "?7;25" gives isPrivate with 7 and 25, and "5;;7" gives 5, -1 and 7. Bytes of
    // no known kind are passed over.
    explicit Params(std::span<const std::uint8_t> text) {
        std::size_t i = 0;
        if (!text.empty() && text[0] == '?') {
            isPrivate = true;
            i = 1;
        } else if (!text.empty() && text[0] >= '<' && text[0] <= '>') {
            foreign = true;
        }
        int current = -1;
        for (; i < text.size(); ++i) {
            const std::uint8_t c = text[i];
            if (c >= '0' && c <= '9') {
                // Held at 9,999 after every digit, so the largest value before the cut is 99,999
                // and the int cannot overflow.
                current = std::min(9999, (current < 0 ? 0 : current) * 10 + (c - '0'));
            } else if (c == ';') {
                push(current);
                current = -1;
            } else if (c >= 0x20 && c <= 0x2F) {
                foreign = true;
            }
        }
        // Runs for an empty text too, so there is at least one value: first(), count() and
        // values().back() rely on it.
        push(current);
    }
    void push(int value) {
        if (size < buffer.size()) buffer[size++] = value;
    }
    std::span<const int> values() const { return {buffer.data(), size}; }
    // The first parameter, `empty` when missing.
    int first(int empty) const { return buffer[0] < 0 ? empty : buffer[0]; }
    // A count: missing or 0 means 1.
    int count() const { return buffer[0] <= 0 ? 1 : buffer[0]; }
    int at(std::size_t i, int empty) const { return i < size && buffer[i] >= 0 ? buffer[i] : empty; }
};

// Translates a letter sent while line drawing is selected. Characters without a case stay as they
// are, and o to s fall back to ASCII strokes. The codes above 0x7F may also arrive as text, which
// is why each cell keeps a line-drawing flag besides its character.
std::uint8_t drawingCharacter(std::uint8_t c) {
    switch (c) {
    case 'j': return 0xD9;
    case 'k': return 0xBF;
    case 'l': return 0xDA;
    case 'm': return 0xC0;
    case 'n': return 0xC5;
    case 't': return 0xC3;
    case 'u': return 0xB4;
    case 'v': return 0xC1;
    case 'w': return 0xC2;
    case 'x': return 0xB3;
    case 'o': case 'p': case 'q': return '-';
    case 'r': case 's': return '_';
    default: return c;
    }
}

} // namespace

// Looks up all 256 byte values once, so that the parser needs only a table read per byte. The
// screen and a half-read sequence are left as they are.
void VtEngine::setCodePage(std::string_view codePage) {
    if (codePage == codePage_) return;
    codePage_ = codePage;
    doubleByte_ = false;
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<unsigned char>(b);
        // Two flags rather than one kind, since in a code page such as cp932 the same byte can be
        // a lead and a trail; its place in the stream decides.
        byteKind_[u] = static_cast<std::uint8_t>((platform::codepage::isLeadByte(u, codePage) ? kLeadByte : 0) |
                                                 (platform::codepage::isTrailByte(u, codePage) ? kTrailByte : 0));
        if (byteKind_[u] & kLeadByte) doubleByte_ = true;
    }
}

void VtEngine::ResetSessionState() {
    s_ = VtScreen{};
    // Kept: tab stops are per row, at columns 7, 15, ..., 79 of every row.
    for (int r = 0; r < kRows; ++r)
        for (int c = 7; c < kColumns; c += 8) s_.tabStops[at(r, c)] = true;
    saved_ = Saved{};
    state_ = Parser::Text;
    // Can be cleared because the screen with its pairs was replaced above.
    pairs_ = false;
    echoLead_ = 0;
    stringLength_ = 0;
    params_.fill(0);
    paramIndex_ = 0;
    screenNotice();
    cursorNotice();
}

// Margins are rows counted from 0, while the region is stored counted from 1 with 0 for none: a
// region of 5 to 20 gives margins 4 and 19. Absolute addressing sets the region aside and the
// whole screen is used.
int VtEngine::topMargin() const { return s_.absoluteAddressing || s_.regionTop == 0 ? 0 : s_.regionTop - 1; }
int VtEngine::bottomMargin() const {
    return s_.absoluteAddressing || s_.regionBottom == 0 ? kRows - 1 : s_.regionBottom - 1;
}

void VtEngine::moveCells(std::size_t to, std::size_t from, std::size_t count) {
    std::memmove(s_.characters.data() + to, s_.characters.data() + from, count * sizeof(s_.characters[0]));
    std::memmove(s_.reverse.data() + to, s_.reverse.data() + from, count * sizeof(s_.reverse[0]));
    std::memmove(s_.lineDrawn.data() + to, s_.lineDrawn.data() + from, count * sizeof(s_.lineDrawn[0]));
    if (pairs_) [[unlikely]]
        std::memmove(s_.halves.data() + to, s_.halves.data() + from, count * sizeof(s_.halves[0]));
}

void VtEngine::send(std::span<const std::uint8_t> bytes) {
    if (reply) reply(bytes);
}
void VtEngine::send(const char* text) {
    send(std::span(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)));
}

void VtEngine::feed(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* const end = p + bytes.size();
    while (p != end) {
        const std::uint8_t b = *p++;
        // Text, most of what arrives, goes straight to the screen: in a double-byte session also a
        // pair whose two bytes are at hand, and a byte above ASCII that leads nothing (as in
        // VtCsiDispatch: 0x9B and 0xFF take its way).
        if (state_ == Parser::Text && b >= 0x20 && b < 0x7F) {
            writeCharacter(b);
            continue;
        }
        if (doubleByte_ && state_ == Parser::Text && b >= 0x80) {
            if (byteKind_[b] & kLeadByte) {
                // A lead byte that ends the block, or that no trail byte follows, goes to
                // VtCsiDispatch(), which can hold it until the next call.
                if (p != end && (byteKind_[*p] & kTrailByte)) {
                    writePair(b, *p++);
                    continue;
                }
            } else if (b != 0x9B && b != 0xFF) {
                writeCharacter(b);
                continue;
            }
        }
        VtCsiDispatch(b);
    }
}

// Handles a byte in three steps: a waiting lead byte or control string first, then control
// characters, then the parser state. The test below needs String, StringEscape and Lead to be the
// last states of Parser.
void VtEngine::VtCsiDispatch(std::uint8_t b) {
    // One test keeps the rare states off the way of the others.
    if (state_ >= Parser::String) [[unlikely]] {
        if (state_ == Parser::Lead) {
            state_ = Parser::Text;
            if (byteKind_[b] & kTrailByte) {
                writePair(lead_, b);
                return;
            }
            // The waiting byte led nothing. It is settled first, and then b is read below in the
            // state that leaves: after 0x9B, a '5' becomes the first parameter of a control
            // sequence.
            leadAlone();
        } else if (b != 0x7F && b != 0xFF && controlStringByte(b)) {
            // Used up by the string. When controlStringByte() returns false, b is read on below as
            // if it stood outside the string.
            return;
        }
    }
    if (b == 0x7F || b == 0xFF) return;
    if (b < 0x20) {
        // Controls act at once, also in the middle of a sequence, which then goes on: in ESC [ 5
        // CR C the cursor returns to column 0 and then moves to 5. Only ESC, CAN and SUB end the
        // sequence.
        controlCharacter(b);
        return;
    }
    switch (state_) {
    case Parser::Text:
        // Kept: 8-bit bytes are written as characters, and 0x9B opens a control sequence, unless
        // it leads a double-byte character of the session's code page.
        if (b >= 0x80 && (byteKind_[b] & kLeadByte)) {
            state_ = Parser::Lead;
            lead_ = b;
        } else if (b == 0x9B) {
            state_ = Parser::ControlSequence;
            paramIndex_ = 0;
        } else {
            writeCharacter(b);
        }
        return;
    case Parser::Escape:
        if (b == '[') {
            state_ = Parser::ControlSequence;
            paramIndex_ = 0;
        } else if (b >= 0x20 && b <= 0x2F) {
            // Kept as the first byte, so that intermediateEnd() finds it in params_[0]; a further
            // intermediate makes the text too long and the sequence is ignored.
            params_[0] = b;
            paramIndex_ = 1;
            state_ = Parser::Intermediate;
        } else if ((b >= 0x30 && b <= 0x3F) || (b >= 0x60 && b <= 0x7E)) {
            state_ = Parser::Text;
            escapeFinal(b);
        } else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
            // OSC, DCS, APC, PM, SOS: a string for the terminal, never for the screen.
            state_ = Parser::String;
            stringEndsAtBel_ = b == ']';
            stringLength_ = 0;
        } else if (b >= 0x40 && b <= 0x5F) {
            state_ = Parser::Text;
            // The two-byte form of a C1 control: ESC D, 0x44, becomes 0x84. The letters that open
            // sequences and strings were taken by the branches above.
            c1Control(static_cast<std::uint8_t>(b + 0x40));
        } else if ((b >= 0x80 && b <= 0x9F) || (b >= 0xA1 && b <= 0xFE)) {
            state_ = Parser::Text;
            // A high byte after ESC loses its top bit: 0xC1 writes 'A', and 0x8D acts as a
            // carriage return.
            const std::uint8_t low = b & 0x7F;
            if (low < 0x20) controlCharacter(low);
            else writeCharacter(low);
        }
        return;
    case Parser::ControlSequence:
        if (b >= 0x40 && b <= 0x7E) {
            state_ = Parser::Text;
            controlSequence(b);
        } else {
            params_[paramIndex_++] = b;
        }
        return;
    case Parser::Intermediate:
        // The character-set designations end at their final, whether it is a digit ("ESC ( 0") or
        // a letter ("ESC ( B"), as on a VT100.
        if (b >= 0x30 && b <= 0x7E) {
            state_ = Parser::Text;
            intermediateEnd(b);
        } else {
            params_[paramIndex_++] = b;
        }
        return;
    case Parser::String:
    case Parser::StringEscape:
        return;   // read by controlStringByte
    case Parser::Lead:
        return;   // read above
    }
}

// Called with the state already back at Text. A lone 0x9B opens a control sequence, as it does in
// single-byte sessions; any other lead byte is written as a character.
void VtEngine::leadAlone() {
    if (lead_ == 0x9B) {
        state_ = Parser::ControlSequence;
        paramIndex_ = 0;
    } else {
        writeCharacter(lead_);
    }
}

// Returns true when the string has used up the byte, and false when the caller must go on with it.
bool VtEngine::controlStringByte(std::uint8_t b) {
    if (state_ == Parser::StringEscape) {
        if (b == '\\') {   // ST
            state_ = Parser::Text;
            return true;
        }
        // Any other escape ends the string and begins itself.
        state_ = Parser::Escape;
        paramIndex_ = 0;
        return false;
    }
    if (b == kEsc) {
        state_ = Parser::StringEscape;
        return true;
    }
    if (b == kCan || b == kSub) return false;   // the control cancels the string
    if (b == kBel && stringEndsAtBel_) {
        state_ = Parser::Text;
        return true;
    }
    // Keeps an unterminated string from swallowing the rest of the session: at the limit this
    // byte, and what follows, is read as text again.
    if (stringLength_ >= kMaxControlString) {
        state_ = Parser::Text;
        return false;
    }
    // Other controls and every other byte belong to the string.
    ++stringLength_;
    return true;
}

int VtEngine::controlCharacter(std::uint8_t b) {
    int result = 0;
    switch (b) {
    case 5: send(kAnswerback); break;
    case 7:
        if (observer_) observer_->bell();
        break;
    case 8:
        // With a wrap pending the cursor counts as standing on the last column, so one step back
        // goes to kColumns - 2.
        s_.cursorColumn = s_.cursorColumn >= kColumns ? kColumns - 2 : std::max(0, s_.cursorColumn - 1);
        break;
    case 9: {
        // The search begins one column on, so a cursor on a stop moves to the next: from 7 to 15.
        // Without a further stop it ends in the last column and does not wrap.
        int c = std::min(s_.cursorColumn, kColumns - 1) + 1;
        while (c < kColumns && !s_.tabStops[at(s_.cursorRow, c)]) ++c;
        s_.cursorColumn = std::min(c, kColumns - 1);
        break;
    }
    case 10: case 11: case 12:
        lineFeed();
        break;
    case 13: s_.cursorColumn = 0; break;
    case 14: s_.shiftedOut = true; break;
    case 15: s_.shiftedOut = false; break;
    case kCan: case kSub:
        state_ = Parser::Text;
        paramIndex_ = 0;
        result = 2;
        break;
    case kEsc:
        state_ = Parser::Escape;
        paramIndex_ = 0;
        result = 1;
        break;
    default: break;
    }
    cursorNotice();
    return result;
}

// Shows typed bytes without going through the parser, so a key pressed while a host sequence is
// half read does not disturb it. That is also why the lead byte has its own echoLead_ and not
// lead_.
void VtEngine::localEcho(std::uint8_t b) {
    if (echoLead_) {
        const std::uint8_t lead = std::exchange(echoLead_, std::uint8_t{0});
        if (byteKind_[b] & kTrailByte) {
            writePair(lead, b);
            return;
        }
        writeCharacter(lead);   // alone in its cell, as from the host
    }
    if (b == 0x7F || b == 0xFF) return;
    if (b < 0x20) {
        if (b != kEsc && b != kCan && b != kSub) controlCharacter(b);
        return;
    }
    if (b >= 0x80 && (byteKind_[b] & kLeadByte)) {
        echoLead_ = b;
        return;
    }
    writeCharacter(b);
}

void VtEngine::lineFeed() {
    index();
    if (s_.newLineMode) s_.cursorColumn = 0;
}

// Scrolls only from the bottom margin itself. A cursor below the region moves down to the last row
// and stops there. The column stays, even with a wrap pending.
void VtEngine::index() {
    if (s_.cursorRow == bottomMargin()) scrollUp(topMargin(), bottomMargin());
    else if (s_.cursorRow < kRows - 1) ++s_.cursorRow;
}

void VtEngine::reverseIndex() {
    if (s_.cursorRow == topMargin()) scrollDown(topMargin(), bottomMargin());
    else if (s_.cursorRow > 0) --s_.cursorRow;
}

// Rows 2 to 5 with n = 1: rows 3 to 5 move to 2 to 4, and row 5 is cleared. An n past the region's
// height clears all of it.
void VtEngine::scrollUp(int top, int bottom, int n) {
    if (top > bottom) return;
    n = std::clamp(n, 1, bottom - top + 1);
    const int kept = bottom - top + 1 - n;
    moveCells(at(top, 0), at(top + n, 0), static_cast<std::size_t>(kept * kColumns));
    fillCells(at(top + kept, 0), static_cast<std::size_t>(n * kColumns), {});
    screenNotice();
}

void VtEngine::scrollDown(int top, int bottom, int n) {
    if (top > bottom) return;
    n = std::clamp(n, 1, bottom - top + 1);
    const int kept = bottom - top + 1 - n;
    // Has to precede the fill, which would wipe rows still to be moved.
    moveCells(at(top + n, 0), at(top, 0), static_cast<std::size_t>(kept * kColumns));
    fillCells(at(top, 0), static_cast<std::size_t>(n * kColumns), {});
    screenNotice();
}

// An erased half becomes 0 without reverse; one cut by writing or shifting becomes a space and
// keeps its reverse flag.
void VtEngine::blankHalf(int row, int column, bool erase) {
    const std::size_t i = at(row, column);
    s_.characters[i] = erase ? 0 : ' ';
    if (erase) s_.reverse[i] = false;
    s_.lineDrawn[i] = false;
    s_.halves[i] = kSingle;
}

// Widens the run to whole characters and blanks the halves left outside it; the caller fills the
// inside. With a pair in columns 4 and 5, a run from 5 to 8 blanks column 4 and returns 4 to 8.
VtEngine::Run VtEngine::splitPairsSlow(int row, int from, int to, bool erase) {
    if (from >= to) return {from, to};
    const auto line = std::span<const std::uint8_t>(s_.halves).subspan(at(row, 0), kColumns);
    const auto whole = platform::codepage::wholeCharacters(line, static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    if (whole.from < static_cast<std::size_t>(from)) blankHalf(row, --from, erase);
    if (whole.to > static_cast<std::size_t>(to)) blankHalf(row, to++, erase);
    return {from, to};
}

void VtEngine::eraseCells(int row, int from, int to) {
    from = std::clamp(from, 0, kColumns);
    to = std::clamp(to, from, kColumns);
    const Run r = splitPairs(row, from, to, true);
    fillCells(at(row, from), static_cast<std::size_t>(to - from), {});
    // Uses the widened run, so that a half blanked beside the erased cells is redrawn too.
    cellsNotice(row, r.from, r.to - r.from);
}

void VtEngine::insertBlanks(int n) {
    const int col = std::min(s_.cursorColumn, kColumns - 1);
    n = std::clamp(n, 1, kColumns - col);
    const int row = s_.cursorRow;
    int from = col;
    if (pairs_) [[unlikely]] {
        // A character cut by the cursor loses both halves; one pushed half past the end, its first.
        if (s_.halves[at(row, col)] == kSecondHalf) {
            blankHalf(row, col - 1, false);
            blankHalf(row, col, false);
            from = col - 1;
        }
        const int lastKept = kColumns - n - 1;
        if (lastKept >= col && s_.halves[at(row, lastKept)] == kFirstHalf) blankHalf(row, lastKept, false);
    }
    // With the cursor at 10 and n = 3, columns 10 to 76 move to 13 to 79 and the last three are
    // lost. The repairs above must come first, as they use positions before the move.
    moveCells(at(row, col + n), at(row, col), static_cast<std::size_t>(kColumns - col - n));
    fillCells(at(row, col), static_cast<std::size_t>(n), {' '});
    cellsNotice(row, from, kColumns - from);
}

// The wrap is delayed: a character in the last column leaves the cursor at kColumns, and only the
// next one goes to a new row, scrolling if needed. With auto wrap off the last column is
// overwritten.
void VtEngine::writeCharacter(std::uint8_t b) {
    const bool drawing = s_.lineDrawing();
    if (drawing) b = drawingCharacter(b);
    if (s_.cursorColumn >= kColumns) {
        if (s_.autoWrap) {
            s_.cursorColumn = 0;
            index();
        } else {
            s_.cursorColumn = kColumns - 1;
        }
    }
    cursorNotice();
    if (s_.insertMode) insertBlanks(1);
    // The written cell takes the reverse flag after the insert, which would otherwise shift it away.
    if (pairs_) [[unlikely]] {
        putSingleAmongPairs(b, drawing);
    } else {
        putCell(s_.cursorRow, s_.cursorColumn, {b, s_.reverseFlag, drawing});
        cellsNotice(s_.cursorRow, s_.cursorColumn, 1);
    }
    ++s_.cursorColumn;
}

void VtEngine::putSingleAmongPairs(std::uint8_t b, bool drawing) {
    // Over a half: the other half is blanked too.
    const Run r = splitPairs(s_.cursorRow, s_.cursorColumn, s_.cursorColumn + 1, false);
    putCell(s_.cursorRow, s_.cursorColumn, {b, s_.reverseFlag, drawing});
    // Set after the split, which reads the old halves to find the cut pair.
    s_.halves[at(s_.cursorRow, s_.cursorColumn)] = kSingle;
    cellsNotice(s_.cursorRow, r.from, r.to - r.from);
}

void VtEngine::writePair(std::uint8_t lead, std::uint8_t trail) {
    // A pair that does not fit in the row goes whole to the next one, the last cell left blank; with
    // auto wrap off it takes the last two cells.
    if (s_.cursorColumn >= kColumns - 1) {
        if (s_.autoWrap) {
            if (s_.cursorColumn == kColumns - 1) {
                const Run r = splitPairs(s_.cursorRow, kColumns - 1, kColumns, false);
                putCell(s_.cursorRow, kColumns - 1, {' ', s_.reverseFlag, false});
                s_.halves[at(s_.cursorRow, kColumns - 1)] = kSingle;
                cellsNotice(s_.cursorRow, r.from, r.to - r.from);
            }
            s_.cursorColumn = 0;
            index();
        } else {
            s_.cursorColumn = kColumns - 2;
        }
    }
    cursorNotice();
    if (s_.insertMode) insertBlanks(2);
    const int row = s_.cursorRow, col = s_.cursorColumn;
    const Run r = splitPairs(row, col, col + 2, false);
    // From the first pair on, moves and overwrites have to look after the halves as well.
    pairs_ = true;
    const std::size_t i = at(row, col);
    s_.characters[i] = lead;
    s_.characters[i + 1] = trail;
    s_.reverse[i] = s_.reverse[i + 1] = s_.reverseFlag;
    s_.lineDrawn[i] = s_.lineDrawn[i + 1] = false;
    s_.halves[i] = kFirstHalf;
    s_.halves[i + 1] = kSecondHalf;
    cellsNotice(row, r.from, r.to - r.from);
    s_.cursorColumn += 2;
}

void VtEngine::saveCursor() {
    saved_ = {s_.cursorColumn, s_.cursorRow, s_.reverseFlag, s_.g0, s_.g1, s_.shiftedOut};
}

void VtEngine::restoreCursor() {
    // kColumns is allowed, so a pending wrap comes back with the cursor.
    s_.cursorColumn = std::clamp(saved_.column, 0, kColumns);
    s_.cursorRow = std::clamp(saved_.row, 0, kRows - 1);
    s_.reverseFlag = saved_.reverse;
    s_.g0 = saved_.g0;
    s_.g1 = saved_.g1;
    s_.shiftedOut = saved_.shiftedOut;
    cursorNotice();
}

void VtEngine::escapeFinal(std::uint8_t b) {
    switch (b) {
    case '7': saveCursor(); break;
    case '8': restoreCursor(); break;
    case '=': s_.applicationKeypad = true; break;
    case '>': s_.applicationKeypad = false; break;
    default: break;
    }
}

// Reached through the ESC form, with 0x40 added. A raw 0x84 in text is written as a character
// instead. Cases that return do not move the cursor and give no notice.
void VtEngine::c1Control(std::uint8_t b) {
    switch (b) {
    case 0x84:   // IND
        index();
        break;
    case 0x85:   // NEL
        s_.cursorColumn = 0;
        index();
        break;
    case 0x88:   // HTS; kept: in the cursor's row only, as tab stops are per row
        s_.tabStops[at(s_.cursorRow, std::min(s_.cursorColumn, kColumns - 1))] = true;
        return;
    case 0x8D:   // RI
        reverseIndex();
        break;
    case 0x9A:   // DECID; kept: answered ESC / Z
        send("\x1b/Z");
        return;
    default: return;
    }
    cursorNotice();
}

void VtEngine::intermediateEnd(std::uint8_t final) {
    params_[paramIndex_++] = final;
    if (paramIndex_ != 2) return;
    const std::uint8_t first = params_[0];
    if (first == '(' || first == ')') {
        // G0 / G1: '0' is line drawing, anything else is text.
        const std::uint8_t set = final == '0' ? '0' : 'B';
        (first == '(' ? s_.g0 : s_.g1) = set;
    } else if (first == '#' && final == '8') {
        std::fill(s_.characters.begin(), s_.characters.end(), static_cast<std::uint8_t>('E'));
        std::fill(s_.lineDrawn.begin(), s_.lineDrawn.end(), false);
        // The filled screen has no pairs any more. The reverse flags and the cursor stay as they
        // were.
        s_.halves.fill(kSingle);
        screenNotice();
    }
}

// Cases that end in break share the cursor notice at the bottom; those that return leave the
// cursor where it was or give their own notice.
void VtEngine::controlSequence(std::uint8_t final) {
    params_[paramIndex_] = 0;
    const Params p(std::span<const std::uint8_t>(params_.data(), paramIndex_));
    if (p.foreign) return;
    VtScreen& s = s_;
    const int col = std::min(s.cursorColumn, kColumns - 1);   // a pending wrap acts on column 79
    const int row = s.cursorRow;
    switch (final) {
    case 'm':
        // Kept: reverse (7) and reset (0 or empty) only.
        for (int v : p.values()) {
            if (v == 7) s.reverseFlag = true;
            else if (v <= 0) s.reverseFlag = false;
        }
        return;
    case 'H': case 'f': {
        int r = std::max(1, p.first(1)) - 1;
        const int c = std::max(1, p.at(1, 1)) - 1;
        // Kept: while absolute addressing is off, rows count from the region top.
        if (!s.absoluteAddressing) r += topMargin();
        // With addressing relative to a region whose first row is 3, CSI 5;10H gives row 4 + 2 = 6
        // and column 9. The row is held to the screen, not to the region.
        s.cursorRow = std::clamp(r, 0, kRows - 1);
        s.cursorColumn = std::clamp(c, 0, kColumns - 1);
        break;
    }
    case 'K': {
        // The last parameter decides, and of that its last digit: "1;12" means 2.
        const int v = p.values().back() < 0 ? 0 : p.values().back() % 10;
        if (v == 0) {
            eraseCells(row, col, kColumns);
        } else if (v == 1 || v == 2) {
            eraseCells(row, 0, v == 1 ? col + 1 : kColumns);
            s.cursorColumn = 0;   // Kept: EL 1 and 2 leave the cursor in column 0
        } else {
            return;
        }
        break;
    }
    case 'J': {
        const int v = p.values().back() < 0 ? 0 : p.values().back() % 10;
        if (v == 0) {
            // Only the cursor's row can have a pair cut, as the rows below are erased whole. The
            // returned run is not needed, since the whole screen is announced.
            splitPairs(row, col, kColumns, true);
            fillCells(at(row, col), kScreenCells - at(row, col), {});
        } else if (v == 1) {
            splitPairs(row, 0, col + 1, true);
            fillCells(0, at(row, col) + 1, {});
            s.cursorColumn = 0;   // Kept: ED 1 leaves the cursor in column 0
        } else if (v == 2) {
            fillCells(0, kScreenCells, {});
        } else {
            return;
        }
        screenNotice();
        break;
    }
    case 'A':
        // A cursor at or below the top margin stops there, one above it stops at row 0: with the
        // margin at 4, five up from row 6 gives 4 and from row 2 gives 0.
        s.cursorRow = row >= topMargin() ? std::max(topMargin(), row - p.count()) : std::max(0, row - p.count());
        // Turns a pending wrap into the last column.
        s.cursorColumn = col;
        break;
    case 'B': case 'e':
        s.cursorRow = row <= bottomMargin() ? std::min(bottomMargin(), row + p.count())
                                            : std::min(kRows - 1, row + p.count());
        s.cursorColumn = col;
        break;
    case 'C': case 'a': s.cursorColumn = std::min(kColumns - 1, col + p.count()); break;
    case 'D': s.cursorColumn = std::max(0, col - p.count()); break;
    case 'L': case 'M': {
        // The cursor's row is the top of the shifted part, so the rows above it stay.
        const int bottom = s.absoluteAddressing ? kRows - 1 : bottomMargin();
        if (row > bottom) return;
        if (final == 'L') scrollDown(row, bottom, p.count());
        else scrollUp(row, bottom, p.count());
        break;
    }
    case 'b': {
        if (s.cursorColumn == 0 || s.cursorColumn >= kColumns) return;
        // The character on the left, with the reverse bit the cursor's cell has.
        Cell repeated = cellAt(row, s.cursorColumn - 1);
        repeated.reverse = s.reverseAt(row, col);
        const CellHalf left = s.halfAt(row, col - 1);
        if (left == kSecondHalf) {
            // A double-byte character is repeated whole, as many times as fit.
            const std::uint8_t lead = s.charAt(row, col - 2);
            // At column 75 a count of 5 gives (80 - 75) / 2 = 2 pairs, in columns 75 to 78, and
            // the cursor goes to 79.
            const int pairs = std::min(p.count(), (kColumns - col) / 2);
            if (pairs == 0) return;
            const Run r = splitPairs(row, col, col + 2 * pairs, false);
            for (int i = 0; i < pairs; ++i) {
                const int c = col + 2 * i;
                putCell(row, c, {lead, repeated.reverse, false});
                putCell(row, c + 1, {repeated.character, repeated.reverse, false});
                s.halves[at(row, c)] = kFirstHalf;
                s.halves[at(row, c + 1)] = kSecondHalf;
            }
            cellsNotice(row, r.from, r.to - r.from);
            s.cursorColumn = col + 2 * pairs;
            break;
        }
        // The cursor on the second half of a character: what it repeats is a blank.
        if (left == kFirstHalf) repeated = {' ', repeated.reverse, false};
        const int n = std::min(p.count(), kColumns - col);
        const Run r = splitPairs(row, col, col + n, false);
        fillCells(at(row, col), static_cast<std::size_t>(n), repeated);
        cellsNotice(row, r.from, r.to - r.from);
        s.cursorColumn = col + n;
        break;
    }
    case 'G': s.cursorColumn = std::min(kColumns, p.count()) - 1; break;
    // Counts from the screen's top, without the region offset that H adds.
    case 'd': s.cursorRow = std::min(kRows, p.count()) - 1; break;
    case 'P': {
        const int n = std::min(p.count(), kColumns - col);
        int from = col;
        if (pairs_) [[unlikely]] {
            // A character cut by the deleted cells loses its other half, to the left or the one
            // that moves to the cursor.
            if (s.halves[at(row, col)] == kSecondHalf) {
                blankHalf(row, col - 1, false);
                from = col - 1;
            }
            if (col + n < kColumns && s.halves[at(row, col + n)] == kSecondHalf) blankHalf(row, col + n, false);
        }
        moveCells(at(row, col), at(row, col + n), static_cast<std::size_t>(kColumns - col - n));
        fillCells(at(row, kColumns - n), static_cast<std::size_t>(n), {});
        cellsNotice(row, from, kColumns - from);
        return;
    }
    case 'X':
        eraseCells(row, col, col + std::min(p.count(), kColumns - col));
        return;
    case '@':
        insertBlanks(p.count());
        return;
    case 'h': case 'l': {
        const bool set = final == 'h';
        for (int v : p.values()) {
            if (p.isPrivate) {
                switch (v) {
                case 1: s.applicationCursorKeys = set; break;
                case 3:
                    // Only the reset acts, by clearing the screen and homing the cursor; the
                    // number of columns stays.
                    if (!set) {
                        fillCells(0, kScreenCells, {});
                        s.cursorRow = s.cursorColumn = 0;
                        screenNotice();
                    }
                    break;
                case 6:
                    // Has to change before the next line, because topMargin() depends on it.
                    s.absoluteAddressing = !set;
                    s.cursorRow = set ? topMargin() : 0;
                    s.cursorColumn = 0;
                    break;
                case 7: s.autoWrap = set; break;
                case 25: s.caretVisible = set; break;
                default: break;
                }
            } else {
                switch (v) {
                case 4: s.insertMode = set; break;
                case 12: s.remoteEcho = set; break;
                case 20: s.newLineMode = set; break;
                default: break;
                }
            }
        }
        break;
    }
    case 'n':
        if (p.isPrivate) return;
        if (p.first(0) == 5) {
            send("\x1b[0n");
        } else if (p.first(0) == 6) {
            // Kept: the row is reported from the screen's top whatever the addressing.
            const std::string r = "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "R";
            send(r.c_str());
        }
        return;
    case 'i': return;
    case 'r': {
        int top = p.first(0), bottom = p.at(1, 0);
        // A bottom past the screen is held to its last row before the region is checked.
        bottom = std::min(bottom, kRows);
        // Accepts both 0, which removes the region, or a top above the bottom. Anything else, as
        // "5;5", leaves region and cursor untouched.
        if (!((top == 0 && bottom == 0) || (top > 0 && top < bottom))) return;
        s.regionTop = top;
        s.regionBottom = bottom;
        // Kept: setting a region turns absolute addressing off and puts the cursor on its first line.
        s.absoluteAddressing = top == 0 && bottom == 0;
        s.cursorRow = top > 0 ? top - 1 : 0;
        s.cursorColumn = 0;
        break;
    }
    case 'c': {
        if (p.isPrivate) return;
        const int v = p.first(0);
        if (v == 0) {
            send("\x1b[?1;0c");
        } else if (v == 13 || v == 130) {
            // Kept: the terminal's own 9 raw bytes.
            const std::uint8_t r[9] = {0x1B, '[', '!', '|', 0x01, 0x01, 0x02, 0x05, 0x9C};
            send(r);
        } else if (v == 14 || v == 140) {
            send("\x1b[>1;20;1c");
        }
        return;
    }
    case 'E':
        // Unlike B, E and F pay no attention to the margins; they stop at the screen's edge
        // without scrolling.
        s.cursorRow = std::min(kRows - 1, row + p.count());
        s.cursorColumn = 0;
        break;
    case 'F':
        s.cursorRow = std::max(0, row - p.count());
        s.cursorColumn = 0;
        break;
    case 's': saveCursor(); return;
    case 'u': restoreCursor(); return;
    case 'g': {
        const int v = p.first(0);
        if (v == 0) s.tabStops[at(row, col)] = false;
        else if (v == 3) s.tabStops.fill(false);
        return;
    }
    case 'x': {
        const int v = p.first(1);
        if (v == 0) send("\x1b[2;5;2;64;64;1;0x");
        else if (v == 1) send("\x1b[3;5;2;64;64;1;0x");
        return;
    }
    default: return;
    }
    cursorNotice();
}

ScreenSnapshot VtEngine::captureSnapshot() const {
    ScreenSnapshot snap;
    snap.characters.assign(s_.characters.begin(), s_.characters.end());
    // A lead byte alone in its cell would take the next cell as its trail when the text is read in
    // the code page, so it becomes '?'. Real pairs stay.
    if (doubleByte_) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kScreenCells); ++i)
            if (s_.halves[i] == kSingle && (byteKind_[snap.characters[i]] & kLeadByte)) snap.characters[i] = '?';
    }
    return snap;
}

// Gives the bytes a key sends. Application mode changes only the four arrows: Up is ESC [ A, or
// ESC O A when set. Home and F1 to F4 keep their form.
std::string KeySequence(Key key, bool applicationCursorKeys, bool newLineMode) {
    const std::string csi = "\x1b[", ss3 = "\x1bO";
    const std::string cursor = applicationCursorKeys ? ss3 : csi;
    switch (key) {
    // Kept: CR LF LF in new-line mode, as the terminal's own client sends.
    case Key::Enter: return newLineMode ? "\r\n\n" : "\r";
    case Key::PageUp: return csi + "V";
    case Key::PageDown: return csi + "U";
    case Key::Home: return csi + "H";
    case Key::Left: return cursor + "D";
    case Key::Up: return cursor + "A";
    case Key::Right: return cursor + "C";
    case Key::Down: return cursor + "B";
    case Key::Insert: return csi + "2~";
    case Key::Delete: return "\x7f";
    case Key::F1: return ss3 + "P";
    case Key::F2: return ss3 + "Q";
    case Key::F3: return ss3 + "R";
    case Key::F4: return ss3 + "S";
    case Key::F5: return csi + "M";
    case Key::F6: return csi + "17~";
    case Key::F7: return csi + "18~";
    case Key::F8: return csi + "19~";
    case Key::F9: return csi + "20~";
    case Key::F10: return csi + "21~";
    case Key::F11: return csi + "23~";
    case Key::F12: return csi + "24~";
    case Key::F13: return csi + "25~";
    case Key::F14: return csi + "26~";
    case Key::F15: case Key::F16: return {};
    case Key::F17: return csi + "31~";
    case Key::F18: return csi + "32~";
    case Key::F19: return csi + "33~";
    case Key::F20: return csi + "34~";
    }
    return {};
}

} // namespace emucfg::vt
