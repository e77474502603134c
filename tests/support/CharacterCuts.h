#pragma once
// Code-page text cut at a delimiter by characters: each case's text, the delimiter and the fields
// between the delimiters that stand as characters of their own. The field cutter
// (platform::codepage::findChar) is checked against every case; the terminal request framer, which
// cuts at CR by the same rule, is fed every case's fields joined by CR, at every split, and the
// cases whose delimiter is CR.
#include <iterator>
#include <string>
#include <vector>

namespace corvane::test {

struct CharacterCut {
    const char* cp;
    std::string text;
    char delimiter;
    std::vector<std::string> fields;
};

// 表 95 5C, ソ 83 5C, 能 94 5C, ポ 83 7C: second bytes that are also "\" and "|".
inline std::vector<CharacterCut> characterCuts() {
    const std::string HYO = "\x95\x5C", SO = "\x83\x5C", NO = "\x94\x5C", PO = "\x83\x7C";
    std::vector<CharacterCut> cases;
    // Each delimiter a template offers, and "|", between characters whose second byte is 5C or 7C.
    for (char d : {',', ':', ';', '/', '\\', '|'})
        cases.push_back({"cp932", HYO + d + SO + d + NO + d + PO, d, {HYO, SO, NO, PO}});
    const CharacterCut more[] = {
        {"cp932", HYO + "\\5", '\\', {HYO, "5"}},
        {"cp932", SO + NO + "\\6", '\\', {SO + NO, "6"}},
        {"cp932", PO + "|7", '|', {PO, "7"}},
        {"cp932", "\\" + HYO + "\\", '\\', {"", HYO, ""}},
        {"cp932", HYO + PO, '\\', {HYO + PO}},
        {"cp932", HYO + PO, '|', {HYO + PO}},
        // A lead byte at the end stands alone; so does one before a byte that follows no lead.
        {"cp932", "a\\\x95", '\\', {"a", "\x95"}},
        {"cp932", "\x95", '\\', {"\x95"}},
        {"cp932", "\x83/x", '/', {"\x83", "x"}},
        {"cp932", "\x83\x7F|x", '|', {"\x83\x7F", "x"}},
        {"cp932", "Z\x93,5", ',', {"Z\x93", "5"}},
        // No code page has CR as a second byte: a lead byte before it stands alone, however many
        // pairs come before.
        {"cp932", "I42\x93\xFA\x96\x7B\x8C\rI42NEXT", '\r', {"I42\x93\xFA\x96\x7B\x8C", "I42NEXT"}},
        {"cp932", "Q11X\x8C\rQ11X1", '\r', {"Q11X\x8C", "Q11X1"}},
        {"cp932", "\x81\x81\x81\r\x81\r", '\r', {"\x81\x81\x81", "\x81", ""}},
        {"cp932", "\x82\xA0\r\xA1\r\xDF\r", '\r', {"\x82\xA0", "\xA1", "\xDF", ""}},
        {"cp936", "\x81\r\x81\x5C\r", '\r', {"\x81", "\x81\x5C", ""}},
        {"cp949", "\xB0\rx", '\r', {"\xB0", "x"}},
        {"cp950", "\xA4\r\xA4\x5C", '\r', {"\xA4", "\xA4\x5C"}},
        // Half-width katakana (A1-DF) are single bytes: the delimiter after them counts.
        {"cp932", "\xB1\\\xDF\\\xA1", '\\', {"\xB1", "\xDF", "\xA1"}},
        {"cp932", "\xB1|\xDF", '|', {"\xB1", "\xDF"}},
        // A delimiter that is itself a lead byte matches only where it stands alone.
        {"cp932", "\x95\x5C\x95,\x95", '\x95', {"\x95\x5C", ",", ""}},
        // Each double-byte code page by its own second bytes: 5C follows a lead in cp936 and
        // cp950, not in cp949.
        {"cp936", "\x81\x5C\\x", '\\', {"\x81\x5C", "x"}},
        {"cp950", "\xA4\x5C\\x", '\\', {"\xA4\x5C", "x"}},
        {"cp949", "\xB0\\x", '\\', {"\xB0", "x"}},
        // A single-byte code page keeps every byte.
        {"cp1252", HYO + "\\5", '\\', {"\x95", "", "5"}},
        {"cp1252", PO + "|7", '|', {"\x83", "", "7"}},
        {"cp1253", HYO + "\\5", '\\', {"\x95", "", "5"}},
        {"cp1252", "\x82\r\x82\r", '\r', {"\x82", "\x82", ""}},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    return cases;
}

} // namespace corvane::test
