#include "dbmanager/core/texts.h"

#include "DbmFixture.h"
#include "dbmanager/core/lines.h"
#include "platform/core/codepage.h"

#include <filesystem>

namespace dbm {
namespace {

TEST(ResourceLineText, TakesTheTextBetweenTheFirstTwoQuotes) {
    struct Case {
        const char* line;
        const char* text;
    } cases[] = {
        {"12 \"Open file\" comment", "Open file"},
        {"12 \"Open \"file\" x\"", "Open "},
        {"\"\"", ""},
        {"12 \"\"", ""},
        {"no quote at all", "n"},       // start 1, no end: |0 - 1| = one character
        {"", ""},
        {"ab\"cdef", "cdef"},            // one quote: |0 - 4| = 4 characters, fewer left
        {"ab\"c", "c"},
        {"\"x", "x"},
        {"7 \"a b\tc\" \"second\"", "a b\tc"},
        // A quote inside a text is written twice.
        {"181 \"cannot hold \"\" | > <\"", "cannot hold \" | > <"},
        {"1 \"\"\"\"", "\""},
        {"1 \"say \"\"hi\"\"\" comment \"x\"", "say \"hi\""},
        {"1 \"\" \"\"", ""},
        {"1 \"open \"\"end", "open "},            // never closed: the counted rule
    };
    for (const auto& c : cases) EXPECT_EQ(ResourceLineText(c.line), c.text) << c.line;
}

TEST(ReadResourceTexts, ReadsFiveHundredLinesAndNoMore) {
    auto six = ReadResourceTexts(test::numberedResource(600));
    EXPECT_TRUE(six.complete());
    EXPECT_EQ(six.texts[1], "T1");
    EXPECT_EQ(six.texts[500], "T500");

    auto short499 = ReadResourceTexts(test::numberedResource(499));
    EXPECT_FALSE(short499.complete());
    EXPECT_EQ(short499.linesRead, 499);

    // Lines end at CR LF, a lone LF or a lone CR; an empty line is a line.
    auto mixed = ReadResourceTexts("1 \"a\"\n2 \"b\"\r3 \"c\"\r\n\r\n5 \"e\"");
    EXPECT_EQ(mixed.linesRead, 5);
    EXPECT_EQ(mixed.texts[3], "c");
    EXPECT_EQ(mixed.texts[4], "");
    EXPECT_EQ(mixed.texts[5], "e");
}

class ShippedResource : public test::DbmTest {};

TEST_F(ShippedResource, HasFiveHundredLinesAndLoads) {
    const std::filesystem::path shipped = std::filesystem::path(DBM_SOURCE_DIR) / "core" / "Resource.mst";
    auto bytes = ReadWholeFile(shipped);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(SplitLines(*bytes).size(), 500u);
    startWithTexts(*bytes);
    EXPECT_EQ(UiText(1), "Date");
    EXPECT_EQ(UiText(2), "Time");
    for (int k : {65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 128, 129, 130, 131, 194, 198, 200, 201, 212, 213, 214,
                  215, 216, 218, 219, 438, 439, 440, 496, 497, 498})
        EXPECT_FALSE(UiText(k).empty()) << k;
    EXPECT_EQ(G().FormNames[3], UiText(35) + "3");
    // A toolbar button says what the menu entry of the same command says.
    auto plain = [](std::string s) {
        std::erase(s, '&');
        return s;
    };
    for (auto [button, menu] : {std::pair{105, 95}, {106, 96}, {108, 87}, {109, 88}, {110, 89}, {122, 93}})
        EXPECT_EQ(UiText(button), plain(UiText(menu))) << button;
    // A text with a quote in it reads whole, whatever the code page.
    for (const char* cp : {"cp1252", "cp932"}) {
        platform::codepage::setCurrent(cp);
        startWithTexts(*bytes);
        EXPECT_EQ(UiText(181), "A file name cannot hold \" | > < ? * : / or \\.") << cp;
    }
    // Every line is a number and one quoted text: nothing of it is cut or left behind.
    const auto lines = SplitLines(*bytes);
    for (int k = 1; k <= 500; ++k) {
        const std::string& line = lines[static_cast<std::size_t>(k - 1)];
        const std::string quoted = line.substr(line.find('"'));
        std::string rewritten = "\"";
        for (char ch : UiText(k)) rewritten += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        EXPECT_EQ(quoted, rewritten + "\"") << k;
    }
    // Every dialog's OK and Cancel say the same.
    for (int ok : {160, 381, 427, 431, 444, 457, 462}) EXPECT_EQ(UiText(ok), UiText(79)) << ok;
    for (int cancel : {458, 463}) EXPECT_EQ(UiText(cancel), UiText(161)) << cancel;
}

} // namespace
} // namespace dbm
