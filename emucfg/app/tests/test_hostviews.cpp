// The terminal views through the Qt bridge, offscreen, with known screens from the simulated hosts:
// pictures in <build>/pictures/emucfg/ and the painted cells compared.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "Hex.h"
#include "TempDir.h"
#include "TypedKeys.h"
#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/state.h"
#include "emucfg/tn5250/codetables.h"
#include "emucfg/tn5250/screen.h"
#include "emucfg/ui/hostwindows.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "tests/peers/telnet_daemon.h"
#include "tests/peers/tn5250_host.h"
#include "tests/peers/vt_host.h"

namespace {

namespace fs = std::filesystem;
using namespace emucfg;

fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "emucfg";
    fs::create_directories(dir);
    return dir;
}

// What Qt paints as text: each text item with the top-left point of its painter's box.
class TextRecorder : public QPaintDevice {
public:
    struct Item {
        QPointF at;   // the baseline's start, in the device's pixels
        QString text;
    };
    explicit TextRecorder(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<Item>& items() const { return engine_.items; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0x7FFFFFFF;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& ti) override { items.push_back({transform.map(p), ti.text()}); }
        Type type() const override { return User; }
        QTransform transform;
        std::vector<Item> items;
    };
    QSize size_;
    mutable Engine engine_;
};

// Ink on the view's light ground: text (a thin bar's smoothed edge included), a line, a reverse cell.
bool dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 224; }

std::string twoDigitsRow(int r) { return (r < 10 ? "0" : "") + std::to_string(r); }

bool spin(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class HostViews : public testing::Test {
protected:
    forms::qt::QtDesktop desktop;
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv userDir{"CORVANE_USER_DIR", dir.str()};
    std::unique_ptr<ScopedState> state;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<ui::HostSessionWindows> host;

    void open(const Edition& e, std::uint16_t port) {
        state = std::make_unique<ScopedState>(e);
        window = std::make_unique<ui::MainWindow>();
        host = std::make_unique<ui::HostSessionWindows>(*window);
        window->Show();
        window->Move(0, 0, 12000, 9000);
        ResetSettingsToDefaults(State(), 1);
        SetTelnetPort(State(), port);
        // The dialog's OK, without the dialog.
        window->session.connect = [this] { return host->connectTo("127.0.0.1", false); };
        window->runCommand(ui::kCmdConnect);
    }
    std::string painted() const {
        std::string out;
        for (const auto& l : host->paintedCells()) out += l + "\n";
        return out;
    }
    void picture(const char* name) {
        QApplication::processEvents();
        const fs::path p = pictureDir() / name;
        ASSERT_TRUE(forms::qt::grabToPng(*window, QString::fromStdString(p.string())));
        EXPECT_FALSE(QImage(QString::fromStdString(p.string())).isNull());
    }
    // The terminal view's widget, once the window has built it.
    QWidget* shownView() {
        forms::qt::windowFor(*window);
        QApplication::processEvents();
        return forms::qt::widgetFor(window->client());
    }
    // The view as Qt paints it, at `ratio` device pixels a pixel (the scale factor of the screen).
    QImage viewImage(qreal ratio) {
        QWidget* view = shownView();
        QImage img((QSizeF(view->size()) * ratio).toSize(), QImage::Format_RGB32);
        img.setDevicePixelRatio(ratio);
        img.fill(Qt::white);
        view->render(&img);
        return img;
    }
    // The text Qt paints in the view, row by row (rows `pitch` pixels apart): each character that is
    // not blank, with the column of the cell it starts in.
    std::map<int, std::vector<std::pair<int, std::string>>> paintedText(int pitch) {
        QWidget* view = shownView();
        TextRecorder recorder(view->size());
        view->render(&recorder);
        std::map<int, std::vector<std::pair<int, std::string>>> rows;
        for (const auto& item : recorder.items()) {
            if (item.text.trimmed().isEmpty()) continue;
            const int row = static_cast<int>(item.at.y()) / pitch;
            const int column = static_cast<int>(std::lround(item.at.x() / host->cellWidth()));
            rows[row].emplace_back(column, item.text.toStdString());
        }
        for (auto& [row, cells] : rows) std::sort(cells.begin(), cells.end());
        return rows;
    }
    void TearDown() override {
        if (window) window->runCommand(ui::kCmdDisconnect);
        host.reset();
        forms::qt::closeWindows();
        window.reset();
        forms::resetInstances();
    }
};

TEST_F(HostViews, Tn5250SignOnScreen) {
    auto h = peers::Tn5250Host::start();
    open(Tn5250Edition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return host->tn()->engine().screen().pendingRead == 2; }));
    window->client().Refresh();
    picture("host-tn.png");
    // Title, the underlined input field, the non-display field drawn as nothing.
    EXPECT_EQ(painted(), "00:" + std::string(29, ' ') + "SIGN\n"
                         "00~" + std::string(33, '.') + "\n"
                         "05:" + std::string(30, ' ') + "\n"
                         "05~" + std::string(20, '.') + std::string(10, 'U') + "\n"
                         "06:" + std::string(30, ' ') + "\n"
                         "06~" + std::string(20, '.') + std::string(10, 'H') + "\n");
    EXPECT_GE(host->cellWidth(), 8);
    EXPECT_GE(host->cellHeight(), 16);
}

