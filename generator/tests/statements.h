#pragma once
// Generated program text as statements: lines without their indentation, blank lines and
// whole-line comments dropped; and one handler cut out of them.
#include <algorithm>
#include <string>
#include <vector>

namespace generator::test {

using Lines = std::vector<std::string>;

inline Lines statements(const std::string& text) {
    Lines out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
        out.push_back(line.substr(first));
    }
    return out;
}

// The statements of one handler, from its EVENT line to its END; empty when it is missing.
inline Lines handler(const Lines& all, const std::string& widget) {
    const auto at = std::find(all.begin(), all.end(), "EVENT " + widget);
    if (at == all.end()) return {};
    auto end = std::find(at + 1, all.end(), std::string("END"));
    return Lines(at, end == all.end() ? end : end + 1);
}

} // namespace generator::test
