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

std::optional<Msg> OutputFile::open(const std::filesystem::path& path, FileMode mode) {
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
    if (mode == FileMode::Overwrite && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return failure;
    }
    // Every mode goes on at the file's end (the lines append, see SyncedLines).
    lines_.attach(fd, S_ISREG(st.st_mode), path.string());
    // A file found at the path later (the first one deleted or moved away) is locked as well.
    lines_.setReopenCheck([](int reopened) { return ::flock(reopened, LOCK_EX | LOCK_NB) == 0; });
    path_ = path.string();
    return std::nullopt;
}

void OutputFile::close() { lines_.close(); }

} // namespace ostrel
