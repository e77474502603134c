// The field properties dialog opened by the form page's More button and driven as a user drives
// it; each case checks the record's bytes at their file offsets and the modified flag.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "designer/pages/forms/code_picker.h"
#include "designer/pages/forms/other_properties.h"
#include "designer/pages/forms/tests/form_page_fixture.h"
#include "platform/core/codepage.h"

using namespace designer;
using namespace designer::formpage_tests;

namespace {

namespace cp = platform::codepage;

// Form offsets of the line fields (line 0).
enum Offset : int {
    // The fields are laid out line by line for eight lines, so one-byte fields lie 8 apart. Texts
    // take more: a value has ten bytes a line, 261 + 80 = 341, and a leading code six, 549 + 48 =
    // 597. The suffix flags and codes fill the gap between the prefix codes and 517.
    OffInputType = 205, OffWFix = 229, OffAlign = 237, OffFixLen = 245, OffWInitial = 253, OffValue = 261,
    OffWPrefix = 341, OffPrefix = 349, OffWRead = 517, OffStart = 525, OffMaxLen = 533, OffWLead = 541,
    OffLead = 549, OffAutoEnter = 597, OffMark = 605, OffCheckDigit = 1015, OffDecimal = 1027,
};

// Puts a line into the record, opens the dialog through More and lets a callback play the user.
// The tests then compare record bytes and the modified flag, so they see what OK stored and not
// just what the dialog showed.
class FieldProperties : public FormPage {
protected:
    // Views form 1's record as raw bytes; the offsets above count from here.
    std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(&F()); }
    std::uint8_t& Byte(int offset) { return Bytes()[offset]; }
    // The length is explicit because the fields hold NULs, at which a plain C string would stop.
    std::string Text(int offset, int n) { return std::string(reinterpret_cast<char*>(Bytes()) + offset, n); }

    // Line 0 of form 1 with type `type` and input type `input`, then `setup` on the record, the
    // flag cleared; the dialog opened through More runs `act`.
    void Run(int type, int input, const std::function<void()>& setup,
             const std::function<void(dlgOtherProperties&)>& act) {
        // Open comes first, since F() refers to the record of the project it opens. The input type
        // is set before StoreLine, whose Bind shows the line on the page.
        Open(kTypeS);
        F().Input_Type[0] = static_cast<std::uint8_t>(input);
        StoreLine(0, type);
        if (setup) setup();
        // Cleared last before the click, so that the flag reports only what happens from More
        // onwards.
        s.PjtModified = 0;
        services.modalForms.clear();
        // The handler has to be in place before the click, which runs the dialog to its end.
        services.onModal("dlgOtherProperties", [act](forms::Form& f) { act(static_cast<dlgOtherProperties&>(f)); });
        ft::click(page->btnMore(0));
        // The list was emptied above, so entry 0 is the form this click opened, which also shows
        // that the line's type leads to this dialog and not to another.
        ASSERT_EQ(services.modalForms.at(0), "dlgOtherProperties");
    }
    static void Ok(dlgOtherProperties& d) { ft::click(d.OKButton); }
    // Replaces a box's whole text. Keys go to the focused control, so the focus comes first, and
    // with everything selected a single "\b" empties the box.
    static void Retype(dlgOtherProperties& d, forms::TextBox& box, std::string_view text) {
        ft::focus(box);
        SelectAll(box);
        ft::type(d, text);
    }
};

