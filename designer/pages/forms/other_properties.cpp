/*
 * Edits the further settings of one input line, with the record as the single source: Form_Load
 * fills captions and lists, Form_Activate copies the line into the controls, and OKButton_Click
 * writes them back before unloading. Lists are stored by position, so the order of their entries
 * is part of the data format. Each check box drives its dependent controls through CheckRule,
 * which runs both on a user's click and from BindValue. ActiveCtrl tells these apart: it is
 * cleared before binding, so that only a click in the focused box moves the focus on.
 */
#include "designer/pages/forms/other_properties.h"

#include <algorithm>

#include "platform/forms/numberbox.h"
#include "designer/project/state.h"
#include "platform/core/codepage.h"
#include "platform/forms/vb.h"
#include "platform/forms/cells.h"

namespace designer {

namespace {

// Looks up one text per default under the key stem plus its position: four defaults with the stem
// "Form Properties Align" use the keys ending in Align0 to Align3. The result keeps the order of
// the defaults, which matters because the record stores list positions.
std::vector<std::string> FormTexts(const char* keyStem, const std::vector<const char*>& defaults) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < defaults.size(); ++i)
        out.push_back(LangText("Form", std::string(keyStem) + std::to_string(i), defaults[i]));
    return out;
}

} // namespace

dlgOtherProperties::dlgOtherProperties() {
    setName("dlgOtherProperties");
    setCaption("Properties");
    setGeometry({0, 0, 9120, 4680});
    for (auto* list : {&cmbFix, &cmbDecimal, &cmbDigitVer, &cmbAutoEnter}) list->setStyle(forms::ComboBox::DropDownList);
    txtFix.setMaxLength(3);
    txtFix.setText("0");
    txtInitial.setMaxBytes(9);
    txtShowmark.setMaxLength(1);
    txtReadStart.setMaxLength(3);
    txtReadStart.setText("1");
    txtReadMaximum.setMaxLength(2);
    txtReadMaximum.setText("20");
    txtLeadCode.setMaxBytes(6);
    OKButton.setDefault(true);

    // A reference to the default instance loads it before the opener sets the line, so what
    // reads the line runs when the dialog is shown.
    Load = [this] { Form_Load(); };
    Activate = [this] { Form_Activate(); };
    OKButton.Click = [this] { OKButton_Click(); };
    CancelButton.Click = [this] { forms::Unload(*this); };

    // Every focusable control records itself; the code list fields do it in their own handler.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &chkFix, &txtFix, &cmbFix, &chkInitial, &txtInitial, &chkSuffix, &chkPrefix, &chkShowmark, &txtShowmark,
             &cmbDecimal, &chkRead, &txtReadStart, &txtReadMaximum, &chkLeadCode, &txtLeadCode, &chkDigitVer,
             &cmbDigitVer, &cmbAutoEnter})
        c->GotFocus = [this, c] { ActiveCtrl = c->Name(); };
    // Replaces the handler that the loop above gave these boxes, so it has to come after that loop
    // and record the name itself as well as select the text.
    for (forms::TextBox* box : {&txtFix, &txtInitial, &txtShowmark, &txtReadStart, &txtReadMaximum, &txtLeadCode})
        box->GotFocus = [this, box] {
            ActiveCtrl = box->Name();
            SelectAll(*box);
        };
    // Also replaces the handler from the loop. Without the name being recorded here, CheckRule
    // would not see chkShowmark as active and a click on it would not pass the focus to the mark.
    chkShowmark.GotFocus = [this] {
        ActiveCtrl = chkShowmark.Name();
        SelectAll(txtShowmark);
    };

    // The last argument is the control that gets the focus when the user ticks the box; prefix and
    // suffix pass nullptr, so there the focus stays on the check box.
    chkFix.Click = [this] { CheckRule(chkFix, {&txtFix, &cmbFix}, &txtFix); };
    chkInitial.Click = [this] { CheckRule(chkInitial, {&txtInitial}, &txtInitial); };
    chkPrefix.Click = [this] { CheckRule(chkPrefix, {&txtPrefix}, nullptr); };
    chkSuffix.Click = [this] { CheckRule(chkSuffix, {&txtSuffix}, nullptr); };
    chkShowmark.Click = [this] { CheckRule(chkShowmark, {&txtShowmark}, &txtShowmark); };
    chkRead.Click = [this] {
        CheckRule(chkRead, {&lblStart, &lblMaximum, &txtReadStart, &txtReadMaximum}, &txtReadStart);
    };
    chkLeadCode.Click = [this] { CheckRule(chkLeadCode, {&txtLeadCode}, &txtLeadCode); };
    chkDigitVer.Click = [this] { CheckRule(chkDigitVer, {&cmbDigitVer}, &cmbDigitVer); };

    for (forms::TextBox* box : {&txtFix, &txtReadStart, &txtReadMaximum})
        box->KeyPress = [](int& KeyAscii) { DigitsOnlyKeyPress(KeyAscii); };
    txtInitial.KeyPress = [this](int& KeyAscii) { txtInitial_KeyPress(KeyAscii); };
    // Setting the key to 0 drops it, which limits typed marks to codes 0-127. Text set by code
    // does not pass through here, so BindValue can still show a stored mark above 127.
    txtShowmark.KeyPress = [](int& KeyAscii) {
        if (KeyAscii < 0 || KeyAscii > 127) KeyAscii = 0;
    };

    // The length is stored as a byte, but three digits can reach 999: typing 300 leaves 255,
    // selected so that the next key replaces it.
    txtFix.Change = [this] {
        const int v = BoxValue(txtFix);
        if (v < 0 || v > 255) {
            txtFix.setText(v < 0 ? "0" : "255");
            SelectAll(txtFix);
        }
    };
    // Keeps the start position in 1-255: 0 becomes 1 and 300 becomes 255. An emptied box has to be
    // let through, or it would turn into 1 at once and the next digit would be added to that 1
    // instead of standing alone.
    txtReadStart.Change = [this] {
        if (forms::TypingIntoEmpty(txtReadStart)) return; // the next digit is the value
        const int v = BoxValue(txtReadStart);
        if (v < 1) txtReadStart.setText("1");
        else if (v > 255) txtReadStart.setText("255");
    };
    forms::SettleWhenLeftEmpty(txtReadStart);
    txtReadMaximum.Change = [this] {
        if (BoxValue(txtReadMaximum) > 80) txtReadMaximum.setText("80");
    };
    // The box takes one character; keeping it selected lets the next key replace the mark instead
    // of being refused as too long.
    txtShowmark.Change = [this] { SelectAll(txtShowmark); };
    // The fields hold 9 and 5 bytes of the code page and a NUL; the boxes count bytes too.
    txtInitial.Change = [this] { forms::cells::keepWithin(txtInitial, 9); };
    txtLeadCode.Change = [this] { forms::cells::keepWithin(txtLeadCode, 6); };
}

