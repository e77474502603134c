/*
 * Follows received bytes down to the file: a RecordFramer cuts the stream at each CR, a
 * RecordHandler turns a record into an output line and an answer, and a LineSink takes the line.
 * The handler tests put a sink in memory behind the handler and a fixed clock before it, so lines
 * and stamps compare byte for byte. The file tests use a real OutputFile in a temporary folder
 * and, where a disk error is wanted, replace its write or sync function. A handled line counts at
 * once but stays provisional until commit(): when that fails, the lines since the last commit
 * leave both file and count.
 */
#include "tools/wlanread/record.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "Files.h"
#include "TempDir.h"
#include "TypedNames.h"

namespace {

using ostrel::FileMode;
using ostrel::Msg;
using ostrel::Settings;
namespace fs = std::filesystem;
using corvane::test::readText;

// Replaces the file's contents; the stream closes on return, so the bytes are there before the
// caller opens the path again.
void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Stands in for the output file in the handler tests. With fail set it refuses before appending,
// so a refused line leaves no part of itself in bytes.
struct MemorySink : ostrel::LineSink {
    std::string bytes;
    bool fail = false;
    bool writeLine(std::string_view line) override {
        if (fail) return false;
        bytes.append(line);
        return true;
    }
};

// The time is captured by value, so the clock goes on working after the argument is gone and gives
// the same stamp however often it is asked.
rfline::Clock fixed(rfline::DateTime t) {
    return [t] { return t; };
}

// Month, day, minute and second have one digit, so that a lost leading zero would show: the stamps
// must read 2009/03/05 and 14:07:09.
const rfline::DateTime k2009 = {2009, 3, 5, 14, 7, 9};

// Position 0 puts date and time before the reading, 1 puts them after it; the rest stays as in the
// defaults.
Settings stamped(int position) {
    Settings s = ostrel::defaults("");
    s.addStamps = true;
    s.stampPosition = position;
    return s;
}

// One record in, with its CR, and the exact bytes expected out: line is what the sink gets, answer
// what the terminal gets.
struct RecordCase {
    const char* name;
    Settings settings;
    rfline::DateTime when;
    std::string record;
    std::string line;
    std::string answer;
};

// Works on its own copy of the settings, so a table row states just its difference from a base.
// The plain function pointer takes lambdas without captures only.
Settings changed(Settings s, void (*f)(Settings&)) {
    f(s);
    return s;
}

// With replacement on, the reading "A,B" under stamps gives "2009/03/05;14:07:09;A;B": the commas
// put between the stamps change as well as the one read. An empty reading without line ends adds
// no byte to the file, yet is answered "OK" and counted. The last row gives its lengths, 7 and 5,
// because the zero byte would otherwise end the literal.
TEST(OstrelRecord, LinesAndAnswersByteForByte) {
    const RecordCase cases[] = {
        {"stamps off", ostrel::defaults(""), k2009, "I41ABC\r", "ABC\r\n", "I41OK\r"},
        {"stamps at the top", stamped(0), k2009, "I41ABC\r", "2009/03/05,14:07:09,ABC\r\n", "I41OK\r"},
        {"stamps at the bottom", stamped(1), k2009, "I41ABC\r", "ABC,2009/03/05,14:07:09\r\n", "I41OK\r"},
        {"not separated", changed(stamped(0), [](Settings& s) { s.separateStamps = false; }), k2009, "I41ABC\r",
         "2009/03/0514:07:09,ABC\r\n", "I41OK\r"},
        {"two-digit year", changed(stamped(0), [](Settings& s) { s.yearDigits = 1; }), {2010, 3, 5, 14, 7, 9},
         "I41ABC\r", "10/03/05,14:07:09,ABC\r\n", "I41OK\r"},
        {"replacement", changed(stamped(0), [](Settings& s) { s.replace = true; }), k2009, "I41A,B\r",
         "2009/03/05;14:07:09;A;B\r\n", "I41OK\r"},
        {"empty reading", ostrel::defaults(""), k2009, "I41\r", "\r\n", "I41OK\r"},
        {"empty reading, no line ends",
         changed(ostrel::defaults(""), [](Settings& s) { s.addReturn = s.addLineFeed = false; }), k2009, "I43\r", "",
         "I43OK\r"},
        {"Day.Month.Year with colons", changed(stamped(0), [](Settings& s) {
             // Style 2 writes the day first, and delimiter 1 is the colon, which then stands
             // between date, time and reading.
             s.dateStyle = 2;
             s.delimiterIndex = 1;
         }),
         k2009, "I45x\r", "05/03/2009:14:07:09:x\r\n", "I45OK\r"},
        {"form digit echoed as received", ostrel::defaults(""), k2009, "I49Z\r", "Z\r\n", "I49OK\r"},
        {"reading bytes kept", ostrel::defaults(""), k2009, std::string("I42\x00\xff\n\r", 7),
         std::string("\x00\xff\n\r\n", 5), "I42OK\r"},
    };
    // Each row has its own sink and handler, so the count must be exactly 1 and no earlier line is
    // mixed in.
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySink sink;
        ostrel::RecordHandler h(c.settings, sink, fixed(c.when));
        const auto r = h.handle(c.record);
        EXPECT_TRUE(r.wellFormed);
        EXPECT_TRUE(r.written);
        EXPECT_EQ(sink.bytes, c.line);
        EXPECT_EQ(r.answer, c.answer);
        // Counted as soon as the line is taken, before any commit().
        EXPECT_EQ(h.recordCount(), 1u);
    }
}