TEST_F(HostViews, VtRedrawWithReverseAndLineDrawing) {
    auto h = peers::VtHost::start();
    open(VtEdition(), h->port());
    State().byte(Field::AutoSignOn) = 1;
    State().setText(Field::NamePrompt, "login:");
    State().setText(Field::LoginName, "ops");
    State().setText(Field::PasswordPrompt, "password:");
    State().setText(Field::LoginPassword, "pw");
    // Sign-on settings are read at the connect: connect again with them.
    window->runCommand(ui::kCmdDisconnect);
    window->runCommand(ui::kCmdConnect);
    ASSERT_TRUE(spin([&] { return painted().find("23:F3=Exit") != std::string::npos; })) << painted();
    picture("host-vt.png");
    const std::string box = std::string(9, ' '), plain = std::string(9, '.');
    EXPECT_EQ(painted(), "00: Main menu" + std::string(70, ' ') + "\n"
                         "00~" + std::string(80, 'R') + "\n"
                         "03:" + box + "\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510\n"
                         "03~" + plain + "BBBBBBBBBBB\n"
                         "04:" + box + "\u2502  Menu   \u2502\n"
                         "04~" + plain + "B.........B\n"
                         "05:" + box + "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518\n"
                         "05~" + plain + "BBBBBBBBBBB\n"
                         "23:F3=Exit\n"
                         "23~RRRRRRR\n");
}

// Every character typed into the VT view goes to the host as one byte of the code page each (cp1252
// here): the shifted punctuation, the accented letters and the euro sign included; 0xFF (y with
// diaeresis) is doubled as telnet data must be.
TEST_F(HostViews, VtSendsEveryTypedCharacterAsItsCodePageByte) {
    corvane::test::ScopedEnv codePage{"CORVANE_CODEPAGE", "cp1252"};
    auto h = peers::VtHost::start();
    open(VtEdition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return h->seen().loginPrompt; }));
    QWidget* view = shownView();
    ASSERT_NE(view, nullptr);
    corvane::test::typeAsX(view, corvane::test::everyTypedCharacter());
    std::string want;
    for (char c = 0x20; c < 0x7F; ++c) want += c;
    want += "\xE0\xE1\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1\xF2\xF3\xF4\xF6\xF9\xFA\xFB\xFC\xFD\xFF\xDF"
            "\xC0\xC9\xD6\xDC\x80";
    EXPECT_TRUE(spin([&] { return h->seen().data.size() >= want.size(); }));
    EXPECT_EQ(h->seen().data, want);
    // Text an input method composes (a dead key, AltGr) goes the same way.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00E9\u20AC"));
    QApplication::sendEvent(view, &composed);
    want += "\xE9\x80";
    EXPECT_TRUE(spin([&] { return h->seen().data.size() >= want.size(); }));
    EXPECT_EQ(h->seen().data, want);
}