// Returns a reference into the project state, so OKButton_Click edits the project itself and not a
// copy.
SXFormRecord& dlgOtherProperties::Rec() { return State().SX.Form[detail::clampIndex(Form_Index, kSXForms)]; }

// Read from the record at each call, so the key filter and the decimal controls follow the line
// that Index names at that moment.
int dlgOtherProperties::DataType() { return Rec().dataType(Index); }

// Enables the dependents exactly when the box is ticked (value 1). The focus moves on only if the
// box itself was the last control focused; during BindValue the cleared ActiveCtrl matches no
// name, so binding eight boxes does not make the focus jump around.
void dlgOtherProperties::CheckRule(forms::CheckBox& chk, std::initializer_list<forms::Control*> dependents,
                                   forms::Control* focusTo) {
    const bool on = chk.Value() == 1;
    for (forms::Control* c : dependents) c->setEnabled(on);
    if (on && focusTo && ActiveCtrl == chk.Name()) focusTo->SetFocus();
}

// Filters typed keys by the line's data type; Enter (13) and Backspace (8) pass for every type.
// Types without a case here accept any key.
void dlgOtherProperties::txtInitial_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13 || KeyAscii == 8) return;
    const bool digit = KeyAscii >= '0' && KeyAscii <= '9';
    switch (DataType()) {
    case FdtInteger:
        if (!digit) KeyAscii = 0;
        break;
    case FdtReal:
    case FdtBoolean:
        // The first point is accepted; a second one, as in "1.5.", falls through to the digit test
        // and is dropped.
        if (KeyAscii == '.' && txtInitial.Text().find('.') == std::string::npos) break;
        if (!digit) KeyAscii = 0;
        break;
    default: break;
    }
}

