#pragma once
// Stand-in of the show-time dialog of a Date or Time line.
#include <cstdint>
#include <string>

#include "designer/pages/forms/standin_dialog.h"

namespace designer {

class dlgShowDateTime : public StandinDialog {
public:
    dlgShowDateTime() : StandinDialog("dlgShowDateTime") {}
    void LetLine(std::int16_t paraLine) { line_ = paraLine; }
    void LetForm(std::int16_t paraForm) { form_ = paraForm; }
    void LetDataType(std::int16_t paraDataType) { dataType_ = paraDataType; }

    // What the opener set, for the stand-in's note and for tests.
    std::int16_t line() const { return line_; }
    std::int16_t formIndex() const { return form_; }
    std::int16_t dataType() const { return dataType_; }

protected:
    std::string note() const override {
        return "Form " + std::to_string(form_ + 1) + ", line " + std::to_string(line_ + 1) + ", type " +
               std::to_string(dataType_);
    }

private:
    std::int16_t line_ = 0, form_ = 0, dataType_ = 0;
};

} // namespace designer