// In the 5250 view the printable ASCII characters go to the field and reach the host as its
// EBCDIC bytes (CCSID 500) in the Enter record; other characters are dropped. The sign-on field
// holds 10 cells and the keyboard locks after Enter, so each piece goes over a connection of its own.
TEST_F(HostViews, Tn5250SendsTypedPrintableCharactersAsTheFieldsHostBytes) {
    auto h = peers::Tn5250Host::start();
    // The host bytes of 0x20 to 0x7E.
    const std::vector<std::uint8_t> ebcdic = {
        0x40, 0x4F, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
        0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
        0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
        0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x4A, 0xE0, 0x5A, 0x5F, 0x6D,
        0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
        0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0xBB, 0xD0, 0xA1};
    struct Piece {
        std::u32string typed;
        std::vector<std::uint8_t> field;
    };
    std::vector<Piece> pieces;
    for (char32_t c = 0x20; c < 0x7F; c += 10) {
        Piece p;
        for (char32_t d = c; d < c + 10 && d < 0x7F; ++d) {
            p.typed += d;
            p.field.push_back(ebcdic[d - 0x20]);
        }
        pieces.push_back(p);
    }
    pieces.push_back({U"a\u00E9b\u00F6c\u00DFd\u20ACe", {0x81, 0x82, 0x83, 0x84, 0x85}});
    state = std::make_unique<ScopedState>(Tn5250Edition());
    window = std::make_unique<ui::MainWindow>();
    host = std::make_unique<ui::HostSessionWindows>(*window);
    window->Show();
    window->Move(0, 0, 12000, 9000);
    ResetSettingsToDefaults(State(), 1);
    SetTelnetPort(State(), h->port());
    window->session.connect = [this] { return host->connectTo("127.0.0.1", false); };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        SCOPED_TRACE(corvane::test::utf8Of(p.typed));
        window->runCommand(ui::kCmdConnect);
        ASSERT_TRUE(host->isOpen());
        ASSERT_TRUE(spin([&] { return host->tn()->engine().screen().pendingRead == 2; }));
        QWidget* view = shownView();
        ASSERT_NE(view, nullptr);
        corvane::test::typeAsX(view, p.typed);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(spin([&] { return h->seen().records.size() > i; }));
        // The field at row 6, column 21: its address, then its bytes up to the next field's.
        const std::vector<std::uint8_t> record = h->seen().records[i];
        std::vector<std::uint8_t> want = {0x11, 0x06, 0x15};
        want.insert(want.end(), p.field.begin(), p.field.end());
        const auto at = std::search(record.begin(), record.end(), want.begin(), want.end());
        ASSERT_NE(at, record.end()) << corvane::test::hex(record);
        const auto after = at + std::ptrdiff_t(want.size());
        EXPECT_TRUE(after == record.end() || *after == 0x11) << corvane::test::hex(record);
        window->runCommand(ui::kCmdDisconnect);
    }
}

// Automatic sign-on through a Linux telnet daemon whose terminal line keeps its default settings
// (CR and LF each end a line). The daemon asks for binary both ways; once we send binary, our bytes
// reach that line as they are, so a name ended with CR LF would read as the name and an empty
// password.
TEST_F(HostViews, VtAgainstTheTelnetDaemon) {
    if (const auto why = peers::TelnetDaemon::unavailable(); !why.empty()) GTEST_SKIP() << "no telnet daemon: " << why;
    auto daemon = peers::TelnetDaemon::start(dir.path());
    ASSERT_TRUE(daemon);
    state = std::make_unique<ScopedState>(VtEdition());
    window = std::make_unique<ui::MainWindow>();
    host = std::make_unique<ui::HostSessionWindows>(*window);
    window->Show();   // its Load resets the settings
    ResetSettingsToDefaults(State(), 1);
    State().byte(Field::AutoSignOn) = 1;
    State().setText(Field::NamePrompt, "login:");
    State().setText(Field::LoginName, "ops");
    State().setText(Field::PasswordPrompt, "password:");
    State().setText(Field::LoginPassword, "pw");
    SetTelnetPort(State(), daemon->port());
    window->session.connect = [this] { return host->connectTo("127.0.0.1", false); };
    window->runCommand(ui::kCmdConnect);
    ASSERT_TRUE(spin([&] { return !daemon->value("READY").empty(); }, 10000)) << daemon->record();
    EXPECT_EQ(daemon->value("TERM"), "vt100");
    EXPECT_EQ(daemon->value("SIZE"), "24 80");
    EXPECT_EQ(daemon->value("LOGIN"), "ops");
    EXPECT_EQ(daemon->value("PASSWORD"), "pw");
    EXPECT_EQ(daemon->count("ASKED"), 2) << daemon->record();   // login, then password, once each
    // The host's prompt after the sign-on, painted on the cursor's row (trailing blanks are not).
    const auto promptRow = [&] {
        char tag[8];
        std::snprintf(tag, sizeof tag, "%02d:$\n", host->vt()->engine().screen().cursorRow);
        return std::string(tag);
    };
    ASSERT_TRUE(spin([&] { return painted().find(promptRow()) != std::string::npos; })) << painted();
    EXPECT_NE(painted().find(":Welcome ops\n"), std::string::npos) << painted();
    EXPECT_EQ(painted().find("Login incorrect"), std::string::npos) << painted();
    picture("host-vt-telnetd.png");
}

