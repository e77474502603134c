#pragma once
// ucWLookup: the editor page of one lookup table of a wireless project, which the database
// manager later serves to the terminals: the number of fields, fixed length or a delimiter
// character (a code, an up-down and a character kept in step), the fields' types, names and
// lengths in the grid MSHFgd (floating editors over its cells), the key field (options laid over
// the grid's last column), and the date and time stamps with their position and style.
//
// Edits are stored as they are made; the one edit left open is a carriage return (13) typed as
// the delimiter's code, refused when the code box loses the focus or a window command asks
// CommitOpenEdit first. BeforeWrite tidies all three tables before the project is handed over.
#include <cstdint>
#include <string>

#include "designer/pages/delimiter_editor.h"
#include "designer/pages/floating_editors.h"
#include "designer/pages/page.h"
#include "designer/project/state.h"

namespace designer {

class ucWLookup : public Page {
public:
    ucWLookup();

    // Contract with the main window, in its order.
    std::int16_t Lookup_Index = 0; // table shown, 0-2
    bool BeforeWrite() override;
    void BindValue() override;
    void Bind_Language();
    void LabelName(const std::string& nLabelName) override;

    std::int16_t* ItemIndex() override { return &Lookup_Index; }
    void BindLanguage() override { Bind_Language(); }
    // Refuses a carriage return typed as the delimiter's code while its box has the focus.
    bool CommitOpenEdit() override;

    // Frames first (containers), then the controls in tab order.
    forms::Frame& fra = add<forms::Frame>("fra", {0, 0, 4935, 735});
    forms::Frame& fraField = add<forms::Frame>("fraField", {0, 840, 4935, 1335});
    forms::Frame& fraDateStamp = add<forms::Frame>("fraDateStamp", {4980, 0, 3855, 2655});
    forms::Frame& Frame1 = add<forms::Frame>("Frame1", {120, 240, 3615, 1095}, fraDateStamp);
    forms::Frame& fraTimeStamp = add<forms::Frame>("fraTimeStamp", {4980, 2760, 3855, 2295});
    forms::Frame& Frame3 = add<forms::Frame>("Frame3", {120, 240, 3615, 1095}, fraTimeStamp);

    forms::Label& lblNumber = add<forms::Label>("lblNumber", {120, 300, 2175, 255}, fra);
    forms::TextBox& txtNumber = add<forms::TextBox>("txtNumber", {2400, 255, 495, 315}, fra);
    forms::UpDown& udNumber = add<forms::UpDown>("udNumber", {2895, 255, 255, 315}, fra);
    forms::ControlArray<forms::OptionButton> optField{
        *this, "optField", {{120, 270, 4695, 315}, {120, 630, 1455, 315}}, fraField};
    forms::Label& lblValue = add<forms::Label>("lblValue", {240, 990, 615, 255}, fraField);
    forms::TextBox& txtValue = add<forms::TextBox>("txtValue", {855, 945, 555, 315}, fraField);
    forms::UpDown& udValue = add<forms::UpDown>("udValue", {1410, 945, 255, 315}, fraField);
    forms::Label& lblChar = add<forms::Label>("lblChar", {1890, 990, 615, 255}, fraField);
    forms::TextBox& txtChar = add<forms::TextBox>("txtChar", {2505, 945, 375, 315}, fraField);

    forms::ComboBox& cmbDataType = add<forms::ComboBox>("cmbDataType", {0, 0, 1000, 315});
    forms::TextBox& txtFieldName = add<forms::TextBox>("txtFieldName", {0, 0, 1480, 307});
    forms::TextBox& txtLength = add<forms::TextBox>("txtLength", {0, 0, 980, 307});
    forms::FlexGrid& MSHFgd = add<forms::FlexGrid>("MSHFgd", {kGridLeft, kGridTop, 4880, 2895});
    forms::ControlArray<forms::OptionButton> opPrimary{*this, "opPrimary", 8};

    forms::ControlArray<forms::OptionButton> opDateStamp{
        *this, "opDateStamp", {{120, 180, 3375, 285}, {120, 465, 3375, 285}, {120, 750, 3375, 285}}, Frame1};
    forms::Label& lblDateStyle = add<forms::Label>("lblDateStyle", {120, 1400, 3375, 255}, fraDateStamp);
    forms::ControlArray<forms::OptionButton> opDateStyle{*this,
                                                         "opDateStyle",
                                                         {{240, 1680, 1695, 285},
                                                          {240, 1965, 1695, 285},
                                                          {240, 2250, 1695, 285},
                                                          {2040, 1680, 1695, 285},
                                                          {2040, 1965, 1695, 285},
                                                          {2040, 2250, 1695, 285}},
                                                         fraDateStamp};
    forms::ControlArray<forms::OptionButton> opTimeStamp{
        *this, "opTimeStamp", {{120, 180, 3375, 285}, {120, 465, 3375, 285}, {120, 750, 3375, 285}}, Frame3};
    forms::Label& lblTimeStyle = add<forms::Label>("lblTimeStyle", {120, 1400, 3375, 255}, fraTimeStamp);
    forms::ControlArray<forms::OptionButton> opTimeStyle{
        *this,
        "opTimeStyle",
        {{240, 1680, 1695, 285}, {240, 1965, 1695, 285}, {2040, 1680, 1695, 285}, {2040, 1965, 1695, 285}},
        fraTimeStamp};

    const std::string& activeControlName() const { return ActiveControlName; }

    static constexpr int kGridLeft = 0;
    static constexpr int kGridTop = 2280;
    static constexpr forms::Color kPrimaryFocus = forms::RGB(192, 255, 255);
    enum Col { ColField = 0, ColType = 1, ColName = 2, ColLength = 3, ColPrimary = 4 };

private:
    std::string ActiveControlName;
    FloatingEditors editors{MSHFgd};
    DelimiterEditor delimiter{txtValue, udValue, txtChar, ActiveControlName,
                              [this]() -> std::uint8_t& { return Rec().Delimiter; }, {.selectOnClamp = true}};

    WLookupRecord& Rec();
    int Table() const;
    bool Active(const forms::Control& c) const { return ActiveControlName == c.Name(); }
    int ShownCount() const; // the number in txtNumber, 0-8
    bool Delimited() const { return optField(1).Value(); }
    void SetCellColour(int row, int col, bool black);
    void RefreshTablePage();
    int SelectedPrimary() const; // the first selected key option, -1 for none

    // Field count.
    void txtNumber_Change();
    void udNumber_Change();
    void optField_GotFocus();
    void optField_Click(int index);

    // Cells.
    void OpenCell();
    void cmbDataType_Click();
    void txtFieldName_Change();
    void txtLength_Change();
    void txtLength_LostFocus();
    void opPrimary_GotFocus(int index);
    bool opPrimary_KeyDown(int index, int keyCode);


    // Stamps.
    void opDateStamp_Click(int k);
    void opDateStyle_Click(int s);
    void opTimeStamp_Click(int k);
    void opTimeStyle_Click(int s);
    int StyleShown(const forms::ControlArray<forms::OptionButton>& styles) const;
};

// The check of all three tables before a hand-over, as the page runs it: resets, lengths, the
// first unnamed used field, the redisplay of the shown table's node through `host` (may be
// null), the message. Answers False after the message of an incomplete table.
bool CheckWLookupTables(DesignerState& s, PageHost* host);

} // namespace designer