// The character replacement in each code page: a double-byte session changes whole characters,
// so a from-character never matches the second byte of a pair; a single-byte session changes
// every byte equal to it.
TEST(OstrelRecord, ReplacementChangesWholeCharactersOfTheCodePage) {
    // The expected line has no CR LF, as the loop below turns both line ends off.
    struct Case {
        const char* name;
        const char* codePage;
        char from, to;
        int stamps;   // -1 off, else the position
        std::string reading, line;
    };
    // In cp932 these six bytes are two pairs, 95 5C and 83 5C, then a lone backslash and "x": only
    // the third 5C is a character of its own and may change. In cp1252 all three 5C bytes change.
    const std::string kanji = "\x95\x5C\x83\x5C\x5C\x78";   // 表ソ\x
    const Case cases[] = {
        {"cp932 backslash", "cp932", '\\', '/', -1, kanji, "\x95\x5C\x83\x5C/x"},
        {"cp1252 backslash: every byte", "cp1252", '\\', '/', -1, kanji, "\x95/\x83//x"},
        {"cp932 bar after a pair ending in 7C", "cp932", '|', '!', -1, "\x83\x7C|", "\x83\x7C!"},
        {"cp1252 bar", "cp1252", '|', '!', -1, "\x83\x7C|", "\x83!!"},
        {"cp932 at-sign after a pair ending in 40", "cp932", '@', '#', -1, "\x8A\x40@", "\x8A\x40#"},
        {"cp932 half-width kana are single bytes", "cp932", '\\', '/', -1, "\xB1\\\xDF\\", "\xB1/\xDF/"},
        {"cp932 lead byte before a byte that cannot follow it", "cp932", ',', ';', -1, "\x95,A", "\x95;A"},
        {"cp932 stamps and delimiters replaced too", "cp932", ',', ';', 0, "\x95\x5C,",
         "2009/03/05;14:07:09;\x95\x5C;"},
        {"cp936 backslash", "cp936", '\\', '/', -1, "\x81\x5C\\", "\x81\x5C/"},
    };
    // In the row with 95 before a comma, 2C cannot be the second byte of a pair, so 95 stands
    // alone and the comma still changes. Skipping a byte blindly after each lead byte would miss
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A named object, so that the code page stays set until the end of this round; the handler
        // has to work under it.
        corvane::test::ScopedCodePage pinned(c.codePage);
        Settings s = c.stamps < 0 ? ostrel::defaults("") : stamped(c.stamps);
        s.replace = true;
        s.replaceFrom = c.from;
        s.replaceTo = c.to;
        s.addReturn = s.addLineFeed = false;
        MemorySink sink;
        ostrel::RecordHandler h(s, sink, fixed(k2009));
        // The answer is the plain "OK" in every row: replacement concerns the line and not what
        // goes back to the terminal.
        EXPECT_EQ(h.handle("I41" + c.reading + "\r").answer, "I41OK\r");
        EXPECT_EQ(sink.bytes, c.line);
    }
}

