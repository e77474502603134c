// Lines made durable in batches while another program deletes, moves, replaces, rewrites, empties
// or appends to the file: a commit that succeeds means every line of the batch is in the file at
// the path, lines taken back leave the file as the other program left it, and a line of a failed
// batch that stays in the file is handed on to be reported.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Files.h"
#include "TempDir.h"
#include "platform/core/synced_lines.h"

namespace fs = std::filesystem;
using corvane::test::readText;

namespace {

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void appendTo(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::app);
    out << bytes;
}

// The ways the callers open their files: at their own offset, or for appending.
const int kOpenings[] = {O_RDWR, O_WRONLY | O_APPEND};

bool attach(platform::SyncedLines& lines, const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    lines.attach(fd, true, path.string());
    return true;
}

// `lines` on a file at `path` that holds one committed line, "kept".
bool attachWithKeptLine(platform::SyncedLines& lines, const fs::path& path, int flags) {
    return attach(lines, path, flags) && lines.write("kept\r\n") && lines.commit();
}

// Deleted, renamed away or replaced between the pass's first line and its commit: the commit
// fails, the lines are in no file, and the next pass writes to the file at the path.
TEST(SyncedLines, FileGoneBetweenAPassesFirstLineAndItsCommit) {
    const struct {
        const char* name;
        std::function<void(const fs::path& path, const fs::path& moved)> act;
        std::string atPathAfter;   // the next pass's line follows it
    } cases[] = {
        {"deleted", [](const fs::path& path, const fs::path&) { fs::remove(path); }, ""},
        {"renamed away", [](const fs::path& path, const fs::path& moved) { fs::rename(path, moved); }, ""},
        {"replaced",
         [](const fs::path& path, const fs::path& moved) {
             spit(moved, "X\r\n");
             fs::rename(moved, path);
         },
         "X\r\n"},
    };
    for (const auto& c : cases) {
        for (int flags : kOpenings) {
            SCOPED_TRACE(std::string(c.name) + (flags & O_APPEND ? ", opened for appending" : ""));
            corvane::test::TempDir dir;
            const fs::path path = dir / "out.txt", moved = dir / "moved.txt";
            platform::SyncedLines lines;
            ASSERT_TRUE(attach(lines, path, flags));
            ASSERT_TRUE(lines.write("A\r\n"));
            ASSERT_TRUE(lines.commit());
            ASSERT_TRUE(lines.write("B\r\n"));
            c.act(path, moved);
            ASSERT_TRUE(lines.write("C\r\n"));
            EXPECT_FALSE(lines.commit());
            EXPECT_EQ(lines.error(), ENOENT);
            if (fs::exists(moved)) {
                EXPECT_EQ(readText(moved), "A\r\n");
            }
            EXPECT_EQ(fs::exists(path) ? readText(path) : "", c.atPathAfter);
            ASSERT_TRUE(lines.write("D\r\n"));
            ASSERT_TRUE(lines.commit());
            EXPECT_EQ(readText(path), c.atPathAfter + "D\r\n");
        }
    }
}

