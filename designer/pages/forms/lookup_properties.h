#pragma once
// dlgLookupProperties ("Lookup properties"): the further properties of a Lookup input line:
// whether the looked-up data is saved, a fixed data length with its alignment, and the prefix
// and suffix codes. Loads from the record each time it is shown; OK stores what differs.
#include <cstdint>
#include <string>

#include "designer/pages/forms/field_kit.h"
#include "designer/project/sx_record.h"
#include "platform/forms/forms.h"

namespace designer {

class dlgLookupProperties : public forms::Form {
public:
    dlgLookupProperties();

    std::int16_t Form_Index = 0; // form 0-9
    std::int16_t Index = 0;      // input line 0-7

    // Fills the controls again from the line (the dialog does it itself each time it is shown).
    void BindValue();

    // Controls, in tab order.
    forms::Frame& fraField = add<forms::Frame>("fraField", {120, 120, 4455, 2580});
    forms::CheckBox& chkSavedata = add<forms::CheckBox>("chkSavedata", {120, 300, 4140, 255}, fraField);
    forms::CheckBox& chkFix = add<forms::CheckBox>("chkFix", {120, 740, 2115, 255}, fraField);
    forms::TextBox& txtFix = add<forms::TextBox>("txtFix", {2280, 710, 1980, 315}, fraField);
    forms::ComboBox& cmbFix = add<forms::ComboBox>("cmbFix", {120, 1150, 4140, 315}, fraField);
    forms::CheckBox& chkPrefix = add<forms::CheckBox>("chkPrefix", {120, 1640, 2115, 255}, fraField);
    forms::TextBox& txtPrefix = add<forms::TextBox>("txtPrefix", {2280, 1610, 1980, 315}, fraField);
    forms::CheckBox& chkSuffix = add<forms::CheckBox>("chkSuffix", {120, 2080, 2115, 255}, fraField);
    forms::TextBox& txtSuffix = add<forms::TextBox>("txtSuffix", {2280, 2050, 1980, 315}, fraField);
    forms::CommandButton& OKButton = add<forms::CommandButton>("OKButton", {1680, 2880, 1335, 375});
    forms::CommandButton& CancelButton = add<forms::CommandButton>("CancelButton", {3240, 2880, 1335, 375});

    const CodeListField& prefixField() const { return prefix_; }
    const CodeListField& suffixField() const { return suffix_; }

private:
    std::string ActiveControlName;
    CodeListField prefix_{txtPrefix, ActiveControlName};
    CodeListField suffix_{txtSuffix, ActiveControlName};

    SXFormRecord& Rec();
    void Form_Load();     // captions and the alignment list
    void Form_Activate(); // the line's values, each time it is shown
    void chkSavedata_Click();
    void chkFix_Click();
    void OKButton_Click();
};

} // namespace designer
