// The page kit: language texts from the file's code page, composed captions, goto lists, stores
// that mark the project modified only on a real change, byte-width cuts, the digits-only keys and
// the way out of a page by Tab.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "designer/pages/kit.h"
#include "platform/core/codepage.h"
#include "platform/forms/test.h"
#include "tests/support/TempDir.h"

namespace designer {
namespace {

namespace cp = platform::codepage;

// Pins the code page for one test.
struct CodePage {
    // The pinned code page is process-wide state, so the destructor has to run before the next
    // case or test converts text. Keep the object in a named local: an unnamed temporary would
    // undo the pin at the end of its own statement.
    explicit CodePage(const char* name) { cp::setCurrent(name); }
    ~CodePage() { cp::setCurrent(""); }
};

class Kit : public ::testing::Test {
protected:
    // Must stay above `s`: members are initialised in declaration order, and `s` is a reference
    // taken from this object.
    ScopedState scoped;
    DesignerState& s = scoped.get();
    corvane::test::TempDir dir;

    // Makes `bytes` the whole language file, replacing what an earlier call wrote, and points the
    // state at it for LangText and GotoList. Binary mode keeps the bytes exactly as given, and the
    // temporary stream closes at the end of its statement, so the file is complete before it is
    // read.
    void Language(const std::string& bytes) {
        const auto lng = dir / "Test.lng";
        std::ofstream(lng, std::ios::binary) << bytes;
        s.LangFile = lng.string();
    }
};

TEST_F(Kit, LanguageTextsAreConvertedFromTheCodePage) {
    struct Case { const char* codePage; std::string fileBytes; std::string shown; };
    const Case cases[] = {
        {"cp1252", "Caf\xE9", "Caf\xC3\xA9"},                        // e acute
        {"cp932", "\x82\xa0\x82\xa2", "\xE3\x81\x82\xE3\x81\x84"},  // two double-byte characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // Lives for one round of the loop, so each case reads its file under its own code page.
        // The expected texts are UTF-8: the single byte E9 becomes the two bytes C3 A9.
        CodePage pinned(c.codePage);
        Language("[Form]\nFrame Action=" + c.fileBytes + "\n");
        EXPECT_EQ(LangText("Form", "Frame Action", "Action"), c.shown);
        EXPECT_EQ(LangText("form", "frame action", "Action"), c.shown) << "section and key ignore case";
        EXPECT_EQ(LangText("Form", "Frame Font", "Font"), "Font") << "missing key";
        EXPECT_EQ(LangText("Menu", "Frame Action", "Action"), "Action") << "missing section";
    }
    // Only the path changes here, to a file that was never written; the default text must come
    // back instead of an error.
    s.LangFile = (dir / "none.lng").string();
    EXPECT_EQ(LangText("Form", "Frame Action", "Action"), "Action") << "missing file";
}

// One blank joins text and number, and a number that is not negative brings a second blank in the
// place of its sign. So 1 gives "Form  1" with two blanks, while -2 puts its minus there and gives
// "X -2" with one. An empty text keeps both blanks.
TEST_F(Kit, NumbersAreJoinedWithTheirSignBlank) {
    struct Case { const char* text; int n; const char* joined; };
    for (const Case& c : {Case{"Form", 1, "Form  1"}, Case{"Tbl", 10, "Tbl  10"}, Case{"", 3, "  3"},
                          Case{"X", -2, "X -2"}})
        EXPECT_EQ(Numbered(c.text, c.n), c.joined);
}

TEST_F(Kit, GotoListsDifferOnlyByTheirFirstEntry) {
    std::vector<std::string> expected{"Main"};
    for (int n = 1; n <= 10; ++n) expected.push_back("Form  " + std::to_string(n));
    for (int n = 1; n <= 10; ++n) expected.push_back("Menu  " + std::to_string(n));
    EXPECT_EQ(GotoList("Form", "Default Form Main"), expected) << "no language file";

    Language("[Form]\nDefault Form Main=Haupt\nDefault Form Name=Maske\n"
             "[Menu]\nDefault Menu Main=Start\nDefault Menu Name=Menue\n");
    const std::vector<std::string> form = GotoList("Form", "Default Form Main");
    const std::vector<std::string> menu = GotoList("Menu", "Default Menu Main");
    // One main entry, ten forms and ten menus: index 0 is the main entry, 1 to 10 are the forms
    // and 11 to 20 the menus. The checks below take both ends of each group.
    ASSERT_EQ(form.size(), 21u);
    EXPECT_EQ(form[0], "Haupt");
    EXPECT_EQ(menu[0], "Start");
    EXPECT_EQ(form[1], "Maske  1");
    EXPECT_EQ(form[10], "Maske  10");
    EXPECT_EQ(form[11], "Menue  1");
    EXPECT_EQ(form[20], "Menue  10");
    // Compares from index 1 on; the form with four iterators also fails when the lengths differ.
    EXPECT_TRUE(std::equal(form.begin() + 1, form.end(), menu.begin() + 1, menu.end()));
}

TEST_F(Kit, ListsAreFilledAndShowAnEntryOrNone) {
    forms::test::ScriptedServices services;
    forms::UserControl uc;
    auto& list = uc.add<forms::ComboBox>("list");
    list.setStyle(forms::ComboBox::DropDownList);
    int clicks = 0;
    list.Click = [&] { ++clicks; };

    SetEntries(list, {"a", "b", "c"});
    EXPECT_EQ(list.items(), (std::vector<std::string>{"a", "b", "c"}));
    struct Case { int index, shown; };
    // With three entries 0 to 2 are valid. 3 is the first index past the end and 255 the largest a
    // byte field can hold; both must show no entry.
    for (const Case& c : {Case{2, 2}, Case{0, 0}, Case{3, -1}, Case{-1, -1}, Case{255, -1}}) {
        ShowEntry(list, c.index);
        EXPECT_EQ(list.ListIndex(), c.shown) << c.index;
    }

    ShowEntry(list, 1);
    // Reset after ShowEntry, so that the count checked below speaks for SetEntries alone.
    clicks = 0;
    SetEntries(list, {"x"});
    EXPECT_EQ(list.items(), std::vector<std::string>{"x"});
    EXPECT_EQ(list.ListIndex(), -1) << "refilling drops the selection";
    EXPECT_EQ(clicks, 0);
}

TEST_F(Kit, StoresMarkTheProjectModifiedOnlyOnARealChange) {
    std::uint8_t field = 3;
    EXPECT_FALSE(StoreByte(field, 3));
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_TRUE(StoreByte(field, 4));
    EXPECT_EQ(field, 4);
    EXPECT_EQ(s.PjtModified, 1);

    FixStr<6> text;
    text.set("abc");
    // The byte store above left the flag at 1, so it has to be cleared before a store that must
    // not set it.
    s.PjtModified = 0;
    EXPECT_FALSE(StoreText(text, "abc"));
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_TRUE(StoreText(text, "ab"));
    // The explicit length 6 keeps the NULs in the expected string; without it the literal would
    // end after "ab". The third byte shows that the old "c" is overwritten.
    EXPECT_EQ(std::string(text.raw()), std::string("ab\0\0\0\0", 6));
    EXPECT_EQ(s.PjtModified, 1);

    // A field that holds something after its text (a file written elsewhere) changes when the
    // same text is stored: the bytes after the text become NULs.
    std::memcpy(text.bytes, "ab\0zz\0", 6);
    s.PjtModified = 0;
    EXPECT_TRUE(StoreText(text, "ab"));
    EXPECT_EQ(std::string(text.raw()), std::string("ab\0\0\0\0", 6));
    EXPECT_EQ(s.PjtModified, 1);
}

TEST_F(Kit, CutsKeepDoubleByteCharactersWhole) {
    CodePage pinned("cp932");
    // "\x82\xa0" is one double-byte character.
    struct Case { std::string text; int limit; std::string front; };
    // The limit counts bytes. In "abc" plus one double-byte character that character fills bytes 4
    // and 5, so limit 4 would split it and gives "abc", while limit 5 keeps it. A limit of zero or
    // less gives an empty text.
    const Case cases[] = {
        {"abcdef", 4, "abcd"},
        {"abc\x82\xa0", 4, "abc"},
        {"abc\x82\xa0", 5, "abc\x82\xa0"},
        {"\x82\xa0\x82\xa0", 3, "\x82\xa0"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {"abc", 10, "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(FrontBytes(c.text, c.limit), c.front) << c.text << " " << c.limit;

    // Unlike the cuts above, these texts are UTF-8 although cp932 is pinned: the last character
    // goes as a whole, two bytes in the second case and three in the third.
    struct Drop { std::string text, left; };
    for (const Drop& d : {Drop{"abc", "ab"}, Drop{"a\xC3\xA9", "a"}, Drop{"\xE3\x81\x82\xE3\x81\x84", "\xE3\x81\x82"},
                          Drop{"x", ""}, Drop{"", ""}})
        EXPECT_EQ(DropLastChar(d.text), d.left) << d.text;
}

TEST_F(Kit, NumberBoxesTakeDigitsAndEditingKeysOnly) {
    struct Case { int key; bool kept, keptWithEsc; };
    // 8 is Backspace; 3, 22 and 24 are Ctrl+C, Ctrl+V and Ctrl+X; 27 is Esc. '/' and ':' are the
    // characters just before '0' and just after '9', so they catch a range that is off by one.
    const Case cases[] = {
        {'0', true, true}, {'9', true, true}, {8, true, true},   {3, true, true},    {22, true, true},
        {24, true, true},  {27, false, true}, {'a', false, false}, {'-', false, false}, {' ', false, false},
        {13, false, false}, {'/', false, false}, {':', false, false},
    };
    for (const Case& c : cases) {
        int k = c.key;
        DigitsOnlyKeyPress(k);
        EXPECT_EQ(k, c.kept ? c.key : 0) << c.key;
        // The first call may have set the key to 0, which is how a key is dropped, so the second
        // call needs it afresh.
        k = c.key;
        DigitsOnlyKeyPress(k, true);
        EXPECT_EQ(k, c.keptWithEsc ? c.key : 0) << c.key << " with Esc";
    }
}

TEST_F(Kit, EditableCellsAreBlackTheOthersGrey) {
    EXPECT_EQ(CellColour(true), forms::RGB(0, 0, 0));
    EXPECT_EQ(CellColour(false), forms::RGB(128, 128, 128));
}

// A window with the project tree, a page of two controls whose last one hands Tab on, and a box
// that Tab would reach next.
struct TreeAndPage : forms::Form {
    forms::TreeView& tree = add<forms::TreeView>("tree", {0, 0, 1000, 1000});
    forms::UserControl& page = add<forms::UserControl>("page", {1100, 0, 2000, 1000});
    forms::TextBox& first = page.add<forms::TextBox>("first", {0, 0, 500, 300});
    forms::TextBox& last = page.add<forms::TextBox>("last", {0, 400, 500, 300});
    forms::TextBox& next = add<forms::TextBox>("next", {0, 1100, 500, 300});
    // LostFocus runs for a click elsewhere as well as for Tab, so the called function has to tell
    // the two apart; the test below checks both.
    TreeAndPage() { last.LostFocus = [] { TabToProjectTree(); }; }
};

TEST_F(Kit, TabFromThePagesLastControlGoesToTheProjectTree) {
    forms::test::ScriptedServices services;
    TreeAndPage win;
    s.PjtTree = &win.tree;
    win.Show();

    struct Case { const char* how; bool shift; };
    for (const Case& c : {Case{"Tab", false}, Case{"Shift+Tab", true}}) {
        // Each round ends with the focus on the tree, so it is put back on the last box first.
        forms::test::focus(win.last);
        forms::test::tab(win, c.shift);
        EXPECT_EQ(win.ActiveControl(), &win.tree) << c.how;
    }
    forms::test::focus(win.last);
    forms::test::click(win.first);
    EXPECT_EQ(win.ActiveControl(), &win.first) << "a click goes where it points";

    // The tree is reached through this pointer alone, so clearing it takes away the target while
    // the window still has its tree control.
    s.PjtTree = nullptr;
    forms::test::focus(win.last);
    forms::test::tab(win);
    EXPECT_EQ(win.ActiveControl(), &win.next) << "no tree: the focus moves on as usual";
}

} // namespace
} // namespace designer