// The records fail in different places: nothing at all, no form digit, a wrong first or second
// character, a small "i", and a good record without its CR. No answer is not the same as "NG",
// which is for a well-formed record whose line could not be written.
TEST(OstrelRecord, MalformedRecordsGetNoAnswerAndChangeNothing) {
    const std::string bad[] = {"", "\r", "I4\r", "X41ABC\r", "I51ABC\r", "i41ABC\r", "I41ABC"};
    const Settings s = ostrel::defaults("");
    MemorySink sink;
    ostrel::RecordHandler h(s, sink, fixed(k2009));
    for (const std::string& record : bad) {
        SCOPED_TRACE(record);
        const auto r = h.handle(record);
        EXPECT_FALSE(r.wellFormed);
        EXPECT_TRUE(r.answer.empty());
    }
    // One handler took all the bad records, so this shows that none of them left a line or a count
    // behind.
    EXPECT_TRUE(sink.bytes.empty());
    EXPECT_EQ(h.recordCount(), 0u);
}

// A refused write costs that record alone: "ABC" gets "NG" and no count, and once the sink works
// again "DEF" is the first line and the first record counted.
TEST(OstrelRecord, UnwrittenLineAnswersNgAndIsNotCounted) {
    const Settings s = ostrel::defaults("");
    MemorySink sink;
    ostrel::RecordHandler h(s, sink, fixed(k2009));
    sink.fail = true;
    auto r = h.handle("I42ABC\r");
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.answer, "I42NG\r");
    EXPECT_EQ(h.recordCount(), 0u);
    sink.fail = false;
    r = h.handle("I42DEF\r");
    EXPECT_EQ(r.answer, "I42OK\r");
    EXPECT_EQ(sink.bytes, "DEF\r\n");
    EXPECT_EQ(h.recordCount(), 1u);
}

// ---- cutting records out of the stream ----

std::vector<std::string> frame(ostrel::RecordFramer& f, const std::vector<std::string>& chunks) {
    // The callback gets a view only, so each record is copied into a string before the framer goes
    // on. The framer belongs to the caller, and an unfinished record stays in it from one call to
    // the next.
    std::vector<std::string> out;
    for (const auto& c : chunks) f.feed(c, [&](std::string_view r) { out.emplace_back(r); });
    return out;
}

// Chunk borders mean nothing: "I41A", "B" and "C\r" make one record, while the chunk "D\rI43E\rI4"
// ends two and begins another.
TEST(OstrelFramer, CutsAtCrWhateverTheReceives) {
    ostrel::RecordFramer f;
    EXPECT_EQ(frame(f, {"I41A", "B", "C\rI42", "D\rI43E\rI4"}),
              (std::vector<std::string>{"I41ABC\r", "I42D\r", "I43E\r"}));
    // The two bytes are "I4", which wait for their CR and become the head of whatever comes next.
    EXPECT_EQ(f.buffered(), 2u);
    std::vector<std::string> bytes;
    for (char c : std::string("I44XY\r")) bytes.emplace_back(1, c);
    EXPECT_EQ(frame(f, bytes), (std::vector<std::string>{"I4I44XY\r"}));   // the earlier "I4" was unfinished
}

// The longest record that passes: 3 bytes of head, 1,020 of reading and the CR make 1,024. The CR
// must be seen as the last byte of the full buffer before the buffer is judged overlong.
TEST(OstrelFramer, RecordFillingTheBufferIsAnswered) {
    const std::string record = "I41" + std::string(1020, 'x') + "\r";   // 1,023 bytes and the CR
    ASSERT_EQ(record.size(), 1024u);
    // A split at 0 feeds an empty chunk first, which must do no harm; at 1,023 the CR arrives
    // alone and takes the last free byte.
    for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{1023}}) {
        ostrel::RecordFramer f;
        EXPECT_EQ(frame(f, {record.substr(0, split), record.substr(split)}), std::vector<std::string>{record});
    }
}

