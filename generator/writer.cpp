/*
 * Writes output files through raw descriptors and collects failures in one process-wide log.
 * OutFile opens in its constructor, and a failed open or write makes later writes return at once.
 * Together with the checks in close, this limits each OutFile to one failure line.
 */
#include "generator/writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace generator {

void RunLog::fail(std::string line) {
    std::fprintf(stderr, "MakeTPK: %s\n", line.c_str());
    lines_.push_back(std::move(line));
}

void RunLog::note(const std::string& line) { std::fprintf(stderr, "MakeTPK: %s\n", line.c_str()); }

RunLog& runLog() {
    static RunLog log;
    return log;
}

OutFile::OutFile(const std::filesystem::path& path, Mode mode) : path_(path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                     ec);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Create ? O_TRUNC : O_APPEND);
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) {
        broken_ = true;
        runLog().fail("cannot create \"" + path.string() + "\": " + std::strerror(errno));
    }
}

OutFile::~OutFile() { close(); }

void OutFile::write(std::string_view bytes) {
    if (fd_ < 0 || broken_) return;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        // A signal interrupted the call before any byte went out, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken_ = true;
            // A return of 0 sets no errno, so it is reported as a full disk.
            runLog().fail("cannot write \"" + path_.string() + "\": " + std::strerror(n < 0 ? errno : ENOSPC));
            return;
        }
        // The system may take fewer bytes than offered: 60 of 100 leaves 40 for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OutFile::close() {
    if (fd_ < 0) return;
    if (::close(fd_) != 0 && !broken_) runLog().fail("cannot write \"" + path_.string() + "\": " + std::strerror(errno));
    fd_ = -1;
}

} // namespace generator
