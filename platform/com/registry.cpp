// The registration file.
#include "platform/com/registry.h"

#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace com {

namespace {

// A registration file of a few machines' worth of servers is a few kilobytes; anything this big is not one.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;

// Folds ASCII letters only and ignores the locale, so bytes of UTF-8 sequences pass unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool istartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

// The length 3 is needed: without it the view would end at the NUL and never search for one.
bool hasBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// Why a key path cannot be stored, or nullptr.
const char* badKey(std::string_view key) {
    // Must come first, because front and back below need a non-empty key.
    if (key.empty()) return "empty key";
    if (hasBreakOrNul(key) || key.find(']') != std::string_view::npos) return "key holds a line break, NUL or \"]\"";
    // "A\B" passes, while "\A", "A\" and "A\\B" are refused. subkeys relies on this to give no
    // empty names.
    if (key.front() == '\\' || key.back() == '\\' || key.find("\\\\") != std::string_view::npos)
        return "key has an empty name";
    return nullptr;
}

std::string errnoText() { return std::strerror(errno); }

} // namespace

// Orders keys without regard to ASCII case, in step with iequals. Spellings that differ only in
// case share one entry, which keeps the spelling it was first stored under.
bool Registry::Less::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

// The first usable source wins, and a variable that is set but empty counts as unset.
// XDG_CONFIG_HOME must be an absolute path. With only HOME=/home/user the result is
// /home/user/.config/corvane/com-registry.ini.
std::filesystem::path Registry::defaultPath() {
    if (const char* p = std::getenv("CORVANE_COM_REGISTRY"); p && *p) return p;
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::filesystem::path(h) / ".config";
    else base = std::filesystem::temp_directory_path();
    return base / "corvane" / "com-registry.ini";
}

// Replaces the contents with those of text, all or nothing: after a failure the registry is empty
// and error names the line. Empty text is a valid empty registry and needs no header.
bool Registry::parse(std::string_view text, std::string& error) {
    keys_.clear();
    if (text.empty()) return true;
    if (text.find('\0') != std::string_view::npos) {
        error = "not a registration file (binary data)";
        return false;
    }
    // The key that following values belong to; empty until the first key line.
    std::string current;
    std::size_t lineNo = 0, pos = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        keys_.clear();
        return false;
    };
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // For a last line without a line break this goes one past the end, which ends the loop.
        pos = end + 1;
        ++lineNo;
        // Accepts files with CRLF line ends; serialize writes plain line feeds.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNo == 1) {
            if (line != kHeader) return fail("not a registration file (expected \"" + std::string(kHeader) + "\")");
            continue;
        }
        // Comments and blank lines are not stored, so the next save drops them.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // Also refuses a lone "[", so the line has at least two characters when the brackets
            // are cut off.
            if (line.back() != ']') return fail("unterminated key");
            std::string_view key = line.substr(1, line.size() - 2);
            if (const char* why = badKey(key)) return fail(why);
            current = std::string(key);
            // A key that appears again keeps its earlier values, and the new lines add to them.
            keys_.try_emplace(current);
            continue;
        }
        // Only the first "=" splits the line: "a=b=c" is the name "a" with the data "b=c".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) return fail("expected \"[key]\" or \"name=value\"");
        if (current.empty()) return fail("value outside a key");
        std::string_view name = line.substr(0, eq);
        try {
            // "@" stands for the default value, whose name is empty. A repeated name overwrites
            // the earlier data.
            setValue(current, name == "@" ? std::string_view() : name, line.substr(eq + 1));
        } catch (const std::invalid_argument& e) {
            return fail(e.what());
        }
    }
    return true;
}

// Writes keys in map order and values in the order they were added. The header comes first even
// when there are no keys, and a key without values still gets its line, so it survives a reload.
std::string Registry::serialize() const {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [path, key] : keys_) {
        out += '[' + path + "]\n";
        for (const auto& [name, data] : key.values) out += (name.empty() ? std::string("@") : name) + '=' + data + '\n';
    }
    return out;
}

