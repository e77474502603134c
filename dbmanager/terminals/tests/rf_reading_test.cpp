// RF Reading: the acceptance checks in their order, the line byte for byte with a fixed clock, the
// file modes, and files that cannot be opened or written.
#include "dbmanager/terminals/rf_reading.h"

#include "dbmanager/core/tests/DbmFixture.h"
#include "Files.h"
#include "platform/core/codepage.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <unistd.h>

namespace dbm {
namespace {

namespace fs = std::filesystem;
using Outcome = RFReading::Outcome;

rfline::DateTime march5() { return {2024, 3, 5, 14, 7, 9}; }

class RFReadingTest : public test::DbmTest {
protected:
    RFReadingSettingsRecord settings;
    RFReadingTemplate tmpl;
    std::unique_ptr<RFReading> rf;

    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        settings.Directory = userDir.str();
        settings.FileName = "Out.txt";
        tmpl.rfReadingForm = true;
        tmpl.formTable = {0, 1, 4, 4, 2, 4};   // forms 2, 3 and 5 have no table
        tmpl.delimiter = ',';
        rf = std::make_unique<RFReading>(march5);
        Notices().take();
    }
    bool start() {
        rf->configure(settings, tmpl);
        return rf->Start(ErrorOrigin::Notice);
    }
    std::string file() { return corvane::test::readText(user("Out.txt")); }
    // Handles and commits one record; its reply ("" when none).
    std::string record(std::string_view request) {
        const auto r = rf->handle(request);
        rf->commit();
        return r.reply;
    }
};

TEST_F(RFReadingTest, LinesByteForByte) {
    struct Case {
        const char* name;
        std::function<void(RFReadingSettingsRecord&)> set;
        std::string request, line, reply;
    } cases[] = {
        {"no stamps", [](auto&) {}, "42ABC", "ABC\r\n", "I42OK\r"},
        {"stamps before the data", [](auto& s) { s.AddTimeStamp = 1; }, "43ABC", "2024/03/05,14:07:09,ABC\r\n", "I43OK\r"},
        {"stamps after the data", [](auto& s) { s.AddTimeStamp = 1, s.TimeStampStyle = 1; }, "43ABC",
         "ABC,2024/03/05,14:07:09\r\n", "I43OK\r"},
        {"any other style: no stamps", [](auto& s) { s.AddTimeStamp = 1, s.TimeStampStyle = 2; }, "43ABC", "ABC\r\n", "I43OK\r"},
        {"date and time run together", [](auto& s) { s.AddTimeStamp = 1, s.AddSeparate = 0; }, "43ABC",
         "2024/03/0514:07:09,ABC\r\n", "I43OK\r"},
        {"replacement over the whole line",
         [](auto& s) { s.AddTimeStamp = 1, s.TimeStampStyle = 1, s.AddReplace = 1, s.ReplaceFrom = ',', s.ReplaceTo = ';'; },
         "43A,,", "A;;;2024/03/05;14:07:09\r\n", "I43OK\r"},
        {"every date part off", [](auto& s) { s.AddTimeStamp = 1, s.TimeStampStyle = 1, s.AddYear = s.AddMonth = s.AddDay = 0; },
         "43ABC", "ABC,,14:07:09\r\n", "I43OK\r"},
        {"empty data after stamps", [](auto& s) { s.AddTimeStamp = 1; }, "43", "2024/03/05,14:07:09,\r\n", "I43OK\r"},
        {"two-digit year, month-day-year", [](auto& s) { s.AddTimeStamp = 1, s.YearStyle = 1, s.DateStyle = 1; }, "45X",
         "03/05/24,14:07:09,X\r\n", "I45OK\r"},
        {"day-month-year", [](auto& s) { s.AddTimeStamp = 1, s.DateStyle = 2; }, "45X", "05/03/2024,14:07:09,X\r\n", "I45OK\r"},
        {"any other date style: year-month-day", [](auto& s) { s.AddTimeStamp = 1, s.DateStyle = 9, s.YearStyle = 3; }, "45X",
         "2024/03/05,14:07:09,X\r\n", "I45OK\r"},
        {"no line ends", [](auto& s) { s.AddReturn = s.AddLineFeed = 0; }, "42AB", "AB", "I42OK\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings = {};
        settings.Directory = userDir.str();
        settings.FileName = "Out.txt";
        c.set(settings);
        rf->Stop();
        ASSERT_TRUE(start());
        fs::resize_file(user("Out.txt"), 0);
        const auto r = rf->handle(c.request);
        EXPECT_EQ(r.outcome, Outcome::Written);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.reply, c.reply);
        EXPECT_TRUE(rf->commit());
        EXPECT_EQ(file(), c.line);
    }
    // Without line ends consecutive records run together.
    record("42CD");
    EXPECT_EQ(file(), "ABCD");
    EXPECT_TRUE(Notices().take().empty());
}

TEST_F(RFReadingTest, ChecksInTheirOrder) {
    rf->configure(settings, tmpl);
    EXPECT_EQ(rf->handle("41A").outcome, Outcome::Stopped);   // not started: nothing at all
    ASSERT_TRUE(start());
    struct Case {
        const char* name;
        std::string request;
        Outcome outcome;
        int notice;
    } cases[] = {
        {"form digit 7", "47A", Outcome::Ignored, 0},
        {"form digit a letter", "4xA", Outcome::Ignored, 0},
        {"form digit 0", "40A", Outcome::Ignored, 0},
        {"lookup digit not 4", "12A", Outcome::Ignored, 0},
        {"a form with a table", "41A", Outcome::Refused, 438},
        {"a form with a table, lookup 2", "44A", Outcome::Refused, 438},
        {"a form without a table", "42A", Outcome::Written, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rf->handle(c.request).outcome, c.outcome);
        rf->commit();
        const auto notices = Notices().take();
        if (c.notice) EXPECT_EQ(notices, (std::vector<Notice>{{"T437", "T" + std::to_string(c.notice)}}));
        else EXPECT_TRUE(notices.empty());
    }
    EXPECT_EQ(file(), "A\r\n");
    EXPECT_EQ(rf->recordCount(), 1);
    // No RF Reading form in the template, or no file name: 439.
    tmpl.rfReadingForm = false;
    rf->configure(settings, tmpl);
    EXPECT_EQ(rf->handle("42B").outcome, Outcome::Refused);
    tmpl.rfReadingForm = true;
    settings.FileName.clear();
    rf->configure(settings, tmpl);
    EXPECT_EQ(rf->handle("42B").outcome, Outcome::Refused);
    EXPECT_EQ(Notices().take(), (std::vector<Notice>{{"T437", "T439"}, {"T437", "T439"}}));
    // Stopped: ignored again, the file closed.
    settings.FileName = "Out.txt";
    rf->configure(settings, tmpl);
    rf->Stop();
    EXPECT_EQ(rf->handle("42B").outcome, Outcome::Stopped);
    EXPECT_FALSE(rf->started());
}

TEST_F(RFReadingTest, FileModes) {
    test::writeFile(user("Out.txt"), "old\r\n");
    // 1 appends.
    settings.FileMode = 1;
    rf->configure(settings, tmpl);
    ASSERT_TRUE(rf->CreateRFReadingFile(ErrorOrigin::Notice));
    ASSERT_TRUE(rf->Start(ErrorOrigin::Notice));
    record("42A");
    rf->Stop();
    EXPECT_EQ(file(), "old\r\nA\r\n");
    // 0 starts it empty at each opening.
    settings.FileMode = 0;
    rf->configure(settings, tmpl);
    ASSERT_TRUE(rf->CreateRFReadingFile(ErrorOrigin::Notice));
    EXPECT_EQ(file(), "");
    ASSERT_TRUE(rf->CreateRFReadingFile(ErrorOrigin::Notice));   // open already: nothing happens
    rf->Start(ErrorOrigin::Notice);
    record("42B");
    EXPECT_EQ(file(), "B\r\n");
    rf->Stop();
    // 2 refuses an existing file and keeps it whole, RF Reading stopped.
    settings.FileMode = 2;
    rf->configure(settings, tmpl);
    EXPECT_FALSE(rf->CreateRFReadingFile(ErrorOrigin::Notice));
    EXPECT_FALSE(rf->started());
    EXPECT_FALSE(rf->running());
    EXPECT_EQ(Notices().take(), (std::vector<Notice>{{"T135", user("Out.txt").string() + "T182"}}));
    EXPECT_EQ(file(), "B\r\n");
    // ... and creates a new one.
    fs::remove(user("Out.txt"));
    EXPECT_TRUE(rf->CreateRFReadingFile(ErrorOrigin::Notice));
    EXPECT_TRUE(fs::exists(user("Out.txt")));
}

TEST_F(RFReadingTest, FileThatCannotBeOpenedLeavesRFReadingStoppedAndTheProgramRunning) {
    SetEndProgram([](int) -> void { throw std::runtime_error("the program ended"); });
    SetStartupPhase(true);   // the start-up reload, where an error must not end the program
    settings.Directory = (userDir / "missing").string();
    rf->configure(settings, tmpl);
    EXPECT_NO_THROW(EXPECT_FALSE(rf->CreateRFReadingFile(ErrorOrigin::Command)));
    EXPECT_FALSE(rf->started());
    EXPECT_NO_THROW(EXPECT_FALSE(rf->Start(ErrorOrigin::Command)));
    EXPECT_FALSE(rf->running());
    const auto notices = Notices().take();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0].text.find("FileIO"), std::string::npos);
    EXPECT_NE(notices[1].text.find("mdiMain"), std::string::npos);
    EXPECT_NE(corvane::test::readText(G().paths.ErrorLstPath).find("CreateRFReadingFile"), std::string::npos);
    SetStartupPhase(false);
    SetEndProgram({});
    // Start creates a file that is missing.
    settings.Directory = userDir.str();
    rf->configure(settings, tmpl);
    EXPECT_TRUE(rf->Start(ErrorOrigin::Notice));
    EXPECT_TRUE(fs::exists(user("Out.txt")));
}

