#pragma once
// The VT100/ANSI engine of the VT edition: a 24 x 80 character screen with a reverse bit per cell,
// a cursor, a scrolling region, per-row tab stops and a few modes, fed one host byte at a time.
// A pure core: changes are reported through VtObserver, answers to the host leave through `reply`.
//
// Where this engine knowingly differs from a VT100 (the terminal's own client behaves this way and
// captured screens must match it), the place is marked "Kept:" beside its code.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "emucfg/core/screens.h"
#include "platform/core/codepage.h"

namespace emucfg::vt {

inline constexpr int kRows = 24;
inline constexpr int kColumns = 80;
inline constexpr int kBufferCells = 2000;   // 25 rows of 80; row 24 is never shown
inline constexpr int kScreenCells = kRows * kColumns;

// The answerback sent for ENQ.
inline constexpr char kAnswerback[] = "       ";

// The longest control string (OSC, DCS, APC, PM, SOS) consumed, in bytes after its introducer. A
// string still open at this length is given up and what follows is read as text again, so that a
// string whose terminator was lost cannot hide the rest of the session.
inline constexpr int kMaxControlString = 4096;

// What changed, for the view. Every notice comes from the call that made the change.
class VtObserver {
public:
    virtual ~VtObserver() = default;
    virtual void cellsChanged(int row, int column, int count) = 0;   // a run of one row
    virtual void cursorMoved(int row, int column) = 0;
    virtual void screenChanged() = 0;                                // lines moved or cleared
    virtual void bell() {}
};

// What a cell holds of its character. In a double-byte session a two-byte character takes two
// cells: its lead byte in the first half, its trail byte in the second. A half is never alone:
// whatever changes one half blanks the other.
using platform::codepage::CellHalf;
using platform::codepage::kFirstHalf;
using platform::codepage::kSecondHalf;
using platform::codepage::kSingle;

struct VtScreen {
    std::array<std::uint8_t, kBufferCells> characters{};   // 0 = empty, shown as a blank
    std::array<std::uint8_t, kScreenCells> halves{};       // CellHalf; all kSingle in a single-byte session
    std::array<bool, kScreenCells> reverse{};
    std::array<bool, kScreenCells> lineDrawn{};   // written in line drawing: for the painter only
    std::array<bool, kScreenCells> tabStops{};
    int cursorColumn = 0;   // may stand at 80: the next character wraps
    int cursorRow = 0;
    int regionTop = 1, regionBottom = 24;   // 1-based; 0 = not set
    bool absoluteAddressing = true;
    bool reverseFlag = false;
    bool insertMode = false;
    bool autoWrap = false;
    bool applicationCursorKeys = false;
    bool applicationKeypad = false;   // set and cleared; the keys do not depend on it
    bool newLineMode = false;
    bool remoteEcho = false;
    bool caretVisible = true;
    // Character sets: G0 and G1 designations ('B' or 'A' text, '0' line drawing) and which is in use.
    std::uint8_t g0 = 'B', g1 = 'B';
    bool shiftedOut = false;

    std::uint8_t charAt(int row, int column) const { return characters[static_cast<std::size_t>(row * kColumns + column)]; }
    CellHalf halfAt(int row, int column) const {
        return static_cast<CellHalf>(halves[static_cast<std::size_t>(row * kColumns + column)]);
    }
    bool reverseAt(int row, int column) const { return reverse[static_cast<std::size_t>(row * kColumns + column)]; }
    bool lineDrawnAt(int row, int column) const { return lineDrawn[static_cast<std::size_t>(row * kColumns + column)]; }
    bool lineDrawing() const { return (shiftedOut ? g1 : g0) == '0'; }
};

class VtEngine : public ScreenSnapshotSource {
public:
    explicit VtEngine(VtObserver* observer = nullptr) : observer_(observer) { ResetSessionState(); }

    // Answers to the host (reports, DECID, answerback), each whole.
    std::function<void(std::span<const std::uint8_t>)> reply;

