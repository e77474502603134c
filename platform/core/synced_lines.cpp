#include "platform/core/synced_lines.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void SyncedLines::attach(int fd, bool regular, std::string path) {
    close();
    fd_ = fd;
    regular_ = regular;
    path_ = std::move(path);
    // The file's end as it is at each write, whatever another program did to it meanwhile.
    if (regular_) {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_APPEND);
    }
}

void SyncedLines::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    regular_ = pending_ = broken_ = false;
    passStart_ = end_ = 0;
    path_.clear();
}

// 0 when the held file is still the one at the path and at least `atLeast` bytes long; else why not.
int SyncedLines::heldAtPath(off_t atLeast) const {
    struct stat held {};
    if (::fstat(fd_, &held) != 0) return errno;
    if (held.st_nlink == 0) return ENOENT;
    if (held.st_size < atLeast) return ESTALE;
    if (path_.empty()) return 0;
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0) return errno;
    return named.st_dev == held.st_dev && named.st_ino == held.st_ino ? 0 : ENOENT;
}

bool SyncedLines::followPath() {
    // A device or a pipe is what it is; only a regular file can be deleted or moved under us.
    if (!regular_ || path_.empty() || heldAtPath(0) == 0) return true;
    // Non-blocking, so that a pipe put at the path without a reader fails instead of hanging.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat st {};
    int e = 0;
    if (::fstat(fd, &st) != 0) e = errno;
    else if (S_ISDIR(st.st_mode)) e = EISDIR;
    else if (reopenCheck_) {
        errno = 0;
        if (!reopenCheck_(fd)) e = errno ? errno : EBUSY;
    }
    if (e == 0 && ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0) e = errno;
    if (e != 0) {
        ::close(fd);
        error_ = e;
        return false;
    }
    ::close(fd_);
    fd_ = fd;
    regular_ = S_ISREG(st.st_mode);
    return true;
}

// A line went to [start, end). Lines of one pass follow each other; one that begins before the
// last ended found the file shortened under the pass, whose earlier lines are then not all there.
void SyncedLines::noteLine(off_t start, off_t end) {
    if (!pending_) passStart_ = start;
    else if (start < end_) {
        broken_ = true;
        passStart_ = std::min(passStart_, start);
    } else if (start > end_) {
        passStart_ = start;   // another program's bytes in between: only what follows is ours to take back
    }
    pending_ = true;
    end_ = end;
}

bool SyncedLines::write(std::string_view line) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (!pending_ && !followPath()) return false;
    const char* p = line.data();
    std::size_t left = line.size();
    int e = ENOSPC;   // a write that takes nothing and says nothing
    while (left > 0) {
        const ssize_t n = write_ ? write_(fd_, p, left) : ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) e = errno;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    const off_t written = static_cast<off_t>(line.size() - left);
    if (!regular_) {
        if (left == 0) pending_ = true;
        else error_ = e;
        return left == 0;
    }
    // Appending leaves the offset at the end of what this write put in the file.
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (left == 0) {
        if (at < 0) {
            pending_ = broken_ = true;   // where the line went is unknown: the pass cannot hold
            return true;
        }
        noteLine(at - written, at);
        return true;
    }
    error_ = e;
    // Take back what part of the line did reach the file.
    if (written > 0 && at >= 0) cutBackTo(at - written);
    return false;
}

bool SyncedLines::commit() {
    if (fd_ < 0) return false;
    if (!pending_ || !regular_) {
        pending_ = broken_ = false;
        return true;
    }
    int r;
    do {
        r = sync_ ? sync_(fd_) : ::fdatasync(fd_);
    } while (r != 0 && errno == EINTR);
    int e = r != 0 ? errno : heldAtPath(end_);
    if (e == 0 && broken_) e = ESTALE;
    pending_ = broken_ = false;
    if (e == 0) return true;
    error_ = e;
    cutBackTo(passStart_);
    return false;
}

void SyncedLines::cutBackTo(off_t length) {
    // Only bytes still there go: a file shortened below `length` stays as it was left.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > length && ::ftruncate(fd_, length) != 0) { /* kept as it is */ }
}

} // namespace platform