// A new line has start position 0, which the dialog shows as 1. OK therefore stores a 1 and sets
// the modified flag even though the user changed nothing.
TEST_F(FieldProperties, AFreshTextLineOpensWithTheDefaultsAndOkStoresOnlyTheCorrectedStart) {
    Run(FdtText, 2, nullptr, [](dlgOtherProperties& d) {
        EXPECT_EQ(d.Caption(), "Properties");
        for (auto* chk : {&d.chkFix, &d.chkInitial, &d.chkPrefix, &d.chkSuffix, &d.chkShowmark, &d.chkRead,
                          &d.chkLeadCode, &d.chkDigitVer})
            EXPECT_EQ(chk->Value(), 0) << chk->Name();
        EXPECT_EQ(d.txtFix.Text(), "0");
        EXPECT_EQ(d.cmbFix.ListIndex(), 0);
        EXPECT_EQ(d.txtInitial.Text(), "");
        EXPECT_EQ(d.txtPrefix.Text(), "");
        EXPECT_EQ(d.txtSuffix.Text(), "");
        EXPECT_FALSE(d.txtShowmark.Enabled());
        EXPECT_EQ(d.txtReadStart.Text(), "1") << "a stored 0 is corrected";
        EXPECT_EQ(d.txtReadMaximum.Text(), "20");
        // An unticked check digit still shows the first entry; the record keeps 0 for it.
        EXPECT_EQ(d.cmbDigitVer.ListIndex(), 0);
        EXPECT_EQ(d.cmbAutoEnter.Text(), "Scan+Enter");
        // The decimal places belong to Real lines; other types hide the list.
        EXPECT_FALSE(d.cmbDecimal.Visible());
        EXPECT_FALSE(d.txtFix.Enabled());
        EXPECT_EQ(d.ActiveControl(), &d.chkFix);
        EXPECT_EQ(d.ActiveCtrl, "chkFix");
        // Enter presses OK from any box that does not take the key itself, while Escape is not
        // tied to Cancel.
        EXPECT_TRUE(d.OKButton.Default());
        EXPECT_FALSE(d.CancelButton.Cancel());
        Ok(d);
    });
    EXPECT_EQ(Byte(OffStart), 1);
    // The unticked value and leading code stay zeroed; OK does not fill them with blanks.
    EXPECT_EQ(Text(OffValue, 10), Nuls(10));
    EXPECT_EQ(Text(OffLead, 6), Nuls(6));
    EXPECT_EQ(s.PjtModified, 1);
}

