// The engine moves and clears whole runs of cells per plane. Here a plain reference does the same
// edits one cell at a time (the engine's former loops, kept as they were) on its own planes, from
// the cursor, margins and modes the engine had before each operation; after every operation of
// thousands of random sequences the three planes must be equal.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>

#include "emucfg/vt/tests/script.h"

namespace emucfg::vt {
namespace {

// What the engine was in before an operation.
struct Before {
    // Zero-based, with both margins inclusive. The column can equal kColumns: the last cell is
    // written and the wrap waits for the next character.
    int row, column, top, bottom;
    bool absolute, reverse, drawing, insert, wrap;
};

// Holds cells but no cursor or modes. Each edit takes those from the Before it is given, so the
// reference never has to follow cursor movement.
struct Reference {
    struct Cell {
        std::uint8_t character = 0;
        bool reverse = false;
        bool lineDrawn = false;
    };
    // This plane has a size of its own, kBufferCells, and is compared over its whole length; the
    // two attribute planes cover kScreenCells.
    std::array<std::uint8_t, kBufferCells> characters{};
    std::array<bool, kScreenCells> reverse{};
    std::array<bool, kScreenCells> lineDrawn{};

    static std::size_t at(int row, int column) { return static_cast<std::size_t>(row * kColumns + column); }
    Cell cellAt(int row, int column) const { return {characters[at(row, column)], reverse[at(row, column)], lineDrawn[at(row, column)]}; }
    void putCell(int row, int column, Cell c) {
        characters[at(row, column)] = c.character;
        reverse[at(row, column)] = c.reverse;
        lineDrawn[at(row, column)] = c.lineDrawn;
    }