// Every glyph of a row lies whole inside that row's cells: underscores and descenders are not cut
// off at the row's foot nor drawn into the row below, at the screen's own scale and at 1.5.
struct RowsCase {
    const char* name;
    std::string line;       // the text of every filled row
    int first, step;        // the rows it fills: first, first + step, ...
    bool reverse;           // the text in reverse (white on black cells)
};
const RowsCase kRowsCases[] = {
    {"underscores on every row", std::string(80, '_'), 0, 1, false},
    {"underscores on every other row", std::string(80, '_'), 0, 2, false},
    {"shell text on every other row", "a:b(c)_d my_file gjpqy [|] $_", 1, 2, false},
    {"reverse text on every other row", "a:b(c)_d my_file gjpqy", 0, 2, true},
};
const qreal kRatios[] = {1.0, 1.5};

// Checks one picture of the view: rows `pitch` pixels apart, cells cw x ch; `lines` the rows'
// texts (absent rows blank). Every dark pixel lies inside a filled row, and the lower half of every
// underscore's cell (the cursor's excepted: the caret is drawn there) holds dark pixels, unless the
// text is in reverse (all of its cells are dark).
void expectGlyphsInsideTheirRows(const QImage& img, const std::map<int, std::string>& lines, int pitch, int cw, int ch,
                                 bool reverse, int cursorRow, int cursorColumn) {
    const double dpr = img.devicePixelRatio();
    const auto lo = [&](double px) { return static_cast<int>(std::floor(px * dpr)); };
    const auto hi = [&](double px) { return static_cast<int>(std::ceil(px * dpr)); };
    std::string stray;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (!dark(img, x, y)) continue;
            bool inside = false;
            for (const auto& line : lines)
                if (y >= lo(line.first * pitch) && y < hi(line.first * pitch + ch)) inside = true;
            if (!inside && stray.size() < 400)
                stray += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    }
    EXPECT_EQ(stray, "") << "dark pixels outside the filled rows, in device pixels";
    if (reverse) return;
    std::string missing;
    for (const auto& [row, text] : lines) {
        std::string columns;
        for (std::size_t col = 0; col < text.size(); ++col) {
            if (text[col] != '_' || (row == cursorRow && int(col) == cursorColumn)) continue;
            bool shown = false;
            for (int y = lo(row * pitch + ch / 2.0); y < hi(row * pitch + ch) && !shown; ++y)
                for (int x = lo(double(col) * cw); x < hi(double(col + 1) * cw) && !shown; ++x) shown = dark(img, x, y);
            if (!shown) columns += " " + std::to_string(col);
        }
        if (!columns.empty()) missing += " row " + std::to_string(row) + ":" + columns + ";";
    }
    EXPECT_EQ(missing, "") << "underscores not shown in their cells";
}

