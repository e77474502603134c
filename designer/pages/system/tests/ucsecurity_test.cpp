// The security page driven as a user drives it: the password box, the item-1 cascade, the Tab
// hand-over to the tree, and what binding shows and never stores.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "designer/pages/system/ucsecurity.h"
#include "designer/pages/tests/page_fixture.h"

namespace designer {
namespace {

namespace ft = forms::test;
using pagetest::CaptionOf;
using pagetest::KeyedText;

// Offsets in these tests are file offsets, and subtracting this base turns them into an index into
// the block in memory.
constexpr int kStartupOffset = 18574; // file offset of the SXStartupBlock

class SecurityPage : public pagetest::PageFixture<ucSecurity, PageId::ucSecurity> {
protected:
    // The record byte at ".crv" offset `offset` (inside the SXStartupBlock).
    std::uint8_t Byte(int offset) {
        // Reading the raw bytes checks where a value lies in the file, independently of the member
        // names. The offset isn't checked, so it must fall inside the block.
        return reinterpret_cast<const std::uint8_t*>(&s.SX.Startup)[offset - kStartupOffset];
    }
    // Both ends are included: 18608 to 18619 gives 12 bytes.
    std::vector<std::uint8_t> Bytes(int from, int to) {
        std::vector<std::uint8_t> v;
        for (int o = from; o <= to; ++o) v.push_back(Byte(o));
        return v;
    }
    std::vector<std::uint8_t> Flags() { return Bytes(18608, 18619); }
    // The flags of items 13 to 15 lie apart from the first twelve, so an item number can't be
    // turned into an offset by one addition.
    std::vector<std::uint8_t> ExtraFlags() { return Bytes(18714, 18716); }
    std::vector<std::uint8_t> Password() { return Bytes(18620, 18631); }
    // Builds the expected field: the text, then zeros up to the width. The text must not be longer
    // than the width, because the copy has no check of its own.
    static std::vector<std::uint8_t> Ansi(const char* text, std::size_t width) {
        std::vector<std::uint8_t> v(width, 0);
        std::memcpy(v.data(), text, std::strlen(text));
        return v;
    }
    // Entering the box selects its whole text, so the first key typed replaces an existing
    // password instead of extending it.
    void TypePassword(const char* text) {
        ft::focus(page->txtpwd);
        ft::type(Win(), text);
    }
    // Bytes 18717-18723 belong to no page: marked before, checked after.
    void MarkUntouched() {
        for (int o = 18717; o <= 18723; ++o)
            reinterpret_cast<std::uint8_t*>(&s.SX.Startup)[o - kStartupOffset] = std::uint8_t(0xA0 + o - 18717);
    }
    void ExpectUntouched() {
        for (int o = 18717; o <= 18723; ++o) EXPECT_EQ(Byte(o), 0xA0 + o - 18717) << "offset " << o;
    }
    // All fifteen boxes are read, the hidden ones too, since the cascade also sets those.
    std::vector<int> Ticked() {
        std::vector<int> v;
        for (int i = 0; i < ucSecurity::kItems; ++i) v.push_back(page->chkSec(i).Value());
        return v;
    }
    std::vector<bool> Enabled() {
        std::vector<bool> v;
        for (int i = 0; i < ucSecurity::kItems; ++i) v.push_back(page->chkSec(i).Enabled());
        return v;
    }
};

const char* const kTypes[] = {kTypeS, kTypeR};

// Without a password the boxes are disabled. The last three exist but are hidden, and they still
// take part in the cascade and in binding.
TEST_F(SecurityPage, NewProjectShowsAnEmptyPasswordAndDisabledBoxes) {
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        usedEvents.clear();
        Open(type);
        EXPECT_EQ(page->txtpwd.Text(), "");
        EXPECT_EQ(page->txtpwd.PasswordChar(), "*");
        EXPECT_EQ(Ticked(), std::vector<int>(15, 0));
        EXPECT_EQ(Enabled(), std::vector<bool>(15, false));
        for (int i = 0; i < 15; ++i) EXPECT_EQ(page->chkSec(i).Visible(), i < 12) << i;
        EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kFalse});
        EXPECT_EQ(s.PjtModified, 0);
        EXPECT_EQ(page->activeControlName(), "");
    }
}

