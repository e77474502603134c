#pragma once
// ucWStartup: the start-up page of wireless projects. The upper frames edit where the terminal
// application starts, its language option, the communication time-out and the field delimiter;
// the lower frame shows the 51 terminal prompt lines group by group under a tree of the
// terminal's screens, each beside its default text, with Import and Reset All for the whole area.
//
// Edit rule: the start list, the time-out box, the tree, the prompt boxes and the buttons record
// their name when they take the focus, the arrows on a mouse press; the time-out, prompt and button
// handlers act only while that name is their own. The three lists store a choice that differs from
// the record. Every edit that changes a byte marks the project modified.
#include <array>
#include <string>
#include <vector>

#include "designer/pages/page.h"
#include "designer/project/state.h"
#include "platform/forms/form.h"

namespace designer {

class ucWStartup : public WStartupPage {
public:
    ucWStartup();

    // Contract with the main window, in its order.
    void RefreshtvPrompt() override;
    void Bind_WStartup() override;
    void BindValue() override;
    void Bind_Language();
    void tvPrompt_NodeClick(forms::Node& Node);

    void BindLanguage() override { Bind_Language(); }

    static constexpr int kPromptLines = 9;

    forms::Frame& fra = add<forms::Frame>("fra", {0, 0, 8640, 1080});
    forms::Label& lblStart = add<forms::Label>("lblStart", {120, 300, 2160, 255}, fra);
    forms::ComboBox& cmbStart = add<forms::ComboBox>("cmbStart", {120, 600, 2160, 315}, fra);
    forms::Label& lblLangOpt = add<forms::Label>("lblLangOpt", {2520, 300, 2400, 255}, fra);
    forms::ComboBox& cmbLangOpt = add<forms::ComboBox>("cmbLangOpt", {2520, 600, 4320, 315}, fra);
    forms::Frame& fraDataCom = add<forms::Frame>("fraDataCom", {0, 1140, 8640, 1080});
    forms::Label& lblComTime = add<forms::Label>("lblComTime", {120, 330, 2400, 255}, fraDataCom);
    forms::TextBox& txtComTime = add<forms::TextBox>("txtComTime", {2580, 285, 495, 315}, fraDataCom);
    forms::UpDown& udComTime = add<forms::UpDown>("udComTime", {3075, 285, 255, 315}, fraDataCom);
    forms::Label& lblTime = add<forms::Label>("lblTime", {3420, 330, 1680, 255}, fraDataCom);
    forms::Label& lblDelimiter = add<forms::Label>("lblDelimiter", {120, 705, 2400, 255}, fraDataCom);
    forms::ComboBox& cmbDelimiter = add<forms::ComboBox>("cmbDelimiter", {2580, 660, 2160, 315}, fraDataCom);
    forms::Frame& fraPrompts = add<forms::Frame>("fraPrompts", {0, 2280, 8640, 4140});
    forms::TreeView& tvPrompt = add<forms::TreeView>("tvPrompt", {120, 270, 3000, 3750}, fraPrompts);
    forms::CommandButton& cmdImp = add<forms::CommandButton>("cmdImp", {3240, 3645, 2760, 375}, fraPrompts);
    forms::Frame& Prmfra = add<forms::Frame>("Prmfra", {3240, 210, 5280, 3300}, fraPrompts);
    forms::ControlArray<forms::Label> lblPrompt{*this, "lblPrompt", LineRects(120, 2400, 255, 30), Prmfra};
    forms::ControlArray<forms::TextBox> txtPrompt{*this, "txtPrompt", LineRects(2580, 2580, 300, 0), Prmfra};
    forms::Label& lblNoMsg = add<forms::Label>("lblNoMsg", {120, 360, 4920, 255}, Prmfra);
    forms::CommandButton& cmdReset = add<forms::CommandButton>("cmdReset", {6120, 3645, 1440, 375}, fraPrompts);
    forms::CommonDialog& cdImport = add<forms::CommonDialog>("cdImport");

    // Page state, readable for tests.
    const std::string& focusName() const { return FocusName; }
    int lineWidth() const { return LineWidthNow; }
    const WPromptsArea& defaultPrompts() const { return DefaultPrompts; }

private:
    static std::vector<forms::Rect> LineRects(int left, int width, int height, int down);

    std::string FocusName;
    int LineWidthNow = 0;
    WPromptsArea DefaultPrompts{};
    bool binding_ = false;        // BindValue is filling the controls
    bool fillingPrompts_ = false; // the page writes the shown lines into the boxes

    void SetNode(const char* key, const std::string& text);

    void cmbStart_Click();
    void cmbDelimiter_Click();
    void cmbLangOpt_Click();
    void txtComTime_Change();
    void udComTime_Change();
    void txtPrompt_Change(int Index);
    void txtPrompt_GotFocus(int Index);
    void cmdImp_Click();
    void cmdReset_Click();
};

} // namespace designer