// The settings hold the folder and the name as code-page bytes: the file system gets their
// characters, and a message names the file by them.
// A new output file chosen in the middle of a pass: the record handled before the change stays in
// the old file and is answered by the pass's commit, the next one goes to the new file, and only
// the new file's lines are counted once the count starts again with it. A new file that cannot be
// opened stops RF Reading; the old file's lines of the pass are still kept.
TEST_F(RFReadingTest, ANewFileTakesTheOldOnesPlaceInTheMiddleOfAPass) {
    settings.FileMode = 1;
    ASSERT_TRUE(start());
    EXPECT_EQ(record("42A"), "I42OK\r");
    EXPECT_EQ(rf->recordCount(), 1);

    const auto before = rf->handle("42B");
    settings.FileName = "Next.txt";
    ASSERT_TRUE(rf->Reopen(settings, tmpl, true, true, ErrorOrigin::Notice));
    EXPECT_TRUE(rf->running());
    const auto after = rf->handle("42C");
    std::vector<bool> held;
    EXPECT_TRUE(rf->commit(&held));
    EXPECT_EQ(before.reply, "I42OK\r");
    EXPECT_EQ(after.reply, "I42OK\r");
    EXPECT_EQ(held, (std::vector<bool>{true, true}));
    EXPECT_EQ(file(), "A\r\nB\r\n");
    EXPECT_EQ(corvane::test::readText(user("Next.txt")), "C\r\n");
    EXPECT_EQ(rf->recordCount(), 1);

    // Stopped, the new file is opened but takes no record until Start.
    settings.FileName = "Third.txt";
    ASSERT_TRUE(rf->Reopen(settings, tmpl, false, false, ErrorOrigin::Notice));
    EXPECT_TRUE(rf->started());
    EXPECT_EQ(rf->handle("42D").outcome, Outcome::Stopped);
    EXPECT_TRUE(fs::exists(user("Third.txt")));
    ASSERT_TRUE(rf->Start(ErrorOrigin::Notice));
    EXPECT_EQ(record("42E"), "I42OK\r");
    EXPECT_EQ(corvane::test::readText(user("Third.txt")), "E\r\n");

    const auto kept = rf->handle("42F");
    settings.Directory = user("missing").string();
    Notices().take();
    EXPECT_FALSE(rf->Reopen(settings, tmpl, true, true, ErrorOrigin::Notice));
    EXPECT_FALSE(rf->running());
    EXPECT_FALSE(rf->started());
    EXPECT_EQ(Notices().take().size(), 1u);
    EXPECT_EQ(rf->handle("42G").outcome, Outcome::Stopped);
    EXPECT_TRUE(rf->commit());
    EXPECT_EQ(kept.reply, "I42OK\r");
    EXPECT_EQ(corvane::test::readText(user("Third.txt")), "E\r\nF\r\n");
}

