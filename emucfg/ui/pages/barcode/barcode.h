#pragma once
// The "Barcode" page of both editions: the reader kind, the reader's scan settings and which
// symbologies the terminal decodes, in three modes (1D, 2D, long range). The page and its
// dialogs edit the working copies; apply stores the page's controls into them and copies both
// into the record.
#include <array>
#include <cstdint>
#include <string>

#include "emucfg/ui/pages/kit.h"

namespace emucfg::ui {

enum class BarcodeMode { OneD, TwoD, LongRange };

// Where a symbology box of a list keeps its enable: the working copy's byte and bit (its caption
// is the list's text of the same place in the string table).
struct EnableBit {
    int byte;
    int bit;
};
inline constexpr int kListA = 26, kListB = 27;
const std::array<EnableBit, kListB>& ListB();
const std::array<EnableBit, kListA>& ListA(); // box 325 (EAN128) is byte 22's state, not a bit

// The reader kind of ReaderTypeBits (mask 0x0D) as the combo's index: 0 1D, 1 2D, 2 long range.
int ReaderIndex(std::uint8_t bits);
std::uint8_t WithReaderIndex(std::uint8_t bits, int index);

class BarcodePage : public EmuPage {
public:
    BarcodePage();
    std::string caption() const override { return "Barcode"; }
    void showFields() override;
    void apply() override;
    BarcodeMode mode() const { return mode_; }
    // The dialog a "more..." button opens in the current mode ("" when the button is hidden).
    std::string dialogOf(int button) const;

private:
    forms::Frame& frame907 = add<forms::Frame>("frame907", {240, 120, 4800, 1020});
    forms::Label& label908 = add<forms::Label>("label908", {120, 300, 1440, 255}, frame907);
    forms::ComboBox& combo403 = add<forms::ComboBox>("combo403", {1560, 240, 2160, 315}, frame907);
    forms::CheckBox& check328 = add<forms::CheckBox>("check328", {120, 660, 1560, 255}, frame907);
    forms::CommandButton& button528 = add<forms::CommandButton>("button528", {1800, 630, 1560, 315}, frame907);
    forms::Frame& frame700 = add<forms::Frame>("frame700", {240, 1260, 4800, 2220});
    forms::Label& label902 = add<forms::Label>("label902", {120, 300, 1680, 255}, frame700);
    forms::ComboBox& combo401 = add<forms::ComboBox>("combo401", {1800, 240, 1800, 315}, frame700);
    forms::Label& label903 = add<forms::Label>("label903", {120, 720, 1680, 255}, frame700);
    forms::ComboBox& combo402 = add<forms::ComboBox>("combo402", {1800, 660, 1800, 315}, frame700);
    forms::Label& label904 = add<forms::Label>("label904", {120, 1140, 1680, 255}, frame700);
    forms::TextBox& edit201 = add<forms::TextBox>("edit201", {1800, 1080, 600, 315}, frame700);
    forms::Label& label905 = add<forms::Label>("label905", {2460, 1140, 600, 255}, frame700);
    forms::Label& label909 = add<forms::Label>("label909", {120, 1560, 1680, 255}, frame700);
    forms::TextBox& edit202 = add<forms::TextBox>("edit202", {1800, 1500, 600, 315}, frame700);
    forms::Label& label910 = add<forms::Label>("label910", {2460, 1560, 600, 255}, frame700);
    forms::CommandButton& button529 = add<forms::CommandButton>("button529", {240, 3660, 2160, 375});
    forms::CommandButton& button530 = add<forms::CommandButton>("button530", {2520, 3660, 2160, 375});
    forms::Frame& frame906 = add<forms::Frame>("frame906", {5280, 120, 5640, 5520});
    std::array<forms::CheckBox*, kListB> boxes_{};
    std::array<forms::CommandButton*, kListB> more_{};
    BarcodeMode mode_ = BarcodeMode::OneD;
    void fill();
    void enableBookland();
    void openDialog(int button);
};

} // namespace emucfg::ui