    // The session's code page ("cp1252", "cp932", ...; a single-byte one until set). In a double-byte
    // one, a lead byte followed by a trail byte is one character over two cells, never a control:
    // cp932 leads 188 kanji with 0x9B, which a single-byte session reads as CSI. A lead byte at the
    // end of what was fed waits for the next byte; one that no trail byte follows takes one cell
    // alone and never pairs with the next.
    void setCodePage(std::string_view codePage);
    const std::string& codePage() const { return codePage_; }
    // Every item to its value at the start of a session.
    void ResetSessionState();
    // One byte from the host.
    void VtCsiDispatch(std::uint8_t byte);
    void feed(std::span<const std::uint8_t> bytes);
    // A character typed while the host does not echo: written, or its control's effect on the
    // screen. Escape-starting controls (ESC, CAN, SUB) leave the host's sequence in progress alone.
    // A double-byte character is typed as its lead byte and then its trail byte.
    void localEcho(std::uint8_t byte);

    const VtScreen& screen() const { return s_; }
    VtScreen& screen() { return s_; }
    // The characters as the screen shows them: a lead byte standing alone in its cell is captured
    // as "?", so that no reader pairs it with the cell after it.
    ScreenSnapshot captureSnapshot() const override;

    // The row on which the next line feed scrolls, and the top row of scrolling.
    int bottomMargin() const;
    int topMargin() const;

private:
    // Returns 1 after ESC, 2 after CAN or SUB, else 0.
    int controlCharacter(std::uint8_t byte);
    void writeCharacter(std::uint8_t byte);
    // A double-byte character: whole in two cells of one row.
    void writePair(std::uint8_t lead, std::uint8_t trail);
    // writeCharacter's store once the screen holds pairs; apart, to keep the single-byte way short.
    [[gnu::noinline]] void putSingleAmongPairs(std::uint8_t byte, bool drawing);
    void escapeFinal(std::uint8_t byte);
    void c1Control(std::uint8_t byte);
    // A byte inside a control string; false when the string has ended and the byte is to be read
    // in the state the parser is now in.
    bool controlStringByte(std::uint8_t byte);
    void intermediateEnd(std::uint8_t final);
    void controlSequence(std::uint8_t final);
    // A held lead byte that no trail byte followed: read as a single-byte session reads it.
    void leadAlone();

    void lineFeed();
    void index();
    void reverseIndex();
    // The rows top..bottom move n rows up (down); the rows left behind are cleared.
    void scrollUp(int top, int bottom, int n = 1);
    void scrollDown(int top, int bottom, int n = 1);
    // Erases from..to (exclusive) of a row, and the other half of a character cut at either end;
    // sends the repaint notice.
    void eraseCells(int row, int from, int to);
    void insertBlanks(int n);
    // Before cells from..to (exclusive) of a row change on their own: the half outside of a character
    // cut at either end is blanked (erased, or made a blank that keeps its reverse bit). Returns the
    // run widened over the halves blanked. Nothing to do before the screen holds a pair.
    struct Run {
        int from, to;
    };
    Run splitPairs(int row, int from, int to, bool erase) {
        if (pairs_ && from < to) [[unlikely]] {
            if (s_.halves[at(row, from)] == kSecondHalf || (to < kColumns && s_.halves[at(row, to - 1)] == kFirstHalf))
                return splitPairsSlow(row, from, to, erase);
        }
        return {from, to};
    }
    Run splitPairsSlow(int row, int from, int to, bool erase);
    void blankHalf(int row, int column, bool erase);
    void saveCursor();
    void restoreCursor();
    void send(std::span<const std::uint8_t> bytes);
    void send(const char* text);

