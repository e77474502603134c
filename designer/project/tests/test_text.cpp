/*
 * Pins down the text helpers by example: ini reading and writing, byte-wise fitting and cutting
 * under a code page, language file paths and line marks, and also the wait for a child program.
 * Most tests run a table of cases through one function and compare the exact result, NULs and
 * blanks included. The current code page is state shared between tests, so those that depend on it
 * hold a Pinned object while they run. Files are made in a temporary folder of each test.
 */
#include "designer/project/text.h"

#include "platform/core/codepage.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace designer;
using corvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Sets the code page for the life of the object, so it is put back however the scope is left.
// Objects of this type must not be nested: the inner one's end would not bring back the outer
// one's page.
struct Pinned {
    explicit Pinned(const std::string& cp) { platform::codepage::setCurrent(cp); }
    ~Pinned() { platform::codepage::setCurrent(""); }
};

std::string nuls(std::size_t n) { return std::string(n, '\0'); }

// Three double-byte characters of cp932 (katakana te, su, to), two bytes each.
const std::string kTe = "\x83\x65", kSu = "\x83\x58", kTo = "\x83\x67";

TEST(GetIniStr, LanguageFileRules) {
    TempDir tmp;
    const fs::path lng = tmp / "English.lng";
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the first read. Binary mode keeps the \r\n as written.
    std::ofstream(lng, std::ios::binary) << "[Quornwork]\r\nEmpty=\r\nLong=" << std::string(300, 'L')
                                         << "\r\nCaption=  \"  File\"  \r\n";
    EXPECT_EQ(GetIniStr(tmp / "missing.lng", "Quornwork", "Caption", "Default"), "Default");
    EXPECT_EQ(GetIniStr(lng, "Quornwork", "Empty", "Default"), "");
    // A value is cut at 254 bytes, so 300 letters lose 46.
    EXPECT_EQ(GetIniStr(lng, "Quornwork", "Long", ""), std::string(254, 'L'));
    // Section and key match in any case. The blanks outside the quotes and the quotes themselves
    // go, while the blanks inside stay.
    EXPECT_EQ(GetIniStr(lng, "QUORNWORK", "caption", ""), "  File");
    EXPECT_EQ(GetIniStr(lng, "Quornwork", "Missing", "The project has changed.vbCrLfSave?"),
              "The project has changed.vbCrLfSave?");
}

TEST(PutIniStr, WritesOneLineAndIgnoresFailures) {
    TempDir tmp;
    const fs::path ini = tmp / "Loomcraft.ini";
    // The CR and the LF each become one blank, which keeps the value on one line and explains the
    // two blanks read back.
    PutIniStr(ini, "Language Option", "Language", "two\r\nlines");
    EXPECT_EQ(GetIniStr(ini, "language option", "LANGUAGE", ""), "two  lines");
    PutIniStr(tmp / "no" / "folder.ini", "S", "k", "v");   // silently not written
    EXPECT_FALSE(fs::exists(tmp / "no"));
}

TEST(ByteLen, CountsBytesOfTheCodePage) {
    EXPECT_EQ(ByteLen("abc"), 3);
    EXPECT_EQ(ByteLen(""), 0);
    Pinned pin("cp932");
    EXPECT_EQ(ByteLen(kTe + kSu + "A"), 5);
}

TEST(FitFixStr, SingleByteExamples) {
    struct Case { const char* what; std::size_t n; std::string text; int width; std::string expected; };
    // Unlike fixstr::fit, a width above the field's size lengthens the result: 3 bytes at width 5
    // take ABCDE, then the fifth byte turns into the closing NUL.
    const Case cases[] = {
        {"tag in a 10-byte field", 10, "CrvS-1.12", 9, "CrvS-1.12" + nuls(1)},
        {"padded with blanks", 7, "AB", 5, "AB   " + nuls(2)},
        {"empty text", 7, "", 5, nuls(7)},
        {"width 0", 7, "AB", 0, nuls(7)},
        {"cut to the width", 7, "ABCDEFGH", 5, "ABCDE" + nuls(2)},
        {"width equals the field: last character gives way", 5, "ABCDEFGH", 5, "ABCD" + nuls(1)},
        {"width above the field: longer result", 3, "ABCDEFGH", 5, "ABCD" + nuls(1)},
        {"negative width counts as 0", 4, "AB", -3, nuls(4)},
        {"empty field, text", 0, "AB", 1, nuls(1)},
        {"empty field, no text", 0, "", 3, ""},
    };
    Pinned pin("cp1252");
    for (const auto& c : cases) {
        std::string field(c.n, 'x');
        FitFixStr(field, c.text, c.width);
        EXPECT_EQ(field, c.expected) << c.what;
    }
}

TEST(FitFixStr, NeverSplitsADoubleByteCharacter) {
    struct Case { const char* what; std::size_t n; std::string text; int width; std::string expected; };
    // The trail bytes 0x65, 0x58 and 0x67 are also ASCII letters, so a byte on its own does not
    // tell whether it is half of a character. In the case of 4 bytes at width 4, the closing NUL
    // falls on the second byte of kSu, so both its bytes become NUL.
    const Case cases[] = {
        // The third character is removed whole; t holds 4 bytes and is not padded.
        {"straddling the width", 7, kTe + kSu + kTo, 5, kTe + kSu + nuls(3)},
        {"fits exactly", 7, kTe + kSu, 4, kTe + kSu + nuls(3)},
        {"padded after double bytes", 8, kTe + "A", 5, kTe + "A  " + nuls(3)},
        {"mixed, cut before a double-byte character", 6, "AB" + kTe + kSu, 5, "AB" + kTe + nuls(2)},
        // The closing NUL would fall on the second byte of a character: the character goes whole.
        {"closing NUL on a double-byte character", 4, kTe + kSu, 4, kTe + nuls(2)},
        {"width above the field", 2, kTe + kSu + kTo, 4, kTe + nuls(2)},
        {"nothing fits", 3, kTe, 1, nuls(3)},
    };
    Pinned pin("cp932");
    for (const auto& c : cases) {
        std::string field(c.n, 'x');
        FitFixStr(field, c.text, c.width);
        EXPECT_EQ(field, c.expected) << c.what;
    }
}

