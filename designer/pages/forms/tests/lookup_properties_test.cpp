// The lookup field properties dialog opened by the form page's More button on a Lookup line;
// each case checks the record's bytes at their file offsets and the modified flag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "designer/pages/forms/code_picker.h"
#include "designer/pages/forms/lookup_properties.h"
#include "designer/pages/forms/tests/form_page_fixture.h"

using namespace designer;
using namespace designer::formpage_tests;

namespace {

// Offsets into the stored form record, for the form's first line. One-byte fields keep an entry
// for each of eight lines, so 229, 237, 245 and 253 lie 8 apart. A prefix takes ten bytes a line,
// so the suffix flags start at 349 + 8 * 10 = 429.
enum Offset : int { OffWFix = 229, OffAlign = 237, OffFixLen = 245, OffWSave = 253, OffWPrefix = 341, OffPrefix = 349,
                    OffWSuffix = 429 };

// Drives the dialog through the page's More button, then compares raw record bytes. Checking by
// offset and not by member name also catches a field that has moved inside the record.
class LookupProperties : public FormPage {
protected:
    // Returns a reference, so that a setup can write through it.
    std::uint8_t& Byte(int offset) { return reinterpret_cast<std::uint8_t*>(&F())[offset]; }
    // Copies n bytes as they stand, NULs included, so a comparison also covers the zeroed tail of
    // a code list.
    std::string Text(int offset, int n) { return std::string(reinterpret_cast<char*>(&F()) + offset, n); }