// The password is stored on each change of the text, not on leaving the box, and the first
// character is enough to enable all the boxes.
TEST_F(SecurityPage, TypingThePasswordStoresEveryChange) {
    Open(kTypeS);
    MarkUntouched();
    usedEvents.clear();
    TypePassword("a");
    EXPECT_EQ(Password(), Ansi("a", 12));
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kTrue});
    EXPECT_EQ(Enabled(), std::vector<bool>(15, true));

    // Blank, hyphen and Enter are dropped; Backspace works.
    ft::type(Win(), " -\r7");
    EXPECT_EQ(page->txtpwd.Text(), "a7");
    ft::type(Win(), "\b");
    EXPECT_EQ(page->txtpwd.Text(), "a");
    EXPECT_EQ(Password(), Ansi("a", 12));

    // At ten characters the whole text is selected and the next key replaces it.
    ft::type(Win(), "bcdefghij");
    EXPECT_EQ(Password(), Ansi("abcdefghij", 12));
    EXPECT_EQ(page->txtpwd.SelStart(), 0);
    EXPECT_EQ(page->txtpwd.SelLength(), 10);
    ft::type(Win(), "Z");
    EXPECT_EQ(page->txtpwd.Text(), "Z");
    EXPECT_EQ(Password(), Ansi("Z", 12));
    EXPECT_EQ(Flags(), std::vector<std::uint8_t>(12, 0));
    ExpectUntouched();
}

