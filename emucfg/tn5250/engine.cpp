/*
 * Turns the host's 5250 records, fed one byte at a time, into a screen of characters and
 * attributes with a table of fields, and builds the replies. Tn5250RecordByteIn walks header,
 * escape, command, order and data states; collect and complete gather a command or order until its
 * last byte is in, then runCommand or runOrder acts on the shared screen, with the cursor as write
 * address. For double-byte languages a plane of marks tells pair halves and shift cells apart, so
 * writers call keepWhole before overwriting. Replies go the other way: a field's cells, their
 * roles, host bytes, then sendReply.
 */
#include "emucfg/tn5250/engine.h"

#include <algorithm>
#include <cstdlib>

#include "emucfg/tn5250/codes.h"
#include "emucfg/tn5250/codetables.h"
#include "platform/core/codepage.h"

namespace emucfg::tn5250 {

namespace {

// The counters of bytes received and collected stop at the same bound, so a very long record
// cannot overflow them.
constexpr int kPositionLimit = 1 << 20;   // keeps a cursor that runs on without addresses finite

// Indexed by the host byte minus 0x20: host attribute 0x22 reads entry 2, which is 0xE0.
constexpr std::uint8_t kAttributeTable[32] = {
    0x40, 0x41, 0xE0, 0xE1, 0x44, 0x45, 0xE4, 0x07, 0x80, 0x81, 0x88, 0x89, 0x84, 0x85, 0x8C, 0x07,
    0x70, 0x71, 0xD0, 0xD1, 0x64, 0x65, 0xC4, 0x07, 0xA0, 0xA1, 0x20, 0x21, 0xA4, 0xA5, 0x24, 0x07};

// An empty cell (0) and a typed or written blank (0x20) look alike on the screen. Code that must
// tell them apart, such as fieldExitCheck, compares with 0 instead.
bool blank(std::uint8_t c) { return c == 0 || c == 0x20; }

// Rounds down, where C++ division rounds toward zero. With 80 columns position -1 gives row -1,
// and so column 79; plain division would give row 0 and column -1.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

// A byte outside 0x20 to 0x3F is no attribute and gives 0, which keeps the table index in range.
std::uint8_t DisplayAttribute(std::uint8_t host) {
    return host >= 0x20 && host <= 0x3F ? kAttributeTable[host - 0x20] : 0;
}

// A position off the planes reads as 0, just like an empty cell, so loops over a field need no
// bounds test of their own.
std::uint8_t ScreenBuffer::charAt(int column, int row) const {
    return InsidePlanes(column, row) ? characters[static_cast<std::size_t>(row * kPlaneColumns + column)] : 0;
}

std::uint8_t ScreenBuffer::attributeAt(int column, int row) const {
    return InsidePlanes(column, row) ? attributes[static_cast<std::size_t>(row * kPlaneColumns + column)] : 0;
}

// The sink is only stored. It may be null, in which case sendReply drops the reply.
Tn5250Engine::Tn5250Engine(ReplySink* sink) : sink_(sink) { reset(); }

// Back to the state before the first byte of a connection: screen, fields and a half-read record
// all go. The sink and the alarm callback stay. The header bytes need no clearing, as all ten are
// overwritten before they are read.
void Tn5250Engine::reset() {
    screen_ = ScreenBuffer{};
    table_ = FormatTable{};
    state_ = Header;
    byteCount_ = 0;
    recordLength_ = 0;
    buffer_.fill(0);
    collected_ = 0;
    total_ = 0;
    inCommand_ = false;
    runAtEnd_ = false;
    transparent_ = false;
    transparentLeft_ = 0;
    marked_ = false;
    fieldLast_.reset();
}

// ---- screen buffer and format table ---------------------------------------------------------

void Tn5250Engine::putCharacter(int column, int row, std::uint8_t ch) {
    if (!InsidePlanes(column, row)) return;
    // While marked_ is false all marks are kSingle, so no pair can be split and the plain
    // single-byte path skips the work.
    if (marked_) [[unlikely]] markSingle(column, row);
    const auto i = static_cast<std::size_t>(row * kPlaneColumns + column);
    // Character and attribute are written together here. setCharacter writes the character alone,
    // and its callers see to the attribute where they want it changed.
    screen_.characters[i] = ch;
    screen_.attributes[i] = screen_.currentAttribute;
}

// Prepares a cell for a character of its own. The neighbour is checked before the mark changes,
// because keepWhole finds the other half of a pair by the old marks.
void Tn5250Engine::markSingle(int column, int row) {
    if (const int p = markIndex(column, row); p >= 0) {
        keepWhole(p, p + 1, false);
        screen_.marks[static_cast<std::size_t>(p)] = kSingle;
    }
}

// True when the host language has a table of pairs. This decides whether shift bytes and pairs
// leave marks on the screen.
bool Tn5250Engine::doubleByte() const { return !DoubleByteTable(language()).empty(); }

// Index of a cell in the marks and host bytes, or -1 outside them. Their rows are kScreenColumns
// long while those of the character planes are kPlaneColumns, so this index must go through
// planeIndex before it is used on a plane.
int Tn5250Engine::markIndex(int column, int row) const {
    if (column < 0 || row < 0 || column >= kScreenColumns || row >= kPlaneRows) return -1;
    return row * kScreenColumns + column;
}

// Leaves a lone half as a single cell: empty (0) when the caller is erasing, a visible blank
// (0x20) when it is writing. The caller must pass an index inside the marks.
void Tn5250Engine::blankAt(int p, bool erase) {
    screen_.characters[planeIndex(p)] = erase ? 0 : 0x20;
    screen_.marks[static_cast<std::size_t>(p)] = kSingle;
}

// Call before overwriting the cells from `from` up to, not including, `to`. A pair with one half
// inside the range would leave the other half alone outside it, so that outer half is blanked.
// With a pair on cells 10 and 11, keepWhole(11, 12) blanks cell 10. The cells inside are left to
// the caller.
void Tn5250Engine::keepWhole(int from, int to, bool erase) {
    if (!marked_) return;
    // Both ends are brought into the marks and `to` is kept at or above `from`, so the casts below
    // never see a negative number and an empty range stays empty.
    from = std::clamp(from, 0, kMarkedCells);
    to = std::clamp(to, from, kMarkedCells);
    const auto whole = platform::codepage::wholeCharacters(screen_.marks, static_cast<std::size_t>(from),
                                                           static_cast<std::size_t>(to));
    if (whole.from < static_cast<std::size_t>(from)) blankAt(from - 1, erase);
    if (whole.to > static_cast<std::size_t>(to)) blankAt(to, erase);
}

// For a range whose own cells stay in use: a pair lying across either edge loses both halves,
// where keepWhole blanks only the outer one. With a pair on cells 10 and 11, a range starting at
// 11 turns both into blanks.
void Tn5250Engine::cutWhole(int from, int to) {
    if (!marked_) return;
    from = std::clamp(from, 0, kMarkedCells);
    to = std::clamp(to, from, kMarkedCells);
    const auto whole = platform::codepage::wholeCharacters(screen_.marks, static_cast<std::size_t>(from),
                                                           static_cast<std::size_t>(to));
    if (whole.from < static_cast<std::size_t>(from)) {
        blankAt(from - 1, false);
        blankAt(from, false);
    }
    if (whole.to > static_cast<std::size_t>(to)) {
        blankAt(to - 1, false);
        blankAt(to, false);
    }
}

// Writes one single character by mark index. An index outside the marks is ignored, and the
// attribute stays as it was. `erase` only decides what the cut-off half of an overwritten pair
// becomes.
void Tn5250Engine::setCell(int p, std::uint8_t ch, bool erase) {
    if (p < 0 || p >= kMarkedCells) return;
    if (marked_) {
        keepWhole(p, p + 1, erase);
        screen_.marks[static_cast<std::size_t>(p)] = kSingle;
    }
    screen_.characters[planeIndex(p)] = ch;
}

void Tn5250Engine::setShiftIn(int p) {
    if (p < 0 || p >= kMarkedCells) return;
    // Once a cell has a mark other than kSingle, all later writers must keep the marks. They look
    // at marked_ to know that, so it goes up before the shift cell is stored.
    marked_ = true;
    keepWhole(p, p + 1, false);
    screen_.marks[static_cast<std::size_t>(p)] = kShiftInCell;
    screen_.characters[planeIndex(p)] = 0x20;
}

// Moves characters with their marks and host bytes, not attributes. Source cells outside the
// screen arrive as empty single cells, and destinations outside it are dropped. Pairs lying across
// the edges of the range are not looked for here; the caller has to have cut them.
void Tn5250Engine::moveCharacters(int to, int from, int count) {
    const auto copy = [&](int d, int s) {
        if (d < 0 || d >= kMarkedCells) return;
        const bool inside = s >= 0 && s < kMarkedCells;
        screen_.characters[planeIndex(d)] = inside ? screen_.characters[planeIndex(s)] : 0;
        if (marked_) {
            screen_.marks[static_cast<std::size_t>(d)] = inside ? screen_.marks[static_cast<std::size_t>(s)] : kSingle;
            screen_.hostBytes[static_cast<std::size_t>(d)] = inside ? screen_.hostBytes[static_cast<std::size_t>(s)] : 0;
        }
    };
    // The ranges may overlap, so the copy runs in the direction that reads a cell before it is
    // overwritten. Moving 3 cells from 6 to 5 must go upward: 6 to 5, 7 to 6, 8 to 7. Going down
    // would copy cell 8 over 7 before 7 had been read.
    if (to < from)
        for (int i = 0; i < count; ++i) copy(to + i, from + i);
    else
        for (int i = count - 1; i >= 0; --i) copy(to + i, from + i);
}

// Fills up to, not including, `to`, clipped to the screen. The marks are written even when marked_
// is false, which changes nothing then. Pairs across the ends are left to the caller.
void Tn5250Engine::fillCharacters(int from, int to, std::uint8_t ch) {
    for (int p = std::max(from, 0); p < std::min(to, kMarkedCells); ++p) {
        screen_.characters[planeIndex(p)] = ch;
        screen_.marks[static_cast<std::size_t>(p)] = kSingle;
    }
}

void Tn5250Engine::setCharacter(int column, int row, std::uint8_t ch, std::uint8_t mark, std::uint8_t host) {
    if (!InsidePlanes(column, row)) return;
    if (const int p = markIndex(column, row); p >= 0) {
        // The first shift cell or pair half switches the marks on. Until then single characters
        // skip the marks and the host bytes.
        if (mark != kSingle) marked_ = true;
        if (marked_) {
            // Must run before the new mark is stored. When a pair goes over an old one, writing
            // its first half blanks the old second half; the write of the second half then finds a
            // single cell and leaves the new first half alone. Pairs are therefore written first
            // half first.
            keepWhole(p, p + 1, false);
            screen_.marks[static_cast<std::size_t>(p)] = mark;
            screen_.hostBytes[static_cast<std::size_t>(p)] = host;
        }
    }
    screen_.characters[static_cast<std::size_t>(row * kPlaneColumns + column)] = ch;
}

// Steps along the linear position, so the end of a row runs on to the next: with 80 columns,
// column 79 of row 3 is position 319, and 320 is column 0 of row 4. The result may lie below the
// last row; writers ignore such cells.
void Tn5250Engine::advance(int& column, int& row) const {
    const int p = std::clamp(position(column, row) + 1, -kPositionLimit, kPositionLimit);
    row = floorDiv(p, screen_.columns);
    column = p - row * screen_.columns;
}

// The reverse step. It may leave the screen at the top: from column 0 of row 0 it goes to row -1,
// last column.
void Tn5250Engine::retreat(int& column, int& row) const {
    const int p = std::clamp(position(column, row) - 1, -kPositionLimit, kPositionLimit);
    row = floorDiv(p, screen_.columns);
    column = p - row * screen_.columns;
}

// Cells between the field's start and a position, counted along the rows and without a sign, so a
// position before the field counts as well.
int Tn5250Engine::distance(const FormatTableEntry& f, int column, int row) const {
    return std::abs(position(f.StartColumn, f.StartRow) - position(column, row));
}

// Gives the field's last cell, inclusive: start 100 and length 5 end at 104. A length of 0 ends
// one cell before the start, so loops running while the position is at most the end do nothing.
// The length is limited before the cast to int to keep the sum in range.
void Tn5250Engine::fieldEnd(const FormatTableEntry& f, bool excludeSign, int& column, int& row) const {
    const int start = position(f.StartColumn, f.StartRow);
    int p = start + static_cast<int>(std::min<std::uint32_t>(f.length(), kPositionLimit)) - 1;
    // With double-byte characters a field that starts on the screen ends on its last cell at the
    // latest: its reply holds what the host can see, and its runs close where the host sees them.
    if (const int lastCell = screen_.rows * screen_.columns - 1; p > lastCell && start <= lastCell && doubleByte())
        p = lastCell;
    // The sign cell is taken off after the cut to the screen, so for a field that was cut it is
    // the last visible cell. In the example above the digits end at 103.
    if (excludeSign && IsSignedNumeric(f)) --p;
    row = floorDiv(p, screen_.columns);
    column = p - row * screen_.columns;
}

// Both ends belong to the field, and so does the sign cell. The attribute cell in front of the
// field does not.
bool Tn5250Engine::fieldHoldsPosition(const FormatTableEntry& f, int column, int row) const {
    int ec = 0, er = 0;
    fieldEnd(f, false, ec, er);
    const int p = position(column, row);
    return p >= position(f.StartColumn, f.StartRow) && p <= position(ec, er);
}

// The current field is a copy of a table entry, not a reference to it, so whoever changes an
// entry's flags must change the copy too. The copy is tried first; otherwise the first entry in
// table order wins, and a default entry stands for no field.
void Tn5250Engine::findFieldAtCursor() {
    const int c = screen_.cursorColumn, r = screen_.cursorRow;
    if (table_.current.isValid() && fieldHoldsPosition(table_.current, c, r)) return;
    for (const auto& f : table_.entries)
        if (fieldHoldsPosition(f, c, r)) {
            table_.current = f;
            return;
        }
    table_.current = FormatTableEntry{};
}

// False when the table is full; nothing is recorded then.
bool Tn5250Engine::addField(const FormatTableEntry& f) {
    if (table_.entries.size() >= kMaxFields) return false;
    table_.entries.push_back(f);
    int c = 0, r = 0;
    fieldEnd(f, false, c, r);
    // Remembers the field's last cell, so dataByte can tell in one look that a pair must not begin
    // there.
    if (const int p = markIndex(c, r); p >= 0) fieldLast_.set(static_cast<std::size_t>(p));
    return true;
}

// The three go together. A bit left in fieldLast_ would end a double-byte run in the middle of the
// screen where no field ends any more.
void Tn5250Engine::clearFormatTable() {
    table_.entries.clear();
    table_.current = FormatTableEntry{};
    fieldLast_.reset();
}

// Keeps one line only, so a second save replaces the first. Attributes are not saved, and a
// message row outside the planes saves nothing.
void Tn5250Engine::saveMessageLine() {
    const int r = screen_.messageLineRow;
    if (r < 0 || r >= kPlaneRows) return;
    std::copy_n(screen_.characters.begin() + r * kPlaneColumns, kPlaneColumns, screen_.savedMessageLine.begin());
    auto& marks = screen_.savedMessageMarks;
    std::copy_n(screen_.marks.begin() + r * kScreenColumns, kScreenColumns, marks.begin());
    std::copy_n(screen_.hostBytes.begin() + r * kScreenColumns, kScreenColumns, screen_.savedMessageHostBytes.begin());
    // A character whose other half stands on the next or the previous row is saved as a blank: the
    // line comes back alone.
    if (marks.front() == kSecondHalf) {
        // Mark and character change together: a blank still marked as a half would make
        // restoreMessageLine treat it as part of a pair.
        marks.front() = kSingle;
        screen_.savedMessageLine.front() = 0x20;
    }
    if (marks.back() == kFirstHalf) {
        marks.back() = kSingle;
        screen_.savedMessageLine[kScreenColumns - 1] = 0x20;
    }
}

void Tn5250Engine::restoreMessageLine() {
    const int r = screen_.messageLineRow;
    if (r < 0 || r >= kPlaneRows) return;
    const auto& marks = screen_.savedMessageMarks;
    // A Clear Unit since the save may have switched the marks off. A saved line with pairs or
    // shift cells switches them on again first, or keepWhole below would return at once and the
    // marks would not come back.
    if (std::any_of(marks.begin(), marks.end(), [](std::uint8_t m) { return m != kSingle; })) marked_ = true;
    // The whole row is replaced, so a pair reaching in from the row above or out to the row below
    // loses its half there.
    keepWhole(r * kScreenColumns, (r + 1) * kScreenColumns, false);
    std::copy(screen_.savedMessageLine.begin(), screen_.savedMessageLine.end(),
              screen_.characters.begin() + r * kPlaneColumns);
    // Without marks both the saved and the shown line are all single, so there is nothing to copy.
    if (marked_) {
        std::copy(marks.begin(), marks.end(), screen_.marks.begin() + r * kScreenColumns);
        std::copy(screen_.savedMessageHostBytes.begin(), screen_.savedMessageHostBytes.end(),
                  screen_.hostBytes.begin() + r * kScreenColumns);
    }
}

// Empties the characters of the row, and the halves that pairs leave in the rows next to it. The
// attributes stay.
void Tn5250Engine::clearMessageLine() {
    const int r = screen_.messageLineRow;
    if (r < 0 || r >= kPlaneRows) return;
    keepWhole(r * kScreenColumns, (r + 1) * kScreenColumns, true);
    std::fill_n(screen_.characters.begin() + r * kPlaneColumns, kPlaneColumns, std::uint8_t{0});
    if (marked_) std::fill_n(screen_.marks.begin() + r * kScreenColumns, kScreenColumns, kSingle);
}

void Tn5250Engine::resetMdt(bool nonBypassOnly) {
    for (auto& f : table_.entries) {
        // With nonBypassOnly, fields that are not input keep their modified flag.
        if (f.Ffw1 == 0 || (nonBypassOnly && !f.isInput())) continue;
        f.Ffw1 &= static_cast<std::uint8_t>(~kMdt);
        // Mirrors the change into the copy held as the current field; otherwise the copy would go
        // on showing the field as modified.
        if (table_.current.FieldNumber == f.FieldNumber) table_.current.Ffw1 = f.Ffw1;
    }
}

// Empties each input field, sign cell included, and leaves attributes alone. With setMdt the
// emptied fields count as modified and so are sent by the reads that take modified fields.
void Tn5250Engine::nullInputFields(bool setMdt) {
    for (auto& f : table_.entries) {
        if (!f.isInput()) continue;
        int c = f.StartColumn, r = f.StartRow;
        const int start = position(c, r);
        // One call for the whole field is enough: only a pair lying across its start or end has a
        // half that survives outside.
        keepWhole(start, start + static_cast<int>(std::min<std::uint32_t>(f.length(), kPlaneCells)), true);
        for (std::uint32_t i = 0; i < f.length() && i < static_cast<std::uint32_t>(kPositionLimit); ++i) {
            if (InsidePlanes(c, r)) {
                screen_.characters[static_cast<std::size_t>(r * kPlaneColumns + c)] = 0;
                if (const int p = markIndex(c, r); marked_ && p >= 0) screen_.marks[static_cast<std::size_t>(p)] = kSingle;
            } else if (r >= kPlaneRows) {
                // Positions only grow, so once past the last row no later cell can be inside. This
                // ends the loop early for a field with a very long length.
                break;
            }
            advance(c, r);
        }
        if (setMdt) f.Ffw1 |= kMdt;
        if (table_.current.FieldNumber == f.FieldNumber) table_.current.Ffw1 = f.Ffw1;
    }
}

bool Tn5250Engine::anyFieldModified() const {
    return std::any_of(table_.entries.begin(), table_.entries.end(), [](const auto& f) { return (f.Ffw1 & kMdt) != 0; });
}

bool Tn5250Engine::fieldExitCheck() const {
    const FormatTableEntry& f = table_.current;
    // Counted over the whole field, its sign cell included.
    int empty = 0, filled = 0;
    int ec = 0, er = 0;
    fieldEnd(f, false, ec, er);
    const int last = position(ec, er);
    int c = f.StartColumn, r = f.StartRow;
    // Only a 0 cell is empty: a blank, a shift cell and either half of a pair fill theirs.
    for (int i = 0; position(c, r) <= last && i < kPlaneCells; ++i) {
        (screen_.charAt(c, r) == 0 ? empty : filled)++;
        advance(c, r);
    }
    // With adjust type 7 a field is left either full or untouched: of 5 cells, 0 or 5 filled pass
    // and 3 do not. This test comes first, so the mandatory enter flag is not looked at for such a
    // field.
    if (AdjustType(f) == 7) return empty == 0 || filled == 0;
    // One filled cell is enough here.
    if (f.Ffw2 & kFfw2MandatoryEnter) return filled > 0;
    return true;
}

void Tn5250Engine::positionCursor() {
    // An insert cursor address from this record comes before any field. Each record's header sets
    // both parts to -1, so an address from an earlier record does not count.
    if (screen_.insertCursorColumn >= 0 && screen_.insertCursorRow >= 0) {
        screen_.cursorColumn = screen_.insertCursorColumn;
        screen_.cursorRow = screen_.insertCursorRow;
        // Cleared first, as the address may lie outside all fields and the old current field must
        // not stay.
        table_.current = FormatTableEntry{};
        for (const auto& f : table_.entries)
            if (fieldHoldsPosition(f, screen_.cursorColumn, screen_.cursorRow)) {
                table_.current = f;
                break;
            }
        return;
    }
    // Without an address the cursor goes to the first input field in table order, which is the
    // order the host defined them in.
    for (const auto& f : table_.entries)
        if (f.isInput()) {
            screen_.cursorColumn = f.StartColumn;
            screen_.cursorRow = f.StartRow;
            table_.current = f;
            return;
        }
    // No input field at all: the top left cell, and no current field.
    screen_.cursorColumn = 0;
    screen_.cursorRow = 0;
    table_.current = FormatTableEntry{};
}

void Tn5250Engine::soundAlarm() {
    // The callback is optional; without one the alarm is silent.
    if (alarm) alarm();
}

// Collects the field's cells without the sign cell. `characters` must come in empty, as its size
// is the limit that stops a very long field. The optional marks and host bytes stay in step with
// it, one entry a cell.
void Tn5250Engine::fieldCells(const FormatTableEntry& f, std::vector<std::uint8_t>& characters,
                              std::vector<std::uint8_t>* marks, std::vector<std::uint8_t>* host) const {
    int ec = 0, er = 0;
    fieldEnd(f, true, ec, er);
    const int last = position(ec, er);
    int c = f.StartColumn, r = f.StartRow;
    while (position(c, r) <= last && static_cast<int>(characters.size()) < kPlaneCells) {
        characters.push_back(screen_.charAt(c, r));
        if (marks) marks->push_back(screen_.markAt(c, r));
        if (host) host->push_back(screen_.hostByteAt(c, r));
        advance(c, r);
    }
}

namespace {

// The roles of a field's cells (CellRole); true when the cells end on the last pair of a run still
// open. A shift-out opens a run only where a double-byte character, a blank pair of cells, a
// shift-out or the shift-in follows it. A run without its own shift-in (one the host left open, or
// one that meets what no double-byte character fills) ends after its last double-byte character:
// the cell after it takes the shift-in's place and the cells after that are cells of their own; such
// a run without a double-byte character is none (its shift-out the blank it shows).
bool AssignRoles(std::span<const std::uint8_t> chars, std::span<const std::uint8_t> marks, std::vector<CellRole>& roles,
                 std::vector<int>* runStart, int start) {
    const std::size_t n = chars.size();
    roles.assign(n, CellRole::Single);
    // For each cell, the position of the shift-out that opened its run, or -1 outside a run.
    if (runStart) runStart->assign(n, -1);
    // Both halves must be there. A half alone, for instance one cut off by the field's edge, is no
    // pair and is handled as a stray cell.
    const auto pairAt = [&](std::size_t i) { return i + 1 < n && marks[i] == kFirstHalf && marks[i + 1] == kSecondHalf; };
    const auto blanksAt = [&](std::size_t i) {
        return i + 1 < n && marks[i] == kSingle && marks[i + 1] == kSingle && blank(chars[i]) && blank(chars[i + 1]);
    };
    int open = -1;       // the shift-out of the run the walk is in
    int lastPair = -1;   // the first cell of that run's last double-byte character
    // Also notes the run a cell belongs to, taken from `open` at the moment of the call. That is
    // why the code below sets a closing cell before it resets `open`, and the cells after a run
    // only once it is reset.
    const auto set = [&](std::size_t i, CellRole role) {
        roles[i] = role;
        if (runStart) (*runStart)[i] = open < 0 ? -1 : start + open;
    };
    // The run cannot go on at `end` (the cells' end, or a cell it cannot hold): where the walk goes
    // on outside it. Between its last double-byte character and `end` stand only blank cells and
    // shift-outs.
    const auto endRun = [&](std::size_t end) {
        // The first cell after the shift-out; `from - 1` below is the shift-out itself.
        std::size_t from = static_cast<std::size_t>(open) + 1;
        if (lastPair < 0) {
            open = -1;
            set(from - 1, CellRole::Stray);
        } else {
            // The closing shift-in goes right after the last pair. With the shift-out on 0, a pair
            // on 1 and 2, blanks on 3 and 4 and a letter on 5, cell 3 becomes Cut, 4 a cell of its
            // own, and the walk goes on at 5. If the letter stood on 3, it would itself become the
            // Cut cell and the walk would go on at 4.
            const std::size_t shiftIn = static_cast<std::size_t>(lastPair) + 2;
            set(shiftIn, CellRole::Cut);
            open = -1;
            if (shiftIn == end) return end + 1;
            from = shiftIn + 1;
        }
        // What is left before `end` is now outside the run: blanks stand for themselves, further
        // shift-outs turn into strays.
        for (std::size_t i = from; i < end; ++i) set(i, marks[i] == kSingle ? CellRole::Single : CellRole::Stray);
        return end;
    };
    for (std::size_t i = 0; i < n;) {
        const std::uint8_t m = marks[i];
        if (open < 0) {
            const std::size_t next = i + 1;
            // A shift-out followed by anything else opens nothing and falls through to Stray, as
            // does a pair that no shift-out stands before.
            if (m == kShiftOutCell && next < n &&
                (marks[next] == kShiftInCell || marks[next] == kShiftOutCell || pairAt(next) || blanksAt(next))) {
                open = static_cast<int>(i);
                lastPair = -1;
                set(i++, CellRole::ShiftOut);
            } else if (pairAt(i)) {
                set(i++, CellRole::Stray);
                set(i++, CellRole::Stray);
            } else {
                set(i, m == kSingle ? CellRole::Single : CellRole::Stray);
                ++i;
            }
        } else if (pairAt(i)) {
            // Moves on with each pair, so endRun knows how far the run really reaches; blank pairs
            // do not move it.
            lastPair = static_cast<int>(i);
            set(i++, CellRole::PairFirst);
            set(i++, CellRole::PairSecond);
        } else if (blanksAt(i)) {
            set(i++, CellRole::BlankFirst);
            set(i++, CellRole::BlankSecond);
        } else if (m == kShiftOutCell) {
            set(i++, CellRole::ShiftOutAgain);
        } else if (m == kShiftInCell) {
            set(i++, CellRole::ShiftIn);
            // After the call above, so that the shift-in still counts as part of its run.
            open = -1;
        } else {
            // endRun may return `i` unchanged. The walk still gets on, because the run is closed
            // by then and the next pass takes the cell as one outside a run.
            i = endRun(i);
        }
    }
    if (open < 0) return false;
    // Must be tested before endRun: the cell after the last pair would be index n, past the end of
    // the roles. The caller is told instead and finds a place for the shift-in itself.
    if (lastPair >= 0 && static_cast<std::size_t>(lastPair) + 2 == n) return true;
    endRun(n);
    return false;
}

} // namespace

std::vector<CellRole> Tn5250Engine::cellRoles(const FormatTableEntry& f, std::vector<int>* runStart) const {
    std::vector<std::uint8_t> chars, marks;
    fieldCells(f, chars, &marks, nullptr);
    std::vector<CellRole> roles;
    // Without marks no cell can be part of a run, so the walk is skipped.
    if (!marked()) {
        roles.assign(chars.size(), CellRole::Single);
        if (runStart) runStart->assign(chars.size(), -1);
        return roles;
    }
    // The field's start is passed on so that runStart holds screen positions, not indexes into the
    // field.
    AssignRoles(chars, marks, roles, runStart, position(f.StartColumn, f.StartRow));
    return roles;
}

// Builds the bytes a field sends to the host. `trimmed` drops blank cells at the end, and
// `zeroAsBlank` sends empty cells as EBCDIC blanks (0x40) instead of looking 0 up in the code
// table.
std::vector<std::uint8_t> Tn5250Engine::fieldData(const FormatTableEntry& f, bool trimmed, bool zeroAsBlank) const {
    std::vector<std::uint8_t> cells, marks, host;
    const bool pairs = marked();
    fieldCells(f, cells, pairs ? &marks : nullptr, pairs ? &host : nullptr);
    const int language = this->language();
    const auto single = [&](std::uint8_t ch) { return ch == 0 && zeroAsBlank ? std::uint8_t{0x40} : PcToHost(language, ch); };
    // fieldCells leaves the sign cell out, so it is read here from the field's full end.
    const auto negative = [&] {
        if (!IsSignedNumeric(f)) return false;
        int sc = 0, sr = 0;
        fieldEnd(f, false, sc, sr);
        return screen_.charAt(sc, sr) == '-';
    };
    // A negative number carries its sign in the zone of its last digit: 3 is 0xF3 in EBCDIC and
    // goes as 0xD3.
    const auto zoneD = [](std::uint8_t b) { return static_cast<std::uint8_t>((b & 0x0F) | 0xD0); };
    std::vector<std::uint8_t> out;
    if (!pairs) {
        // At least one cell is kept, so a blank field still sends a byte.
        if (trimmed)
            while (cells.size() > 1 && blank(cells.back())) cells.pop_back();
        out.reserve(cells.size());
        for (std::uint8_t ch : cells) out.push_back(single(ch));
        // A signed field showing "123-" sends F1 F2 D3: the sign cell adds no byte of its own.
        if (!out.empty() && negative()) out.back() = zoneD(out.back());
        return out;
    }
    // A byte a cell at most, pairs as the host sent them, and every run closed inside the field: its
    // reply never holds more bytes than the field has cells and always parses.
    std::vector<CellRole> roles;
    // True when the last pair reaches the last cell, which leaves the shift-in without a place.
    // That is settled after the loop.
    const bool openAtEnd = AssignRoles(cells, marks, roles, nullptr, 0);
    const std::size_t n = cells.size();
    // The field's cells, its sign cell included.
    const std::size_t room = n + (IsSignedNumeric(f) ? 1 : 0);
    // What each byte is: a character of its own, one that trimming drops (an empty or blank cell of
    // its own at the end), or a shift byte or a pair's.
    enum Kind : std::uint8_t { Own, OwnBlank, Double };
    std::vector<Kind> kinds;
    out.reserve(room);
    kinds.reserve(room);
    // The bytes and their kinds grow together; trimming and the sign below rely on the two having
    // equal length.
    const auto put = [&](std::uint8_t b, Kind k) {
        out.push_back(b);
        kinds.push_back(k);
    };
    for (std::size_t i = 0; i < n; ++i) {
        switch (roles[i]) {
        case CellRole::Single: put(single(cells[i]), blank(cells[i]) ? OwnBlank : Own); break;
        // Kept as a character of its own, not as a blank cell, so trimming does not drop it.
        case CellRole::Stray: put(single(0x20), Own); break;
        case CellRole::ShiftOut: put(0x0E, Double); break;
        // The run is open already, so a second shift-out sends nothing and the reply gets one byte
        // shorter than the cells.
        case CellRole::ShiftOutAgain: break;
        case CellRole::ShiftIn:
        // A Cut cell gives up its own character to the shift-in that closes the run.
        case CellRole::Cut: put(0x0F, Double); break;
        case CellRole::PairFirst:
        // The host's own bytes go back, not a translation of the characters shown, so even a pair
        // unknown to the table returns as it came.
        case CellRole::PairSecond: put(host[i], Double); break;
        case CellRole::BlankFirst:
        // Blanks inside a run count as double-byte text, so trimming cannot eat into the run.
        case CellRole::BlankSecond: put(single(cells[i]), Double); break;
        }
    }
    const bool minus = negative();
    if (openAtEnd) {
        // The run the field's cells end inside closes after them where a cell is spare (the sign
        // cell's, unless the minus needs it); else its last pair gives up its two cells, never one,
        // to the shift-in and a blank.
        if (out.size() + (minus ? 2 : 1) <= room) {
            // Six cells with a sign cell, filled by a shift-out and two pairs: 5 bytes, room for
            // 6. Without a minus the shift-in is the sixth. With one, two more bytes would be
            // needed, and the branch below is taken.
            put(0x0F, Double);
        } else {
            // Five cells without a sign, holding a shift-out and two pairs, send the shift-out,
            // the first pair, 0x0F and a blank. The shift-in keeps the kind of the byte it
            // replaces, while the blank may be trimmed.
            const std::size_t at = out.size() - 2;
            out[at] = 0x0F;
            out[at + 1] = single(0x20);
            kinds[at + 1] = OwnBlank;
        }
    }
    // Stops at the first byte that is not a blank cell of its own, so a closing shift-in is never
    // dropped.
    if (trimmed)
        while (out.size() > 1 && kinds.back() == OwnBlank) {
            out.pop_back();
            kinds.pop_back();
        }
    if (!out.empty() && minus) {
        // Never a shift byte's or a pair's zone: after double-byte text the sign goes as a negative
        // zero digit, in the sign cell's place.
        if (kinds.back() != Double) out.back() = zoneD(out.back());
        else if (out.size() < room) out.push_back(0xD0);
    }
    return out;
}

// Copies the planes and the field table as they stand, without changing the screen.
ScreenSnapshot Tn5250Engine::captureSnapshot() const {
    ScreenSnapshot s;
    s.characters.assign(screen_.characters.begin(), screen_.characters.end());
    s.attributes.assign(screen_.attributes.begin(), screen_.attributes.end());
    s.fields = table_.entries;
    const char* codePage = DoubleBytePcCodePage(language());
    // Languages without pairs need no rewriting, and `halves` stays empty for them.
    if (!codePage) return s;
    // In the file a pair keeps its two bytes side by side; anything a reader of the double-byte
    // code page would pair with its neighbour is "?": a half whose other half stands on another row
    // and a character of its own whose byte leads a pair there (an accented letter of the
    // single-byte table).
    s.halves.assign(s.characters.size(), kSingle);
    for (int row = 0; row < kPlaneRows; ++row)
        for (int column = 0; column < kPlaneColumns; ++column) {
            const auto i = static_cast<std::size_t>(row * kPlaneColumns + column);
            const std::uint8_t m = screen_.markAt(column, row);
            // Both halves must stand in one row, because each row is read by itself.
            if (m == kFirstHalf && column + 1 < kScreenColumns && screen_.markAt(column + 1, row) == kSecondHalf) {
                s.halves[i] = kFirstHalf;
                s.halves[i + 1] = kSecondHalf;
                // Steps over the second half, which would otherwise be looked at alone and turned
                // into "?".
                ++column;
            } else if (m == kFirstHalf || m == kSecondHalf ||
                       platform::codepage::isLeadByte(s.characters[i], codePage)) {
                s.characters[i] = '?';
            }
        }
    return s;
}

// ---- the data stream --------------------------------------------------------------------------

Tn5250Engine::Length Tn5250Engine::commandLength(std::uint8_t code) {
    using namespace command;
    // Fixed lengths count the code byte itself: Write To Display is the code and two control
    // characters, 3 in all. For a Field length the first number is where the length bytes start
    // and the second how many there are.
    switch (code) {
    case kClearUnit: case kClearFormatTable: case kReadImmediate: case kReadImmediateAlternate: case kReadScreen:
    case kSaveScreen:
    case kReadScreenVariant64: case kReadScreenVariant66: case kReadScreenVariant68: case kReadScreenVariant6A:
    case kReadScreenVariant6C:
        return {LengthKind::Fixed, 1};
    case kClearUnitAlternate: return {LengthKind::Fixed, 2};
    case kWriteToDisplay: case kReadInputFields: case kReadMdtFields: case kReadMdtAlternate: case kReserved16:
        return {LengthKind::Fixed, 3};
    case kRoll: return {LengthKind::Fixed, 4};
    case kSavePartialScreen: return {LengthKind::Fixed, 6};
    // These have no length that the engine reads; they take in the rest of the record and run at
    // its end.
    case kWriteStructuredField: case kRestoreScreen: return {LengthKind::ToEnd};
    case kRestorePartialScreen: return {LengthKind::Field, 2, 2};
    case kStructuredField: return {LengthKind::Field, 1, 2};
    default: return {LengthKind::UntilEscape};   // the two Write Error Codes and unknown codes
    }
}

Tn5250Engine::Length Tn5250Engine::orderLength(std::uint8_t code) {
    using namespace order;
    switch (code) {
    case kSetBufferAddress: case kInsertCursor: case kMoveCursor: case kWriteExtendedAttribute: case kTransparentData:
        return {LengthKind::Fixed, 3};
    case kRepeatToAddress: return {LengthKind::Fixed, 4};
    // The length byte stands at offset 3 and counts itself: a value of 2 makes the order 5 bytes
    // long, with one type byte at offset 4.
    case kEraseToAddress: return {LengthKind::Field, 3, 1};
    case kStartOfHeader: return {LengthKind::Soh};
    case kStartOfField: return {LengthKind::Sf};
    case kWriteToDisplayStructuredField: return {LengthKind::Field, 1, 2};
    // An unknown order is one byte long, so it is passed over alone and the next byte is looked at
    // afresh.
    default: return {LengthKind::Fixed, 1};
    }
}

bool Tn5250Engine::isDataByte(std::uint8_t b) {
    // The shift bytes, attributes (0x20 to 0x3F) and characters count as data. What is left, 0xFF
    // among it, goes to the order reader. Escape is tested before this is asked.
    return b == 0x00 || b == 0x0E || b == 0x0F || b == 0x1C || (b >= 0x20 && b <= 0xFE);
}

void Tn5250Engine::collect(std::uint8_t b) {
    // Bytes past the buffer are counted but not kept, so a long command still ends at the right
    // byte. Code that reads the buffer up to collected_ must limit it to kOrderBuffer - 1.
    if (collected_ < kOrderBuffer - 1) buffer_[static_cast<std::size_t>(collected_)] = b;
    if (collected_ < kPositionLimit) ++collected_;
    // The first byte is the code, and it settles how the end will be found. Commands and orders
    // share values, so inCommand_ must be right before this call.
    if (collected_ == 1) {
        expected_ = inCommand_ ? commandLength(b) : orderLength(b);
        total_ = 0;
        // A command with no length of its own is left for endOfRecordCheck to run when the record
        // ends.
        if (inCommand_ && (expected_.kind == LengthKind::ToEnd || expected_.kind == LengthKind::UntilEscape))
            runAtEnd_ = true;
    }
}

bool Tn5250Engine::complete() {
    switch (expected_.kind) {
    case LengthKind::Fixed:
        return collected_ >= expected_.fixed;
    case LengthKind::UntilEscape:
    // These never end by count. An escape or the end of the record finishes them.
    case LengthKind::ToEnd:
        return false;
    case LengthKind::Field:
        if (collected_ < expected_.fixed + expected_.width) return false;
        // Worked out once, when all length bytes are in; 0 means not yet. The total is at least
        // large enough to hold the length bytes, so a length of 0 cannot end before them. For
        // Restore Partial Screen a length of 0x0010 gives 16 + 2 = 18 bytes.
        if (total_ == 0) {
            int l = 0;
            for (int i = 0; i < expected_.width; ++i) l = (l << 8) | buffer_[static_cast<std::size_t>(expected_.fixed + i)];
            total_ = std::max(l + expected_.fixed, expected_.fixed + expected_.width);
        }
        return collected_ >= total_;
    case LengthKind::Soh:
        // The byte after the code counts what follows it: 7 makes 9 bytes, 0 ends the order after
        // 2.
        return collected_ >= 2 && collected_ >= buffer_[1] + 2;
    case LengthKind::Sf:
        if (collected_ < 2) return false;
        // The top two bits tell a format or control word from an attribute, whose range 0x20 to
        // 0x3F has them clear. Code, attribute and two length bytes make 4; a format word adds 2,
        // and a control word after it 2 more.
        if ((buffer_[1] & 0xC0) == 0) return collected_ >= 4;
        if (collected_ < 4) return false;
        return collected_ >= ((buffer_[3] & 0xC0) == 0 ? 6 : 8);
    }
    return false;
}

void Tn5250Engine::startCommand() {
    state_ = Command;
    inCommand_ = true;
    collected_ = 0;
    total_ = 0;
    runAtEnd_ = false;
    // Clears what an earlier, longer command or order left behind, so its bytes cannot be taken
    // for parameters of this one.
    buffer_.fill(0);
}

void Tn5250Engine::Tn5250RecordByteIn(std::uint8_t b) {
    if (byteCount_ < kPositionLimit) ++byteCount_;
    switch (state_) {
    case Header:
        // The count was raised above, so it runs from 1 to 10 in this state and the index from 0
        // to 9.
        header_[static_cast<std::size_t>(byteCount_ - 1)] = b;
        // Cleared as a record begins, so that afterwards the flag tells whether this record
        // changed the screen.
        if (byteCount_ == 1) screen_.screenChanged = false;
        if (byteCount_ == 10) {
            // High byte first. The length counts these ten header bytes too.
            recordLength_ = (header_[0] << 8) | header_[1];
            screen_.insertCursorColumn = -1;
            screen_.insertCursorRow = -1;
            state_ = WaitEscape;
            // A record may be its header and nothing more; it has to end here, or the next
            // record's header would be read as commands.
            endOfRecordCheck();
        }
        return;
    case WaitEscape:
        // Bytes before an escape belong to no command and are skipped.
        if (b == kEscape) startCommand();
        break;
    case Command:
        // collected_ must be above 0, since before a command's first byte expected_ still
        // describes the one before it.
        if (expected_.kind == LengthKind::UntilEscape && collected_ > 0 && b == kEscape) {
            runAtEnd_ = false;
            runCommand();
            startCommand();
            break;
        }
        collect(b);
        if (complete()) {
            runAtEnd_ = false;
            // Set before the command runs, because Write To Display moves on to Data and that must
            // not be overwritten.
            state_ = WaitEscape;
            runCommand();
        }
        break;
    case Order:
        // Transparent bytes go to the screen untranslated, one a cell, and an escape or a shift
        // byte among them has no effect. The last one returns the engine to ordinary data.
        if (transparent_) {
            writeAtCursor(b);
            if (--transparentLeft_ <= 0) {
                transparent_ = false;
                state_ = Data;
            }
            break;
        }
        collect(b);
        if (complete()) {
            // Set before the order runs: Transparent Data puts the state back to Order to receive
            // its bytes.
            state_ = Data;
            runOrder();
        }
        break;
    case Data:
        if (b == kEscape) {
            startCommand();
        } else if (isDataByte(b)) {
            dataByte(b);
        } else {
            state_ = Order;
            inCommand_ = false;
            collected_ = 0;
            collect(b);
            // An order of a single byte is complete at once and must not wait for a byte that
            // belongs to the data after it.
            if (complete()) {
                state_ = Data;
                runOrder();
            }
        }
        break;
    }
    endOfRecordCheck();
}

// Called after each byte of a record's body and after a complete header. The record ends when its
// announced length has arrived, whatever state the engine is in.
void Tn5250Engine::endOfRecordCheck() {
    // A length below the header's own ten bytes ends the record after its header.
    if (state_ == Header || byteCount_ < std::max(recordLength_, 10)) return;
    // Runs the command that was waiting for the end. An order or a fixed-length command that is
    // still short of bytes is dropped with the record.
    if (runAtEnd_ && state_ == Command) {
        runAtEnd_ = false;
        runCommand();
    }
    // Left until the record is through, so that the fields and the insert cursor address it
    // brought are known.
    if (screen_.cursorToBePositioned) positionCursor();
    state_ = Header;
    byteCount_ = 0;
    collected_ = 0;
    runAtEnd_ = false;
    transparent_ = false;
}

void Tn5250Engine::runCommand() {
    using namespace command;
    const std::uint8_t code = buffer_[0];
    switch (code) {
    case kClearUnit:
        screen_.keyboardLocked = true;
        screen_.screenChanged = true;
        screen_.characters.fill(0);
        screen_.attributes.fill(0);
        if (marked_) screen_.marks.fill(kSingle);   // all single already unless something was marked
        // With all marks single again, writers may go back to the path without them.
        marked_ = false;
        screen_.errorShown = false;
        clearFormatTable();
        screen_.currentAttribute = 0;
        // Forgets an address set earlier in this same record, as the screen it was meant for is
        // gone.
        screen_.insertCursorColumn = -1;
        screen_.insertCursorRow = -1;
        break;
    case kClearUnitAlternate:
        screen_.keyboardLocked = true;
        screen_.screenChanged = true;
        break;
    case kClearFormatTable:
        screen_.keyboardLocked = true;
        screen_.screenChanged = true;
        clearFormatTable();
        break;
    case kWriteToDisplay:
        writeToDisplay(buffer_[1], buffer_[2]);
        // The caller has just set WaitEscape. Data and orders follow this command directly, so it
        // is replaced.
        state_ = Data;
        break;
    case kWriteErrorCode: writeErrorCode(); break;
    case kWriteErrorCodeToWindow: writeErrorCodeToWindow(); break;
    case kReadInputFields:
    case kReadMdtFields:
    case kReadMdtAlternate:
        // The two control characters work as in a Write To Display, but no data follows, so the
        // state stays WaitEscape. Nothing is sent here; pendingRead notes which read the host has
        // asked for.
        writeToDisplay(buffer_[1], buffer_[2]);
        screen_.pendingRead = code == kReadInputFields ? 1 : code == kReadMdtFields ? 2 : 3;
        break;
    case kReadImmediate: readImmediate(false); break;
    case kReadImmediateAlternate: readImmediate(true); break;
    case kReadScreen:
    case kSaveScreen: readScreen(); break;
    case kWriteStructuredField:
        // Answers only the 5250 query, whose five bytes must match in full. The count is tested
        // because the command runs at the end of the record, however few bytes it brought.
        if (collected_ >= 6 && buffer_[1] == 0x00 && buffer_[2] == 0x05 && buffer_[3] == 0xD9 && buffer_[4] == 0x70 &&
            buffer_[5] == 0x00)
            query();
        break;
    default: break;   // ignored commands
    }
}

void Tn5250Engine::writeToDisplay(std::uint8_t cc1, std::uint8_t cc2) {
    screen_.screenChanged = true;
    if (cc1 != 0) screen_.keyboardLocked = true;
    // CC1 taken as a plain number: the values hosts send (multiples of 0x20) only lock the keyboard.
    switch (cc1) {
    // Where both steps run, the modified flags are reset first: with 6 the other order would clear
    // the very flags that nullInputFields(true) sets.
    case 2: resetMdt(true); break;
    case 3: resetMdt(false); break;
    case 4: nullInputFields(true); break;
    case 5: resetMdt(true); nullInputFields(false); break;
    case 6: resetMdt(true); nullInputFields(true); break;
    case 7: resetMdt(false); nullInputFields(false); break;
    default: break;
    }
    // With the bit 0x40 set the cursor stays where the data leaves it.
    screen_.cursorToBePositioned = (cc2 & 0x40) == 0;
    // Comes after the lock above, so a record that asks for both ends unlocked: CC1 0x20 with CC2
    // 0x48 locks, leaves the cursor in place and unlocks.
    if (cc2 & 0x08) screen_.keyboardLocked = false;
    if (cc2 & 0x04) soundAlarm();
}

// The cursor moves on even when the cell lies outside the planes and nothing is written, so later
// bytes keep the places the host counted for them.
void Tn5250Engine::writeAtCursor(std::uint8_t ch) {
    putCharacter(screen_.cursorColumn, screen_.cursorRow, ch);
    advance(screen_.cursorColumn, screen_.cursorRow);
}

void Tn5250Engine::writeMarkedAtCursor(std::uint8_t ch, std::uint8_t mark, std::uint8_t host) {
    // setCharacter leaves attributes alone, so the current one is stored next, before the cursor
    // moves on.
    setCharacter(screen_.cursorColumn, screen_.cursorRow, ch, mark, host);
    if (InsidePlanes(screen_.cursorColumn, screen_.cursorRow))
        screen_.attributes[static_cast<std::size_t>(screen_.cursorRow * kPlaneColumns + screen_.cursorColumn)] =
            screen_.currentAttribute;
    advance(screen_.cursorColumn, screen_.cursorRow);
}

void Tn5250Engine::writePairAtCursor(std::uint8_t lead, std::uint8_t trail, std::uint8_t host1, std::uint8_t host2) {
    const int p = markIndex(screen_.cursorColumn, screen_.cursorRow);
    // A pair that would begin outside the marked cells or on their last one becomes two blanks.
    // The cursor still moves two cells, as the host expects.
    if (p < 0 || p + 1 >= kMarkedCells) {
        writeAtCursor(0x20);
        writeAtCursor(0x20);
        return;
    }
    writeMarkedAtCursor(lead, kFirstHalf, host1);
    writeMarkedAtCursor(trail, kSecondHalf, host2);
}

// Handles one byte of display data. The shift state and a waiting first byte live in the screen,
// so they last from byte to byte.
void Tn5250Engine::dataByte(std::uint8_t b) {
    ScreenBuffer& s = screen_;
    if (b == 0x0E || b == 0x0F) {
        s.shiftOut = b == 0x0E;
        s.halfPair = false;
        // A shift byte takes up a cell on the screen, shown as a blank. Skipping it would move the
        // rest of the line one cell to the left.
        if (doubleByte()) writeMarkedAtCursor(0x20, b == 0x0E ? kShiftOutCell : kShiftInCell);
        else writeAtCursor(0x20);
        return;
    }
    // A double-byte character never crosses a field's end: a pair that would begin on a field's
    // last cell ends there the run the host left open, and the byte is a character of its own (a
    // signed-numeric field's sign).
    if (s.shiftOut && !s.halfPair) {
        const int p = markIndex(s.cursorColumn, s.cursorRow);
        // Tested only between pairs; once a first byte has been taken, its second must follow it.
        if (p >= 0 && fieldLast_.test(static_cast<std::size_t>(p)) && doubleByte()) s.shiftOut = false;
    }
    if (s.shiftOut) {
        if (!s.halfPair) {
            // Nothing is written and the cursor stays until the second byte tells which character
            // it is.
            s.pair[0] = b;
            s.halfPair = true;
            return;
        }
        s.halfPair = false;
        s.pair[1] = b;
        const auto pc = HostPairToPc(language(), s.pair[0], s.pair[1]);
        if (doubleByte()) {
            // An unknown pair shows as "XX" but keeps its host bytes, from which fieldData can
            // send it back unchanged.
            writePairAtCursor(pc ? (*pc)[0] : 'X', pc ? (*pc)[1] : 'X', s.pair[0], s.pair[1]);
        } else {
            writeAtCursor('X');
            writeAtCursor('X');
        }
        return;
    }
    if (b >= 0x20 && b <= 0x3F) {
        // The cell holding an attribute byte is empty and shown without attributes; the new
        // attribute applies from the next cell on.
        s.currentAttribute = 0;
        writeAtCursor(0);
        s.currentAttribute = DisplayAttribute(b);
        return;
    }
    const std::uint8_t c = HostToPc(language(), b);
    // 0xFF here means the table has no character for the byte, and the cell stays empty.
    writeAtCursor(c == 0xFF ? 0 : c);
}

// Translates one byte of message text without touching the screen; the caller keeps the shift
// state between calls. It returns the number of cells: 0 for the first byte of a pair, 2 once the
// pair is complete, else 1. With 2 cells `mark` is that of the first, and the caller marks the
// second.
int Tn5250Engine::translateText(std::uint8_t b, bool& shiftOut, bool& half, std::uint8_t& first,
                                std::uint8_t out[2], std::uint8_t& mark, std::uint8_t host[2]) const {
    const bool marking = doubleByte();
    mark = kSingle;
    if (b == 0x0E || b == 0x0F) {
        shiftOut = b == 0x0E;
        half = false;
        out[0] = 0x20;
        if (marking) mark = b == 0x0E ? kShiftOutCell : kShiftInCell;
        return 1;
    }
    if (shiftOut) {
        if (!half) {
            first = b;
            half = true;
            return 0;
        }
        half = false;
        const auto pc = HostPairToPc(language(), first, b);
        host[0] = first;
        host[1] = b;
        out[0] = pc ? (*pc)[0] : 'X';
        out[1] = pc ? (*pc)[1] : 'X';
        if (marking) mark = kFirstHalf;
        return 2;
    }
    // An attribute byte takes its cell but, unlike in dataByte, does not change the attribute of
    // what follows.
    out[0] = b >= 0x20 && b <= 0x3F ? 0 : HostToPc(language(), b);
    return 1;
}

void Tn5250Engine::writeErrorCode() {
    ScreenBuffer& s = screen_;
    s.keyboardLocked = true;
    s.errorShown = true;
    s.screenChanged = true;
    // The text: the bytes after the code that arrived, up to a zero byte.
    const int n = std::min(collected_, kOrderBuffer - 1);
    // Offset 0 is the command code.
    int start = 1;
    int end = start;
    while (end < n && buffer_[static_cast<std::size_t>(end)] != 0) ++end;
    // The text may start with an insert cursor order. Its three bytes move the cursor and are not
    // part of the message.
    if (end - start > 4 && buffer_[1] == order::kInsertCursor) {
        setAddress(s.cursorColumn, s.cursorRow, buffer_[2], buffer_[3]);
        start += 3;
    }
    // Must come before the line is cleared, or an empty line would be saved.
    saveMessageLine();
    clearMessageLine();
    const int row = s.messageLineRow;
    int column = 0;
    bool shift = false, half = false;
    std::uint8_t first = 0;
    for (int i = start; i < end && column < s.columns; ++i) {
        const std::uint8_t b = buffer_[static_cast<std::size_t>(i)];
        if (b == 0xFF) break;
        std::uint8_t out[2], host[2] = {0, 0};
        std::uint8_t mark = kSingle;
        const int k = translateText(b, shift, half, first, out, mark, host);
        // The column moves by the cells really used, so the first byte of a pair, which gives
        // none, leaves no gap.
        column += putText(column, row, k, out, mark, host);
    }
    // The error text: the message line from its first non-blank character, without trailing blanks.
    s.errorText.fill(0);
    if (row >= 0 && row < kPlaneRows) {
        const auto* line = s.characters.data() + row * kPlaneColumns;
        int from = 0, to = s.columns;
        while (from < to && blank(line[from])) ++from;
        while (to > from && blank(line[to - 1])) --to;
        // The array was zeroed above, so the text ends at the first 0.
        std::copy(line + from, line + to, s.errorText.begin());
    }
}

// Writes what translateText gave and returns the number of cells used, cut at the right edge.
int Tn5250Engine::putText(int column, int row, int count, const std::uint8_t out[2], std::uint8_t mark,
                          const std::uint8_t host[2]) {
    if (mark == kFirstHalf) {
        // A pair stands whole in the line or not at all: a blank where its second half cannot go.
        if (column + 1 >= screen_.columns) {
            setCharacter(column, row, 0x20, kSingle);
            return 1;
        }
        setCharacter(column, row, out[0], kFirstHalf, host[0]);
        setCharacter(column + 1, row, out[1], kSecondHalf, host[1]);
        return 2;
    }
    int j = 0;
    for (; j < count && column + j < screen_.columns; ++j) setCharacter(column + j, row, out[j], mark);
    return j;
}

void Tn5250Engine::writeErrorCodeToWindow() {
    ScreenBuffer& s = screen_;
    s.keyboardLocked = true;
    s.errorShown = true;
    s.screenChanged = true;
    saveMessageLine();
    s.errorText.fill(0);
    const int arrived = std::min(collected_, kOrderBuffer - 1);
    // Without both columns there is no window. The keyboard is locked and the line saved by then,
    // and the error text is empty.
    if (arrived < 3) return;
    // Columns count from 1, so the first byte goes to startColumn - 1. Unlike writeErrorCode, this
    // leaves the rest of the message line as it was.
    const int startColumn = buffer_[1];
    const int endColumn = buffer_[2];
    const int row = s.messageLineRow;
    const bool rowInside = row >= 0 && row < kPlaneRows;
    auto put = [&](int column, std::uint8_t ch, std::uint8_t mark, std::uint8_t host = 0) {
        // Only inside the message line.
        if (rowInside && column >= 0 && column < kPlaneColumns) setCharacter(column, row, ch, mark, host);
    };
    // Leaves the last place untouched, so a 0 always closes the text.
    auto text = [&](int i, std::uint8_t ch) {
        if (i >= 0 && i < kPlaneColumns - 1) s.errorText[static_cast<std::size_t>(i)] = ch;
    };
    bool shift = false, half = false;
    std::uint8_t first = 0;
    // `i` counts host bytes, and each byte has its own cell. Start 10 and end 15 allow five bytes,
    // for columns 9 to 13 counted from 0.
    for (int i = 0; i < endColumn - startColumn && 3 + i < arrived; ++i) {
        std::uint8_t out[2], host[2] = {0, 0};
        std::uint8_t mark = kSingle;
        const int k = translateText(buffer_[static_cast<std::size_t>(3 + i)], shift, half, first, out, mark, host);
        if (k == 1) {
            // A byte without a character becomes a blank; an empty cell would end the error text
            // early.
            const std::uint8_t ch = out[0] == 0xFF ? 0x20 : out[0];
            put(startColumn - 1 + i, ch, mark);
            text(i, ch);
        } else if (k == 2) {
            // The pair is known only at its second byte, so it begins one cell back. With start
            // 10, a shift-out stands at column 9 and the pair of bytes 1 and 2 at columns 10 and
            // 11.
            const int column = startColumn - 2 + i;
            if (mark == kFirstHalf && !(column >= 0 && column + 1 < s.columns)) {
                // A pair that cannot stand whole in the line: blanks where it would go.
                put(column, 0x20, kSingle);
                put(column + 1, 0x20, kSingle);
            } else {
                put(column, out[0], mark, host[0]);
                put(column + 1, out[1], mark == kFirstHalf ? kSecondHalf : kSingle, host[1]);
            }
            text(i - 1, out[0]);
            text(i, out[1]);
        }
    }
    // The text counts up to its first 0; blanks before that are then taken off.
    int len = 0;
    while (len < kPlaneColumns && s.errorText[static_cast<std::size_t>(len)] != 0) ++len;
    while (len > 0 && blank(s.errorText[static_cast<std::size_t>(len - 1)])) s.errorText[static_cast<std::size_t>(--len)] = 0;
}

void Tn5250Engine::setAddress(int& column, int& row, std::uint8_t r, std::uint8_t c) const {
    // Host addresses count from 1, so row 3, column 5 becomes row 2, column 4. Row 1, column 0 is
    // let through as the top left cell; the plain subtraction would give column -1.
    if (r == 1 && c == 0) {
        row = 0;
        column = 0;
        return;
    }
    row = r - 1;
    column = c - 1;
}

void Tn5250Engine::runOrder() {
    using namespace order;
    ScreenBuffer& s = screen_;
    switch (buffer_[0]) {
    case kSetBufferAddress: setAddress(s.cursorColumn, s.cursorRow, buffer_[1], buffer_[2]); break;
    case kInsertCursor:
        setAddress(s.insertCursorColumn, s.insertCursorRow, buffer_[1], buffer_[2]);
        // The address is kept for positionCursor at the end of the record, and data that follows
        // is written from there as well.
        s.cursorColumn = s.insertCursorColumn;
        s.cursorRow = s.insertCursorRow;
        break;
    case kMoveCursor: setAddress(s.cursorColumn, s.cursorRow, buffer_[1], buffer_[2]); break;
    case kRepeatToAddress: repeatToAddress(); break;
    case kEraseToAddress: eraseToAddress(); break;
    case kStartOfHeader: startOfHeader(); break;
    case kTransparentData: {
        // Transparent Data: a length below 2 carries nothing; the bytes stream to the screen.
        const int l = (buffer_[1] << 8) | buffer_[2];
        // The length counts its own two bytes: 5 announces 3 bytes of data.
        if (l > 2) {
            transparent_ = true;
            transparentLeft_ = l - 2;
            // Replaces the Data state set by the caller, so that the next bytes reach the
            // transparent branch.
            state_ = Order;
        }
        break;
    }
    case kWriteExtendedAttribute: writeExtendedAttribute(); break;
    case kStartOfField: startOfField(); break;
    default: break;   // ignored orders
    }
}

void Tn5250Engine::repeatToAddress() {
    ScreenBuffer& s = screen_;
    int tc = 0, tr = 0;
    setAddress(tc, tr, buffer_[1], buffer_[2]);
    std::uint8_t ch = HostToPc(language(), buffer_[3]);
    if (ch == 0xFF) ch = 0;
    const int target = position(tc, tr);
    // A target before the cursor writes nothing. Otherwise the target cell is included: from
    // position 5 to 9 five cells are written and the cursor ends on 10.
    if (target < position(s.cursorColumn, s.cursorRow)) return;
    while (position(s.cursorColumn, s.cursorRow) <= target) writeAtCursor(ch);
}

void Tn5250Engine::eraseToAddress() {
    ScreenBuffer& s = screen_;
    int tc = 0, tr = 0;
    setAddress(tc, tr, buffer_[1], buffer_[2]);
    bool chars = false;
    std::uint8_t attrMask = 0;
    const int n = buffer_[3];
    // The count at offset 3 includes itself, so the type bytes run from offset 4 to 2 + n. Several
    // types add up.
    for (int i = 4; i < 3 + n && i < std::min(collected_, kOrderBuffer - 1); ++i) {
        switch (buffer_[static_cast<std::size_t>(i)]) {
        case 0x00: chars = true; break;
        case 0x01: attrMask |= kColourMask; break;
        case 0x03: attrMask |= 0x1F; break;
        case 0xFF: chars = true; attrMask = 0xFF; break;
        default: break;
        }
    }
    const int target = position(tc, tr);
    if (target < position(s.cursorColumn, s.cursorRow)) return;
    // Only when characters go: erasing attributes alone leaves pairs whole. The half left outside
    // the range becomes empty, not blank.
    if (chars) keepWhole(position(s.cursorColumn, s.cursorRow), target + 1, true);
    while (position(s.cursorColumn, s.cursorRow) <= target) {
        if (InsidePlanes(s.cursorColumn, s.cursorRow)) {
            const auto i = static_cast<std::size_t>(s.cursorRow * kPlaneColumns + s.cursorColumn);
            if (chars) {
                s.characters[i] = 0;
                if (const int p = markIndex(s.cursorColumn, s.cursorRow); marked_ && p >= 0)
                    s.marks[static_cast<std::size_t>(p)] = kSingle;
            }
            // A mask of 0 leaves the attribute as it is, so characters can be erased alone.
            s.attributes[i] &= static_cast<std::uint8_t>(~attrMask);
        }
        advance(s.cursorColumn, s.cursorRow);
    }
}

void Tn5250Engine::startOfHeader() {
    // A header begins a new format, and the Start Of Field orders after it fill the table again.
    clearFormatTable();
    // The message line row is taken only when it names a painted row.
    if (buffer_[1] >= 4 && std::min(collected_, kOrderBuffer - 1) > 5 && buffer_[5] < screen_.rows)
        screen_.messageLineRow = buffer_[5];
}

void Tn5250Engine::startOfField() {
    ScreenBuffer& s = screen_;
    if ((buffer_[1] & 0xC0) == 0) return;   // no field format word: no field
    FormatTableEntry f{};
    f.Ffw1 = buffer_[1];
    f.Ffw2 = buffer_[2];
    int i = 3;
    // A control word has its top bits set and an attribute does not. In 1D 40 00 20 00 05 the byte
    // 0x20 is the attribute, at offset 3, and the length is 5; with a control word both stand two
    // bytes further on.
    if ((buffer_[3] & 0xC0) != 0) {
        f.Fcw1 = buffer_[3];
        f.Fcw2 = buffer_[4];
        if (f.Fcw1 == 0x80) f.Resequence = f.Fcw2;
        i = 5;
    }
    const std::uint8_t hostAttribute = buffer_[static_cast<std::size_t>(i)];
    std::uint32_t length = (buffer_[static_cast<std::size_t>(i + 1)] << 8) | buffer_[static_cast<std::size_t>(i + 2)];

    // The attribute cell is shown plain, and the field begins in the cell after it.
    s.currentAttribute = 0;
    writeAtCursor(0);   // the attribute cell
    std::uint8_t display = DisplayAttribute(hostAttribute);
    // Fields open to input are underlined whatever attribute the host gave.
    if ((f.Ffw1 & kBypass) == 0) display |= kUnderline;
    // Taken after the attribute cell is written, so this is the field's first cell.
    const int start = position(s.cursorColumn, s.cursorRow);
    const int planeEnd = kPlaneRows * s.columns;
    if (InsidePlanes(s.cursorColumn, s.cursorRow) && start < planeEnd) {
        // A field that would run past the planes is cut where they end.
        length = std::min<std::uint32_t>(length, static_cast<std::uint32_t>(planeEnd - start));
        f.StartColumn = static_cast<std::uint8_t>(s.cursorColumn);
        f.StartRow = static_cast<std::uint8_t>(s.cursorRow);
        f.Attribute = display;
        // The entry must be complete with its cut length before addField, which works out the last
        // cell from it.
        f.setLength(length);
        f.FieldNumber = static_cast<std::uint8_t>(table_.entries.empty() ? 1 : table_.entries.back().FieldNumber + 1);
        addField(f);
        int c = s.cursorColumn, r = s.cursorRow;
        // Paints the attribute over the whole field and leaves its characters. The walk uses its
        // own position, so the cursor stays on the first cell and data that follows fills the
        // field.
        for (std::uint32_t k = 0; k < length; ++k) {
            if (InsidePlanes(c, r)) s.attributes[static_cast<std::size_t>(r * kPlaneColumns + c)] = display;
            advance(c, r);
        }
    }
    // Data after the order is written in the field's attribute, until an attribute byte or another
    // order changes it.
    if (display != 0) s.currentAttribute = display;
}

void Tn5250Engine::writeExtendedAttribute() {
    ScreenBuffer& s = screen_;
    const std::uint8_t type = buffer_[1], value = buffer_[2];
    // The colour bits stay and the value is added to them. A value of 0 changes nothing, for
    // either type.
    if (type == 1 && value != 0) s.currentAttribute = static_cast<std::uint8_t>((s.currentAttribute & kColourMask) | value);
    else if (type == 2 && value != 0) s.currentAttribute &= static_cast<std::uint8_t>(~0x07);
}

void Tn5250Engine::sendReply(const std::vector<std::uint8_t>& body) {
    if (!sink_) return;
    // The record length has 16 bits, so a longer body is cut to fit. A body of 3 bytes gives 13,
    // sent as 00 0D.
    const std::size_t n = std::min<std::size_t>(10 + body.size(), 0xFFFF);
    std::vector<std::uint8_t> rec = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xFF), 0x12, 0xA0,
                                     0x00, 0x00, 0x04, 0x00, 0x00, 0x03};
    rec.insert(rec.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n - 10));
    // Telnet: every 0xFF of the record is doubled; the record length counts it once.
    std::vector<std::uint8_t> wire;
    wire.reserve(rec.size() + 8);
    for (std::uint8_t b : rec) {
        wire.push_back(b);
        if (b == 0xFF) wire.push_back(0xFF);
    }
    // 0xFF 0xEF is telnet's end of record. It is added after the doubling, or it would go out as
    // data.
    wire.push_back(0xFF);
    wire.push_back(0xEF);
    sink_->sendRecord(wire);
}

