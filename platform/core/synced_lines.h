#pragma once
// Lines appended to an open file and made durable in batches. A line is written whole or not at
// all, and a failed sync takes the file back to its last durable length, so a reader never finds
// half a line or a line that a crash could still lose.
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

    // Takes `fd`, positioned at `end`; `regular` is false for a device or a pipe, which has nothing
    // to sync or cut. `path` is what the caller opened: the lines follow it (see write()).
    void attach(int fd, bool regular, off_t end, std::string path = {});
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // The whole line or nothing: a short or failed write is cut back. The first line after a
    // commit first makes sure that the path still names the file held: a file deleted, renamed
    // away or replaced meanwhile would take lines that no one finds at the path. When it does
    // not, the path is opened again for appending (created when missing, never emptied); when
    // that fails, the line is refused and the next one tries again.
    bool write(std::string_view line);
    // One fdatasync for the lines since the last commit; on failure they are cut back.
    bool commit();

    void setWriteFunction(WriteFn fn) { write_ = std::move(fn); }
    void setSyncFunction(SyncFn fn) { sync_ = std::move(fn); }
    void setReopenCheck(ReopenCheckFn fn) { reopenCheck_ = std::move(fn); }

    // The system's error number of the last refused line or commit (0 when none was given).
    int error() const { return error_; }

private:
    bool followPath();
    void cutBackTo(off_t length);
    int fd_ = -1;
    bool regular_ = false;
    off_t end_ = 0, committed_ = 0;
    int error_ = 0;
    std::string path_;
    WriteFn write_;
    SyncFn sync_;
    ReopenCheckFn reopenCheck_;
};

} // namespace platform
