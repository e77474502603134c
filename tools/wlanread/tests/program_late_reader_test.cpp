// The ostrel program and a terminal that reads late: it sends 20,000 readings, ends its sending side
// and reads only once the program holds more answers for it than a terminal may leave unread. Its
// readings wait meanwhile; then it gets an "OK" for each, then the end of the stream, and the file
// holds every reading once, in order.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

TEST(OstrelProgram, ATerminalThatReadsLateGetsEveryAnswerThenTheEnd) {
    constexpr int kRecords = 20000;
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.str());
    const ostrel::Settings s = quietSettings(dir.path());
    ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, s));
    const fs::path out = dir / "late.TXT";
    Program program({out.string()});
    ASSERT_TRUE(program.started());
    {
        peers::WirelessTerminal probe(60s);
        ASSERT_TRUE(connectWhenListening(probe, s.localPort));
    }

    std::string stream, lines, answers;
    for (int i = 0; i < kRecords; ++i) {
        const std::string reading = "R" + std::to_string(100000 + i);
        stream += peers::readingRecord('1', reading);
        lines += reading + "\r\n";
        answers += peers::readingAnswer('1', true);
    }
    peers::WirelessTerminal t(60s);
    ASSERT_TRUE(t.connect(s.localPort, 4096));
    // Sent beside the reading: what the system's buffers cannot hold waits for it.
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        sent = t.send(stream);
        t.shutdownSending();
    });
    // The program holds more answers for it than it may leave unread: the answers of the lines
    // written, less what the system holds, are past the bound.
    const long long answerSize = static_cast<long long>(answers.size() / kRecords);
    const long long lineSize = static_cast<long long>(lines.size() / kRecords);
    EXPECT_TRUE(corvane::test::waitUntil("answers past the bound in the program", [&] {
        std::error_code ec;
        const auto size = static_cast<long long>(fs::file_size(out, ec));
        const long long queued = queuedBetween(s.localPort, t.localPort());
        return !ec && queued >= 0 &&
               size / lineSize * answerSize - queued > static_cast<long long>(ostrel::ReadingServer::kMaxUnsentBytes);
    }, 60s));
    std::string got;
    EXPECT_TRUE(t.readToEnd(got)) << "a reset after " << got.size() << " bytes";
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(got.size(), answers.size());
    EXPECT_TRUE(got == answers);
    t.close();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitExit(60s), std::optional<int>(0));
    EXPECT_TRUE(slurp(out) == lines) << "the file does not hold each reading once, in order";
}

} // namespace
