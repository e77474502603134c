#pragma once
// Capture files (".SCR"): a 20-byte header ("I100" or "V100" and zeros), then one HostScreenRecord
// of the edition per captured screen, in the order of capture.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "emucfg/core/edition.h"
#include "emucfg/core/screens.h"

namespace emucfg {

inline constexpr std::size_t kCaptureHeaderSize = 20;
// The header tag of an edition's capture files.
std::string_view CaptureTag(const Edition& e);

// The open capture file of a host session.
class CaptureFile {
public:
    CaptureFile() = default;
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Creates or replaces `path` and writes the header; false with `error` set when that fails.
    // An open file is closed first.
    bool create(const std::filesystem::path& path, const Edition& e, std::string& error);
    // Appends one screen; false (and the file as it was) when it could not be written whole.
    bool append(const ScreenSnapshot& snap, std::string& error);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

private:
    int fd_ = -1;
    const Edition* edition_ = nullptr;
    std::filesystem::path path_;
    std::uint64_t size_ = 0;   // bytes written whole so far
};

// The screens of a capture file for the screen page.
struct CaptureReadResult {
    enum Status { Ok, CannotOpen, VersionError } status = CannotOpen;
    int count = 0;                                  // records the file holds
    std::vector<std::vector<std::uint8_t>> screens; // at most the records asked for
};
// Reads at most `maxRecords` records. A file whose size less the header is no whole multiple of
// the record size (or is shorter than the header) is a VersionError; the tag is not checked.
CaptureReadResult ReadCaptureFile(const std::filesystem::path& path, const Edition& e, int maxRecords);

} // namespace emucfg
