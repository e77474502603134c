#pragma once
// The grid text editor: fields that hold runs of byte codes are shown as lines of code names in a
// locked edit (a grid target) and changed only through GRIDDLG, a table of every code where each
// click appends one code.
//
// The page or dialog that owns a target gives it its field, mode and maximum:
//   edit201.setTarget({[this] { return std::span(code_); }, kGridChars7Bit, 5});
// and fills it with showCodes(). A left click on the target opens the editor; OK writes the picked
// codes into the field and zeros behind them up to the maximum; Cancel leaves both as they were.
// A secret target (the WEP keys) shows "**" for each code, in the target and in the picked line.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "emucfg/core/codenames.h"
#include "platform/forms/forms.h"

namespace emucfg::ui {

struct GridTarget {
    std::function<std::span<std::uint8_t>()> field;   // the bytes the target edits
    int mode = kGridChars;                            // 0 names, 1 hexadecimal, 2 names of 0x00-0x7F
    int maximum = 1;                                  // most codes kept
    bool secret = false;
    // How many codes the target shows on load (default: the maximum; mode 0 and 2 stop at a zero).
    std::function<int()> shown;
};

// The names line of `count` codes as the target shows it.
std::string GridNamesLine(std::span<const std::uint8_t> codes, int count, int mode, bool secret);

// A grid target: a locked edit that takes no typing; a left click opens the editor.
class GridTextBox : public forms::TextBox {
public:
    GridTextBox();
    void setTarget(GridTarget target) { target_ = std::move(target); }
    const GridTarget& target() const { return target_; }
    // Shows the target's current codes.
    void showCodes();
    // Whether the editor is open for this edit now (it shows a solid blue fill meanwhile).
    bool gridOpen() const { return open_; }
    // The left click's work: the editor, modally; OK stores.
    void openGrid();
    // After OK stored the picked codes.
    std::function<void()> Changed;

private:
    GridTarget target_;
    bool open_ = false;
};

class GridDlg : public forms::Form {
public:
    GridDlg();
    // Opening: mode and maximum from the target, its codes loaded.
    void LoadGridText(std::span<const std::uint8_t> codes, int count);
    void SetGridLayout(int mode);
    void setTarget(int maximum, bool secret) { maximum_ = maximum, secret_ = secret; }

    const std::vector<std::uint8_t>& picked() const { return picked_; }
    const std::string& namesLine() const { return names_; }
    const std::string& openingLine() const { return opening_; }
    int Ret = 0;

private:
    forms::FlexGrid& table_ = add<forms::FlexGrid>("grid101", {120, 120, 7680, 4080});
    forms::Label& preview_ = add<forms::Label>("label102", {120, 4320, 6240, 315});
    forms::CommandButton& clear_ = add<forms::CommandButton>("button501", {6480, 4290, 1320, 375});
    forms::CommandButton& ok_ = add<forms::CommandButton>("button1", {5160, 4800, 1260, 375});
    forms::CommandButton& cancel_ = add<forms::CommandButton>("button2", {6540, 4800, 1260, 375});
    int mode_ = kGridChars, maximum_ = 1;
    bool secret_ = false;
    std::vector<std::uint8_t> picked_;
    std::string names_, opening_;
    int selRow_ = 1, selCol_ = 1;
    void pick(int row, int col);
    void showPreview();
};

} // namespace emucfg::ui