bool Registry::load(const std::filesystem::path& path, std::string& error) {
    keys_.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing file is an empty registry, not an error. This comes before the ec test because
    // looking up a missing path can set ec as well.
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (ec) {
        error = path.string() + ": " + ec.message();
        return false;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        error = path.string() + ": not a regular file";
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // The size is checked before the whole file is read into memory; exactly 16 MiB is still
    // accepted.
    if (ec || size > kMaxFileSize) {
        error = path.string() + ": " + (ec ? ec.message() : std::string("not a registration file (too large)"));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that cannot be opened leaves in failed. An empty file sets the failure on text
    // instead, so it passes and loads as an empty registry.
    if (!in && !in.eof()) {
        error = path.string() + ": cannot be read";
        return false;
    }
    if (!parse(text.str(), error)) {
        error = path.string() + ": damaged registration file: " + error;
        return false;
    }
    return true;
}

bool Registry::save(const std::filesystem::path& path, std::string& error) const {
    std::error_code ec;
    // The result is not checked here: if the folder is still missing, the write below fails and
    // gives the reason.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // A new file is readable by every user of the machine (as the umask allows), as the servers it names are.
    const auto written = platform::writeFileAtomically(path, serialize(), 0644);
    if (!written) error = path.string() + ": cannot be written: " + written.reason;
    return written.ok;
}

// Loads, changes and saves under one exclusive lock, so two processes registering at the same time
// do not lose each other's entries. All code that changes the file should go through here; save
// alone takes no lock.
bool Registry::update(const std::filesystem::path& path, const std::function<bool(Registry&)>& change,
                      std::string& error) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The lock is on a neighbouring file, such as com-registry.ini.lock, which is left in place
    // afterwards. Each updater must use this same name for the lock to work.
    const std::string lockPath = path.string() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) {
        error = lockPath + ": cannot be opened: " + errnoText();
        return false;
    }
    // Waits for the lock; a signal can interrupt the wait, which then starts again.
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    Registry reg;
    bool ok = reg.load(path, error);
    // If change returns false nothing is saved, yet update still reports success.
    if (ok && change(reg)) ok = reg.save(path, error);
    ::close(lock);
    return ok;
}

// Finds stored keys only. "CLSID" is not found when it exists merely as the start of a longer
// path.
bool Registry::hasKey(std::string_view key) const { return keys_.find(key) != keys_.end(); }

// An absent key or name gives nullopt, which differs from a value stored as empty text.
std::optional<std::string> Registry::value(std::string_view key, std::string_view name) const {
    auto it = keys_.find(key);
    if (it == keys_.end()) return std::nullopt;
    for (const auto& [n, data] : it->second.values)
        if (iequals(n, name)) return data;
    return std::nullopt;
}

// Parents are not created, and an existing key keeps its values.
void Registry::createKey(std::string_view key) {
    if (const char* why = badKey(key)) throw std::invalid_argument(why);
    keys_.try_emplace(std::string(key));
}

// Everything is checked before keys_ is touched, so a refused call changes nothing. A missing key
// is created.
void Registry::setValue(std::string_view key, std::string_view name, std::string_view data) {
    if (const char* why = badKey(key)) throw std::invalid_argument(why);
    // Such names would read back differently: "=" would move the split, a leading "[" or ";" would
    // look like a key or a comment, and "@" would become the default value.
    if (hasBreakOrNul(name) || name == "@" || name.find('=') != std::string_view::npos ||
        (!name.empty() && (name.front() == '[' || name.front() == ';')))
        throw std::invalid_argument("value name cannot be stored");
    if (hasBreakOrNul(data)) throw std::invalid_argument("value holds a line break or NUL");
    auto& values = keys_[std::string(key)].values;
    for (auto& [n, d] : values) {
        if (iequals(n, name)) {
            d = std::string(data);
            return;
        }
    }
    values.emplace_back(std::string(name), std::string(data));
}

// Removes the key and everything below it; the backslash in the prefix keeps "AB" when "A" is
// removed. The whole map is scanned because the matches need not be adjacent: "A B" sorts between
// "A" and "A\x".
void Registry::removeTree(std::string_view key) {
    const std::string prefix = std::string(key) + '\\';
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (iequals(it->first, key) || istartsWith(it->first, prefix)) it = keys_.erase(it);
        else ++it;
    }
}

// Lists the names one level below key, or the top level for an empty key. With only "A\B\C"
// stored, asking for "A" gives "B", although "A\B" is not itself a key.
std::vector<std::string> Registry::subkeys(std::string_view key) const {
    std::vector<std::string> out;
    const std::string prefix = key.empty() ? std::string() : std::string(key) + '\\';
    for (const auto& [path, k] : keys_) {
        if (!istartsWith(path, prefix) || path.size() == prefix.size()) continue;
        std::string_view rest = std::string_view(path).substr(prefix.size());
        rest = rest.substr(0, rest.find('\\'));
        // Compares with all names found so far, not just the last: "B C" can sort between "B" and
        // "B\x".
        if (std::none_of(out.begin(), out.end(), [&](const std::string& s) { return iequals(s, rest); }))
            out.emplace_back(rest);
    }
    return out;
}

} // namespace com