TEST_F(RFReadingTest, TheOutputFileIsNamedByTheCharactersOfItsSettings) {
    struct Case {
        const char* codePage;
        const char* folder;   // UTF-8
        const char* name;
    } cases[] = {
        {"cp1252", "Donn\u00E9es", "rf-\u00E9\u20AC.txt"},
        {"cp932", "\u53D7\u4FE1\u8868", "\u7D50\u679C\u30BD.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        platform::codepage::setCurrent(c.codePage);
        const fs::path folder = userDir / fs::path(c.folder);
        const fs::path file = folder / fs::path(c.name);
        settings.Directory = platform::codepage::fromUtf8(folder.string());
        settings.FileName = platform::codepage::fromUtf8(c.name);
        settings.FileMode = 2;
        // Its folder missing: the message names it as typed.
        rf->configure(settings, tmpl);
        EXPECT_FALSE(rf->CreateRFReadingFile(ErrorOrigin::Notice));
        const auto notices = Notices().take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].text.find(file.string()), std::string::npos) << notices[0].text;
        fs::create_directory(folder);
        EXPECT_TRUE(rf->CreateRFReadingFile(ErrorOrigin::Notice));
        EXPECT_TRUE(rf->Start(ErrorOrigin::Notice));
        EXPECT_EQ(record("42ABC"), "I42OK\r");
        EXPECT_EQ(rf->path(), file.string());
        rf->Stop();
        EXPECT_EQ(corvane::test::readText(file), "ABC\r\n");
        std::vector<fs::path> there;
        for (const auto& e : fs::directory_iterator(folder)) there.push_back(e.path());
        EXPECT_EQ(there, std::vector<fs::path>{file});
    }
}

