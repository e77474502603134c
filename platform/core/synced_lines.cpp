#include "platform/core/synced_lines.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

void SyncedLines::attach(int fd, bool regular, off_t end) {
    close();
    fd_ = fd;
    regular_ = regular;
    end_ = committed_ = end;
}

void SyncedLines::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    end_ = committed_ = 0;
    regular_ = false;
}

bool SyncedLines::write(std::string_view line) {
    if (fd_ < 0) return false;
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = write_ ? write_(fd_, p, left) : ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (left == 0) {
        end_ += static_cast<off_t>(line.size());
        return true;
    }
    // Take back what part of the line did reach the file.
    cutBackTo(end_);
    return false;
}

bool SyncedLines::commit() {
    if (fd_ < 0) return false;
    if (end_ == committed_ || !regular_) {
        committed_ = end_;
        return true;
    }
    int r;
    do {
        r = sync_ ? sync_(fd_) : ::fdatasync(fd_);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        committed_ = end_;
        return true;
    }
    cutBackTo(committed_);
    end_ = committed_;
    return false;
}

void SyncedLines::cutBackTo(off_t length) {
    // The position goes back too, or the next line would leave a gap of zero bytes. A device
    // cannot be cut and only needs its position back.
    if (::ftruncate(fd_, length) != 0) { /* not a regular file */ }
    ::lseek(fd_, length, SEEK_SET);
}

} // namespace platform
