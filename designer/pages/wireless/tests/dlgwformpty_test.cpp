// The wireless field properties dialog through the scripted modal runner, driven as a user drives
// it: each case compares the bytes 212-563 of the form (every other byte must stay) and the
// modified flag.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "designer/pages/forms/code_picker.h"
#include "designer/pages/wireless/dlgwformpty.h"
#include "designer/project/construction.h"
#include "platform/forms/test.h"

namespace designer {
namespace {

namespace ft = forms::test;

// The count constructor is needed because a literal with a NUL in it would end at the first one
// when turned into a string.
std::string Nuls(std::size_t n) { return std::string(n, '\0'); }

// Form offsets of line l's properties.
namespace off {
inline int Initial(int l) { return 212 + l; }
inline int Value(int l) { return 220 + 10 * l; }
inline int WPrefix(int l) { return 300 + l; }
inline int Prefix(int l) { return 308 + 10 * l; }
inline int WSuffix(int l) { return 388 + l; }
inline int Suffix(int l) { return 396 + 10 * l; }
inline int WRead(int l) { return 476 + l; }
inline int Start(int l) { return 484 + l; }
inline int Maximum(int l) { return 492 + l; }
inline int WLead(int l) { return 500 + l; }
inline int Lead(int l) { return 508 + 6 * l; }
inline int AutoEnter(int l) { return 556 + l; }
} // namespace off

// Show queues the user's actions for the dialog and opens it on form 2, and the tests then read
// the same form through F and Bytes. The dialog works on the live state behind s, so there is
// nothing to fetch back after it closes. The member s refers into scoped and must stay declared
// after it, since members are built in that order.
class WFieldProperties : public ::testing::Test {
public:
    ft::ScriptedServices services;
    ScopedState scoped;
    DesignerState& s = scoped.get();

    WFieldProperties() {
        s.TerminalType = kTypeSWlan;
        PjtInit(s, nullptr);
    }
    // The body of the destructor runs before the members are destroyed, so the form instances are
    // reset while the services and the state still exist.
    ~WFieldProperties() override { forms::resetInstances(); }

    WFormRecord& F() { return s.W.Form[1]; }
    // A live view of the record, not a copy: a case that needs the earlier bytes must copy them
    // before it shows the dialog.
    std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(&F()); }
    // The length is passed explicitly so that NULs inside the field stay in the result.
    std::string Text(int offset, int n) { return std::string(reinterpret_cast<char*>(Bytes()) + offset, std::size_t(n)); }