TEST_F(RFReadingTest, WriteThatFailsGetsNoOkAndTheNextRecordTriesAgain) {
    fs::create_symlink("/dev/full", user("Full.txt"));
    settings.FileName = "Full.txt";
    settings.FileMode = 1;
    ASSERT_TRUE(start());
    const auto r = rf->handle("42A");
    EXPECT_EQ(r.outcome, Outcome::WriteFailed);
    EXPECT_TRUE(r.reply.empty());
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_TRUE(rf->running());
    EXPECT_EQ(rf->recordCount(), 0);

    // A sync that fails takes the pass's lines back; the next pass writes again.
    Notices().take();
    settings.FileName = "Out.txt";
    rf->Stop();
    ASSERT_TRUE(start());
    record("42A");
    bool fail = true;
    rf->setSyncFunction([&](int fd) { return fail ? -1 : ::fdatasync(fd); });
    EXPECT_EQ(rf->handle("42B").outcome, Outcome::Written);
    EXPECT_EQ(rf->handle("42C").outcome, Outcome::Written);
    EXPECT_FALSE(rf->commit());
    EXPECT_EQ(file(), "A\r\n");
    EXPECT_EQ(rf->recordCount(), 1);
    fail = false;
    record("42D");
    EXPECT_EQ(file(), "A\r\nD\r\n");
    EXPECT_EQ(rf->recordCount(), 2);
}

