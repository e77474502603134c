#pragma once
// dlgOtherProperties ("Properties"): the further properties of one input line of a batch form
// (fixed length, initial value, prefix and suffix codes, input mark, decimal places, and the
// barcode reading options). It loads from the record each time it is shown, writes nothing while
// open, and on OK stores each field whose control now differs from it.
#include <cstdint>
#include <string>

#include "designer/pages/forms/field_kit.h"
#include "designer/project/sx_record.h"
#include "platform/forms/forms.h"

namespace designer {

class dlgOtherProperties : public forms::Form {
public:
    dlgOtherProperties();

    std::int16_t Form_Index = 0; // form 0-9
    std::int16_t Index = 0;      // input line 0-7
    std::string ActiveCtrl;      // the control that last got the focus

    // Fills the value controls again from the line (the load does it by itself).
    void BindValue();

    // Controls, in tab order.
    forms::Frame& fraField = add<forms::Frame>("fraField", {120, 120, 4455, 3420});
    forms::CheckBox& chkFix = add<forms::CheckBox>("chkFix", {120, 300, 2115, 255}, fraField);
    forms::TextBox& txtFix = add<forms::TextBox>("txtFix", {2280, 270, 1980, 315}, fraField);
    forms::ComboBox& cmbFix = add<forms::ComboBox>("cmbFix", {120, 690, 4140, 315}, fraField);
    forms::CheckBox& chkInitial = add<forms::CheckBox>("chkInitial", {120, 1170, 2115, 255}, fraField);
    forms::TextBox& txtInitial = add<forms::TextBox>("txtInitial", {2280, 1140, 1980, 315}, fraField);
    forms::CheckBox& chkPrefix = add<forms::CheckBox>("chkPrefix", {120, 1610, 2115, 255}, fraField);
    forms::TextBox& txtPrefix = add<forms::TextBox>("txtPrefix", {2280, 1580, 1980, 315}, fraField);
    forms::CheckBox& chkSuffix = add<forms::CheckBox>("chkSuffix", {120, 2050, 2115, 255}, fraField);
    forms::TextBox& txtSuffix = add<forms::TextBox>("txtSuffix", {2280, 2020, 1980, 315}, fraField);
    forms::CheckBox& chkShowmark = add<forms::CheckBox>("chkShowmark", {120, 2490, 2115, 255}, fraField);
    forms::TextBox& txtShowmark = add<forms::TextBox>("txtShowmark", {2280, 2460, 495, 315}, fraField);
    forms::Label& lblDecimal = add<forms::Label>("lblDecimal", {120, 2940, 2115, 255}, fraField);
    forms::ComboBox& cmbDecimal = add<forms::ComboBox>("cmbDecimal", {2280, 2900, 1980, 315}, fraField);

    forms::Frame& fraBarcode = add<forms::Frame>("fraBarcode", {4680, 120, 4215, 3420});
    forms::CheckBox& chkRead = add<forms::CheckBox>("chkRead", {120, 300, 3975, 255}, fraBarcode);
    forms::Label& lblStart = add<forms::Label>("lblStart", {360, 735, 1800, 255}, fraBarcode);
    forms::TextBox& txtReadStart = add<forms::TextBox>("txtReadStart", {2280, 690, 735, 315}, fraBarcode);
    forms::Label& lblMaximum = add<forms::Label>("lblMaximum", {360, 1175, 1800, 255}, fraBarcode);
    forms::TextBox& txtReadMaximum = add<forms::TextBox>("txtReadMaximum", {2280, 1130, 735, 315}, fraBarcode);
    forms::CheckBox& chkLeadCode = add<forms::CheckBox>("chkLeadCode", {120, 1610, 2115, 255}, fraBarcode);
    forms::TextBox& txtLeadCode = add<forms::TextBox>("txtLeadCode", {2280, 1580, 1815, 315}, fraBarcode);
    forms::CheckBox& chkDigitVer = add<forms::CheckBox>("chkDigitVer", {120, 2050, 3975, 255}, fraBarcode);
    forms::ComboBox& cmbDigitVer = add<forms::ComboBox>("cmbDigitVer", {360, 2460, 3735, 315}, fraBarcode);
    forms::Label& lblAutoEnter = add<forms::Label>("lblAutoEnter", {120, 2945, 1335, 255}, fraBarcode);
    forms::ComboBox& cmbAutoEnter = add<forms::ComboBox>("cmbAutoEnter", {1560, 2900, 2535, 315}, fraBarcode);

    forms::CommandButton& OKButton = add<forms::CommandButton>("OKButton", {5760, 3720, 1335, 375});
    forms::CommandButton& CancelButton = add<forms::CommandButton>("CancelButton", {7560, 3720, 1335, 375});

    // The code lists being edited and whether a pick was confirmed, for tests.
    const CodeListField& prefixField() const { return prefix_; }
    const CodeListField& suffixField() const { return suffix_; }

private:
    CodeListField prefix_{txtPrefix, ActiveCtrl};
    CodeListField suffix_{txtSuffix, ActiveCtrl};

    SXFormRecord& Rec();
    int DataType();
    void Form_Load();     // captions and lists
    void Form_Activate(); // the line's values, each time it is shown
    void OKButton_Click();
    void CheckRule(forms::CheckBox& chk, std::initializer_list<forms::Control*> dependents, forms::Control* focusTo);
    void txtInitial_KeyPress(int& KeyAscii);
};

} // namespace designer
