// Program files made by srec_cat and objcopy, in the S19, S28 and S37 forms, loaded into the
// simulated terminal by the program download over a pseudo-terminal and over loopback TCP in both
// editions: the flash must hold what srec_cat itself makes of the file.
#include "emucfg/download/tests/program_files.h"
#include "emucfg/download/tests/terminal_connection.h"
#include "tools/download/core/program_download.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace emucfg::download::test;
using emucfg::EditionKind;

// The record types a file of the form holds: data records and the end record.
std::string recordTypes(const std::string& text) {
    std::string types;
    std::size_t at = 0;
    while (at < text.size()) {
        const char t = text[at + 1];
        if (t != '0' && t != '5' && types.find(t) == std::string::npos) types += t;
        at = text.find('\n', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return types;
}

TEST(ProgramFilesToTerminal, FlashEqualsTheToolsBinary) {
    corvane::test::TempDir dir;
    const auto made = makeProgramFiles(dir.path());
    if (!made.skipReason.empty()) GTEST_SKIP() << made.skipReason;
    ASSERT_EQ(made.error, "");
    ASSERT_EQ(made.files.size(), 6u);
    for (const auto& f : made.files) {
        SCOPED_TRACE(f.name);
        // The fixture is what it claims: the form's data and end records, CR LF lines.
        const std::string form = f.name.substr(f.name.size() - 3);
        const std::string types = form == "S19" ? "19" : form == "S28" ? "28" : "37";
        EXPECT_EQ(recordTypes(f.text), types);
        EXPECT_NE(f.text.find("\r\n"), std::string::npos);
        ASSERT_EQ(f.image.size(), 0x1003u + 77u);

        for (auto via : {Via::Pty, Via::Tcp})
            for (auto edition : {EditionKind::TN5250, EditionKind::VT}) {
                SCOPED_TRACE(std::string(via == Via::Pty ? "pty " : "tcp ") + (edition == EditionKind::VT ? "VT" : "TN5250"));
                TerminalConnection c(via, edition, false);
                std::vector<::download::Message> failures;
                ::download::Events events;
                events.failed = [&](const ::download::Message& m) { failures.push_back(m); };
                EXPECT_EQ(::download::programDownload(*c.exchange, f.text, ::download::Policy::configurator(), events), 1);
                EXPECT_TRUE(failures.empty());
                EXPECT_TRUE(c.terminal->endPacketSeen());
                EXPECT_EQ(c.terminal->faults(), std::vector<std::string>{});
                std::size_t outside = 0;
                EXPECT_TRUE(flashImage(c.terminal->flash(), f.base, f.image.size(), &outside) == f.image);
                EXPECT_EQ(outside, 0u);
            }
    }
}

} // namespace
