#pragma once
// dlgWFormPty ("Properties"): the further properties of one line of a wireless form: an initial
// value or text, up to ten prefix and ten suffix codes (picked by name through dlgASCIITEXT), and
// for barcode input a partial read, a leading-code check and auto enter. It loads from the record
// each time it is shown, writes nothing while open, and on OK stores each group that now differs.
#include <cstdint>
#include <string>

#include "designer/pages/forms/field_kit.h"
#include "designer/project/w_record.h"
#include "platform/forms/forms.h"

namespace designer {

class dlgWFormPty : public forms::Form {
public:
    dlgWFormPty();

    std::int16_t Form_Index = 0; // form 0-4
    std::int16_t Line_Index = 0; // line 0-7
    std::string ActiveCtrl;      // the control that last got the focus

    // Controls, in tab order.
    forms::Frame& fraField = add<forms::Frame>("fraField", {120, 120, 4455, 1695});
    forms::CheckBox& chkInitial = add<forms::CheckBox>("chkInitial", {120, 330, 2115, 255}, fraField);
    forms::TextBox& txtInitial = add<forms::TextBox>("txtInitial", {2280, 300, 2040, 315}, fraField);
    forms::CheckBox& chkPrefix = add<forms::CheckBox>("chkPrefix", {120, 790, 2115, 255}, fraField);
    forms::TextBox& txtPrefix = add<forms::TextBox>("txtPrefix", {2280, 760, 2040, 315}, fraField);
    forms::CheckBox& chkSuffix = add<forms::CheckBox>("chkSuffix", {120, 1250, 2115, 255}, fraField);
    forms::TextBox& txtSuffix = add<forms::TextBox>("txtSuffix", {2280, 1220, 2040, 315}, fraField);

    forms::Frame& fraBarcode = add<forms::Frame>("fraBarcode", {120, 1920, 4455, 2295});
    forms::CheckBox& chkRead = add<forms::CheckBox>("chkRead", {120, 300, 4215, 255}, fraBarcode);
    forms::Label& lblStart = add<forms::Label>("lblStart", {480, 735, 1680, 255}, fraBarcode);
    forms::TextBox& txtReadStart = add<forms::TextBox>("txtReadStart", {2280, 690, 735, 315}, fraBarcode);
    forms::Label& lblMaximum = add<forms::Label>("lblMaximum", {480, 1175, 1680, 255}, fraBarcode);
    forms::TextBox& txtReadMaximum = add<forms::TextBox>("txtReadMaximum", {2280, 1130, 735, 315}, fraBarcode);
    forms::CheckBox& chkLeadCode = add<forms::CheckBox>("chkLeadCode", {120, 1610, 2115, 255}, fraBarcode);
    forms::TextBox& txtLeadCode = add<forms::TextBox>("txtLeadCode", {2280, 1580, 1335, 315}, fraBarcode);
    forms::CheckBox& chkAutoEnter = add<forms::CheckBox>("chkAutoEnter", {120, 1960, 4215, 255}, fraBarcode);

    forms::CommandButton& OKButton = add<forms::CommandButton>("OKButton", {840, 4380, 1335, 375});
    forms::CommandButton& CancelButton = add<forms::CommandButton>("CancelButton", {2520, 4380, 1335, 375});

    // The code lists being edited and whether a pick was confirmed, for tests.
    const CodeListField& prefixField() const { return prefix_; }
    const CodeListField& suffixField() const { return suffix_; }

private:
    CodeListField prefix_{txtPrefix, ActiveCtrl};
    CodeListField suffix_{txtSuffix, ActiveCtrl};

    WFormRecord& Rec();
    int Line() const;
    int DataType();
    int InitialLimit(); // characters the initial value takes for the line's data type
    void Form_Load();     // captions
    void Form_Activate(); // the line's values, each time it is shown
    void OKButton_Click();
    void CheckRule(forms::CheckBox& chk, std::initializer_list<forms::Control*> dependents, forms::Control* focusTo);
    void txtInitial_KeyPress(int& KeyAscii);
    void ClampBox(forms::TextBox& box, int max);
};

} // namespace designer