    // One cell across its three planes (character, reverse bit, line drawing).
    struct Cell {
        std::uint8_t character = 0;
        bool reverse = false;
        bool lineDrawn = false;
    };
    static constexpr std::size_t at(int row, int column) { return static_cast<std::size_t>(row * kColumns + column); }
    Cell cellAt(int row, int column) const {
        const std::size_t i = at(row, column);
        return {s_.characters[i], s_.reverse[i], s_.lineDrawn[i]};
    }
    // Stores a cell: a cell read elsewhere moves it, a default one clears it. Its half is the
    // caller's, who blanked the halves around it (splitPairs).
    void putCell(int row, int column, Cell c) {
        const std::size_t i = at(row, column);
        s_.characters[i] = c.character;
        s_.reverse[i] = c.reverse;
        s_.lineDrawn[i] = c.lineDrawn;
    }
    // Runs of cells across all planes, rows following one another: `count` cells moved from `from`
    // to `to` (the runs may overlap), or set to `c` from `first`. Every move and clear of cells goes
    // through these, one copy or fill per plane; the halves only once the screen holds a pair (until
    // then they are all kSingle). A fill makes single cells: the caller split the pairs at its ends.
    void moveCells(std::size_t to, std::size_t from, std::size_t count);
    void fillCells(std::size_t first, std::size_t count, Cell c) {
        std::fill_n(s_.characters.begin() + static_cast<std::ptrdiff_t>(first), count, c.character);
        std::fill_n(s_.reverse.begin() + static_cast<std::ptrdiff_t>(first), count, c.reverse);
        std::fill_n(s_.lineDrawn.begin() + static_cast<std::ptrdiff_t>(first), count, c.lineDrawn);
        constexpr auto screen = static_cast<std::size_t>(kScreenCells);
        if (pairs_ && first < screen) [[unlikely]]
            std::fill_n(s_.halves.begin() + static_cast<std::ptrdiff_t>(first), std::min(count, screen - first),
                        std::uint8_t{kSingle});
    }

    void cursorNotice() {
        if (observer_) observer_->cursorMoved(s_.cursorRow, s_.cursorColumn);
    }
    void cellsNotice(int row, int column, int count) {
        if (observer_ && count > 0) observer_->cellsChanged(row, column, count);
    }
    void screenNotice() {
        if (observer_) observer_->screenChanged();
    }

    VtObserver* observer_;
    VtScreen s_;
    struct Saved {
        int column = 0, row = 0;
        bool reverse = false;
        std::uint8_t g0 = 'B', g1 = 'B';
        bool shiftedOut = false;
    } saved_;
    enum class Parser : std::uint8_t {
        Text,
        Escape,            // after ESC
        ControlSequence,   // after ESC [ or CSI
        Intermediate,      // an escape with an intermediate byte
        // String, StringEscape and Lead last: VtCsiDispatch tells them from the others in one test.
        String,            // inside OSC, DCS, APC, PM or SOS
        StringEscape,      // an ESC inside a string: ESC \ ends it, anything else ends it and is read
        Lead,              // after a lead byte of the session's double-byte code page, held in lead_
    };
    Parser state_ = Parser::Text;
    std::uint8_t lead_ = 0;
    std::uint8_t echoLead_ = 0;   // a typed lead byte waiting for its trail byte (0: none)
    bool pairs_ = false;          // a pair was written since the reset: the halves are kept
    bool stringEndsAtBel_ = false;   // OSC also ends at BEL
    int stringLength_ = 0;

    // The parameter index wraps at the end of the buffer: every value it can take indexes the buffer.
    using ParamIndex = std::uint8_t;
    static constexpr std::size_t kParamBuffer = 256;
    static_assert(std::size_t{std::numeric_limits<ParamIndex>::max()} + 1 == kParamBuffer);
    std::array<std::uint8_t, kParamBuffer> params_{};
    ParamIndex paramIndex_ = 0;

    // Per byte value: kLeadByte, kTrailByte of the session's code page.
    static constexpr std::uint8_t kLeadByte = 1, kTrailByte = 2;
    std::array<std::uint8_t, 256> byteKind_{};
    bool doubleByte_ = false;   // the code page has lead bytes
    std::string codePage_;
};

// Keys of the terminal view that send sequences.
enum class Key {
    Enter, PageUp, PageDown, Home, Left, Up, Right, Down, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
};
// The bytes a key sends (empty for a key that sends nothing).
std::string KeySequence(Key key, bool applicationCursorKeys, bool newLineMode);

} // namespace emucfg::vt