void Tn5250Engine::readImmediate(bool alternate) {
    std::vector<std::uint8_t> body;
    for (const auto& f : table_.entries) {
        if (body.size() >= 0xFFFF) break;
        // The alternate form sends modified fields alone, each behind its address, so trailing
        // blanks can be dropped. The other form sends all fields one after another without
        // addresses, so each keeps its full width for the host to tell them apart.
        if (alternate) {
            if ((f.Ffw1 & kMdt) == 0) continue;
            body.push_back(order::kSetBufferAddress);
            // Back to the host's count from 1.
            body.push_back(static_cast<std::uint8_t>(f.StartRow + 1));
            body.push_back(static_cast<std::uint8_t>(f.StartColumn + 1));
            const auto data = fieldData(f, true, false);
            body.insert(body.end(), data.begin(), data.end());
        } else {
            const auto data = fieldData(f, false, true);
            body.insert(body.end(), data.begin(), data.end());
        }
    }
    sendReply(body);
    // The keyboard is unlocked once the reply has been handed over.
    screen_.keyboardLocked = false;
}

void Tn5250Engine::readScreen() {
    // The cursor goes as row and column counted from 1, followed by 0xF1.
    sendReply({static_cast<std::uint8_t>(screen_.cursorRow + 1), static_cast<std::uint8_t>(screen_.cursorColumn + 1), 0xF1});
}

void Tn5250Engine::query() {
    // Cursor (0, 0) and AID 0x88, then the 58-byte query reply structured field: device type 3477,
    // model 0FC (in EBCDIC) among its fixed bytes.
    static constexpr std::uint8_t kReply[] = {
        0x00, 0x00, 0x88, 0x00, 0x3A, 0xD9, 0x70, 0x80, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF3, 0xF4,
        0xF7, 0xF7, 0xF0, 0xC6, 0xC3, 0x02, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x63, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Three bytes, then a structured field whose length, 00 3A, is 58 and counts itself: 61 in
    // all. A change in the table's size must change that length too.
    static_assert(sizeof kReply == 61);
    sendReply(std::vector<std::uint8_t>(std::begin(kReply), std::end(kReply)));
}

} // namespace emucfg::tn5250
