#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

AtomicWriteResult failure(const std::filesystem::path& path, const std::string& reason) {
    AtomicWriteResult r;
    r.path = path;
    r.reason = reason;
    r.error = "Cannot write \"" + path.string() + "\": " + reason;
    return r;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A fresh name beside the target; the target's name is cut so that the temporary one still fits
// in a folder entry.
int openTemporary(const std::filesystem::path& dir, const std::string& name, mode_t mode,
                  std::filesystem::path& tmp) {
    static std::atomic<unsigned> counter{0};
    const std::string base = "." + name.substr(0, 200) + ".tmp" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = dir / (base + std::to_string(counter++));
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The old file's owner and group where this process may set them (root may; others only a group
// they are in). Where it may not, the file is theirs, with the old permission bits.
void keepOwner(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
    const bool moved = ::fchown(fd, old.st_uid, old.st_gid) == 0 ||
                       (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0);
    // A change of owner drops the set-user and set-group bits: they come back where allowed.
    if (moved && (old.st_mode & (S_ISUID | S_ISGID))) {
        [[maybe_unused]] const int restored = ::fchmod(fd, old.st_mode & 07777);
    }
}

// The file that `target` names once its links are followed, one by one, so that a dangling link
// still names where the file is to be made. False (errno set) for a loop or an unreadable link.
bool followLinks(const std::filesystem::path& target, std::filesystem::path& path) {
    path = target;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) return true;
        const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
        if (ec) {
            errno = ec.value();
            return false;
        }
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    errno = ELOOP;
    return false;
}

} // namespace

AtomicWriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                      unsigned newFileMode) {
    std::filesystem::path path;
    if (!followLinks(target, path)) return failure(target, std::strerror(errno));
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return failure(path, std::strerror(errno));
    if (exists && !S_ISREG(old.st_mode)) {
        auto r = failure(path, "not a file");
        r.error += '.';
        return r;
    }
    // Renaming over a file needs only the folder's permission: a file its owner made read-only
    // stays as it is.
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return failure(path, std::strerror(errno));

    const std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::filesystem::path tmp;
    // The old file's contents may be private: the new ones are readable by the owner alone until
    // they carry the old file's permissions.
    const int fd = openTemporary(dir, path.filename().string(), exists ? 0600 : (newFileMode & 07777), tmp);
    if (fd < 0) return failure(path, std::strerror(errno));
    int err = 0;
    if (!writeAll(fd, bytes.data(), bytes.size())) err = errno;
    if (!err && exists) {
        // fchmod is not limited by the umask, so an existing file's bits come back exactly. The
        // bits go first: once the file is another user's, this process may not set them.
        if (::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
        else keepOwner(fd, old);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        return failure(path, std::strerror(err));
    }
    // The rename is durable only once the folder is on disk too.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    AtomicWriteResult done;
    done.ok = true;
    done.path = path;
    return done;
}

} // namespace platform
