#pragma once
// Replacing a file that holds a user's work without ever leaving it half written: the new bytes go
// to a temporary file in the target's folder, are flushed to disk, and the temporary file is
// renamed over the target. A failure leaves the old file as it was and says why.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

struct AtomicWriteResult {
    bool ok = false;
    std::filesystem::path path;  // the file written (or meant to be): a link's target
    std::string reason;          // why it failed ("No space left on device", "not a file")
    std::string error;           // "Cannot write \"<path>\": <reason>" when !ok
    explicit operator bool() const { return ok; }
};

// Writes `bytes` as the whole new contents of `target`.
// - A symbolic link is followed: the file it names is replaced and the link stays.
// - An existing file keeps its permission bits (and, where allowed, its owner and group); one that
//   this process may not write is refused, as is a target that is not a regular file (a folder, a
//   device). A new file gets `newFileMode` less the umask.
// - The new contents are never readable under wider permissions than the old file's.
AtomicWriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                      unsigned newFileMode = 0666);

} // namespace platform