void dlgOtherProperties::Form_Load() {
    fraField.setCaption(LangText("Form", "Form Properties Field Data", "Field data"));
    chkFix.setCaption(LangText("Form", "Form Properties Fix Data Length", "Fix data length"));
    chkInitial.setCaption(LangText("Form", "Form Properties Initial value or text", "Initial value or text"));
    chkPrefix.setCaption(LangText("Form", "Form Properties Add prefix code", "Add prefix code"));
    chkSuffix.setCaption(LangText("Form", "Form Properties Add suffix code", "Add suffix code"));
    chkShowmark.setCaption(LangText("Form", "Form Properties Show input mark", "Show input mark"));
    lblDecimal.setCaption(LangText("Form", "Form Properties Label Decimal places", "Decimal places"));
    fraBarcode.setCaption(LangText("Form", "Form Properties Bar Code Input", "Barcode Input"));
    chkRead.setCaption(LangText("Form", "Form Properties Partial", "Read Partial Barcode"));
    lblStart.setCaption(LangText("Form", "Form Properties Start Position", "Start position:"));
    lblMaximum.setCaption(LangText("Form", "Form Properties Maximum Length", "Maximum length:"));
    chkLeadCode.setCaption(LangText("Form", "Form Properties Leading Code", "Check leading code"));
    chkDigitVer.setCaption(LangText("Form", "Form Properties Digit Verification", "Check Digit Verification:"));
    lblAutoEnter.setCaption(LangText("Form", "Form Properties Auto Enter", "Auto Enter:"));
    OKButton.setCaption(LangText("Quornwork", "Button OK", "OK"));
    CancelButton.setCaption(LangText("Quornwork", "Button Cancel", "Cancel"));
    SetEntries(cmbFix, FormTexts("Form Properties Align",
                                 {"Left Aligned ( Padded with Space )", "Right Aligned ( Filled with Space )",
                                  "Left Aligned ( Padded with 0 )", "Right Aligned ( Filled with 0 )"}));
    // "Variable" takes position 0, so the position equals the number of decimal places: entry "3"
    // is stored as 3.
    SetEntries(cmbDecimal, {LangText("Form", "Form Properties Combo Decimal places", "Variable"), "1", "2", "3", "4",
                            "5", "6"});
    // These positions are stored one higher, because 0 in the record means no check: the fourth
    // entry, at position 3, is stored as 4.
    SetEntries(cmbDigitVer, FormTexts("Form Properties Digit Verification",
                                      {"MOD 10  Double-Add-Double (next high)", "MOD 10  Add-Double-Add (next high)",
                                       "MOD 10  Triple-Add-Triple (next high)", "MOD 11  Repeat Arithmetic (next high)",
                                       "MOD 10  Double-Add-Double (next low)", "MOD 10  Add-Double-Add (next low)",
                                       "MOD 10  Triple-Add-Triple (next low)", "MOD 11  Repeat Arithmetic (next low)"}));
    SetEntries(cmbAutoEnter,
               FormTexts("Form Properties Auto Enter", {"No", "Scan+Enter", "Enter+Scan", "Enter+Scan+Enter"}));

}

// The order matters: the active name is cleared first, then the values are bound, and the
// adjustments for input type and data type come last.
void dlgOtherProperties::Form_Activate() {
    ActiveCtrl.clear();
    BindValue();

    const SXFormRecord& f = Rec();
    const auto line = detail::clampIndex(Index, kSXLines);
    // Has to follow BindValue, whose Click calls would enable some of these controls again: with
    // chkRead ticked, CheckRule turns txtReadStart on.
    if (f.Input_Type[line] == 1) {
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &fraBarcode, &chkRead, &lblStart, &txtReadStart, &lblMaximum, &txtReadMaximum, &chkLeadCode,
                 &txtLeadCode, &chkDigitVer, &cmbDigitVer, &lblAutoEnter, &cmbAutoEnter})
            c->setEnabled(false);
    }
    // Other types do not see the decimal places, but the hidden list is still loaded and stored,
    // so their value in the record survives OK.
    const bool real = DataType() == FdtReal;
    lblDecimal.setVisible(real);
    lblDecimal.setEnabled(real);
    cmbDecimal.setVisible(real);
    cmbDecimal.setEnabled(real);
    chkFix.setTabIndex(0);
}

