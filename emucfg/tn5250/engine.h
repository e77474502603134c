#pragma once
// The 5250 display engine: the screen buffer and format table with their operations, and the data
// stream from the host, taken one byte at a time (the telnet layer has removed its own commands).
// Replies to the host leave through a sink, one whole record each, ready for the wire.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "emucfg/core/screens.h"
#include "emucfg/tn5250/screen.h"

namespace emucfg::tn5250 {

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
    void advance(int& column, int& row) const;
    void retreat(int& column, int& row) const;
    int position(int column, int row) const { return row * screen_.columns + column; }
    int distance(const FormatTableEntry& f, int column, int row) const;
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
    // without trailing empty cells (the first cell always stays) and zero cells as they are.
    std::vector<std::uint8_t> fieldData(const FormatTableEntry& f, bool trimmed, bool zeroAsBlank) const;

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

    void endOfRecordCheck();
    void startCommand();
    void collect(std::uint8_t b);
    bool complete();
    void runCommand();
    void runOrder();
    void dataByte(std::uint8_t b);
    void writeAtCursor(std::uint8_t ch);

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
    // A host byte of text as PC characters, as data bytes are turned (pairs through `shift`).
    int translateText(std::uint8_t b, bool& shiftOut, bool& half, std::uint8_t& first, std::uint8_t out[2]) const;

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
};

} // namespace emucfg::tn5250
