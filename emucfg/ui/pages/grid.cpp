/*
 * Opens a modal table of codes when a locked text box is clicked, and writes the picked bytes back
 * into the field behind that box. openGrid prepares the dialog in a fixed order: setTarget, then
 * SetGridLayout, then LoadGridText, because loading depends on the secret flag and the mode. While
 * the dialog is open, picked_ collects the bytes and names_ collects their printed form, and both
 * must change together. The text box takes them over only when Ret is 1.
 */
#include "emucfg/ui/pages/grid.h"

#include <algorithm>
#include <map>

namespace emucfg::ui {
namespace {


constexpr char kCaption[] = "The Grid Control";

// Only the low four bits count, so 18 gives '2' and no value reads past the string.
char hexDigit(int v) { return "0123456789ABCDEF"[v & 15]; }

std::string cellName(int code, int mode) {
    if (mode == kGridHex) return std::string(HexCodeName(std::uint8_t(code)));
    return std::string(CharCodeName(std::uint8_t(code)));
}

// The clamp keeps the count inside the field: 9 codes asked of a 5-byte field become 5, and a
// negative count becomes 0.
int shownCount(const GridTarget& t, std::span<const std::uint8_t> field) {
    const int n = t.shown ? t.shown() : t.maximum;
    return std::clamp(n, 0, int(field.size()));
}

} // namespace

std::string GridNamesLine(std::span<const std::uint8_t> codes, int count, int mode, bool secret) {
    std::string names;
    // The returned n can be less than the count asked for, since some modes stop at a zero code.
    // The mask follows n, so three converted codes give "** ** ** ".
    const int n = CodesToNames(codes, std::min<int>(count, int(codes.size())), mode, names);
    if (!secret) return names;
    std::string masked;
    for (int i = 0; i < n; ++i) masked += "** ";
    return masked;
}

GridTextBox::GridTextBox() {
    setLocked(true);
    // A key set to zero is discarded, so no typed character reaches the box.
    KeyPress = [](int& key) { key = 0; };
    MouseDown = [this](int button, int, float, float) {
        if (button == forms::LeftButton) openGrid();
    };
}

void GridTextBox::showCodes() {
    if (!target_.field) return;
    const auto field = target_.field();
    setText(GridNamesLine(field, shownCount(target_, field), target_.mode, target_.secret));
}

void GridTextBox::openGrid() {
    // open_ blocks a second editor while the modal one runs. A target without a field or a
    // disabled box opens nothing.
    if (open_ || !target_.field || !effectivelyEnabled()) return;
    SetFocus();
    // Works on a copy, so a setTarget call during the modal loop cannot redirect the result to
    // another field.
    const GridTarget t = target_;
    const std::string before = Text();
    GridDlg dlg;
    forms::Load(dlg);
    dlg.setTarget(t.maximum, t.secret);
    dlg.SetGridLayout(t.mode);
    const auto field = t.field();
    dlg.LoadGridText(field, shownCount(t, field));
    open_ = true;
    const forms::Color back = BackColor();
    setBackColor(forms::color::Blue); // the field being edited stands out behind the editor
    dlg.Show(forms::Modal);
    setBackColor(back);
    open_ = false;
    if (dlg.Ret == 1) {
        // Asks for the field again, because the span taken before the modal loop may no longer be
        // current.
        const auto out = t.field();
        const std::size_t kept = std::min(dlg.picked().size(), out.size());
        std::copy_n(dlg.picked().begin(), kept, out.begin());
        // Zeros follow the kept codes up to the maximum, and later bytes stay untouched. With a
        // maximum of 5, an 8-byte field and 2 picks, bytes 0 and 1 are written, 2 to 4 are zeroed
        // and 5 to 7 remain.
        const std::size_t end = std::min<std::size_t>(std::max<std::size_t>(std::size_t(t.maximum), kept), out.size());
        std::fill(out.begin() + std::ptrdiff_t(kept), out.begin() + std::ptrdiff_t(end), std::uint8_t(0));
        setText(dlg.namesLine());
        // Unloads before Changed runs, so the handler works with the editor already gone.
        forms::Unload(dlg);
        if (Changed) Changed();
        return;
    } else {
        setText(before);
    }
    forms::Unload(dlg);
}

GridDlg::GridDlg() {
    setName("GRIDDLG");
    setCaption(kCaption);
    Move(0, 0, 8040, 5400);
    table_.setFixedRows(1);
    table_.setFixedCols(1);
    clear_.setCaption("Clear");
    ok_.setCaption("OK");
    ok_.setDefault(true);
    cancel_.setCaption("Cancel");
    cancel_.setCancel(true);
    preview_.setForeColor(forms::color::Grey);
    table_.Click = [this] { pick(table_.MouseRow(), table_.MouseCol()); };
    clear_.Click = [this] {
        picked_.clear();
        names_.clear();
        showPreview();
    };
    ok_.Click = [this] {
        Ret = 1;
        Hide();
    };
    cancel_.Click = [this] {
        Ret = 0;
        // picked_ needs no restoring, because the caller reads it only when Ret is 1.
        names_ = opening_;
        Hide();
    };
}

void GridDlg::LoadGridText(std::span<const std::uint8_t> codes, int count) {
    count = std::clamp(count, 0, int(codes.size()));
    std::string names;
    const int n = CodesToNames(codes, count, mode_, names);
    // Takes only the n codes that were converted, so the bytes and the names line start out with
    // the same number of entries.
    picked_.assign(codes.begin(), codes.begin() + n);
    names_ = GridNamesLine(codes, count, mode_, secret_);
    opening_ = names_;
    showPreview();
}

void GridDlg::SetGridLayout(int mode) {
    mode_ = mode;
    // The 7-bit mode needs 8 columns of 16 rows for its 128 codes, the other modes 16 columns for
    // 256. A column heading gives the high digit and a row heading the low one, such as "40" and
    // "01".
    const int columns = mode == kGridChars7Bit ? 8 : 16;
    table_.setRows(17);
    table_.setCols(columns + 1);
    for (int c = 0; c < columns; ++c) table_.setTextMatrix(0, c + 1, {hexDigit(c), '0'});
    for (int r = 0; r < 16; ++r) table_.setTextMatrix(r + 1, 0, {'0', hexDigit(r)});
    for (int c = 0; c <= columns; ++c) table_.setColWidth(c, table_.Width() / (columns + 1) - 15);
    for (int r = 0; r <= 16; ++r) table_.setRowHeight(r, table_.Height() / 17 - 15);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < 16; ++r) {
            table_.setTextMatrix(r + 1, c + 1, cellName(CodeAt(c, r), mode));
            table_.setColAlignment(c + 1, 2);
        }
    selRow_ = selCol_ = 1;
}