// Another program empties the file (and may write its own bytes) between passes or within one:
// the file holds exactly its bytes followed by the lines of the commits that succeeded, no zero
// byte, and lines taken back never leave it longer than the other program left it.
TEST(SyncedLines, FileEmptiedByAnotherProgram) {
    enum Step { Line, Commit, CommitFails, SyncFails, HalfLineFails, Empty };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::string lines;   // after the other program's bytes
    } cases[] = {
        {"between passes", {Line, Commit, Empty, Line, Line, Commit}, "2\r\n3\r\n"},
        {"within a pass, between its lines", {Line, Commit, Line, Empty, Line, CommitFails, Line, Commit}, "4\r\n"},
        {"within a pass, after its lines", {Line, Commit, Line, Line, Empty, CommitFails, Line, Commit}, "4\r\n"},
        {"then the sync fails", {Line, Line, Commit, Empty, Line, SyncFails}, ""},
        {"then a line is half written", {Line, Commit, Empty, HalfLineFails, Line, Commit}, "3\r\n"},
    };
    for (const auto& c : cases) {
        for (int flags : kOpenings) {
            for (const std::string other : {"", "other\r\n"}) {
                SCOPED_TRACE(std::string(c.name) + (flags & O_APPEND ? ", opened for appending" : "") + ", other: " +
                             other);
                corvane::test::TempDir dir;
                const fs::path path = dir / "out.txt";
                spit(path, "earlier\r\n");
                platform::SyncedLines lines;
                ASSERT_TRUE(attach(lines, path, flags));
                bool syncFails = false, halfLine = false, halfWritten = false;
                lines.setSyncFunction([&](int fd) {
                    if (!syncFails) return ::fdatasync(fd);
                    errno = EIO;
                    return -1;
                });
                lines.setWriteFunction([&](int fd, const void* data, std::size_t size) -> ssize_t {
                    // Half of the line reaches the file, then the disk is full.
                    if (!halfLine) return ::write(fd, data, size);
                    if (halfWritten) {
                        halfLine = halfWritten = false;
                        errno = ENOSPC;
                        return -1;
                    }
                    halfWritten = true;
                    return ::write(fd, data, size / 2);
                });
                int n = 0;
                for (Step s : c.steps) {
                    switch (s) {
                    case Line: EXPECT_TRUE(lines.write(std::to_string(++n) + "\r\n")); break;
                    case HalfLineFails:
                        halfLine = true;
                        EXPECT_FALSE(lines.write(std::to_string(++n) + "\r\n"));
                        break;
                    case Commit: EXPECT_TRUE(lines.commit()); break;
                    case CommitFails:
                        EXPECT_FALSE(lines.commit());
                        EXPECT_EQ(lines.error(), ESTALE);
                        break;
                    case SyncFails:
                        syncFails = true;
                        EXPECT_FALSE(lines.commit());
                        EXPECT_EQ(lines.error(), EIO);
                        syncFails = false;
                        break;
                    case Empty: spit(path, other); break;
                    }
                }
                EXPECT_EQ(readText(path), other + c.lines);
            }
        }
    }
}

