/*
 * Cuts the UI text out of each line of the resource bytes and gathers up to 500 of them.
 * ReadResourceTexts takes lines from a LineReader and passes each one to ResourceLineText.
 */
#include "dbmanager/core/texts.h"

#include "dbmanager/core/lines.h"

#include <cstdlib>

namespace dbm {

std::string ResourceLineText(std::string_view line) {
    std::size_t q = line.find('"');
    if (q != std::string_view::npos) {
        // A quote inside a text is written twice; the first quote standing alone ends the text.
        std::string text;
        for (std::size_t i = q + 1; i < line.size(); ++i) {
            if (line[i] != '"') {
                text += line[i];
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                text += '"';
                ++i;
            } else {
                return text;
            }
        }
    }
    // No closing quote: 1-based positions as the rule is stated.
    long s = q == std::string_view::npos ? 1 : static_cast<long>(q) + 2;
    // Stays 0 when no further quote follows. For 1 "open ""end the start is 4 and the next quote
    // is at 9, so 5 characters are taken: "open ".
    long e = 0;
    if (static_cast<std::size_t>(s - 1) <= line.size()) {
        std::size_t q2 = line.find('"', static_cast<std::size_t>(s - 1));
        if (q2 != std::string_view::npos) e = static_cast<long>(q2) + 1;
    }
    std::size_t count = static_cast<std::size_t>(std::labs(e - s));
    std::size_t from = static_cast<std::size_t>(s - 1);
    if (from >= line.size()) return {};
    return std::string(line.substr(from, count));
}

ResourceTexts ReadResourceTexts(std::string_view bytes) {
    ResourceTexts out;
    LineReader r(bytes);
    for (int k = 1; k <= 500; ++k) {
        auto line = r.next();
        // A short file leaves the remaining texts empty and linesRead at the last line read.
        if (!line) break;
        out.texts[static_cast<std::size_t>(k)] = ResourceLineText(*line);
        out.linesRead = k;
    }
    return out;
}

} // namespace dbm
