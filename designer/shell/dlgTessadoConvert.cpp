/*
 * Asks which batch type to convert to and leaves the answer in ConvertType_ for the caller to read
 * once the modal show ends. Loading clears the answer and disables OK; picking an option records
 * it and enables OK. OK unloads with the answer kept, while Cancel clears it first.
 */
#include "designer/shell/dlgTessadoConvert.h"

#include "designer/pages/kit.h"

namespace designer {

dlgTessadoConvert::dlgTessadoConvert() {
    setName("dlgTessadoConvert");
    setGeometry({0, 0, 4815, 2520});
    frmATXConvert.setCaption("Format converter");
    Load = [this] { Form_Load(); };
    QueryUnload = [this](bool& cancel, int mode) { Form_QueryUnload(cancel, mode); };
    OptATXConvert.on(&forms::OptionButton::Click, [this](int index) { OptATXConvert_Click(index); });
    btnOK.Click = [this] { btnOK_Click(); };
    btnCancel.Click = [this] { btnCancel_Click(); };
}

void dlgTessadoConvert::Form_Load() {
    setCaption(LangText("Quornwork", "Tessado format converter", "Tessado format converter"));
    OptATXConvert[0].setCaption(LangText("Quornwork", "Convert Tessado To Corvane S", "Convert Tessado to Corvane S format"));
    OptATXConvert[1].setCaption(LangText("Quornwork", "Convert Tessado To Corvane R", "Convert Tessado to Corvane R format"));
    btnOK.setCaption(LangText("Quornwork", "Button OK", "OK"));
    btnCancel.setCaption(LangText("Quornwork", "Button Cancel", "Cancel"));
    ConvertType_ = 0;
    btnOK.setEnabled(false);
}

void dlgTessadoConvert::Form_QueryUnload(bool& /*Cancel*/, int UnloadMode) {
    // Clearing the choice for every unload mode would also lose what OK is to hand over.
    if (UnloadMode == forms::FormControlMenu) ConvertType_ = 0;
}

void dlgTessadoConvert::OptATXConvert_Click(int Index) {
    // Index 0 (S) becomes 1 and index 1 (R) becomes 2, so 0 stays free for no conversion.
    ConvertType_ = static_cast<std::int16_t>(Index + 1);
    btnOK.setEnabled(true);
}

void dlgTessadoConvert::btnOK_Click() { forms::Unload(*this); }

void dlgTessadoConvert::btnCancel_Click() {
    ConvertType_ = 0;
    forms::Unload(*this);
}

} // namespace designer
