/*
 * Tests cutting a delimited line into fields, checking a value against its field type, splitting a
 * caption from its access letter, and the open and save dialog wrappers. The field walk tests use
 * a bare walker and set the code page themselves where it matters. The type check and dialog tests
 * run on the Checks fixture, which loads numbered texts, so text 199 reads "T199" and a prompt
 * shows which texts it was built from. Scripted services record the message boxes and file dialogs
 * for the tests to inspect.
 */
#include "dbmanager/core/fileio.h"

#include "DbmFixture.h"

namespace dbm {
namespace {

// Calls next() a fixed number of times, even past the end of the line, so that a case can pin what
// an exhausted walk returns.
std::vector<std::string> walk(std::string_view data, int calls, std::size_t* startAfter = nullptr) {
    FieldWalk w(data, ',');
    std::vector<std::string> out;
    for (int i = 0; i < calls; ++i) out.push_back(w.next());
    if (startAfter) *startAfter = w.start;
    return out;
}

TEST(InStrDelimiter, WalksALineAsTheCallersExpect) {
    using V = std::vector<std::string>;
    std::size_t start = 0;
    // Start counts from 1. The last field "c" begins at 5, and with no delimiter after it start
    // stays there, so a fourth call gives "c" again.
    EXPECT_EQ(walk("a,b,c", 4, &start), (V{"a", "b", "c", "c"}));
    EXPECT_EQ(start, 5u);
    // A trailing delimiter leaves an empty last field, which then repeats.
    EXPECT_EQ(walk("a,,b,", 6), (V{"a", "", "b", "", "", ""}));
    EXPECT_EQ(walk(",x", 1, &start), (V{""}));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(walk("", 2, &start), (V{"", ""}));
    EXPECT_EQ(start, 1u);
}

TEST(InStrDelimiter, FieldsLongerThanSixteenBitsAreFine) {
    // One field passes 32767 and the line of 80001 bytes passes 65535, so neither a signed nor an
    // unsigned 16-bit position could hold it.
    const std::string big(40000, 'x');
    EXPECT_EQ(walk(big + "," + big, 3), (std::vector<std::string>{big, big, big}));
    FieldWalk w(std::string(33000, 'y') + ",z", ',');
    EXPECT_EQ(w.next().size(), 33000u);
    // The 1-based place of the comma after 33000 characters.
    EXPECT_EQ(w.position, 33001u);
    EXPECT_EQ(w.next(), "z");
}

TEST(InStrDelimiter, ComparesByExactCode) {
    // The literal is in two pieces because "\xe9b" would be read as one longer hex escape.
    FieldWalk w(std::string("a\xe9" "b\xe9"), 0xe9);
    EXPECT_EQ(w.next(), "a");
    EXPECT_EQ(w.next(), "b");
}

TEST(InStrDelimiter, NeverCutsADoubleByteCharacter) {
    // 表 is 95 5C and ポ 83 7C: their second bytes are no delimiter in cp932, and are in cp1252.
    struct Case {
        const char* cp;
        unsigned char delimiter;
        std::vector<std::string> expected;
    } cases[] = {
        {"cp932", '\\', {"\x95\x5C", "\x83\x7C", "5"}},
        {"cp1252", '\\', {"\x95", "", "\x83\x7C"}},
        {"cp932", '|', {"\x95\x5C\\\x83\x7C", "5", "5"}},
        {"cp1252", '|', {"\x95\\\\\x83", "", "5"}},
    };
    for (const auto& c : cases) {
        platform::codepage::setCurrent(c.cp);
        // With the backslash the bytes are 95 5C 5C 83 7C 5C 35. In cp932 the first 5C belongs to
        // the character begun by 95, so the first cut is at the second 5C; in cp1252 both cut and
        // leave an empty field between them.
        FieldWalk w(c.delimiter == '\\' ? "\x95\x5C\\\x83\x7C\\5" : "\x95\x5C\\\x83\x7C|5", c.delimiter);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(w.next());
        EXPECT_EQ(got, c.expected) << c.cp << " " << c.delimiter;
    }
    platform::codepage::setCurrent("");
}

class Checks : public test::DbmTest {
protected:
    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
    }
};

// Type 1 takes digits, type 2 also dots, type 3 unaccented letters and type 4 a single character
// such as Y or 0. Type 0 refuses a carriage return and a zero byte; that case gives its length
// because a plain literal would end at the zero.
TEST_F(Checks, CheckFieldDataPropertyByType) {
    struct Case {
        int type;
        std::string value;
        bool ok;
    } cases[] = {
        {1, "-5", false}, {1, "1.5", false}, {1, " 1", false}, {1, "0123", true},
        {2, "1.2.3", true}, {2, ".", true}, {2, "1,2", false},
        {3, "Abc", true}, {3, "\xe9t\xe9", false}, {3, "ab1", false},
        {4, "Y", true}, {4, "0", true}, {4, "Yes", false}, {4, "true", false},
        {0, "any text", true}, {0, "a\rb", false}, {0, std::string("a\0b", 3), false},
        {7, "whatever", true},
    };
    for (const auto& c : cases) {
        ui->messages.clear();
        EXPECT_EQ(CheckFieldDataProperty("Title", c.type, "Name", c.value), c.ok) << c.type << " " << c.value;
        EXPECT_EQ(ui->messages.size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            // A refusal for type 2 reads "NameT199T214": the field name, the common label, then
            // text 212 + 2.
            EXPECT_EQ(ui->messages[0].request.prompt, "NameT199T" + std::to_string(212 + c.type));
            EXPECT_EQ(ui->messages[0].request.title, "Title");
            EXPECT_EQ(ui->messages[0].request.icon, forms::mb::Exclamation);
        }
    }
    // An empty value is refused for all these types, even free text, and the prompt then ends
    // without a type text.
    for (int type : {0, 1, 2, 3, 4, 7}) {
        ui->messages.clear();
        EXPECT_FALSE(CheckFieldDataProperty("Title", type, "Name", ""));
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].request.prompt, "NameT199");
    }
}

