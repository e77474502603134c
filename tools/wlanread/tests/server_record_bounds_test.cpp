// The 1,024-byte receive buffer over loopback: a record that fills it with its CR is answered and
// written; one that fills it without a CR is dropped up to its CR, and the terminal goes on.
#include "tools/wlanread/server.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "Files.h"
#include "TempDir.h"
#include "tests/peers/wireless_terminal.h"
#include "tools/wlanread/tests/test_loop.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using corvane::test::readText;
using ostrel_test::withClient;

TEST(OstrelServerBuffer, RecordsAtTheBoundOfTheReceiveBuffer) {
    const std::string fills = std::string(1020, 'f');     // "I41" + 1,020 bytes: 1,023 bytes, then CR
    const std::string overlong = std::string(1021, 'o');  // "I42" + 1,021 bytes: 1,024 bytes, no CR
    struct Case {
        const char* name;
        std::vector<std::string> segments;
        std::vector<std::string> answers;
        std::string file;
    };
    const Case cases[] = {
        {"1,023 bytes and the CR in one segment", {"I41" + fills + "\r"}, {"I41OK\r"}, fills + "\r\n"},
        {"1,023 bytes and the CR split", {"I41" + fills.substr(0, 500), fills.substr(500) + "\r"}, {"I41OK\r"},
         fills + "\r\n"},
        {"1,024 bytes without a CR, then the next record", {"I42" + overlong + "tail\rI43next\r"}, {"I43OK\r"},
         "next\r\n"},
        {"1,024 bytes without a CR in pieces", {"I42" + overlong, "more", "\r", "I43next\r"}, {"I43OK\r"},
         "next\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::test::TempDir dir;
        ostrel::Settings s = ostrel::defaults("");
        s.localPort = 0;
        ostrel::ReadingRun run(s, nullptr, [] { return rfline::DateTime{2009, 3, 5, 14, 7, 9}; });
        ASSERT_EQ(run.openOutput((dir / "data.TXT").string()), std::nullopt);
        ASSERT_TRUE(run.start());
        const quint16 port = run.server().serverPort();
        const std::vector<std::string> segments = c.segments;
        const std::vector<std::string> got = withClient([port, segments] {
            std::vector<std::string> answers;
            peers::WirelessTerminal t;
            if (!t.connect(port)) return answers;
            for (const auto& seg : segments) {
                if (!t.send(seg)) return answers;
                std::this_thread::sleep_for(5ms);   // each piece its own receive, as far as the network allows
            }
            while (auto a = t.readAnswer()) {
                answers.push_back(*a);
                if (!t.silentFor(100ms)) continue;
                break;
            }
            return answers;
        });
        EXPECT_EQ(got, c.answers);
        EXPECT_EQ(readText(dir / "data.TXT"), c.file);
        EXPECT_EQ(run.server().recordCount(), 1u);
    }
}

} // namespace
