// The one writer of files that hold a user's work: whole new contents or the old file untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "Files.h"
#include "Permissions.h"
#include "TempDir.h"
#include "platform/core/atomic_file.h"

namespace fs = std::filesystem;
using corvane::test::readText;

namespace {

// The ASSERT leaves only this helper when a write fails: the failure is recorded and the calling
// test runs on. An ASSERT needs a function returning void, so this cannot hand back the result.
void put(const fs::path& p, const std::string& s) { ASSERT_TRUE(platform::writeFileAtomically(p, s)); }

// Sorted because a directory iterator gives no fixed order. Names starting with a dot are listed
// too, so a hidden temporary file would show up in the comparison.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Follows symbolic links and keeps only the nine rwx bits (0777). Set-user-ID, set-group-ID and
// sticky bits are lost here, so a test that cares for them must call stat itself.
fs::perms permsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }

// Runs the writer in a child process, after `restrict` has narrowed what the child may do (file
// size limits, permission checks that bind root too), so that the test process keeps its own.
platform::AtomicWriteResult writeInChild(const fs::path& p, const std::string& bytes,
                                         const std::function<void()>& restrict) {
    // The pipe carries the child's result back as one digit, 1 or 0, followed by the error text.
    int fds[2];
    if (::pipe(fds) != 0) return {false, p, "pipe", "pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Lives in the child alone. The child leaves through _exit, which runs no destructors, so
        // whatever this changes ends with the process.
        corvane::test::ScopedPermissionChecks checks;
        restrict();
        const auto r = platform::writeFileAtomically(p, bytes);
        const std::string report = (r.ok ? "1" : "0") + r.error;
        // A file size limit set by `restrict` does not bind a pipe, so the report still gets
        // through. A short or failed write turns into exit status 1.
        const ssize_t sent = ::write(fds[1], report.data(), report.size());
        ::_exit(sent == ssize_t(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string report;
    char buf[512];
    // Ends when the last write end is closed, which is why the parent closes its own copy first;
    // otherwise this would wait forever. Reading before waitpid also keeps a long report from
    // blocking the child on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A crash, a failed fork or a missing report gets an error text of its own, so it cannot pass
    // for the refusal a test expects. The check for an empty report also guards report[0] below.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) return {false, p, "child", "child failed"};
    platform::AtomicWriteResult r;
    // Only `ok` and `error` cross the pipe; a caller must not look at the other members of this
    // result.
    r.ok = report[0] == '1';
    r.error = report.substr(1);
    return r;
}

TEST(AtomicFile, WritesNewAndReplacesOld) {
    corvane::test::TempDir tmp;
    const fs::path p = tmp.path() / "a.ini";
    put(p, "first");
    EXPECT_EQ(readText(p), "first");
    // The length is given because of the zero byte: without it the string would end after "se" and
    // the test would not show that all 7 bytes are written.
    put(p, std::string("se\0cond", 7));
    EXPECT_EQ(readText(p), std::string("se\0cond", 7));
    put(p, "");
    EXPECT_EQ(readText(p), "");
    // No temporary file is left beside it.
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"a.ini"});
}

TEST(AtomicFile, ALongNameStillGetsATemporaryFileBesideIt) {
    corvane::test::TempDir tmp;
    // 255 bytes is the usual limit for one file name on Linux, so a temporary name made by adding
    // to this one would be refused as too long.
    const fs::path p = tmp.path() / std::string(255, 'n');
    put(p, "old");
    put(p, "new");
    EXPECT_EQ(readText(p), "new");
    EXPECT_EQ(namesIn(tmp.path()).size(), 1u);
}

// A write that cannot finish leaves the old file byte for byte, its permissions, no temporary file,
// and says which file and why.
TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndSaysWhy) {
    // `prepare` runs in the test process before the write; `restrict` runs in the child right
    // before it.
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir, const fs::path& file)> prepare;
        std::function<void()> restrict;
        const char* reason;
    };
    const Case cases[] = {
        {"the disk fills", [](const fs::path&, const fs::path&) {},
         [] {
             // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
             ::signal(SIGXFSZ, SIG_IGN);
             // The new contents of 65536 bytes cross this limit part way through, so some bytes
             // may already be written when the failure comes.
             const rlimit limit{4096, 4096};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         "File too large"},
        {"a read-only folder",
         [](const fs::path& dir, const fs::path&) { fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec); },
         [] {}, "Permission denied"},
        {"a read-only file",
         [](const fs::path&, const fs::path& file) { fs::permissions(file, fs::perms::owner_read | fs::perms::group_read); },
         [] {}, "Permission denied"},
    };
    // 14 counts the zero byte and the line ending, making 3014 bytes in all. A file cut short, or
    // with its line ending changed, would not compare equal.
    const std::string old = std::string("old\0contents\r\n", 14) + std::string(3000, 'o');
    const std::string bigger(64 * 1024, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::test::TempDir tmp;
        const fs::path dir = tmp.path() / "work";
        fs::create_directory(dir);
        const fs::path file = dir / "project.crv";
        put(file, old);
        c.prepare(dir, file);
        // Taken after `prepare`, which may itself change the file's mode.
        const fs::perms before = permsOf(file);

        const auto r = writeInChild(file, bigger, c.restrict);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Cannot write \"" + file.string() + "\": " + c.reason);
        // The read-only folder gets its write permission back, since without it a plain user could
        // not remove the entries in it.
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(readText(file), old);
        EXPECT_EQ(permsOf(file), before);
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"project.crv"});
    }
}

