/*
 * Copies one line's properties from the project record into the boxes on activation and back on
 * OK; Cancel unloads without storing. Rec and Line pick the record and array slot from Form_Index
 * and Line_Index, so a caller sets both before showing the form. In between, the handlers enable
 * boxes by their check boxes and hold typed values within limits. ActiveCtrl ties these together:
 * focus handlers write it, activation clears it, and CheckRule reads it to tell a click on a
 * focused box from one raised while loading.
 */
#include "designer/pages/wireless/dlgwformpty.h"

#include <algorithm>

#include "designer/project/keynames.h"
#include "designer/project/state.h"
#include "platform/core/codepage.h"
#include "platform/forms/cells.h"

namespace designer {

namespace {

constexpr int kInitialBytes = 9; // the initial text field holds 10 bytes, the last a NUL
constexpr int kLeadCodeBytes = 5; // the leading code field holds 6

// The ten places of a stored list: one blank and the code's name each, a code 0 only its blank.
std::string AllPlaces(const std::uint8_t (&codes)[10]) {
    // A blank is added even for code 0, so a list of ten zeros gives ten blanks, not an empty
    // text.
    std::string text;
    for (std::uint8_t c : codes) text += " " + (c == 0 ? std::string() : CodeName(c));
    return text;
}

bool YesNoKey(int k) {
    return k == '1' || k == '0' || k == 'T' || k == 'F' || k == 't' || k == 'f' || k == 'Y' || k == 'N' || k == 'y' ||
           k == 'n';
}

} // namespace

dlgWFormPty::dlgWFormPty() {
    setName("dlgWFormPty");
    setCaption("Properties");
    setGeometry({0, 0, 4815, 5280});
    txtInitial.setMaxBytes(kInitialBytes);
    txtReadStart.setMaxLength(3);
    txtReadMaximum.setMaxLength(2);
    txtLeadCode.setMaxBytes(kLeadCodeBytes);
    OKButton.setDefault(true);

    Load = [this] { Form_Load(); };
    Activate = [this] { Form_Activate(); };
    OKButton.Click = [this] { OKButton_Click(); };
    CancelButton.Click = [this] { forms::Unload(*this); };

    // Every check box records itself; the code list fields do it in their own handler.
    for (forms::CheckBox* c : {&chkInitial, &chkPrefix, &chkSuffix, &chkRead, &chkLeadCode, &chkAutoEnter})
        c->GotFocus = [this, c] { ActiveCtrl = c->Name(); };
    // Selecting the whole text lets the next key replace the old value.
    for (forms::TextBox* box : {&txtInitial, &txtReadStart, &txtReadMaximum, &txtLeadCode})
        box->GotFocus = [this, box] {
            ActiveCtrl = box->Name();
            SelectAll(*box);
        };

    // The constructor runs before the caller names a line, so the limit for its data type is set
    // here, when the box is ticked.
    chkInitial.Click = [this] {
        if (chkInitial.Value() == 1) txtInitial.setMaxBytes(InitialLimit());
        CheckRule(chkInitial, {&txtInitial}, &txtInitial);
    };
    chkPrefix.Click = [this] { CheckRule(chkPrefix, {&txtPrefix}, nullptr); };
    chkSuffix.Click = [this] { CheckRule(chkSuffix, {&txtSuffix}, nullptr); };
    chkRead.Click = [this] {
        CheckRule(chkRead, {&lblStart, &lblMaximum, &txtReadStart, &txtReadMaximum}, &txtReadStart);
    };
    chkLeadCode.Click = [this] {
        if (chkLeadCode.Value() == 1) txtLeadCode.setMaxBytes(kLeadCodeBytes);
        CheckRule(chkLeadCode, {&txtLeadCode}, &txtLeadCode);
    };

    for (forms::TextBox* box : {&txtReadStart, &txtReadMaximum})
        box->KeyPress = [](int& KeyAscii) { DigitsOnlyKeyPress(KeyAscii); };
    txtInitial.KeyPress = [this](int& KeyAscii) { txtInitial_KeyPress(KeyAscii); };
    txtReadStart.Change = [this] { ClampBox(txtReadStart, 255); };
    txtReadMaximum.Change = [this] { ClampBox(txtReadMaximum, 50); };
    // The fields keep 9 and 5 bytes of the code page before their NUL; typed or pasted, the boxes
    // keep no more, cut by whole characters.
    txtInitial.Change = [this] { forms::cells::keepWithin(txtInitial, std::min(InitialLimit(), kInitialBytes)); };
    txtLeadCode.Change = [this] { forms::cells::keepWithin(txtLeadCode, kLeadCodeBytes); };
}

// Returns a reference into the project state, looked up again on each call, so a write through it
// changes the project at once.
WFormRecord& dlgWFormPty::Rec() { return State().W.Form[detail::clampIndex(Form_Index, kWForms)]; }

int dlgWFormPty::Line() const { return int(detail::clampIndex(Line_Index, kWFields)); }

int dlgWFormPty::DataType() { return Rec().Data_Type[Line()]; }

int dlgWFormPty::InitialLimit() { return DataType() == WdtLookup ? 1 : kInitialBytes; }

// Replaces a number outside 1 to max: with max 50, 0 becomes 1 and 75 becomes 50. The replacement
// is itself in range, so a Change raised by setText finds nothing more to correct.
void dlgWFormPty::ClampBox(forms::TextBox& box, int max) {
    const int v = BoxValue(box);
    if (v < 1) {
        box.setText("1");
        SelectAll(box);
    } else if (v > max) {
        box.setText(std::to_string(max));
        SelectAll(box);
    }
}

// Only the value 1 enables the dependents. Focus moves on only when the check box was the last
// control recorded in ActiveCtrl; a null focusTo leaves it where it is.
void dlgWFormPty::CheckRule(forms::CheckBox& chk, std::initializer_list<forms::Control*> dependents,
                            forms::Control* focusTo) {
    const bool on = chk.Value() == 1;
    for (forms::Control* c : dependents) c->setEnabled(on);
    if (on && focusTo && ActiveCtrl == chk.Name()) focusTo->SetFocus();
}

// Filters by the line's data type; setting KeyAscii to 0 drops the key. Enter (13) and Backspace
// (8) pass for every type, and types without a case accept any key.
void dlgWFormPty::txtInitial_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13 || KeyAscii == 8) return;
    const bool digit = KeyAscii >= '0' && KeyAscii <= '9';
    switch (DataType()) {
    case WdtInteger:
        if (!digit) KeyAscii = 0;
        break;
    case WdtReal:
    case WdtBoolean:
        // One decimal point is let through: after "1" it gives "1.", but in "1.5" a second one
        // falls to the digit test and is dropped.
        if (KeyAscii == '.' && txtInitial.Text().find('.') == std::string::npos) break;
        if (!digit) KeyAscii = 0;
        break;
    case WdtLookup:
        if (!YesNoKey(KeyAscii)) KeyAscii = 0;
        break;
    default: break;
    }
}