// Each case opens a new page, changes the record, plays the user and then compares only the bytes
// it lists.
TEST_F(FieldProperties, EditsAndWhatOkStores) {
    struct Case {
        const char* what;
        int type, input;
        std::function<void()> setup;
        std::function<void(dlgOtherProperties&)> act;
        std::vector<std::pair<int, std::string>> bytes; // offset, expected bytes
        int modified;
    };
    // A valid start position keeps the correction from 0 to 1 out of the way, so a modified flag
    // of 1 must come from the case's own edits.
    auto start1 = [this] { Byte(OffStart) = 1; };
    // Starts from 9, so that a stored 1 can be told from a byte that was left alone.
    auto start9 = [this] { Byte(OffStart) = 9; };
    const std::vector<Case> cases = {
        {"OK without a change", FdtText, 2, start1, Ok, {{OffValue, Nuls(10)}, {OffStart, "\1"}}, 0},
        {"Cancel after edits", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             // The tick moves the focus to the length box, so the keys that follow go there; the
             // initial value below works the same way.
             ft::click(d.chkFix);
             ft::type(d, "12");
             ft::click(d.chkInitial);
             ft::type(d, "abc");
             ft::click(d.CancelButton);
         },
         {{OffWFix, "\0"}, {OffFixLen, "\0"}, {OffValue, Nuls(10)}}, 0},
        {"closed by the frame after edits", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkRead);
             ft::type(d, "9");
             // Closing by the frame drops the edits just as Cancel does.
             ft::close(d);
         },
         {{OffWRead, std::string(1, '\0')}, {OffStart, "\1"}}, 0},
        {"fixed length: 300 becomes 255", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkFix);
             EXPECT_EQ(d.ActiveControl(), &d.txtFix) << "a user's tick moves the focus";
             // 30 still fits a byte, but the last 0 makes 300, which the box cuts to 255 at once.
             ft::type(d, "300");
             EXPECT_EQ(d.txtFix.Text(), "255");
             ft::choose(d.cmbFix, 3);
             Ok(d);
         },
         {{OffWFix, "\1"}, {OffFixLen, "\xff"}, {OffAlign, "\3"}}, 1},
        {"initial value of nine characters", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkInitial);
             // The field has ten bytes and the last stays NUL, so the box takes nine characters
             // and refuses the J.
             ft::type(d, "ABCDEFGHIJ");
             EXPECT_EQ(d.txtInitial.Text(), "ABCDEFGHI");
             Ok(d);
         },
         {{OffWInitial, "\1"}, {OffValue, std::string("ABCDEFGHI") + '\0'}}, 1},
        {"Integer initial value keeps digits", FdtInteger, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkInitial);
             // An Integer line refuses both the letter and the point as they are typed, leaving 1
             // and 2.
             ft::type(d, "1a.2");
             EXPECT_EQ(d.txtInitial.Text(), "12");
             Ok(d);
         },
         {{OffValue, std::string("12") + Nuls(8)}}, 1},
        {"Real initial value takes one point; decimal places", FdtReal, 2, start1,
         [](dlgOtherProperties& d) {
             ASSERT_TRUE(d.cmbDecimal.Visible());
             // Entry 0 is Variable and the rest are numbers up to 6, so the list index is itself
             // the stored byte.
             EXPECT_EQ(d.cmbDecimal.ListCount(), 7);
             EXPECT_EQ(d.cmbDecimal.List(0), "Variable");
             EXPECT_EQ(d.cmbDecimal.List(6), "6");
             ft::click(d.chkInitial);
             // The first point is taken, the second and the x are refused, so 1.5.3x leaves 1.53.
             ft::type(d, "1.5.3x");
             EXPECT_EQ(d.txtInitial.Text(), "1.53");
             ft::choose(d.cmbDecimal, 2);
             Ok(d);
         },
         {{OffValue, std::string("1.53") + Nuls(6)}, {OffDecimal, "\2"}}, 1},
        {"Boolean initial value takes one point", FdtBoolean, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkInitial);
             // Boolean follows the same one-point rule as Real, though it shows no decimal places.
             ft::type(d, "1..0");
             EXPECT_EQ(d.txtInitial.Text(), "1.0");
             EXPECT_FALSE(d.cmbDecimal.Visible());
             Ok(d);
         },
         {{OffValue, std::string("1.0") + Nuls(7)}, {OffDecimal, "\0"}}, 1},
        {"Keypad line: the barcode frame is unusable", FdtFixedData, 1, nullptr,
         [](dlgOtherProperties& d) {
             EXPECT_FALSE(d.fraBarcode.Enabled());
             EXPECT_FALSE(d.cmbAutoEnter.Enabled());
             // A control in a disabled frame cannot take the focus, so the call must leave it
             // where it was.
             d.chkRead.SetFocus();
             EXPECT_NE(d.ActiveControl(), &d.chkRead);
             // No setup gave this line a start position, so OK still corrects the 0 to 1, disabled
             // frame or not.
             Ok(d);
         },
         {{OffStart, "\1"}, {OffWRead, "\0"}, {OffAutoEnter, "\1"}}, 1},
        {"start position rules", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkRead);
             EXPECT_EQ(d.ActiveControl(), &d.txtReadStart);
             // The old 1 is replaced and not extended, so the box reads 25 and not 125.
             ft::type(d, "25");
             EXPECT_EQ(d.txtReadStart.Text(), "25");
             // The 9 makes 259, above what a byte holds, so the box shows 255.
             ft::type(d, "9");
             EXPECT_EQ(d.txtReadStart.Text(), "255");
             // While the user is still editing, an empty box is not turned into 1; otherwise the 7
             // typed next would give 17.
             ft::type(d, "\b\b\b");
             EXPECT_EQ(d.txtReadStart.Text(), "") << "an emptied box waits for the next digit";
             ft::type(d, "7");
             EXPECT_EQ(d.txtReadStart.Text(), "7");
             Ok(d);
         },
         {{OffWRead, "\1"}, {OffStart, "\7"}}, 1},
        {"an emptied start position left shows 1", FdtText, 2, start9,
         [](dlgOtherProperties& d) {
             ft::click(d.chkRead);
             Retype(d, d.txtReadStart, "\b");
             EXPECT_EQ(d.txtReadStart.Text(), "");
             // Leaving the box is what fills in the 1, before OK is pressed.
             ft::tab(d);
             EXPECT_EQ(d.txtReadStart.Text(), "1");
             Ok(d);
         },
         {{OffWRead, "\1"}, {OffStart, "\1"}}, 1},
        {"an emptied start position at OK (Enter) stores 1", FdtText, 2, start9,
         [](dlgOtherProperties& d) {
             ft::click(d.chkRead);
             Retype(d, d.txtReadStart, "\b");
             // Enter presses OK while the focus is still in the empty box, so OK has to apply the
             // minimum of 1 itself and cannot count on the box being left first.
             ft::pressKey(d, forms::key::Return);
         },
         {{OffWRead, "\1"}, {OffStart, "\1"}}, 1},
        {"maximum 75 is stored as 50", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkRead);
             Retype(d, d.txtReadMaximum, "75");
             // Two limits apply. The box accepts up to 80, so 75 stays visible, while OK stores no
             // more than 50, which is 0x32.
             EXPECT_EQ(d.txtReadMaximum.Text(), "75");
             Ok(d);
         },
         {{OffMaxLen, "\x32"}}, 1},
        {"maximum 90 becomes 80 and is stored as 50", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkRead);
             Retype(d, d.txtReadMaximum, "90");
             // Here both limits act in turn: 90 becomes 80 in the box and 50 in the record.
             EXPECT_EQ(d.txtReadMaximum.Text(), "80");
             Ok(d);
         },
         {{OffMaxLen, "\x32"}}, 1},
        {"an empty maximum stores 0", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkRead);
             // Unlike the start position, an empty maximum is not corrected and is stored as 0.
             Retype(d, d.txtReadMaximum, "\b");
             Ok(d);
         },
         {{OffMaxLen, std::string(1, '\0')}}, 1},
        {"a six-character leading code keeps five", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkLeadCode);
             EXPECT_EQ(d.ActiveControl(), &d.txtLeadCode);
             ft::type(d, "ABCDEFG");
             // The box holds six characters, but the six-byte field has to end in NUL, so OK
             // stores ABCDE and drops the F.
             EXPECT_EQ(d.txtLeadCode.Text(), "ABCDEF");
             Ok(d);
         },
         {{OffWLead, "\1"}, {OffLead, std::string("ABCDE") + '\0'}}, 1},
        {"input mark and check digit", FdtText, 2, start1,
         [](dlgOtherProperties& d) {
             ft::click(d.chkShowmark);
             EXPECT_EQ(d.ActiveControl(), &d.txtShowmark);
             ft::type(d, "*");
             ft::click(d.chkDigitVer);
             // The check digit byte is the list index plus 1, since 0 means no check: entry 7 is
             // stored as 8. The Auto Enter index below is stored unchanged.
             ft::choose(d.cmbDigitVer, 7);
             ft::choose(d.cmbAutoEnter, 3);
             Ok(d);
         },
         {{OffMark, "*"}, {OffCheckDigit, "\x08"}, {OffAutoEnter, "\3"}}, 1},
        {"a mark of blanks stores 0; unticked digit check stores 0", FdtText, 2,
         [this] {
             Byte(OffStart) = 1;
             Byte(OffMark) = '#';
             Byte(OffCheckDigit) = 3;
         },
         [](dlgOtherProperties& d) {
             EXPECT_EQ(d.txtShowmark.Text(), "#");
             // The reverse of the same rule: a stored 3 selects entry 2.
             EXPECT_EQ(d.cmbDigitVer.ListIndex(), 2);
             ft::focus(d.txtShowmark);
             ft::type(d, " ");
             ft::click(d.chkDigitVer);
             Ok(d);
         },
         {{OffMark, std::string(1, '\0')}, {OffCheckDigit, std::string(1, '\0')}}, 1},
        {"unticking the prefix clears its codes", FdtText, 2,
         [this] {
             Byte(OffStart) = 1;
             Byte(OffWPrefix) = 1;
             Byte(OffPrefix) = 0x41;
             Byte(OffPrefix + 1) = 0x42;
         },
         [](dlgOtherProperties& d) {
             // On opening, the zero codes after the last used one are not shown, whereas a list
             // fresh from the picker shows a space for each of its ten codes.
             EXPECT_EQ(d.txtPrefix.Text(), " A B");
             ft::click(d.chkPrefix);
             Ok(d);
         },
         {{OffWPrefix, std::string(1, '\0')}, {OffPrefix, Nuls(10)}}, 1},
        {"ticking the prefix again without a pick keeps the codes", FdtText, 2,
         [this] {
             Byte(OffStart) = 1;
             // The code is there but its flag is 0; ticking sets the flag and must not clear the
             // code.
             Byte(OffPrefix) = 0x41;
         },
         [](dlgOtherProperties& d) {
             ft::click(d.chkPrefix);
             Ok(d);
         },
         {{OffWPrefix, "\1"}, {OffPrefix, "A" + Nuls(9)}}, 1},
        {"a picked list then unticked stores no codes", FdtText, 2,
         [this] {
             Byte(OffStart) = 1;
             Byte(OffWPrefix) = 1;
             Byte(OffPrefix) = 0x41;
             services.onModal("dlgASCIITEXT", [](forms::Form& f) {
                 auto& p = static_cast<dlgASCIITEXT&>(f);
                 // Row 3, column 5 is code 16 * 4 + 2 = 66, the letter B.
                 ft::clickCell(p.MSHFgd, 3, 5);
                 ft::click(p.cmdCodeIDPara(1));
             });
         },
         [](dlgOtherProperties& d) {
             ft::click(d.txtPrefix);
             EXPECT_EQ(d.txtPrefix.Text(), " B" + std::string(9, ' '));
             // The untick comes after the pick and wins: neither the picked B nor the stored A may
             // remain.
             ft::click(d.chkPrefix);
             Ok(d);
         },
         {{OffWPrefix, std::string(1, '\0')}, {OffPrefix, Nuls(10)}}, 1},
        // A damaged line: bytes beyond the lists and check boxes holding neither 0 nor 1.
        {"out-of-range bytes are kept", FdtReal, 2,
         [this] {
             Byte(OffStart) = 1;
             Byte(OffAlign) = 7;
             Byte(OffAutoEnter) = 9;
             Byte(OffCheckDigit) = 20;
             Byte(OffDecimal) = 9;
             // Check boxes show nonzero bytes as ticked; OK must keep the 5 and the 2 rather than
             // write back a 1.
             Byte(OffWFix) = 5;
             Byte(OffWRead) = 2;
         },
         [](dlgOtherProperties& d) {
             EXPECT_EQ(d.cmbFix.ListIndex(), -1);
             EXPECT_EQ(d.cmbAutoEnter.ListIndex(), -1);
             EXPECT_EQ(d.cmbDecimal.ListIndex(), -1);
             EXPECT_EQ(d.chkDigitVer.Value(), 1);
             // A stored 20 would be entry 19 of a list of eight, so nothing is selected, yet the
             // box stays ticked because the byte is not 0.
             EXPECT_EQ(d.cmbDigitVer.ListIndex(), -1);
             EXPECT_EQ(d.chkFix.Value(), 1);
             EXPECT_TRUE(d.txtFix.Enabled());
             Ok(d);
         },
         {{OffAlign, "\7"}, {OffAutoEnter, "\x09"}, {OffCheckDigit, "\x14"}, {OffDecimal, "\x09"}, {OffWFix, "\5"},
          {OffWRead, "\2"}},
         0},
        {"a pasted mark outside the code page keeps the stored mark", FdtText, 2,
         [this] {
             Byte(OffStart) = 1;
             Byte(OffMark) = '#';
         },
         [](dlgOtherProperties& d) {
             ft::focus(d.txtShowmark);
             SelectAll(d.txtShowmark);
             ft::paste(d, "\xe6\x97\xa5"); // a character cp1252 lacks
             // The character has no byte in the code page, so OK leaves the # in place and the
             // flag at 0.
             Ok(d);
         },
         {{OffMark, "#"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.type, c.input, [&] { if (c.setup) c.setup(); }, c.act);
        // EXPECT and not ASSERT, so that one wrong byte does not hide the others or stop the later
        // cases; the trace names the case.
        for (const auto& [off, bytes] : c.bytes) EXPECT_EQ(Text(off, int(bytes.size())), bytes) << "offset " << off;
        EXPECT_EQ(s.PjtModified, c.modified);
        Close();
    }
}

