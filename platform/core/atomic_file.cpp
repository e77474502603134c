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
    return {false, "Cannot write \"" + path.string() + "\": " + reason};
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

} // namespace

AtomicWriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                      unsigned newFileMode) {
    std::filesystem::path path = target;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        // weakly_canonical: a dangling link still names where the file is to be made.
        auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (ec) return failure(target, ec.message());
        path = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return failure(path, "not a file");
    if (!exists && errno != ENOENT) return failure(path, std::strerror(errno));

    static std::atomic<unsigned> counter{0};
    const std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const std::filesystem::path tmp =
        dir / ("." + path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++));
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode & 07777);
    if (fd < 0) return failure(path, std::strerror(errno));
    int err = 0;
    if (!writeAll(fd, bytes.data(), bytes.size())) err = errno;
    // fchmod is not limited by the umask, so an existing file's bits come back exactly.
    if (!err && exists && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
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
    return {true, {}};
}

} // namespace platform
