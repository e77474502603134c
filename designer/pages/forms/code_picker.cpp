/*
 * Shows the 256 code names in a grid and collects the picked ones in State().PickedCodeNames and
 * PickedCodes. Loading builds the headers, fills the cells and clears earlier picks. A pick then
 * takes three events: the press arms it and recolours the cell, the release restores the colour,
 * and the click appends the code. Picks go into the shared state as they are made, not on OK, so
 * Cancel has to blank them and a caller must look at Ret first.
 */
#include "designer/pages/forms/code_picker.h"

#include "designer/pages/kit.h"
#include "designer/project/keynames.h"
#include "designer/project/state.h"

namespace designer {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
} // namespace

dlgASCIITEXT::dlgASCIITEXT() {
    setName("dlgASCIITEXT");
    setCaption("ASCII Table");
    setGeometry({0, 0, 9900, 7200});
    MSHFgd.setRows(17);
    MSHFgd.setCols(17);
    MSHFgd.setFixedRows(1);
    MSHFgd.setFixedCols(1);
    lblResult.setCaption("Result Text  :");
    txtResult.setEnabled(false);
    cmdCodeIDPara(0).setCaption("Clear");
    cmdCodeIDPara(1).setCaption("OK");
    cmdCodeIDPara(2).setCaption("Cancel");

    Load = [this] { Form_Load(); };
    MSHFgd.MouseDown = [this](int, int, float, float) { MSHFgd_MouseDown(); };
    MSHFgd.MouseUp = [this](int, int, float, float) { MSHFgd_MouseUp(); };
    MSHFgd.Click = [this] { MSHFgd_Click(); };
    cmdCodeIDPara.on(&forms::Control::Click, [this](int i) { cmdCodeIDPara_Click(i); });
}

void dlgASCIITEXT::BindLanguage() {
    setCaption(LangText("Bar Code", "Form CodeID Parameter", "CodeID Parameter"));
    lblResult.setCaption(LangText("Bar Code", "Text CodeID Result", "Result Text  :"));
    cmdCodeIDPara(0).setCaption(LangText("Bar Code", "Buttom CodeID Clear", "Clear"));
    cmdCodeIDPara(1).setCaption(LangText("Bar Code", "Buttom CodeID OK", "OK"));
    cmdCodeIDPara(2).setCaption(LangText("Bar Code", "Buttom CodeID Cancel", "Cancel"));
    TooManyMsg = LangText("Bar Code", "Message CodeID Warnning", "Too many Characters !!");
}

// Works on the text shown in the cell, so a cell must be filled before it is asked about. The
// range test comes first and keeps header cells out.
bool dlgASCIITEXT::Selectable(int row, int col) const {
    if (row < 1 || row > 16 || col < 1 || col > 16) return false;
    const std::string& name = MSHFgd.TextMatrix(row, col);
    return !name.empty() && name != "LF" && name != "Enter";
}

void dlgASCIITEXT::Form_Load() {
    MSHFgd.setFontName("Times New Roman");
    for (int i = 0; i <= 16; ++i) {
        // Cell fonts apply to the current cell, so each header cell is made current before it is
        // styled.
        for (auto [r, c] : {std::pair{0, i}, std::pair{i, 0}}) {
            MSHFgd.setRow(r);
            MSHFgd.setCol(c);
            MSHFgd.setCellFontBold(true);
            MSHFgd.setCellFontSize(12);
        }
        // The 17th pass only styles and sizes. For i = 10, row 11 is headed "0A" and column 11
        // "A0".
        if (i < 16) {
            MSHFgd.setTextMatrix(i + 1, 0, std::string{'0', kHex[i]});
            MSHFgd.setTextMatrix(0, i + 1, std::string{kHex[i], '0'});
        }
        // Column 1 is 200 wider than the rest, so the columns add up to 9550, within the grid
        // width of 9650 set below.
        MSHFgd.setColWidth(i, i == 1 ? 750 : kCellWidth);
        MSHFgd.setRowHeight(i, kCellHeight);
        MSHFgd.setColAlignment(i, forms::FlexGrid::AlignCenterCenter);
        MSHFgd.setFixedAlignment(i, forms::FlexGrid::AlignCenterCenter);
    }
    // Wide enough for the 17 columns; tall enough that the last row shows whole.
    MSHFgd.setWidth(17 * kCellWidth + 300);
    MSHFgd.setHeight(17 * kCellHeight + 30);
    // BindValue copies from this table, so it has to be filled first.
    FillCodeNameTable(State().CodeNameTable);
    BindValue();
    // The header loop left the current cell at row 16, column 0, and BindValue restores what it
    // finds.
    MSHFgd.setRow(1);
    MSHFgd.setCol(1);

    ClearPicks();
    // Looked up here as well, so the warning is translated even for a caller that skips
    // BindLanguage.
    TooManyMsg = LangText("Bar Code", "Message CodeID Warnning", "Too many Characters !!");
}