    // The act runs inside the click on More and ends by closing the dialog, so the record is final
    // when Run returns.
    void Run(const std::function<void()>& setup, const std::function<void(dlgLookupProperties&)>& act) {
        Open(kTypeS);
        StoreLine(0, FdtLookup);
        // Runs after StoreLine has bound the page, so the dialog meets these bytes straight from
        // the record.
        if (setup) setup();
        // Cleared after the setup, so that a 1 at the end comes from the dialog's work.
        s.PjtModified = 0;
        services.modalForms.clear();
        // Registered before the click, because the dialog opens and is answered during it.
        services.onModal("dlgLookupProperties", [act](forms::Form& f) { act(static_cast<dlgLookupProperties&>(f)); });
        ft::click(page->btnMore(0));
        ASSERT_EQ(services.modalForms.at(0), "dlgLookupProperties");
    }
    static void Ok(dlgLookupProperties& d) { ft::click(d.OKButton); }
};

TEST_F(LookupProperties, EditsAndWhatOkStores) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::function<void(dlgLookupProperties&)> act;
        // The length of each expected string decides how many bytes are compared, so a zero byte
        // is written std::string(1, '\0'); a plain literal would end at its NUL and compare
        // nothing.
        std::vector<std::pair<int, std::string>> bytes; // offset, expected bytes
        int modified;
    };
    // With the save flag set, the fix, prefix and suffix boxes are enabled and can be clicked.
    auto saveOn = [this] { Byte(OffWSave) = 1; };
    const std::vector<Case> cases = {
        {"greyed boxes with save off are stored unchanged",
         [this] {
             Byte(OffWFix) = 1;
             Byte(OffFixLen) = 12;
             Byte(OffAlign) = 2;
             Byte(OffWPrefix) = 1;
             Byte(OffPrefix) = 0x41;
         },
         [](dlgLookupProperties& d) {
             EXPECT_EQ(d.Caption(), "Lookup properties");
             EXPECT_EQ(d.chkSavedata.Caption(), "Save field data");
             EXPECT_EQ(d.ActiveControl(), &d.chkSavedata);
             // The save box greys the three check boxes only; the fields beside them follow their
             // own box's tick.
             for (auto* chk : {&d.chkFix, &d.chkPrefix, &d.chkSuffix}) EXPECT_FALSE(chk->Enabled()) << chk->Name();
             EXPECT_EQ(d.chkFix.Value(), 1);
             EXPECT_TRUE(d.txtFix.Enabled()) << "follows its box's value";
             EXPECT_TRUE(d.cmbFix.Enabled());
             EXPECT_TRUE(d.txtPrefix.Enabled());
             EXPECT_FALSE(d.txtSuffix.Enabled());
             EXPECT_EQ(d.txtFix.Text(), "12");
             EXPECT_EQ(d.cmbFix.ListIndex(), 2);
             // Each of the ten codes is shown as a space and its name, and a zero code leaves just
             // the space: " A" and nine more spaces.
             EXPECT_EQ(d.txtPrefix.Text(), " A" + std::string(9, ' '));
             Ok(d);
         },
         {{OffWFix, "\1"}, {OffFixLen, "\x0c"}, {OffAlign, "\2"}, {OffWPrefix, "\1"}, {OffPrefix, "A" + Nuls(9)}}, 0},
        {"a user's tick moves the focus; the load does not",
         [this] {
             Byte(OffWSave) = 1;
             Byte(OffWFix) = 1;
         },
         [](dlgLookupProperties& d) {
             EXPECT_EQ(d.ActiveControl(), &d.chkSavedata);
             ft::click(d.chkFix); // off
             ft::click(d.chkFix); // on: into the length box
             EXPECT_EQ(d.ActiveControl(), &d.txtFix);
             ft::click(d.CancelButton);
         },
         {{OffWFix, "\1"}}, 0},
        {"save field data ticked, length pasted as -5", nullptr,
         [](dlgLookupProperties& d) {
             ft::click(d.chkSavedata);
             EXPECT_TRUE(d.chkFix.Enabled());
             ft::click(d.chkFix);
             // The tick has moved the focus to the length box, so the paste lands there.
             ft::paste(d, "-5");
             EXPECT_EQ(d.txtFix.Text(), "0");
             Ok(d);
         },
         {{OffWSave, "\1"}, {OffWFix, "\1"}, {OffFixLen, std::string(1, '\0')}}, 1},
        {"999 typed becomes 255", saveOn,
         [](dlgLookupProperties& d) {
             ft::click(d.chkFix);
             // The length is stored in one byte, so 999 is cut to 255 in the box itself, before
             // OK.
             ft::type(d, "999");
             EXPECT_EQ(d.txtFix.Text(), "255");
             ft::choose(d.cmbFix, 3);
             Ok(d);
         },
         {{OffFixLen, "\xff"}, {OffAlign, "\3"}}, 1},
        {"an emptied box stores 0",
         [this] {
             Byte(OffWSave) = 1;
             Byte(OffWFix) = 1;
             Byte(OffFixLen) = 40;
         },
         [](dlgLookupProperties& d) {
             ft::focus(d.txtFix);
             // A single backspace removes both digits of 40, because the focus has selected the
             // whole text.
             ft::type(d, "\b");
             EXPECT_EQ(d.txtFix.Text(), "");
             Ok(d);
         },
         {{OffFixLen, std::string(1, '\0')}}, 1},
        {"unticking the prefix clears its ten codes",
         [this] {
             Byte(OffWSave) = 1;
             Byte(OffWPrefix) = 1;
             Byte(OffPrefix) = 27;
             Byte(OffPrefix + 1) = 32;
         },
         [](dlgLookupProperties& d) {
             EXPECT_EQ(d.txtPrefix.Text(), " ESC SP" + std::string(8, ' '));
             ft::click(d.chkPrefix);
             Ok(d);
         },
         {{OffWPrefix, std::string(1, '\0')}, {OffPrefix, Nuls(10)}}, 1},
        {"ticking the prefix again without a pick keeps the codes",
         [this] {
             // Codes are stored although their flag is 0. Ticking the box sets the flag, and
             // without a pick OK must leave the codes alone.
             Byte(OffWSave) = 1;
             Byte(OffPrefix) = 27;
         },
         [](dlgLookupProperties& d) {
             ft::click(d.chkPrefix);
             EXPECT_TRUE(d.txtPrefix.Enabled());
             Ok(d);
         },
         {{OffWPrefix, "\1"}, {OffPrefix, "\x1b" + Nuls(9)}}, 1},
        {"a picked suffix", saveOn,
         [this](dlgLookupProperties& d) {
             services.onModal("dlgASCIITEXT", [](forms::Form& f) {
                 auto& p = static_cast<dlgASCIITEXT&>(f);
                 // Cell (row, column) stands for code 16 * (column - 1) + (row - 1): (14, 1) is
                 // 13, which is Enter, and (2, 5) is 65, which is A.
                 ft::clickCell(p.MSHFgd, 14, 1); // Enter: not pickable
                 ft::clickCell(p.MSHFgd, 2, 5);
                 ft::click(p.cmdCodeIDPara(1));
             });
             ft::click(d.chkSuffix);
             ft::click(d.txtSuffix);
             // Picked tells OK that the list was chosen anew and has to be stored; the codes lie 8
             // bytes after the flags, at 437.
             EXPECT_TRUE(d.suffixField().Picked);
             Ok(d);
         },
         {{OffWSuffix, "\1"}, {OffWSuffix + 8 + 0, "A" + Nuls(9)}}, 1},
        {"OK without a change", saveOn, Ok, {{OffWSave, "\1"}}, 0},
        {"Cancel after edits", saveOn,
         [](dlgLookupProperties& d) {
             ft::click(d.chkSavedata);
             ft::click(d.CancelButton);
         },
         {{OffWSave, "\1"}}, 0},
        // A damaged line: an alignment beyond the list, check-box bytes of neither 0 nor 1.
        {"out-of-range bytes are kept",
         [this] {
             Byte(OffWSave) = 4;
             Byte(OffWFix) = 3;
             Byte(OffAlign) = 9;
         },
         [](dlgLookupProperties& d) {
             // A byte of 4 is shown as a plain tick. OK must not write that 1 back over the 4, or
             // opening and confirming the dialog would alter the line.
             EXPECT_EQ(d.chkSavedata.Value(), 1);
             EXPECT_TRUE(d.chkFix.Enabled());
             // The list has entries 0 to 3, so 9 selects none; the -1 must not reach the record
             // either.
             EXPECT_EQ(d.cmbFix.ListIndex(), -1);
             Ok(d);
         },
         {{OffWSave, "\4"}, {OffWFix, "\3"}, {OffAlign, "\x09"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.setup, c.act);
        for (const auto& [off, bytes] : c.bytes) EXPECT_EQ(Text(off, int(bytes.size())), bytes) << "offset " << off;
        EXPECT_EQ(s.PjtModified, c.modified);
        // Each case opens the page again in Run, so the page is closed before the next one.
        Close();
    }
}

// Reads the texts from the dialog's instance without showing it.
TEST_F(LookupProperties, EveryTextIsBuiltInOrReadFromItsKey) {
    dlgLookupProperties* dlg = nullptr;
    ExpectKeyedTexts(
        [&](const std::string& lng) {
            Open(kTypeS, 0, lng);
            // Set on each opening; the second lambda dereferences dlg, so this one has to run
            // first.
            dlg = &forms::instance<dlgLookupProperties>();
        },
        [&] {
            dlgLookupProperties& d = *dlg;
            std::vector<KeyedText> t = {
                {CaptionOf(d.fraField), "Form", "Form Properties Field Data", "Field data"},
                {CaptionOf(d.chkFix), "Form", "Form Properties Fix Data Length", "Fix data length"},
                {CaptionOf(d.chkPrefix), "Form", "Form Properties Add prefix code", "Add prefix code"},
                {CaptionOf(d.chkSuffix), "Form", "Form Properties Add suffix code", "Add suffix code"},
                {CaptionOf(d.OKButton), "Quornwork", "Button OK", "OK"},
                {CaptionOf(d.CancelButton), "Quornwork", "Button Cancel", "Cancel"},
            };
            const char* align[] = {"Left Aligned ( Padded with Space )", "Right Aligned ( Filled with Space )",
                                   "Left Aligned ( Padded with 0 )", "Right Aligned ( Filled with 0 )"};
            // The key's number is the entry's list index, counted from 0.
            for (int i = 0; i < 4; ++i)
                t.push_back({EntryOf(d.cmbFix, i), "Form", "Form Properties Align" + std::to_string(i), align[i]});
            // These two texts have no key in the list and are expected to be the same whichever
            // language is open.
            EXPECT_EQ(d.Caption(), "Lookup properties");
            EXPECT_EQ(d.chkSavedata.Caption(), "Save field data");
            return t;
        });
}

} // namespace
