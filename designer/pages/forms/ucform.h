#pragma once
// ucForm: the editor page of one data-entry form of a batch project. The eight input lines are
// the rows 1-8 of the grid MSHFgd, edited through floating cell editors laid over the cells; the
// form's own settings (font, Esc and Next targets, record action, time stamp, lookup table, FN
// branches) sit in the frames above it. Every value lives in the project record of the designer
// state; the controls are a view that BindValue rebuilds.
//
// Edit rule: each GotFocus handler records its control's name in ActiveControlName, and each
// Click or Change handler stores only while that name is its own, so values set by BindValue and
// Bind_Language never count as edits.
#include <cstdint>
#include <string>

#include "designer/pages/floating_editors.h"
#include "designer/pages/page.h"
#include "designer/project/state.h"

namespace designer {

class ucForm : public Page {
public:
    ucForm();

    // Contract with the main window, in its order.
    std::int16_t Form_Index = 0; // form shown, 0-9
    void BindValue() override;
    void Bind_Language();
    void DropValue() override;
    void LabelName(const std::string& nLabelName) override;

    std::int16_t* ItemIndex() override { return &Form_Index; }
    void BindLanguage() override { Bind_Language(); }
    // Stores what is typed into an open minimum or maximum box (the other editors store at
    // every change); the box stays open. Never refuses.
    bool CommitOpenEdit() override;

    // Controls, in tab order. The frames of the form-level settings lie inside `fra`.
    forms::Frame& fra = add<forms::Frame>("fra", {0, 0, 8640, 2940});
    forms::Frame& fraAction = add<forms::Frame>("fraAction", {120, 240, 3015, 1335}, fra);
    forms::Label& lblEsc = add<forms::Label>("lblEsc", {120, 300, 735, 255}, fraAction);
    forms::ComboBox& cmbEsc = add<forms::ComboBox>("cmbEsc", {900, 255, 1995, 315}, fraAction);
    forms::Label& lblNext = add<forms::Label>("lblNext", {120, 690, 735, 255}, fraAction);
    forms::ComboBox& cmbNext = add<forms::ComboBox>("cmbNext", {900, 645, 1995, 315}, fraAction);
    forms::Label& lblRecord = add<forms::Label>("lblRecord", {120, 1080, 735, 255}, fraAction);
    forms::ComboBox& cmbRecord = add<forms::ComboBox>("cmbRecord", {900, 1035, 1995, 315}, fraAction);
    forms::Frame& fraFont = add<forms::Frame>("fraFont", {120, 1620, 3015, 1215}, fra);
    forms::ControlArray<forms::OptionButton> opFont{
        *this, "opFont", {{120, 300, 2775, 315}, {120, 720, 2775, 315}}, fraFont};
    forms::Frame& fraTimeStamp = add<forms::Frame>("fraTimeStamp", {3240, 240, 2655, 1695}, fra);
    forms::ControlArray<forms::OptionButton> opTimeStamp{
        *this, "opTimeStamp", {{120, 270, 2415, 315}, {120, 630, 2415, 315}, {120, 990, 2415, 315}}, fraTimeStamp};
    forms::CommandButton& cmdTimestamp = add<forms::CommandButton>("cmdTimestamp", {120, 1320, 2415, 315}, fraTimeStamp);
    forms::Frame& fraLookup = add<forms::Frame>("fraLookup", {3240, 1980, 2655, 855}, fra);
    forms::ControlArray<forms::OptionButton> opLookup{
        *this, "opLookup",
        {{120, 240, 1275, 255}, {1485, 240, 1095, 255}, {120, 525, 1275, 255}, {1485, 525, 1095, 255}}, fraLookup};
    forms::Frame& fraBranch = add<forms::Frame>("fraBranch", {6000, 240, 2535, 2595}, fra);
    forms::Label& lblFunKey = add<forms::Label>("lblFunKey", {120, 270, 1290, 255}, fraBranch);
    forms::Label& lblBranch = add<forms::Label>("lblBranch", {1440, 270, 1035, 255}, fraBranch);
    forms::ControlArray<forms::Label> lblFN{
        *this, "lblFN", {{120, 660, 1095, 255}, {120, 1110, 1095, 255}, {120, 1560, 1095, 255}, {120, 2010, 1095, 255}},
        fraBranch};
    forms::ControlArray<forms::ComboBox> cmbFN{
        *this, "cmbFN", {{1380, 615, 1035, 315}, {1380, 1065, 1035, 315}, {1380, 1515, 1035, 315}, {1380, 1965, 1035, 315}},
        fraBranch};

