#pragma once
// The 1D length dialogs (INDUSTRIAL25DLG, INTERLEAVE25DLG, MATRIX25DLG, MSIDLG): start/stop or
// checksum radios, checksum boxes, and two lengths that are either two fixed lengths or a maximum
// and a minimum.
#include <string>

#include "platform/forms/forms.h"

namespace emucfg::ui {

class LengthDlg1D : public forms::Form {
public:
    // One of the four names above.
    explicit LengthDlg1D(const std::string& name);
    int Ret = 0;
    struct Spec;

private:
    const Spec& spec_;
    forms::Frame* groupA_ = nullptr;
    forms::Frame* groupB_ = nullptr;
    forms::Frame& lengths_ = add<forms::Frame>("frame3", {240, 0, 3840, 1500});
    forms::OptionButton* fixed_ = nullptr;
    forms::OptionButton* maxMin_ = nullptr;
    forms::Label& label101 = add<forms::Label>("label101", {120, 660, 1500, 255}, lengths_);
    forms::TextBox& edit201 = add<forms::TextBox>("edit201", {1680, 600, 600, 315}, lengths_);
    forms::Label& label102 = add<forms::Label>("label102", {120, 1060, 1500, 255}, lengths_);
    forms::TextBox& edit202 = add<forms::TextBox>("edit202", {1680, 1000, 600, 315}, lengths_);
    bool filling_ = false;
    void relabel();
    void load();
    void store();
};

bool IsLengthDialog1D(const std::string& name);
int ShowLengthDialog1D(const std::string& name);

} // namespace emucfg::ui
