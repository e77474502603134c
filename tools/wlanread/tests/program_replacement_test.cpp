// The ostrel program's character replacement in the session's code page: in a Japanese session
// (cp932) a from-character never matches the second byte of a kanji; in a cp1252 session every
// byte equal to it is changed.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "tools/wlanread/tests/OstrelProgram.h"

namespace {

using namespace std::chrono_literals;
using namespace ostrel::test;

TEST(OstrelProgram, ReplacementChangesWholeCharactersOfTheSessionsCodePage) {
    struct Case {
        const char* codePage;
        std::string written;
    };
    const std::string reading = "\x95\x5C\x83\x5C\x5C\x78";   // 表ソ\x
    const Case cases[] = {
        {"cp932", "\x95\x5C\x83\x5C\x2F\x78\r\n"},
        {"cp1252", "\x95\x2F\x83\x2F\x2F\x78\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        corvane::test::TempDir dir;
        corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.str());
        corvane::test::ScopedEnv codePage("CORVANE_CODEPAGE", c.codePage);
        ostrel::Settings s = quietSettings(dir.path());
        s.replace = true;
        s.replaceFrom = '\\';
        s.replaceTo = '/';
        ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, s));
        const auto out = dir / "replaced.TXT";

        Program program({out.string()});
        ASSERT_TRUE(program.started());
        peers::WirelessTerminal t;
        ASSERT_TRUE(connectWhenListening(t, s.localPort));
        EXPECT_EQ(t.transact('1', reading), peers::readingAnswer('1', true));
        EXPECT_EQ(slurp(out), c.written);
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitExit(60s), std::optional<int>(0));
    }
}

} // namespace