// A paste passes the same filter as typing and is then cut to ten characters: "ab-12 x" loses the
// hyphen and the blank, and "0123456789abc" ends after the 9.
TEST_F(SecurityPage, APasteKeepsOnlyWhatTheKeypadTypes) {
    struct Case { const char* pasted; const char* kept; };
    const Case cases[] = {{"ab-12 x", "ab12x"}, {"!!!", ""}, {"0123456789abc", "0123456789"}, {"Zz9", "Zz9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        Open(kTypeS);
        ft::focus(page->txtpwd);
        ft::paste(Win(), c.pasted);
        EXPECT_EQ(page->txtpwd.Text(), c.kept);
        EXPECT_EQ(Password(), Ansi(c.kept, 12));
    }
}

// Ticking item 1 ticks, stores and locks items 4 and 7 to 15. Unticking it clears the same items
// and unlocks them. Each stored flag raises its own event: 1 + 1 + 9 = 11.
TEST_F(SecurityPage, Item1StoresItsWholeCascade) {
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        Open(type);
        MarkUntouched();
        // The boxes are disabled until there is a password, so the clicks below depend on this
        // one.
        TypePassword("1234");
        usedEvents.clear();
        ft::click(page->chkSec(0));
        // Items 1, 4 and 7 to 15 stored, the hidden 13 to 15 included, one event per flag.
        EXPECT_EQ(Flags(), (std::vector<std::uint8_t>{1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(ExtraFlags(), (std::vector<std::uint8_t>{1, 1, 1}));
        EXPECT_EQ(usedEvents, std::vector<std::int16_t>(11, kTrue));
        std::vector<bool> enabled(15, false);
        // These indices are items 1, 2, 3, 5 and 6. Item 1 has to stay enabled itself, or the
        // cascade could not be undone.
        for (int i : {0, 1, 2, 4, 5}) enabled[i] = true;
        EXPECT_EQ(Enabled(), enabled);

        // Items 2, 3, 5 and 6 stay independent.
        ft::click(page->chkSec(2));
        // The offset is 18608 + 2, the flag of item 3. It must keep its 1 when item 1 is unticked
        // below.
        EXPECT_EQ(Byte(18610), 1);

        usedEvents.clear();
        ft::click(page->chkSec(0));
        EXPECT_EQ(Flags(), (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(ExtraFlags(), (std::vector<std::uint8_t>{0, 0, 0}));
        EXPECT_EQ(usedEvents, std::vector<std::int16_t>(11, kTrue));
        EXPECT_EQ(Enabled(), std::vector<bool>(15, true));
        ExpectUntouched();
    }
}

// With item 1 ticked, item 4 is locked. Tab from item 3 then goes to the tree instead of skipping
// ahead to item 5, and Shift+Tab does the same.
TEST_F(SecurityPage, TabLeavesForTheTreeWhereTheNextBoxIsLocked) {
    Open(kTypeS);
    TypePassword("pw");
    ft::click(page->chkSec(0));
    for (bool shift : {false, true}) {
        ft::focus(page->chkSec(2));
        ft::tab(Win(), shift);
        EXPECT_EQ(Focused(), &host->TreeView1) << "shift " << shift;
    }
    // With item 1 clear, Tab from item 3 goes on to item 4; from item 12 always to the tree.
    ft::click(page->chkSec(0));
    ft::focus(page->chkSec(2));
    ft::tab(Win());
    EXPECT_EQ(Focused(), &page->chkSec(3));
    ft::focus(page->chkSec(11));
    ft::tab(Win());
    EXPECT_EQ(Focused(), &host->TreeView1);
    // A click away is no Tab.
    ft::click(page->chkSec(2));
    ft::click(page->chkSec(5));
    EXPECT_EQ(Focused(), &page->chkSec(5));
}

// Emptying the password unticks and disables the boxes on screen only. The flags stay in the
// record, so if the visible unticking ran the store of a user's click, they would be lost.
TEST_F(SecurityPage, EmptyingThePasswordKeepsTheFlags) {
    Open(kTypeS);
    TypePassword("ab");
    ft::click(page->chkSec(0));
    ft::click(page->chkSec(1));
    const auto flags = Flags();
    const auto extra = ExtraFlags();
    usedEvents.clear();
    ft::focus(page->txtpwd); // selects the whole password: one Backspace empties it
    EXPECT_EQ(page->txtpwd.SelLength(), 2);
    ft::type(Win(), "\b");
    EXPECT_EQ(page->txtpwd.Text(), "");
    EXPECT_EQ(Password(), std::vector<std::uint8_t>(12, 0));
    EXPECT_EQ(Ticked(), std::vector<int>(15, 0));
    EXPECT_EQ(Enabled(), std::vector<bool>(15, false));
    EXPECT_EQ(Flags(), flags);
    EXPECT_EQ(ExtraFlags(), extra);
    // One event for the password and none for the boxes: their unticking is display, not an edit.
    EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kTrue});

    // Bound again, the stored flags show on disabled boxes.
    s.PjtModified = 0;
    usedEvents.clear();
    // Binding goes by the record, so the ticks come back, while the missing password keeps the
    // boxes disabled.
    page->BindValue();
    EXPECT_EQ(Ticked()[0], 1);
    EXPECT_EQ(Ticked()[1], 1);
    EXPECT_EQ(Ticked()[3], 1);
    EXPECT_EQ(Enabled(), std::vector<bool>(15, false));
    EXPECT_EQ(Flags(), flags);
    EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kFalse});
    EXPECT_EQ(s.PjtModified, 0);
}

// Binding ticks item 1 with its cascade first and then sets each box from its own flag, so a
// stored 0 among the cascaded items is shown unticked. None of this may be written back.
TEST_F(SecurityPage, BindingShowsTheRecordAndStoresNothing) {
    struct Case {
        const char* name;
        const char* password; // as stored, up to 12 characters
        std::array<std::uint8_t, 12> flags;
        std::array<std::uint8_t, 3> extra;
        const char* shown;
        std::vector<int> ticked;
        std::vector<bool> enabled;
    };
    // The enabled state with item 1 ticked, spelled out by index: 3 is item 4, and 6 to 14 are
    // items 7 to 15.
    std::vector<bool> allOff(15, false), allOn(15, true), item1(15, true);
    item1[3] = false;
    for (int i = 6; i < 15; ++i) item1[i] = false;
    std::vector<int> only2(15, 0);
    only2[1] = 1;
    std::vector<int> withItem1(15, 0);
    withItem1[0] = withItem1[3] = 1;
    for (int i = 6; i < 15; ++i) withItem1[i] = 1;
    withItem1[11] = 0; // the record's own value is set after the cascade
    withItem1[13] = 0;
    std::vector<int> ticked2(15, 0);
    ticked2[4] = 1;
    const Case cases[] = {
        {"no password, item 2", "", {0, 1}, {}, "", only2, allOff},
        {"item 1 with its own values", "key1", {1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0}, {1, 0, 1}, "key1", withItem1, item1},
        {"trailing blanks", "ab12        ", {}, {}, "ab12", std::vector<int>(15, 0), allOn},
        {"a flag above 1", "x", {0, 0, 0, 0, 2}, {}, "x", ticked2, allOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kTypeS);
        // The page showed item 1 unticked before this binding.
        std::memset(s.SX.Startup.SecurityPassword.bytes, 0, 12);
        std::memcpy(s.SX.Startup.SecurityPassword.bytes, c.password, std::strlen(c.password));
        std::memcpy(s.SX.Startup.SecurityFlags, c.flags.data(), 12);
        std::memcpy(s.SX.Startup.SecurityFlagsExtra, c.extra.data(), 3);
        MarkUntouched();
        // The copy is made after the marks are set, so comparing the whole block covers the
        // password, all flags and the marked bytes at once.
        const SXStartupBlock before = s.SX.Startup;
        usedEvents.clear();
        page->BindValue();
        EXPECT_EQ(page->txtpwd.Text(), c.shown);
        EXPECT_EQ(Ticked(), c.ticked);
        EXPECT_EQ(Enabled(), c.enabled);
        EXPECT_EQ(std::memcmp(&before, &s.SX.Startup, sizeof before), 0) << "binding stores nothing";
        EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kFalse});
        EXPECT_EQ(s.PjtModified, 0);
    }
}