    void scrollUp(int top, int bottom) {
        if (top > bottom) return;
        // Copies from the top down so that each row is read before it is overwritten. For rows 2
        // to 4, row 3 goes to 2, row 4 to 3, and row 4 is cleared.
        for (int r = top; r < bottom; ++r)
            for (int c = 0; c < kColumns; ++c) putCell(r, c, cellAt(r + 1, c));
        eraseCells(bottom, 0, kColumns);
    }
    void scrollDown(int top, int bottom) {
        if (top > bottom) return;
        // The opposite order to scrollUp: starting at the top would copy the first row into all
        // the others.
        for (int r = bottom; r > top; --r)
            for (int c = 0; c < kColumns; ++c) putCell(r, c, cellAt(r - 1, c));
        eraseCells(top, 0, kColumns);
    }
    void eraseCells(int row, int from, int to) {
        from = std::clamp(from, 0, kColumns);
        to = std::clamp(to, from, kColumns);
        // An erased cell holds character 0, not a space, and loses its reverse and line-drawing
        // flags.
        for (int c = from; c < to; ++c) putCell(row, c, {});
    }
    void insertBlanks(const Before& b, int n) {
        const int col = std::min(b.column, kColumns - 1);
        // Zero counts as one, and the count stops at the row's end: two columns before the end, 90
        // becomes 2.
        n = std::clamp(n, 1, kColumns - col);
        for (int c = kColumns - 1; c >= col + n; --c) putCell(b.row, c, cellAt(b.row, c - n));
        // Inserted cells hold real spaces, unlike erased ones, and do not take on the current
        // reverse or drawing mode.
        for (int c = col; c < col + n; ++c) putCell(b.row, c, {' '});
    }
    // Line feed, IND and NEL: a scroll at the bottom margin.
    void index(const Before& b) {
        if (b.row == b.bottom) scrollUp(b.top, b.bottom);
    }
    void reverseIndex(const Before& b) {
        if (b.row == b.top) scrollDown(b.top, b.bottom);
    }
    // A character the line-drawing map leaves as it is.
    void write(const Before& b, std::uint8_t ch) {
        // A copy, because a pending wrap moves the position before the character is placed.
        Before w = b;
        if (w.column >= kColumns) {
            if (w.wrap) {
                w.column = 0;
                index(w);
                // At the bottom margin index has scrolled and the row stays. Below the region, on
                // the last screen row, nothing scrolls and the text goes on at column 0 of the
                // same row.
                if (w.row != w.bottom && w.row < kRows - 1) ++w.row;
            } else {
                w.column = kColumns - 1;
            }
        }
        // The insertion must use the position after the wrap; the blank it opens is then
        // overwritten by the character.
        if (w.insert) insertBlanks(w, 1);
        putCell(w.row, w.column, {ch, w.reverse, w.drawing});
    }
    void insertLines(const Before& b, int count) { lines(b, count, true); }
    void deleteLines(const Before& b, int count) { lines(b, count, false); }
    void lines(const Before& b, int count, bool insert) {
        // Absolute addressing extends the edit to the last screen row in place of the bottom
        // margin. The top margin is not consulted in either case.
        const int bottom = b.absolute ? kRows - 1 : b.bottom;
        if (b.row > bottom) return;
        // With the cursor on row 5 and bottom 9, a count of 30 becomes 5, which clears rows 5 to
        // 9.
        const int n = std::min(std::max(count, 1), bottom - b.row + 1);
        for (int i = 0; i < n; ++i) {
            if (insert) scrollDown(b.row, bottom);
            else scrollUp(b.row, bottom);
        }
    }
    void deleteCharacters(const Before& b, int count) {
        const int col = std::min(b.column, kColumns - 1);
        const int n = std::min(std::max(count, 1), kColumns - col);
        for (int c = col; c < kColumns - n; ++c) putCell(b.row, c, cellAt(b.row, c + n));
        eraseCells(b.row, kColumns - n, kColumns);
    }
    void eraseCharacters(const Before& b, int count) {
        const int col = std::min(b.column, kColumns - 1);
        eraseCells(b.row, col, col + std::min(std::max(count, 1), kColumns - col));
    }
    void repeat(const Before& b, int count) {
        // At column 0 there is no cell to the left to repeat, and with a wrap pending no room to
        // the right.
        if (b.column == 0 || b.column >= kColumns) return;
        Cell repeated = cellAt(b.row, b.column - 1);
        // The copies take their reverse flag from the cell under the cursor, not from the repeated
        // one. It is read once, before the loop overwrites that cell.
        repeated.reverse = reverse[at(b.row, b.column)];
        const int n = std::min(std::max(count, 1), kColumns - b.column);
        for (int c = b.column; c < b.column + n; ++c) putCell(b.row, c, repeated);
    }
    void eraseInLine(const Before& b, int v) {
        const int col = std::min(b.column, kColumns - 1);
        if (v == 0) eraseCells(b.row, col, kColumns);
        else eraseCells(b.row, 0, v == 1 ? col + 1 : kColumns);
    }
    void eraseInDisplay(const Before& b, int v) {
        const int col = std::min(b.column, kColumns - 1);
        if (v == 0) {
            eraseCells(b.row, col, kColumns);
            for (int r = b.row + 1; r < kRows; ++r) eraseCells(r, 0, kColumns);
        } else if (v == 1) {
            for (int r = 0; r < b.row; ++r) eraseCells(r, 0, kColumns);
            eraseCells(b.row, 0, col + 1);
        } else {
            for (int r = 0; r < kRows; ++r) eraseCells(r, 0, kColumns);
        }
    }
    void alignment() {
        // Fills the whole character buffer and clears line drawing, but leaves the reverse flags
        // as earlier edits set them.
        characters.fill('E');
        lineDrawn.fill(false);
    }
};

std::string firstDifference(const VtScreen& s, const Reference& ref) {
    // The plane comparison settles the usual case; the loops run just to name the first differing
    // index, which is row * kColumns + column.
    if (s.characters == ref.characters && s.reverse == ref.reverse && s.lineDrawn == ref.lineDrawn) return {};
    for (int i = 0; i < kBufferCells; ++i)
        if (s.characters[i] != ref.characters[i]) return "character at " + std::to_string(i);
    for (int i = 0; i < kScreenCells; ++i) {
        if (s.reverse[i] != ref.reverse[i]) return "reverse at " + std::to_string(i);
        if (s.lineDrawn[i] != ref.lineDrawn[i]) return "line drawing at " + std::to_string(i);
    }
    return {};
}

TEST(VtCellRuns, RandomEditsMatchTheCellByCellReference) {
    // The fixed seed makes a failure repeat from run to run with the same standard library.
    std::mt19937 rng(84);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Passing ';' as the final leaves the sequence open for a second parameter: csi(5, ';') + "10"
    // + "H" is ESC [ 5;10H.
    auto csi = [](int n, char final) { return "\x1b[" + std::to_string(n) + final; };
    // Each operation: the bytes sent and what the reference does with them.
    using Edit = std::function<void(Reference&, const Before&)>;
    // For operations that change no cells. Their effect on cursor, margins or modes reaches the
    // reference through the next Before.
    const auto none = [](Reference&, const Before&) {};
    const std::function<std::pair<std::string, Edit>()> operations[] = {
        [&] { return std::pair{csi(pick(1, 24), ';') + std::to_string(pick(1, 81)) + "H", Edit(none)}; },
        [&] {
            const int top = pick(1, 23);
            return std::pair{csi(top, ';') + std::to_string(pick(top + 1, 26)) + "r", Edit(none)};
        },
        [&] { return std::pair{std::string("\x1b[r"), Edit(none)}; },
        [&] { return std::pair{std::string(pick(0, 1) ? "\x1b[?6h" : "\x1b[?6l"), Edit(none)}; },
        [&] { return std::pair{std::string(pick(0, 1) ? "\x1b[?7h" : "\x1b[?7l"), Edit(none)}; },
        [&] { return std::pair{std::string(pick(0, 1) ? "\x1b[4h" : "\x1b[4l"), Edit(none)}; },
        [&] { return std::pair{std::string(pick(0, 1) ? "\x1b[7m" : "\x1b[m"), Edit(none)}; },
        [&] { return std::pair{std::string(pick(0, 1) ? "\x1b(0" : "\x1b(B"), Edit(none)}; },
        [&] { return std::pair{std::string(1, "\n\x0b\x0c"[pick(0, 2)]), Edit([](Reference& r, const Before& b) { r.index(b); })}; },
        [&] { return std::pair{std::string(pick(0, 1) ? "\x1b" "D" : "\x1b" "E"), Edit([](Reference& r, const Before& b) { r.index(b); })}; },
        [&] { return std::pair{std::string("\x1bM"), Edit([](Reference& r, const Before& b) { r.reverseIndex(b); })}; },
        [&] { return std::pair{std::string("\x1b#8"), Edit([](Reference& r, const Before&) { r.alignment(); })}; },
    };
    // The counted edits: CSI n final, n drawn from 0 to `most`.
    const struct {
        char final;
        int most;
        void (Reference::*edit)(const Before&, int);
    } counted[] = {
        {'L', 30, &Reference::insertLines},       {'M', 30, &Reference::deleteLines},
        {'@', 90, &Reference::insertBlanks},      {'P', 90, &Reference::deleteCharacters},
        {'X', 90, &Reference::eraseCharacters},   {'b', 90, &Reference::repeat},
        {'K', 2, &Reference::eraseInLine},        {'J', 2, &Reference::eraseInDisplay},
    };
    constexpr int kOperations = static_cast<int>(std::size(operations) + std::size(counted));
    const auto operation = [&] {
        const int i = pick(0, kOperations - 1);
        if (i < static_cast<int>(std::size(operations))) return operations[i]();
        // The index runs on from the first table: with 12 entries there, 14 selects counted[2],
        // the '@' edit.
        const auto& c = counted[i - std::size(operations)];
        const int n = pick(0, c.most);
        // The same n goes into the bytes and the edit. A sent 0 means one for the counts, but is a
        // mode of its own for K and J.
        return std::pair{csi(n, c.final), Edit([n, edit = c.edit](Reference& r, const Before& b) { (r.*edit)(b, n); })};
    };

    // Text, one character at a time so that the reference sees the cursor before each; a third of
    // the operations, so that edits have something to move.
    const auto text = [&] {
        // Capitals and digits lie outside the range that the DEC line-drawing set replaces, so the
        // expected character is the byte sent in either set.
        const auto ch = static_cast<std::uint8_t>(pick(0, 1) ? pick('A', 'Z') : pick('0', '9'));
        return std::pair{std::string(1, static_cast<char>(ch)), Edit([ch](Reference& r, const Before& b) { r.write(b, ch); })};
    };

    for (int run = 0; run < 3000; ++run) {
        VtEngine engine;
        Reference ref;
        std::string sent;
        int textLeft = 0;
        // A burst of text still open when i runs out is finished first, so a run can be longer
        // than 60 operations.
        for (int i = pick(1, 60); i > 0 || textLeft > 0; --i) {
            const VtScreen& s = engine.screen();
            // Copied before the feed, since s refers to the live screen and the feed moves its
            // cursor and changes its modes.
            const Before before{s.cursorRow, s.cursorColumn, engine.topMargin(), engine.bottomMargin(),
                                s.absoluteAddressing, s.reverseFlag, s.lineDrawing(), s.insertMode, s.autoWrap};
            if (textLeft == 0 && pick(0, 2) == 0) textLeft = pick(1, 100);
            const auto [bytes, edit] = textLeft > 0 ? (--textLeft, text()) : operation();
            engine.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            edit(ref, before);
            sent += bytes;
            const std::string diff = firstDifference(s, ref);
            // Stops at the first difference. The message holds all bytes of this run, which
            // started from a new engine, so they are enough to replay it.
            ASSERT_EQ(diff, "") << "run " << run << " after " << test::printable(sent);
        }
    }
}

} // namespace
} // namespace emucfg::vt
