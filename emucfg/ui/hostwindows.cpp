/*
 * Joins the main window to a 5250 or VT host session. The constructor hangs its handlers on the
 * window's session hooks and picture box; the first connect creates the session for the edition,
 * and later connects reuse it. Session signals refresh the picture box, and its Paint handler
 * draws the engine's screen again from its cells. Keys travel the other way, through keyDown and
 * then keyPress, with two flags that stop a keypad sign from being sent twice. Each paint also
 * records in painted_ what it drew, as text and marks.
 */
#include "emucfg/ui/hostwindows.h"

#include <QObject>

#include <algorithm>

#include "emucfg/core/accessors.h"
#include "emucfg/core/state.h"
#include "emucfg/tn5250/codetables.h"
#include "emucfg/tn5250/keyboard.h"
#include "emucfg/ui/documentcommands.h"
#include "emucfg/ui/hostdialog.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"
#include "platform/forms/utf8.h"

namespace emucfg::ui {

namespace {

constexpr int kTwips = 15;   // a pixel
constexpr int kRows = 24, kColumns = 80;

bool isVt() { return State().edition.kind == EditionKind::VT; }

// What a cell written in line drawing shows.
const char* boxCharacter(std::uint8_t b) {
    // The bytes are the code page 437 places of these shapes, except the horizontal line, which
    // comes as '-'. For another byte the null result makes paintVt show the ordinary character.
    switch (b) {
    case 0xD9: return "\u2518";
    case 0xBF: return "\u2510";
    case 0xDA: return "\u250C";
    case 0xC0: return "\u2514";
    case 0xC5: return "\u253C";
    case 0xC3: return "\u251C";
    case 0xB4: return "\u2524";
    case 0xC1: return "\u2534";
    case 0xC2: return "\u252C";
    case 0xB3: return "\u2502";
    case '-': return "\u2500";
    default: return nullptr;
    }
}

std::string twoDigits(int r) { return (r < 10 ? "0" : "") + std::to_string(r); }

// Fills the cells from (x1, y1) to (x2, y2), in twips, without the far edges: a filled box takes
// its corner pixels in, and a row's last line of pixels would be the first of the next row.
void fillCells(forms::PictureBox& pic, int x1, int y1, int x2, int y2, forms::Color c) {
    // A cell from 0 to 120 twips is filled up to 105, which is pixels 0 to 7.
    pic.Box(x1, y1, x2 - kTwips, y2 - kTwips, c, true);
}

// The 5250 key code of a PC key in the view; 0 for a key that is not the view's.
int tnKeyCode(int pcKey) {
    using namespace forms;
    namespace k = tn5250::key;
    // The arithmetic needs F1 to F9 to be consecutive in both sets of codes; F10 to F12 are mapped
    // by name below.
    if (pcKey >= key::F1 && pcKey <= key::F1 + 8) return k::F1 + (pcKey - key::F1);
    switch (pcKey) {
    case key::F1 + 9: return k::F10;
    case key::F1 + 10: return k::F11;
    case key::F1 + 11: return k::F12;
    case key::Return: return k::Enter;
    case key::PageUp: return k::PageUp;
    case key::PageDown: return k::PageDown;
    case key::Escape: return k::Esc;
    case key::Back: return k::Backspace;
    case key::Delete: return k::Delete;
    case key::Tab: return k::Tab;
    case key::Home: return k::Home;
    case key::End: return k::End;
    case key::Add: return k::FieldPlus;
    case key::Subtract: return k::FieldMinus;
    case key::Up: return k::Up;
    case key::Down: return k::Down;
    case key::Left: return k::Left;
    case key::Right: return k::Right;
    default: return 0;
    }
}

bool vtKey(int pcKey, vt::Key& out) {
    using namespace forms;
    // Offsets 0 to 19 carry F1 to F20 across, so both sets must number them in one run. On false
    // `out` is not written and must not be read.
    if (pcKey >= key::F1 && pcKey < key::F1 + 20) {
        out = static_cast<vt::Key>(static_cast<int>(vt::Key::F1) + (pcKey - key::F1));
        return true;
    }
    switch (pcKey) {
    case key::Return: out = vt::Key::Enter; return true;
    case key::PageUp: out = vt::Key::PageUp; return true;
    case key::PageDown: out = vt::Key::PageDown; return true;
    case key::Home: out = vt::Key::Home; return true;
    case key::Left: out = vt::Key::Left; return true;
    case key::Up: out = vt::Key::Up; return true;
    case key::Right: out = vt::Key::Right; return true;
    case key::Down: out = vt::Key::Down; return true;
    case key::Insert: out = vt::Key::Insert; return true;
    case key::Delete: out = vt::Key::Delete; return true;
    default: return false;
    }
}

} // namespace

HostSessionWindows::HostSessionWindows(MainWindow& window) : window_(window) {
    window_.session.connect = [this] { return connect(); };
    window_.session.disconnect = [this] { disconnect(); };
    // A session object stays after it is closed, so isOpen is tested, not just the pointer. The
    // caller gets a borrowed pointer into the session's engine, or null when there is no open
    // session.
    window_.session.screen = [this]() -> const ScreenSnapshotSource* {
        if (tn_ && tn_->isOpen()) return &tn_->engine();
        if (vt_ && vt_->isOpen()) return &vt_->engine();
        return nullptr;
    };
    forms::PictureBox& pic = window_.client();
    pic.Paint = [this] { paint(); };
    pic.KeyDown = [this](int& keyCode, int shift) { keyDown(keyCode, shift); };
    pic.KeyPress = [this](int& keyAscii) { keyPress(keyAscii); };
    // The cursor is drawn only while the box has the focus, so gaining or losing it needs a
    // repaint.
    pic.GotFocus = [this] { window_.client().Refresh(); };
    pic.LostFocus = [this] { window_.client().Refresh(); };
}

HostSessionWindows::~HostSessionWindows() {
    // The window's hooks and handlers hold a pointer to this object, so all of them are cleared
    // before it goes.
    window_.session = {};
    forms::PictureBox& pic = window_.client();
    pic.Paint = nullptr;
    pic.KeyDown = nullptr;
    pic.KeyPress = nullptr;
    pic.GotFocus = nullptr;
    pic.LostFocus = nullptr;
}

// The session created by the first connect, open or not; null before that.
session::HostConnection* HostSessionWindows::connection() {
    if (tn_) return tn_.get();
    return vt_.get();
}

bool HostSessionWindows::isOpen() const { return (tn_ && tn_->isOpen()) || (vt_ && vt_->isOpen()); }

bool HostSessionWindows::connect() {
    const bool vt = isVt();
    std::string address;
    bool saveLog = false;
    if (!RunHostDialog(!vt, address, saveLog)) return false;
    return connectTo(address, saveLog);
}

bool HostSessionWindows::connectTo(const std::string& address, bool saveLog) {
    const bool vt = isVt();
    // Runs once: connecting the signals again on each reconnect would show every message box
    // twice. The lambdas use this object, which owns the session, and the connections end when the
    // session is destroyed.
    if (!connection()) {
        session::HostConnection* c = nullptr;
        if (vt) {
            vt_ = std::make_unique<session::VtHostSession>(State(), &CurrentCaptureFile());
            c = vt_.get();
        } else {
            tn_ = std::make_unique<session::HostSession>(State(), &CurrentCaptureFile());
            if (!window_.sessionLogFolder().empty()) tn_->setLogFolder(window_.sessionLogFolder());
            c = tn_.get();
        }
        QObject::connect(c, &session::HostConnection::repaint, [this] {
            if (isOpen()) window_.client().Refresh();
        });
        QObject::connect(c, &session::HostConnection::message, [](const QString& text) {
            forms::MsgBox(text.toStdString(), forms::mb::OKOnly | forms::mb::Exclamation, "Error");
        });
        // The desktop's bell: the program's alarm is heard.
        QObject::connect(c, &session::HostConnection::alarm, [] { forms::Beep(); });
        // Goes through the menu's command rather than calling disconnect() here, so a close by the
        // host takes the same path as one by the user.
        QObject::connect(c, &session::HostConnection::hostClosed, [this] { window_.runCommand(kCmdDisconnect); });
    }
    // A sign left pending by an earlier session would swallow the first '+' or '-' typed in this
    // one.
    plusPending_ = minusPending_ = false;
    const QString host = QString::fromStdString(address);
    const int result = vt ? vt_->connectAndWait(host) : tn_->connectAndWait(host, saveLog);
    // A negative result is a failed connect. The session object is kept, and the next attempt uses
    // it again.
    if (result < 0) return false;
    window_.client().Refresh();
    return true;
}

void HostSessionWindows::disconnect() {
    if (session::HostConnection* c = connection()) c->disconnect();
    plusPending_ = minusPending_ = false;
}

void HostSessionWindows::paint() {
    // Cleared before the open test, so painting without an open session leaves the record empty.
    painted_.clear();
    forms::PictureBox& pic = window_.client();
    if (!isOpen()) return;
    if (tn_) paintTn(pic);
    else paintVt(pic);
}

void HostSessionWindows::paintTn(forms::PictureBox& pic) {
    const auto& s = tn_->engine().screen();
    const int widthPx = pic.Width() / kTwips, heightPx = pic.Height() / kTwips;
    // Rows stand two pixels apart to leave room for the underline, and the height is shared among
    // 25 rows, one more than is drawn. A box of 640 by 480 pixels gives cells 8 wide and (480 -
    // 48) / 25 = 17 high, a pitch of 19. Below the minimum of 8 by 16 the screen runs past the
    // box's edge.
    cellWidth_ = std::max(8, widthPx / kColumns);
    cellHeight_ = std::max(16, (heightPx - 2 * kRows) / (kRows + 1));
    const int pitch = cellHeight_ + 2;
    // Single-byte cells in the host language's single-byte code, pairs in its double-byte one, as
    // the engine marks them: nothing is guessed from the bytes.
    const int language = EmulationType(State());
    // A language without a double-byte code page gives null for pairs, and the single-byte page
    // then serves for both.
    const std::string_view single = tn5250::SingleBytePcCodePage(language);
    const char* pairs = tn5250::DoubleBytePcCodePage(language);
    const std::string_view doubleByte = pairs ? pairs : single;
    const int cw = cellWidth_ * kTwips, ch = cellHeight_ * kTwips;
    for (int row = 0; row < kRows; ++row) {
        std::string text, marks;
        bool any = false;
        int col = 0;
        while (col < kColumns) {
            // A run of one attribute; a pair's second half goes with its first.
            const int attr = s.attributeAt(col, row) & 7;
            // When the halves of a pair differ in attribute, the second still joins the first's
            // run and is drawn with its attribute. Splitting them would hide the second half from
            // CellShown, which needs both.
            int end = col;
            while (end < kColumns && ((s.attributeAt(end, row) & 7) == attr ||
                                      (end > col && s.markAt(end, row) == tn5250::kSecondHalf &&
                                       s.markAt(end - 1, row) == tn5250::kFirstHalf)))
                ++end;
            // The run as characters, a double-byte pair one character over two cells.
            const int y = row * pitch * kTwips;
            int c = col;
            while (c < end) {
                // On the run's last cell -1 and 0 are passed for the neighbour, so nothing is read
                // from the next run or past column 79.
                const bool next = c + 1 < end;
                const auto [shown, cells] =
                    attr == 7 ? ShownCell{" ", 1}
                              : CellShown(s.markAt(c, row), s.charAt(c, row), next ? s.markAt(c + 1, row) : -1,
                                          next ? s.charAt(c + 1, row) : 0, single, doubleByte);
                // All three bits together hide the cell: nothing is printed, and the record gets a
                // blank marked 'H'. Otherwise bit 1 reverses and bit 4 underlines.
                if (attr != 7) {
                    const bool reverse = attr & 1;
                    const forms::Color fg = reverse ? forms::color::White : forms::color::Black;
                    if (reverse) fillCells(pic, c * cw, y, (c + cells) * cw, y + ch, forms::color::Black);
                    // A pair no table holds shows as "XX": one X in each of its cells, as a
                    // single-byte session shows it.
                    const int characters = std::max(1, forms::utf8::length(shown));
                    // The width per character is the cells' width shared out. With 120 twips a
                    // cell, a pair shown as one character gets 240, and "XX" gets 120 for each X.
                    // The minimum of 1 above prevents a division by zero on an empty text.
                    pic.PrintCells(c * cw, y, shown, cw * cells / characters, ch, fg);
                    if (attr & 4) pic.Line(c * cw, y + ch + kTwips, (c + cells) * cw, y + ch + kTwips, fg);
                }
                text += shown;   // a double-byte pair: one character over two cells
                // Reverse is tested before underline, so attribute 5 is recorded as 'R' and
                // attribute 4 as 'U'. Marks count cells while the text counts characters, so the
                // two strings differ in length after a pair.
                const char mark = attr == 7 ? 'H' : (attr & 1) ? 'R' : (attr & 4) ? 'U' : '.';
                marks.append(static_cast<std::size_t>(cells), mark);
                // A row of plain blanks leaves no entry; a blank that is reversed, underlined or
                // hidden does.
                if (shown != " " || mark != '.') any = true;
                c += cells;
            }
            col = end;
        }
        if (any) {
            // Each plain blank is one character and one mark, so both strings lose the same cell.
            // Marked blanks at the end of the row are kept.
            while (!text.empty() && text.back() == ' ' && marks.back() == '.') {
                text.pop_back();
                marks.pop_back();
            }
            // Underlined "AB" at the start of row 5 gives "05:AB" and "05~UU".
            painted_.push_back(twoDigits(row) + ":" + text);
            painted_.push_back(twoDigits(row) + "~" + marks);
        }
    }
    // Drawn after the text so that it lies on top: a bar two pixels high along the bottom of the
    // cursor's cell.
    if (pic.hasFocus()) {
        const int x = s.cursorColumn * cw, y = s.cursorRow * pitch * kTwips;
        fillCells(pic, x, y + ch - 2 * kTwips, x + cw, y + ch, forms::color::Black);
    }
}

void HostSessionWindows::paintVt(forms::PictureBox& pic) {
    const auto& s = vt_->engine().screen();
    const int widthPx = pic.Width() / kTwips, heightPx = pic.Height() / kTwips;
    // There is no gap between rows here, so the cell height is also the pitch: 480 pixels give 480
    // / 24 = 20.
    cellWidth_ = std::max(8, widthPx / kColumns);
    cellHeight_ = std::max(16, heightPx / kRows);
    const int cw = cellWidth_ * kTwips, ch = cellHeight_ * kTwips;
    // The screen's bytes are in the session's code page; the engine says which cells hold the two
    // halves of one character.
    const std::string cp = vt_->engine().codePage().empty() ? platform::codepage::current() : vt_->engine().codePage();
    for (int row = 0; row < kRows; ++row) {
        std::string text, marks;
        bool any = false;
        int col = 0;
        while (col < kColumns) {
            // A run of one reverse bit; a character's second half goes with its first.
            const bool reverse = s.reverseAt(row, col);
            // A pair stays whole even when its halves differ in the reverse bit; the first half
            // decides the colours.
            int end = col;
            while (end < kColumns && (s.reverseAt(row, end) == reverse || s.halfAt(row, end) == vt::kSecondHalf)) ++end;
            const int y = row * ch;
            const forms::Color fg = reverse ? forms::color::White : forms::color::Black;
            // The background of the whole run goes down first; filling it later would cover the
            // characters.
            if (reverse) fillCells(pic, col * cw, y, end * cw, y + ch, forms::color::Black);
            // One-cell characters go in pieces; a pair is printed alone over its two cells.
            std::string piece;
            // The column where the waiting piece began. For "ab", a pair and "c" from column 0,
            // "ab" is printed at 0, the pair at 2, and the new piece starts at 4.
            int pieceAt = col;
            for (int c = col; c < end;) {
                const std::uint8_t b = s.charAt(row, c);
                const bool drawn = s.lineDrawnAt(row, c);
                // Line drawing applies to single cells only; the half of a pair is decoded as text
                // even when its cell is flagged as drawn.
                const char* box = drawn && s.halfAt(row, c) == vt::kSingle ? boxCharacter(b) : nullptr;
                const bool next = c + 1 < end;
                const ShownCell shown =
                    box ? ShownCell{box, 1}
                        : CellShown(s.halfAt(row, c), b, next ? s.halfAt(row, c + 1) : -1, next ? s.charAt(row, c + 1) : 0,
                                    cp, cp);
                const int cells = shown.cells;
                if (cells == 2) {
                    if (!piece.empty()) pic.PrintCells(pieceAt * cw, y, piece, cw, ch, fg);
                    pic.PrintCells(c * cw, y, shown.text, cw * 2, ch, fg);
                    piece.clear();
                    pieceAt = c + 2;
                } else {
                    piece += shown.text;
                }
                text += shown.text;
                marks.append(static_cast<std::size_t>(cells), reverse ? 'R' : drawn ? 'B' : '.');
                if (shown.text != " " || reverse) any = true;
                c += cells;
            }
            // Prints what is still waiting before the next run, which has the other colours.
            if (!piece.empty()) pic.PrintCells(pieceAt * cw, y, piece, cw, ch, fg);
            col = end;
        }
        if (any) {
            while (!text.empty() && text.back() == ' ' && marks.back() == '.') {
                text.pop_back();
                marks.pop_back();
            }
            painted_.push_back(twoDigits(row) + ":" + text);
            painted_.push_back(twoDigits(row) + "~" + marks);
        }
    }
    if (pic.hasFocus() && s.caretVisible) {
        // A cursor column of 80, just past the last cell, is shown in column 79.
        const int x = std::min(s.cursorColumn, kColumns - 1) * cw, y = s.cursorRow * ch;
        fillCells(pic, x, y + ch - 2 * kTwips, x + cw, y + ch, forms::color::Black);
    }
}

void HostSessionWindows::afterTnKey(int result) {
    // Relies on the order of the result values: RepaintCaret and those above it need a redraw,
    // lower ones leave the view as it is.
    if (result >= tn5250::RepaintCaret) window_.client().Refresh();
}

void HostSessionWindows::keyDown(int& keyCode, int shift) {
    // Keys with Ctrl or Alt keep their code and are not sent from here.
    if (!isOpen() || (shift & (forms::CtrlMask | forms::AltMask))) return;
    if (tn_) {
        const int code = tnKeyCode(keyCode);
        if (!code) return;
        // The keypad's plus also arrives in keyPress as '+'. It is sent here as FieldPlus, and the
        // flag makes keyPress drop that character once. A '+' that did not come as key::Add sets
        // no flag and is sent as a character.
        if (code == tn5250::key::FieldPlus) plusPending_ = true;
        if (code == tn5250::key::FieldMinus) minusPending_ = true;
        keyCode = 0;   // the view's key: Tab moves no focus
        afterTnKey(tn_->keyToHost(code));
        return;
    }
    vt::Key k;
    // A key that vtKey does not know keeps its code, except Tab below, and is left to keyPress.
    if (vtKey(keyCode, k)) {
        keyCode = 0;
        vt_->keyDown(k);
    } else if (keyCode == forms::key::Tab) {
        keyCode = 0;   // sent as its character; the focus stays
        vt_->typeCharacter('\t');
    }
}

void HostSessionWindows::keyPress(int& keyAscii) {
    const int ch = keyAscii;
    // The character is used up here even when there is no open session.
    keyAscii = 0;
    if (!isOpen()) return;
    if (tn_) {
        if (ch == '+' && plusPending_) {
            plusPending_ = false;
            return;
        }
        if (ch == '-' && minusPending_) {
            minusPending_ = false;
            return;
        }
        // Control characters are dropped: Enter and Backspace have already gone out from keyDown
        // as keys and would otherwise be sent a second time.
        if (ch >= 0x20 && ch <= 0x7E) afterTnKey(tn_->keyToHost(ch));
        return;
    }
    // A character as its bytes in the current code page, one at a time: a double-byte character
    // arrives as its lead and trail bytes, as a keyboard of that code page types it.
    if (ch < 0x80) {
        vt_->typeCharacter(static_cast<std::uint8_t>(ch));
        return;
    }
    for (const char b : platform::codepage::fromUtf8(forms::utf8::encode(ch))) {
        // Tested before each byte, since the session may have closed after the byte before it.
        if (!vt_ || !vt_->isOpen()) return;
        vt_->typeCharacter(static_cast<std::uint8_t>(b));
    }
}

} // namespace emucfg::ui