TEST_F(FieldProperties, DoubleByteTextsAreFittedByWholeCharacters) {
    // Texts are limited by their bytes in the current code page, not by characters; in cp932 each
    // of these five takes two bytes.
    cp::setCurrent("cp932");
    const std::string nihongo = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\xbc\xa2\xe5\xad\x97"; // five double-byte characters
    Run(FdtText, 2, [&] { Byte(OffStart) = 1; }, [&](dlgOtherProperties& d) {
        ft::click(d.chkInitial);
        ft::type(d, nihongo);
        // A fifth character would need 10 bytes, one more than the box's 9.
        EXPECT_EQ(cp::fromUtf8(d.txtInitial.Text()).size(), 8u) << "four characters fit 9 bytes";
        ft::click(d.chkLeadCode);
        ft::type(d, nihongo);
        EXPECT_EQ(cp::fromUtf8(d.txtLeadCode.Text()).size(), 6u);
        ft::focus(d.txtShowmark);
        Ok(d);
    });
    const std::string ansi = cp::fromUtf8(nihongo);
    EXPECT_EQ(Text(OffValue, 10), ansi.substr(0, 8) + Nuls(2));
    // Five bytes would cut the third character in half, so OK goes back to two whole characters, 4
    // bytes, and fills the rest with NUL.
    EXPECT_EQ(Text(OffLead, 6), ansi.substr(0, 4) + Nuls(2)) << "the sixth byte goes; the field ends in NUL";
    // The code page is shared by the whole program, so it must not stay at cp932 for the tests
    // that follow.
    cp::setCurrent("");
}