    // Shows the dialog on line `line` of form 2 as the form page does, with `act` as the user.
    void Show(int line, const std::function<void(dlgWFormPty&)>& act) {
        // Queued before Show below, because the script has to be in place when the modal run
        // starts.
        services.onModal("dlgWFormPty", [act](forms::Form& f) { act(static_cast<dlgWFormPty&>(f)); });
        auto& dlg = forms::instance<dlgWFormPty>();
        // Zero-based, so 1 is form 2; it must name the same form as F(), or the tests would
        // compare a record the dialog never touched.
        dlg.Form_Index = 1;
        dlg.Line_Index = static_cast<std::int16_t>(line);
        dlg.Show(forms::Modal);
    }
    // A picker run: the cells clicked (row, col of the code name grid), then OK or Cancel.
    void OnPicker(std::vector<std::pair<int, int>> cells, bool ok) {
        // The cells are captured by value because the script runs later, when the parameter of
        // OnPicker is already gone.
        services.onModal("dlgASCIITEXT", [cells, ok](forms::Form& f) {
            auto& p = static_cast<dlgASCIITEXT&>(f);
            for (auto [r, c] : cells) ft::clickCell(p.MSHFgd, r, c);
            // Button 1 confirms the clicked codes and button 2 drops them.
            ft::click(p.cmdCodeIDPara(ok ? 1 : 2));
        });
    }
    // It has the signature of a case's act, so a case that only confirms can name it directly.
    static void Ok(dlgWFormPty& d) { ft::click(d.OKButton); }
    static void Retype(dlgWFormPty& d, forms::TextBox& box, std::string_view text) {
        // Keys go to the control with the focus, so the box is focused first; with its whole text
        // selected, the first key replaces the old value, and a lone backspace empties the box.
        ft::focus(box);
        SelectAll(box);
        ft::type(d, text);
    }
};

TEST_F(WFieldProperties, ANewLineShowsItsDefaultsAndOkStoresTheCorrectedStart) {
    // A line other than 0 shows that the dialog indexes each property by line: the start checked
    // below is byte 484 + 3 = 487.
    const int l = 3;
    F().Data_Type[l] = WdtText;
    s.PjtModified = 0;
    Show(l, [](dlgWFormPty& d) {
        EXPECT_EQ(d.Caption(), "Properties");
        for (auto* chk : {&d.chkInitial, &d.chkPrefix, &d.chkSuffix, &d.chkRead, &d.chkLeadCode})
            EXPECT_EQ(chk->Value(), 0) << chk->Name();
        EXPECT_EQ(d.chkAutoEnter.Value(), 1);
        EXPECT_EQ(d.txtReadStart.Text(), "1");
        EXPECT_EQ(d.txtReadMaximum.Text(), "20");
        // An empty code place is shown as one space, so ten empty places give ten spaces.
        EXPECT_EQ(d.txtPrefix.Text(), std::string(10, ' '));
        EXPECT_EQ(d.txtSuffix.Text(), std::string(10, ' '));
        // The element type is spelled out because the list mixes text boxes and a label, which
        // have only the base class in common.
        for (forms::Control* c : std::initializer_list<forms::Control*>{&d.txtInitial, &d.txtPrefix, &d.txtSuffix,
                                                                        &d.txtReadStart, &d.txtReadMaximum,
                                                                        &d.lblStart, &d.txtLeadCode})
            EXPECT_FALSE(c->Enabled()) << c->Name();
        EXPECT_TRUE(d.fraBarcode.Enabled());
        // Loading the values must leave the focus on the first box; only a tick by the user moves
        // it into a field.
        EXPECT_EQ(d.ActiveCtrl, "chkInitial");
        EXPECT_EQ(d.fraField.Caption(), "Field data");
        EXPECT_EQ(d.chkAutoEnter.Caption(), "Auto Enter");
        Ok(d);
    });
    // Nothing was edited, yet the start shown as 1 differs from the stored byte, so OK writes it
    // and the modified flag rises.
    EXPECT_EQ(Bytes()[off::Start(l)], 1);
    EXPECT_EQ(s.PjtModified, 1);
}

TEST_F(WFieldProperties, EditsAndWhatOkStores) {
    struct Case {
        const char* what;
        int type, input;
        std::function<void(WFieldProperties&)> setup; // before the dialog opens
        std::function<void(dlgWFormPty&)> act;
        // Changes laid over a snapshot taken after setup; an empty list means that the dialog may
        // change nothing.
        std::vector<std::pair<int, std::string>> bytes; // offsets (line 0) and their new bytes
        int modified;
    };
    // A start of 1 needs no correction at load. Without it, OK would store the start in every case
    // and raise the flag, and "OK without a change" could not expect 0.
    auto plain = [](WFieldProperties& t) {
        t.F().FieldProperties.Start_Position[0] = 1;
    };
    // Prefix, initial value and leading code are all filled and ticked, so a click on one of these
    // boxes clears it, and the cases can tell which data survives that.
    auto withCodes = [](WFieldProperties& t) {
        auto& p = t.F().FieldProperties;
        p.Start_Position[0] = 1;
        p.W_Prefix[0] = 1;
        p.Prefix[0][0] = 0x41;
        p.Prefix[0][2] = 0x42; // after an empty place
        p.W_Initial_Value_or_Text[0] = 1;
        p.Value_or_Text[0].set("abc");
        p.W_Check_Leading_Code[0] = 1;
        p.Leading_Code[0].set("X1");
    };
    const std::string ab = std::string("A\0B", 3);
    const std::vector<Case> cases = {
        {"OK without a change", WdtText, 2, plain, Ok, {}, 0},
        {"OK without a change, codes loaded in all places", WdtText, 2, withCodes,
         [](dlgWFormPty& d) {
             // A code is shown as a space and its character, an empty place as one space: " A", "
             // ", " B" and seven more spaces make 12 characters.
             EXPECT_EQ(d.txtPrefix.Text(), " A  B       ");
             Ok(d);
         },
         {}, 0},
        {"a flag above 1 stays while its box stays ticked", WdtText, 2,
         [](WFieldProperties& t) {
             t.F().FieldProperties.Start_Position[0] = 1;
             t.F().FieldProperties.W_Read_Partial_Code[0] = 7;
         },
         [](dlgWFormPty& d) {
             // The box can only show 1 for the stored 7. OK has to compare tick with tick; writing
             // the box value back would turn byte 476 from 7 into 1 and raise the flag.
             EXPECT_EQ(d.chkRead.Value(), 1);
             Ok(d);
         },
         {}, 0},
        {"Cancel after edits", WdtText, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkInitial);
             ft::type(d, "abc");
             ft::click(d.chkRead);
             ft::click(d.CancelButton);
         },
         {}, 0},
        {"closed by the frame after edits", WdtText, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkLeadCode);
             ft::type(d, "9");
             // Closing by the frame counts as Cancel, so the tick and the typed 9 are both lost.
             ft::close(d);
         },
         {}, 0},
        {"initial value of nine characters", WdtText, 2, plain,
         [](dlgWFormPty& d) {
             // The tick enables the text box and moves the focus into it, which is why the keys
             // below need no separate focus call.
             ft::click(d.chkInitial);
             EXPECT_EQ(d.ActiveControl(), &d.txtInitial) << "a user's tick moves the focus";
             ft::type(d, "ABCDEFGHIJ");
             // The field has ten bytes and the last is kept for the closing NUL, so the tenth key,
             // J, is refused.
             EXPECT_EQ(d.txtInitial.Text(), "ABCDEFGHI");
             Ok(d);
         },
         {{off::Initial(0), "\1"}, {off::Value(0), "ABCDEFGHI" + Nuls(1)}}, 1},
        {"Integer initial value keeps digits", WdtInteger, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkInitial);
             ft::type(d, "1a.2");
             // The letter and the point are dropped one by one, and the digits around them stay.
             EXPECT_EQ(d.txtInitial.Text(), "12");
             Ok(d);
         },
         {{off::Initial(0), "\1"}, {off::Value(0), "12" + Nuls(8)}}, 1},
        {"Real initial value takes one point", WdtReal, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkInitial);
             ft::type(d, "1.5.3x");
             // The first point is taken; the second point and the x are refused, so the 3 follows
             // the 5.
             EXPECT_EQ(d.txtInitial.Text(), "1.53");
             Ok(d);
         },
         {{off::Initial(0), "\1"}, {off::Value(0), "1.53" + Nuls(6)}}, 1},
        {"Boolean initial value takes the Real filter", WdtBoolean, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkInitial);
             ft::type(d, "1..0b");
             EXPECT_EQ(d.txtInitial.Text(), "1.0");
             Ok(d);
         },
         {{off::Initial(0), "\1"}, {off::Value(0), "1.0" + Nuls(7)}}, 1},
        {"Lookup initial value: one yes/no character", WdtLookup, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkInitial);
             ft::type(d, "xY");
             // The x is refused without using up the single place, and Y keeps its case.
             EXPECT_EQ(d.txtInitial.Text(), "Y");
             ft::type(d, "n");
             EXPECT_EQ(d.txtInitial.Text(), "Y") << "one character";
             Ok(d);
         },
         {{off::Initial(0), "\1"}, {off::Value(0), "Y" + Nuls(9)}}, 1},
        {"Text initial value takes every key", WdtText, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkInitial);
             ft::type(d, "a.b-1");
             Ok(d);
         },
         {{off::Initial(0), "\1"}, {off::Value(0), "a.b-1" + Nuls(5)}}, 1},
        {"the data type is read at each key", WdtText, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkInitial);
             ft::type(d, "a");
             // The record is changed while the dialog is open. The filter must follow it at once:
             // b is now refused and 1 is taken, while the a typed earlier stays. Byte 12 is in the
             // expected list because this line writes it, not the dialog.
             State().W.Form[1].Data_Type[0] = WdtInteger;
             ft::type(d, "b1");
             EXPECT_EQ(d.txtInitial.Text(), "a1");
             Ok(d);
         },
         {{off::Initial(0), "\1"}, {off::Value(0), "a1" + Nuls(8)}, {12, "\2"}}, 1},
        {"clearing the initial value keeps its text", WdtText, 2, withCodes,
         [](dlgWFormPty& d) {
             ft::click(d.chkInitial);
             // The box was ticked by withCodes, so the click clears it. Only flag byte 212 goes to
             // 0; "abc" stays in the record, although its text box is disabled.
             EXPECT_FALSE(d.txtInitial.Enabled());
             Ok(d);
         },
         {{off::Initial(0), std::string(1, '\0')}}, 1},
        {"leading code: a sixth character never enters", WdtText, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkLeadCode);
             EXPECT_EQ(d.ActiveControl(), &d.txtLeadCode);
             ft::type(d, "ABCDEF");
             // Five characters and the closing NUL fill the six bytes.
             EXPECT_EQ(d.txtLeadCode.Text(), "ABCDE");
             Ok(d);
         },
         {{off::WLead(0), "\1"}, {off::Lead(0), "ABCDE" + Nuls(1)}}, 1},
        {"leading code pasted, cut by whole characters", WdtText, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkLeadCode);
             // A paste brings all the characters at once, so the limit has to cut the text here
             // instead of refusing a key; the result is the same as for typed keys.
             ft::paste(d, "ABCDEFGH");
             EXPECT_EQ(d.txtLeadCode.Text(), "ABCDE");
             Ok(d);
         },
         {{off::WLead(0), "\1"}, {off::Lead(0), "ABCDE" + Nuls(1)}}, 1},
        {"clearing the leading code keeps its text", WdtText, 2, withCodes,
         [](dlgWFormPty& d) {
             ft::click(d.chkLeadCode);
             Ok(d);
         },
         {{off::WLead(0), std::string(1, '\0')}}, 1},
        {"start and maximum clamp as typed", WdtText, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkRead);
             EXPECT_EQ(d.ActiveControl(), &d.txtReadStart);
             ft::type(d, "0");
             // The 0 is below the range and is replaced at once.
             EXPECT_EQ(d.txtReadStart.Text(), "1");
             // The replaced digit is left selected, so the next key overwrites it instead of being
             // added to it.
             EXPECT_EQ(d.txtReadStart.SelLength(), 1);
             Retype(d, d.txtReadStart, "300");
             // Up to "30" the value is in range; the third key makes it 300, which is cut to 255,
             // the largest value the byte can hold.
             EXPECT_EQ(d.txtReadStart.Text(), "255");
             Retype(d, d.txtReadMaximum, "60");
             // The 6 alone is accepted, and only 60 passes the limit of 50.
             EXPECT_EQ(d.txtReadMaximum.Text(), "50");
             Retype(d, d.txtReadMaximum, "\b");
             // An emptied box falls back to the lowest value, 1.
             EXPECT_EQ(d.txtReadMaximum.Text(), "1");
             Retype(d, d.txtReadMaximum, "x7");
             EXPECT_EQ(d.txtReadMaximum.Text(), "7");
             Ok(d);
         },
         {{off::WRead(0), "\1"}, {off::Start(0), "\xff"}, {off::Maximum(0), "\7"}}, 1},
        {"a stored maximum above 50 shows and stores 50", WdtText, 2,
         [](WFieldProperties& t) {
             t.F().FieldProperties.Start_Position[0] = 1;
             t.F().FieldProperties.Maximum_Length[0] = 90;
         },
         [](dlgWFormPty& d) {
             // The limit also applies at load. The text now differs from the stored 90, so OK
             // stores 50 (0x32) and raises the flag without any edit.
             EXPECT_EQ(d.txtReadMaximum.Text(), "50");
             Ok(d);
         },
         {{off::Maximum(0), "\x32"}}, 1},
        {"Keypad line: barcode disabled, the clamped start still stored", WdtText, 1, nullptr,
         [](dlgWFormPty& d) {
             // Input type 1 disables the frame together with the controls in it. No setup runs, so
             // the start is as a new project leaves it and is still corrected and stored by OK.
             for (forms::Control* c : std::initializer_list<forms::Control*>{&d.fraBarcode, &d.chkRead, &d.txtReadStart,
                                                                             &d.chkLeadCode, &d.chkAutoEnter})
                 EXPECT_FALSE(c->Enabled()) << c->Name();
             EXPECT_EQ(d.chkAutoEnter.Value(), 1);
             Ok(d);
         },
         {{off::Start(0), "\1"}}, 1},
        {"auto enter cleared", WdtText, 2, plain,
         [](dlgWFormPty& d) {
             ft::click(d.chkAutoEnter);
             Ok(d);
         },
         {{off::AutoEnter(0), std::string(1, '\0')}}, 1},
        {"clearing the prefix clears its codes", WdtText, 2, withCodes,
         [](dlgWFormPty& d) {
             // Unlike the initial value and the leading code, which keep their text, the codes are
             // wiped with the flag: all ten bytes go to zero, including B in the third place.
             ft::click(d.chkPrefix);
             Ok(d);
         },
         {{off::WPrefix(0), std::string(1, '\0')}, {off::Prefix(0), Nuls(10)}}, 1},
        {"ticking without a pick keeps the codes", WdtText, 2,
         [](WFieldProperties& t) {
             t.F().FieldProperties.Start_Position[0] = 1;
             t.F().FieldProperties.Suffix[0][0] = 0x0D;
         },
         [](dlgWFormPty& d) {
             // Code 0x0D is stored while its flag is 0. The tick alone opens no picker and must
             // not wipe the code, so only flag byte 388 changes.
             ft::click(d.chkSuffix);
             EXPECT_TRUE(d.txtSuffix.Enabled());
             Ok(d);
         },
         {{off::WSuffix(0), "\1"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new project, so no edit of an earlier case reaches the next;
        // type, input and setup must follow this call.
        PjtInit(s, nullptr);
        F().Data_Type[0] = std::uint8_t(c.type);
        F().Input_Type[0] = std::uint8_t(c.input);
        if (c.setup) c.setup(*this);
        // Cleared after the setup, so the flag tells only what the dialog did.
        s.PjtModified = 0;
        // The copy has to be made after setup and before Show, because Bytes() would already show
        // the dialog's changes afterwards. The explicit size keeps the NULs.
        std::string expected(reinterpret_cast<const char*>(Bytes()), sizeof(WFormRecord));
        // As many bytes are replaced as are put in, so the length stays and later offsets don't
        // shift.
        for (const auto& [offset, bytes] : c.bytes) expected.replace(std::size_t(offset), bytes.size(), bytes);
        Show(0, c.act);
        const std::string now(reinterpret_cast<const char*>(Bytes()), sizeof(WFormRecord));
        EXPECT_EQ(now.substr(0, 212), expected.substr(0, 212));
        // The property bytes are compared one by one so that a failure names its offset; the casts
        // print them as numbers from 0 to 255 instead of characters.
        for (int o = 212; o < 564; ++o)
            EXPECT_EQ(int(std::uint8_t(now[std::size_t(o)])), int(std::uint8_t(expected[std::size_t(o)]))) << "offset " << o;
        EXPECT_EQ(now.substr(564), expected.substr(564));
        EXPECT_EQ(s.PjtModified, c.modified);
    }
}

TEST_F(WFieldProperties, CodesArePickedConfirmedReplacedOrKept) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::pair<int, int>>> picks; // each a confirmed run; empty list: confirmed with none
        bool cancelLast;                                    // one more run, cancelled
        std::string shown;
        std::string stored; // the ten prefix codes
    };
    // Column 5 of rows 2, 3 and 4 holds A, B and C, so the picks can be read from the expected
    // text.
    const Case cases[] = {
        {"three codes", {{{2, 5}, {3, 5}, {4, 5}}}, false, " A B C       ", "ABC" + Nuls(7)},
        {"picked again", {{{2, 5}}, {{3, 5}}}, false, " B         ", "B" + Nuls(9)},
        {"picked, then cancelled", {{{2, 5}, {3, 5}}}, true, " A B        ", "AB" + Nuls(8)},
        {"confirmed with nothing", {{}}, false, std::string(10, ' '), Nuls(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PjtInit(s, nullptr);
        F().Data_Type[0] = WdtText;
        F().FieldProperties.Start_Position[0] = 1;
        // The flag stays 0, so the click below ticks the box. In every case the old code must be
        // gone at the end, even when the picker is confirmed with nothing.
        F().FieldProperties.Prefix[0][0] = 0x39; // replaced by every confirmed run
        s.PjtModified = 0;
        // One script for each opening of the picker, queued in the order in which the dialog will
        // open it, with the cancelled run last.
        for (const auto& run : c.picks) OnPicker(run, true);
        // Row 4 would give C, so a C in the text or the record would mean that a cancelled pick
        // was taken.
        if (c.cancelLast) OnPicker({{4, 5}}, false);
        Show(0, [&](dlgWFormPty& d) {
            ft::click(d.chkPrefix);
            // The picker must open exactly as often as runs were queued. Openings alternate
            // between a click and a key, so the cases with two runs cover both ways.
            for (std::size_t k = 0; k < c.picks.size() + (c.cancelLast ? 1 : 0); ++k) {
                if (k % 2 == 0) ft::click(d.txtPrefix);
                else {
                    ft::focus(d.txtPrefix);
                    ft::type(d, "z"); // a key opens the picker and is dropped
                }
            }
            EXPECT_EQ(d.txtPrefix.Text(), c.shown);
            Ok(d);
        });
        EXPECT_EQ(Text(off::Prefix(0), 10), c.stored);
        // The flag follows the tick, not the codes: it is 1 even when all ten places are empty.
        EXPECT_EQ(Bytes()[off::WPrefix(0)], 1);
        EXPECT_EQ(s.PjtModified, 1);
    }
}

} // namespace
} // namespace designer
