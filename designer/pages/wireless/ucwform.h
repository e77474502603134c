#pragma once
// ucWForm: the editor page of one data-entry form of a wireless project. The eight lines are the
// rows 1-8 of the grid MSHFgd, edited through floating cell editors laid over the cells; the
// form's own settings (font, lookup table, no-match action, Esc and Next targets) sit above it.
// Every value lives in the project record of the designer state; the controls are a view that
// BindValue rebuilds. BeforeWrite runs the check of all five forms before a hand-over.
#include <cstdint>
#include <string>

#include "designer/pages/floating_editors.h"
#include "designer/pages/page.h"
#include "designer/project/state.h"

namespace designer {

class ucWForm : public Page {
public:
    ucWForm();

    // Contract with the main window, in its order.
    std::int16_t Form_Index = 0; // form shown, 0-4
    void BindValue() override;
    void Bind_Language();
    bool BeforeWrite() override;
    void DropValue() override;
    void LabelName(const std::string& nLabelName) override;

    std::int16_t* ItemIndex() override { return &Form_Index; }
    void BindLanguage() override { Bind_Language(); }
    // Stores what is typed into an open minimum or maximum box by its Validate rules (the other
    // editors store at every change); never refuses.
    bool CommitOpenEdit() override;

    // Controls, in tab order.
    forms::Frame& fra = add<forms::Frame>("fra", {0, 0, 8775, 2895});
    forms::Frame& fraFont = add<forms::Frame>("fraFont", {120, 240, 2895, 1095}, fra);
    forms::ControlArray<forms::OptionButton> opFont{
        *this, "opFont", {{120, 270, 2655, 315}, {120, 630, 2655, 315}}, fraFont};
    forms::Frame& fraLookup = add<forms::Frame>("fraLookup", {120, 1440, 2895, 1335}, fra);
    forms::ControlArray<forms::OptionButton> opLookup{
        *this, "opLookup",
        {{120, 270, 1275, 315}, {1440, 270, 1275, 315}, {120, 630, 1275, 315}, {120, 960, 2655, 315}}, fraLookup};
    forms::Frame& fraNoMatch = add<forms::Frame>("fraNoMatch", {3120, 240, 3015, 1335}, fra);
    forms::ControlArray<forms::OptionButton> optNoMatch{
        *this, "optNoMatch", {{120, 270, 2775, 315}, {120, 600, 2775, 315}, {120, 930, 2775, 315}}, fraNoMatch};
    forms::Frame& fraAction = add<forms::Frame>("fraAction", {6240, 240, 2415, 1335}, fra);
    forms::Label& lblEsc = add<forms::Label>("lblEsc", {120, 330, 615, 255}, fraAction);
    forms::ComboBox& cmbEsc = add<forms::ComboBox>("cmbEsc", {780, 285, 1515, 315}, fraAction);
    forms::Label& lblNext = add<forms::Label>("lblNext", {120, 780, 615, 255}, fraAction);
    forms::ComboBox& cmbNext = add<forms::ComboBox>("cmbNext", {780, 735, 1515, 315}, fraAction);

    forms::FlexGrid& MSHFgd = add<forms::FlexGrid>("MSHFgd", {kGridLeft, kGridTop, 8640, 2895});
    forms::ControlArray<forms::CommandButton> btnMore{*this, "btnMore", 8};

    // Floating cell editors of grid columns 2-7, hidden while not editing.
    forms::ComboBox& cmbData = add<forms::ComboBox>("cmbData", {0, 0, 1325, 315});
    forms::TextBox& txtPrompt = add<forms::TextBox>("txtPrompt", {0, 0, 1822, 307});
    forms::ComboBox& cmbInput = add<forms::ComboBox>("cmbInput", {0, 0, 975, 315});
    forms::TextBox& txtMin = add<forms::TextBox>("txtMin", {0, 0, 787, 307});
    forms::TextBox& txtMax = add<forms::TextBox>("txtMax", {0, 0, 787, 307});
    forms::ComboBox& cmbLookup = add<forms::ComboBox>("cmbLookup", {0, 0, 1290, 315});

    forms::Frame& Frame1 = add<forms::Frame>("Frame1", {6480, 5940, 2175, 615});
    forms::CommandButton& btnInit = add<forms::CommandButton>("btnInit", {120, 180, 1935, 375}, Frame1);

    // Page state, readable for tests.
    const std::string& activeControlName() const { return ActiveControlName; }
    int currentRow() const { return editors.row(); }
    int cellTabPos() const { return editors.tabPos(); }

    static constexpr int kGridLeft = 0;
    static constexpr int kGridTop = 2990;

private:
    std::string ActiveControlName;
    std::int16_t PrevDataType = 0;
    FloatingEditors editors{MSHFgd};

    WFormRecord& Rec();
    int FormIndex() const;
    int FontIndex();        // any font byte but 0 is the large font
    int LineCount() { return FontIndex() == 1 ? 4 : 8; }
    int LineType(int line); // the line's Data_Type brought into 0-9
    bool HasTable() const { return !opLookup(3).Value(); }
    bool Active(const forms::Control& c) const { return ActiveControlName == c.Name(); }

    void EnableFieldRow(int r);
    void RefreshLine(int r);
    void FillLookupList(int dataType);
    void SetPromptWidth();
    bool OpensEditor(int col, int t) const;
    static int LineRow(int row) { return row < 1 ? 1 : row > 8 ? 8 : row; }
    void CommitLength(forms::TextBox& box);
    void CommitLengthEditor(forms::TextBox& box);
    void CommitListEditor(forms::ComboBox& list, int col);

    void MSHFgd_Click();
    void MSHFgd_GotFocus();
    void cmbData_GotFocus();
    void cmbData_Click();
    void EditorGotFocus(forms::Control& editor);
    void txtPrompt_Change();
    void btnMore_GotFocus(int index);
    void btnMore_Click(int index);
    void opFont_Click(int index);
    void opLookup_Click(int index);
    void opLookup_GotFocus();
};

} // namespace designer
