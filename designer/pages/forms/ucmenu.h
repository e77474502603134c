#pragma once
// ucMenu: the editor page of one menu of a batch project: its font, Esc target, caption, the ten
// items with their Goto targets (the grid MSHFgd, edited through two floating cell editors), the
// menu's three data options and the project-wide "save data for each form" option.
//
// Every edit is stored as it is typed or chosen (the edit rule of docs/pages.md), so the contract's
// CommitOpenEdit has nothing left to store. The keyboard walk through the grid runs in the
// editors' LostFocus handlers, which read the Tab key themselves.
#include <cstdint>
#include <string>

#include "designer/pages/floating_editors.h"
#include "designer/pages/page.h"
#include "designer/project/state.h"

namespace designer {

class ucMenu : public Page {
public:
    ucMenu();

    // Contract with the main window.
    std::int16_t Menu_Index = 0; // menu shown, 0-9
    void BindValue() override;
    void Bind_Language();
    void LabelName(const std::string& nLabelName) override;

    std::int16_t* ItemIndex() override { return &Menu_Index; }
    void BindLanguage() override { Bind_Language(); }

    // Controls, in tab order.
    forms::Frame& fra = add<forms::Frame>("fra", {0, 0, 3135, 4935});
    forms::Frame& fraFont = add<forms::Frame>("fraFont", {120, 240, 2895, 1035}, fra);
    forms::ControlArray<forms::OptionButton> opFont{
        *this, "opFont", {{120, 300, 2655, 315}, {120, 645, 2655, 315}}, fraFont};
    forms::Frame& fraAction = add<forms::Frame>("fraAction", {120, 1365, 2895, 1695}, fra);
    forms::Label& lblEsc = add<forms::Label>("lblEsc", {120, 330, 735, 255}, fraAction);
    forms::ComboBox& cmbEsc = add<forms::ComboBox>("cmbEsc", {900, 285, 1875, 315}, fraAction);
    forms::CheckBox& chkMenu = add<forms::CheckBox>("chkMenu", {120, 750, 2655, 315}, fraAction);
    forms::TextBox& txtMenu = add<forms::TextBox>("txtMenu", {120, 1155, 2655, 315}, fraAction);
    forms::Frame& fraData = add<forms::Frame>("fraData", {120, 3150, 2895, 1635}, fra);
    forms::CheckBox& chkSaveCaption = add<forms::CheckBox>("chkSaveCaption", {120, 300, 2655, 315}, fraData);
    forms::CheckBox& chkSaveSelItem = add<forms::CheckBox>("chkSaveSelItem", {120, 720, 2655, 315}, fraData);
    forms::CheckBox& chkPassdown = add<forms::CheckBox>("chkPassdown", {120, 1140, 2655, 315}, fraData);

    // The floating cell editors of columns 2 and 3, hidden while not editing.
    forms::TextBox& txtItem = add<forms::TextBox>("txtItem", {0, 0, 2655, 307});
    forms::ComboBox& cmbGoto = add<forms::ComboBox>("cmbGoto", {0, 0, 1695, 315});

    forms::FlexGrid& MSHFgd = add<forms::FlexGrid>("MSHFgd", {kGridLeft, kGridTop, 5100, 3525});
    forms::CheckBox& chkSavedata = add<forms::CheckBox>("chkSavedata", {120, 5160, 8220, 315});

    // Page state, readable for tests.
    const std::string& activeControlName() const { return ActiveControlName; }
    int currentRow() const { return editors.row(); }

    // The grid's placement inside the page (twips).
    static constexpr int kGridLeft = 3240;
    static constexpr int kGridTop = 120;

private:
    std::string ActiveControlName;
    FloatingEditors editors{MSHFgd};

    SXMenuRecord& Rec();
    int Menu() const;
    bool Active(const forms::Control& c) const { return ActiveControlName == c.Name(); }
    int FontWidth(int font) const;
    void SetFontCaptions();
    void SetMaxLength(int width);
    std::string GotoText(int code) const;
    // Counts the items whose caption is not blank into MenuUsed; answers the count.
    int RecountUsed();

    // Handlers.
    void MSHFgd_GotFocus();
    void MSHFgd_Click();
    void OpenEditor();
    void txtItem_GotFocus();
    void txtItem_Change();
    void txtItem_LostFocus();
    void cmbGoto_GotFocus();
    void cmbGoto_Click();
    void cmbGoto_LostFocus();
    void txtMenu_Change();
    void chkMenu_Click();
    void opFont_Click(int index);
    void PassDownRule();
    void chkPassdown_Click();
    void chkSavedata_Click();
    void chkSaveSelItem_GotFocus();
    void chkSaveSelItem_LostFocus();
    void chkPassdown_GotFocus();
    void chkSavedata_LostFocus();
};

} // namespace designer