// The output file deleted, moved away or replaced while RF Reading runs: each record goes into the
// file the path names, opened again for appending (never emptied or refused, whatever the mode);
// a folder that is gone gives no "OK" and says why.
TEST_F(RFReadingTest, OutputFileDeletedOrMovedAwayIsWrittenAgainAtItsPath) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        rf->Stop();
        fs::remove_all(user("day"));
        fs::create_directories(user("day"));
        settings.Directory = user("day").string();
        settings.FileName = "Out.txt";
        settings.FileMode = mode;
        rf->configure(settings, tmpl);
        ASSERT_TRUE(rf->CreateRFReadingFile(ErrorOrigin::Notice));
        ASSERT_TRUE(start());
        const auto out = user("day") / "Out.txt";
        const auto read = [](const fs::path& p) { return corvane::test::readText(p); };
        EXPECT_EQ(record("42A"), "I42OK\r");
        EXPECT_EQ(read(out), "A\r\n");

        fs::remove(out);
        EXPECT_EQ(record("42B"), "I42OK\r");
        EXPECT_EQ(read(out), "B\r\n");

        fs::rename(out, user("moved.txt"));
        EXPECT_EQ(record("42C"), "I42OK\r");
        EXPECT_EQ(read(out), "C\r\n");
        EXPECT_EQ(read(user("moved.txt")), "B\r\n");

        // A file another program put at the path is appended to, not emptied.
        fs::rename(out, user("moved.txt"));
        std::ofstream(out, std::ios::binary) << "X\r\n";
        EXPECT_EQ(record("42D"), "I42OK\r");
        EXPECT_EQ(read(out), "X\r\nD\r\n");

        Notices().take();
        fs::remove_all(user("day"));
        const auto r = rf->handle("42E");
        rf->commit();
        EXPECT_EQ(r.outcome, Outcome::WriteFailed);
        EXPECT_TRUE(r.reply.empty());
        const auto notices = Notices().take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].text.find("No such file or directory"), std::string::npos) << notices[0].text;
        EXPECT_FALSE(fs::exists(out));

        fs::create_directories(user("day"));
        EXPECT_EQ(record("42F"), "I42OK\r");
        EXPECT_EQ(read(out), "F\r\n");
        EXPECT_EQ(rf->recordCount(), 5);
        rf->resetCount();
    }
}

// Whatever the file mode, lines taken back after a failed sync leave no gap of zero bytes before
// the next line; and when another program empties the file while RF Reading runs (a reader that
// takes the lines), the next line goes at the file's end as it is then, and lines taken back
// leave the file as the other program left it.
TEST_F(RFReadingTest, TakenBackLinesAndAnEmptiedFileLeaveNoGapInAnyMode) {
    bool fail = false;
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        rf->Stop();
        fs::remove(user("Out.txt"));
        settings.FileName = "Out.txt";
        settings.FileMode = mode;
        rf->configure(settings, tmpl);
        ASSERT_TRUE(rf->CreateRFReadingFile(ErrorOrigin::Notice));   // opened by the file mode
        ASSERT_TRUE(start());
        record("42A");
        fail = true;
        rf->setSyncFunction([&](int fd) { return fail ? -1 : ::fdatasync(fd); });
        EXPECT_EQ(rf->handle("42B").outcome, Outcome::Written);
        EXPECT_FALSE(rf->commit());
        fail = false;
        record("42D");
        EXPECT_EQ(file(), "A\r\nD\r\n");

        fs::resize_file(user("Out.txt"), 0);
        EXPECT_EQ(record("42E"), "I42OK\r");
        EXPECT_EQ(file(), "E\r\n");
        fs::resize_file(user("Out.txt"), 0);
        fail = true;
        EXPECT_EQ(rf->handle("42F").outcome, Outcome::Written);
        EXPECT_FALSE(rf->commit());
        fail = false;
        EXPECT_EQ(file(), "");
        EXPECT_EQ(record("42G"), "I42OK\r");
        EXPECT_EQ(file(), "G\r\n");
    }
}

