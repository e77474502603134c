#pragma once
// dlgShowDateTime ("Show Date & Time Setting"): whether a Date or Time line shows the date or the
// time on the terminal's display. The opener sets the form, the line and the line's data type,
// in that order, before showing it.
#include <cstdint>

#include "platform/forms/forms.h"

namespace designer {

class dlgShowDateTime : public forms::Form {
public:
    dlgShowDateTime();
    void LetLine(std::int16_t paraLine) { line_ = paraLine; }
    void LetForm(std::int16_t paraForm) { form_ = paraForm; }
    void LetDataType(std::int16_t paraDataType) { dataType_ = paraDataType; }

    // Tab order: OK first, so it holds the focus when the dialog opens.
    forms::CommandButton& btnOK = add<forms::CommandButton>("btnOK", {480, 840, 1215, 375});
    forms::CommandButton& btnCancel = add<forms::CommandButton>("btnCancel", {1920, 840, 1215, 375});
    forms::CheckBox& chkShowDateTime = add<forms::CheckBox>("chkShowDateTime", {360, 240, 3255, 375});

private:
    std::int16_t line_ = 0, form_ = 0, dataType_ = 0;
    std::uint8_t& Stored();
    void Form_Load();
};

} // namespace designer
