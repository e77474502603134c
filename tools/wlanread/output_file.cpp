#include "tools/wlanread/output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

Msg openFailureMessage(FileMode mode) {
    switch (mode) {
    case FileMode::Append: return Msg::FileOpen;
    case FileMode::NewName: return Msg::FileCreate;
    case FileMode::Overwrite: break;
    }
    return Msg::FileOpenCreate;
}

OutputFile::~OutputFile() { close(); }

std::optional<Msg> OutputFile::open(const std::string& path, FileMode mode) {
    close();
    const Msg failure = openFailureMessage(mode);
    if (path.empty()) return failure;
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY;
    if (mode == FileMode::NewName) flags |= O_EXCL;
    // Never O_TRUNC: the file is emptied only once the lock says no other run is using it.
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return failure;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return failure;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return failure;
    }
    off_t end = 0;
    if (mode == FileMode::Overwrite && S_ISREG(st.st_mode)) {
        if (::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return failure;
        }
    } else if (mode == FileMode::Append) {
        end = ::lseek(fd, 0, SEEK_END);
        if (end < 0) end = 0;
    }
    fd_ = fd;
    end_ = committed_ = end;
    regular_ = S_ISREG(st.st_mode);
    path_ = path;
    return std::nullopt;
}

void OutputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    end_ = committed_ = 0;
    regular_ = false;
}

bool OutputFile::writeLine(std::string_view line) {
    if (fd_ < 0) return false;
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = write_ ? write_(fd_, p, left) : ::write(fd_, p, left);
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

bool OutputFile::commit() {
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

void OutputFile::cutBackTo(off_t length) {
    // A device cannot be cut and only needs its position back.
    if (::ftruncate(fd_, length) != 0) { /* not a regular file */ }
    ::lseek(fd_, length, SEEK_SET);
}

} // namespace ostrel
