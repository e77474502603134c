#include "designer/project/record_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace designer {

namespace {

std::string sysError(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " \"" + path.string() + "\": " + std::strerror(err);
}

// Reads up to `size` bytes from the start of the file into `buf`; the count read, or an error.
bool readFront(const std::filesystem::path& path, std::uint8_t* buf, std::size_t size,
               std::size_t& got, std::string& error) {
    got = 0;
    // Not blocking on open, so that a pipe or a device named as a project cannot hang the designer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = sysError("Cannot open", path, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "Cannot read \"" + path.string() + "\": not a file.";
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (got < size) {
        const ssize_t n = ::read(fd, buf + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = sysError("Cannot read", path, errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok;
}

ReadResult readRecord(const std::filesystem::path& path, void* record, std::size_t size,
                      std::size_t tagLength) {
    ReadResult r;
    r.recordSize = size;
    std::vector<std::uint8_t> buf(size);
    std::size_t got = 0;
    if (!readFront(path, buf.data(), size, got, r.error)) return r;
    r.tag.assign(reinterpret_cast<const char*>(buf.data()), std::min(got, tagLength));
    if (got < tagLength) {
        r.error = "The file \"" + path.string() + "\" is too short to be a project (" +
                  std::to_string(got) + " bytes).";
        return r;
    }
    // A short file fills only the bytes it holds; the rest of the record stays as it was.
    std::memcpy(record, buf.data(), got);
    r.bytesRead = got;
    r.ok = true;
    return r;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The record goes to a temporary file beside the target, which is then renamed over it.
WriteResult writeRecord(const std::filesystem::path& target, const void* record, std::size_t size) {
    WriteResult r;
    // A linked project is rewritten where the link points; the link itself stays.
    std::filesystem::path path = target;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::canonical(target, ec);
        if (!ec) path = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        r.error = "Cannot write \"" + path.string() + "\": not a file.";
        return r;
    }
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        r.error = sysError("Cannot write", path, errno);
        return r;
    }

    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        r.error = sysError("Cannot write", path, errno);
        return r;
    }
    int err = 0;
    if (!writeAll(fd, static_cast<const std::uint8_t*>(record), size)) err = errno;
    if (!err && exists && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        r.error = sysError("Cannot write", path, err);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

ReadResult ReadProjectFile(const std::filesystem::path& path, SXProjectRecord& record) {
    return readRecord(path, &record, sizeof record, kProjectTagLength);
}

ReadResult ReadProjectFile(const std::filesystem::path& path, WProjectRecord& record) {
    return readRecord(path, &record, sizeof record, kProjectTagLength);
}

ReadResult ReadTemplateFile(const std::filesystem::path& path, ATXTemplateRecord& record) {
    return readRecord(path, &record, sizeof record, kTemplateTagLength);
}

WriteResult WriteProjectFile(const std::filesystem::path& path, const SXProjectRecord& record) {
    return writeRecord(path, &record, sizeof record);
}

WriteResult WriteProjectFile(const std::filesystem::path& path, const WProjectRecord& record) {
    return writeRecord(path, &record, sizeof record);
}

std::optional<std::string> ReadFileTag(const std::filesystem::path& path) {
    std::uint8_t buf[kProjectTagLength];
    std::size_t got = 0;
    std::string error;
    if (!readFront(path, buf, sizeof buf, got, error)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(buf), got);
}

ProjectFileKind KindOfTag(std::string_view tag) {
    const std::string_view code = tag.substr(0, 4);
    if (code == "CrvS") return ProjectFileKind::BatchS;
    if (code == "CrvX") return ProjectFileKind::BatchX;
    if (code == "CrwS") return ProjectFileKind::WirelessS;
    if (code == "CrwX") return ProjectFileKind::WirelessX;
    if (code == "7xx-") return ProjectFileKind::OlderTemplate;
    return ProjectFileKind::Unknown;
}

} // namespace designer
