#pragma once
// ucWMenu: the editor page of the user menu of a wireless project: an optional caption line, up to
// eight items (a caption and a goto target each, in the grid MSHFgd with floating editors over
// its cells) and the font that fixes how many menu lines the terminal shows. Every edit is stored
// as it is made. BeforeWrite clears the items the terminal will not show and stores the count.
#include <cstdint>
#include <string>

#include "designer/pages/floating_editors.h"
#include "designer/pages/page.h"
#include "designer/project/state.h"

namespace designer {

class ucWMenu : public Page {
public:
    ucWMenu();

    // Contract with the main window, in its order.
    std::int16_t Menu_Index = 0; // not used: a wireless project has one user menu
    void BindValue() override;
    void Bind_Language();
    bool BeforeWrite() override;
    void LabelName(const std::string& nLabelName) override;

    std::int16_t* ItemIndex() override { return &Menu_Index; }
    void BindLanguage() override { Bind_Language(); }

    // Controls, in tab order.
    forms::Frame& fra = add<forms::Frame>("fra", {0, 0, 8415, 4335});
    forms::Frame& fraFont = add<forms::Frame>("fraFont", {120, 240, 2895, 1035}, fra);
    forms::ControlArray<forms::OptionButton> opFont{
        *this, "opFont", {{120, 300, 2655, 315}, {120, 645, 2655, 315}}, fraFont};
    forms::CheckBox& chkMenu = add<forms::CheckBox>("chkMenu", {120, 1440, 2895, 315}, fra);
    forms::TextBox& txtMenu = add<forms::TextBox>("txtMenu", {120, 1800, 2895, 315}, fra);
    forms::FlexGrid& MSHFgd = add<forms::FlexGrid>("MSHFgd", {kGridLeft, kGridTop, 5085, 2895});
    forms::TextBox& txtItem = add<forms::TextBox>("txtItem", {0, 0, 2655, 307});
    forms::ComboBox& cmbGoto = add<forms::ComboBox>("cmbGoto", {0, 0, 1695, 315});

    const std::string& activeControlName() const { return ActiveControlName; }

    static constexpr int kGridLeft = 3240;
    static constexpr int kGridTop = 360;

private:
    std::string ActiveControlName;
    FloatingEditors editors{MSHFgd};

    WStartupBlock& Rec();
    bool Active(const forms::Control& c) const { return ActiveControlName == c.Name(); }
    int LineWidthOf(int font) const; // bytes of a menu line in the font
    int FontIndex();
    int ItemLimit(); // from the record, as BeforeWrite counts it
    int GridLimit(); // from the grid, as the editors count it
    void SetFontCaptions(bool captionShown);
    void ColourRows(int limit);
    std::string GotoText(int code) const;
    void CutAndStoreCaption(int width);

    void OpenEditor(bool byClick);
    void txtItem_Change();
    void txtItem_LostFocus();
    void cmbGoto_GotFocus();
    void cmbGoto_Click();
    void cmbGoto_LostFocus();
    void txtMenu_Change();
    void chkMenu_Click();
    void opFont_Click(int index);
};

} // namespace designer