TEST(CutToBytes, Examples) {
    struct Case { const char* cp; std::string text; int limit; std::string expected; };
    // The limit only shortens: five bytes at limit 10 stay five. From the first NUL on, each byte
    // within the cut becomes a blank, letters too. Texts with a NUL are built with an explicit
    // length, or they would end there.
    const Case cases[] = {
        {"cp1252", "ABCDEF", 4, "ABCD"},
        {"cp1252", std::string("AB\0CD", 5), 10, "AB   "},
        {"cp1252", std::string("AB\0CDEF", 7), 4, "AB  "},
        {"cp1252", "ABC", 3, "ABC"},
        {"cp1252", "ABC", 0, ""},
        {"cp1252", "ABC", -1, ""},
        {"cp1252", "", 5, ""},
        {"cp932", kTe + kSu + kTo, 5, kTe + kSu},
        {"cp932", "A" + kTe + kSu, 4, "A" + kTe},
        {"cp932", "A" + kTe, 1, "A"},
        {"cp932", kTe + kSu, 4, kTe + kSu},
        // In cp1252 the same bytes are single characters and are cut anywhere.
        {"cp1252", kTe + kSu + kTo, 5, kTe + kSu + "\x83"},
    };
    for (const auto& c : cases) {
        Pinned pin(c.cp);
        EXPECT_EQ(CutToBytes(c.text, c.limit), c.expected) << c.cp << " limit " << c.limit;
    }
}

TEST(ShellWait, ExitCodes) {
    struct Case { std::vector<std::string> argv; int code; };
    // A result of -1 stands for a program that cannot be started, an empty command and a child
    // ended by a signal; in the last case $$ is the shell's own process number.
    const Case cases[] = {
        {{"/bin/true"}, 0},
        {{"/bin/false"}, 1},
        {{"/bin/sh", "-c", "exit 7"}, 7},
        {{"/no/such/program"}, -1},
        {{}, -1},
        {{"/bin/sh", "-c", "kill -TERM $$"}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellWait(c.argv), c.code) << (c.argv.empty() ? "(empty)" : c.argv.back());
        int pumped = 0;
        // Runs the command a second time through the polling loop, which must give the same code
        // as the plain wait.
        EXPECT_EQ(ShellWait(c.argv, [&] { ++pumped; }), c.code);
    }
}

TEST(ShellWait, PumpsWhileWaitingAndSurvivesAThrowingPump) {
    TempDir tmp;
    // Handed over after the script text, so sh sees it as $0.
    const std::string flag = (tmp / "go").string();
    int pumped = 0;
    // The child ends once the pump has run a few times; a pump that never ran would hang here.
    int code = ShellWait({"/bin/sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; exit 4", flag}, [&] {
        if (++pumped == 3) std::ofstream(flag) << "";
        // Thrown on the second call, before the flag file exists: only a loop that carries on
        // reaches the third call, which creates it and lets the child end.
        if (pumped == 2) throw std::runtime_error("repaint failed");
    });
    EXPECT_EQ(code, 4);
    EXPECT_GE(pumped, 3);
}

TEST(LanguageFilePath, OnlyPlainFolderNames) {
    struct Case { std::string name; std::string used; };
    // Only the exact names "." and ".." are refused, so "..x" stays. A separator or a NUL anywhere
    // in the name leads to English.
    const Case cases[] = {
        {"English", "English"},   {"Japanese", "Japanese"}, {"Deutsch (CH)", "Deutsch (CH)"},
        {"", "English"},          {".", "English"},         {"..", "English"},
        {"../etc", "English"},    {"a/b", "English"},       {"..\\x", "English"},
        {"/abs", "English"},      {std::string("a\0b", 3), "English"}, {"..x", "..x"},
    };
    const fs::path dir = "/opt/corvane";
    for (const auto& c : cases) {
        EXPECT_EQ(SafeLanguageName(c.name), c.used);
        EXPECT_EQ(LanguageFilePath(dir, c.name), dir / "Language" / c.used / (c.used + ".lng"));
    }
}

TEST(ReplaceLineMarks, BothSpellings) {
    EXPECT_EQ(ReplaceLineMarks("The project has changed.vbCrLfDo you want to save the changes?"),
              "The project has changed.\r\nDo you want to save the changes?");
    EXPECT_EQ(ReplaceLineMarks("avbCrLfvbCrLfb"), "a\r\n\r\nb");
    EXPECT_EQ(ReplaceLineMarks("a VbCrLf b"), "a VbCrLf b");
    // The marker is matched exactly as given, and the blanks around it stay.
    EXPECT_EQ(ReplaceLineMarks("a VbCrLf b", "VbCrLf"), "a \r\n b");
    EXPECT_EQ(ReplaceLineMarks("vbcrlf"), "vbcrlf");
}

} // namespace