// Another program changes the file in place during a pass, between its lines or while its sync
// runs (slowly, or failing): its bytes stay whole, only a run of the pass's own lines that still
// ends the file is cut, and every line of a failed pass left in the file is handed on.
TEST(SyncedLines, AnotherProgramsBytesAreNeverCut) {
    enum When { BetweenLines, DuringSync };
    const std::string longer = "ANOTHER PROGRAM WROTE THIS, LONGER THAN ALL\r\n";
    const struct {
        const char* name;
        When when;
        std::function<void(const fs::path&)> act;
        bool syncFails;
        bool commits;
        std::string file;                  // after the commit
        std::vector<std::string> left;     // lines of the pass handed on
    } cases[] = {
        {"rewritten shorter, slow sync", DuringSync, [](const fs::path& p) { spit(p, "OTHERPROG\r\n"); }, false, false,
         "OTHERPROG\r\n", {}},
        {"rewritten shorter, sync fails", DuringSync, [](const fs::path& p) { spit(p, "OTHERPROG\r\n"); }, true, false,
         "OTHERPROG\r\n", {}},
        {"rewritten longer, slow sync", DuringSync, [&](const fs::path& p) { spit(p, longer); }, false, false, longer, {}},
        {"rewritten longer, sync fails", DuringSync, [&](const fs::path& p) { spit(p, longer); }, true, false, longer, {}},
        {"rewritten to the same length, slow sync", DuringSync,
         [](const fs::path& p) { spit(p, "kept\r\nPASS a\r\nPASS b\r\n"); }, false, false, "kept\r\nPASS a\r\nPASS b\r\n", {}},
        {"appended to, slow sync", DuringSync, [](const fs::path& p) { appendTo(p, "APPENDED\r\n"); }, false, true,
         "kept\r\npass A\r\npass B\r\nAPPENDED\r\n", {}},
        {"appended to, sync fails", DuringSync, [](const fs::path& p) { appendTo(p, "APPENDED\r\n"); }, true, false,
         "kept\r\npass A\r\npass B\r\nAPPENDED\r\n", {"pass A\r\n", "pass B\r\n"}},
        {"emptied and refilled, slow sync", DuringSync,
         [](const fs::path& p) {
             spit(p, "");
             appendTo(p, "REFILLED\r\n");
         },
         false, false, "REFILLED\r\n", {}},
        {"emptied and refilled, sync fails", DuringSync,
         [](const fs::path& p) {
             spit(p, "");
             appendTo(p, "REFILLED\r\n");
         },
         true, false, "REFILLED\r\n", {}},
        {"appended to between the lines, sync fails", BetweenLines, [](const fs::path& p) { appendTo(p, "OTHER LINE\r\n"); },
         true, false, "kept\r\npass A\r\nOTHER LINE\r\n", {"pass A\r\n"}},
        {"appended to between the lines, sync holds", BetweenLines,
         [](const fs::path& p) { appendTo(p, "OTHER LINE\r\n"); }, false, true, "kept\r\npass A\r\nOTHER LINE\r\npass B\r\n",
         {}},
        {"rewritten longer between the lines, sync holds", BetweenLines, [&](const fs::path& p) { spit(p, longer); }, false,
         false, longer, {}},
        {"nothing, sync fails", DuringSync, [](const fs::path&) {}, true, false, "kept\r\n", {}},
    };
    for (const auto& c : cases) {
        for (int flags : kOpenings) {
            SCOPED_TRACE(std::string(c.name) + (flags & O_APPEND ? ", opened for appending" : ""));
            corvane::test::TempDir dir;
            const fs::path path = dir / "out.txt";
            platform::SyncedLines lines;
            ASSERT_TRUE(attachWithKeptLine(lines, path, flags));
            bool inPass = false;
            lines.setSyncFunction([&](int fd) {
                if (!inPass) return ::fdatasync(fd);
                if (c.when == DuringSync) c.act(path);
                if (!c.syncFails) return ::fdatasync(fd);
                errno = EIO;
                return -1;
            });
            inPass = true;
            ASSERT_TRUE(lines.write("pass A\r\n"));
            if (c.when == BetweenLines) c.act(path);
            ASSERT_TRUE(lines.write("pass B\r\n"));
            EXPECT_EQ(lines.commit(), c.commits);
            inPass = false;
            EXPECT_EQ(readText(path), c.file);
            EXPECT_EQ(lines.takeLeftBehind(), c.left);
            EXPECT_TRUE(lines.takeLeftBehind().empty());
            // The next pass goes on at the file's end as the other program left it.
            ASSERT_TRUE(lines.write("next\r\n"));
            ASSERT_TRUE(lines.commit());
            EXPECT_EQ(readText(path), c.file + "next\r\n");
        }
    }
}

// Another program appends while a failed pass's lines are read back to be taken out: the file is
// looked at again right before the cut, so the append is not cut with them; the pass's lines stay
// before it and are handed on. (The moment between that look and the cut remains.)
TEST(SyncedLines, AnAppendWhileAFailedPassIsReadBackIsNotCut) {
    const struct {
        const char* name;
        int appendAtRead;   // the read-back, counted from the failed sync, during which it appends; 0: none
        std::string file;
        std::vector<std::string> left;
    } cases[] = {
        {"nothing appended: the pass is cut", 0, "kept\r\n", {}},
        {"appended while the last line is read back", 1, "kept\r\npass A\r\npass B\r\nAPPENDED\r\n",
         {"pass A\r\n", "pass B\r\n"}},
        {"appended while the first line is read back", 2, "kept\r\npass A\r\npass B\r\nAPPENDED\r\n",
         {"pass A\r\n", "pass B\r\n"}},
    };
    for (const auto& c : cases) {
        for (int flags : kOpenings) {
            SCOPED_TRACE(std::string(c.name) + (flags & O_APPEND ? ", opened for appending" : ""));
            corvane::test::TempDir dir;
            const fs::path path = dir / "out.txt";
            platform::SyncedLines lines;
            ASSERT_TRUE(attachWithKeptLine(lines, path, flags));
            bool failed = false;
            int reads = 0;
            lines.setSyncFunction([&](int) {
                failed = true;
                errno = EIO;
                return -1;
            });
            lines.setReadFunction([&](int fd, void* data, std::size_t size, off_t at) {
                if (failed && ++reads == c.appendAtRead) appendTo(path, "APPENDED\r\n");
                return ::pread(fd, data, size, at);
            });
            ASSERT_TRUE(lines.write("pass A\r\n"));
            ASSERT_TRUE(lines.write("pass B\r\n"));
            EXPECT_FALSE(lines.commit());
            EXPECT_EQ(lines.error(), EIO);
            EXPECT_EQ(readText(path), c.file);
            EXPECT_EQ(lines.takeLeftBehind(), c.left);
        }
    }
}