// Copies the line into the controls without writing to the record. The lists must already be
// filled, since their entries are selected by position.
void dlgOtherProperties::BindValue() {
    const SXFormRecord& f = Rec();
    const SXFieldProperties& p = f.FieldProperties;
    const auto i = detail::clampIndex(Index, kSXLines);
    namespace cp = platform::codepage;

    LoadCheck(chkFix, p.W_FixDataLength[i]);
    txtFix.setText(std::to_string(p.FixDataLength[i]));
    ShowEntry(cmbFix, p.FixDataAlignment[i]);
    LoadCheck(chkInitial, p.W_Initial_Value_or_Text[i]);
    // The record keeps text in the code page while the boxes work in UTF-8, so it is converted on
    // the way in.
    txtInitial.setText(cp::toUtf8(p.Value_or_Text[i].text()));
    LoadCheck(chkPrefix, p.W_Prefix[i]);
    LoadCheck(chkSuffix, p.W_Suffix[i]);
    prefix_.Load(p.Prefix[i], false);
    suffix_.Load(p.Suffix[i], false);

    // The mark has no flag of its own: a zero byte means no mark, and the check box is derived
    // from that.
    if (p.Input_Mark[i] != 0) {
        chkShowmark.setValue(1);
        txtShowmark.setEnabled(true);
        txtShowmark.setText(CodeAsText(p.Input_Mark[i]));
    } else {
        chkShowmark.setValue(0);
        txtShowmark.setEnabled(false);
        txtShowmark.setText("");
    }
    txtShowmark.setMaxLength(1);

    ShowEntry(cmbDecimal, f.Decimal_Places[i]);
    LoadCheck(chkRead, p.W_Read_Partial_Code[i]);
    txtReadStart.setText(std::to_string(p.Start_Position[i]));
    txtReadMaximum.setText(std::to_string(p.Maximum_Length[i]));
    LoadCheck(chkLeadCode, p.W_Check_Leading_Code[i]);
    txtLeadCode.setText(cp::toUtf8(p.Leading_Code[i].text()));
    ShowEntry(cmbAutoEnter, p.AutoEnter[i]);

    // One byte holds both the switch and the method: 0 is off, and a stored 4 selects position 3.
    // When off, the list rests on its first entry.
    if (f.Check_Digit[i] != 0) {
        chkDigitVer.setValue(1);
        ShowEntry(cmbDigitVer, f.Check_Digit[i] - 1);
    } else {
        chkDigitVer.setValue(0);
        ShowEntry(cmbDigitVer, 0);
    }

    // The dependents follow their boxes whether or not a value changed above.
    for (forms::CheckBox* chk : {&chkFix, &chkInitial, &chkPrefix, &chkSuffix, &chkShowmark, &chkRead, &chkLeadCode,
                                 &chkDigitVer})
        if (chk->Click) chk->Click();
}

// Stores disabled and hidden controls too, so switching an option off keeps its value; the
// exceptions are the input mark and the check digit, where off is stored as 0.
void dlgOtherProperties::OKButton_Click() {
    SXFormRecord& f = Rec();
    SXFieldProperties& p = f.FieldProperties;
    const auto i = detail::clampIndex(Index, kSXLines);

    StoreCheck(p.W_FixDataLength[i], chkFix);
    StoreByte(p.FixDataLength[i], BoxValue(txtFix));
    StoreListIndex(p.FixDataAlignment[i], cmbFix);
    StoreCheck(p.W_Initial_Value_or_Text[i], chkInitial);
    StoreBoxText(p.Value_or_Text[i], txtInitial.Text());
    prefix_.Store(p.W_Prefix[i], p.Prefix[i], chkPrefix.Value());
    suffix_.Store(p.W_Suffix[i], p.Suffix[i], chkSuffix.Value());

    // Emptying the box makes the mark below come out empty, which stores 0 and so removes it.
    if (chkShowmark.Value() == 0) txtShowmark.setText("");
    // Trimming makes a lone space count as no mark, unless a space is already stored: the
    // comparison below uses the untrimmed text and then leaves the byte alone.
    const std::string mark = forms::Trim(txtShowmark.Text());
    if (chkShowmark.Value() == 1 && txtShowmark.Text() == CodeAsText(p.Input_Mark[i])) {
        // unchanged: also a stored byte that no character stands for stays
    } else if (mark.empty()) {
        StoreByte(p.Input_Mark[i], 0);
    } else if (const int code = SingleByteCode(mark); code >= 0) {
        StoreByte(p.Input_Mark[i], code);
    } // a mark with no one-byte code keeps the stored one

    StoreListIndex(f.Decimal_Places[i], cmbDecimal);
    StoreCheck(p.W_Read_Partial_Code[i], chkRead);
    StoreByte(p.Start_Position[i], std::max(BoxValue(txtReadStart), 1)); // an emptied box is 1
    StoreByte(p.Maximum_Length[i], std::min(BoxValue(txtReadMaximum), 50));
    StoreCheck(p.W_Check_Leading_Code[i], chkLeadCode);
    StoreBoxText(p.Leading_Code[i], txtLeadCode.Text());
    // Shifts the position by one to match BindValue: position 0 is stored as 1, which leaves 0
    // free for off.
    if (chkDigitVer.Value() == 0) StoreByte(f.Check_Digit[i], 0);
    else StoreListIndex(f.Check_Digit[i], cmbDigitVer, 1);
    StoreListIndex(p.AutoEnter[i], cmbAutoEnter);
    forms::Unload(*this);
}

} // namespace designer
