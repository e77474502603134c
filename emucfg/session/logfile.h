#pragma once
// The session log file: "TolvexNet-TN.log" in the log folder, replaced at each logged connection,
// readable by its owner alone. A folder or file that cannot be made leaves the log closed.
#include <filesystem>
#include <span>

#include "emucfg/tn5250/sessionlog.h"

namespace emucfg::session {

inline constexpr const char* kSessionLogName = "TolvexNet-TN.log";

class SessionLogFile {
public:
    SessionLogFile();
    ~SessionLogFile();
    SessionLogFile(const SessionLogFile&) = delete;
    SessionLogFile& operator=(const SessionLogFile&) = delete;

    // Makes the folder, replaces the file and writes the connect line; false when either failed.
    bool open(const std::filesystem::path& folder);
    bool isOpen() const { return fd_ >= 0; }
    void sent(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked = {});
    void received(std::span<const std::uint8_t> bytes);
    // Writes the close line and closes the file.
    void close();

    tn5250::SessionLogLines& lines() { return lines_; }

private:
    int fd_ = -1;
    tn5250::SessionLogLines lines_;
};

} // namespace emucfg::session
