#pragma once
// Resource.mst: 500 lines, one UI text a line, taken between the first two double quotes; a quote
// inside a text is written twice ("").
#include <array>
#include <string>
#include <string_view>

namespace dbm {

// The text of one line: from just after the first double quote up to the next double quote that
// is not doubled, each "" giving one quote. Without a closing quote: from just after the first
// quote (the line's start when it has none), |0 - start| characters (fewer where the line ends).
std::string ResourceLineText(std::string_view line);

struct ResourceTexts {
    std::array<std::string, 501> texts; // 1-500, bytes as in the file
    int linesRead = 0;                  // 500 when complete
    bool complete() const { return linesRead == 500; }
};

// Reads the first 500 lines of the file's bytes; lines after 500 are ignored.
ResourceTexts ReadResourceTexts(std::string_view bytes);

} // namespace dbm
