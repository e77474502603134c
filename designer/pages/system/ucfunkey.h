#pragma once
// ucFunKey: which terminal menu function each of the keys FN+1 to FN+7 runs, and whether the
// mapping is on, on a batch project. Every edit goes straight into the SXStartupBlock; the
// branches of the batch forms are only read, to lock the keys a form branches on.
//
// Edit rule: the check box and the lists record their name when they take the focus (all seven
// lists share "cmbFunkey"); a Click stores only while that name is its own.
#include <cstdint>
#include <string>

#include "designer/pages/page.h"
#include "platform/forms/controls.h"

namespace designer {

class ucFunKey : public Page {
public:
    ucFunKey();

    void BindLanguage() override;
    void BindValue() override; // ends with UsedChange(False), then the rows' enabled state

    static constexpr int kRows = 7;
    static constexpr int kFunctions = 19; // entries of every list; the last index is 18

    forms::Frame& fraFunkey = add<forms::Frame>("fraFunkey", {0, 0, 8640, 3900});
    forms::CheckBox& chkFunkey = add<forms::CheckBox>("chkFunkey", {120, 0, 3600, 255}, fraFunkey);
    forms::ControlArray<forms::Label> lblFunkey{*this, "lblFunkey", Rows(240, 2640, 255, 60), fraFunkey};
    forms::ControlArray<forms::ComboBox> cmbFunkey{*this, "cmbFunkey", Rows(3000, 2880, 315, 0), fraFunkey};

    const std::string& activeControlName() const { return ActiveControlName; }

private:
    static std::vector<forms::Rect> Rows(int left, int width, int height, int dy);
    std::string ActiveControlName;

    // Whether a batch form branches on key FN+(row+1); only FN+1 to FN+4 have branches.
    static bool UsedByForm(int row);

    void chkFunkey_Click();
    void cmbFunkey_Click(int Index);
    void cmbFunkey_GotFocus(int Index);
    void cmbFunkey_LostFocus(int Index);
};

} // namespace designer
