// The real program on an X server of its own (Xvfb, driven with xdotool): a template with only an
// RF Reading form, reloaded at start with the terminals relinked and the output file appended to.
// A terminal sends RF Reading records one after the other while the user gives the output file a
// new name 20 times in the RF Reading settings dialog (the toolbar's Settings, the File name box,
// Enter), out.txt and next.txt in turn: every record is answered "OK", and the two files together
// hold each record once, each file in the order sent. Skips without Xvfb or xdotool.
#include "RFReadingRun.h"

#include "Files.h"
#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/wireless_terminal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

// Last: it brings Xlib, whose macros would clash with names in the headers above.
#include "tests/x11/x_session.h"

namespace dbm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using peers::WirelessTerminal;

std::string record(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "R%07d", n);
    return b;
}

// The numbers of the records a file holds, in its order; a line that is not a record is reported.
std::vector<int> recordsIn(const fs::path& file, std::string& bad) {
    const std::string text = corvane::test::readText(file);
    std::vector<int> numbers;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos || line.size() != 8 || line[0] != 'R') {
            bad = file.filename().string() + ": \"" + line + "\"";
            return numbers;
        }
        numbers.push_back(std::atoi(line.c_str() + 1));
        at = end + 2;
    }
    return numbers;
}

std::uintmax_t sizeOf(const fs::path& file) {
    std::error_code ec;
    const auto n = fs::file_size(file, ec);
    return ec ? 0 : n;
}

// Where the toolbar's Settings caption shows. The program's widgets are pixels to X: under the
// menu bar, the toolbar is the second band of rows that hold text, and its captions are runs of
// dark columns apart by more than a letter's gap. With RF Reading running it shows Disconnect,
// Settings, Stop and Exit (its separators are too light to count).
std::optional<QPoint> settingsButton(const corvane::x11::XServer& x, unsigned long main, std::string& seen) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x.display(), main, &a)) return std::nullopt;
    const QPoint o = x.origin(main);
    const QImage img = x.grab(QRect(o, QSize(a.width, std::min(a.height, 200))));
    if (img.isNull()) return std::nullopt;
    const auto dark = [&](int px, int py) { return qGray(img.pixel(px, py)) < 110; };
    std::vector<std::pair<int, int>> bands;
    for (int py = 0; py < img.height(); ++py) {
        bool inked = false;
        for (int px = 0; px < img.width() && !inked; ++px) inked = dark(px, py);
        if (!inked) continue;
        if (!bands.empty() && bands.back().second == py - 1) bands.back().second = py;
        else bands.emplace_back(py, py);
    }
    seen = std::to_string(bands.size()) + " bands";
    if (bands.size() < 2) return std::nullopt;
    const auto [top, bottom] = bands[1];
    std::vector<std::pair<int, int>> words;
    int gap = 0;
    for (int px = 0; px < img.width(); ++px) {
        bool inked = false;
        for (int py = top; py <= bottom && !inked; ++py) inked = dark(px, py);
        if (!inked) {
            ++gap;
            continue;
        }
        if (words.empty() || gap > 5) words.emplace_back(px, px);
        else words.back().second = px;
        gap = 0;
    }
    std::erase_if(words, [](const auto& w) { return w.second - w.first < 4; });
    seen += ", toolbar rows " + std::to_string(top) + "-" + std::to_string(bottom) + ", captions at";
    for (const auto& w : words) seen += " " + std::to_string(w.first) + "-" + std::to_string(w.second);
    if (words.size() != 4) return std::nullopt;
    return QPoint(o.x() + (words[1].first + words[1].second) / 2, o.y() + (top + bottom) / 2);
}

class ProgramRFFileChange : public test::RFReadingRunTest {
protected:

    static std::string windows(const corvane::x11::XServer& x, pid_t pid) {
        std::string s;
        for (const auto& [id, name] : x.windowsOf(pid)) s += " \"" + name + "\"";
        return s.empty() ? " none" : s;
    }
};

