// The start-up options of the page: where the application starts, the delimiters in their three
// controls, the language option and the large-font switch; what binding shows, what a user's
// choice or typing stores, and which edits mark the project modified.
#include <functional>
#include <vector>

#include "designer/pages/startup/tests/startup_page_fixture.h"

namespace designer::startuppage_tests {
namespace {

// What a project's bytes bind to.
struct BindCase {
    const char* name;
    // The bytes put into the record: start entry, first and second delimiter code, language option
    // and large-font switch. A delimiter code of 0 is shown as "0" with an empty character box.
    std::uint8_t start, d0, d1, option, font;
    // The expected list entries, where -1 means that nothing is chosen because no entry stands for
    // the stored byte.
    int startEntry, delimiterEntry;
    const char *value0, *char0;
    // True when the second code is not 0, even if the first one is: codes 0 and 59 bind as two
    // delimiters.
    bool second;   // the second delimiter's controls enabled
    const char *value1, *char1;
    // The box is either 0 or 1, so a font byte of 7 is expected as 1 here while the record keeps
    // the 7.
    int optionEntry, fontBox;
};

TEST_F(StartupPageTest, BindingShowsTheStoredBytesAndStoresNothing) {
    // Language entries 1 to 17 stand for the bytes 16 to 32, so 16 shows entry 1 and 32 shows
    // entry 17. The bytes 0 and 15 both show entry 0, while 1 to 14 and those above 32 show none.
    const BindCase cases[] = {
        {"new project", 0, 44, 0, 0, 0, 0, 1, "44", ",", false, "0", "", 0, 0},
        {"two delimiters, the first 0", 1, 0, 59, 16, 1, 1, 2, "0", "", true, "59", ";", 1, 1},
        {"one delimiter", 0, 59, 0, 32, 0, 0, 1, "59", ";", false, "0", "", 17, 0},
        {"no delimiter", 0, 0, 0, 0, 0, 0, 0, "0", "", false, "0", "", 0, 0},
        {"stored 15 shows entry 0 and stays", 0, 44, 0, 15, 0, 0, 1, "44", ",", false, "0", "", 0, 0},
        // Bytes no entry shows: nothing chosen, and the byte is kept.
        {"start beyond the list", 2, 44, 0, 0, 0, -1, 1, "44", ",", false, "0", "", 0, 0},
        {"option 1 to 14", 0, 44, 0, 14, 0, 0, 1, "44", ",", false, "0", "", -1, 0},
        {"option above 32", 0, 44, 0, 33, 0, 0, 1, "44", ",", false, "0", "", -1, 0},
        {"font byte above 1", 0, 44, 0, 0, 7, 0, 1, "44", ",", false, "0", "", 0, 1},
    };
    for (const BindCase& c : cases) {
        Open(kTypeS);
        Byte(kStartFrom) = c.start;
        Byte(kDelimiter) = c.d0;
        Byte(kDelimiter + 1) = c.d1;
        Byte(kLanguageOption) = c.option;
        Byte(kLargeFont) = c.font;
        // Taken after the bytes are in place, so that the later comparison covers the whole record
        // and sees a write to any field, not just to the five set here.
        const std::string before = Record();
        // BindValue is called directly because Rebind clears the modified mark afterwards, which
        // would hide an edit made by the binding.
        page->BindValue();
        EXPECT_EQ(page->cmbStart.ListIndex(), c.startEntry) << c.name;
        EXPECT_EQ(page->cmbDelimiter.ListIndex(), c.delimiterEntry) << c.name;
        EXPECT_EQ(page->txtValue(0).Text(), c.value0) << c.name;
        EXPECT_EQ(page->udDelimiter(0).Value(), c.d0) << c.name;
        EXPECT_EQ(page->txtChar(0).Text(), c.char0) << c.name;
        // The first delimiter's value box follows the count and not the code: with codes 0 and 59
        // it is enabled and shows "0".
        EXPECT_EQ(page->txtValue(0).Enabled(), c.delimiterEntry >= 1) << c.name;
        EXPECT_EQ(page->txtValue(1).Enabled(), c.second) << c.name;
        EXPECT_EQ(page->udDelimiter(1).Enabled(), c.second) << c.name;
        EXPECT_EQ(page->txtChar(1).Enabled(), c.second) << c.name;
        EXPECT_EQ(page->txtValue(1).Text(), c.value1) << c.name;
        EXPECT_EQ(page->txtChar(1).Text(), c.char1) << c.name;
        EXPECT_EQ(page->cmbLangOpt.ListIndex(), c.optionEntry) << c.name;
        EXPECT_EQ(page->chkfont.Value(), c.fontBox) << c.name;
        EXPECT_FALSE(page->lblNoMsg.Visible()) << c.name;
        EXPECT_EQ(Record(), before) << c.name << ": binding stores nothing";
        EXPECT_EQ(s.PjtModified, 0) << c.name;
    }
}

// A user's edit from bound bytes, and what it leaves.
struct EditCase {
    const char* name;
    // The bytes bound before the edit. Those expected afterwards include the fields the edit
    // should leave alone.
    std::uint8_t d0, d1, option;
    // The edit gets the fixture as well as the page, since typing goes through the fixture's
    // TypeInto.
    std::function<void(StartupPageTest&, ucStartup&)> edit;
    std::uint8_t wantD0, wantD1, wantOption;
    // 1 only if the edit changed a stored byte; choosing the entry already stored or clearing a
    // box that held 0 leaves it at 0.
    int modified;
    const char *value0, *char0; // the first delimiter's boxes afterwards
};

TEST_F(StartupPageTest, UserEditsStoreTheirBytesAndMarkTheProjectWhenTheyChangeIt) {
    // Turns a list and an entry into an edit for the table. The list is passed as a plain function
    // pointer, so langOpt and count must stay without captures and keep their written return type,
    // or they would not convert to it.
    auto choose = [](forms::ListControl& (*list)(ucStartup&), int entry) {
        return [list, entry](StartupPageTest&, ucStartup& p) { ft::choose(list(p), entry); };
    };
    auto langOpt = [](ucStartup& p) -> forms::ListControl& { return p.cmbLangOpt; };
    auto count = [](ucStartup& p) -> forms::ListControl& { return p.cmbDelimiter; };
    auto type = [](forms::TextBox& (*box)(ucStartup&), const char* text) {
        // TypeInto has to be public in the fixture for this call: the test class derives from
        // StartupPageTest, and C++ does not let it reach a protected member through a reference to
        // the base.
        return [box, text](StartupPageTest& t, ucStartup& p) { t.TypeInto(box(p), text); };
    };
    auto value0 = [](ucStartup& p) -> forms::TextBox& { return p.txtValue(0); };
    auto value1 = [](ucStartup& p) -> forms::TextBox& { return p.txtValue(1); };
    auto char0 = [](ucStartup& p) -> forms::TextBox& { return p.txtChar(0); };
    // The boxes hold UTF-8, in which this character takes two bytes, while the record keeps the
    // single byte 255.
    const char* c255 = "\xc3\xbf"; // the character of code 255 in cp1252

    // Language entry n from 1 on stores n + 15, so entry 16 stores 31, and entry 0 stores 0 even
    // over a 15 that was already shown as entry 0. A typed code ends at 255, the most a byte
    // holds: 300 becomes 255 in the record and in the box. A number box that is cleared stores 0
    // and shows "0". Going from one delimiter to two changes no byte, as the second code starts at
    // 0, and so is no edit.
    const EditCase cases[] = {
        {"option entry 16 stores 31", 44, 0, 16, choose(langOpt, 16), 44, 0, 31, 1, "44", ","},
        {"option entry 0 stores 0", 44, 0, 16, choose(langOpt, 0), 44, 0, 0, 1, "44", ","},
        {"option entry already stored", 44, 0, 16, choose(langOpt, 1), 44, 0, 16, 0, "44", ","},
        {"stored 15, the user picks entry 0", 44, 0, 15, choose(langOpt, 0), 44, 0, 0, 1, "44", ","},
        {"300 typed leaves 255", 44, 0, 0, type(value0, "300"), 255, 0, 0, 1, "255", c255},
        {"a number typed", 44, 0, 0, type(value0, "59"), 59, 0, 0, 1, "59", ";"},
        {"a cleared number box", 44, 0, 0, type(value0, "\b"), 0, 0, 0, 1, "0", ""},
        {"a cleared number box that held 0", 0, 59, 0, type(value0, "\b"), 0, 59, 0, 0, "0", ""},
        {"letters and punctuation are dropped", 44, 0, 0, type(value0, "a;.-"), 44, 0, 0, 0, "44", ","},
        {"the second delimiter typed", 0, 59, 0, type(value1, "9"), 0, 9, 0, 1, "0", ""},
        {"a character typed into an empty box", 0, 59, 0, type(char0, ";"), 59, 59, 0, 1, "59", ";"},
        {"a character typed over the stored one", 44, 0, 0, type(char0, "A"), 65, 0, 0, 1, "65", "A"},
        {"Null discards both codes", 44, 59, 0, choose(count, 0), 0, 0, 0, 1, "0", ""},
        {"Null then 1 starts the first at 0",
         44, 0, 0,
         [](StartupPageTest&, ucStartup& p) {
             // Null sets the code to 0 and the 1 chosen next does not bring the 44 back. The
             // project counts as modified because of the first choice.
             ft::choose(p.cmbDelimiter, 0);
             ft::choose(p.cmbDelimiter, 1);
         },
         0, 0, 0, 1, "0", ""},
        {"2 after 1 starts the second at 0", 44, 0, 0, choose(count, 2), 44, 0, 0, 0, "44", ","},
        {"1 after 2 drops the second", 44, 59, 0, choose(count, 1), 44, 0, 0, 1, "44", ","},
        {"the arrows step the code", 44, 0, 0, [](StartupPageTest&, ucStartup& p) { ft::clickUp(p.udDelimiter(0)); },
         45, 0, 0, 1, "45", "-"},
        {"the arrows at 255 stay", 255, 0, 0, [](StartupPageTest&, ucStartup& p) { ft::clickUp(p.udDelimiter(0)); },
         255, 0, 0, 0, "255", c255},
    };
    // Set before the page is opened, because code 255 is the expected character only in this code
    // page.
    platform::codepage::setCurrent("cp1252");
    for (const EditCase& c : cases) {
        Open(kTypeS);
        Byte(kDelimiter) = c.d0;
        Byte(kDelimiter + 1) = c.d1;
        Byte(kLanguageOption) = c.option;
        // Shows the bytes just written and clears the mark, so that c.modified speaks of the edit
        // alone.
        Rebind();
        c.edit(*this, *page);
        EXPECT_EQ(Byte(kDelimiter), c.wantD0) << c.name;
        EXPECT_EQ(Byte(kDelimiter + 1), c.wantD1) << c.name;
        EXPECT_EQ(Byte(kLanguageOption), c.wantOption) << c.name;
        EXPECT_EQ(s.PjtModified, c.modified) << c.name;
        EXPECT_EQ(page->txtValue(0).Text(), c.value0) << c.name;
        // The arrows, the number box and the character box show one code, so an edit through one
        // of them has to reach the other two.
        EXPECT_EQ(page->udDelimiter(0).Value(), c.wantD0) << c.name;
        EXPECT_EQ(page->txtChar(0).Text(), c.char0) << c.name;
    }
}

TEST_F(StartupPageTest, StartFromStoresTheChosenEntryOnlyWhenItDiffers) {
    Open(kTypeS);
    // Entry 0 is what a new project has stored, so choosing it again must not mark the project.
    ft::choose(page->cmbStart, 0);
    EXPECT_EQ(s.PjtModified, 0);
    ft::choose(page->cmbStart, 1);
    EXPECT_EQ(Byte(kStartFrom), 1);
    EXPECT_EQ(s.PjtModified, 1);

    // A byte no entry shows stays until the user picks one.
    Byte(kStartFrom) = 5;
    // Rebinding also clears the mark left by the choice of entry 1; otherwise the last check of
    // this test would pass without a new edit.
    Rebind();
    EXPECT_EQ(page->cmbStart.ListIndex(), -1);
    EXPECT_EQ(Byte(kStartFrom), 5);
    ft::choose(page->cmbStart, 0);
    EXPECT_EQ(Byte(kStartFrom), 0);
    EXPECT_EQ(s.PjtModified, 1);
}

TEST_F(StartupPageTest, WhatTheArrowsWriteIntoTheNumberBoxIsShownNotStoredAgain) {
    Open(kTypeS);
    ft::clickUp(page->udDelimiter(0));
    // The page keeps the name of the control that had the focus last, and the number box stores
    // its text when it is the one named, not when the arrows are.
    EXPECT_EQ(page->focusName(), "udDelimiter");
    EXPECT_EQ(page->txtValue(0).Text(), "45");
    EXPECT_EQ(Byte(kDelimiter), 45);

    // Another handler writing into the boxes while the arrows were used last: shown, not stored.
    s.PjtModified = 0;
    // setText changes the box without giving it the focus. The box and the byte may then differ,
    // here 60 against 45, until the user types.
    page->txtValue(0).setText("60");
    page->txtChar(0).setText("x");
    EXPECT_EQ(page->txtValue(0).Text(), "60");
    EXPECT_EQ(Byte(kDelimiter), 45);
    EXPECT_EQ(s.PjtModified, 0);

    // Typing is the user's: it stores.
    TypeInto(page->txtValue(0), "60");
    // The same text as set from code above is stored this time, because TypeInto gives the box the
    // focus first. The other two controls then follow to 60, the code of "<".
    EXPECT_EQ(Byte(kDelimiter), 60);
    EXPECT_EQ(page->udDelimiter(0).Value(), 60);
    EXPECT_EQ(page->txtChar(0).Text(), "<");
}

TEST_F(StartupPageTest, ACharacterOutsideTheCodePageIsRefused) {
    struct Case {
        const char* codePage;
        const char* typed;
    };
    // A delimiter is one byte, so a character has to have a single-byte code in the current code
    // page. The first one has no code in cp1252, the second needs two bytes in cp932.
    const Case cases[] = {
        {"cp1252", "\xc4\x81"},     // U+0101, not in cp1252
        {"cp932", "\xe3\x81\x82"}, // a double-byte character
    };
    for (const Case& c : cases) {
        // The code page is chosen before Open, so the page is bound under the same one that the
        // typed character is checked against.
        platform::codepage::setCurrent(c.codePage);
        Open(kTypeS);
        TypeInto(page->txtChar(0), c.typed);
        EXPECT_EQ(page->txtChar(0).Text(), ",") << c.codePage << ": the stored character comes back";
        EXPECT_EQ(Byte(kDelimiter), 44) << c.codePage;
        EXPECT_EQ(page->txtValue(0).Text(), "44") << c.codePage;
        EXPECT_EQ(s.PjtModified, 0) << c.codePage;
    }
}

TEST_F(StartupPageTest, TheBoxesSelectTheirWholeTextOnTheFocus) {
    Open(kTypeS);
    ft::focus(page->txtValue(0));
    // Both digits of "44" are selected, so the first key typed replaces the old number instead of
    // extending it.
    EXPECT_EQ(page->txtValue(0).SelLength(), 2);
    ft::focus(page->txtChar(0));
    EXPECT_EQ(page->txtChar(0).SelLength(), 1);
    ft::type(Win(), ";");
    EXPECT_EQ(page->txtChar(0).Text(), ";");
    EXPECT_EQ(page->txtChar(0).SelLength(), 1) << "the next key replaces the character";
}

TEST_F(StartupPageTest, TheLanguageListNeverRecordsTheFocus) {
    Open(kTypeS);
    ft::focus(page->txtValue(0));
    ft::choose(page->cmbLangOpt, 3);
    // The recorded name is still that of the number box, yet the byte below has changed: entry 3
    // stores 3 + 15 = 18 without the list being named as the focus.
    EXPECT_EQ(page->focusName(), "txtValue");
    EXPECT_EQ(Byte(kLanguageOption), 18);
}

TEST_F(StartupPageTest, TheLargeFontSwitchStoresRefitsAndMarksTheProject) {
    Open(kTypeS);
    // A saved project: the switch refits what is stored instead of loading the defaults.
    s.HasFile = kTrue;
    s.SX.Prompts.Util[0].fit("1.Transfer Files", 16);
    Rebind();
    ft::click(page->chkfont);
    EXPECT_EQ(Byte(kLargeFont), 1);
    EXPECT_EQ(s.PjtModified, 1);
    // The 16 characters are cut to the large S width of 12, and the rest of the 21-byte field is
    // filled with NULs.
    EXPECT_EQ(Bytes(16114, 21), "1.Transfer F" + Nuls(9));
    EXPECT_EQ(page->promptWidth(), 12);

    s.PjtModified = 0;
    ft::click(page->chkfont);
    EXPECT_EQ(Byte(kLargeFont), 0);
    // Back at width 16, the line is the twelve characters left over, four blanks up to the width
    // and five NULs.
    EXPECT_EQ(Bytes(16114, 21), "1.Transfer F" + Blanks(4) + Nuls(5)) << "the cut characters do not come back";
    EXPECT_EQ(s.PjtModified, 1);
}

TEST_F(StartupPageTest, AFontByteAboveOneIsKeptUntilTheUserClearsTheBox) {
    Open(kTypeS);
    Byte(kLargeFont) = 2;
    Rebind();
    ft::focus(page->chkfont);
    // The check box is set from the record while it is the last focused control. If that counted
    // as the user's click, the 2 would be replaced by a 1.
    Rebind(); // binding again while the box had the focus last
    EXPECT_EQ(Byte(kLargeFont), 2);
    EXPECT_EQ(s.PjtModified, 0);
    // The box was shown as checked for the 2, so one click clears it and stores 0.
    ft::click(page->chkfont);
    EXPECT_EQ(Byte(kLargeFont), 0);
    EXPECT_EQ(s.PjtModified, 1);
}

TEST_F(StartupPageTest, BindingAfterTheFocusWasInABoxStoresNothing) {
    // Each entry leaves another control recorded as the last focus, the condition under which a
    // control's change is taken for the user's. Binding then writes new values into those same
    // controls.
    const std::function<void(ucStartup&)> last[] = {
        [](ucStartup& p) { ft::focus(p.txtValue(0)); },
        [](ucStartup& p) { ft::focus(p.txtChar(0)); },
        [](ucStartup& p) { ft::clickUp(p.udDelimiter(0)); },
        [](ucStartup& p) { ft::focus(p.chkfont); },
        [](ucStartup& p) { ft::focus(p.txtPrompt(0)); },
    };
    for (const auto& touch : last) {
        Open(kTypeS);
        touch(*page);
        // Read before the new bytes go in, so that a failure names the control that was touched.
        const std::string name = page->focusName();
        // Another project comes in as a file would bring it.
        Byte(kDelimiter) = 0;
        Byte(kDelimiter + 1) = 124;
        Byte(kLanguageOption) = 15;
        Byte(kLargeFont) = 3;
        s.SX.Prompts.MainMenu[0].set("Run it");
        // The click on the arrows has changed the code and marked the project, so the mark is
        // cleared before the binding under test.
        s.PjtModified = 0;
        const std::string before = Record();
        page->BindValue();
        EXPECT_EQ(Record(), before) << name;
        EXPECT_EQ(s.PjtModified, 0) << name;
        // 124 is the code of "|"; seeing it proves that the binding refreshed the boxes and did
        // not merely leave the record alone.
        EXPECT_EQ(page->txtChar(1).Text(), "|") << name;
        EXPECT_EQ(page->txtPrompt(0).Text(), "Run it") << name;
    }
}

TEST_F(StartupPageTest, CaptionsAndEntriesComeFromTheLanguageFile) {
    // A function and not a finished list, because the texts have to be read from the page after it
    // was opened with the language file in question.
    auto texts = [this] {
        std::vector<KeyedText> t = {
            {CaptionOf(page->fra), "Startup", "TreeView Startup", "Startup"},
            {CaptionOf(page->lblStart), "Startup", "Label Start From", "Application start from:"},
            {EntryOf(page->cmbStart, 0), "Startup", "Combox CmbStart Form", "Form1"},
            {EntryOf(page->cmbStart, 1), "Startup", "Combox CmbStart Menu", "Menu1"},
            {CaptionOf(page->lblDelimiter), "Startup", "Delimiter", "Number of Delimiter:"},
            {EntryOf(page->cmbDelimiter, 0), "Startup", "Delimiter Null", "Null"},
            {CaptionOf(page->lblValue), "Startup", "Value", "Value:"},
            {CaptionOf(page->lblChar), "Startup", "Char", "Char:"},
            {CaptionOf(page->fraPrompts), "Startup", "Frame Prompts", "Prompts && Messages"},
            {CaptionOf(page->lblNoMsg), "Startup", "Label No Prompts Messages", "No Prompts && Messages."},
            {CaptionOf(page->chkfont), "Startup", "Check Use large font", "Use large font for all prompts"},
            {CaptionOf(page->cmdImp), "Startup", "Button Import Prompts", "Import Prompts&&Messages..."},
            {CaptionOf(page->cmdReset), "Startup", "Button Reset All", "Reset All"},
            {CaptionOf(page->lblLangOpt), "Startup", "Label Language Option", "Language option:"},
        };
        // The order is that of the list and must stay so: the position is part of the language
        // key, "Language Option0" to "Language Option17", and it decides which byte an entry
        // stores.
        const char* const options[18] = {"Default (By the setting in system menu)",
                                         "English (DOS code page 437)",
                                         "French (DOS code page 863)",
                                         "Hebrew (DOS code page 862)",
                                         "Latin (DOS code page 850)",
                                         "Nordic (DOS code page 865)",
                                         "Portugal (DOS code page 860)",
                                         "Cyrillic (code page 1251)",
                                         "Latin II (Slavic, DOS code page 852)",
                                         "Central European, Latin II (code page 1250)",
                                         "Turkish (DOS code page 857)",
                                         "Latin II (Slovak)",
                                         "Windows 1250",
                                         "ISO-28592 (Latin 2)/ISO 8859-2",
                                         "IBM-LATIN II",
                                         "Greek (DOS code page 737)",
                                         "Latin I (code page 1252)",
                                         "Greek (code page 1253)"};
        for (int n = 0; n < 18; ++n)
            t.push_back({EntryOf(page->cmbLangOpt, n), "Startup", "Language Option" + std::to_string(n), options[n]});
        // Tree key, language key and built-in text. These are the nodes named by the language file
        // itself; the other nodes take their captions from the default prompts. The numbers in the
        // language keys have gaps: Misc_Con uses Misc_Child9, right after Misc_Child6.
        const char* const nodes[][3] = {
            {"R", "TreeView Root", "Prompt Items"},
            {"MainMenu", "TreeView Root_Child1", "Main Menu"},
            {"Misc", "TreeView Root_Child2", "Miscellaneous"},
            {"SaveRec", "TreeView Util_Child1", "Save Record"},
            {"ErrorMsg", "TreeView Util_Child2", "Error Messages"},
            {"DelRec", "TreeView DataDel_Child1", "Delete Record"},
            {"AutoDelMsg", "TreeView DataDel_Child2", "Auto Delete Data"},
            {"SetPhoneNo", "TreeView Misc_Child1", "Set Phone Number"},
            {"ModemCon", "TreeView Misc_Child2", "Modem Connection"},
            {"Connecting", "TreeView Misc_Child3", "Connecting"},
            {"Confirm", "TreeView Misc_Child4", "Confirm"},
            {"SysFault", "TreeView Misc_Child5", "System Fault"},
            {"SetPWD", "TreeView Misc_Child6", "Set Password"},
            {"Misc_Con", "TreeView Misc_Child9", "Other"},
        };
        for (const auto& n : nodes)
            t.push_back({{std::string("node ") + n[0], NodeText(n[0])}, "Startup", n[1], n[2]});
        return t;
    };
    ExpectKeyedTexts([this](const std::string& lng) { Open(kTypeS, 0, lng); }, texts);
}

TEST_F(StartupPageTest, ALanguageBindingKeepsTheChosenEntries) {
    Open(kTypeS);
    Byte(kLanguageOption) = 20;
    Byte(kStartFrom) = 1;
    Rebind();
    // Binds the language a second time on a page that is already filled. Appending the entries
    // again would give 36, and rebuilding the list could lose the chosen entry, 5 for the byte 20.
    page->Bind_Language();
    EXPECT_EQ(page->cmbLangOpt.ListCount(), 18) << "the entries are made once";
    EXPECT_EQ(page->cmbLangOpt.ListIndex(), 5);
    EXPECT_EQ(page->cmbStart.ListIndex(), 1);
    EXPECT_EQ(page->cmbDelimiter.ListCount(), 3);
    EXPECT_EQ(page->cmbDelimiter.List(1), "1");
    EXPECT_EQ(page->cmbDelimiter.List(2), "2");
    EXPECT_EQ(s.PjtModified, 0);
}

} // namespace
} // namespace designer::startuppage_tests
