#include "emucfg/session/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace emucfg::session {

SessionLogFile::SessionLogFile() {
    lines_.write = [this](std::string_view line) {
        if (fd_ < 0) return;
        // One write per line; a short or failed write only loses trace text.
        [[maybe_unused]] const auto n = ::write(fd_, line.data(), line.size());
    };
}

SessionLogFile::~SessionLogFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool SessionLogFile::open(const std::filesystem::path& folder) {
    if (fd_ >= 0) close();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    const auto path = folder / kSessionLogName;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return false;
    ::fchmod(fd_, 0600);   // an older file may have been made with wider bits
    lines_.connected();
    return true;
}

void SessionLogFile::sent(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked) {
    if (fd_ >= 0) lines_.sent(bytes, masked);
}

void SessionLogFile::received(std::span<const std::uint8_t> bytes) {
    if (fd_ >= 0) lines_.received(bytes);
}

void SessionLogFile::close() {
    if (fd_ < 0) return;
    lines_.closed();
    ::close(fd_);
    fd_ = -1;
}

} // namespace emucfg::session
