// User form and menu widgets: the package files' text and the InputFlag rows after the run.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "generator/tests/maketpk_fixture.h"

namespace generator::test {
namespace {

using Row = std::array<int16_t, 10>;

Row inputFlags(int f) {
    Row r{};
    for (int c = 0; c < 10; ++c) r[c] = kit().InputFlag[f][c];
    return r;
}

// Both indexes count from 0 while the package text counts from 1, so line(2, 0, ...) comes out
// under Form 3. Other members of the line are left alone.
void line(int f, int l, int type, const std::string& prompt = "") {
    kit().Forms[f].Lines[l].Data_Type = static_cast<int16_t>(type);
    kit().Forms[f].Lines[l].Prompt = prompt;
}

// The settings are held as a function because the cases are built while the tests are registered,
// and the kit must not change until the test body runs.
struct FormCase {
    const char* name;
    std::function<void()> set;
    std::string text;   // the whole of UsrFrmWidget.tpk
    Row flags;          // InputFlag row of form 0 after the run
};
// The test framework finds this through the argument's namespace. Without it a failure would show
// the bytes of the struct instead of the case name.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class FormWidgets : public MakeTpkTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormWidgets, TextAndInputFlags) {
    kit().FontArray[0] = "f0";
    kit().FontArray[1] = "f1";
    kit().FontArray[4] = "g1";
    // Comes after the font names, so a case can add or replace one, as Font2WritesFourLines does
    // with entry 2.
    GetParam().set();
    ASSERT_TRUE(run());
    EXPECT_EQ(slurp(package("UsrFrmWidget")), GetParam().text);
    EXPECT_EQ(inputFlags(0), GetParam().flags);
}

// These two lines open a form's block and an empty line closes it, hence the double newline that
// ends the expected texts.
const std::string kHead1 = "/***** Form 1 set *****/\nWIDGET pMainForm1 = Widget.CreateMainScreen(pForm1, 0, 0, 160, 120, 120);\n";

INSTANTIATE_TEST_SUITE_P(
    Edges, FormWidgets,
    ::testing::Values(
        FormCase{"FormsOneAndThree",
                 [] {
                     line(0, 0, 5, "Hi");
                     // The form between them has no line set and gets no block, so the text goes
                     // from Form 1 straight to Form 3.
                     line(2, 0, 5, "Yo");
                 },
                 kHead1 + "Widget.CreateLabel(pMainForm1, 0, 0, 160, 15, \"Hi\", \"f0.tfn\", 0);\n\n"
                          "/***** Form 3 set *****/\nWIDGET pMainForm3 = Widget.CreateMainScreen(pForm3, 0, 0, 160, 120, 120);\n"
                          "Widget.CreateLabel(pMainForm3, 0, 0, 160, 15, \"Yo\", \"f0.tfn\", 0);\n\n",
                 Row{0, 0, 0, 0, 0, 0, 0, 0, 9, 0}},
        FormCase{"InputWithTwoContinuationLines",
                 [] {
                     line(0, 0, 1);
                     auto& l = kit().Forms[0].Lines[0];
                     l.Min_Len = 1;
                     l.Max_Len = 20;
                     l.AutoEnter = 1;
                     // Kind 7 after an input stretches that input and writes no widget of its own.
                     // Two such lines raise its height from 13 to 13 + 2 * 15 = 43 and its seventh
                     // argument from 1 to 3, and the next label starts at 3 * 15 = 45.
                     line(0, 1, 7);
                     line(0, 2, 7);
                     line(0, 3, 5, "Next");
                 },
                 kHead1 + "Widget.CreateLabel(pMainForm1, 0, 0, 160, 15, \"\", \"f0.tfn\", 0);\n"
                          "WIDGET pInput1Form1 = Widget.CreateInput(pMainForm1, 0, 0, 160, 43, 97, 3, 22, 1, 20, \"\", \"\", \"f0.tfn\", 0, 7);\n"
                          "Widget.CreateLabel(pMainForm1, 0, 45, 160, 15, \"Next\", \"f0.tfn\", 0);\n\n",
                 Row{1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        FormCase{"TenCharacterPromptFont1",
                 [] {
                     kit().Forms[0].Font = 1;
                     // Font 1 counts 10 pixels a character and 20 a line. The input therefore
                     // starts at 10 * 10 = 100, gets the remaining 60 pixels and is 18 high, 2
                     // less than its line.
                     line(0, 0, 2, "0123456789");
                 },
                 "/***** Form 1 set *****/\nWIDGET pMainForm1 = Widget.CreateMainScreen(pForm1, 0, 0, 160, 120, 120);\n"
                 "Widget.CreateLabel(pMainForm1, 0, 0, 160, 20, \"0123456789\", \"f1.tfn\", 0);\n"
                 "WIDGET pInput1Form1 = Widget.CreateInput(pMainForm1, 100, 0, 60, 18, 33, 1, 7, 0, 0, \"\", \"\", \"f1.tfn\", 1, 9);\n\n",
                 Row{1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        FormCase{"LongPromptWidthIsAbsolute",
                 [] {
                     kit().Forms[0].Font = 1;
                     // Together with Font 1 this picks FontArray entry 4, so the text names g1.tfn
                     // and not f1.tfn.
                     kit().Forms[0].FontType = 1;
                     // The prompt is wider than the screen: 160 - 180 = -20 is written as a width
                     // of 20. The eighth argument keeps the sign, -20 / 10 + 1 = -1, where the
                     // ten-character prompt gives 60 / 10 + 1 = 7.
                     line(0, 0, 3, "012345678901234567");   // 18 characters: x = 180
                 },
                 "/***** Form 1 set *****/\nWIDGET pMainForm1 = Widget.CreateMainScreen(pForm1, 0, 0, 160, 120, 120);\n"
                 "Widget.CreateLabel(pMainForm1, 0, 0, 160, 20, \"012345678901234567\", \"g1.tfn\", 0);\n"
                 "WIDGET pInput1Form1 = Widget.CreateInput(pMainForm1, 180, 0, 20, 18, 33, 1, -1, 0, 0, \"\", \"\", \"g1.tfn\", 3, 10);\n\n",
                 Row{1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        FormCase{"BarcodeFeatureAndPartialReading",
                 [] {
                     KitBarcode& b = kit().Barcode;
                     b.UPCEAN = 262144;
                     // Written in whole hundreds in the top byte, with CodeSupplements below: 250
                     // / 100 = 2, and (2 << 24) + 7 = 33554439.
                     b.TimeToFindSupplement = 250;
                     b.CodeSupplements = 7;
                     // Two settings share one number, this one in the upper half: (1 << 16) + 2 =
                     // 65538.
                     b.Code3993 = 1;
                     b.I2of5 = 2;
                     // This and the next three settings take one byte each, highest first: 1, 2,
                     // 3, 4 become 0x01020304 = 16909060.
                     b.I2of5Lock1 = 1;
                     b.I2of5Lock2 = 2;
                     b.I2of5Min = 3;
                     b.S2of5Lock = 4;
                     // A negative upper half is added with its sign, which leaves Codabar intact
                     // below it: -65536 + 5 = -65531.
                     b.Code128 = -1;
                     b.Codabar = 5;
                     b.opMSIUKPlessey = 1;
                     b.opCode11Telepen = 2;
                     b.MSIUKPlessey = 3;
                     b.Code11Telepen = 4;
                     b.RSS = 9;
                     line(0, 0, 1);
                     auto& l = kit().Forms[0].Lines[0];
                     l.Input_Type = 2;
                     l.W_Read_Partial_Code = 1;
                     l.Start_Position = 3;
                     l.Maximum_Length = 5;
                     l.W_Initial_Value_or_Text = 1;
                     // The text lands inside a quoted literal of the generated code, so a quote
                     // gets a backslash in front and the backslash of Leading_Code is doubled.
                     l.Value_or_Text = "a\"b";
                     l.W_Check_Leading_Code = 1;
                     l.Leading_Code = "\\1";
                 },
                 kHead1 + "Widget.CreateLabel(pMainForm1, 0, 0, 160, 15, \"\", \"f0.tfn\", 0);\n"
                          "WIDGET pInput1Form1 = Widget.CreateInput(pMainForm1, 0, 0, 160, 13, 35, 1, 22, 0, 0, \"a\\\"b\", \"\\\\1\", \"f0.tfn\", 0, 7);\n"
                          "Widget.SetBarcodeFeature(pInput1Form1, 524288, 33554439, 65538, 16909060, -65531, 17104900, 9, 0, 0, 50660611);\n\n",
                 Row{1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        FormCase{"BarcodeArithmeticWraps",
                 [] {
                     kit().Barcode.UPCEAN = 0x7fffffff;
                     // 32767 / 100 is 327, or 0x147. After the shift only its low byte fits in 32
                     // bits, which leaves 0x47000000 = 1191182336.
                     kit().Barcode.TimeToFindSupplement = 32767;   // 327 << 24 wraps
                     // For kind 8 the eighth argument and the maximum length are both 1, however
                     // much room is left; here that is 153 pixels.
                     line(0, 0, 8, "Q");
                     kit().Forms[0].Lines[0].Input_Type = 1;
                 },
                 kHead1 + "Widget.CreateLabel(pMainForm1, 0, 0, 160, 15, \"Q\", \"f0.tfn\", 0);\n"
                          "WIDGET pInput1Form1 = Widget.CreateInput(pMainForm1, 7, 0, 153, 13, 33, 1, 1, 0, 1, \"\", \"\", \"f0.tfn\", 2, 7);\n"
                          "Widget.SetBarcodeFeature(pInput1Form1, 2147467265, 1191182336, 0, 0, 0, 0, 0, 0, 0, 0);\n\n",
                 Row{1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        FormCase{"InputLinesAtThreeAndSix",
                 [] {
                     line(0, 2, 1);
                     // Lines left unset still take up their height, so the third line sits at 2 *
                     // 15 = 30 and the sixth at 5 * 15 = 75. The widget names carry the line
                     // number.
                     line(0, 5, 8);
                     // While this is 0 the text below is not used, and the input's first string
                     // stays empty.
                     kit().Forms[0].Lines[2].W_Initial_Value_or_Text = 0;
                     kit().Forms[0].Lines[2].Value_or_Text = "ignored";
                 },
                 kHead1 + "Widget.CreateLabel(pMainForm1, 0, 30, 160, 15, \"\", \"f0.tfn\", 0);\n"
                          "WIDGET pInput3Form1 = Widget.CreateInput(pMainForm1, 0, 30, 160, 13, 33, 1, 22, 0, 0, \"\", \"\", \"f0.tfn\", 0, 7);\n"
                          "Widget.CreateLabel(pMainForm1, 0, 75, 160, 15, \"\", \"f0.tfn\", 0);\n"
                          "WIDGET pInput6Form1 = Widget.CreateInput(pMainForm1, 0, 75, 160, 13, 33, 1, 1, 0, 1, \"\", \"\", \"f0.tfn\", 2, 7);\n\n",
                 Row{0, 0, 1, 0, 0, 1, 0, 0, 3, 6}},
        FormCase{"UnknownKindTakesNoPlace",
                 [] {
                     // Kinds 11 and -1 write nothing and, unlike an unset line, take no height, so
                     // "P" starts at y = 0.
                     line(0, 0, 11, "gone");
                     line(0, 1, 5, "P");
                     line(0, 2, -1);
                     kit().InputFlag[0][0] = 5;   // left as it was
                 },
                 kHead1 + "Widget.CreateLabel(pMainForm1, 0, 0, 160, 15, \"P\", \"f0.tfn\", 0);\n\n",
                 Row{5, 0, 0, 0, 0, 0, 0, 0, 9, 0}},
        FormCase{"FixedTextLookupCounterAndPassDown",
                 [] {
                     // The value becomes a second label beside the prompt. Font 0 counts 7.5
                     // pixels a character and drops the fraction: 4 characters give x = 30, 5 give
                     // 37 and 9 give 67.
                     line(0, 0, 4, "Site");
                     kit().Forms[0].Lines[0].W_Initial_Value_or_Text = 1;
                     kit().Forms[0].Lines[0].Value_or_Text = "North";
                     line(0, 1, 6, "Name");
                     // This sets the flag in column 1; "Other", of the same kind but without it,
                     // has 0 in column 3. Column 8 still says 9, since neither kind 4 nor kind 6
                     // counts as an input line.
                     kit().Forms[0].Lines[1].W_Initial_Value_or_Text = 1;
                     // Kind 7 stretches a lookup as well: its variable label is 30 high and
                     // "Other" moves down to 45.
                     line(0, 2, 7);
                     line(0, 3, 6, "Other");
                     line(0, 4, 9, "Count");
                     line(0, 5, 10, "From menu");
                 },
                 kHead1 + "WIDGET pLabelForm11 = Widget.CreateLabel(pMainForm1, 0, 0, 160, 15, \"Site\", \"f0.tfn\", 0);\n"
                          "Widget.CreateLabel(pMainForm1, 30, 0, 130, 15, \"North\", \"f0.tfn\", 0);\n"
                          "Widget.CreateLabel(pMainForm1, 0, 15, 160, 15, \"Name\", \"f0.tfn\", 0);\n"
                          "WIDGET pVarLabelForm12 = Widget.CreateVarLabel(pMainForm1, 30, 15, 130, 30, \"\", \"f0.tfn\", 0);\n"
                          "Widget.CreateLabel(pMainForm1, 0, 45, 160, 15, \"Other\", \"f0.tfn\", 0);\n"
                          "WIDGET pVarLabelForm14 = Widget.CreateVarLabel(pMainForm1, 37, 45, 123, 15, \"\", \"f0.tfn\", 0);\n"
                          "Widget.CreateLabel(pMainForm1, 0, 60, 160, 15, \"Count\", \"f0.tfn\", 0);\n"
                          "WIDGET pVarLabelForm15 = Widget.CreateVarLabel(pMainForm1, 37, 60, 123, 15, \"\", \"f0.tfn\", 0);\n"
                          "Widget.CreateLabel(pMainForm1, 0, 75, 160, 15, \"From menu\", \"f0.tfn\", 0);\n"
                          "WIDGET pVarLabelForm16 = Widget.CreateVarLabel(pMainForm1, 67, 75, 93, 15, \"\", \"f0.tfn\", 0);\n\n",
                 Row{1, 1, 0, 0, 0, 0, 0, 0, 9, 0}},
        FormCase{"Font2WritesFourLines",
                 [] {
                     kit().Forms[0].Font = 2;
                     kit().FontArray[2] = "f2";
                     line(0, 3, 5, "Last");
                     // Four lines of 25 pixels use 100 of the 120, and a fifth would end at 125.
                     // It is neither written nor counted as an input, so column 8 stays 9.
                     line(0, 4, 1, "Beyond");
                 },
                 "/***** Form 1 set *****/\nWIDGET pMainForm1 = Widget.CreateMainScreen(pForm1, 0, 0, 160, 120, 120);\n"
                 "Widget.CreateLabel(pMainForm1, 0, 75, 160, 25, \"Last\", \"f2.tfn\", 0);\n\n",
                 Row{0, 0, 0, 0, 0, 0, 0, 0, 9, 0}}),
    [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.name); });

TEST_F(MakeTpkTest, ColumnEightIsClearedForFormsNotInUse) {
    // Both columns start out nonzero so that a reset can be told from a value left alone. An
    // unused form gets 0 in column 8, not the 9 of a used form without inputs.
    kit().InputFlag[4][8] = 3;
    kit().InputFlag[4][9] = 7;
    ASSERT_TRUE(run());
    EXPECT_EQ(kit().InputFlag[4][8], 0);
    EXPECT_EQ(kit().InputFlag[4][9], 7);
}

struct MenuCase {
    const char* name;
    std::function<void()> set;
    std::string text;   // the whole of UsrMnuWidget.tpk
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuWidgets : public MakeTpkTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuWidgets, Text) {
    kit().FontArray[0] = "f0";
    kit().FontArray[2] = "f2";
    GetParam().set();
    ASSERT_TRUE(run());
    EXPECT_EQ(slurp(package("UsrMnuWidget")), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MenuWidgets,
    ::testing::Values(
        MenuCase{"ListEndsAtTheFirstEmptyCaption",
                 [] {
                     KitMenu& m = kit().Menus[0];
                     m.Items[0].Item_Caption = "One";
                     m.Items[1].Item_Caption = "Two";
                     // The third caption is empty, so the list stops there and this one is not
                     // written.
                     m.Items[3].Item_Caption = "Four";
                 },
                 "/***Menu 1 set***/\nWIDGET pMainMenu1=Widget.CreateMainScreen(pMenu1,0,0,160,120*2,120);\n"
                 "WIDGET pMenuMenu1=Widget.CreateMenu(pMainMenu1,\"f0.tfn\",0,0,1);\n"
                 "WIDGET pItemMenu11 = Widget.AddMenuItem(pMenuMenu1, 0, 0, 160, 14, \"One\", 49, 0);\n"
                 "WIDGET pItemMenu12 = Widget.AddMenuItem(pMenuMenu1, 0, 14, 160, 14, \"Two\", 50, 0);\n\n"},
        MenuCase{"Font2WithCaption",
                 [] {
                     KitMenu& m = kit().Menus[1];
                     m.Font = 2;
                     // The caption takes the first 28 pixels, so the menu and its first item start
                     // at 28 and the second item at 56. Font 2 also raises the screen height from
                     // 120*2 to 120*3.
                     m.W_Menu_Caption = 1;
                     m.Menu_Caption = "Pick \"one\"";
                     m.Items[0].Item_Caption = "A";
                     m.Items[1].Item_Caption = "B\\";
                 },
                 "/***Menu 2 set***/\nWIDGET pMainMenu2=Widget.CreateMainScreen(pMenu2,0,0,160,120*3,120);\n"
                 "WIDGET pCaptionMenu2=Widget.CreateLabel(pMainMenu2,0,0,160,28,\"Pick \\\"one\\\"\",\"f2.tfn\",0);\n"
                 "WIDGET pMenuMenu2=Widget.CreateMenu(pMainMenu2,\"f2.tfn\",0,28,1);\n"
                 "WIDGET pItemMenu21 = Widget.AddMenuItem(pMenuMenu2, 0, 28, 160, 28, \"A\", 49, 0);\n"
                 "WIDGET pItemMenu22 = Widget.AddMenuItem(pMenuMenu2, 0, 56, 160, 28, \"B\\\\\", 50, 0);\n\n"},
        MenuCase{"TenItemsOfMenuTen",
                 [] {
                     KitMenu& m = kit().Menus[9];
                     m.Font = 1;
                     m.FontType = 1;
                     // Ten items without a gap, 20 pixels apart, put the last one at 180, inside
                     // the screen's 240.
                     for (int i = 0; i < 10; ++i) m.Items[i].Item_Caption = std::string(1, char('a' + i));
                     kit().FontArray[4] = "g1";
                 },
                 [] {
                     std::string t = "/***Menu 10 set***/\nWIDGET pMainMenu10=Widget.CreateMainScreen(pMenu10,0,0,160,120*2,120);\n"
                                     "WIDGET pMenuMenu10=Widget.CreateMenu(pMainMenu10,\"g1.tfn\",0,0,1);\n";
                     // Item i is numbered from 1, starts at 20 * i and gets the code 49 + i, so
                     // the tenth has 58.
                     for (int i = 0; i < 10; ++i)
                         t += "WIDGET pItemMenu10" + std::to_string(i + 1) + " = Widget.AddMenuItem(pMenuMenu10, 0, " +
                              std::to_string(20 * i) + ", 160, 20, \"" + char('a' + i) + "\", " + std::to_string(49 + i) +
                              ", 0);\n";
                     return t + "\n";
                 }()}),
    [](const ::testing::TestParamInfo<MenuCase>& i) { return std::string(i.param.name); });

TEST_F(MakeTpkTest, TenItemsOfFont0EndAt140) {
    for (int i = 0; i < 10; ++i) kit().Menus[0].Items[i].Item_Caption = "x";
    ASSERT_TRUE(run());
    const std::string text = slurp(package("UsrMnuWidget"));
    // The empty line is part of the search text, which shows that the tenth item is also the last.
    EXPECT_NE(text.find("WIDGET pItemMenu110 = Widget.AddMenuItem(pMenuMenu1, 0, 126, 160, 14, \"x\", 58, 0);\n\n"),
              std::string::npos);
    // The kit is left with the y just below the last item, 10 * 14.
    EXPECT_EQ(kit().LineTop, 140);
}

} // namespace
} // namespace generator::test
