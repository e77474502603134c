#pragma once
// Program text templates kept as typed, with names in braces filled in.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace generator {

using TemplateVars = std::vector<std::pair<std::string_view, std::string>>;

// `tmpl` with every {name} of `vars` replaced by its value; any other brace stays as it is.
inline std::string fill(std::string_view tmpl, const TemplateVars& vars) {
    std::string out;
    out.reserve(tmpl.size() + 32);
    std::size_t i = 0;
    while (i < tmpl.size()) {
        const std::size_t open = tmpl.find('{', i);
        if (open == std::string_view::npos) break;
        const std::size_t close = tmpl.find('}', open);
        if (close == std::string_view::npos) break;
        out.append(tmpl.substr(i, open - i));
        const std::string_view name = tmpl.substr(open + 1, close - open - 1);
        const std::string* value = nullptr;
        for (const auto& [n, v] : vars)
            if (n == name) value = &v;
        if (value) out += *value;
        else out.append(tmpl.substr(open, close - open + 1));
        i = close + 1;
    }
    out.append(tmpl.substr(i));
    return out;
}

} // namespace generator