void dlgASCIITEXT::BindValue() {
    // Colouring moves the current cell through the whole grid; the caller's cell is put back at
    // the end.
    const int row = MSHFgd.Row(), col = MSHFgd.Col();
    const CodeNameGrid& names = State().CodeNameTable;
    for (int lo = 0; lo < 16; ++lo)
        for (int hi = 0; hi < 16; ++hi) {
            MSHFgd.setTextMatrix(lo + 1, hi + 1, names[lo][hi]);
            MSHFgd.setRow(lo + 1);
            MSHFgd.setCol(hi + 1);
            MSHFgd.setCellFontBold(true);
            MSHFgd.setCellForeColor(Selectable(lo + 1, hi + 1) ? forms::color::ButtonText : forms::color::ButtonFace);
        }
    MSHFgd.setRow(row);
    MSHFgd.setCol(col);
}

void dlgASCIITEXT::ClearPicks() {
    State().PickedCodeNames.fill(std::string{});
    State().PickedCodes.fill(0);
    Ret = false;
    RetCharNum = 0;
    txtResult.setText("");
}

void dlgASCIITEXT::MSHFgd_MouseDown() {
    // A press on a header row or column disarms: the click that follows picks nothing.
    if (MSHFgd.MouseRow() == 0 || MSHFgd.MouseCol() == 0) {
        PickArmed = false;
        return;
    }
    PickArmed = true;
    if (Selectable(MSHFgd.Row(), MSHFgd.Col())) MSHFgd.setCellForeColor(forms::color::ButtonFace);
}

void dlgASCIITEXT::MSHFgd_MouseUp() {
    if (Selectable(MSHFgd.Row(), MSHFgd.Col())) MSHFgd.setCellForeColor(forms::color::ButtonText);
}

void dlgASCIITEXT::MSHFgd_Click() {
    const int row = MSHFgd.Row(), col = MSHFgd.Col();
    // Row() and Col() give the current cell, not the one under the mouse, so without PickArmed a
    // click on a header could pick that cell.
    if (!PickArmed || !Selectable(row, col)) return;
    // The fixed 10 holds even when a caller sets a larger MaxRetCharNum, because the pick lists
    // have ten places.
    if (RetCharNum >= MaxRetCharNum || RetCharNum >= 10) {
        forms::MsgBox(TooManyMsg, forms::mb::OKOnly);
        return;
    }
    const std::string& name = MSHFgd.TextMatrix(row, col);
    State().PickedCodeNames[RetCharNum] = name;
    // Column gives the high four bits, row the low four: row 2, column 5 is 4 * 16 + 1 = 65.
    State().PickedCodes[RetCharNum] = static_cast<std::uint8_t>((col - 1) * 16 + (row - 1));
    txtResult.setText(txtResult.Text() + " " + name);
    ++RetCharNum;
}

void dlgASCIITEXT::cmdCodeIDPara_Click(int Index) {
    switch (Index) {
    case 0: ClearPicks(); break;
    case 1:
        // OK without a pick also counts as confirmed: Ret is true and the count 0.
        Ret = true;
        // This overwrites the caller's limit. After a run with 3 picks the next would stop at 3
        // unless the caller sets it again.
        MaxRetCharNum = RetCharNum;
        forms::Unload(*this);
        break;
    case 2:
        State().PickedCodeNames.fill(std::string{});
        State().PickedCodes.fill(0);
        Ret = false;
        forms::Unload(*this);
        break;
    default: break;
    }
}

} // namespace designer