    forms::FlexGrid& MSHFgd = add<forms::FlexGrid>("MSHFgd", {kGridLeft, kGridTop, 8640, 2895});
    forms::ControlArray<forms::CommandButton> btnMore{*this, "btnMore", 8};

    // Floating cell editors of grid columns 2-7, hidden while not editing.
    forms::ComboBox& cmbData = add<forms::ComboBox>("cmbData", {0, 0, 1325, 315});
    forms::TextBox& txtPrompt = add<forms::TextBox>("txtPrompt", {0, 0, 1822, 307});
    forms::ComboBox& cmbInput = add<forms::ComboBox>("cmbInput", {0, 0, 975, 315});
    forms::TextBox& txtMin = add<forms::TextBox>("txtMin", {0, 0, 787, 307});
    forms::TextBox& txtMax = add<forms::TextBox>("txtMax", {0, 0, 787, 307});
    forms::ComboBox& cmbLookup = add<forms::ComboBox>("cmbLookup", {0, 0, 1290, 315});

    forms::CommandButton& btnInit = add<forms::CommandButton>("btnInit", {6720, 6030, 1920, 375});

    // Page state, readable for tests.
    const std::string& activeControlName() const { return ActiveControlName; }
    int currentRow() const { return editors.row(); }
    int cellTabPos() const { return editors.tabPos(); }

    // The grid's placement inside the page (twips); the "More..." buttons and the editors are
    // laid out from it.
    static constexpr int kGridLeft = 0;
    static constexpr int kGridTop = 3000;

private:
    // Page state.
    std::string ActiveControlName;
    std::int16_t PrevDataType = 0;
    // The cell editors of columns 2-7; their row is the line whose editor is open (or was last),
    // their tab position (row - 1) * 7 + (column - 2) that of the focused cell.
    FloatingEditors editors{MSHFgd};

    // Record access.
    SXFormRecord& Rec();
    int FontIndex();     // the stored Font brought into 0-1
    int LineType(int line); // the line's Data_Type brought into 0-14
    bool Active(const forms::Control& c) const { return ActiveControlName == c.Name(); }

    // Grid rows, shared by binding and editing.
    void EnableFieldRow(int r);
    void RefreshFieldRow(int r);
    void FillLookupFieldList(int dataType);
    std::string LookupFieldText(int dataType, int code) const;
    void SetFontCaptions();
    void SetPromptWidth();

    // Cell editors.
    static int LineRow(int row) { return row < 1 ? 1 : row > 8 ? 8 : row; } // a row brought into the line rows
    bool OpensEditor(int col, int dataType) const;
    void CommitLength(forms::TextBox& box);
    void CommitLengthEditor(forms::TextBox& box, int row, int col);
    void CommitListEditor(forms::ComboBox& list, int row, int col, std::uint8_t (&field)[kSXLines]);

    // Handlers.
    void MSHFgd_Click();
    void MSHFgd_GotFocus();
    void cmbData_GotFocus();
    void cmbData_Click();
    void EditorGotFocus(forms::Control& editor);
    void txtPrompt_Change();
    void cmbInput_Click();
    void cmbLookup_Click();
    void btnMore_GotFocus(int index);
    void btnMore_Click(int index);
    void opFont_Click(int index);
    void opLookup_Click(int index);
    void cmdTimestamp_Click();
    void btnInit_LostFocus();
};

} // namespace designer
