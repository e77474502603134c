/*
 * Text helpers that work in bytes while keeping double-byte characters whole, along with ini
 * access, language file paths and a wait for a child program. FitFixStr and CutToBytes both ask
 * wholeCharsWithin how many bytes hold complete characters, so their results depend on the current
 * code page. The ini calls and the child process are handed to the platform layer.
 */
#include "designer/project/text.h"

#include "platform/core/codepage.h"
#include "platform/core/ini.h"
#include "platform/core/process.h"

#include <chrono>
#include <thread>

namespace designer {
namespace cp = platform::codepage;

std::string GetIniStr(const std::filesystem::path& fileName, std::string_view section, std::string_view keyName,
                      std::string_view defaultValue) {
    return platform::ini::getString(fileName, section, keyName, defaultValue);
}

void PutIniStr(const std::filesystem::path& fileName, std::string_view section, std::string_view keyName,
               std::string_view value) {
    (void)platform::ini::putString(fileName, section, keyName, value);
}

// Gives the byte count whatever the code page, so a double-byte character counts as two.
int ByteLen(std::string_view text) { return static_cast<int>(text.size()); }

void FitFixStr(std::string& field, std::string_view text, int width) {
    const std::size_t n = field.size();
    if (text.empty() || width <= 0) {
        field.assign(n, '\0');
        return;
    }
    const auto w = static_cast<std::size_t>(width);
    std::string t(text);
    if (t.size() > w) t.resize(cp::wholeCharsWithin(t, w));   // may end one byte short: not padded then
    else t.resize(w, ' ');
    // The rest of the field is NULs; t is at most `width` bytes, so the field keeps its size.
    if (n > w) t.resize(n, '\0');
    // Happens when not even the first character fits, such as a two-byte one at width 1 in an
    // empty field. Without this exit, size() - 1 would wrap around.
    if (t.empty()) {
        field.clear();
        return;
    }
    // The last byte becomes NUL; a double-byte character it would cut in half goes whole.
    std::size_t last = t.size() - 1;
    // Equals last unless a character straddles that byte: with two double-byte characters last is
    // 3 and cut is 2, so bytes 2 and 3 are cleared.
    std::size_t cut = cp::wholeCharsWithin(t, last);
    for (std::size_t i = cut; i <= last; ++i) t[i] = '\0';
    field = std::move(t);
}

std::string CutToBytes(std::string_view text, int limit) {
    // A negative limit is taken as 0 before the cast, which would otherwise turn it into a huge
    // size.
    std::string t(text.substr(0, cp::wholeCharsWithin(text, limit < 0 ? 0 : static_cast<std::size_t>(limit))));
    if (auto nul = t.find('\0'); nul != std::string::npos)
        for (std::size_t i = nul; i < t.size(); ++i) t[i] = ' ';
    return t;
}

int ShellWait(const std::vector<std::string>& argv, const std::function<void()>& pump) {
    platform::process::Child child;
    if (!child.start(argv)) return -1;
    if (pump) {
        while (child.running()) {
            try {
                pump();
            } catch (...) {
                // The child is still ours to wait for, whatever the caller's loop did.
            }
            // Keeps the loop from spinning, and also runs after a pump that threw.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return child.wait();
}

std::string SafeLanguageName(std::string_view name) {
    // The name becomes both a folder and a file name, so it must be a single path component. The
    // length 3 makes the NUL part of the searched set.
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    return plain ? std::string(name) : std::string("English");
}

std::filesystem::path LanguageFilePath(const std::filesystem::path& programDir, std::string_view name) {
    const std::string safe = SafeLanguageName(name);
    return programDir / "Language" / safe / (safe + ".lng");
}

std::string ReplaceLineMarks(std::string_view text, std::string_view marker) {
    // An empty marker would be found at every position without moving pos, and the loop below
    // would not end.
    if (marker.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0;;) {
        std::size_t hit = text.find(marker, pos);
        out.append(text.substr(pos, hit == std::string_view::npos ? std::string_view::npos : hit - pos));
        if (hit == std::string_view::npos) break;
        out += "\r\n";
        pos = hit + marker.size();
    }
    return out;
}

} // namespace designer
