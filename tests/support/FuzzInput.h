#pragma once
// What fuzz harnesses share: an input cut into the pieces a harness needs, a check that stops the
// run where a property fails, and a scratch folder for harnesses that work on files.
//
// Pieces are length-prefixed so that any byte may appear in any of them: piece() is one length
// byte and up to 255 bytes, longPiece() two length bytes (little-endian) and up to 65,535 bytes.
// A piece asked for past the end is empty, so every input means something.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace corvane::fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : rest_(size ? reinterpret_cast<const char*>(data) : "", size) {}

    bool empty() const { return rest_.empty(); }
    std::size_t left() const { return rest_.size(); }

    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    std::uint16_t u16() {
        const std::uint16_t lo = byte();
        return static_cast<std::uint16_t>(lo | byte() << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | static_cast<std::uint32_t>(u16()) << 16;
    }
    bool flag() { return byte() & 1; }

    std::string_view take(std::size_t n) {
        n = std::min(n, rest_.size());
        const std::string_view out = rest_.substr(0, n);
        rest_.remove_prefix(n);
        return out;
    }
    std::string_view piece() { return take(byte()); }
    std::string_view longPiece() { return take(u16()); }
    std::string_view rest() { return take(rest_.size()); }

private:
    std::string_view rest_;
};

// A property of the code under test did not hold: say which and abort, which both libFuzzer and
// the corpus replay driver report as a failed input.
[[noreturn]] inline void fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
    std::abort();
}

// A folder of our own for the life of the process, removed at exit; under /dev/shm when there is
// one, so that the fsync of an atomic write costs nothing.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "corvane-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) fail(__FILE__, __LINE__, "mkdtemp");
        static const std::string made = tmpl;
        std::atexit([] {
            std::error_code e;
            std::filesystem::remove_all(made, e);
        });
        return std::filesystem::path(tmpl);
    }();
    return folder;
}

// Empties the scratch folder, so that each input starts from nothing.
inline const std::filesystem::path& freshScratchFolder() {
    const auto& folder = scratchFolder();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(e.path(), ec);
    return folder;
}

} // namespace corvane::fuzz

#define CORVANE_FUZZ_CHECK(cond) ((cond) ? (void)0 : ::corvane::fuzz::fail(__FILE__, __LINE__, #cond))
