// Lines made durable in batches while another program deletes, moves, replaces or empties the
// file: a commit that succeeds means every line of the batch is in the file at the path, and
// lines taken back leave the file as the other program left it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

// The ways the callers open their files: at their own offset, or for appending.
const int kOpenings[] = {O_RDWR, O_WRONLY | O_APPEND};

bool attach(platform::SyncedLines& lines, const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    lines.attach(fd, true, path.string());
    return true;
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

} // namespace
