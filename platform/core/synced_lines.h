#pragma once
// Lines appended to an open file and made durable in batches. A line is written whole or not at
// all, and a failed sync takes the batch's lines back out, so a reader never finds half a line or
// a line that a crash could still lose.
//
// Another program may read the file and rewrite, shorten, empty or append to it while lines come
// in: every line goes at the file's end as it is then (never at a remembered offset, which would
// leave a run of zero bytes or overwrite what the other program wrote), so its bytes are never
// overwritten or moved. Taking lines back (a failed sync, half a line) cuts only a run of the
// batch's own lines that still ends the file, read back byte for byte, and only when the file's
// size and modification time, looked at again right before the cut, are what they were when the
// run was read back. Where each line went is reckoned from the line before; the descriptor is
// asked only for a pass's first line and at its commit, and when another program moved the file's
// end between the lines meanwhile, the commit looks for them where they went. Another program that
// empties or shortens the file and then appends as much as it took leaves the end where the pass
// reckons it: the lines do not read back, the commit fails, and a line that is not where the pass
// put it is looked for in the file itself. What remains: bytes are told apart by reading them
// back, so another program's bytes equal to the pass's, in their very place, pass for them; and a
// truncate cannot be made conditional on the file's size, so a program that appends without
// taking a lock can append in the moment between that last look and the truncate (two system
// calls apart); its append is then cut with the run. That needs a failed sync or a failed write
// and an append in that moment; at no other time is another program's byte shortened. A line of a
// failed batch that cannot be taken back and is still in the file is handed to the caller
// (takeLeftBehind()) to report, since its sender is told it failed and may send it again.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class SyncedLines {
public:
    // The system calls that write and sync; tests put failing, slow or recording ones in their place.
    using WriteFn = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
    using SyncFn = std::function<int(int fd)>;
    // Reads the file back (pread).
    using ReadFn = std::function<ssize_t(int fd, void* data, std::size_t size, off_t at)>;

    // Called with a file opened again for the path before any line goes into it; false refuses it.
    using ReopenCheckFn = std::function<bool(int fd)>;

    SyncedLines() = default;
    ~SyncedLines() { close(); }
    SyncedLines(const SyncedLines&) = delete;
    SyncedLines& operator=(const SyncedLines&) = delete;

    // Takes `fd` (a regular file is switched to appending); `regular` is false for a device or a
    // pipe, which has nothing to sync, cut or check. `path` is what the caller opened: the lines
    // follow it (see write()).
    void attach(int fd, bool regular, std::string path = {});
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // The whole line or nothing: what part of a short or failed write reached the file is cut
    // back when it still ends the file. The first line after a commit first makes sure that the
    // path still names the file held: a file deleted, renamed away or replaced meanwhile would
    // take lines that no one finds at the path. When it does not, the path is opened again for
    // appending (created when missing, never emptied); when that fails, the line is refused and
    // the next one tries again.
    bool write(std::string_view line);
    // One fdatasync for the lines since the last commit; then the file must still be the one at
    // the path, with each line read back where it was written (not deleted, renamed away,
    // replaced, shortened or rewritten under them). Otherwise the commit fails and the lines that
    // still end the file are taken back.
    bool commit();

    // The lines of failed commits and the parts of failed writes that stay in the file, as
    // written, oldest first; the list is emptied.
    std::vector<std::string> takeLeftBehind();

    void setWriteFunction(WriteFn fn) { write_ = std::move(fn); }
    void setSyncFunction(SyncFn fn) { sync_ = std::move(fn); }
    void setReadFunction(ReadFn fn) { read_ = std::move(fn); }
    void setReopenCheck(ReopenCheckFn fn) { reopenCheck_ = std::move(fn); }

    // The system's error number of the last refused line or commit (0 when none was given).
    int error() const { return error_; }

private:
    struct Line {
        off_t at;               // where it went in the file; -1: unknown
        std::size_t from, size; // its bytes in text_
        bool known;             // `at` was read from the descriptor, not reckoned from the line before
    };
    struct Part {
        off_t at;
        std::size_t size;
    };
    struct Count {
        long n = -1;      // occurrences in the file; -1: not counted
        off_t next = 0;   // where the next one that does not overlap may start
    };
    int heldAtPath(off_t atLeast) const;
    bool overlapsPart(const Line& l) const;
    bool followPath();
    void openReader();
    void closeReader();
    std::size_t readAt(off_t from, char* into, std::size_t size) const;
    std::string readRegion(off_t from, off_t to) const;
    bool countInFile(off_t size, std::unordered_map<std::string_view, Count>& counts) const;
    off_t readBound() const;
    bool readsBack(off_t at, std::string_view bytes) const;
    bool linesInPlace() const;
    void locate(off_t end);
    void takeBack();
    void nameLeftBehind(std::size_t keep);
    void endPass();
    void clearPassLines();
    std::string_view textOf(const Line& l) const { return std::string_view(text_).substr(l.from, l.size); }

    int fd_ = -1;
    int reader_ = -1;          // reads the held file back: fd_ itself or a second descriptor
    bool regular_ = false;
    bool pending_ = false;     // lines written since the last commit
    bool broken_ = false;      // a line of the pass found the file shorter than the pass had left it
    bool endKnown_ = false;    // end_ was read from the descriptor or reckoned from a line whose place was
    bool lookFor_ = false;     // a line failed within the pass: the commit looks for the lines
    off_t end_ = 0;            // the end of the pass's last line, as far as the pass can tell
    std::vector<Line> lines_;  // the pass's lines, in the order written
    std::string text_;         // their bytes, one after the other
    std::vector<Part> parts_;  // what stays of the pass's failed lines
    std::vector<std::string> leftBehind_;
    int error_ = 0;
    std::string path_;
    WriteFn write_;
    SyncFn sync_;
    ReadFn read_;
    ReopenCheckFn reopenCheck_;
};

} // namespace platform
