#pragma once
// frmTextFieldProperties: the text file's layout for Save As (fixed-length fields and their
// padding, or a delimiter code and the removal of trailing spaces). It works on the program-wide
// layout values; whichever button closes it, the export goes on with them.
#include "platform/forms/forms.h"

namespace dbm {

class frmTextFieldProperties : public forms::Form {
public:
    frmTextFieldProperties();
    void Form_Load();
    void InitialCaption();
    void cptField_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

    forms::Label& lblFrame1 = add<forms::Label>("lblFrame1", {120, 120, 4695, 255});
    forms::Frame& Frame1 = add<forms::Frame>("Frame1", {120, 360, 4695, 2055});
    // The padding list as wide as its longest style, so a disabled list still shows the whole text.
    forms::ControlArray<forms::OptionButton> optField{*this, "optField", {{240, 300, 1935, 255}, {240, 780, 2055, 255}}, Frame1};
    forms::ComboBox& cboFixed = add<forms::ComboBox>("cboFixed", {2280, 240, 2295, 315}, Frame1);
    forms::Label& lblDelimiter = add<forms::Label>("lblDelimiter", {480, 1200, 1815, 255}, Frame1);
    forms::ComboBox& cboDelimiter = add<forms::ComboBox>("cboDelimiter", {2400, 1140, 1095, 315}, Frame1);
    forms::CheckBox& chkDelSpace = add<forms::CheckBox>("chkDelSpace", {480, 1620, 4095, 255}, Frame1);
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {2280, 2580, 1215, 375});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {3600, 2580, 1215, 375});

private:
    void refuse(const std::string& text, forms::Control& focus);
};

// The text layout dialog for Save As, modal, with its caption.
void ShowTextFieldProperties(const std::string& caption);

} // namespace dbm
