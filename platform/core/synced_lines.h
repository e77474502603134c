#pragma once
// Lines appended to an open file and made durable in batches. A line is written whole or not at
// all, and a failed sync takes the file back to its last durable length, so a reader never finds
// half a line or a line that a crash could still lose.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace platform {

class SyncedLines {
public:
    // The system calls that write and sync; tests put failing or recording ones in their place.
    using WriteFn = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
    using SyncFn = std::function<int(int fd)>;

    SyncedLines() = default;
    ~SyncedLines() { close(); }
    SyncedLines(const SyncedLines&) = delete;
    SyncedLines& operator=(const SyncedLines&) = delete;

    // Takes `fd`, positioned at `end`; `regular` is false for a device or a pipe, which has nothing
    // to sync or cut.
    void attach(int fd, bool regular, off_t end);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // The whole line or nothing: a short or failed write is cut back.
    bool write(std::string_view line);
    // One fdatasync for the lines since the last commit; on failure they are cut back.
    bool commit();

    void setWriteFunction(WriteFn fn) { write_ = std::move(fn); }
    void setSyncFunction(SyncFn fn) { sync_ = std::move(fn); }

private:
    void cutBackTo(off_t length);
    int fd_ = -1;
    bool regular_ = false;
    off_t end_ = 0, committed_ = 0;
    WriteFn write_;
    SyncFn sync_;
};

} // namespace platform
