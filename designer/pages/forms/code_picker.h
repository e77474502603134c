#pragma once
// dlgASCIITEXT: picks up to MaxRetCharNum key and character codes by name from a 16 x 16 grid of
// the code names (row: low four bits, column: high four bits). A caller sets MaxRetCharNum, shows
// the dialog modally and, when Ret is True, reads State().PickedCodes and PickedCodeNames in pick
// order; MaxRetCharNum then holds the number picked.
#include <cstdint>
#include <string>

#include "platform/forms/forms.h"

namespace designer {

class dlgASCIITEXT : public forms::Form {
public:
    dlgASCIITEXT();

    bool Ret = false;                 // True only after OK
    std::int16_t MaxRetCharNum = 10;  // at most 10; OK leaves the number picked in it

    // Captions and the warning from the language file ([Bar Code]); the code list fields never
    // call it, so they show the built-in captions.
    void BindLanguage();
    // Repaints the 256 name cells from State().CodeNameTable.
    void BindValue();

    forms::FlexGrid& MSHFgd = add<forms::FlexGrid>("MSHFgd", {120, 120, 9650, 5980});
    forms::Label& lblResult = add<forms::Label>("lblResult", {120, 6120, 1140, 240});
    forms::TextBox& txtResult = add<forms::TextBox>("txtResult", {120, 6480, 2655, 375});
    forms::ControlArray<forms::CommandButton> cmdCodeIDPara{
        *this, "cmdCodeIDPara", {{3000, 6480, 1215, 375}, {6480, 6480, 1215, 375}, {8400, 6480, 1215, 375}}};

    // Whether the name cell (row, col) of the grid can be picked.
    bool Selectable(int row, int col) const;

private:
    static constexpr int kCellWidth = 550, kCellHeight = 350;
    std::int16_t RetCharNum = 0;
    bool PickArmed = false;
    std::string TooManyMsg = "Too many Characters !!";

    void Form_Load();
    void ClearPicks();
    void MSHFgd_MouseDown();
    void MSHFgd_MouseUp();
    void MSHFgd_Click();
    void cmdCodeIDPara_Click(int Index);
};

} // namespace designer
