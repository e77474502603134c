#pragma once
// dlgTessadoConvert: asks which batch type an older-family template becomes. ConvertType is read
// after the modal show returns: 0 no conversion, 1 the S type ("Corvane S"), 2 the X type
// ("Corvane R").
#include <cstdint>

#include "platform/forms/form.h"

namespace designer {

class dlgTessadoConvert : public forms::Form {
public:
    dlgTessadoConvert();

    std::int16_t ConvertType() const { return ConvertType_; }

    forms::Frame& frmATXConvert = add<forms::Frame>("frmATXConvert", {120, 120, 4455, 1335});
    forms::ControlArray<forms::OptionButton> OptATXConvert{
        *this, "OptATXConvert", {{240, 360, 4000, 315}, {240, 780, 4000, 315}}, frmATXConvert};
    forms::CommandButton& btnOK = add<forms::CommandButton>("btnOK", {1320, 1620, 1455, 375});
    forms::CommandButton& btnCancel = add<forms::CommandButton>("btnCancel", {3120, 1620, 1455, 375});

private:
    std::int16_t ConvertType_ = 0;

    void Form_Load();
    void Form_QueryUnload(bool& Cancel, int UnloadMode);
    void OptATXConvert_Click(int Index);
    void btnOK_Click();
    void btnCancel_Click();
};

} // namespace designer