// The second argument is the built-in text. Keys are not always spelled like it ("Bar Code Input"
// against "Barcode Input"), so changing a caption must leave its key alone. The two buttons read
// another section than the rest.
void dlgWFormPty::Form_Load() {
    auto text = [](const char* key, const char* def) { return LangText("WForm", key, def); };
    fraField.setCaption(text("Form Properties Field Data", "Field data"));
    chkInitial.setCaption(text("Form Properties Initial value or text", "Initial value or text"));
    chkPrefix.setCaption(text("Form Properties Add prefix code", "Add prefix code"));
    chkSuffix.setCaption(text("Form Properties Add suffix code", "Add suffix code"));
    fraBarcode.setCaption(text("Form Properties Bar Code Input", "Barcode Input"));
    chkRead.setCaption(text("Form Properties Partial", "Read Partial Barcode"));
    lblStart.setCaption(text("Form Properties Start Position", "Start position:"));
    lblMaximum.setCaption(text("Form Properties Maximum Length", "Maximum length:"));
    chkLeadCode.setCaption(text("Form Properties Leading Code", "Check leading code"));
    chkAutoEnter.setCaption(text("Form Properties Auto Enter", "Auto Enter"));
    OKButton.setCaption(LangText("Quornwork", "Button OK", "OK"));
    CancelButton.setCaption(LangText("Quornwork", "Button Cancel", "Cancel"));
}

