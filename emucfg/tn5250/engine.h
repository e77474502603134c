#pragma once
// The 5250 display engine: the screen buffer and format table with their operations, and the data
// stream from the host, taken one byte at a time (the telnet layer has removed its own commands).
// Replies to the host leave through a sink, one whole record each, ready for the wire.
#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "emucfg/core/screens.h"
#include "emucfg/tn5250/screen.h"

namespace emucfg::tn5250 {

// What a cell of a field is to a reply, in a host language with double-byte characters. A reply
// gives each cell at most one byte, so that it never holds more bytes than the field has cells: a
// run is a shift-out, the pairs (and double-byte blanks) after it and its shift-in, all cells of
// the field.
enum class CellRole : std::uint8_t {
    Single,          // a character of its own outside any run: its host byte
    ShiftOut,        // 0x0E: opens a run
    ShiftOutAgain,   // a shift-out inside a run: nothing (it changes nothing)
    ShiftIn,         // 0x0F: closes the run
    PairFirst,       // a pair inside a run: the host's own two bytes
    PairSecond,
    BlankFirst,      // two empty or blank cells inside a run: a double-byte blank
    BlankSecond,
    Stray,           // a shift cell that opens or closes nothing, a pair outside any run or half a
                     // pair whose other half the field does not hold: the blank it shows
    Cut,             // a cell inside a run that no double-byte character fills, or the cell after
                     // the last one of a run the host left open: the run's shift-in
};
inline bool InsideRun(CellRole r) {
    return r == CellRole::PairFirst || r == CellRole::PairSecond || r == CellRole::BlankFirst ||
           r == CellRole::BlankSecond || r == CellRole::ShiftOutAgain || r == CellRole::Cut;
}

class ReplySink {
public:
    virtual ~ReplySink() = default;
    // One record: its 0xFF bytes doubled, followed by IAC EOR.
    virtual void sendRecord(std::span<const std::uint8_t> wire) = 0;
};

class Tn5250Engine : public ScreenSnapshotSource {
public:
    explicit Tn5250Engine(ReplySink* sink = nullptr);

    // The host language of the code tables, asked each time a byte is translated (EmulationType).
    std::function<int()> hostLanguage;
    // The alarm; silent when unset.
    std::function<void()> alarm;

    // Engine reset: both planes, the order buffer and the parser cleared; 24 x 80, cursor (0, 0),
    // message line 23, keyboard locked.
    void reset();
    // One byte of the host's data stream.
    void Tn5250RecordByteIn(std::uint8_t byte);
    void feed(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) Tn5250RecordByteIn(b);
    }

    ScreenBuffer& screen() { return screen_; }
    const ScreenBuffer& screen() const { return screen_; }
    FormatTable& formatTable() { return table_; }
    const FormatTable& formatTable() const { return table_; }

    // Screen buffer and format table operations.
    void putCharacter(int column, int row, std::uint8_t ch);

    // The marks of a host language with double-byte characters (screen.h). Positions are reading
    // order over the screen's columns (row x columns + column), as the keyboard counts them.
    bool doubleByte() const;
    // The position of a cell that has a mark; -1 past the screen's columns or outside the planes.
    int markIndex(int column, int row) const;
    // The character at a position, its cell's attribute kept, as the keyboard writes it: a
    // character of its own, and the other half of a character it cuts becomes a blank (0 when
    // erasing). Nothing outside the planes.
    void setCell(int p, std::uint8_t ch, bool erase = false);
    // The shift-in of a run at a position (a blank cell marked so), as setCell writes a character.
    void setShiftIn(int p);
    // The cells [from, to) are about to be overwritten: the outer half of a character cut at either
    // end becomes a blank (0 when erasing).
    void keepWhole(int from, int to, bool erase);
    // The cells [from, to) are about to move as a block: a character cut at either end loses both
    // halves (blanks).
    void cutWhole(int from, int to);
    // `count` characters with their marks moved from position `from` to `to` (the runs may overlap);
    // a cell outside the planes reads as empty and takes nothing. The caller cut the runs' ends.
    void moveCharacters(int to, int from, int count);
    // The cells [from, to) hold `ch`, each a character of its own; the caller cut the run's ends.
    void fillCharacters(int from, int to, std::uint8_t ch);
    void advance(int& column, int& row) const;
    void retreat(int& column, int& row) const;
    int position(int column, int row) const { return row * screen_.columns + column; }
    int distance(const FormatTableEntry& f, int column, int row) const;
    // A field's last cell (with `excludeSign`, a signed-numeric field's cell before its sign cell).
    // With double-byte characters, the screen's last cell at the latest for a field that starts on
    // the screen.
    void fieldEnd(const FormatTableEntry& f, bool excludeSign, int& column, int& row) const;
    bool fieldHoldsPosition(const FormatTableEntry& f, int column, int row) const;
    void findFieldAtCursor();
    // False when the table is full (the field is not added).
    bool addField(const FormatTableEntry& f);
    void clearFormatTable();
    void saveMessageLine();
    void restoreMessageLine();
    void clearMessageLine();
    void resetMdt(bool nonBypassOnly);
    void nullInputFields(bool setMdt);
    bool anyFieldModified() const;
    bool fieldExitCheck() const;
    void positionCursor();
    void soundAlarm();

