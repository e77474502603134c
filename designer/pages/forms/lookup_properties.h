#pragma once
// Stand-in of the lookup field properties dialog of an input line.
#include <cstdint>
#include <string>

#include "designer/pages/forms/standin_dialog.h"

namespace designer {

class dlgLookupProperties : public StandinDialog {
public:
    dlgLookupProperties() : StandinDialog("dlgLookupProperties") {}
    std::int16_t Form_Index = 0; // form 0-9
    std::int16_t Index = 0;      // input line 0-7
    void BindValue() {}

protected:
    std::string note() const override {
        return "Form " + std::to_string(Form_Index + 1) + ", line " + std::to_string(Index + 1);
    }
};

} // namespace designer
