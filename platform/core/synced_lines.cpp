#include "platform/core/synced_lines.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void SyncedLines::attach(int fd, bool regular, off_t end, std::string path) {
    close();
    fd_ = fd;
    regular_ = regular;
    end_ = committed_ = end;
    path_ = std::move(path);
}

void SyncedLines::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    end_ = committed_ = 0;
    regular_ = false;
    path_.clear();
}

bool SyncedLines::followPath() {
    // A device or a pipe is what it is; only a regular file can be deleted or moved under us.
    if (!regular_ || path_.empty()) return true;
    struct stat held {}, named {};
    if (::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        return true;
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
    end_ = committed_ = regular_ ? st.st_size : 0;
    return true;
}

bool SyncedLines::write(std::string_view line) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (end_ == committed_ && !followPath()) return false;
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
    if (left == 0) {
        end_ += static_cast<off_t>(line.size());
        return true;
    }
    error_ = e;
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
    error_ = errno;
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
