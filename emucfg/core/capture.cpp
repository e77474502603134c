/*
 * Writes a host session's screens to a capture file and reads such files back as raw records. A
 * file is created with its header first, then grows by one edition-sized record per append, while
 * the object remembers the size up to the last whole record. That size is the point to which a
 * failed append rolls back. Reading works on its own and relies on the file size alone to tell
 * whether the records fit the edition.
 */
#include "emucfg/core/capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace emucfg {

namespace {

std::string reason(int err) { return std::strerror(err); }

// Writes all of `n` bytes, retrying short writes; the errno of a failure, else 0.
int writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            // A signal that interrupts the call before anything is written is no failure, so the
            // same bytes are tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        // Without this, a write that makes no progress would loop forever.
        if (w == 0) return EIO;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

} // namespace

std::string_view CaptureTag(const Edition& e) { return e.kind == EditionKind::VT ? "V100" : "I100"; }

CaptureFile::~CaptureFile() { close(); }

bool CaptureFile::create(const std::filesystem::path& path, const Edition& e, std::string& error) {
    // This happens before the new file is tried, so a failed create leaves no file open.
    close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "Cannot create \"" + path.string() + "\": " + reason(errno);
        return false;
    }
    std::uint8_t header[kCaptureHeaderSize]{};
    const std::string_view tag = CaptureTag(e);
    std::memcpy(header, tag.data(), tag.size());
    if (int err = writeAll(fd, header, sizeof header); err != 0) {
        error = "Cannot write \"" + path.string() + "\": " + reason(err);
        ::close(fd);
        return false;
    }
    // The members are set only once the header is written, so an open object has a complete
    // header. The edition is kept by address and must outlive the open file.
    fd_ = fd;
    edition_ = &e;
    path_ = path;
    size_ = kCaptureHeaderSize;
    return true;
}

bool CaptureFile::append(const ScreenSnapshot& snap, std::string& error) {
    if (!isOpen()) {
        error = "No capture file is open.";
        return false;
    }
    int err = 0;
    if (edition_->kind == EditionKind::TN5250) {
        const TnHostScreenRecord rec = BuildTnHostScreen(snap);
        err = writeAll(fd_, reinterpret_cast<const std::uint8_t*>(&rec), sizeof rec);
    } else {
        const VtHostScreenRecord rec = BuildVtHostScreen(snap);
        err = writeAll(fd_, reinterpret_cast<const std::uint8_t*>(&rec), sizeof rec);
    }
    // `size_` still excludes the failed record here. Truncating does not move the file position,
    // so the seek is needed too; otherwise the next record would start beyond the end and leave a
    // gap of zeros.
    if (err != 0) {
        // Cut a partly written record off again, so the file stays a whole number of screens.
        if (::ftruncate(fd_, static_cast<off_t>(size_)) == 0) ::lseek(fd_, static_cast<off_t>(size_), SEEK_SET);
        error = "Cannot write \"" + path_.string() + "\": " + reason(err);
        return false;
    }
    // This must equal the size of the record just written, or a later rollback would cut at the
    // wrong place.
    size_ += edition_->screenSlotSize;
    return true;
}

void CaptureFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    edition_ = nullptr;
    size_ = 0;
}

CaptureReadResult ReadCaptureFile(const std::filesystem::path& path, const Edition& e, int maxRecords) {
    CaptureReadResult r;
    std::ifstream in(path, std::ios::binary);
    if (!in) return r;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return r;
    const std::size_t recSize = e.screenSlotSize;
    // The length test comes first because the unsigned subtraction would wrap for a shorter file.
    // With 100-byte records, 220 bytes hold two records and 250 bytes are an error.
    if (static_cast<std::size_t>(size) < kCaptureHeaderSize ||
        (static_cast<std::size_t>(size) - kCaptureHeaderSize) % recSize != 0) {
        r.status = CaptureReadResult::VersionError;
        return r;
    }
    r.count = static_cast<int>((static_cast<std::size_t>(size) - kCaptureHeaderSize) / recSize);
    // `count` keeps the full number even when fewer are read; a negative limit reads none.
    const int take = std::max(0, std::min(r.count, maxRecords));
    in.seekg(static_cast<std::streamoff>(kCaptureHeaderSize), std::ios::beg);
    for (int i = 0; i < take; ++i) {
        std::vector<std::uint8_t> rec(recSize);
        if (!in.read(reinterpret_cast<char*>(rec.data()), static_cast<std::streamsize>(recSize))) {
            r.status = CaptureReadResult::CannotOpen;
            r.screens.clear();
            return r;
        }
        if (e.kind == EditionKind::TN5250) {
            const TnHostScreenRecord t = ReadTnHostScreen(rec);
            std::memcpy(rec.data(), &t, sizeof t);
        }
        r.screens.push_back(std::move(rec));
    }
    r.status = CaptureReadResult::Ok;
    return r;
}

} // namespace emucfg
