#pragma once
// frmQuornwork, the designer's main window: the project tree, the list lv1 and the thirteen
// hosted editor pages, the main menu, the toolbar and the progress bar pb1.
//
// The window is a model form (platform/forms); the program shows it through the Qt bridge.
// Its members are spread over files by command so that each can be replaced alone:
//   quornwork.cpp     controls, start-up, resizing, closing and exit
//   projectview.cpp   the project tree, the list lv1, the toolbar and the pages' events
//   filecommands.cpp  New, Open, Save, Save As and the save question (ConfirmToSave)
//   language.cpp      the window's language binding and the Language menu
//   typeswitch.cpp    the terminal type switch and the batch type conversion
//   launch.cpp        DataLoomcraft, the program download, Sorbel and Keddlin
//   about.cpp         the About box
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/pages/page.h"
#include "designer/project/construction.h"
#include "designer/project/state.h"
#include "designer/shell/pictures.h"
#include "platform/core/process.h"
#include "platform/forms/form.h"

namespace designer {

// The title of the designer's message boxes that name none of their own.
inline constexpr const char* kProgramTitle = "Loomcraft";

// Where the window finds what ships with the program and where it keeps its settings. The
// program uses the platform folders; tests point both at temporary folders.
struct ShellFolders {
    std::filesystem::path programDir; // holds Language/
    std::filesystem::path userDir;    // holds Loomcraft.ini
    static ShellFolders fromPlatform();
};

class frmQuornwork : public forms::Form, public ProjectWindow, public PageHost {
public:
    explicit frmQuornwork(ShellFolders folders = ShellFolders::fromPlatform());
    ~frmQuornwork() override;

    // ---- controls ------------------------------------------------------------------------------
    // File
    forms::MenuItem& menuFile = add<forms::MenuItem>("menuFile");
    forms::MenuItem& menuNew = add<forms::MenuItem>("menuNew", {}, menuFile);
    forms::MenuItem& menuOpen = add<forms::MenuItem>("menuOpen", {}, menuFile);
    forms::MenuItem& menuSave = add<forms::MenuItem>("menuSave", {}, menuFile);
    forms::MenuItem& menuSaveas = add<forms::MenuItem>("menuSaveas", {}, menuFile);
    forms::MenuItem& menuSep1 = add<forms::MenuItem>("menuSep1", {}, menuFile);
    forms::MenuItem& MenuTerminalType = add<forms::MenuItem>("MenuTerminalType", {}, menuFile);
    forms::MenuItem& TerminalTypeS = add<forms::MenuItem>("TerminalTypeS", {}, MenuTerminalType);
    forms::MenuItem& TerminalTypeX = add<forms::MenuItem>("TerminalTypeX", {}, MenuTerminalType);
    forms::MenuItem& TerminalTypeSW = add<forms::MenuItem>("TerminalTypeSW", {}, MenuTerminalType);
    forms::MenuItem& TerminalTypeW = add<forms::MenuItem>("TerminalTypeW", {}, MenuTerminalType);
    forms::MenuItem& menuTypeCon = add<forms::MenuItem>("menuTypeCon", {}, menuFile);
    forms::MenuItem& menuSep2 = add<forms::MenuItem>("menuSep2", {}, menuFile);
    forms::MenuItem& menuExit = add<forms::MenuItem>("menuExit", {}, menuFile);
    // Language: element 0 exists from the start, the others are loaded by Form_Load.
    forms::MenuItem& mnuLanguage = add<forms::MenuItem>("mnuLanguage");
    forms::ControlArray<forms::MenuItem> mnuSubLanguage{*this, "mnuSubLanguage", 1, mnuLanguage};
    // Tools
    forms::MenuItem& menuTools = add<forms::MenuItem>("menuTools");
    forms::MenuItem& menuSimulator = add<forms::MenuItem>("menuSimulator", {}, menuTools);
    forms::MenuItem& menuCom = add<forms::MenuItem>("menuCom", {}, menuTools);
    forms::MenuItem& menuDwPrg = add<forms::MenuItem>("menuDwPrg", {}, menuCom);
    forms::MenuItem& menuLookup = add<forms::MenuItem>("menuLookup", {}, menuCom);
    forms::MenuItem& menuReceiveData = add<forms::MenuItem>("menuReceiveData", {}, menuCom);
    forms::MenuItem& menuRFDBMan = add<forms::MenuItem>("menuRFDBMan", {}, menuCom);
    // Help
    forms::MenuItem& menuHelp = add<forms::MenuItem>("menuHelp");
    forms::MenuItem& menuAbout = add<forms::MenuItem>("menuAbout", {}, menuHelp);

    forms::Toolbar& Toolbar1 = add<forms::Toolbar>("Toolbar1", {0, 0, 12315, 420});
    forms::TreeView& TreeView1 = add<forms::TreeView>("TreeView1", {60, 480, 3255, 7005});
    forms::Frame& Selframe = add<forms::Frame>("Selframe", {3375, 420, 8880, 7065});
    forms::ListView& lv1 = add<forms::ListView>("lv1", {45, 60, 8775, 6975}, Selframe);
    forms::ProgressBar& pb1 = add<forms::ProgressBar>("pb1", {60, 7530, 12195, 255});
    // The file dialog of the file commands, the type switch and the conversion (filecommands.cpp).
    forms::CommonDialog& cdQuornX = InitFileDialog(add<forms::CommonDialog>("cdQuornX"));

