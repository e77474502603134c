// The ostrel program as a process: SIGTERM, SIGINT and SIGHUP end the run as closing its hidden
// main window does (server stopped, file closed, end of the run) but without a question or a box,
// and the program exits cleanly; a run
// that cannot listen or open its file says so on stderr and fails; an output file deleted or moved
// away while the program runs is written again at its path.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "tools/wlanread/tests/OstrelProgram.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using namespace ostrel::test;

TEST(OstrelProgram, SignalsEndTheRunWithoutAQuestion) {
    struct Case {
        const char* name;
        int sig;
        bool viewAtEnd, showMessages;
        std::vector<std::string> readings;
        bool fileKept;
        const char* contents;
    };
    const Case cases[] = {
        // Records answered "OK" are in the file when the program has ended; with the view on (the
        // default) nothing asks whether to view them.
        {"SIGTERM after a record, view on", SIGTERM, true, true, {"ABC"}, true, "ABC\r\n"},
        {"SIGINT after two records, view on", SIGINT, true, true, {"ABC", "DEF"}, true, "ABC\r\nDEF\r\n"},
        {"SIGHUP after a record, view on", SIGHUP, true, true, {"ABC"}, true, "ABC\r\n"},
        {"SIGTERM after two records, view off", SIGTERM, false, false, {"ABC", "DEF"}, true, "ABC\r\nDEF\r\n"},
        {"SIGHUP after a record, view off", SIGHUP, false, true, {"ABC"}, true, "ABC\r\n"},
        // No record, view on: the end of the run deletes the empty output file, and says nothing.
        {"SIGINT without a record", SIGINT, true, false, {}, false, ""},
        {"SIGTERM without a record, messages on", SIGTERM, true, true, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::test::TempDir dir;
        corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.str());
        ostrel::Settings s = ostrel::defaults(dir.str());
        s.localPort = freePort();
        s.showMessages = c.showMessages;
        s.viewAtEnd = c.viewAtEnd;
        ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, s));
        const fs::path out = dir / "signal run.TXT";

        Program program({out.string()});
        ASSERT_TRUE(program.started());
        {
            peers::WirelessTerminal t;
            ASSERT_TRUE(connectWhenListening(t, s.localPort));
            for (const auto& r : c.readings) EXPECT_EQ(t.transact('1', r), peers::readingAnswer('1', true));
        }
        program.signal(c.sig);
        EXPECT_EQ(program.waitExit(60s), std::optional<int>(0));
        EXPECT_EQ(fs::exists(out), c.fileKept);
        if (c.fileKept) {
            EXPECT_EQ(slurp(out), c.contents);
        }
        // The port is free again.
        peers::WirelessTerminal late(200ms);
        EXPECT_FALSE(late.connect(s.localPort));
    }
}

// A run that cannot do its job says why on stderr, whatever the message setting, and fails.
TEST(OstrelProgram, RunThatCannotListenOrOpenItsFileFailsAndSaysWhy) {
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.str());
    const ostrel::Settings s = quietSettings(dir.path());
    ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, s));

    Program first({(dir / "first.TXT").string()});
    ASSERT_TRUE(first.started());
    peers::WirelessTerminal t;
    ASSERT_TRUE(connectWhenListening(t, s.localPort));

    struct Case {
        const char* name;
        std::string output;
        std::string said;
    };
    const Case cases[] = {
        {"a second program on the taken port", (dir / "second.TXT").string(),
         "cannot listen on port " + std::to_string(s.localPort)},
        {"an output file in a folder that does not exist", (dir / "no such folder" / "out.TXT").string(),
         "cannot open the output file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path errors = dir / "stderr.txt";
        Program second({c.output}, errors);
        ASSERT_TRUE(second.started());
        const auto status = second.waitExit(60s);
        ASSERT_TRUE(status.has_value());
        EXPECT_NE(*status, 0);
        EXPECT_NE(slurp(errors).find(c.said), std::string::npos) << slurp(errors);
    }
    // The first one serves on.
    EXPECT_EQ(t.transact('1', "still"), peers::readingAnswer('1', true));
    first.signal(SIGTERM);
    EXPECT_EQ(first.waitExit(60s), std::optional<int>(0));
    EXPECT_EQ(slurp(dir / "first.TXT"), "still\r\n");
}

// The output file deleted, moved away or its folder removed while the program runs: "OK" only for
// a line that is in the file the path names.
TEST(OstrelProgram, OutputFileDeletedOrMovedAwayIsWrittenAgainAtItsPath) {
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.str());
    const ostrel::Settings s = quietSettings(dir.path());
    ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, s));
    const fs::path folder = dir / "readings";
    fs::create_directories(folder);
    const fs::path out = folder / "day.TXT";

    Program program({out.string()});
    ASSERT_TRUE(program.started());
    peers::WirelessTerminal t;
    ASSERT_TRUE(connectWhenListening(t, s.localPort));
    EXPECT_EQ(t.transact('1', "A"), peers::readingAnswer('1', true));
    EXPECT_EQ(slurp(out), "A\r\n");

    fs::remove(out);
    EXPECT_EQ(t.transact('1', "B"), peers::readingAnswer('1', true));
    EXPECT_EQ(slurp(out), "B\r\n");

    const fs::path moved = dir / "collected.TXT";
    fs::rename(out, moved);
    EXPECT_EQ(t.transact('1', "C"), peers::readingAnswer('1', true));
    EXPECT_EQ(slurp(out), "C\r\n");
    EXPECT_EQ(slurp(moved), "B\r\n");

    fs::remove_all(folder);
    EXPECT_EQ(t.transact('1', "D"), peers::readingAnswer('1', false));
    EXPECT_FALSE(fs::exists(out));
    // The folder back: the next line goes to a new file there.
    fs::create_directories(folder);
    EXPECT_EQ(t.transact('1', "E"), peers::readingAnswer('1', true));
    EXPECT_EQ(slurp(out), "E\r\n");

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitExit(60s), std::optional<int>(0));
    EXPECT_EQ(slurp(moved), "B\r\n");
}

} // namespace
