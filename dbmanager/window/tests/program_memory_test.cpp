// The real program gives back the memory that terminals which never read made it take: waves of
// twenty terminals send queries or RF Reading records as fast as they can and never read a reply;
// every one of them is cut off, and after each wave the program's resident memory is within 10 MB
// of what it was before the first, and within 5 MB of what it was before the first wave of RF
// Reading records. And terminals whose replies sit unread in the system's buffers
// give their slots back while the ones that read are answered.
//
// A first run of the controller in this process saves the settings of a user who imported a lookup,
// set up RF Reading, connected the terminals and asked for the start-up reload; then the real
// program starts on those settings (offscreen) and serves by itself.
#include "ControllerFixture.h"
#include "RunningProgram.h"

#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/load_generator.h"
#include "tests/peers/wireless_terminal.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

namespace dbm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using peers::WirelessTerminal;

constexpr int kSilent = 20;                    // terminals of a wave
constexpr int kReaders = 5;                    // terminals that read beside them
constexpr long long kAllowedKb = 10 * 1024;    // resident growth a wave may leave
constexpr long long kAllowedReadingsKb = 5 * 1024; // what the RF Reading waves may leave

using Program = test::RunningProgram;
// The address checker keeps freed memory in its quarantine, and its free pages until a timer says:
// the test measures what the program keeps, so the child gives both back at once.
const char* const kGiveBackAtOnce =
    "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:allocator_release_to_os_interval_ms=0:detect_leaks=0";

class ProgramMemory : public test::ControllerTest {
protected:
    int port = 0;

    // Lookup 1 (Code key, Qty) imported from 100 lines, form 2 for RF Reading into out.txt, the
    // terminals linked, the start-up reload asked for, then Exit.
    void saveSettingsOfALinkedRun() {
        dialogs.onRFReading = [this](bool) {
            M().RFReading.Directory = userDir.str();
            M().RFReading.FileName = "out.txt";
        };
        dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), kSilent + kReaders + 2}; };
        load();
        openTemplate(writeTemplate("app.crw", {1}, true));
        std::string lines;
        for (int i = 0; i < 100; ++i) lines += "K" + std::to_string(i) + "," + std::to_string(i) + "\r\n";
        importLookup("Stock", lines, [&] { c->mnuFileConvertDB_Click(1); });
        ASSERT_EQ(M().Lookup[1].TableName, "Stock");
        c->mnuRFLinkConnect_Click();
        exitForTheProgram();
    }

    // Once the program has reloaded the table and serves it, with RF Reading running.
    void waitServing(Program& program, WirelessTerminal& probe) {
        bool serving = false;
        for (const auto deadline = Clock::now() + 90s; !serving && Clock::now() < deadline && program.running();) {
            if (probe.connected() || probe.connect(static_cast<std::uint16_t>(port)))
                serving = probe.request("Q11K1") == std::optional<std::string>("D11K1,1\r");
            if (!serving) {
                probe.close();
                std::this_thread::sleep_for(100ms);
            }
        }
        ASSERT_TRUE(serving) << "the program did not reload and serve the table:\n" << errorLog();
        ASSERT_EQ(probe.request("I42warm"), "I42OK\r") << "RF Reading does not run:\n" << errorLog();
    }
};

// One terminal that sends `chunk` again and again without reading; true once the program has cut
// it off (its sending fails, or the connection ends).
bool sendsUntilCut(int index, std::uint16_t port, const std::string& chunk) {
    WirelessTerminal t(60s);   // a loaded machine answers slowly
    t.setSourceAddress(peers::loopbackSource(index));
    if (!t.connect(port, 4096)) return false;   // a small window: cut off sooner
    // A bound on the bytes besides: far more than the program takes before it cuts.
    for (int sent = 0; sent < 4000 && t.send(chunk); ++sent) {
    }
    return t.waitHangUpWithoutReading();
}

TEST_F(ProgramMemory, TerminalsThatNeverReadAreCutAndTheMemoryComesBack) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's allocator and shadow memory keep what the program gives back, and a wave
    // under it outlasts the test time-out; races of the same paths are checked by the link tests.
    GTEST_SKIP() << "measures resident memory: not under ThreadSanitizer";
