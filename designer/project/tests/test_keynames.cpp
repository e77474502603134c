/*
 * Checks the names given to the character codes 0 to 255, as a 16 by 16 grid, through CodeName and
 * back through CodeOfName. The expected names are built here by separate rules and compared with
 * both forward ways. The way back works only while no two codes share a name, which the last test
 * checks too.
 */
#include "designer/project/keynames.h"

#include <gtest/gtest.h>

#include <set>

using namespace designer;

namespace {

std::string expectedName(int code) {
    static const char* low[] = {"",     "Ins",  "Del",  "Home", "End",  "Up",  "Down", "Left",
                                "BS",   "HT",   "LF",   "Right", "PgUp", "Enter", "PgDn", "F1"};
    if (code < 16) return low[code];
    // F1 is code 15 in the list above; the others follow from code 16, where 16 - 14 gives F2.
    if (code <= 26) return "F" + std::to_string(code - 14);
    switch (code) {
    case 27: return "ESC";
    case 28: return "Exec";
    case 29: case 30: case 31: return "";
    case 32: return "SP";
    // The single backslash is the name of code 34, so code 92 needs the doubled one to stay
    // distinct.
    case 34: return "\\";
    case 92: return "\\\\";
    case 127: return "DEL";
    }
    if (code < 127) return std::string(1, static_cast<char>(code));
    return std::to_string(code);
}

TEST(CodeNameTable, EveryCodeHasItsName) {
    CodeNameGrid t;
    // Old text in the grid shows that codes without a name are set to empty, not skipped.
    for (auto& row : t) row.fill("stale");
    FillCodeNameTable(t);
    for (int code = 0; code < 256; ++code) {
        // The low four bits choose the row and the high four the column: 65 is row 1, column 4.
        EXPECT_EQ(t[code % 16][code / 16], expectedName(code)) << code;
        EXPECT_EQ(CodeName(code), expectedName(code)) << code;
    }
}

TEST(CodeNameTable, ElementsByRowAndColumn) {
    struct Case { int r, c; const char* name; };
    const Case cases[] = {
        {0, 2, "SP"},      {13, 0, "Enter"}, {2, 2, "\\"},   {12, 5, "\\\\"}, {15, 7, "DEL"},
        {15, 15, "255"},   {13, 1, ""},      {14, 1, ""},    {15, 1, ""},     {0, 0, ""},
        {0, 1, "F2"},      {10, 1, "F12"},   {11, 1, "ESC"}, {12, 1, "Exec"}, {15, 0, "F1"},
        {1, 2, "!"},       {1, 4, "A"},      {14, 7, "~"},   {0, 8, "128"},   {11, 0, "Right"},
    };
    CodeNameGrid t;
    FillCodeNameTable(t);
    for (const auto& c : cases) EXPECT_EQ(t[c.r][c.c], c.name) << c.r << "," << c.c;
}

TEST(CodeNameTable, NamesLeadBackToTheirCode) {
    std::set<std::string> seen;
    for (int code = 0; code < 256; ++code) {
        const std::string name = CodeName(code);
        if (name.empty()) continue;
        EXPECT_TRUE(seen.insert(name).second) << "duplicate name " << name;
        EXPECT_EQ(CodeOfName(name), code) << name;
    }
    // Codes 0, 29, 30 and 31 have no name, which leaves 256 - 4 = 252.
    EXPECT_EQ(seen.size(), 252u);
    EXPECT_EQ(CodeOfName(""), -1);
    EXPECT_EQ(CodeOfName("\""), -1);
    EXPECT_EQ(CodeOfName("F13"), -1);
    EXPECT_EQ(CodeName(-1), "");
    EXPECT_EQ(CodeName(256), "");
}

} // namespace
