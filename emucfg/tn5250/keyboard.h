#pragma once
// The 5250 keyboard: key codes from the terminal view typed into the field under the cursor, the
// editing keys, and the AID replies to the host's pending read.
#include <cstdint>
#include <functional>
#include <span>

#include "emucfg/tn5250/engine.h"

namespace emucfg::tn5250 {

// Key codes handed to KeyToHost (printable characters are themselves).
namespace key {
inline constexpr int F1 = 128;   // F1-F9: 128-136
inline constexpr int F10 = 147, F11 = 148, F12 = 149;
inline constexpr int Enter = 13, PageUp = 145, PageDown = 146, Esc = 27, Backspace = 8, Delete = 160, Tab = 150,
                     Home = 152, End = 153, FieldPlus = 161, FieldMinus = 162;
inline constexpr int Up = 140, Down = 141, Left = 142, Right = 143;
} // namespace key

// What the view repaints after a key.
enum Repaint { RepaintNothing = 0, RepaintCaret = 1, RepaintCursorCells = 2, RepaintOldCell = 3, RepaintAll = 4 };

// The function code of a key code; 0 for a printable character, a cursor key or an unknown key.
int FunctionCode(int keyCode);

class Keyboard {
public:
    explicit Keyboard(Tn5250Engine& engine) : e_(engine) {}

    // An AID record for the wire (0xFF doubled, IAC EOR behind) and, byte for byte, which bytes come
    // from non-display fields (1), so a log can mask them.
    std::function<void(std::span<const std::uint8_t> wire, std::span<const std::uint8_t> masked)> send;

    int KeyToHost(int keyCode);
    void SendAidReply(std::uint8_t aid);

private:
    int typeCharacter(std::uint8_t ch);
    int cursorKey(int keyCode);
    int deleteKey();
    int backspace();
    int fieldPlus();
    int fieldMinus();
    void fieldExit(int index);
    int endKey();
    int tab();
    int home();
    int reset();

    int currentIndex() const;
    void makeCurrent(int index);   // -1: none; else the field becomes current, cursor at its start
    void setMdt(int index);
    int start(const FormatTableEntry& f) const;
    int last(const FormatTableEntry& f, bool excludeSign) const;
    int cursor() const;
    void setCursor(int p);
    std::uint8_t cellValue(int p) const;
    std::uint8_t markAt(int p) const;
    // The role of position `p` in field `f`'s reply (CellRole::Single outside its data).
    CellRole roleAt(const FormatTableEntry& f, int p) const;
    // What Delete at position `p` of field `f` takes: the cells from `from`, their count returned;
    // 0 when the key is refused (a run's shift cell while the run holds characters).
    int deleteSpan(const FormatTableEntry& f, int p, int& from) const;
    // Deletes the character at the cursor (a pair whole) from field `f`, the rest moving left;
    // false, with nothing changed, when the key is refused.
    bool deleteCharacter(const FormatTableEntry& f);

    Tn5250Engine& e_;
};

} // namespace emucfg::tn5250
