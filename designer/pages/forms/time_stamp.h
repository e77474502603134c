#pragma once
// Stand-in of the time-stamp format dialog of a form. The form page rebinds its one instance,
// hidden, whenever the page binds a form or its texts.
#include <cstdint>
#include <string>

#include "designer/pages/forms/standin_dialog.h"

namespace designer {

class dlgTimeStamp : public StandinDialog {
public:
    dlgTimeStamp() : StandinDialog("dlgTimeStamp") {}
    std::int16_t Form_Index = 0; // form 0-9

    void BindLanguage() { ++BindLanguageCount; }
    void BindValue() {
        ++BindValueCount;
        BoundForm = Form_Index;
    }

    int BindLanguageCount = 0;
    int BindValueCount = 0;
    std::int16_t BoundForm = -1; // Form_Index at the last BindValue

protected:
    std::string note() const override { return "Form " + std::to_string(Form_Index + 1); }
};

} // namespace designer