// "T1942" is text 194 followed by the current table number 2, and that match swaps label 199 for
// 198. With table 2 current, "T1943" does not match and keeps the usual label.
TEST_F(Checks, TheImportTitleUsesItsOwnLabel) {
    G().CurrentTable = 2;
    EXPECT_FALSE(CheckFieldDataProperty("T1942", 1, "Qty", "x"));
    EXPECT_EQ(ui->messages.at(0).request.prompt, "QtyT198T213");
    EXPECT_FALSE(CheckFieldDataProperty("T1943", 1, "Qty", "x"));
    EXPECT_EQ(ui->messages.at(1).request.prompt, "QtyT199T213");
}

// An ampersand marks a letter only when a letter follows it. In "R&&D" the first one stays as text
// and the second marks D; before a digit or at the end it is left alone.
TEST(GetAccelerator, FindsTheFirstMarkedLetter) {
    struct Case {
        const char* in;
        AcceleratedCaption out;
    } cases[] = {
        {"Save &As", {"Save As", "A"}}, {"a&b", {"ab", "b"}}, {"R&&D", {"R&D", "D"}},
        {"&1 Open", {"&1 Open", ""}},   {"Open&", {"Open&", ""}}, {"plain", {"plain", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(GetAccelerator(c.in), c.out) << c.in;
}

TEST_F(Checks, FileDialogs) {
    // The string goes in as the filter and comes back as the full path, while the return value is
    // the bare name. With no scripted answer the dialog counts as cancelled and the string is
    // untouched.
    std::string s = "Text Files(.TXT)|*.TXT";
    EXPECT_EQ(OpenDialog("Pick", s), "");
    EXPECT_EQ(s, "Text Files(.TXT)|*.TXT");
    ASSERT_EQ(ui->fileDialogs.size(), 1u);
    EXPECT_EQ(ui->fileDialogs[0].initDir, userDir.str());
    EXPECT_EQ(ui->fileDialogs[0].flags, 4096);
    EXPECT_FALSE(ui->fileDialogs[0].save);

    ui->answerFile("/data/in/items.txt");
    EXPECT_EQ(OpenDialog("Pick", s), "items.txt");
    EXPECT_EQ(s, "/data/in/items.txt");

    // Saving has the two results the other way round: the path is returned and the name lands in
    // the string.
    std::string f = "Text (.TXT)|*.TXT";
    EXPECT_EQ(SaveAsDialog("Save", f), "");
    ui->answerFile("/out/t.txt");
    EXPECT_EQ(SaveAsDialog("Save", f), "/out/t.txt");
    EXPECT_EQ(f, "t.txt");
    EXPECT_EQ(ui->fileDialogs.back().flags, 2);
    EXPECT_TRUE(ui->fileDialogs.back().save);
}

} // namespace
} // namespace dbm