    // The bytes of a field for a reply (reverse table): untrimmed with zero cells as blanks, or
    // without trailing empty cells (the first cell always stays) and zero cells as they are. Never
    // more bytes than the field has cells; every run closed inside them.
    std::vector<std::uint8_t> fieldData(const FormatTableEntry& f, bool trimmed, bool zeroAsBlank) const;
    // The role of each cell of a field's data (the sign cell of a signed-numeric field left out),
    // from its start; with `runStart`, the position of the shift-out of the run each cell stands
    // in (-1 outside any). All Single while the screen holds no pair or shift cell.
    std::vector<CellRole> cellRoles(const FormatTableEntry& f, std::vector<int>* runStart = nullptr) const;
    // Whether the screen holds cells marked other than characters of their own.
    bool marked() const { return marked_ && doubleByte(); }

    ScreenSnapshot captureSnapshot() const override;

private:
    enum State { Header = 0, WaitEscape = 1, Command = 2, Order = 4, Data = 5 };
    enum class LengthKind { Fixed, UntilEscape, ToEnd, Field, Soh, Sf };
    struct Length {
        LengthKind kind;
        int fixed = 1;
        int width = 0;
    };

    static Length commandLength(std::uint8_t code);
    static Length orderLength(std::uint8_t code);
    static bool isDataByte(std::uint8_t b);
    int language() const { return hostLanguage ? hostLanguage() : 0; }

    // A field's data cells from its start (the sign cell of a signed-numeric field left out): their
    // characters, and where asked their marks and host bytes.
    void fieldCells(const FormatTableEntry& f, std::vector<std::uint8_t>& characters, std::vector<std::uint8_t>* marks,
                    std::vector<std::uint8_t>* host) const;
    void endOfRecordCheck();
    void startCommand();
    void collect(std::uint8_t b);
    bool complete();
    void runCommand();
    void runOrder();
    void dataByte(std::uint8_t b);
    void writeAtCursor(std::uint8_t ch);
    // putCharacter's mark once the screen holds marks; apart, to keep the single-byte way short.
    [[gnu::noinline]] void markSingle(int column, int row);
    // A character and its mark at a cell, its attribute left alone (the other half of a character it
    // cuts blanked); the planes' bounds checked.
    // `host` is the host's byte of a pair's half.
    void setCharacter(int column, int row, std::uint8_t ch, std::uint8_t mark, std::uint8_t host = 0);
    void writeMarkedAtCursor(std::uint8_t ch, std::uint8_t mark, std::uint8_t host = 0);
    // A double-byte pair in two cells from the cursor, lead byte first, with the host pair it came
    // from; where it cannot stand whole (from past the screen's columns, or on the planes' last
    // cell) two blanks.
    void writePairAtCursor(std::uint8_t lead, std::uint8_t trail, std::uint8_t host1, std::uint8_t host2);
    void blankAt(int p, bool erase);
    static std::size_t planeIndex(int p) {
        return static_cast<std::size_t>((p / kScreenColumns) * kPlaneColumns + p % kScreenColumns);
    }

    void writeToDisplay(std::uint8_t cc1, std::uint8_t cc2);
    void writeErrorCode();
    void writeErrorCodeToWindow();
    void setAddress(int& column, int& row, std::uint8_t r, std::uint8_t c) const;
    void repeatToAddress();
    void eraseToAddress();
    void startOfHeader();
    void startOfField();
    void writeExtendedAttribute();
    void sendReply(const std::vector<std::uint8_t>& body);
    void readImmediate(bool alternate);
    void readScreen();
    void query();
    // A host byte of text as PC characters, as data bytes are turned (pairs through `shift`); `mark`
    // the mark of what it gives (a pair's first), `host` a pair's host bytes.
    int translateText(std::uint8_t b, bool& shiftOut, bool& half, std::uint8_t& first, std::uint8_t out[2],
                      std::uint8_t& mark, std::uint8_t host[2]) const;
    // A character of a text written into the message line at `column`: what translateText gave;
    // returns the columns it took.
    int putText(int column, int row, int count, const std::uint8_t out[2], std::uint8_t mark, const std::uint8_t host[2]);

    ReplySink* sink_;
    ScreenBuffer screen_;
    FormatTable table_;

    State state_ = Header;
    int byteCount_ = 0;
    int recordLength_ = 0;
    std::array<std::uint8_t, 10> header_{};
    static constexpr int kOrderBuffer = 200;
    std::array<std::uint8_t, kOrderBuffer> buffer_{};
    int collected_ = 0;     // bytes of the command or order, also those past the buffer
    Length expected_{LengthKind::Fixed};
    int total_ = 0;         // settled length of a field-length order or command; 0 while unknown
    bool inCommand_ = false;
    bool runAtEnd_ = false;
    bool transparent_ = false;   // streaming the bytes of a Transparent Data order
    int transparentLeft_ = 0;
    bool marked_ = false;   // a cell other than a character of its own was marked since the last clear
    // The last cell of each field in the table, by position as the marks: no pair begins there.
    std::bitset<kMarkedCells> fieldLast_;
};

} // namespace emucfg::tn5250