// A line half written when the disk fills: the half goes only while it still ends the file.
TEST(SyncedLines, HalfALineGoesOnlyWhileItEndsTheFile) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> act;   // between the half and the failure
        std::string file;
        std::vector<std::string> left;
    } cases[] = {
        {"left alone", [](const fs::path&) {}, "kept\r\n", {}},
        {"appended to", [](const fs::path& p) { appendTo(p, "OTHER\r\n"); }, "kept\r\nhalf\r\nOTHER\r\n", {"half\r\n"}},
        {"rewritten", [](const fs::path& p) { spit(p, "REWRITTEN LONGER\r\n"); }, "REWRITTEN LONGER\r\n", {}},
    };
    for (const auto& c : cases) {
        for (int flags : kOpenings) {
            SCOPED_TRACE(std::string(c.name) + (flags & O_APPEND ? ", opened for appending" : ""));
            corvane::test::TempDir dir;
            const fs::path path = dir / "out.txt";
            platform::SyncedLines lines;
            ASSERT_TRUE(attachWithKeptLine(lines, path, flags));
            bool halfWritten = false;
            lines.setWriteFunction([&](int fd, const void* data, std::size_t size) -> ssize_t {
                if (!halfWritten) {
                    halfWritten = true;
                    return ::write(fd, data, size / 2);
                }
                c.act(path);
                errno = ENOSPC;
                return -1;
            });
            EXPECT_FALSE(lines.write("half\r\nhalf\r\n"));
            EXPECT_EQ(lines.error(), ENOSPC);
            EXPECT_EQ(readText(path), c.file);
            EXPECT_EQ(lines.takeLeftBehind(), c.left);
        }
    }
}

