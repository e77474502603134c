#include "platform/core/ini.h"

#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::ini {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Without regard to case, by characters: the second byte of a pair (41-5A follow a lead in cp932)
// is no letter, so ア (83 41) and ヂ (83 61) are two names.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t len = codepage::charLen(a, i);
        if (len == 2) {
            if (a.substr(i, 2) != b.substr(i, 2)) return false;
        } else {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
            if (x != y) return false;
        }
        i += len;
    }
    return true;
}

// One line of the file: where it starts and ends (without its line end) in the contents.
struct Line {
    std::size_t begin, end;   // [begin, end) excludes "\n" and a "\r" before it
    std::size_t next;         // start of the following line
};

std::vector<Line> splitLines(std::string_view text, std::size_t from) {
    std::vector<Line> lines;
    std::size_t pos = from;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
        std::size_t end = stop;
        if (end > pos && text[end - 1] == '\r') --end;
        lines.push_back({pos, end, nl == std::string_view::npos ? text.size() : nl + 1});
        pos = lines.back().next;
    }
    return lines;
}

std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    // By characters: 5D is also the second byte of a pair (ゾ is 83 5D in cp932).
    if (auto close = codepage::findChar(line, ']'); close != std::string_view::npos) line = line.substr(0, close);
    return trim(line);
}

struct KeyLine {
    std::string_view key;
    std::size_t valueBegin;   // offset in the line just after "="
};

std::optional<KeyLine> keyOf(std::string_view line) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{trim(line.substr(0, eq)), eq + 1};
}

std::size_t bodyStart(std::string_view text) { return text.substr(0, kBom.size()) == kBom ? kBom.size() : 0; }

// Cuts at the first NUL and then at maxBytes, stepping back over a double-byte character that
// would be split.
std::string clip(std::string_view v, std::size_t maxBytes) {
    if (auto nul = v.find('\0'); nul != std::string_view::npos) v = v.substr(0, nul);
    if (v.size() <= maxBytes) return std::string(v);
    return std::string(v.substr(0, codepage::wholeCharsWithin(v, maxBytes)));
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string s;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { ::close(fd); return std::nullopt; }   // a folder, an I/O error
        if (n == 0) break;
        s.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return s;
}

// A name the reader finds again: not empty, none of `forbidden` in it, and the character that
// ends it on its line (forbidden[0], "]" or "=") standing as a character of its own after it, not
// taken as the second byte of a lead byte that ends the name (83 5D is one character in cp932).
bool nameStorable(std::string_view name, std::string_view forbidden) {
    name = trim(name);
    if (name.empty()) return false;
    const std::string line = std::string(name) + forbidden[0];
    return codepage::findChar(line, forbidden) == name.size();
}

} // namespace

std::string getFromText(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view defaultValue, std::size_t maxBytes) {
    section = trim(section);
    key = trim(key);
    bool inSection = false;
    for (const Line& l : splitLines(text, bodyStart(text))) {
        std::string_view line = text.substr(l.begin, l.end - l.begin);
        if (auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        auto kl = keyOf(line);
        if (!kl || !sameName(kl->key, key)) continue;
        std::string_view value = trim(line.substr(kl->valueBegin));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return clip(value, maxBytes);
    }
    return clip(defaultValue, maxBytes);
}

std::string getString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                      std::string_view defaultValue, std::size_t maxBytes) {
    auto text = readFile(path);
    if (!text) return clip(defaultValue, maxBytes);
    return getFromText(*text, section, key, defaultValue, maxBytes);
}

bool putToText(std::string& text, std::string_view section, std::string_view key, std::string_view value) {
    // A key line beginning with "[" would read back as a section header.
    if (!nameStorable(section, std::string_view("]\r\n\0", 4)) || !nameStorable(key, std::string_view("=\r\n\0", 4)) ||
        trim(key).front() == '[')
        return false;
    section = trim(section);
    key = trim(key);
    if (auto nul = value.find('\0'); nul != std::string_view::npos) value = value.substr(0, nul);
    std::string v(value);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';

    const std::size_t start = bodyStart(text);
    const std::string eol = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos ? "\r\n" : "\n";
    const auto lines = splitLines(text, start);

    // Where the section is and where its last non-empty line ends.
    std::optional<std::size_t> insertAt;
    bool inSection = false;
    for (const Line& l : lines) {
        std::string_view line = std::string_view(text).substr(l.begin, l.end - l.begin);
        if (auto name = sectionName(line)) {
            if (insertAt && inSection) break;   // the first section of that name takes a new key
            inSection = sameName(*name, section);
            if (inSection) insertAt = l.next;
            continue;
        }
        if (!inSection) continue;
        if (auto kl = keyOf(line); kl && sameName(kl->key, key)) {
            text.replace(l.begin + kl->valueBegin, l.end - l.begin - kl->valueBegin, v);
            return true;
        }
        if (!trim(line).empty()) insertAt = l.next;
    }

    std::string entry = std::string(key) + "=" + v + eol;
    if (insertAt) {
        // The section's last line may lack its line end when it closes the file.
        if (*insertAt == text.size() && !text.empty() && text.back() != '\n') entry = eol + entry;
        text.insert(*insertAt, entry);
        return true;
    }
    std::string block;
    if (text.size() > start) {
        if (text.back() != '\n') block += eol;
        block += eol;
    }
    block += "[" + std::string(section) + "]" + eol + entry;
    text += block;
    return true;
}

bool putString(const std::filesystem::path& given, std::string_view section, std::string_view key,
               std::string_view value) {
    // One read-modify-write at a time, so two writers in the process cannot drop each other's value.
    static std::mutex writing;
    std::lock_guard lock(writing);
    std::string text;
    std::error_code ec;
    // A settings file that is a link is read and updated where it points.
    const std::filesystem::path& path = given;
    if (std::filesystem::exists(path, ec)) {
        auto old = readFile(path);
        if (!old) return false;
        text = std::move(*old);
    } else if (ec) {
        return false;
    }
    if (!putToText(text, section, key, value)) return false;
    return writeFileAtomically(path, text).ok;
}

} // namespace platform::ini
