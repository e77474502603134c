// The ostrel program with every place taken by clients it has ended: two supported clients, each of
// which sent readings, ended its sending side and has not read its answers yet, so the program
// still holds answers for it and waits for it to take them. A third terminal is served all the
// same, and the two then get every answer, then the end of the stream.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tools/wlanread/server.h"
#include "tools/wlanread/tests/OstrelProgram.h"

namespace {

using namespace std::chrono_literals;
using namespace ostrel::test;
namespace fs = std::filesystem;

// A terminal that sends readings without reading its answers until the program holds some of them
// itself (the system's buffers between the two are full), then ends its sending side.
struct Ender {
    peers::WirelessTerminal t{60s};
    std::string answers;   // what it was answered, in order
};

TEST(OstrelProgram, ClientsItHasEndedThatLingerTakeNoPlaceOfANewClient) {
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.str());
    ostrel::Settings s = quietSettings(dir.path());
    s.supportedClients = 2;
    ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, s));
    const fs::path out = dir / "ended.TXT";
    Program program({out.string()});
    ASSERT_TRUE(program.started());

    const std::string answer = peers::readingAnswer('1', true);
    std::string lines;
    Ender enders[2];
    int n = 0;
    for (Ender& e : enders) {
        SCOPED_TRACE("terminal " + std::to_string(n + 1));
        bool connected = false;
        for (const auto end = std::chrono::steady_clock::now() + 60s; !connected && std::chrono::steady_clock::now() < end;) {
            connected = e.t.connect(s.localPort, 4096);   // a small window: the program soon holds answers
            if (!connected) std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(connected);
        // Large steps while the system takes every answer; once the program holds some, small ones,
        // so that it never holds more than a terminal may leave unread (its readings would wait,
        // and its end with them).
        long long held = 0;
        for (int round = 0; round < 1000 && held < 1024; ++round) {
            std::string batch;
            for (int i = held > 0 ? 64 : 1024; i > 0; --i) {
                const std::string reading = "T" + std::to_string(n) + "R" + std::to_string(100000 + n * 100000 + static_cast<int>(e.answers.size() / answer.size()));
                batch += peers::readingRecord('1', reading);
                lines += reading + "\r\n";
                e.answers += answer;
            }
            ASSERT_TRUE(e.t.send(batch));
            ASSERT_TRUE(corvane::test::waitUntil("the readings written", [&] {
                std::error_code ec;
                return fs::file_size(out, ec) == lines.size() && !ec;
            }, 60s));
            const long long queued = queuedBetween(s.localPort, e.t.localPort());
            ASSERT_GE(queued, 0);
            held = static_cast<long long>(e.answers.size()) - queued;
        }
        ASSERT_GE(held, 1024) << "the program never held answers";
        ASSERT_LT(static_cast<std::size_t>(held), ostrel::ReadingServer::kMaxUnsentBytes);
        e.t.shutdownSending();
        ++n;
    }

    peers::WirelessTerminal fresh(60s);
    ASSERT_TRUE(fresh.connect(s.localPort));
    EXPECT_EQ(fresh.transact('1', "NEW"), std::optional<std::string>(answer)) << "a new terminal is not served";
    lines += "NEW\r\n";

    for (Ender& e : enders) {
        std::string got;
        EXPECT_TRUE(e.t.readToEnd(got)) << "a reset after " << got.size() << " bytes";
        EXPECT_EQ(got.size(), e.answers.size());
        EXPECT_TRUE(got == e.answers);
    }
    fresh.close();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitExit(60s), std::optional<int>(0));
    EXPECT_TRUE(slurp(out) == lines) << "the file does not hold each reading once, in order";
}

} // namespace
