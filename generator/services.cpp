#include "generator/services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/core/atomic_file.h"
#include "platform/core/ini.h"

namespace generator {
namespace {

std::optional<std::string> readWhole(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {   // a folder, an I/O error
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

int16_t wordAt(const std::string& b, std::size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                                      static_cast<unsigned char>(b[at + 1]) << 8));
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

} // namespace

VersionConvertResult versionConvert(const std::filesystem::path& source, const std::filesystem::path& target) {
    const auto bytes = readWhole(source);
    if (!bytes) return {-1, false};
    if (bytes->size() < 6) return {1, true};
    const int16_t w0 = wordAt(*bytes, 0), w1 = wordAt(*bytes, 2), w2 = wordAt(*bytes, 4);
    if (w0 != 5 || w1 != 0 || (w2 != 19 && w2 != 20)) return {1, true};

    // A read-only target is overwritten all the same: give its owner the right to write.
    std::error_code ec;
    if (std::filesystem::is_regular_file(target, ec))
        std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ec);
    if (auto written = platform::writeFileAtomically(target, *bytes); !written) {
        std::fprintf(stderr, "VersionConvert: %s\n", written.error.c_str());
        return {-1, false};
    }
    return {0, true};
}

bool writeIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
              std::string_view value) {
    // A key beginning with "[" would read back as a section header.
    if (const std::string_view k = trimmed(key); !k.empty() && k.front() == '[') return false;
    return platform::ini::putString(file, section, key, value);
}

std::string readIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view fallback) {
    return platform::ini::getString(file, section, key, fallback, platform::ini::kMaxValueBytes);
}

} // namespace generator
