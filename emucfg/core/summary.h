#pragma once
// The settings summary: a read-only tree of lines over the whole settings record, built headless;
// the main window only shows it. Texts are bytes of the record's code page.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emucfg/core/state.h"

namespace emucfg {

struct SummaryNode {
    std::string text;
    int depth = 0;                       // 0 for the six top nodes, then 1, 2, 3
    std::vector<SummaryNode> children;
};

// Empty when no model is chosen; else "Information", "System", the barcode node, "Wireless LAN",
// "Emulation", "Screen".
std::vector<SummaryNode> BuildSettingsSummary(const ConfiguratorState& s);

// The names of the first `count` codes, each followed by a blank: mode 0 character names up to a
// zero code, mode 1 two upper-case hexadecimal digits each.
std::string FormatKeyCodes(std::span<const std::uint8_t> codes, int mode, int count);

// The tree as text: one line per node, indented by two blanks per depth (golden files, logs).
std::string SummaryText(const std::vector<SummaryNode>& nodes);

// Terminal screen sizes of the screen pages: width and line count of choice `index` (0-4) for a font
// size (0 small, 1 large), and its text.
struct TerminalScreenSize {
    int width;
    int lines;
    std::string_view text;
};
inline constexpr int kTerminalScreenSizes = 5;
const TerminalScreenSize& TerminalScreenSizeAt(int fontSize, int index);

} // namespace emucfg
