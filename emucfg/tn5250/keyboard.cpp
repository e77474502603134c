/*
 * Turns key codes into edits of the engine's screen and format table, or into AID records for the
 * host. KeyToHost refuses keys while the keyboard is locked and passes the rest to a handler,
 * which works on the current field through the engine and returns what to repaint. Cells are
 * addressed by a single position in reading order, and in a double-byte host language their roles
 * decide what may be typed over or deleted. Edits set the field's MDT bit, by which SendAidReply
 * picks the fields for reads 2 and 3.
 */
#include "emucfg/tn5250/keyboard.h"

#include <algorithm>
#include <vector>

#include "emucfg/tn5250/codes.h"
#include "emucfg/tn5250/codetables.h"

namespace emucfg::tn5250 {

namespace {
// These bits are tested in Ffw2. In Ffw1 the value 0x20 is kBypass, so the two words must not be
// mixed up.
constexpr std::uint8_t kAutoEnter = 0x80, kFieldExitRequired = 0x40, kMonocase = 0x20;
bool blank(std::uint8_t c) { return c == 0 || c == 0x20; }
bool digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool letter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int shiftEdit(const FormatTableEntry& f) { return f.Ffw1 & 0x07; }
} // namespace

// Results 1 to 12 are added to 0x30 in KeyToHost to form the AID byte: key code 130 gives 3 and
// AID 0x33, F12 gives 0x3C. The other numbers only select a handler there, except that 44 also
// passes the keyboard lock.
int FunctionCode(int k) {
    if (k >= key::F1 && k <= key::F1 + 8) return k - key::F1 + 1;
    switch (k) {
    case key::F10: return 10;
    case key::F11: return 11;
    case key::F12: return 12;
    case key::Enter: return 45;
    case key::PageUp: return 36;
    case key::PageDown: return 35;
    case key::Esc: return 44;
    case key::Backspace: return 47;
    case key::Delete: return 27;
    case key::Tab: return 34;
    case key::Home: return 38;
    case key::End: return 33;
    case key::FieldPlus: return 30;
    case key::FieldMinus: return 31;
    default: return 0;
    }
}

// ---- positions and cells ----------------------------------------------------------------------

int Keyboard::start(const FormatTableEntry& f) const { return e_.position(f.StartColumn, f.StartRow); }

// With excludeSign this is the last cell that takes characters, without it a signed numeric
// field's sign cell. Editing works up to the first; the sign is written at the second.
int Keyboard::last(const FormatTableEntry& f, bool excludeSign) const {
    int c = 0, r = 0;
    e_.fieldEnd(f, excludeSign, c, r);
    return e_.position(c, r);
}

int Keyboard::cursor() const { return e_.position(e_.screen().cursorColumn, e_.screen().cursorRow); }

// With 80 columns, position 165 is row 2, column 5. One step past the end of a row therefore lands
// at the start of the next.
void Keyboard::setCursor(int p) {
    const int cols = e_.screen().columns;
    e_.screen().cursorRow = p / cols;
    e_.screen().cursorColumn = p % cols;
}

std::uint8_t Keyboard::cellValue(int p) const {
    const int cols = e_.screen().columns;
    return p < 0 ? 0 : e_.screen().charAt(p % cols, p / cols);
}

// While the engine is not marked each cell counts as kSingle, so the tests for pairs and shift
// cells drop out and editing is plain single-byte.
std::uint8_t Keyboard::markAt(int p) const {
    const int cols = e_.screen().columns;
    return p < 0 || !e_.marked() ? kSingle : e_.screen().markAt(p % cols, p / cols);
}

// Callers may probe p - 1 and p + 1 without a bounds check of their own. Each call in a marked
// engine works out the roles of the whole field again, so a loop over many cells should fetch them
// once, as fieldExit does.
CellRole Keyboard::roleAt(const FormatTableEntry& f, int p) const {
    if (!e_.marked()) return CellRole::Single;
    const auto roles = e_.cellRoles(f);
    const int i = p - start(f);
    return i >= 0 && i < static_cast<int>(roles.size()) ? roles[static_cast<std::size_t>(i)] : CellRole::Single;
}

// The current field is a copy, so its entry is found again by start and field number. Ffw1 stays
// out of the comparison because setMdt changes it.
int Keyboard::currentIndex() const {
    const auto& t = e_.formatTable();
    if (!t.current.isValid()) return -1;
    for (std::size_t i = 0; i < t.entries.size(); ++i) {
        const auto& f = t.entries[i];
        if (f.StartColumn == t.current.StartColumn && f.StartRow == t.current.StartRow &&
            f.FieldNumber == t.current.FieldNumber)
            return static_cast<int>(i);
    }
    return -1;
}

// Clearing leaves the cursor where it is. Later changes to the entry do not reach the copy taken
// here, which is why setMdt writes to both.
void Keyboard::makeCurrent(int index) {
    auto& t = e_.formatTable();
    if (index < 0 || index >= static_cast<int>(t.entries.size())) {
        t.current = FormatTableEntry{};
        return;
    }
    t.current = t.entries[static_cast<std::size_t>(index)];
    setCursor(start(t.current));
}

void Keyboard::setMdt(int index) {
    auto& t = e_.formatTable();
    if (index < 0 || index >= static_cast<int>(t.entries.size())) return;
    auto& f = t.entries[static_cast<std::size_t>(index)];
    f.Ffw1 |= kMdt;
    if (currentIndex() == index) t.current.Ffw1 = f.Ffw1;
}

// ---- keys -------------------------------------------------------------------------------------

int Keyboard::KeyToHost(int k) {
    const bool printable = k >= 0x20 && k <= 0x7E;
    const int code = printable ? 0 : FunctionCode(k);
    // Printable characters and unknown keys have code 0, so they sound the alarm too while the
    // keyboard is locked; only Esc gets through, to reset.
    if (e_.screen().keyboardLocked && code != 44) {
        e_.soundAlarm();
        return RepaintNothing;
    }
    if (printable) return typeCharacter(static_cast<std::uint8_t>(k));
    // Cursor keys have no function code and are recognised by range, which relies on Up to Right
    // being the consecutive codes 140 to 143.
    if (code == 0) return k >= key::Up && k <= key::Right ? cursorKey(k) : RepaintNothing;
    switch (code) {
    case 27: return deleteKey();
    case 47: return backspace();
    case 30: return fieldPlus();
    case 31: return fieldMinus();
    case 33: return endKey();
    case 34: return tab();
    case 38: return home();
    case 44: return reset();
    case 45: SendAidReply(0xF1); return RepaintNothing;
    case 36: SendAidReply(0xF4); return RepaintNothing;
    case 35: SendAidReply(0xF5); return RepaintNothing;
    default: SendAidReply(static_cast<std::uint8_t>(0x30 + code)); return RepaintNothing;   // F1-F12
    }
}

// Overwrites the cell under the cursor; nothing is shifted to make room. The checks all come
// before the first change, so a refused character leaves cell, cursor and MDT bit as they were.
int Keyboard::typeCharacter(std::uint8_t ch) {
    const int index = currentIndex();
    if (index < 0) {
        e_.soundAlarm();
        return RepaintNothing;
    }
    const FormatTableEntry f = e_.formatTable().entries[static_cast<std::size_t>(index)];
    const int p = cursor();
    const bool signCell = IsSignedNumeric(f) && p == last(f, false);
    // A character of its own never goes over a double-byte character, a shift cell or a cell
    // inside a run: the host's pairs and the field's structure stay as they are.
    if ((f.Ffw1 & kBypass) != 0 || signCell || roleAt(f, p) != CellRole::Single) {
        e_.soundAlarm();
        return RepaintNothing;
    }
    bool ok = true;
    switch (shiftEdit(f)) {
    case 1: ok = letter(ch) || ch == ',' || ch == '.' || ch == '-' || ch == ' '; break;
    case 3: ok = digit(ch) || ch == '+' || ch == ',' || ch == '.' || ch == '-' || ch == ' '; break;
    case 5:
    case 7: ok = digit(ch); break;
    default: break;
    }
    if (!ok) {
        e_.soundAlarm();
        return RepaintNothing;
    }
    if ((f.Ffw2 & kMonocase) && ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
    e_.setCell(p, ch);
    setCursor(p + 1);
    // This must come before the auto-enter branch below: replies to reads 2 and 3 leave out fields
    // without the bit, and the character just typed would not be sent.
    setMdt(index);
    const int end = last(f, true);
    if (cursor() > end) {
        // Field exit required wins over auto-enter when both bits are set. With neither, the next
        // entry becomes current, and after the last one the first.
        if (f.Ffw2 & kFieldExitRequired) setCursor(end);
        else if (f.Ffw2 & kAutoEnter) SendAidReply(0xF1);
        else makeCurrent((index + 1) % static_cast<int>(e_.formatTable().entries.size()));
    }
    return RepaintOldCell;
}

// Up and Down wrap between the first and last rows, while Left and Right run on across row ends
// and stop at the screen's first and last cells.
int Keyboard::cursorKey(int k) {
    auto& s = e_.screen();
    const int oldColumn = s.cursorColumn, oldRow = s.cursorRow;
    const int lastCell = s.rows * s.columns - 1;
    switch (k) {
    case key::Up: s.cursorRow = s.cursorRow <= 0 ? s.rows - 1 : s.cursorRow - 1; break;
    case key::Down: s.cursorRow = s.cursorRow >= s.rows - 1 ? 0 : s.cursorRow + 1; break;
    case key::Left:
        if (cursor() > 0) setCursor(cursor() - 1);
        break;
    default:
        if (cursor() < lastCell) setCursor(cursor() + 1);
        break;
    }
    auto& t = e_.formatTable();
    // A move within the current field needs no exit check. For any other move the cursor has
    // already changed, so a refused exit has to put the old column and row back.
    if (!(t.current.isValid() && e_.fieldHoldsPosition(t.current, s.cursorColumn, s.cursorRow))) {
        if (e_.fieldExitCheck()) {
            t.current = FormatTableEntry{};
            e_.findFieldAtCursor();
        } else {
            e_.soundAlarm();
            s.cursorColumn = oldColumn;
            s.cursorRow = oldRow;
        }
    }
    return RepaintCaret;
}

int Keyboard::deleteKey() {
    const int index = currentIndex();
    if (index < 0) return RepaintNothing;
    if (!deleteCharacter(e_.formatTable().entries[static_cast<std::size_t>(index)])) {
        e_.soundAlarm();
        return RepaintNothing;
    }
    setMdt(index);
    return RepaintAll;
}

// With a pair at 10 and 11, either position gives from = 10 and a count of 2. Nothing is changed
// here, so backspace can ask before it moves the cursor.
int Keyboard::deleteSpan(const FormatTableEntry& f, int p, int& from) const {
    from = p;
    if (!e_.marked()) return 1;
    const int first = start(f), end = last(f, true);
    switch (roleAt(f, p)) {
    case CellRole::PairSecond:
    case CellRole::BlankSecond: from = p - 1; return 2;
    case CellRole::PairFirst:
    case CellRole::BlankFirst: return 2;
    // A run's shift cells go only once the run is empty, both together: the pairs after a shift-out
    // never stand without it.
    case CellRole::ShiftOut: return roleAt(f, p + 1) == CellRole::ShiftIn ? 2 : 0;
    case CellRole::ShiftIn:
        if (roleAt(f, p - 1) != CellRole::ShiftOut) return 0;
        from = p - 1;
        return 2;
    case CellRole::ShiftOutAgain: return 1;   // the run stays whole without it
    case CellRole::Stray:
        // A pair outside any run goes whole too.
        if (markAt(p) == kSecondHalf && p - 1 >= first && markAt(p - 1) == kFirstHalf) {
            from = p - 1;
            return 2;
        }
        return markAt(p) == kFirstHalf && p + 1 <= end && markAt(p + 1) == kSecondHalf ? 2 : 1;
    default: return 1;
    }
}

bool Keyboard::deleteCharacter(const FormatTableEntry& f) {
    const int end = last(f, true);
    const int p = cursor();
    const bool onSign = p > end;   // on the sign cell: the last character before it goes
    int from = 0;
    const int width = deleteSpan(f, onSign ? end : p, from);
    if (width == 0) return false;
    if (!onSign) setCursor(from);   // a pair goes whole: on its second half the cursor steps back
    e_.cutWhole(from, end + 1);
    // With end = 19, from = 10 and width = 2, the 8 cells from 12 move to 10, then 18 and 19 are
    // emptied. A sign cell at end + 1 stays in place.
    e_.moveCharacters(from, from + width, end + 1 - from - width);
    e_.fillCharacters(end + 1 - width, end + 1, 0);
    return true;
}

// Acts as Delete one cell back. From a field's first cell it goes to the last data cell of the
// previous entry, and from the first entry to the last one.
int Keyboard::backspace() {
    const int index = currentIndex();
    if (index < 0) return RepaintNothing;
    const auto& entries = e_.formatTable().entries;
    int target = index;
    int p = cursor() - 1;
    if (cursor() <= start(entries[static_cast<std::size_t>(index)])) {
        target = index == 0 ? static_cast<int>(entries.size()) - 1 : index - 1;
        p = last(entries[static_cast<std::size_t>(target)], true);
    }
    // Back over a run's shift-in: the run's last double-byte character goes.
    const FormatTableEntry& f = entries[static_cast<std::size_t>(target)];
    // With a shift-out at 5, a pair at 6 and 7 and a shift-in at 8, backspace from 9 steps on to 7
    // and takes the pair. In an empty run it stays on the shift-in, and deleteSpan takes both
    // shift cells.
    if (roleAt(f, p) == CellRole::ShiftIn) {
        const CellRole before = roleAt(f, p - 1);
        if (before == CellRole::PairSecond || before == CellRole::BlankSecond) --p;
    }
    int from = 0;
    // Asked before the field or cursor changes, so a refusal leaves both alone.
    if (deleteSpan(f, p, from) == 0) {
        e_.soundAlarm();
        return RepaintNothing;
    }
    if (target != index) makeCurrent(target);
    // Has to follow makeCurrent, which puts the cursor at the field's start.
    setCursor(p);
    // The cell emptied and deleted: the character there goes, a pair whole.
    deleteKey();
    return RepaintAll;
}

// Clears from the cursor to the end of the data, right-adjusts the rest for adjust types 5 and 6,
// and makes the next entry current. The range stops before the sign cell, so a sign written
// beforehand by fieldPlus or fieldMinus survives.
void Keyboard::fieldExit(int index) {
    const FormatTableEntry f = e_.formatTable().entries[static_cast<std::size_t>(index)];
    const int first = start(f), end = last(f, true);
    // On the sign cell this is end + 1: nothing is cleared, but the adjustment below still runs.
    int from = std::max(cursor(), first);
    int shiftIn = -1;
    if (from <= end && e_.marked()) {
        // Cleared from inside a run: the run ends where the clearing begins, with a shift-in of its
        // own; a run left without characters goes whole, its shift-out with it.
        std::vector<int> runs;
        const auto roles = e_.cellRoles(f, &runs);
        const auto at = [&](int p) { return roles[static_cast<std::size_t>(p - first)]; };
        if (from - first < static_cast<int>(roles.size())) {
            if (at(from) == CellRole::PairSecond || at(from) == CellRole::BlankSecond) --from;   // a pair whole
            // With a shift-out at 10, pairs at 11 and 13 and a shift-in at 15, an exit at 14 has
            // stepped back to 13 and puts a new shift-in there. An exit at 12 has stepped back to
            // 11, finds no character after 10 and clears from 10.
            const int run = runs[static_cast<std::size_t>(from - first)];
            if (run >= 0 && run != from) {
                bool characters = false;
                for (int p = run + 1; p < from; ++p)
                    characters = characters || at(p) == CellRole::PairFirst || at(p) == CellRole::BlankFirst;
                if (characters) shiftIn = from;
                else from = run;
            }
        }
    }
    if (from <= end) {
        e_.keepWhole(from, end + 1, true);
        e_.fillCharacters(from, end + 1, 0);
    }
    // Must follow the fill, which covers this cell and would empty it again.
    if (shiftIn >= 0) e_.setShiftIn(shiftIn);
    const int adjust = AdjustType(f);
    if ((adjust == 5 || adjust == 6) && end >= first) {
        // The characters move right as a block, shift cells with them: a pair cut by the field's
        // start goes first, and only empty or blank cells of their own are trailing.
        e_.cutWhole(first, end + 1);
        // In a field from 10 to 19 with 123 in its first three cells, trailing becomes 7 and the
        // digits move to 17 to 19. The loop's bound stops at the field's length, so in a blank
        // field no characters are left to move.
        int trailing = 0;
        while (trailing < end - first + 1 && blank(cellValue(end - trailing)) && markAt(end - trailing) == kSingle)
            ++trailing;
        if (trailing > 0) {
            e_.moveCharacters(first + trailing, first, end + 1 - first - trailing);
            e_.fillCharacters(first, first + trailing, adjust == 5 ? 0 : ' ');
        }
    }
    makeCurrent((index + 1) % static_cast<int>(e_.formatTable().entries.size()));
}

int Keyboard::fieldPlus() {
    const int index = currentIndex();
    if (index < 0) return RepaintNothing;
    // Compared at the end to choose the repaint. The MDT bit is set even when no character
    // changed, and index still names the field that was left, although fieldExit has made the next
    // one current.
    const auto before = e_.screen().characters;
    const FormatTableEntry f = e_.formatTable().entries[static_cast<std::size_t>(index)];
    if (IsSignedNumeric(f) && cellValue(last(f, false)) != ' ') e_.setCell(last(f, false), ' ');
    fieldExit(index);
    setMdt(index);
    return before == e_.screen().characters ? RepaintCaret : RepaintAll;
}

int Keyboard::fieldMinus() {
    const int index = currentIndex();
    if (index < 0) return RepaintNothing;
    const auto before = e_.screen().characters;
    const FormatTableEntry f = e_.formatTable().entries[static_cast<std::size_t>(index)];
    const int first = start(f), end = last(f, true);
    // Read before fieldExit, which clears and moves cells. A lastChar of 0 means the field is
    // empty.
    std::uint8_t lastChar = 0;
    int lastAt = -1;
    for (int p = end; p >= first; --p)
        if (cellValue(p) != 0) {
            lastChar = cellValue(p);
            lastAt = p;
            break;
        }
    // Shift edit 3 and the signed numeric type 7 are values of the same three bits, so a field
    // takes its minus in one way only: in the last character's zone or in a sign cell.
    const bool numericOnly = shiftEdit(f) == 3;
    // No character of its own to take the sign's zone, or double-byte text that runs into the sign
    // cell (its shift-in or a pair there, or a run open up to it): refused, as a numeric field
    // whose last character is no digit is; a minus there would cost the host a character.
    bool textInSignCell = false;
    if (IsSignedNumeric(f) && e_.marked()) {
        const CellRole lastRole = roleAt(f, end);
        textInSignCell = markAt(last(f, false)) != kSingle || lastRole == CellRole::ShiftOut ||
                         lastRole == CellRole::PairSecond;
    }
    if ((numericOnly && (lastChar == '+' || lastChar == '-' || lastChar == ' ' || lastChar == '.' ||
                         (lastAt >= 0 && roleAt(f, lastAt) != CellRole::Single))) ||
        textInSignCell) {
        e_.soundAlarm();
        return RepaintNothing;
    }
    if (IsSignedNumeric(f) && cellValue(last(f, false)) != '-') e_.setCell(last(f, false), '-');
    fieldExit(index);
    // The sign replaces the high half of the EBCDIC byte and the digit stays in the low half: 5 is
    // F5, becomes D5 and shows as N. An empty field gets no such character.
    if (numericOnly && lastChar != 0) {
        const int language = e_.hostLanguage ? e_.hostLanguage() : 0;
        std::uint8_t host = PcToHost(language, lastChar);
        if ((host & 0xF0) != 0xD0) host = static_cast<std::uint8_t>((host & 0x0F) | 0xD0);
        e_.setCell(end, HostToPc(language, host));
    }
    setMdt(index);
    return before == e_.screen().characters ? RepaintCaret : RepaintAll;
}

int Keyboard::endKey() {
    const int index = currentIndex();
    if (index < 0) return RepaintNothing;
    const FormatTableEntry& f = e_.formatTable().entries[static_cast<std::size_t>(index)];
    const int first = start(f), end = last(f, true);
    int p = end;
    while (p >= first && blank(cellValue(p)) && markAt(p) == kSingle) --p;   // shift cells are text
    // In a field from 10 to 19 with text up to 12 the cursor goes to 13; in a full field it stays
    // on 19, and in a blank one it goes to 10.
    setCursor(p < first ? first : std::min(p + 1, end));
    return RepaintCaret;
}

int Keyboard::tab() {
    const int n = static_cast<int>(e_.formatTable().entries.size());
    if (n == 0) return RepaintCaret;
    const int index = currentIndex();
    // With no current field the first entry is taken; from the last entry the modulo leads back to
    // it.
    makeCurrent(index < 0 ? 0 : (index + 1) % n);
    return RepaintCaret;
}

int Keyboard::home() {
    if (e_.formatTable().entries.empty()) return RepaintNothing;
    makeCurrent(0);
    return RepaintCaret;
}

int Keyboard::reset() {
    auto& s = e_.screen();
    if (!s.keyboardLocked) return RepaintNothing;
    s.keyboardLocked = false;
    // The message line is put back only if an error had replaced it, and the flag is cleared so
    // that a later reset does not restore it again.
    if (s.errorShown) {
        s.errorShown = false;
        e_.restoreMessageLine();
    }
    return RepaintAll;
}

// ---- the AID reply ----------------------------------------------------------------------------

void Keyboard::SendAidReply(std::uint8_t aid) {
    auto& s = e_.screen();
    // Happens whether or not a read is pending or a send callback is set, so further keys are
    // refused until the lock is released.
    s.keyboardLocked = true;
    const auto& t = e_.formatTable();
    // After auto-enter the cursor can stand one cell past the field; it steps back so that the
    // address in the reply lies inside it.
    if (t.current.isValid() && cursor() == last(t.current, false) + 1) setCursor(cursor() - 1);

    std::vector<std::uint8_t> body, masked;
    const auto put = [&](std::uint8_t b, bool hide) {
        body.push_back(b);
        masked.push_back(hide ? 1 : 0);
    };
    const int read = s.pendingRead;
    // With no read pending the body stays empty and the 10-byte header goes out alone.
    if (read >= 1 && read <= 3) {
        put(static_cast<std::uint8_t>(s.cursorRow + 1), false);
        put(static_cast<std::uint8_t>(s.cursorColumn + 1), false);
        put(aid, false);
        for (const auto& f : t.entries) {
            if (body.size() >= 0xFFFF) break;
            // All three bits must be set; underline alone, 0x04, does not hide a field.
            const bool hide = (f.Attribute & kNonDisplayAttribute) == kNonDisplayAttribute;
            // Read 1 sends the fields' data back to back without addresses, modified or not. Reads
            // 2 and 3 put a 1-based address before each modified field.
            if (read == 1) {
                for (std::uint8_t b : e_.fieldData(f, true, true)) put(b, hide);
                continue;
            }
            if ((f.Ffw1 & kMdt) == 0) continue;
            put(order::kSetBufferAddress, false);
            put(static_cast<std::uint8_t>(f.StartRow + 1), false);
            put(static_cast<std::uint8_t>(f.StartColumn + 1), false);
            for (std::uint8_t b : e_.fieldData(f, true, read == 2)) put(b, hide);
        }
    }
    // The length counts the header but not the doubling of 0xFF. One modified field with 3 data
    // bytes gives 10 + 3 + 3 + 3 = 19, sent as 00 13. It is capped at what two bytes can hold, and
    // the copy loop below drops body bytes beyond it.
    const std::size_t n = std::min<std::size_t>(10 + body.size(), 0xFFFF);
    const std::uint8_t header[10] = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xFF), 0x12, 0xA0,
                                     0x00, 0x00, 0x04, 0x00, 0x00, 0x03};
    std::vector<std::uint8_t> wire, wireMask;
    // Each byte and its flag are pushed together, doubled ones included, so the mask keeps the
    // wire's length.
    const auto out = [&](std::uint8_t b, std::uint8_t hide) {
        wire.push_back(b);
        wireMask.push_back(hide);
        if (b == 0xFF) {
            wire.push_back(b);
            wireMask.push_back(hide);
        }
    };
    // The header needs the doubling too, since a length byte can be 0xFF.
    for (std::uint8_t b : header) out(b, 0);
    for (std::size_t i = 0; i + 10 < n; ++i) out(body[i], masked[i]);
    // The end mark bypasses out, which would double its 0xFF and turn it into data.
    wire.push_back(0xFF);
    wire.push_back(0xEF);
    wireMask.push_back(0);
    wireMask.push_back(0);
    if (send) send(wire, wireMask);
}

} // namespace emucfg::tn5250