// A pass's lines are reckoned one from the other; another program that appends between them, or a
// line refused between them, moves them: the commit finds each where it went, holds when all are
// there, and a failed one cuts only the run of its own lines that ends the file.
TEST(SyncedLines, LinesMovedByAnAppendBetweenThemAreFoundWhereTheyWent) {
    enum Step { A, B, C, Other, Refused };
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool syncFails;
        std::string file;                // after the commit
        std::vector<std::string> left;   // lines of the pass handed on
    } cases[] = {
        {"appended after the first line, sync holds", {A, Other, B, C}, false, "kept\r\nA\r\nOTHER 1\r\nB\r\nC\r\n", {}},
        {"appended after the first line, sync fails", {A, Other, B, C}, true, "kept\r\nA\r\nOTHER 1\r\n", {"A\r\n"}},
        {"appended after each line, sync holds", {A, Other, B, Other, C}, false,
         "kept\r\nA\r\nOTHER 1\r\nB\r\nOTHER 2\r\nC\r\n", {}},
        {"appended after each line, sync fails", {A, Other, B, Other, C}, true, "kept\r\nA\r\nOTHER 1\r\nB\r\nOTHER 2\r\n",
         {"A\r\n", "B\r\n"}},
        {"appended, then a line refused", {A, Other, B, Refused, C}, false, "kept\r\nA\r\nOTHER 1\r\nB\r\nC\r\n", {}},
        {"appended, then a line refused, sync fails", {A, Other, B, Refused, C}, true, "kept\r\nA\r\nOTHER 1\r\n",
         {"A\r\n"}},
        {"appended after the last line, sync fails", {A, B, C, Other}, true, "kept\r\nA\r\nB\r\nC\r\nOTHER 1\r\n",
         {"A\r\n", "B\r\n", "C\r\n"}},
    };
    for (const auto& c : cases) {
        for (int flags : kOpenings) {
            SCOPED_TRACE(std::string(c.name) + (flags & O_APPEND ? ", opened for appending" : ""));
            corvane::test::TempDir dir;
            const fs::path path = dir / "out.txt";
            platform::SyncedLines lines;
            ASSERT_TRUE(attachWithKeptLine(lines, path, flags));
            bool inPass = false, refuse = false;
            lines.setSyncFunction([&](int fd) {
                if (!inPass || !c.syncFails) return ::fdatasync(fd);
                errno = EIO;
                return -1;
            });
            lines.setWriteFunction([&](int fd, const void* data, std::size_t size) -> ssize_t {
                if (!refuse) return ::write(fd, data, size);
                errno = ENOSPC;
                return -1;
            });
            inPass = true;
            int others = 0;
            for (Step s : c.steps) {
                switch (s) {
                case A: ASSERT_TRUE(lines.write("A\r\n")); break;
                case B: ASSERT_TRUE(lines.write("B\r\n")); break;
                case C: ASSERT_TRUE(lines.write("C\r\n")); break;
                case Other: appendTo(path, "OTHER " + std::to_string(++others) + "\r\n"); break;
                case Refused:
                    refuse = true;
                    EXPECT_FALSE(lines.write("X\r\n"));
                    refuse = false;
                    break;
                }
            }
            EXPECT_EQ(lines.commit(), !c.syncFails);
            inPass = false;
            EXPECT_EQ(readText(path), c.file);
            EXPECT_EQ(lines.takeLeftBehind(), c.left);
            ASSERT_TRUE(lines.write("next\r\n"));
            ASSERT_TRUE(lines.commit());
            EXPECT_EQ(readText(path), c.file + "next\r\n");
        }
    }
}

