#include "generator/text.h"

#include <algorithm>

#include "generator/project.h"

namespace generator {

std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    return out;
}

std::string int_to_text(int64_t n) { return std::to_string(n); }

std::string dir_of_path(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string codes_text(const int16_t* codes, int count) {
    std::string out;
    for (int i = 0; i < std::clamp(count, 0, kDelimiters); ++i) out += static_cast<char>(codes[i] & 0xff);
    return out;
}

std::string delimiter_text() {
    const KitStartup& s = kit().Startup;
    return codes_text(s.Delimiter_ASCII, s.Delimiter);
}

std::string kit_text(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

} // namespace generator