TEST_F(ProgramRFFileChange, RecordsSentWhileTheUserNamesANewFileAreEachAnsweredAndWrittenOnce) {
    if (!corvane::x11::onPath("Xvfb") || !corvane::x11::onPath("xdotool") || !corvane::x11::onPath("timeout"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup)";
    corvane::x11::XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    saveSettingsOfAnRFReadingRun("out.txt");
    if (HasFatalFailure()) return;
    corvane::x11::Program program(DATALOOMCRAFT_PROGRAM, {},
                                  {{"DISPLAY", x.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"CORVANE_CODEPAGE", "cp1252"},
                                   {"ASAN_OPTIONS", corvane::x11::programAsanOptions()}});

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

    unsigned long main = 0;
    ASSERT_TRUE(corvane::x11::waitFor([&] { return (main = x.windowNamed(program.pid(), "DataLoomcraft")) != 0; }, 60s))
        << "no main window:" << windows(x, program.pid());
    std::optional<QPoint> settings;
    std::string seen;
    ASSERT_TRUE(corvane::x11::waitFor([&] { return (settings = settingsButton(x, main, seen)).has_value(); }, 60s))
        << "no Settings button on the toolbar (" << seen << ")";

    // The terminal sends on its own, each record once its last one was answered.
    std::atomic<int> answered{1};
    std::atomic<bool> done{false}, failed{false};
    std::string failure;   // the sender's, read once it has ended
    std::thread sender([&] {
        for (int n = 2; !done; ++n) {
            const auto reply = t.request("I41" + record(n));
            if (reply != std::optional<std::string>("I41OK\r")) {
                failure = record(n) + " answered " + (reply ? "\"" + *reply + "\"" : std::string("nothing"));
                failed = true;
                return;
            }
            answered = n;
        }
    });
    // A failed step ends the test while the sender may still send.
    struct Join {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Join() {
            done = true;
            if (thread.joinable()) thread.join();
        }
    } join{done, sender};
    const auto moreAnswered = [&](int count) {
        const int before = answered;
        return corvane::x11::waitFor([&] { return failed || answered >= before + count; }, 60s) && !failed;
    };

    const fs::path out = user("out.txt"), next = user("next.txt");
    for (int i = 0; i < 20 && !failed; ++i) {
        SCOPED_TRACE("change " + std::to_string(i + 1));
        // Records come before and after each change.
        ASSERT_TRUE(moreAnswered(3));
        const fs::path& to = i % 2 ? out : next;
        const auto sizeBefore = sizeOf(to);
        x.click(settings->x(), settings->y());
        unsigned long dialog = 0;
        ASSERT_TRUE(corvane::x11::waitFor([&] { return (dialog = x.windowNamed(program.pid(), "RF Reading Settings")) != 0; },
                                          60s))
            << "the dialog did not open:" << windows(x, program.pid());
        // The pointer leaves the button, so that the next click's move to it is a move.
        x.xdo("mousemove --sync 0 0");
        // The File name box by its label's access key, its text replaced, then the default OK.
        x.keys(dialog, "alt+n ctrl+a");
        x.type(to.filename().string());
        x.xdo("key --clearmodifiers Return");
        ASSERT_TRUE(corvane::x11::waitFor([&] { return x.windowNamed(program.pid(), "RF Reading Settings") == 0; }, 60s))
            << "the dialog did not close:" << windows(x, program.pid());
        // The records go to the new file from now on.
        ASSERT_TRUE(corvane::x11::waitFor([&] { return failed || sizeOf(to) > sizeBefore; }, 60s))
            << to.filename() << " takes no record";
    }
    EXPECT_TRUE(moreAnswered(3));
    done = true;
    sender.join();
    EXPECT_EQ(failure, "");

    // Each file holds its records in the order sent; the two together hold each record answered once.
    std::string bad;
    const std::vector<int> inOut = recordsIn(out, bad), inNext = recordsIn(next, bad);
    EXPECT_EQ(bad, "");
    EXPECT_TRUE(std::is_sorted(inOut.begin(), inOut.end()));
    EXPECT_TRUE(std::is_sorted(inNext.begin(), inNext.end()));
    std::vector<int> all = inOut;
    all.insert(all.end(), inNext.begin(), inNext.end());
    std::sort(all.begin(), all.end());
    std::vector<int> sent(static_cast<std::size_t>(answered.load()));
    std::iota(sent.begin(), sent.end(), 1);
    EXPECT_EQ(all, sent) << inOut.size() << " records in out.txt, " << inNext.size() << " in next.txt, " << sent.size()
                         << " answered";
    EXPECT_FALSE(program.exited());
    EXPECT_EQ(errorLog(), "");
    t.close();
}

} // namespace
} // namespace dbm