// Another program empties the file between the lines of one pass and appends to it (as much as it
// took, so that the pass's end falls where the pass reckons it, or more, or less), or shortens it:
// a commit that holds has every line on disk, and every line of a failed one that stays in the
// file is handed on, wherever it went.
TEST(SyncedLines, EmptiedAndAppendedToBetweenTheLinesOfAPass) {
    enum Kind { Line, Empty, Append, Shorten, HalfLineFails, Commit, CommitFails, SyncFails };
    struct Step {
        Kind kind;
        std::string bytes;   // our line, what the other program appends, or as many bytes as it cuts
    };
    const Step l1{Line, "line 1\r\n"}, l2{Line, "line 2\r\n"}, l3{Line, "line 3\r\n"}, l4{Line, "line 4\r\n"},
        l5{Line, "line 5\r\n"}, l6{Line, "line 6\r\n"}, l7{Line, "line 7\r\n"}, empty{Empty, ""};
    // As many bytes as the emptying took from the pass ("kept" and its first line): the pass's
    // last line ends where the pass reckons it.
    const std::string asMuch = "another line\r\n";
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::string file;                // after the last step
        std::vector<std::string> left;   // lines of the pass handed on
    } cases[] = {
        {"emptied, then appended to as much as it took",
         {l1, empty, l2, l3, l4, {Append, asMuch}, l5, l6, l7, {CommitFails, ""}},
         "line 2\r\nline 3\r\nline 4\r\n" + asMuch,
         {"line 2\r\n", "line 3\r\n", "line 4\r\n"}},
        {"emptied, then appended to as much as it took, sync fails",
         {l1, empty, l2, l3, l4, {Append, asMuch}, l5, l6, l7, {SyncFails, ""}},
         "line 2\r\nline 3\r\nline 4\r\n" + asMuch,
         {"line 2\r\n", "line 3\r\n", "line 4\r\n"}},
        {"emptied, then appended to less than it took",
         {l1, empty, l2, l3, l4, {Append, "x\r\n"}, l5, l6, l7, {CommitFails, ""}},
         "line 2\r\nline 3\r\nline 4\r\nx\r\n",
         {"line 2\r\n", "line 3\r\n", "line 4\r\n"}},
        {"emptied, then appended to more than it took",
         {l1, empty, l2, l3, l4, {Append, asMuch + asMuch}, l5, l6, l7, {CommitFails, ""}},
         "line 2\r\nline 3\r\nline 4\r\n" + asMuch + asMuch,
         {"line 2\r\n", "line 3\r\n", "line 4\r\n"}},
        {"emptied and refilled at once, twice",
         {l1, {Empty, asMuch}, l2, l3, {Empty, "refilled\r\n"}, l4, l5, {CommitFails, ""}},
         "refilled\r\nline 4\r\n",
         {"line 4\r\n"}},
        {"emptied after the last line, then appended to",
         {l1, l2, empty, {Append, asMuch}, {CommitFails, ""}}, asMuch, {}},
        {"shortened into the pass's lines, then appended to as much as it took",
         {l1, l2, l3, {Shorten, "8 bytes!"}, l4, {Append, "other 8\n"}, l5, {CommitFails, ""}},
         "kept\r\nline 1\r\nline 2\r\nline 4\r\nother 8\n",
         {"line 1\r\n", "line 2\r\n", "line 4\r\n"}},
        // The part of a failed line that stays is not taken for the line the emptying took; the
        // bytes cannot tell which of the two they are, so both are handed on.
        {"emptied, then half a line stays before an append",
         {{Line, "A\r\n"}, empty, {HalfLineFails, "A\r\nA\r\n"}, {Line, "A\r\n"}, {CommitFails, ""}},
         "A\r\nx\r\n",
         {"A\r\n", "A\r\n"}},
        {"appended to between the lines only", {l1, {Append, asMuch}, l2, l3, {Commit, ""}},
         "kept\r\nline 1\r\n" + asMuch + "line 2\r\nline 3\r\n", {}},
    };
    for (const auto& c : cases) {
        for (int flags : kOpenings) {
            SCOPED_TRACE(std::string(c.name) + (flags & O_APPEND ? ", opened for appending" : ""));
            corvane::test::TempDir dir;
            const fs::path path = dir / "out.txt";
            platform::SyncedLines lines;
            ASSERT_TRUE(attachWithKeptLine(lines, path, flags));
            bool syncFails = false, half = false;
            lines.setSyncFunction([&](int fd) {
                if (!syncFails) return ::fdatasync(fd);
                errno = EIO;
                return -1;
            });
            // Half of the line goes in, another program appends, then the disk is full.
            lines.setWriteFunction([&](int fd, const void* data, std::size_t size) -> ssize_t {
                if (!half) return ::write(fd, data, size);
                if (size % 2 == 0) return ::write(fd, data, size / 2);
                appendTo(path, "x\r\n");
                errno = ENOSPC;
                return -1;
            });
            std::vector<std::string> pass, left;
            bool committed = false;
            for (const Step& s : c.steps) {
                switch (s.kind) {
                case Line:
                    ASSERT_TRUE(lines.write(s.bytes));
                    pass.push_back(s.bytes);
                    break;
                case HalfLineFails:
                    half = true;
                    EXPECT_FALSE(lines.write(s.bytes));
                    half = false;
                    break;
                case Empty: spit(path, s.bytes); break;
                case Append: appendTo(path, s.bytes); break;
                case Shorten: fs::resize_file(path, fs::file_size(path) - s.bytes.size()); break;
                case Commit: committed = lines.commit(); EXPECT_TRUE(committed); break;
                case CommitFails:
                case SyncFails:
                    syncFails = s.kind == SyncFails;
                    EXPECT_FALSE(lines.commit());
                    EXPECT_EQ(lines.error(), syncFails ? EIO : ESTALE);
                    break;
                }
                for (std::string& l : lines.takeLeftBehind()) left.push_back(std::move(l));
            }
            const std::string file = readText(path);
            EXPECT_EQ(file, c.file);
            EXPECT_EQ(left, c.left);
            // Each line of ours is on disk and answered OK, or taken back, or handed on.
            for (const std::string& l : pass) {
                if (committed) EXPECT_NE(file.find(l), std::string::npos) << l;
                else if (file.find(l) != std::string::npos) EXPECT_NE(std::find(left.begin(), left.end(), l), left.end()) << l;
            }
        }
    }
}