TEST_F(HostViews, VtGlyphsStayInsideTheirRow) {
    auto h = peers::VtHost::start();
    open(VtEdition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return h->seen().loginPrompt; }));
    for (const auto& [width, height] : {std::pair{12000, 9000}, std::pair{18000, 13500}}) {
        window->Move(0, 0, width, height);
        for (const RowsCase& c : kRowsCases) {
            SCOPED_TRACE(std::string(c.name) + " in a window of " + std::to_string(width) + " twips");
            std::map<int, std::string> lines;
            std::string bytes = "\x1b[2J";
            for (int row = c.first; row < 24; row += c.step) {
                lines[row] = c.line;
                bytes += "\x1b[" + std::to_string(row + 1) + ";1H" + (c.reverse ? "\x1b[7m" : "") + c.line + "\x1b[0m";
            }
            bytes += "\x1b[" + std::to_string(c.first + 1) + ";1H";
            h->send(bytes);
            std::string shown;
            for (const auto& [row, text] : lines)
                shown += twoDigitsRow(row) + ":" + text + "\n" + twoDigitsRow(row) + "~" +
                         std::string(text.size(), c.reverse ? 'R' : '.') + "\n";
            ASSERT_TRUE(spin([&] { return painted() == shown; })) << painted();
            for (const qreal ratio : kRatios) {
                SCOPED_TRACE("scale " + std::to_string(ratio));
                const QImage img = viewImage(ratio);
                img.save(QString::fromStdString((pictureDir() / ("host-vt-rows-" + std::to_string(width) + "-" +
                                                                 std::to_string(c.first) + std::to_string(c.step) + "-" +
                                                                 std::to_string(int(ratio * 10)) + ".png"))
                                                    .string()));
                expectGlyphsInsideTheirRows(img, lines, host->cellHeight(), host->cellWidth(), host->cellHeight(),
                                            c.reverse, c.first, 0);
            }
        }
    }
}

TEST_F(HostViews, Tn5250GlyphsStayInsideTheirRow) {
    auto h = peers::Tn5250Host::start();
    open(Tn5250Edition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return host->tn()->engine().screen().pendingRead == 2; }));
    auto& s = host->tn()->engine().screen();
    for (const RowsCase& c : kRowsCases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::string> lines;
        s.characters.fill(0);
        s.attributes.fill(0);
        for (int row = c.first; row < 24; row += c.step) {
            lines[row] = c.line;
            for (std::size_t col = 0; col < c.line.size(); ++col) {
                const auto at = static_cast<std::size_t>(row * tn5250::kPlaneColumns) + col;
                s.characters[at] = static_cast<std::uint8_t>(c.line[col]);
                s.attributes[at] = c.reverse ? tn5250::kReverse : 0;
            }
        }
        s.cursorRow = c.first;
        s.cursorColumn = 0;
        window->client().Refresh();
        for (const qreal ratio : kRatios) {
            SCOPED_TRACE("scale " + std::to_string(ratio));
            const QImage img = viewImage(ratio);
            img.save(QString::fromStdString(
                (pictureDir() / ("host-tn-rows-" + std::to_string(c.first) + std::to_string(c.step) + "-" +
                                 std::to_string(int(ratio * 10)) + ".png"))
                    .string()));
            expectGlyphsInsideTheirRows(img, lines, host->cellHeight() + 2, host->cellWidth(), host->cellHeight(),
                                        c.reverse, c.first, 0);
        }
    }
}

