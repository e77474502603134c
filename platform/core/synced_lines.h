#pragma once
// Lines appended to an open file and made durable in batches. A line is written whole or not at
// all, and a failed sync takes the batch's lines back out, so a reader never finds half a line or
// a line that a crash could still lose.
//
// Another program may read the file and shorten or empty it while lines come in: every line goes
// at the file's end as it is then (never at a remembered offset, which would leave a run of zero
// bytes or overwrite what the other program wrote), and taking lines back removes only the
// batch's own bytes, never making the file longer.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class SyncedLines {
public:
    // The system calls that write and sync; tests put failing or recording ones in their place.
    using WriteFn = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
    using SyncFn = std::function<int(int fd)>;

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

    // The whole line or nothing: a short or failed write is cut back. The first line after a
    // commit first makes sure that the path still names the file held: a file deleted, renamed
    // away or replaced meanwhile would take lines that no one finds at the path. When it does
    // not, the path is opened again for appending (created when missing, never emptied); when
    // that fails, the line is refused and the next one tries again.
    bool write(std::string_view line);
    // One fdatasync for the lines since the last commit; then the file must still be the one at
    // the path, with the lines where they were written (not deleted, renamed away, replaced or
    // shortened under them). Otherwise the lines are taken back and the commit fails.
    bool commit();

    void setWriteFunction(WriteFn fn) { write_ = std::move(fn); }
    void setSyncFunction(SyncFn fn) { sync_ = std::move(fn); }
    void setReopenCheck(ReopenCheckFn fn) { reopenCheck_ = std::move(fn); }

    // The system's error number of the last refused line or commit (0 when none was given).
    int error() const { return error_; }

private:
    int heldAtPath(off_t atLeast) const;
    bool followPath();
    void noteLine(off_t start, off_t end);
    void cutBackTo(off_t length);
    int fd_ = -1;
    bool regular_ = false;
    bool pending_ = false;    // lines written since the last commit
    bool broken_ = false;     // a line of the pass found the file shorter than the pass had left it
    off_t passStart_ = 0;     // where the pass's own bytes begin: taking back goes no further
    off_t end_ = 0;           // the end of the pass's last line
    int error_ = 0;
    std::string path_;
    WriteFn write_;
    SyncFn sync_;
    ReopenCheckFn reopenCheck_;
};

} // namespace platform
