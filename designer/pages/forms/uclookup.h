#pragma once
// ucLookup: the editor page of one lookup table of a batch project: the number of fields, fixed
// length or a delimiter character (shown as a code, an up-down and a character, kept in step), the
// offsets and lengths of the fields in the grid MSHFgd (floating editors over its cells), the
// primary key (options laid over the grid's last column), and the data options and the two action
// groups.
//
// Edits are stored as they are typed; the one edit left open is a carriage return (13) typed as
// the delimiter's code, which is refused when the code box loses the focus or a window command
// asks CommitOpenEdit first.
#include <cstdint>
#include <string>

#include "designer/pages/delimiter_editor.h"
#include "designer/pages/floating_editors.h"
#include "designer/pages/page.h"
#include "designer/project/state.h"

namespace designer {

class ucLookup : public Page {
public:
    ucLookup();

    std::int16_t Lookup_Index = 0; // table shown, 0-2
    void BindValue() override;
    void Bind_Language();
    void LabelName(const std::string& nLabelName) override;
    std::int16_t* ItemIndex() override { return &Lookup_Index; }
    void BindLanguage() override { Bind_Language(); }
    // Refuses a carriage return typed as the delimiter's code while its box has the focus.
    bool CommitOpenEdit() override;

    // Frames first (containers), then the controls in tab order.
    forms::Frame& fra = add<forms::Frame>("fra", {0, 0, 4215, 735});
    forms::Frame& fraField = add<forms::Frame>("fraField", {0, 840, 4215, 1335});
    forms::Frame& fraData = add<forms::Frame>("fraData", {4320, 0, 4455, 975});
    forms::Frame& fraWrongFormat = add<forms::Frame>("fraWrongFormat", {4320, 1080, 4455, 1335});
    forms::Frame& fraNoMatch = add<forms::Frame>("fraNoMatch", {4320, 2520, 4455, 2295});

    forms::Label& lblNumber = add<forms::Label>("lblNumber", {120, 300, 2175, 255}, fra);
    forms::TextBox& txtNumber = add<forms::TextBox>("txtNumber", {2400, 255, 495, 315}, fra);
    forms::UpDown& udNumber = add<forms::UpDown>("udNumber", {2895, 255, 255, 315}, fra);
    forms::ControlArray<forms::OptionButton> optField{
        *this, "optField", {{120, 270, 3975, 315}, {120, 630, 1455, 315}}, fraField};
    forms::Label& lblValue = add<forms::Label>("lblValue", {240, 990, 615, 255}, fraField);
    forms::TextBox& txtValue = add<forms::TextBox>("txtValue", {855, 945, 555, 315}, fraField);
    forms::UpDown& udValue = add<forms::UpDown>("udValue", {1410, 945, 255, 315}, fraField);
    forms::Label& lblChar = add<forms::Label>("lblChar", {1890, 990, 615, 255}, fraField);
    forms::TextBox& txtChar = add<forms::TextBox>("txtChar", {2505, 945, 375, 315}, fraField);

    forms::TextBox& txtOffset = add<forms::TextBox>("txtOffset", {0, 0, 900, 307});
    forms::TextBox& txtLength = add<forms::TextBox>("txtLength", {0, 0, 1480, 307});
    forms::FlexGrid& MSHFgd = add<forms::FlexGrid>("MSHFgd", {kGridLeft, kGridTop, 4200, 2895});
    forms::ControlArray<forms::OptionButton> opPrimary{*this, "opPrimary", 8};

    forms::CheckBox& chkReadOnce = add<forms::CheckBox>("chkReadOnce", {120, 270, 4215, 315}, fraData);
    forms::CheckBox& chkLookupUpdate = add<forms::CheckBox>("chkLookupUpdate", {120, 600, 4215, 315}, fraData);
    forms::ControlArray<forms::OptionButton> optWrongFormat{
        *this, "optWrongFormat", {{120, 270, 4215, 315}, {120, 600, 4215, 315}, {120, 930, 4215, 315}}, fraWrongFormat};
    forms::ControlArray<forms::OptionButton> optNoMatch{*this,
                                                        "optNoMatch",
                                                        {{120, 270, 4215, 315},
                                                         {120, 600, 4215, 315},
                                                         {120, 930, 4215, 315},
                                                         {120, 1260, 4215, 315},
                                                         {120, 1590, 4215, 315},
                                                         {120, 1920, 4215, 315}},
                                                        fraNoMatch};

    const std::string& activeControlName() const { return ActiveControlName; }

    static constexpr int kGridLeft = 0;
    static constexpr int kGridTop = 2280;
    static constexpr forms::Color kPrimaryFocus = forms::RGB(192, 255, 255);

private:
    std::string ActiveControlName;
    FloatingEditors editors{MSHFgd};
    DelimiterEditor delimiter{txtValue, udValue, txtChar, ActiveControlName,
                              [this]() -> std::uint8_t& { return Rec().Delimiter; }, {.selectOnClamp = false}};

    SXLookupRecord& Rec();
    bool Active(const forms::Control& c) const { return ActiveControlName == c.Name(); }
    int ShownCount() const;     // the number in txtNumber, 0-8
    bool Delimited() const { return optField(1).Value(); }
    void SetLookupPromt();
    void SetCellColour(int row, int col, bool black);
    void SetLengthHeader();

    // Field count.
    void txtNumber_Change();
    void udNumber_Change();
    void EnableOptions(bool on);
    void optField_GotFocus();
    void optField_Click(int index);

    // Cells.
    void OpenCell();
    void Editor_GotFocus(forms::TextBox& box);
    void Editor_Change(forms::TextBox& box);
    void OpenEditor(forms::TextBox& box);
    bool Editor_KeyDown(int keyCode); // true: the key was used
    void txtOffset_LostFocus();
    void txtLength_LostFocus();
    bool CheckOffsetLength();
    void UpdateRecordLength();
    void opPrimary_GotFocus(int index);
    void opPrimary_LostFocus(int index);
    bool opPrimary_KeyDown(int index, int keyCode);


    // Data options.
    void chkReadOnce_Click();
};

} // namespace designer