// A host's double-byte pairs show as one character over two cells in a session whose character set
// has them; a lone lead byte and a pair broken by a byte that cannot follow show byte by byte; a pair
// that does not fit in the row shows whole on the next; in a single-byte session every byte is a
// character of its own.
TEST_F(HostViews, VtShowsTheSessionsDoubleBytePairsWhole) {
    using Cells = std::vector<std::pair<int, std::string>>;
    struct Case {
        const char* codePage;
        std::string bytes;
        std::map<int, Cells> rows;
    };
    const Case cases[] = {
        {"cp932", "\x93\xfa\x96\x7b\x8c\xea\r\n\x95\x5c\x83\x5c",   // 日本語, 表ソ
         {{0, {{0, "\u65E5"}, {2, "\u672C"}, {4, "\u8A9E"}}}, {1, {{0, "\u8868"}, {2, "\u30BD"}}}}},
        {"cp932", "x\x95\x5cy\x83\x5cz",   // x表yソz: pairs at odd columns
         {{0, {{0, "x"}, {1, "\u8868"}, {3, "y"}, {4, "\u30BD"}, {6, "z"}}}}},
        {"cp932", "\x93 A\r\n\x93\x0d\n\x83\x7f!",   // lead and a blank; lead and CR; lead and DEL
         {{0, {{0, "\uFFFD"}, {2, "A"}}}, {1, {{0, "\uFFFD"}}}, {2, {{0, "\uFFFD"}, {1, "!"}}}}},
        {"cp932", "\x1b[?7h\x1b[1;80H\x95\x5c\x1b[?7l",   // a pair at the row's end (wrapping on)
         {{1, {{0, "\u8868"}}}}},
        {"cp932", "\x1b[1;80H\x95\x5c",   // a pair at the row's end (wrapping off)
         {{0, {{78, "\u8868"}}}}},
        // The second half of a pair written over: the first half is blank, not a new character.
        {"cp932", "\x93\xfa\x96\x7b\x8c\xea\x1b[1;2HAB",   // 日本語, then AB from column 2
         {{0, {{1, "A"}, {2, "B"}, {4, "\u8A9E"}}}}},
        {"cp932", "a\x93\x07" "b",   // a lead byte, BEL, b
         {{0, {{0, "a"}, {1, "\uFFFD"}, {2, "b"}}}}},
        // Kanji led by 0x9B, which cp1252 reads as CSI: erase below, delete the line.
        {"cp932", "ab\r\n\r\ncd\x1b[2;1H\x9b\x4a\x8e\x71",   // 妍子 between two lines
         {{0, {{0, "a"}, {1, "b"}}}, {1, {{0, "\u598D"}, {2, "\u5B50"}}}, {2, {{0, "c"}, {1, "d"}}}}},
        {"cp932", "ab\r\nx\r\ncd\x1b[2;2H\x9b\x4d",   // x娥
         {{0, {{0, "a"}, {1, "b"}}}, {1, {{0, "x"}, {1, "\u5A25"}}}, {2, {{0, "c"}, {1, "d"}}}}},
        {"cp1252", "\x93\xfa\x96\x7b",
         {{0, {{0, "\u201C"}, {1, "\u00FA"}, {2, "\u2013"}, {3, "{"}}}}},
    };
    auto h = peers::VtHost::start();
    open(VtEdition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return h->seen().loginPrompt; }));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + corvane::test::hex(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end())));
        corvane::test::ScopedEnv codePage{"CORVANE_CODEPAGE", c.codePage};
        // The case's bytes, then its number on the last row: painted once all of them are in.
        const std::string mark = "#" + std::to_string(++n);
        h->send("\x1b[2J\x1b[H" + c.bytes + "\x1b[24;1H" + mark);
        ASSERT_TRUE(spin([&] { return painted().find("23:" + mark + "\n") != std::string::npos; })) << painted();
        auto rows = paintedText(host->cellHeight());
        rows.erase(23);
        EXPECT_EQ(rows, c.rows) << painted();
    }
}