// A flag of 2 is shown as ticked. Comparing the box's 1 with the stored 2 as plain numbers would
// see a change and write 1, so moving the focus has to leave the 2 in place.
TEST_F(SecurityPage, ATickedFlagAbove1CountsAsUnchanged) {
    Open(kTypeS);
    s.SX.Startup.SecurityFlags[4] = 2;
    // Without a password the boxes would be disabled and the click below would do nothing.
    s.SX.Startup.SecurityPassword.set("pw");
    page->BindValue();
    usedEvents.clear();
    ft::focus(page->chkSec(1));
    EXPECT_EQ(Byte(18612), 2);
    // A real change still goes through: the tick is removed, 0 replaces the 2 at 18608 + 4, and
    // one event is raised.
    ft::click(page->chkSec(4)); // unticked: stores 0
    EXPECT_EQ(Byte(18612), 0);
    EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kTrue});
}

TEST_F(SecurityPage, LanguageTexts) {
    pagetest::ExpectKeyedTexts([this](const std::string& lng) { Open(kTypeS, 0, lng); },
                               [this] {
                                   // The position in this list decides the key: entry 0 belongs to
                                   // Item1 and entry 14 to Item15. Inserting a text in the middle
                                   // would shift all the later pairs.
                                   const char* const defaults[15] = {
                                       "Settings",       "Edit Data",      "Clear Records",   "Set Data/Time",
                                       "Get Program",    "Get Lookup",     "Upload Method",   "Download Method",
                                       "Transmit Speed", "Backlight",      "Data Deletion",   "Record Prompts",
                                       "Key Click",      "Barcode Good Read", "Waring Beep"};
                                   std::vector<KeyedText> t{
                                       {CaptionOf(page->fraSec), "Settings", "Frame Security", "Security"},
                                       {CaptionOf(page->lblpwd), "Settings", "Label Security Password",
                                        "Password (10 digits) :"}};
                                   // The hidden items 13 to 15 are checked too, as they get their
                                   // captions from the language file like the visible ones.
                                   for (int i = 0; i < 15; ++i)
                                       t.push_back({CaptionOf(page->chkSec(i)), "Settings",
                                                    "Check Security Item" + std::to_string(i + 1), defaults[i]});
                                   return t;
                               });
}

} // namespace
} // namespace designer
