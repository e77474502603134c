/*
 * Edits the extra settings of one input line straight against the project record: activation
 * copies the line's values into the controls, OK writes them back, and Cancel just unloads.
 * Form_Load fills the captions and the alignment list and has to come before BindValue, which
 * selects an entry of that list by its position. ActiveControlName, shared with the two code list
 * fields, separates a click made in the focused box from a handler called by code, so that the
 * focus jumps in the first case only.
 */
#include "designer/pages/forms/lookup_properties.h"

#include "designer/project/state.h"

namespace designer {

dlgLookupProperties::dlgLookupProperties() {
    setName("dlgLookupProperties");
    setCaption("Lookup properties");
    setGeometry({0, 0, 4815, 3720});
    chkSavedata.setCaption("Save field data");
    cmbFix.setStyle(forms::ComboBox::DropDownList);
    txtFix.setMaxLength(3);
    txtFix.setText("0");
    OKButton.setDefault(true);

    // A reference to the default instance loads it before the opener sets the line, so what
    // reads the line runs when the dialog is shown.
    Load = [this] { Form_Load(); };
    Activate = [this] { Form_Activate(); };
    OKButton.Click = [this] { OKButton_Click(); };
    CancelButton.Click = [this] { forms::Unload(*this); };

    for (forms::Control* c : std::initializer_list<forms::Control*>{&chkSavedata, &chkFix, &chkPrefix, &chkSuffix,
                                                                   &OKButton})
        c->GotFocus = [this, c] { ActiveControlName = c->Name(); };
    // Kept out of the loop above because this box also selects its text on focus.
    txtFix.GotFocus = [this] {
        ActiveControlName = txtFix.Name();
        SelectAll(txtFix);
    };
    chkSavedata.Click = [this] { chkSavedata_Click(); };
    chkFix.Click = [this] { chkFix_Click(); };
    chkPrefix.Click = [this] { txtPrefix.setEnabled(chkPrefix.Value() == 1); };
    chkSuffix.Click = [this] { txtSuffix.setEnabled(chkSuffix.Value() == 1); };
    txtFix.KeyPress = [](int& KeyAscii) { DigitsOnlyKeyPress(KeyAscii); };
    // Three digits can reach 999 while the value is stored as a byte, so 300 turns into 255 as it
    // is typed.
    txtFix.Change = [this] {
        const int v = BoxValue(txtFix);
        if (v < 0 || v > 255) {
            txtFix.setText(v < 0 ? "0" : "255");
            SelectAll(txtFix);
        }
    };
}

// Returns a reference into the project state, so a write through it changes the project at once.
SXFormRecord& dlgLookupProperties::Rec() { return State().SX.Form[detail::clampIndex(Form_Index, kSXForms)]; }

void dlgLookupProperties::Form_Load() {
    fraField.setCaption(LangText("Form", "Form Properties Field Data", "Field data"));
    chkFix.setCaption(LangText("Form", "Form Properties Fix Data Length", "Fix data length"));
    chkPrefix.setCaption(LangText("Form", "Form Properties Add prefix code", "Add prefix code"));
    chkSuffix.setCaption(LangText("Form", "Form Properties Add suffix code", "Add suffix code"));
    const char* align[] = {"Left Aligned ( Padded with Space )", "Right Aligned ( Filled with Space )",
                           "Left Aligned ( Padded with 0 )", "Right Aligned ( Filled with 0 )"};
    std::vector<std::string> entries;
    for (int i = 0; i < 4; ++i) entries.push_back(LangText("Form", "Form Properties Align" + std::to_string(i), align[i]));
    SetEntries(cmbFix, entries);
    OKButton.setCaption(LangText("Quornwork", "Button OK", "OK"));
    CancelButton.setCaption(LangText("Quornwork", "Button Cancel", "Cancel"));
}

void dlgLookupProperties::Form_Activate() {
    // Must precede BindValue: with "chkFix" left over from earlier, chkFix_Click would move the
    // focus to txtFix.
    ActiveControlName.clear();
    BindValue();
    chkSavedata.setTabIndex(0);
}

void dlgLookupProperties::BindValue() {
    const SXFieldProperties& p = Rec().FieldProperties;
    const auto i = detail::clampIndex(Index, kSXLines);
    // The save choice lives in the record's initial-value flag, the same one that
    // dlgOtherProperties shows as chkInitial.
    LoadCheck(chkSavedata, p.W_Initial_Value_or_Text[i]);
    LoadCheck(chkFix, p.W_FixDataLength[i]);
    txtFix.setText(std::to_string(p.FixDataLength[i]));
    ShowEntry(cmbFix, p.FixDataAlignment[i]);
    LoadCheck(chkPrefix, p.W_Prefix[i]);
    LoadCheck(chkSuffix, p.W_Suffix[i]);
    prefix_.Load(p.Prefix[i], true);
    suffix_.Load(p.Suffix[i], true);
    // Called directly so that the enabled states are right even when no box changed its value.
    chkSavedata_Click();
}

void dlgLookupProperties::chkSavedata_Click() {
    const bool on = chkSavedata.Value() == 1;
    for (forms::CheckBox* chk : {&chkFix, &chkPrefix, &chkSuffix}) chk->setEnabled(on);
    // The dependents follow their own box's value, not whether it can be used.
    chkFix_Click();
    txtPrefix.setEnabled(chkPrefix.Value() == 1);
    txtSuffix.setEnabled(chkSuffix.Value() == 1);
}

// Also reached through chkSavedata_Click, where the focus stays put because the active name is not
// chkFix.
void dlgLookupProperties::chkFix_Click() {
    const bool on = chkFix.Value() == 1;
    txtFix.setEnabled(on);
    cmbFix.setEnabled(on);
    if (on && ActiveControlName == chkFix.Name()) txtFix.SetFocus();
}

// Stores every setting whether or not its control is enabled, so boxes greyed by chkSavedata keep
// their values in the record.
void dlgLookupProperties::OKButton_Click() {
    SXFieldProperties& p = Rec().FieldProperties;
    const auto i = detail::clampIndex(Index, kSXLines);
    StoreCheck(p.W_Initial_Value_or_Text[i], chkSavedata);
    StoreCheck(p.W_FixDataLength[i], chkFix);
    StoreByte(p.FixDataLength[i], BoxValue(txtFix));
    StoreListIndex(p.FixDataAlignment[i], cmbFix);
    prefix_.Store(p.W_Prefix[i], p.Prefix[i], chkPrefix.Value());
    suffix_.Store(p.W_Suffix[i], p.Suffix[i], chkSuffix.Value());
    forms::Unload(*this);
}

} // namespace designer