// The 5250 view paints from the engine's marks, as Qt draws it: in a cp936 session with host
// language 2 (single-byte table CCSID 500, ISO 8859-1) "Café Müller" keeps its accented letters,
// none of them paired with the next cell; with host language 4 a pair whose lead byte falls in
// column 80 shows a replacement mark in each of its two cells, and the pairs beside it, the letters
// and the cells after it stay where the host put them.
TEST_F(HostViews, Tn5250DoubleByteHostLanguagesPaintWhatTheHostSent) {
    using Cells = std::vector<std::pair<int, std::string>>;
    const auto record = [](std::vector<std::uint8_t> body) {
        const std::size_t n = body.size() + 10;
        std::vector<std::uint8_t> r = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n), 0x12, 0xA0, 0, 0, 4, 0, 0, 0};
        r.insert(r.end(), body.begin(), body.end());
        return r;
    };
    const auto hostPair = [](int language, std::uint8_t a, std::uint8_t b) {
        const auto h = tn5250::PcPairToHost(language, a, b);
        EXPECT_TRUE(h);
        return h ? std::vector<std::uint8_t>{(*h)[0], (*h)[1]} : std::vector<std::uint8_t>{0x40, 0x40};
    };
    struct Case {
        const char* codePage;
        int language;
        std::vector<std::uint8_t> body;   // after the Write To Display
        std::map<int, Cells> rows;
        const char* picture;
    };
    std::vector<std::uint8_t> japanese = {0x11, 0x06, 0x4B, 0xD9, 0xF6, 0x0E};   // R6 at column 75, SO
    for (const auto& pc : {std::pair{0x93, 0xFA}, {0x96, 0x7B}, {0x8C, 0xEA}}) {   // 日本語
        const auto h = hostPair(4, static_cast<std::uint8_t>(pc.first), static_cast<std::uint8_t>(pc.second));
        japanese.insert(japanese.end(), h.begin(), h.end());
    }
    japanese.insert(japanese.end(), {0x0F, 0xE9});   // SI Z
    const Case cases[] = {
        {"cp936", 2, {0x11, 0x03, 0x01, 0xC3, 0x81, 0x86, 0x51, 0x40, 0xD4, 0xDC, 0x93, 0x93, 0x85, 0x99},
         {{2, {{0, "C"}, {1, "a"}, {2, "f"}, {3, "\u00E9"}, {5, "M"}, {6, "\u00FC"}, {7, "l"}, {8, "l"}, {9, "e"}, {10, "r"}}}},
         "host-tn-cp936-latin.png"},
        {"cp932", 4, japanese,
         {{5, {{74, "R"}, {75, "6"}, {77, "\u65E5"}, {79, "\uFFFD"}}}, {6, {{0, "\uFFFD"}, {1, "\u8A9E"}, {4, "Z"}}}},
         "host-tn-cp932-column-80.png"},
    };
    auto h = peers::Tn5250Host::start();
    open(Tn5250Edition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return host->tn()->engine().screen().pendingRead == 2; }));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        corvane::test::ScopedEnv codePage{"CORVANE_CODEPAGE", c.codePage};
        State().byte(Field::EmulationType) = static_cast<std::uint8_t>(c.language);
        // Clear Unit, the case's text, then its number on the last row: painted once all of it is in.
        std::vector<std::uint8_t> body = {0x04, 0x40, 0x04, 0x11, 0x00, 0x48};
        body.insert(body.end(), c.body.begin(), c.body.end());
        const std::uint8_t digit = static_cast<std::uint8_t>(0xF0 + ++n);
        body.insert(body.end(), {0x11, 0x18, 0x01, 0x7B, digit});   // "#n" at row 24
        h->send(record(body));
        const std::string mark = "23:#" + std::to_string(n) + "\n";
        ASSERT_TRUE(spin([&] { return painted().find(mark) != std::string::npos; })) << painted();
        picture(c.picture);
        auto rows = paintedText(host->cellHeight() + 2);
        rows.erase(23);
        EXPECT_EQ(rows, c.rows) << painted();
    }
}