void dlgWFormPty::Form_Activate() {
    namespace cp = platform::codepage;
    // Must come before the Click calls below: a name left from earlier use could match a ticked
    // box and pull the focus to its text box.
    ActiveCtrl.clear();
    const WFormRecord& f = Rec();
    const WFieldProperties& p = f.FieldProperties;
    const int l = Line();

    LoadCheck(chkInitial, p.W_Initial_Value_or_Text[l]);
    // The record keeps code page bytes while the box takes UTF-8, hence the conversion.
    txtInitial.setText(cp::toUtf8(p.Value_or_Text[l].text()));
    LoadCheck(chkPrefix, p.W_Prefix[l]);
    LoadCheck(chkSuffix, p.W_Suffix[l]);
    // The codes being edited live in prefix_ and suffix_, and OK stores from those; the two text
    // boxes only display the names.
    prefix_.Load(p.Prefix[l], true);
    suffix_.Load(p.Suffix[l], true);
    txtPrefix.setText(AllPlaces(p.Prefix[l]));
    txtSuffix.setText(AllPlaces(p.Suffix[l]));
    LoadCheck(chkRead, p.W_Read_Partial_Code[l]);
    txtReadStart.setText(std::to_string(p.Start_Position[l]));
    txtReadMaximum.setText(std::to_string(p.Maximum_Length[l]));
    LoadCheck(chkLeadCode, p.W_Check_Leading_Code[l]);
    txtLeadCode.setText(cp::toUtf8(p.Leading_Code[l].text()));
    LoadCheck(chkAutoEnter, p.AutoEnter[l]);

    // The dependents follow their boxes whether or not a value changed above.
    for (forms::CheckBox* chk : {&chkInitial, &chkPrefix, &chkSuffix, &chkRead, &chkLeadCode}) chk->Click();

    // Has to follow the Click calls, since a ticked chkRead or chkLeadCode would enable its
    // dependents again.
    if (f.Input_Type[l] == 1) { // Keypad: no barcode
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &fraBarcode, &chkRead, &lblStart, &txtReadStart, &lblMaximum, &txtReadMaximum, &chkLeadCode,
                 &txtLeadCode, &chkAutoEnter})
            c->setEnabled(false);
    }
    chkInitial.setTabIndex(0);
}

// Texts, codes and numbers are handed over even when their check box is off, so unticking a group
// does not by itself blank its values.
void dlgWFormPty::OKButton_Click() {
    WFieldProperties& p = Rec().FieldProperties;
    const int l = Line();
    StoreCheck(p.W_Initial_Value_or_Text[l], chkInitial);
    StoreBoxText(p.Value_or_Text[l], txtInitial.Text());
    prefix_.Store(p.W_Prefix[l], p.Prefix[l], chkPrefix.Value());
    suffix_.Store(p.W_Suffix[l], p.Suffix[l], chkSuffix.Value());
    StoreCheck(p.W_Read_Partial_Code[l], chkRead);
    // The range is applied again at the point of storing, so a box reading 0 is stored as 1, and
    // the upper bound of 255 still fits a byte.
    StoreByte(p.Start_Position[l], std::clamp(BoxValue(txtReadStart), 1, 255));
    StoreByte(p.Maximum_Length[l], std::clamp(BoxValue(txtReadMaximum), 1, 50));
    StoreCheck(p.W_Check_Leading_Code[l], chkLeadCode);
    StoreBoxText(p.Leading_Code[l], txtLeadCode.Text());
    StoreCheck(p.AutoEnter[l], chkAutoEnter);
    forms::Unload(*this);
}

} // namespace designer
