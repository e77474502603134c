/*
 * Keeps the program's single model and converts select lists and sort orders between their records
 * and their text form. Writing and reading share one rule for when a name needs brackets, so both
 * sides must change together. Reading is strict: text that departs from the written form gives
 * nullopt, while empty text is valid and means nothing is set.
 */
#include "dbmanager/model/model.h"

namespace dbm {

namespace {
Model& storage() {
    static Model m;
    return m;
}

bool needsBrackets(std::string_view name) {
    return name.empty() || name.find(',') != std::string_view::npos || name.front() == '[' || name.front() == ' ' ||
           name.back() == ' ';
}

// A "]" is doubled only inside brackets: "a]b" becomes "[a]]b]" with brackets and stays "a]b"
// without.
std::string formatName(std::string_view name, bool brackets) {
    if (!brackets && !needsBrackets(name)) return std::string(name);
    std::string out = "[";
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    return out + "]";
}

// One name at `pos`: "[...]" with "]]" for "]", or bare up to the next ",". Advances pos.
std::optional<std::string> parseName(std::string_view text, std::size_t& pos, bool bareToEnd) {
    if (pos < text.size() && text[pos] == '[') {
        std::string name;
        for (std::size_t i = pos + 1; i < text.size(); ++i) {
            if (text[i] != ']') {
                name += text[i];
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == ']') {
                name += ']';
                ++i;
                continue;
            }
            pos = i + 1;
            return name;
        }
        // The closing bracket is missing; pos has not been moved.
        return std::nullopt;
    }
    std::size_t end = bareToEnd ? text.size() : text.find(',', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string name(text.substr(pos, end - pos));
    // Refuses bare names that the writer would have bracketed, such as one with a leading blank
    // or, when reading to the end, one with a comma.
    if (name.empty() || needsBrackets(name)) return std::nullopt;
    pos = end;
    return name;
}
} // namespace

Model& M() { return storage(); }
// Assigns into the existing object, so references from M() and pointers from FormAt or LookupAt
// stay valid but see the cleared values.
void ResetModel() { storage() = Model{}; }

AtfFormPropertyRecord* FormAt(int n) { return n >= 1 && n <= kForms ? &storage().Form[n] : nullptr; }
AtfLookupPropertyRecord* LookupAt(int n) { return n >= 1 && n <= kLookups ? &storage().Lookup[n] : nullptr; }

std::string FormatSelectList(const SelectSpec& s, bool brackets) {
    if (s.empty()) return {};
    if (s.all) return "Select *";
    std::string out = "Select";
    for (std::size_t i = 0; i < s.columns.size(); ++i) out += (i ? ", " : " ") + formatName(s.columns[i], brackets);
    return out;
}

// For "Select [d], a" reading starts at 7, "[d]" ends at 10, the ", " moves to 12, and "a" ends at
// 13, the size. A trailing ", " fails because an empty name follows.
std::optional<SelectSpec> ParseSelectList(std::string_view text) {
    if (text.empty()) return SelectSpec{};
    if (text == "Select *") return SelectSpec::everything();
    if (text.substr(0, 7) != "Select ") return std::nullopt;
    std::vector<std::string> cols;
    std::size_t pos = 7;
    while (true) {
        auto name = parseName(text, pos, false);
        if (!name) return std::nullopt;
        cols.push_back(std::move(*name));
        if (pos == text.size()) break;
        if (text.substr(pos, 2) != ", ") return std::nullopt;
        pos += 2;
    }
    return SelectSpec::of(std::move(cols));
}

std::string FormatSortOrder(const SortSpec& s, bool brackets) {
    if (s.empty()) return {};
    return formatName(s.column, brackets) + (s.descending ? " DESC" : " ASC");
}

std::optional<SortSpec> ParseSortOrder(std::string_view text) {
    if (text.empty()) return SortSpec{};
    bool desc;
    std::string_view head;
    // The size must exceed the suffix, so a name is left in front of it.
    if (text.size() > 5 && text.substr(text.size() - 5) == " DESC") {
        desc = true;
        head = text.substr(0, text.size() - 5);
    } else if (text.size() > 4 && text.substr(text.size() - 4) == " ASC") {
        desc = false;
        head = text.substr(0, text.size() - 4);
    } else {
        return std::nullopt;
    }
    std::size_t pos = 0;
    auto name = parseName(head, pos, true);
    // Rejects text after the closing bracket, as in "[f]x ASC", where pos stops at 3 of 4.
    if (!name || pos != head.size()) return std::nullopt;
    return SortSpec{std::move(*name), desc};
}

} // namespace dbm