void GridDlg::pick(int row, int col) {
    // The header row and column, and anything outside the table, are no cell.
    if (row < 1 || col < 1 || row >= table_.Rows() || col >= table_.Cols()) return;
    // Cell colours apply to the current cell, so the old selection is made current and reset
    // before the new cell is coloured.
    table_.setRow(selRow_);
    table_.setCol(selCol_);
    table_.setCellBackColor(forms::color::White);
    table_.setCellForeColor(forms::color::Black);
    selRow_ = row;
    selCol_ = col;
    table_.setRow(row);
    table_.setCol(col);
    table_.setCellBackColor(forms::color::Blue);
    table_.setCellForeColor(forms::color::White);
    // A full list still moves the highlight, but adds no code.
    if (int(picked_.size()) >= maximum_) {
        forms::MsgBox("Too many characters !!!", forms::mb::OKOnly | forms::mb::Exclamation, kCaption);
        return;
    }
    // Subtracts the header row and column to get zero-based table positions.
    const int code = CodeAt(col - 1, row - 1);
    picked_.push_back(std::uint8_t(code));
    names_ += secret_ ? std::string("**") : cellName(code, mode_);
    names_ += ' ';
    showPreview();
}

void GridDlg::showPreview() { preview_.setCaption(names_); }

} // namespace emucfg::ui
