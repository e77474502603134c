#pragma once
// ucStartup: the start-up page of batch projects. The upper frame edits where the terminal
// application starts, its one or two field delimiters and its language option; the lower frame is
// the prompt editor: a tree of the terminal's menus and messages, the chosen node's lines beside
// their default texts, the large-font switch, the import of another project's prompts and Reset All.
// Every edit goes straight into the SXStartupBlock or the SXPromptsArea of the project record; the
// prompts as a whole (defaults, refit, import, reset) belong to designer/project/prompts_batch.
//
// Edit rule: the check box, the number, character and prompt boxes, the arrows and the two buttons
// record their name in FocusName when they take the focus (the arrows on a mouse press, before the
// value steps); their handlers store only while that name is their own, so what binding and the
// other handlers write into them is shown but not stored. The three lists compare their choice
// with the stored byte instead (the number of delimiters applies every choice).
#include <array>
#include <cstdint>
#include <string>

#include "designer/pages/page.h"
#include "designer/project/state.h"
#include "platform/forms/form.h"

namespace designer {

class ucStartup : public StartupPage {
public:
    ucStartup();

    // Contract with the main window, in its order.
    void Init_tvPrompt() override;
    void SetLookupPromt() override;
    void SetTransPrompt() override;
    void BindValue() override;
    void Bind_Language();
    void tvPrompt_NodeClick(forms::Node& Node);

    void BindLanguage() override { Bind_Language(); }

    static constexpr int kPromptLines = 9;

    // Start-up options.
    forms::Frame& fra = add<forms::Frame>("fra", {0, 0, 8640, 1620});
    forms::Label& lblStart = add<forms::Label>("lblStart", {120, 270, 2280, 255}, fra);
    forms::Label& lblDelimiter = add<forms::Label>("lblDelimiter", {2520, 270, 1800, 255}, fra);
    forms::Label& lblValue = add<forms::Label>("lblValue", {4440, 270, 1080, 255}, fra);
    forms::Label& lblChar = add<forms::Label>("lblChar", {5760, 270, 960, 255}, fra);
    forms::ComboBox& cmbStart = add<forms::ComboBox>("cmbStart", {120, 540, 2280, 315}, fra);
    forms::ComboBox& cmbDelimiter = add<forms::ComboBox>("cmbDelimiter", {2520, 540, 1200, 315}, fra);
    forms::ControlArray<forms::TextBox> txtValue{*this, "txtValue", {{4440, 540, 735, 315}, {4440, 930, 735, 315}}, fra};
    forms::ControlArray<forms::UpDown> udDelimiter{
        *this, "udDelimiter", {{5175, 540, 255, 315}, {5175, 930, 255, 315}}, fra};
    forms::ControlArray<forms::TextBox> txtChar{*this, "txtChar", {{5760, 540, 600, 315}, {5760, 930, 600, 315}}, fra};
    forms::Label& lblLangOpt = add<forms::Label>("lblLangOpt", {120, 960, 2280, 255}, fra);
    forms::ComboBox& cmbLangOpt = add<forms::ComboBox>("cmbLangOpt", {120, 1200, 4200, 315}, fra);

    // Prompt editor. Tab runs from the tree over the switch and Import into the shown lines and
    // from the last one to Reset All.
    forms::Frame& fraPrompts = add<forms::Frame>("fraPrompts", {0, 1680, 8640, 4740});
    forms::TreeView& tvPrompt = add<forms::TreeView>("tvPrompt", {120, 270, 3000, 4335}, fraPrompts);
    forms::CheckBox& chkfont = add<forms::CheckBox>("chkfont", {3240, 3825, 3240, 300}, fraPrompts);
    forms::CommandButton& cmdImp = add<forms::CommandButton>("cmdImp", {3240, 4230, 2760, 375}, fraPrompts);
    forms::Frame& Prmfra = add<forms::Frame>("Prmfra", {3240, 210, 5280, 3540}, fraPrompts);
    forms::ControlArray<forms::Label> lblPrompt{*this, "lblPrompt", LineRects(120, 2400, 255, 30), Prmfra};
    forms::ControlArray<forms::TextBox> txtPrompt{*this, "txtPrompt", LineRects(2580, 2580, 300, 0), Prmfra};
    forms::Label& lblNoMsg = add<forms::Label>("lblNoMsg", {120, 360, 4920, 255}, Prmfra);
    forms::CommandButton& cmdReset = add<forms::CommandButton>("cmdReset", {6120, 4230, 1440, 375}, fraPrompts);
    forms::CommonDialog& cdImport = add<forms::CommonDialog>("cdImport");

    // Page state, readable for tests.
    const std::string& focusName() const { return FocusName; }
    int promptWidth() const { return PromptWidth; }
    const SXPromptsArea& defaultPrompts() const { return DefaultPrompts; }
    const std::array<FixStr<21>, 5>& defaultExtendedLines() const { return DefaultExtendedLines; }
    // The number of lines the shown node offers for editing (0 for a node without lines).
    int shownLines() const;

private:
    static std::vector<forms::Rect> LineRects(int left, int width, int height, int down);

    // Page state.
    std::string FocusName;
    int PromptWidth = 16;
    SXPromptsArea DefaultPrompts{};
    std::array<FixStr<21>, 5> DefaultExtendedLines{};
    // What the defaults were made for, so that a binding after a type conversion renews them.
    std::string defaultsType_;
    bool defaultsLarge_ = false;
    bool defaultsMade_ = false;
    // Set while the page itself writes the language list or the prompt boxes.
    bool settingLangOpt_ = false;
    bool fillingPrompts_ = false;

    void BuildTree();
    void SetNodeCaption(const char* key, const std::string& text);
    void ShowLangOpt(int index);
    void ShowDelimiter(int i, int code);
    void ApplyDelimiterCount();
    void RefitPrompts();
    void ShowSelectedNode();

    // Handlers.
    void cmbStart_Click();
    void cmbDelimiter_Click();
    void cmbLangOpt_Click();
    void txtValue_Change(int Index);
    void udDelimiter_Change(int Index);
    void txtChar_Change(int Index);
    void chkfont_Click();
    void txtPrompt_Change(int Index);
    void txtPrompt_GotFocus(int Index);
    void cmdImp_Click();
    void cmdReset_Click();
};

} // namespace designer
