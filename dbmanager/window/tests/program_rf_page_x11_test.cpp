// The real program on an X server of its own (Xvfb, driven with xdotool): a template with only an
// RF Reading form, reloaded at start with the terminals relinked, and a terminal sending 60 RF
// Reading records. The RF Reading box, read from its widget (the program keeps its text boxes'
// state in the file CORVANE_TEXT_BOX_STATE names), holds the newest line with its caret and its
// scroll bar at the end; a user who scrolled up keeps the place until the next line comes. Skips
// without Xvfb or xdotool.
#include "RFReadingRun.h"

#include "Files.h"
#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/wireless_terminal.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

// Last: it brings Xlib, whose macros would clash with names in the headers above.
#include "tests/x11/x_session.h"

namespace dbm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using peers::WirelessTerminal;

// One text box as the program's state file gives it.
struct BoxState {
    long long seq = 0;
    bool found = false;
    int chars = 0, caret = 0, scroll = 0, scrollMax = 0, x = 0, y = 0, w = 0, h = 0;
    bool shown = false;
    std::string last;
    bool atTheEnd() const { return found && shown && caret == chars && scroll == scrollMax && scrollMax > 0; }
};

BoxState readBox(const fs::path& file, const std::string& name) {
    BoxState b;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, word;
        words >> first;
        if (first == "seq") {
            words >> b.seq;
            continue;
        }
        if (first != name) continue;
        b.found = true;
        int shown = 0;
        words >> word >> b.chars >> word >> b.caret >> word >> b.scroll >> b.scrollMax >> word >> shown >> word >> b.x >> b.y >>
            b.w >> b.h >> word;
        b.shown = shown != 0;
        std::getline(words, b.last);
        if (!b.last.empty() && b.last.front() == ' ') b.last.erase(0, 1);
    }
    return b;
}

class ProgramRFPage : public test::RFReadingRunTest {
protected:
    fs::path state;

    BoxState box() { return readBox(state, "txtRecord"); }
    // Waits until the box holds `ready`, reading it from a dump made after this call.
    bool waitForBox(const std::function<bool(const BoxState&)>& ready, BoxState& seen) {
        const long long after = box().seq;
        return corvane::x11::waitFor([&] {
            seen = box();
            return seen.seq > after && ready(seen);
        }, 60s);
    }
    // The same, once two successive dumps show the box alike (its text, caret and scroll bar).
    bool waitForSettledBox(const std::function<bool(const BoxState&)>& ready, BoxState& seen) {
        const long long after = box().seq;
        BoxState before;
        return corvane::x11::waitFor([&] {
            seen = box();
            if (seen.seq <= after || seen.seq == before.seq) return false;
            const bool settled = before.seq > after && sameView(before, seen);
            before = seen;
            return settled && ready(seen);
        }, 60s);
    }
    static bool sameView(const BoxState& a, const BoxState& b) {
        return a.found && b.found && a.chars == b.chars && a.caret == b.caret && a.scroll == b.scroll &&
               a.scrollMax == b.scrollMax && a.last == b.last;
    }
};

std::string record(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "LINE%03d", n);
    return b;
}

TEST_F(ProgramRFPage, TheBoxFollowsTheNewestLineAndAUsersScrollStaysUntilTheNext) {
    if (!corvane::x11::onPath("Xvfb") || !corvane::x11::onPath("xdotool") || !corvane::x11::onPath("timeout"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup)";
    corvane::x11::XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    saveSettingsOfAnRFReadingRun("Readings.txt");
    if (HasFatalFailure()) return;
    state = userDir / "text-boxes.txt";
    corvane::x11::Program program(DATALOOMCRAFT_PROGRAM, {},
                                  {{"DISPLAY", x.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"CORVANE_CODEPAGE", "cp1252"},
                                   {"ASAN_OPTIONS", corvane::x11::programAsanOptions()}, {"CORVANE_TEXT_BOX_STATE", state.string()}});

    // The program reloads and listens by itself; a record sent before its work area is open is
    // answered "NG" and sent again.
    WirelessTerminal t(10s);
    const bool first = corvane::x11::waitFor([&] {
        if (program.exited()) return true;
        if ((t.connected() || t.connect(static_cast<std::uint16_t>(port))) &&
            t.request("I41" + record(1)) == std::optional<std::string>("I41OK\r"))
            return true;
        t.close();
        return false;
    }, 90s);
    ASSERT_TRUE(first && !program.exited()) << "the program did not reload and take RF Reading records";
    for (int n = 2; n <= 60; ++n) ASSERT_EQ(t.request("I41" + record(n)), std::optional<std::string>("I41OK\r")) << n;
    EXPECT_EQ(corvane::test::readText(user("Readings.txt")).size(), 60u * 9);

    BoxState b;
    EXPECT_TRUE(waitForBox([](const BoxState& s) { return s.last == "LINE060" && s.atTheEnd(); }, b))
        << "last " << b.last << ", caret " << b.caret << " of " << b.chars << ", scroll bar " << b.scroll << " of " << b.scrollMax
        << (b.shown ? "" : ", not shown");
    EXPECT_EQ(b.chars, 60 * 8);
    x.grab().save(QString::fromStdString((corvane::x11::pictureDir() / "dataloomcraft_rf_reading_page.png").string()));

    // The user scrolls up with the mouse wheel: the place stays while no line comes.
    x.xdo("mousemove --sync " + std::to_string(b.x + b.w / 2) + " " + std::to_string(b.y + b.h / 2));
    x.xdo("click --repeat 5 --delay 50 4");
    // The program may still be handling the clicks: the place is read once two dumps in a row agree.
    BoxState up;
    ASSERT_TRUE(waitForSettledBox([&](const BoxState& s) { return s.scroll < b.scrollMax; }, up))
        << "the wheel did not scroll the box, or it did not settle (scroll " << up.scroll << " of " << up.scrollMax << ")";
    BoxState still;
    ASSERT_TRUE(waitForBox([&](const BoxState& s) { return s.seq >= up.seq + 3; }, still));
    EXPECT_EQ(still.scroll, up.scroll);
    // The next line brings the end back into view.
    ASSERT_EQ(t.request("I41" + record(61)), std::optional<std::string>("I41OK\r"));
    EXPECT_TRUE(waitForBox([](const BoxState& s) { return s.last == "LINE061" && s.atTheEnd(); }, b))
        << "last " << b.last << ", caret " << b.caret << " of " << b.chars << ", scroll bar " << b.scroll << " of " << b.scrollMax;
    t.close();
}

} // namespace
} // namespace dbm