TEST_F(FieldProperties, TheLoadMovesNoFocusAndAClickOnTheLeadingCodeSelectsIt) {
    Run(FdtText, 2,
        [&] {
            Byte(OffWLead) = 1;
            // Only two of the six bytes are written; the zeros after them end the text.
            std::memcpy(&Byte(OffLead), "AB", 2);
        },
        [](dlgOtherProperties& d) {
            // The load ticks the leading code box too, but only a user's tick may move the focus,
            // so it stays on the first control.
            EXPECT_EQ(d.ActiveControl(), &d.chkFix);
            EXPECT_TRUE(d.txtLeadCode.Enabled());
            ft::click(d.chkLeadCode); // off
            ft::click(d.chkLeadCode); // on again: the focus moves in
            EXPECT_EQ(d.ActiveControl(), &d.txtLeadCode);
            // The whole text AB is selected, ready to be overtyped; it also shows that unticking
            // and ticking again did not empty the box.
            EXPECT_EQ(d.txtLeadCode.SelLength(), 2);
            ft::click(d.CancelButton);
        });
    // The start position was 0 here and is corrected only by OK, so Cancel leaves the record and
    // the flag untouched.
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(FieldProperties, EveryTextIsBuiltInOrReadFromItsKey) {
    dlgOtherProperties* dlg = nullptr;
    ExpectKeyedTexts(
        [&](const std::string& lng) {
            Open(kTypeS, 0, lng);
            // A Real line, because that is the type whose dialog shows the decimal places checked
            // below.
            StoreLine(0, FdtReal);
            dlg = &forms::instance<dlgOtherProperties>();
        },
        [&] {
            // Valid only after the opening lambda has set dlg.
            dlgOtherProperties& d = *dlg;
            std::vector<KeyedText> t = {
                {CaptionOf(d.fraField), "Form", "Form Properties Field Data", "Field data"},
                {CaptionOf(d.chkFix), "Form", "Form Properties Fix Data Length", "Fix data length"},
                {CaptionOf(d.chkInitial), "Form", "Form Properties Initial value or text", "Initial value or text"},
                {CaptionOf(d.chkPrefix), "Form", "Form Properties Add prefix code", "Add prefix code"},
                {CaptionOf(d.chkSuffix), "Form", "Form Properties Add suffix code", "Add suffix code"},
                {CaptionOf(d.chkShowmark), "Form", "Form Properties Show input mark", "Show input mark"},
                {CaptionOf(d.lblDecimal), "Form", "Form Properties Label Decimal places", "Decimal places"},
                {CaptionOf(d.fraBarcode), "Form", "Form Properties Bar Code Input", "Barcode Input"},
                {CaptionOf(d.chkRead), "Form", "Form Properties Partial", "Read Partial Barcode"},
                {CaptionOf(d.lblStart), "Form", "Form Properties Start Position", "Start position:"},
                {CaptionOf(d.lblMaximum), "Form", "Form Properties Maximum Length", "Maximum length:"},
                {CaptionOf(d.chkLeadCode), "Form", "Form Properties Leading Code", "Check leading code"},
                {CaptionOf(d.chkDigitVer), "Form", "Form Properties Digit Verification", "Check Digit Verification:"},
                {CaptionOf(d.lblAutoEnter), "Form", "Form Properties Auto Enter", "Auto Enter:"},
                {CaptionOf(d.OKButton), "Quornwork", "Button OK", "OK"},
                {CaptionOf(d.CancelButton), "Quornwork", "Button Cancel", "Cancel"},
                {EntryOf(d.cmbDecimal, 0), "Form", "Form Properties Combo Decimal places", "Variable"},
            };
            const char* align[] = {"Left Aligned ( Padded with Space )", "Right Aligned ( Filled with Space )",
                                   "Left Aligned ( Padded with 0 )", "Right Aligned ( Filled with 0 )"};
            for (int i = 0; i < 4; ++i)
                t.push_back({EntryOf(d.cmbFix, i), "Form", "Form Properties Align" + std::to_string(i), align[i]});
            const char* digit[] = {"MOD 10  Double-Add-Double (next high)", "MOD 10  Add-Double-Add (next high)",
                                   "MOD 10  Triple-Add-Triple (next high)", "MOD 11  Repeat Arithmetic (next high)",
                                   "MOD 10  Double-Add-Double (next low)",  "MOD 10  Add-Double-Add (next low)",
                                   "MOD 10  Triple-Add-Triple (next low)",  "MOD 11  Repeat Arithmetic (next low)"};
            // These keys count from 0 like the list, not from 1 like the stored check digit.
            for (int i = 0; i < 8; ++i)
                t.push_back({EntryOf(d.cmbDigitVer, i), "Form", "Form Properties Digit Verification" + std::to_string(i),
                             digit[i]});
            const char* enter[] = {"No", "Scan+Enter", "Enter+Scan", "Enter+Scan+Enter"};
            for (int i = 0; i < 4; ++i)
                t.push_back({EntryOf(d.cmbAutoEnter, i), "Form", "Form Properties Auto Enter" + std::to_string(i), enter[i]});
            // The title has no key, so it must read the same in each language opened.
            EXPECT_EQ(d.Caption(), "Properties") << "a fixed title";
            return t;
        });
}

} // namespace