// Two pairs that no table holds, in a row: "UNK" SO, the pairs, SI "W". Each shows as "XX", one X
// in each of its two cells, as a single-byte session (host language 0) shows the same bytes: the
// text Qt draws and the row's pixels are the same in every host language.
TEST_F(HostViews, Tn5250UnknownPairsShowOneXInEachCell) {
    auto h = peers::Tn5250Host::start();
    open(Tn5250Edition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return host->tn()->engine().screen().pendingRead == 2; }));
    const int pitch = host->cellHeight() + 2;
    QImage singleByte;
    int n = 0;
    for (const int language : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(language);
        std::uint8_t unknown = 0xFE;
        while (tn5250::HostPairToPc(language, unknown, unknown)) --unknown;
        State().byte(Field::EmulationType) = static_cast<std::uint8_t>(language);
        // Clear Unit, the text at row 3, then the case's number on the last row.
        const std::uint8_t digit = static_cast<std::uint8_t>(0xF0 + ++n);
        std::vector<std::uint8_t> body = {0x04, 0x40, 0x04, 0x11, 0x00, 0x48, 0x11, 0x03, 0x01, 0xE4, 0xD5, 0xD2, 0x0E,
                                          unknown, unknown, unknown, unknown, 0x0F, 0xE6, 0x11, 0x18, 0x01, 0x7B, digit};
        const std::size_t size = body.size() + 10;
        std::vector<std::uint8_t> rec = {0, static_cast<std::uint8_t>(size), 0x12, 0xA0, 0, 0, 4, 0, 0, 0};
        rec.insert(rec.end(), body.begin(), body.end());
        h->send(rec);
        const std::string mark = "23:#" + std::to_string(n) + "\n";
        ASSERT_TRUE(spin([&] { return painted().find(mark) != std::string::npos; })) << painted();
        EXPECT_NE(painted().find("02:UNK XXXX W\n"), std::string::npos) << painted();
        auto rows = paintedText(pitch);
        EXPECT_EQ(rows[2], (std::vector<std::pair<int, std::string>>{
                               {0, "U"}, {1, "N"}, {2, "K"}, {4, "X"}, {5, "X"}, {6, "X"}, {7, "X"}, {9, "W"}}));
        picture(("host-tn-unknown-pairs-" + std::to_string(language) + ".png").c_str());
        const QImage img = viewImage(1.0);
        const QImage row = img.copy(0, 2 * pitch, img.width(), pitch);
        if (language == 0) singleByte = row;
        else EXPECT_TRUE(row == singleByte) << "row 3 differs from the single-byte session's";
        // Ink in each of the four cells of the pairs, none in the shift cells.
        const int cw = host->cellWidth();
        const auto inkIn = [&](int column) {
            for (int y = 0; y < host->cellHeight(); ++y)
                for (int x = column * cw; x < (column + 1) * cw; ++x)
                    if (dark(row, x, y)) return true;
            return false;
        };
        for (int column = 4; column < 8; ++column) EXPECT_TRUE(inkIn(column)) << "cell " << column;
        EXPECT_FALSE(inkIn(3));
        EXPECT_FALSE(inkIn(8));
    }
}

// 日本 written from the last column with auto wrap on: the row's last cell stays blank and the two
// characters show whole at the start of the next row, as the text Qt draws and as ink in the picture.
TEST_F(HostViews, VtPairFromTheLastColumnWrapsWhole) {
    corvane::test::ScopedEnv codePage{"CORVANE_CODEPAGE", "cp932"};
    auto h = peers::VtHost::start();
    open(VtEdition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return h->seen().loginPrompt; }));
    h->send("\x1b[2J\x1b[H\x1b[?7h\x1b[1;80H\x93\xfa\x96\x7b");
    ASSERT_TRUE(spin([&] { return painted().find("01:\u65E5\u672C\n") != std::string::npos; })) << painted();
    EXPECT_EQ(painted(), "01:\u65E5\u672C\n01~....\n");
    EXPECT_EQ(paintedText(host->cellHeight()),
              (std::map<int, std::vector<std::pair<int, std::string>>>{{1, {{0, "\u65E5"}, {2, "\u672C"}}}}));
    picture("host-vt-pair-wrapped.png");
    const QImage img = viewImage(1.0);
    img.save(QString::fromStdString((pictureDir() / "host-vt-pair-wrapped-view.png").string()));
    const int cw = host->cellWidth(), ch = host->cellHeight();
    auto inkIn = [&](int row, int fromColumn, int toColumn) {
        for (int y = row * ch; y < (row + 1) * ch; ++y)
            for (int x = fromColumn * cw; x < toColumn * cw && x < img.width(); ++x)
                if (dark(img, x, y)) return true;
        return false;
    };
    EXPECT_FALSE(inkIn(0, 0, 80)) << "the first row is blank";
    EXPECT_TRUE(inkIn(1, 0, 2)) << "\u65E5 over cells 0 and 1";
    EXPECT_TRUE(inkIn(1, 2, 4)) << "\u672C over cells 2 and 3";
    EXPECT_FALSE(inkIn(1, 5, 80)) << "nothing after them but the caret in cell 4";
}

} // namespace
