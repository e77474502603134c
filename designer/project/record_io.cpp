/*
 * Copies whole project records between memory and disk as raw bytes, with no field-by-field
 * parsing. The public read and write overloads pass the record's address, size and tag length to
 * readRecord or writeRecord. A read goes through readFront into a scratch buffer, and the record
 * is touched once the tag length is known to be met. ReadFileTag uses the same readFront for a
 * look at the tag alone, and KindOfTag turns that tag into a file kind.
 */
#include "designer/project/record_io.h"

#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace designer {

namespace {

// Takes the error number as an argument, so that calls made while the message is built cannot
// overwrite it.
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
    // Checks the open descriptor, not the path, so the test applies to the very file that is read.
    // Directories are refused here, since opening one read-only can succeed.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "Cannot read \"" + path.string() + "\": not a file.";
        ::close(fd);
        return false;
    }
    bool ok = true;
    // One read may deliver fewer bytes than asked, so the loop goes on until the buffer is full or
    // the file ends.
    while (got < size) {
        const ssize_t n = ::read(fd, buf + got, size - got);
        if (n < 0) {
            // A signal interrupted the call before it read anything; the same read is tried again.
            if (errno == EINTR) continue;
            error = sysError("Cannot read", path, errno);
            ok = false;
            break;
        }
        // End of file before `size` still counts as success; the caller judges whether `got` is
        // enough.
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
    // Set before the length check, so even a refused file reports its bytes: 5 bytes read give a
    // 5-character tag.
    r.tag.assign(reinterpret_cast<const char*>(buf.data()), std::min(got, tagLength));
    if (got < tagLength) {
        r.error = "The file \"" + path.string() + "\" is too short to be a project (" +
                  std::to_string(got) + " bytes).";
        return r;
    }
    // A short file fills only the bytes it holds; the rest of the record stays as it was.
    std::memcpy(record, buf.data(), got);
    r.bytesRead = got;
    // Also true for a short file; complete() tells the two cases apart.
    r.ok = true;
    return r;
}

// A linked project is rewritten where the link points; the link itself stays.
WriteResult writeRecord(const std::filesystem::path& target, const void* record, std::size_t size) {
    const auto written =
        platform::writeFileAtomically(target, std::string_view(static_cast<const char*>(record), size));
    return {written.ok, written.error};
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
    // An empty file gives an empty string here, not nullopt.
    if (!readFront(path, buf, sizeof buf, got, error)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(buf), got);
}

ProjectFileKind KindOfTag(std::string_view tag) {
    // substr shortens to what is there, so a tag under four characters matches nothing and ends as
    // Unknown. "CrvS-1.12" gives "CrvS"; the version part is not looked at.
    const std::string_view code = tag.substr(0, 4);
    if (code == "CrvS") return ProjectFileKind::BatchS;
    if (code == "CrvX") return ProjectFileKind::BatchX;
    if (code == "CrwS") return ProjectFileKind::WirelessS;
    if (code == "CrwX") return ProjectFileKind::WirelessX;
    if (code == "7xx-") return ProjectFileKind::OlderTemplate;
    return ProjectFileKind::Unknown;
}

} // namespace designer
