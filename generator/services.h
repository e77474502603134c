#pragma once
// The small services QuornKit offers beside the generator: copying a project file of an
// accepted format version, and reading and writing INI values.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace generator {

struct VersionConvertResult {
    int32_t rv = -1;    // 0 copied, 1 not a convertible version, -1 failed
    bool ok = false;    // false: the source could not be read or the copy could not be written
};

// Copies `source` over `target` when its first three little-endian 16-bit words are 5, 0 and 19
// or 20; a read-only target is made writable first. The copy replaces the target in one step,
// so a failed copy leaves the old target whole.
VersionConvertResult versionConvert(const std::filesystem::path& source, const std::filesystem::path& target);

// One value of an INI file; section, key and value are ANSI code-page bytes. False when it was
// not written, also for a section or key name that would change the file's structure.
bool writeIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
              std::string_view value);
// At most 254 bytes of the value (never half a double-byte character), `fallback` when the file
// or key is missing.
std::string readIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view fallback);

} // namespace generator