// Another program writes to the output file while a pass's sync fails: its bytes stay whole, and
// a line of the pass that cannot be taken back is named in Error.lst, so that the same line sent
// again by its terminal is explained. A Stop within a pass whose sync fails fails the pass too.
TEST_F(RFReadingTest, LinesLeftInTheFileAfterAFailedPassAreLogged) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> other;   // while the sync runs
        std::string file;
        bool logged;   // the pass's line is named in Error.lst
    } cases[] = {
        {"appends", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "APPENDED\r\n"; },
         "A\r\nB pass\r\nAPPENDED\r\n", true},
        {"rewrites", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << "OTHER PROGRAM\r\n"; },
         "OTHER PROGRAM\r\n", false},
        {"does nothing", [](const fs::path&) {}, "A\r\n", false},
    };
    bool fail = false;
    const std::function<void(const fs::path&)>* other = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rf->Stop();
        fs::remove(user("Out.txt"));
        fs::remove(G().paths.ErrorLstPath);
        ASSERT_TRUE(start());
        rf->setSyncFunction([&](int fd) {
            if (!fail) return ::fdatasync(fd);
            (*other)(user("Out.txt"));
            errno = EIO;
            return -1;
        });
        EXPECT_EQ(record("42A"), "I42OK\r");
        Notices().take();
        fail = true;
        other = &c.other;
        EXPECT_EQ(rf->handle("42B pass").outcome, Outcome::Written);
        EXPECT_FALSE(rf->commit());
        fail = false;
        EXPECT_EQ(file(), c.file);
        const std::string log = fs::exists(G().paths.ErrorLstPath) ? corvane::test::readText(G().paths.ErrorLstPath) : "";
        EXPECT_EQ(log.find("B pass") != std::string::npos, c.logged) << log;
        const auto notices = Notices().take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].text.find("Input/output error"), std::string::npos) << notices[0].text;
    }

    // Stopped within a pass while the sync fails: the pass's commit then fails too.
    fail = true;
    other = &cases[2].other;
    EXPECT_EQ(rf->handle("42C").outcome, Outcome::Written);
    rf->Stop();
    EXPECT_FALSE(rf->commit());
    EXPECT_TRUE(rf->commit());
    fail = false;
    EXPECT_EQ(file(), "A\r\n");
}

// In a double-byte session a replacement whose character is the second byte of a pair in the data
// leaves the pair whole ("\x95\x5c" in cp932 ends in a backslash); after a lone lead byte it is a
// character of its own and is replaced. A single-byte session replaces byte by byte.
TEST_F(RFReadingTest, ReplacementLeavesDoubleByteCharactersWhole) {
    settings.AddReplace = 1;
    settings.AddReturn = settings.AddLineFeed = 0;
    const struct {
        const char* cp;
        char from, to;
        std::string data, line;
    } cases[] = {
        {"cp932", '\\', '/', "42a\\\x95\x5c", "a/\x95\x5c"},
        {"cp932", ',', ';', "42\x93\xFA\x8C,b", "\x93\xFA\x8C;b"},
        {"cp1252", '\\', '/', "42a\\\x95\x5c", "a/\x95/"},
    };
    ASSERT_TRUE(start());
    for (const auto& c : cases) {
        platform::codepage::setCurrent(c.cp);
        settings.ReplaceFrom = static_cast<unsigned char>(c.from);
        settings.ReplaceTo = static_cast<unsigned char>(c.to);
        rf->configure(settings, tmpl);
        EXPECT_EQ(rf->handle(c.data).line, c.line) << c.cp;
    }
    platform::codepage::setCurrent("");
}

TEST(RFReadingOptions, SettingsMapOntoTheLineOptions) {
    RFReadingSettingsRecord s;
    platform::codepage::setCurrent("cp1252");
    const auto d = LineOptionsOf(s);
    EXPECT_EQ(d.stamps, rfline::StampPosition::None);
    EXPECT_FALSE(d.leadByte);
    s.AddTimeStamp = 1;
    EXPECT_EQ(LineOptionsOf(s).stamps, rfline::StampPosition::Top);
    platform::codepage::setCurrent("cp932");
    EXPECT_TRUE(LineOptionsOf(s).leadByte);
    EXPECT_TRUE(LineOptionsOf(s).trailByte);
    platform::codepage::setCurrent("");
}

} // namespace
} // namespace dbm
