#include "tools/download/app/settings.h"

#include "platform/core/atomic_file.h"
#include "platform/core/folders.h"
#include "platform/forms/utf8.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace quenby {

namespace {

// The leading number of a value, as the classic conversion reads it (sign, digits; 0 when none),
// saturated well outside every range.
long long numberOf(std::string_view v) {
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        if (n < 1'000'000'000) n = n * 10 + (v[i] - '0');
    return negative ? -n : n;
}

} // namespace

Settings readSettings(std::string_view text) {
    Settings s;
    const std::size_t eol = text.find_first_of("\r\n");
    const std::string_view first = text.substr(0, eol);
    s.programPath = forms::utf8::substr(first, 0, 255); // characters: a cut never splits one
    if (eol == std::string_view::npos) return s;

    // Values are split at commas and line ends; an empty value keeps its place (an empty IP line
    // must not pull the port into the IP), and CR LF is one line end, not an empty value between.
    std::vector<std::string_view> values;
    std::size_t pos = eol + (text.compare(eol, 2, "\r\n") == 0 ? 2 : 1);
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of(",\r\n", pos);
        if (end == std::string_view::npos) {
            values.push_back(text.substr(pos));
            break;
        }
        values.push_back(text.substr(pos, end - pos));
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    std::size_t next = 0;
    auto take = [&]() -> std::string_view { return next < values.size() ? values[next++] : std::string_view(); };

    if (const auto v = take(); !v.empty() && v[0] >= '1' && v[0] <= '3') s.commType = v[0] - '1';
    if (s.commType == TcpIp) {
        if (const auto v = take(); !v.empty()) s.targetIp = std::string(v.substr(0, 15));
        if (const auto v = take(); !v.empty()) {
            const long long p = numberOf(v);
            s.port = p > 65535 ? 65535 : p <= 0 ? 1 : static_cast<int>(p);
        }
    } else {
        if (const auto v = take(); !v.empty()) {
            const long long n = numberOf(v);
            if (n >= 1 && n <= 255) s.comPort = static_cast<int>(n);
        }
        if (const auto v = take(); !v.empty() && v[0] >= '1' && v[0] <= '5') s.rateIndex = v[0] - '1';
    }
    if (const auto v = take(); !v.empty() && (v[0] == '0' || v[0] == '1')) s.fileType = v[0] - '0';
    return s;
}

std::string settingsText(const Settings& s) {
    std::string out = s.programPath + "\r\n" + std::to_string(s.commType + 1) + "\r\n";
    if (s.commType == TcpIp) {
        out += s.targetIp + "\r\n" + std::to_string(s.port) + "\r\n";
    } else {
        out += std::to_string(s.comPort) + "\r\n" + std::to_string(s.rateIndex + 1) + "\r\n";
    }
    return out + std::to_string(s.fileType) + "\r\n";
}

std::filesystem::path settingsPath() { return platform::folders::userDir("quenby") / "Quenby.ini"; }

Settings loadSettings(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text;
    char buf[4096];
    // A settings file is a few lines; more than 64 KiB is not one.
    while (text.size() < 65536) {
        in.read(buf, sizeof buf);
        if (in.gcount() <= 0) break;
        text.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    return readSettings(text);
}

bool saveSettings(const std::filesystem::path& path, const Settings& s, std::string* error) {
    const auto r = platform::writeFileAtomically(path, settingsText(s));
    if (!r && error) *error = r.error;
    return r.ok;
}

} // namespace quenby