    // The hosted page of `id`.
    Page& page(PageId id) const { return *pages_[std::size_t(id)]; }

    // ---- state ---------------------------------------------------------------------------------
    // 0: an unload does not ask the save question; otherwise it asks.
    std::int16_t AskOnClose = 0;
    // Sorbel and Keddlin as the designer started them; a child that was never started or has
    // ended is not touched at exit.
    platform::process::Child SorbelChild;
    platform::process::Child KeddlinChild;
    // The control in front of the stack (a page or lv1).
    forms::Control* ShownPage = nullptr;
    // Ends the program after Form_Unload (the program quits its event loop; tests record it).
    std::function<void()> EndProgram;

    const ShellFolders& folders() const { return folders_; }
    std::filesystem::path SettingsFile() const; // <user folder>/Loomcraft.ini
    std::filesystem::path LanguageDir() const;  // <program folder>/Language

    // ---- start-up and shutdown (quornwork.cpp) --------------------------------------------------
    void Form_Load();
    void Form_Resize();
    void Form_QueryUnload(bool& Cancel, int UnloadMode);
    void Form_Unload(bool& Cancel);
    void menuExit_Click();
    std::int16_t QueryCloseProject();
    // Shows the tool menus of the current terminal type.
    void ShowToolMenus();
    // Asks the control in front to commit an edit still open in one of its boxes. Every command
    // that reads or replaces the project record calls it first and stops on false.
    bool CommitPageEdit();

    // Public members the project construction and the pages call.
    void SetPjtItems();
    void PjtInit();

    // ---- project tree and list (projectview.cpp) ------------------------------------------------
    void RefreshProjectView() override;
    void FillListView(int list);
    void TreeView1_NodeClick(forms::Node* Node) override;
    void lv1_DblClick();
    void lv1_KeyPress(int& KeyAscii);
    void lv1_LostFocus();
    void Toolbar1_ButtonClick(const std::string& key);
    void ucForm_UsedChange(std::int16_t Used);
    void ucMenu_UsedChange(std::int16_t Used);
    void ucLookup_UsedChange(std::int16_t Used);
    void ucInitSettings_UsedChange(std::int16_t Used);
    void ucXInitSettings_UsedChange(std::int16_t Used);
    void ucSecurity_UsedChange(std::int16_t Used);
    void ucFunKey_UsedChange(std::int16_t Used);
    void ucWForm_UsedChange(std::int16_t Used);
    void ucWLookup_UsedChange(std::int16_t Used);
    void ucForm_Reset();
    void ucWForm_Reset();
    // The tree node at 1-based `position` in the order the tree was built; null outside it.
    forms::Node* NodeAt(int position) const;
    // The 1-based position of `node`, 0 when it is not in the tree.
    int PositionOf(const forms::Node* node) const;
    // Brings `control` (a page or lv1) to the front and makes it ShownPage.
    void BringToFront(forms::Control& control);

    // ---- file commands (filecommands.cpp) -------------------------------------------------------
    std::int16_t ConfirmToSave();
    void NewProject();
    void menuNew_Click();
    void menuOpen_Click();
    void menuSave_Click();
    void menuSaveas_Click();
    // Writes the current project to `path` (preparation, the record, the copies kept after a save).
    // False when it could not: the user has been told the file and the reason, the old file is
    // untouched and the caller stops; it sets no flag but HasFile and PromptsImported.
    bool WriteProject(const std::string& path);
    // The dialog's filter before any command has set it.
    static forms::CommonDialog& InitFileDialog(forms::CommonDialog& dialog);

    // ---- language (language.cpp) -------------------------------------------------------------
    void BindAppLanguage() override;
    void mnuSubLanguage_Click(int Index);

    // ---- terminal type switch and conversion (typeswitch.cpp) ---------------------------------
    void TerminalTypeS_Click();
    void TerminalTypeX_Click();
    void TerminalTypeSW_Click();
    void TerminalTypeW_Click();
    void menuTypeCon_Click();

    // ---- database manager and sibling programs (launch.cpp) -----------------------------------
    void menuRFDBMan_Click();
    void menuDwPrg_Click();
    void menuLookup_Click();
    void menuReceiveData_Click();
    // Ends Sorbel and Keddlin when the designer started them and they still run.
    void EndStartedTools();

    // ---- About box (about.cpp) ---------------------------------------------------------------
    void menuAbout_Click();
    void ShowAbout();

    // ---- ProjectWindow (construction) and PageHost (pages) -------------------------------------
    void ShowTypeConvertItem(bool shown) override;
    void SetTypeConvertCaption(const std::string& caption) override;
    void CheckTerminalType(TerminalTypeItem item) override;
    void BuildProjectTree(const std::vector<TreeNodeSpec>& nodes) override;
    void ShowProjectList(int listNumber) override;
    void SetAskOnClose(int value) override;
    forms::TreeView* ProjectTree() override { return &TreeView1; }
    Page& HostedPage(PageId id) override { return page(id); }
    StartupPage* Startup() override;
    WStartupPage* WStartup() override;
    const forms::PictureList* ilListView() override { return &ListViewPictures(); }

private:
    void buildMenus();
    void buildPages();
    void wirePageEvents();

    ShellFolders folders_;
    std::array<Page*, kPageCount> pages_{};
    std::vector<std::string> nodeKeys_; // key of each tree position, 1-based position = index + 1
};

// The used and unused look of a tree node.
void SetNodeLook(forms::Node& node, bool used);

} // namespace designer
