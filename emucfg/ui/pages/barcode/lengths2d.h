#pragma once
// The 2D length dialogs (CODE39_2D_DLG, CODE93_2D_DLG, CODE11_2D_DLG, INTERLEAVE25_2D_DLG,
// INDUSTRIAL25_2D_DLG, CODABAR_2D_DLG, MSI_2D_DLG): a length option (any, one, two, range) with
// two lengths in BarcodeExtWork, and the few boxes and lists each symbology adds.
#include <string>
#include <vector>

#include "emucfg/ui/pages/barcode/dialogs.h"

namespace emucfg::ui {

struct LengthSpec2D {
    enum class Rule { None, Interleave, Msi };
    const char* name;
    int caption;                           // string-table id
    int optionByte, optionHi, optionLo;   // the length option, 0 to 3
    int length1Byte, length1Hi;            // length 1 in bits hi..0
    int length2Byte;                       // length 2, the whole byte
    std::vector<BitControl> extras;        // the dialog's own boxes and lists, in BarcodeExtWork
    Rule rule = Rule::None;
    int clearByte = -1, clearHi = 0, clearLo = 0; // bits written 0 on opening and on OK
};

const std::vector<LengthSpec2D>& LengthDialogs2D();
const LengthSpec2D* FindLengthDialog2D(const std::string& name);

class LengthDlg2D : public forms::Form {
public:
    explicit LengthDlg2D(const LengthSpec2D& spec);
    int Ret = 0;

private:
    const LengthSpec2D& spec_;
    std::vector<std::vector<forms::Control*>> extras_;
    forms::ComboBox* option_ = nullptr;
    forms::Label* label102_ = nullptr;
    forms::Label* label103_ = nullptr;
    forms::TextBox* edit201_ = nullptr;
    forms::TextBox* edit202_ = nullptr;
    forms::Label* label104_ = nullptr;
    bool filling_ = false;
    bool ruling_ = false;   // a rule is changing a control: that change runs no rule of its own
    forms::Control& extra(int id) const;
    void showOption(int option);
    void enableAlgorithm();
    void wireRules();
    void load();
    void store();
};

// Runs the dialog of that name modally: 1 on OK, 0 on Cancel; -1 when it is not one of the seven.
int ShowLengthDialog2D(const std::string& name);

} // namespace emucfg::ui