#endif
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    saveSettingsOfALinkedRun();
    if (HasFatalFailure()) return;

    Program program;
    // A terminal that never reads holds its share of replies, then its requests wait: it is cut
    // once it has taken none for the bound (shortened here).
    ::setenv("CORVANE_DBM_UNREAD_MS", "1000", 1);
    const bool started = program.start(kGiveBackAtOnce);
    ::unsetenv("CORVANE_DBM_UNREAD_MS");
    ASSERT_TRUE(started);
    WirelessTerminal probe(60s);   // a loaded machine answers slowly
    probe.setSourceAddress("127.0.0.250");
    waitServing(program, probe);
    if (HasFatalFailure()) return;

    struct Wave {
        const char* what;
        std::string chunk;
    };
    std::string queries, readings;
    for (int r = 0; r < 1000; ++r) {
        queries += "Q11K" + std::to_string(r % 100) + "\r";
        readings += "I42" + peers::loadReading(r % kSilent, r, 24) + "\r";
    }
    const Wave waves[] = {{"queries", queries},   {"queries", queries},   {"queries", queries},
                          {"RF Reading", readings}, {"RF Reading", readings}, {"RF Reading", readings}};

    const long long before = program.residentKb();
    ASSERT_GT(before, 0);
    long long beforeReadings = 0; // what the program holds when the first RF Reading wave comes
    int n = 0;
    for (const Wave& wave : waves) {
        SCOPED_TRACE(std::string("wave ") + std::to_string(++n) + " of " + wave.what);
        const bool reading = std::string_view(wave.what) == "RF Reading";
        if (reading && beforeReadings == 0) beforeReadings = program.residentKb();
        std::vector<std::thread> threads;
        std::vector<char> cut(kSilent, 0);
        for (int i = 0; i < kSilent; ++i)
            threads.emplace_back([&, i] { cut[static_cast<std::size_t>(i)] = sendsUntilCut(i, static_cast<std::uint16_t>(port), wave.chunk); });
        for (auto& t : threads) t.join();
        for (int i = 0; i < kSilent; ++i) EXPECT_TRUE(cut[static_cast<std::size_t>(i)]) << "terminal " << i << " was not cut";
        // The program goes on serving; then what the wave took is given back (the window's thread
        // may still be taking the wave's last events: a bounded wait).
        ASSERT_TRUE(program.running());
        EXPECT_EQ(probe.request("Q11K2"), "D11K2,2\r");
        long long now = program.residentKb();
        for (const auto deadline = Clock::now() + 30s; now - before > kAllowedKb && Clock::now() < deadline;) {
            std::this_thread::sleep_for(50ms);
            now = program.residentKb();
        }
        EXPECT_LE(now - before, kAllowedKb) << "resident " << before << " kB before the first wave, " << now << " kB after";
        // The RF Reading records of a wave (lines, the pass's lists, the window's text) are given
        // back too: nothing of them stays past a small bound.
        for (const auto deadline = Clock::now() + 30s; reading && now - beforeReadings > kAllowedReadingsKb && Clock::now() < deadline;) {
            std::this_thread::sleep_for(50ms);
            now = program.residentKb();
        }
        if (reading)
            EXPECT_LE(now - beforeReadings, kAllowedReadingsKb)
                << "resident " << beforeReadings << " kB before the first RF Reading wave, " << now << " kB after";
        std::cout << "wave " << n << " (" << wave.what << "): resident " << before << " -> " << now << " kB\n";
    }
}

// Twenty terminals send RF Reading records on and on and never read, with a receive buffer shrunk
// after connecting: their short replies then wait in the system's buffers, not in the program.
// Each is cut once its replies have waited unread for the bound (shortened for the test), and
// five terminals that read their replies are answered before, while and after.
TEST_F(ProgramMemory, TerminalsWhoseRepliesStayUnreadGiveTheirSlotsBackAndReadersAreAnswered) {
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    saveSettingsOfALinkedRun();
    if (HasFatalFailure()) return;

    Program program;
    ::setenv("CORVANE_DBM_UNREAD_MS", "1000", 1);
    const bool started = program.start();
    ::unsetenv("CORVANE_DBM_UNREAD_MS");
    ASSERT_TRUE(started);
    WirelessTerminal probe(60s);
    probe.setSourceAddress("127.0.0.250");
    waitServing(program, probe);
    if (HasFatalFailure()) return;

    std::atomic<bool> silentDone{false};
    std::atomic<int> answered{0}, wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&, r] {
            WirelessTerminal t(60s);
            t.setSourceAddress("127.0.0." + std::to_string(200 + r));
            if (!t.connect(static_cast<std::uint16_t>(port))) {
                ++wrong;
                return;
            }
            for (int k = 0; !silentDone || k < 20; ++k) {
                if (t.transact('2', "R" + std::to_string(r) + "-" + std::to_string(k)) == "I42OK\r") ++answered;
                else ++wrong;
            }
        });
    std::string chunk;
    for (int i = 0; i < 1000; ++i) chunk += "I42" + peers::loadReading(i % kSilent, i, 24) + "\r";
    std::vector<std::thread> silent;
    std::vector<char> cut(kSilent, 0);
    for (int i = 0; i < kSilent; ++i)
        silent.emplace_back([&, i] {
            WirelessTerminal t(30s);   // the bound is a second: far more than it takes
            t.setSourceAddress(peers::loopbackSource(i));
            if (!t.connect(static_cast<std::uint16_t>(port)) || !t.shrinkReceiveBuffer(4096)) return;
            for (int sent = 0; sent < 4000 && t.send(chunk); ++sent) {
            }
            cut[static_cast<std::size_t>(i)] = t.waitHangUpWithoutReading();
        });
    for (auto& t : silent) t.join();
    silentDone = true;
    for (auto& t : readers) t.join();
    for (int i = 0; i < kSilent; ++i) EXPECT_TRUE(cut[static_cast<std::size_t>(i)]) << "terminal " << i << " kept its slot";
    EXPECT_EQ(wrong, 0) << errorLog();
    EXPECT_GE(answered, kReaders * 20);
    ASSERT_TRUE(program.running());
    EXPECT_EQ(probe.request("Q11K2"), "D11K2,2\r");
}

} // namespace
} // namespace dbm