// One reading byte more than the test above, so the buffer is full before a CR has come. The
// framer then throws bytes away up to and including the next CR, and the record after it is cut as
// usual.
TEST(OstrelFramer, OverlongRecordIsDroppedUpToItsCr) {
    const std::string full = "I41" + std::string(1021, 'x');   // 1,024 bytes, no CR
    // The buffer fills at the end of a chunk, right before the CR in the same chunk, and in the
    // middle of a chunk with the CR coming alone later.
    const std::vector<std::vector<std::string>> streams = {
        {full, "tail\rI42OK\r"},
        {full + "\rI42OK\r"},
        {full.substr(0, 1000), full.substr(1000) + "more", "\r", "I42OK\r"},
    };
    for (const auto& chunks : streams) {
        ostrel::RecordFramer f;
        EXPECT_EQ(frame(f, chunks), std::vector<std::string>{"I42OK\r"});
        // Nothing of the dropped record remains, or it would be joined to the next one.
        EXPECT_EQ(f.buffered(), 0u);
    }
}

// ---- the output file ----

TEST(OstrelOutputFile, OpeningByMode) {
    // open() returns nothing on success and the message to show on failure. One object serves for
    // all the modes, closed before each opening.
    corvane::test::TempDir dir;
    const std::string path = (dir / "data.TXT").string();
    ostrel::OutputFile f;

    // Overwrite creates or empties.
    spit(path, "old\r\n");
    ASSERT_EQ(f.open(path, FileMode::Overwrite), std::nullopt);
    ASSERT_TRUE(f.writeLine("new\r\n"));
    f.close();
    EXPECT_EQ(readText(path), "new\r\n");

    // Append keeps and continues at the end, or creates.
    ASSERT_EQ(f.open(path, FileMode::Append), std::nullopt);
    ASSERT_TRUE(f.writeLine("more\r\n"));
    f.close();
    EXPECT_EQ(readText(path), "new\r\nmore\r\n");
    // Opening alone creates the file, without a line being written.
    ASSERT_EQ(f.open((dir / "fresh.TXT").string(), FileMode::Append), std::nullopt);
    f.close();
    EXPECT_TRUE(fs::exists(dir / "fresh.TXT"));

    // New name refuses an existing file and leaves it alone.
    EXPECT_EQ(f.open(path, FileMode::NewName), Msg::FileCreate);
    EXPECT_EQ(readText(path), "new\r\nmore\r\n");
    // A refused opening leaves the object usable: it opens another name straight after.
    ASSERT_EQ(f.open((dir / "other.TXT").string(), FileMode::NewName), std::nullopt);
    EXPECT_TRUE(f.isOpen());
}