TEST(AtomicFile, ALinkIsUpdatedWhereItPoints) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // (link, what it names) from the folder
        bool targetExists;
    };
    const Case cases[] = {
        {"absolute", {{"p.crv", "@/real/p.crv"}}, true},
        {"relative", {{"p.crv", "real/p.crv"}}, true},
        {"a link to a link", {{"p.crv", "mid.crv"}, {"mid.crv", "real/p.crv"}}, true},
        {"a dangling link makes its file", {{"p.crv", "real/p.crv"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::test::TempDir tmp;
        fs::create_directory(tmp.path() / "real");
        const fs::path target = tmp.path() / "real" / "p.crv";
        if (c.targetExists) put(target, "old");
        for (const auto& [link, to] : c.links) {
            const std::string t = to;
            // A leading @ stands for the temporary folder: "@/real/p.crv" becomes an absolute
            // path. Other targets are stored as they are and resolve from the link's own folder.
            fs::create_symlink(t[0] == '@' ? fs::path(tmp.str() + t.substr(1)) : fs::path(t), tmp.path() / link);
        }
        const auto r = platform::writeFileAtomically(tmp.path() / "p.crv", "new");
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(r.path, target);
        // Renaming a new file onto the link's path would replace the link itself, and the old
        // target would keep its old contents.
        for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(tmp.path() / link)) << link;
        EXPECT_EQ(readText(target), "new");
        EXPECT_EQ(namesIn(tmp.path() / "real"), std::vector<std::string>{"p.crv"});
    }
}

TEST(AtomicFile, KeepsThePermissionsOfAnExistingFile) {
    using P = fs::perms;
    // The modes are 0600, 0640 and 0755. No single umask gives all three from one default mode, so
    // they must come from the old file.
    for (const P kept : {P::owner_read | P::owner_write, P::owner_read | P::owner_write | P::group_read,
                         P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec}) {
        corvane::test::TempDir tmp;
        const fs::path p = tmp.path() / "secret.ini";
        put(p, "x");
        fs::permissions(p, kept);
        put(p, "y");
        EXPECT_EQ(permsOf(p), kept);
        EXPECT_EQ(readText(p), "y");
    }
}

TEST(AtomicFile, ANewFileTakesItsModeLessTheUmask) {
    corvane::test::TempDir tmp;
    const mode_t mask = ::umask(027);
    ASSERT_TRUE(platform::writeFileAtomically(tmp.path() / "open", "x"));
    ASSERT_TRUE(platform::writeFileAtomically(tmp.path() / "private", "x", 0600));
    ::umask(mask);
    // The mask 027 removes group write and everything for others, so 0666 would become 0640. The
    // explicit 0600 has none of those bits and stays whole.
    EXPECT_EQ(permsOf(tmp.path() / "open"), fs::perms(0640));
    EXPECT_EQ(permsOf(tmp.path() / "private"), fs::perms(0600));
}

// Root writing another user's file leaves it theirs, with its bits, also when root's overrides of
// permission bits are dropped (its own temporary file gets the bits before it is given away).
TEST(AtomicFile, RootKeepsTheOwnerOfAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    for (const bool dropped : {false, true}) {
        for (const mode_t mode : {0666u, 02666u}) {
            SCOPED_TRACE(testing::Message() << (dropped ? "overrides dropped, " : "") << "mode " << std::oct << mode);
            corvane::test::TempDir tmp;
            const fs::path p = tmp.path() / "theirs.ini";
            put(p, "x");
            ASSERT_EQ(::chown(p.c_str(), 4321, 4322), 0);
            // Comes after chown, which may clear set-ID bits. Unlike the mode given when a file is
            // created, chmod's is not narrowed by the umask.
            ASSERT_EQ(::chmod(p.c_str(), mode), 0);
            {
                // Optional so that one block serves both rounds; the guard ends with the block,
                // before the file is examined.
                std::optional<corvane::test::ScopedPermissionChecks> checks;
                if (dropped) checks.emplace();
                const auto r = platform::writeFileAtomically(p, "y");
                EXPECT_TRUE(r) << r.error;
            }
            struct stat st {};
            ASSERT_EQ(::stat(p.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 4322u);
            // 07777 takes in the set-group-ID bit, the only difference between 02666 and 0666.
            EXPECT_EQ(st.st_mode & 07777, mode);
            EXPECT_EQ(readText(p), "y");
        }
    }
}

TEST(AtomicFile, RefusesWhatIsNotAFileAndSaysWhere) {
    corvane::test::TempDir tmp;
    const fs::path dir = tmp.path() / "folder";
    fs::create_directory(dir);
    auto r = platform::writeFileAtomically(dir, "x");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, "Cannot write \"" + dir.string() + "\": not a file.");
    EXPECT_EQ(r.reason, "not a file");
    // Missing parent folders are not created, and the result names the path as it was given.
    auto missing = platform::writeFileAtomically(tmp.path() / "no" / "such" / "f", "x");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.reason, "No such file or directory");
    EXPECT_EQ(missing.path, tmp.path() / "no" / "such" / "f");
    // The link names itself, so following it never reaches a file. The write has to give up and
    // leave the link in place.
    fs::create_symlink("loop", tmp.path() / "loop");
    auto loop = platform::writeFileAtomically(tmp.path() / "loop", "x");
    EXPECT_FALSE(loop);
    EXPECT_EQ(loop.reason, "Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(tmp.path() / "loop"));
}

} // namespace
