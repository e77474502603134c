/*
 * Builds the 2D length dialogs from a table: each row gives the bits of the length option, the two
 * lengths and the symbology's own controls. ShowLengthDialog2D finds the row, the constructor
 * makes the controls and wires the rules between them, load shows the working bits, and store
 * normalises the lengths before writing them. The option decides which edits are enabled and which
 * lengths count. filling_ holds back the option's and the Interleave rule's handlers while load
 * sets controls, and ruling_ does so while one Interleave rule changes another control.
 */
#include "emucfg/ui/pages/barcode/lengths2d.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "emucfg/core/barcode_texts.h"
#include "emucfg/ui/pages/kit.h"

namespace emucfg::ui {
namespace {

using W = WorkCopy;
using K = BitControl::Kind;
using Rule = LengthSpec2D::Rule;
namespace T = text;

// A box owns a single bit, so hi and lo are both that bit.
BitControl box(int id, int caption, int byte, int bit) { return {K::Check, id, {caption}, W::BarcodeExt, byte, bit, bit}; }

const std::vector<LengthSpec2D>& specs() {
    static const std::vector<LengthSpec2D> s = {
        {"CODE39_2D_DLG", T::Code39Params, 5, 1, 0, 6, 6, 7,
         {box(303, T::VerifyChecksum, 5, 3), box(304, T::TransmitChecksum, 5, 2), box(305, T::Code39FullAscii, 6, 7)},
         Rule::None, 5, 5, 4},
        {"CODE93_2D_DLG", T::Code93Params, 8, 6, 5, 9, 7, 10, {}},
        {"CODE11_2D_DLG", T::Code11Params, 11, 4, 3, 12, 7, 13,
         {box(301, T::VerifyChecksum, 11, 6), box(302, T::TransmitChecksum, 11, 5)}},
        // Verification is one of two bits: neither, bit 6 (USS) or bit 1 (OPCC).
        {"INTERLEAVE25_2D_DLG", T::Interleave25Params, 14, 3, 2, 15, 7, 16,
         {{K::Pair, 402, TextRun(T::I25Verify, 3), W::BarcodeExt, 14, 6, 1},
          box(302, T::TransmitChecksum, 14, 5), box(303, T::ConvertI25ToEan13, 14, 4)},
         Rule::Interleave},
        {"INDUSTRIAL25_2D_DLG", T::Industrial25Params, 17, 6, 5, 18, 7, 19, {}},
        {"CODABAR_2D_DLG", T::CodabarParams, 20, 4, 3, 21, 7, 22, {box(302, T::NotisEditing, 20, 5)}},
        {"MSI_2D_DLG", T::MsiParams, 23, 3, 2, 24, 7, 25,
         {box(301, T::TransmitChecksum, 23, 5),
          {K::Combo, 403, TextRun(T::CheckDigits, 2), W::BarcodeExt, 23, 6, 6},
          {K::Combo, 402, TextRun(T::Algorithms, 2), W::BarcodeExt, 23, 4, 4}},
         Rule::Msi},
    };
    return s;
}

// Zero is in range here, unlike in the 1D dialogs: store reads two zero lengths as option 0.
const NumberRule kLengthRule{0, 127, 0, 0, true};

int lengthOf(const forms::TextBox& e) { return std::clamp(std::atoi(e.Text().c_str()), 0, 127); }

} // namespace

const std::vector<LengthSpec2D>& LengthDialogs2D() { return specs(); }

const LengthSpec2D* FindLengthDialog2D(const std::string& name) {
    for (const LengthSpec2D& d : specs())
        if (name == d.name) return &d;
    return nullptr;
}

LengthDlg2D::LengthDlg2D(const LengthSpec2D& spec) : spec_(spec) {
    setName(spec.name);
    setCaption(Text(spec.caption));
    int y = 240;
    // extras_ gets one entry per control in table order. extra, load and store pair the two lists
    // by index, so nothing may be skipped or reordered here.
    for (const BitControl& c : spec.extras) {
        extras_.push_back(AddBitControl(*this, c, y));
        // MSI's algorithm list carries label 104 to its left.
        if (spec.rule == Rule::Msi && c.id == 402) {
            // The first control made for a list entry is taken to be its combo box; extra relies
            // on the same position.
            auto& combo = *extras_.back()[0];
            label104_ = &add<forms::Label>("label104", {240, combo.Top() + 60, 1500, 255});
            label104_->setCaption(Text(T::CheckAlgorithm));
            combo.Move(1800, combo.Top(), 2040, 315);
        }
    }
    option_ = &add<forms::ComboBox>("combo401", {240, y, 3600, 315});
    option_->setStyle(forms::ComboBox::DropDownList);
    // The list index is itself the stored option, so these four texts must stay in the order of
    // the values 0 to 3.
    for (int item : TextRun(T::LengthOptions, 4)) option_->AddItem(Text(item));
    y += 480;
    label102_ = &add<forms::Label>("label102", {240, y + 60, 1500, 255});
    edit201_ = &add<forms::TextBox>("edit201", {1800, y, 600, 315});
    y += 420;
    label103_ = &add<forms::Label>("label103", {240, y + 60, 1500, 255});
    edit202_ = &add<forms::TextBox>("edit202", {1800, y, 600, 315});
    y += 540;
    edit201_->setMaxLength(2);
    edit202_->setMaxLength(2);
    auto& ok = add<forms::CommandButton>("button1", {1200, y, 1200, 375});
    auto& cancel = add<forms::CommandButton>("button2", {2640, y, 1200, 375});
    ok.setCaption(Text(T::Ok));
    ok.setDefault(true);
    cancel.setCaption(Text(T::Cancel));
    cancel.setCancel(true);
    Move(0, 0, 4200, y + 540);

    option_->Click = [this] {
        // Without the filling_ test, setting the list in load could reset the lengths through this
        // handler.
        if (filling_ || option_->ListIndex() < 0) return;
        // This must come before the loop, which asks the edits whether they are enabled. Choosing
        // option 1 zeroes the first edit only; the second keeps its text, but store writes 0 for
        // it.
        showOption(option_->ListIndex());
        for (forms::TextBox* e : {edit201_, edit202_})
            if (e->Enabled()) e->setText("0");
    };
    for (forms::TextBox* e : {edit201_, edit202_}) forms::BindNumberBox(*e, kLengthRule, {}, [this] { return filling_; });
    // The rules look their controls up through extra, so this has to follow the loop that fills
    // extras_.
    wireRules();
    WireOkCancel(*this, Ret, ok, cancel, [this] { store(); });
    Load = [this] { load(); };
}

// The caller casts the result to the control's real type, so the id must belong to a table entry
// of the matching kind. An id the row lacks throws.
forms::Control& LengthDlg2D::extra(int id) const {
    for (std::size_t i = 0; i < spec_.extras.size(); ++i)
        if (spec_.extras[i].id == id) return *extras_[i][0];
    throw std::logic_error("no control " + std::to_string(id) + " in " + spec_.name);
}

void LengthDlg2D::wireRules() {
    if (spec_.rule == Rule::Interleave) {
        auto& verify = static_cast<forms::ComboBox&>(extra(402));
        auto& transmit = static_cast<forms::CheckBox&>(extra(302));
        auto& convert = static_cast<forms::CheckBox&>(extra(303));
        // A change a rule makes runs no rule itself, so the two boxes never untick each other twice.
        auto rule = [this](auto&& body) {
            // Loading also runs no rule, so stored bits are shown as they are, even a combination
            // the rules would not let a user make.
            if (filling_ || ruling_) return;
            ruling_ = true;
            body();
            ruling_ = false;
        };
        transmit.Click = [&convert, rule] { rule([&] { convert.setValue(0); }); };
        // Ticking conversion clears the transmit box and sets verification to its first entry,
        // none. Unticking it leaves verification alone.
        convert.Click = [&transmit, &convert, &verify, rule] {
            rule([&] {
                transmit.setValue(0);
                if (convert.Value() == 1) verify.setListIndex(0);
            });
        };
        verify.Click = [&verify, &convert, rule] {
            rule([&] {
                // Going back to entry 0 does not conflict with conversion, so the box is left as
                // it is.
                if (verify.ListIndex() > 0) convert.setValue(0);
            });
        };
    } else if (spec_.rule == Rule::Msi) {
        static_cast<forms::ComboBox&>(extra(403)).Click = [this] { enableAlgorithm(); };
    }
}

// Used only under the Msi rule: label104_ is null in the other dialogs. The algorithm can be
// chosen only while list 403 is on its second entry.
void LengthDlg2D::enableAlgorithm() {
    const bool two = static_cast<forms::ComboBox&>(extra(403)).ListIndex() == 1;
    extra(402).setEnabled(two);
    label104_->setEnabled(two);
}

// Option 0 disables both edits, 1 enables the first, and 2 and 3 enable both. Option 3 also
// relabels them, so the first edit is then the minimum and the second the maximum.
void LengthDlg2D::showOption(int option) {
    const bool range = option == 3;
    label102_->setCaption(Text(range ? T::MinLen : T::Length1));
    label103_->setCaption(Text(range ? T::MaxLen : T::Length2));
    const bool first = option != 0, second = option == 2 || option == 3;
    label102_->setEnabled(first);
    edit201_->setEnabled(first);
    label103_->setEnabled(second);
    edit202_->setEnabled(second);
}

void LengthDlg2D::load() {
    filling_ = true;
    const LengthSpec2D& s = spec_;
    // A negative clearByte means the row has no such bits. For CODE39_2D_DLG this zeroes byte 5
    // bits 5..4 as soon as the dialog opens.
    if (s.clearByte >= 0) SetWorkBits(W::BarcodeExt, s.clearByte, s.clearHi, s.clearLo, 0);
    for (std::size_t i = 0; i < s.extras.size(); ++i) LoadBitControl(s.extras[i], extras_[i]);
    const int option = GetWorkBits(W::BarcodeExt, s.optionByte, s.optionHi, s.optionLo);
    option_->setListIndex(option);
    showOption(option);
    edit201_->setText(std::to_string(GetWorkBits(W::BarcodeExt, s.length1Byte, s.length1Hi, 0)));
    edit202_->setText(std::to_string(GetWorkBits(W::BarcodeExt, s.length2Byte, 7, 0)));
    // Needs list 403 already loaded, since its index decides the state.
    if (s.rule == Rule::Msi) enableAlgorithm();
    filling_ = false;
}

void LengthDlg2D::store() {
    for (forms::TextBox* e : {edit201_, edit202_}) forms::SettleNumberBox(*e, kLengthRule);
    const LengthSpec2D& s = spec_;
    for (std::size_t i = 0; i < s.extras.size(); ++i) StoreBitControl(s.extras[i], extras_[i]);
    // With one check digit there is no algorithm to choose.
    if (s.rule == Rule::Msi && static_cast<forms::ComboBox&>(extra(403)).ListIndex() != 1) SetWorkBits(W::BarcodeExt, 23, 4, 4, 0);
    // No selection is index -1 and counts as option 0.
    int option = std::max(0, option_->ListIndex());
    // A length the option does not use is stored as 0, whatever its disabled edit still shows.
    int first = option != 0 ? lengthOf(*edit201_) : 0;
    int second = option == 2 || option == 3 ? lengthOf(*edit202_) : 0;
    // Option 1 with length 0 becomes option 0. Option 2 with 0 and 5 stays, and is stored as 5 and
    // 0; option 3 with 0 and 20 stays as typed.
    if (first == 0 && second == 0) option = 0;
    // Two lengths keep the larger first; a range is stored as typed.
    if (option == 2 && first < second) std::swap(first, second);
    SetWorkBits(W::BarcodeExt, s.optionByte, s.optionHi, s.optionLo, option);
    SetWorkBits(W::BarcodeExt, s.length1Byte, s.length1Hi, 0, first);
    SetWorkBits(W::BarcodeExt, s.length2Byte, 7, 0, second);
    if (s.clearByte >= 0) SetWorkBits(W::BarcodeExt, s.clearByte, s.clearHi, s.clearLo, 0);
}

int ShowLengthDialog2D(const std::string& name) {
    const LengthSpec2D* spec = FindLengthDialog2D(name);
    if (!spec) return -1;
    return ShowModalDialog<LengthDlg2D>(*spec);
}

} // namespace emucfg::ui