// The message depends on the mode and not on the cause: a missing folder, a folder given as the
// file and an empty name give the same one.
TEST(OstrelOutputFile, FailuresGiveTheModesMessage) {
    corvane::test::TempDir dir;
    const std::string missing = (dir / "no-such-folder" / "data.TXT").string();
    const struct {
        FileMode mode;
        Msg message;
        const char* text;
    } cases[] = {
        {FileMode::Overwrite, Msg::FileOpenCreate, "File open/create failed !!"},
        {FileMode::Append, Msg::FileOpen, "File open failed !!"},
        {FileMode::NewName, Msg::FileCreate, "Failed to create file !!\n\nFile already exists !!"},
    };
    for (const auto& c : cases) {
        ostrel::OutputFile f;
        EXPECT_EQ(f.open(missing, c.mode), c.message);
        EXPECT_EQ(f.open(dir.str(), c.mode), c.message);   // a folder is no output file
        EXPECT_EQ(f.open("", c.mode), c.message);
        EXPECT_FALSE(f.isOpen());
        EXPECT_FALSE(f.writeLine("x\r\n"));
        EXPECT_STREQ(ostrel::messageText(c.message), c.text);
    }
    // Opening does not create missing folders on the way.
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

// The file is locked from open() to close(), also against another OutputFile in the same process,
// and whatever mode the second one asks for. Overwrite may empty the file only after it has the
// lock, or the refused run would wipe "kept".
TEST(OstrelOutputFile, SecondRunOnTheSameFileIsRefused) {
    corvane::test::TempDir dir;
    const std::string path = (dir / "data.TXT").string();
    ostrel::OutputFile first;
    ASSERT_EQ(first.open(path, FileMode::Append), std::nullopt);
    ASSERT_TRUE(first.writeLine("kept\r\n"));
    for (FileMode mode : {FileMode::Overwrite, FileMode::Append, FileMode::NewName}) {
        ostrel::OutputFile second;
        EXPECT_EQ(second.open(path, mode), ostrel::openFailureMessage(mode));
    }
    EXPECT_EQ(readText(path), "kept\r\n");   // the refused Overwrite emptied nothing
    first.close();
    ostrel::OutputFile third;
    EXPECT_EQ(third.open(path, FileMode::Append), std::nullopt);
}

// The file found at the path after the first was deleted is locked as the first was: a second run
// cannot take it, and a run cannot follow the path into a file another run holds.
TEST(OstrelOutputFile, FileOpenedAgainAtThePathIsLockedToo) {
    // Deleting a file on POSIX removes its name while the open descriptor goes on to the nameless
    // file. So writeLine() has to notice that the path no longer leads to its file and open a new
    // one there, which is why the file holds "B" without "A".
    corvane::test::TempDir dir;
    const std::string path = (dir / "data.TXT").string();
    ostrel::OutputFile first;
    ASSERT_EQ(first.open(path, FileMode::Overwrite), std::nullopt);
    ASSERT_TRUE(first.writeLine("A\r\n"));
    ASSERT_TRUE(first.commit());
    fs::remove(path);
    ASSERT_TRUE(first.writeLine("B\r\n"));
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(readText(path), "B\r\n");
    ostrel::OutputFile second;
    EXPECT_EQ(second.open(path, FileMode::Append), ostrel::openFailureMessage(FileMode::Append));

    // Moved away, and another run took the path meanwhile: no line goes into its file.
    fs::rename(path, dir / "moved.TXT");
    ostrel::OutputFile other;
    ASSERT_EQ(other.open(path, FileMode::Append), std::nullopt);
    // The path now names a file that `other` has locked, so the line is refused; writing on into
    // the moved file would report success for a line that is not at the path.
    EXPECT_FALSE(first.writeLine("C\r\n"));
    EXPECT_EQ(readText(path), "");
    EXPECT_EQ(readText(dir / "moved.TXT"), "B\r\n");
}

// Opening the device succeeds and each write fails for want of space, which gives a real disk
// error. The link is no regular file, so the removal at the end of a run leaves it and the device
// alone.
TEST(OstrelOutputFile, DeviceThatIsFullRefusesEveryLine) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    corvane::test::TempDir dir;
    const fs::path link = dir / "full.TXT";
    fs::create_symlink("/dev/full", link);
    for (FileMode mode : {FileMode::Overwrite, FileMode::Append}) {
        ostrel::OutputFile f;
        ASSERT_EQ(f.open(link.string(), mode), std::nullopt);
        EXPECT_FALSE(f.writeLine("ABC\r\n"));
        EXPECT_FALSE(f.writeLine("DEF\r\n"));
        f.close();
        EXPECT_FALSE(ostrel::removeIfEmptyFile(link.string()));
    }
    EXPECT_TRUE(fs::exists("/dev/full"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(OstrelOutputFile, WriterFailingOnceLeavesOnlyWholeLines) {
    corvane::test::TempDir dir;
    const std::string path = (dir / "data.TXT").string();
    ostrel::OutputFile f;
    ASSERT_EQ(f.open(path, FileMode::Overwrite), std::nullopt);
    // Call 1 writes "one\r\n" whole. Call 2 takes 2 of the 5 bytes of "two\r\n", and call 3, for
    // the rest, fails. The "tw" must be cut off again, or the file would go on with "twthree".
    int calls = 0;
    // The second line: half of it reaches the file, then the disk is full; later all is well.
    f.setWriteFunction([&calls](int fd, const void* data, std::size_t size) -> ssize_t {
        ++calls;
        if (calls == 2) return ::write(fd, data, size / 2);
        if (calls == 3) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    });
    const Settings s = ostrel::defaults("");
    ostrel::RecordHandler h(s, f, fixed(k2009));
    EXPECT_EQ(h.handle("I41one\r").answer, "I41OK\r");
    EXPECT_EQ(h.handle("I41two\r").answer, "I41NG\r");
    EXPECT_EQ(h.handle("I41three\r").answer, "I41OK\r");
    EXPECT_EQ(h.recordCount(), 2u);
    EXPECT_EQ(readText(path), "one\r\nthree\r\n");
}

// The batch is the lines since the last commit. "earlier" and "one" make 14 bytes, "two" and
// "three" add 12, and the failed sync must bring the file back to 14 and the count from 3 to 1.
TEST(OstrelOutputFile, FailedSyncTakesTheBatchBackOutOfTheFileAndTheCount) {
    corvane::test::TempDir dir;
    const std::string path = (dir / "data.TXT").string();
    spit(path, "earlier\r\n");
    ostrel::OutputFile f;
    ASSERT_EQ(f.open(path, FileMode::Append), std::nullopt);
    // One result for each expected sync; at() throws on a fourth, so a needless sync does not pass
    // unseen.
    std::vector<bool> syncResults{true, false, true};
    int syncs = 0;
    f.setSyncFunction([&](int fd) {
        if (!syncResults.at(static_cast<std::size_t>(syncs++))) {
            errno = EIO;
            return -1;
        }
        return ::fdatasync(fd);
    });
    const Settings s = ostrel::defaults("");
    ostrel::RecordHandler h(s, f, fixed(k2009));
    EXPECT_TRUE(h.commit());   // nothing written: nothing to sync
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(h.handle("I41one\r").answer, "I41OK\r");
    EXPECT_TRUE(h.commit());
    EXPECT_EQ(h.handle("I41two\r").answer, "I41OK\r");
    EXPECT_EQ(h.handle("I41three\r").answer, "I41OK\r");
    EXPECT_EQ(h.batchSize(), 2u);
    EXPECT_FALSE(h.commit());
    EXPECT_EQ(h.recordCount(), 1u);
    EXPECT_EQ(readText(path), "earlier\r\none\r\n");
    EXPECT_EQ(h.handle("I41four\r").answer, "I41OK\r");
    EXPECT_TRUE(h.commit());
    EXPECT_EQ(h.recordCount(), 2u);
    EXPECT_EQ(syncs, 3);
    EXPECT_EQ(readText(path), "earlier\r\none\r\nfour\r\n");
}

// The file deleted or renamed away between a pass's first line and its commit: the pass's lines
// are in no file at the path, so none is counted (their answers become "NG"), the file moved away
// keeps none of them, and the next pass writes to a new file at the path.
TEST(OstrelOutputFile, FileGoneBeforeTheCommitTakesThePassBack) {
    // Moving and deleting differ in what can be checked later: the moved file can still be read,
    // so it shows that "two" was taken back out of it.
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed away" : "deleted");
        corvane::test::TempDir dir;
        const fs::path path = dir / "data.TXT", moved = dir / "moved.TXT";
        ostrel::OutputFile f;
        ASSERT_EQ(f.open(path.string(), FileMode::Append), std::nullopt);
        const Settings s = ostrel::defaults("");
        ostrel::RecordHandler h(s, f, fixed(k2009));
        EXPECT_EQ(h.handle("I41one\r").answer, "I41OK\r");
        EXPECT_TRUE(h.commit());
        EXPECT_EQ(h.handle("I41two\r").answer, "I41OK\r");
        if (renamed) fs::rename(path, moved);
        else fs::remove(path);
        // Still "OK" from the handler although the file has gone: within a pass this answer is
        // provisional, and commit() has the last word.
        EXPECT_EQ(h.handle("I41three\r").answer, "I41OK\r");
        EXPECT_FALSE(h.commit());
        EXPECT_EQ(h.recordCount(), 1u);
        // The failed commit makes no new file; the first line of the next pass, "four", does.
        EXPECT_FALSE(fs::exists(path));
        if (renamed) {
            EXPECT_EQ(readText(moved), "one\r\n");
        }
        EXPECT_EQ(h.handle("I41four\r").answer, "I41OK\r");
        EXPECT_TRUE(h.commit());
        EXPECT_EQ(readText(path), "four\r\n");
        EXPECT_EQ(h.recordCount(), 2u);
    }
}

// ---- the end of the run ----

TEST(OstrelEndOfRun, Decision) {
    // Records received lead to the question, none to the message and the deletion of the output.
    // The message also needs showMessages, and with both settings off an empty run ends without
    // any of the three.
    Settings s = ostrel::defaults("");
    EXPECT_EQ(ostrel::receivedText(7), "Received : 7 record.");
    auto e = ostrel::endOfRun(s, 3);
    EXPECT_TRUE(e.askToView);
    EXPECT_EQ(e.question, "Done : 3 records received.\nView the received data ??");
    EXPECT_FALSE(e.deleteOutput);
    e = ostrel::endOfRun(s, 0);
    EXPECT_FALSE(e.askToView);
    EXPECT_TRUE(e.showNoDataMessage);
    EXPECT_TRUE(e.deleteOutput);
    s.showMessages = false;
    EXPECT_FALSE(ostrel::endOfRun(s, 0).showNoDataMessage);
    s.viewAtEnd = false;
    e = ostrel::endOfRun(s, 0);
    EXPECT_FALSE(e.askToView || e.showNoDataMessage || e.deleteOutput);
}

TEST(OstrelEndOfRun, OnlyAnEmptyRegularFileIsDeleted) {
    corvane::test::TempDir dir;
    const Settings s = ostrel::defaults("");
    // Append to earlier data, no record: kept.
    spit(dir / "earlier.TXT", "earlier\r\n");
    {
        // The inner block closes the file before its size is judged.
        ostrel::OutputFile f;
        ASSERT_EQ(f.open((dir / "earlier.TXT").string(), FileMode::Append), std::nullopt);
    }
    // The decision looks at this run's count alone and says delete; removeIfEmptyFile() still
    // keeps a file that holds earlier data.
    ASSERT_TRUE(ostrel::endOfRun(s, 0).deleteOutput);
    EXPECT_FALSE(ostrel::removeIfEmptyFile((dir / "earlier.TXT").string()));
    EXPECT_EQ(readText(dir / "earlier.TXT"), "earlier\r\n");
    // Overwrite, no record: deleted.
    spit(dir / "over.TXT", "old\r\n");
    {
        ostrel::OutputFile f;
        ASSERT_EQ(f.open((dir / "over.TXT").string(), FileMode::Overwrite), std::nullopt);
    }
    // Opening in Overwrite mode has emptied the old data, so the file has no bytes left and goes.
    EXPECT_TRUE(ostrel::removeIfEmptyFile((dir / "over.TXT").string()));
    EXPECT_FALSE(fs::exists(dir / "over.TXT"));
    // A link to an empty file is not the file.
    spit(dir / "empty.TXT", "");
    fs::create_symlink(dir / "empty.TXT", dir / "link.TXT");
    EXPECT_FALSE(ostrel::removeIfEmptyFile((dir / "link.TXT").string()));
    EXPECT_TRUE(fs::exists(dir / "empty.TXT"));
    // A path with no file gives false and no exception.
    EXPECT_FALSE(ostrel::removeIfEmptyFile((dir / "missing.TXT").string()));
}

} // namespace