// A pass writes two lines; while its sync runs, another program cuts them off and appends lines of
// its own; the sync fails. However long the file, a line of the pass is handed on only as many
// times as its text stands in the file; past the bound of the search (a file of 64 MB and more) a
// line may still be there and is handed on.
TEST(SyncedLines, LinesCutOffDuringAFailedSyncAreNamedGoneWhateverTheFilesSize) {
    const std::string earlierLine = "earlier lines.\r\n";   // 16 bytes
    const struct {
        const char* name;
        std::size_t size;          // of the file before the pass
        bool sparse;               // holes, not lines: read as zero bytes
        std::size_t ab1At;         // where an "AB1" line stands in it before the pass; npos: nowhere
        std::string appended;      // by the other program after the cut (never a line where the pass put it)
        std::vector<std::string> left;
    } cases[] = {
        {"empty", 0, false, std::string::npos, "XY3\r\nZW4\r\n", {}},
        {"500 KB", 500 << 10, false, std::string::npos, "XY3\r\nZW4\r\n", {}},
        {"2 MB", 2 << 20, false, std::string::npos, "XY3\r\nZW4\r\n", {}},
        {"16 MB", 16 << 20, false, std::string::npos, "XY3\r\nZW4\r\n", {}},
        {"2 MB, one of them appended again", 2 << 20, false, std::string::npos, "XY3\r\nZW4\r\nCD2\r\n", {"CD2\r\n"}},
        {"16 MB, one of them appended again", 16 << 20, false, std::string::npos, "CD2\r\nZW4\r\n", {"CD2\r\n"}},
        // Across the first MiB: where a read in pieces would cut it.
        {"2 MB, one of them there before", 2 << 20, false, (1 << 20) - 2, "XY3\r\nZW4\r\n", {"AB1\r\n"}},
        {"past the bound", (64 << 20) + 16, true, std::string::npos, "XY3\r\nZW4\r\n", {"AB1\r\n", "CD2\r\n"}},
    };
    for (const auto& c : cases) {
        for (int flags : kOpenings) {
            SCOPED_TRACE(std::string(c.name) + (flags & O_APPEND ? ", opened for appending" : ""));
            corvane::test::TempDir dir;
            const fs::path path = dir / "out.txt";
            if (c.sparse) {
                spit(path, "");
                fs::resize_file(path, c.size);
            } else {
                std::string before;
                before.reserve(c.size);
                while (before.size() < c.size) before += earlierLine;
                if (c.ab1At != std::string::npos) before.replace(c.ab1At, 5, "AB1\r\n");
                spit(path, before);
            }
            platform::SyncedLines lines;
            ASSERT_TRUE(attach(lines, path, flags));
            lines.setSyncFunction([&](int) {
                fs::resize_file(path, c.size);
                appendTo(path, c.appended);
                errno = EIO;
                return -1;
            });
            ASSERT_TRUE(lines.write("AB1\r\n"));
            ASSERT_TRUE(lines.write("CD2\r\n"));
            EXPECT_FALSE(lines.commit());
            EXPECT_EQ(lines.error(), EIO);
            EXPECT_EQ(lines.takeLeftBehind(), c.left);
            // The other program's bytes stay as it left them.
            ASSERT_EQ(fs::file_size(path), c.size + c.appended.size());
            std::ifstream in(path, std::ios::binary);
            in.seekg(static_cast<std::streamoff>(c.size));
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.appended);
        }
    }
}

} // namespace
