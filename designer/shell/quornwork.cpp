/*
 * Builds the main window, fills it from the settings file on load and writes the settings back on
 * unload. The constructor creates and wires the controls, then the hosted pages, and assigns the
 * form's own events last. Project data lives in the shared State(), not in the window; PjtInit and
 * SetPjtItems hand both to free functions, which can call back through the ProjectWindow overrides
 * at the end. Closing runs CommitPageEdit, then QueryCloseProject, then Form_Unload, and a refusal
 * in either of the first two keeps the window open.
 */
#include "designer/shell/quornwork.h"

#include <algorithm>
#include <system_error>

#include "designer/pages/registry.h"
#include "designer/project/keynames.h"
#include "designer/project/text.h"
#include "platform/core/folders.h"
#include "platform/forms/services.h"

namespace designer {
namespace {

// The one outer size of the window: the constructor sets it and Form_Resize restores it.
constexpr int kOuterWidth = 12435;
constexpr int kOuterHeight = 8580;

// Language sub-folders: every folder whose name does not begin with ".", by name.
std::vector<std::string> LanguageFolders(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder sets ec, so the loop is skipped and the result is empty;
    // Form_Load then falls back to a single "English" entry.
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec: a failed type check skips this entry only, while an error in ec ends
        // the walk.
        std::error_code typeError;
        if (!it->is_directory(typeError) || typeError) continue;
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        names.push_back(std::move(name));
    }
    // Directory order is unspecified, and Form_Load turns positions into menu indexes. The
    // comparison is by character code, so "Zulu" comes before "english".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

ShellFolders ShellFolders::fromPlatform() {
    return {platform::folders::programDir(), platform::folders::userDir("loomcraft")};
}

std::filesystem::path frmQuornwork::SettingsFile() const { return folders_.userDir / "Loomcraft.ini"; }
std::filesystem::path frmQuornwork::LanguageDir() const { return folders_.programDir / "Language"; }

frmQuornwork::frmQuornwork(ShellFolders folders) : folders_(std::move(folders)) {
    forms::setAppTitle(kProgramTitle);
    setCaption("untitled - Loomcraft");
    setGeometry({0, 0, kOuterWidth, kOuterHeight});
    // One size only (Form_Resize): a minimise button, no maximise button.
    setWindowStyle({.noMaximize = true});
    buildMenus();

    Toolbar1.Add("New", "New", forms::Toolbar::Default, "New");
    Toolbar1.Add("Open", "Open", forms::Toolbar::Default, "Open");
    Toolbar1.Add("Save", "Save", forms::Toolbar::Default, "Save");
    Toolbar1.ButtonClick = [this](int, const std::string& key) { Toolbar1_ButtonClick(key); };

    Selframe.setBorderStyle(false);
    TreeView1.NodeClick = [this](forms::Node& node) { TreeView1_NodeClick(&node); };
    lv1.setView(forms::ListView::Icon);
    lv1.setIcons(ilListView());
    lv1.setTabStop(false);
    lv1.DblClick = [this] { lv1_DblClick(); };
    lv1.KeyPress = [this](int& key) { lv1_KeyPress(key); };
    lv1.LostFocus = [this] { lv1_LostFocus(); };

    pb1.setMin(0);
    pb1.setMax(6);
    pb1.setVisible(false);

    // The pages must exist before their events are wired, because page() dereferences pages_,
    // which holds null pointers until buildPages has run.
    buildPages();
    wirePageEvents();

    Load = [this] { Form_Load(); };
    Resize = [this] { Form_Resize(); };
    QueryUnload = [this](bool& cancel, int mode) { Form_QueryUnload(cancel, mode); };
    Unload = [this](bool& cancel) { Form_Unload(cancel); };
}

frmQuornwork::~frmQuornwork() {
    // State() can outlive this window, so a pointer to its tree must not stay behind, even when
    // the window is destroyed without Form_Unload. The comparison leaves a tree set by another
    // window alone.
    if (State().PjtTree == &TreeView1) State().PjtTree = nullptr;
}

void frmQuornwork::buildMenus() {
    struct Item {
        forms::MenuItem& item;
        const char* caption;
        forms::Shortcut shortcut;
    };
    // One row per fixed menu item. An empty shortcut has keyCode 0 and is not set; function keys
    // count from F1, so F1 + 4 is F5.
    const Item items[] = {
        {menuFile, "&File", {}},
        {menuNew, "&New", {'N', forms::CtrlMask}},
        {menuOpen, "&Open...", {'O', forms::CtrlMask}},
        {menuSave, "&Save", {'S', forms::CtrlMask}},
        {menuSaveas, "S&ave As...", {}},
        {menuSep1, "-", {}},
        {MenuTerminalType, "Terminal Type", {}},
        {TerminalTypeS, "Corvane S", {}},
        {TerminalTypeX, "Corvane X", {}},
        {TerminalTypeSW, "Corvane S WLAN", {}},
        {TerminalTypeW, "Corvane X WLAN", {}},
        {menuTypeCon, "Convert to", {}},
        {menuSep2, "-", {}},
        {menuExit, "&Exit", {}},
        {mnuLanguage, "&Language", {}},
        {menuTools, "&Tools", {}},
        {menuSimulator, "&Simulator", {forms::key::F1 + 4, 0}},
        {menuCom, "&Communication", {}},
        {menuDwPrg, "&Download Program", {forms::key::F1 + 5, 0}},
        {menuLookup, "&Download Lookup Table", {forms::key::F1 + 6, 0}},
        {menuReceiveData, "&Receive Data", {forms::key::F1 + 7, 0}},
        {menuRFDBMan, "&DataLoomcraft", {forms::key::F1 + 8, 0}},
        {menuHelp, "&Help", {}},
        {menuAbout, "&About Loomcraft...", {}},
    };
    for (const Item& i : items) {
        i.item.setCaption(i.caption);
        if (i.shortcut.keyCode) i.item.setShortcut(i.shortcut);
    }
    menuSimulator.setVisible(false); // no command behind it
    mnuSubLanguage[0].setCaption("");

    // Commands that read or replace the project first commit an edit left open on the page.
    auto command = [this](void (frmQuornwork::*handler)()) {
        // The inner lambda copies this and handler, since it runs on a click long after buildMenus
        // and its local command have ended.
        return [this, handler] {
            if (CommitPageEdit()) (this->*handler)();
        };
    };
    menuNew.Click = command(&frmQuornwork::menuNew_Click);
    menuOpen.Click = command(&frmQuornwork::menuOpen_Click);
    menuSave.Click = command(&frmQuornwork::menuSave_Click);
    menuSaveas.Click = command(&frmQuornwork::menuSaveas_Click);
    TerminalTypeS.Click = command(&frmQuornwork::TerminalTypeS_Click);
    TerminalTypeX.Click = command(&frmQuornwork::TerminalTypeX_Click);
    TerminalTypeSW.Click = command(&frmQuornwork::TerminalTypeSW_Click);
    TerminalTypeW.Click = command(&frmQuornwork::TerminalTypeW_Click);
    menuTypeCon.Click = command(&frmQuornwork::menuTypeCon_Click);
    // Not wrapped in command: menuExit_Click calls CommitPageEdit itself.
    menuExit.Click = [this] { menuExit_Click(); };
    menuDwPrg.Click = command(&frmQuornwork::menuDwPrg_Click);
    menuLookup.Click = [this] { menuLookup_Click(); };
    menuReceiveData.Click = [this] { menuReceiveData_Click(); };
    menuRFDBMan.Click = command(&frmQuornwork::menuRFDBMan_Click);
    menuAbout.Click = [this] { menuAbout_Click(); };
    // The language switch rebinds the page in front, which would drop an open edit.
    mnuSubLanguage.on(&forms::MenuItem::Click, [this](int index) {
        if (CommitPageEdit()) mnuSubLanguage_Click(index);
    });
}

void frmQuornwork::buildPages() {
    // Page ids serve directly as indexes into pages_, so they must run from 0 to kPageCount - 1
    // without gaps.
    for (int i = 0; i < kPageCount; ++i) {
        const auto id = PageId(i);
        std::unique_ptr<Page> made = CreatePage(id);
        // Read before made is moved away. The page keeps its own width and height; only its corner
        // is set, to the same 45, 60 as lv1.
        const forms::Rect r = made->geometry();
        Page& p = place(std::move(made), PageName(id), {45, 60, r.Width, r.Height}, &Selframe);
        p.setHost(this);
        // Ownership went to place() with the unique_ptr; pages_ only refers to the page.
        pages_[std::size_t(i)] = &p;
    }
    // lv1 was created before the pages and would lie behind them. This also makes it the first
    // ShownPage.
    BringToFront(lv1);
}

void frmQuornwork::wirePageEvents() {
    using Handler = void (frmQuornwork::*)(std::int16_t);
    const std::pair<PageId, Handler> used[] = {
        {PageId::ucForm, &frmQuornwork::ucForm_UsedChange},
        {PageId::ucMenu, &frmQuornwork::ucMenu_UsedChange},
        {PageId::ucLookup, &frmQuornwork::ucLookup_UsedChange},
        {PageId::ucInitSettings, &frmQuornwork::ucInitSettings_UsedChange},
        {PageId::ucXInitSettings, &frmQuornwork::ucXInitSettings_UsedChange},
        {PageId::ucSecurity, &frmQuornwork::ucSecurity_UsedChange},
        {PageId::ucFunKey, &frmQuornwork::ucFunKey_UsedChange},
        {PageId::ucWForm, &frmQuornwork::ucWForm_UsedChange},
        {PageId::ucWLookup, &frmQuornwork::ucWLookup_UsedChange},
    };
    // The init-capture copies the member pointer out of the local table, which is gone by the time
    // the event fires.
    for (const auto& [id, handler] : used) page(id).UsedChange = [this, handler = handler](std::int16_t u) { (this->*handler)(u); };
    page(PageId::ucForm).Reset = [this] { ucForm_Reset(); };
    page(PageId::ucWForm).Reset = [this] { ucWForm_Reset(); };
}

// Null when the page in this slot is not a StartupPage, so a caller has to test the result.
// WStartup works the same way.
StartupPage* frmQuornwork::Startup() { return dynamic_cast<StartupPage*>(&page(PageId::ucStartup)); }
WStartupPage* frmQuornwork::WStartup() { return dynamic_cast<WStartupPage*>(&page(PageId::ucWStartup)); }

// ---- start-up ------------------------------------------------------------------------------------

void frmQuornwork::Form_Load() {
    DesignerState& s = State();
    SorbelChild = {};
    KeddlinChild = {};

    // Language and terminal type go into State() before PjtInit and ShowToolMenus, which work from
    // it. Form_Unload writes the same sections and keys, so a rename has to be made in both
    // places.
    s.LangName = GetIniStr(SettingsFile(), "Language Option", "Current Language", "English");
    // A name that is not a plain folder name never becomes part of a path.
    s.LangFile = LanguageFilePath(folders_.programDir, s.LangName).string();
    s.TerminalType = GetIniStr(SettingsFile(), "Terminal Option", "Current TerminalType", kTypeS);

    const std::vector<std::string> languages = LanguageFolders(LanguageDir());
    int n = 0;
    for (const std::string& name : languages) {
        // Element 0 exists from construction; later ones are loaded once and reused if the form
        // loads again. With "English" and "German", n = 0 relabels the existing item and n = 1
        // loads a new one.
        if (n > 0 && !mnuSubLanguage.exists(n)) mnuSubLanguage.Load(n, {});
        mnuSubLanguage[n].setCaption(name);
        mnuSubLanguage[n].setChecked(name == s.LangName);
        ++n;
    }
    if (n == 0) {
        mnuSubLanguage[0].setCaption("English");
        mnuSubLanguage[0].setChecked(true);
    }

    PjtInit();
    ShowToolMenus();
    FillCodeNameTable(s.CodeNameTable);
}

// Wireless types get menuRFDBMan in place of menuLookup and menuReceiveData; menuDwPrg stays as it
// is for both kinds.
void frmQuornwork::ShowToolMenus() {
    const bool wireless = State().IsWireless();
    menuLookup.setVisible(!wireless);
    menuReceiveData.setVisible(!wireless);
    menuRFDBMan.setVisible(wireless);
}

void frmQuornwork::Form_Resize() {
    // A minimised window keeps its size; forcing the fixed one applies to the normal state only.
    if (windowState() != forms::WindowState::Normal) return;
    // Resizing only on a difference also ends the recursion: if setGeometry raises Resize again,
    // the second pass finds the size equal.
    if (Width() != kOuterWidth || Height() != kOuterHeight) setGeometry({Left(), Top(), kOuterWidth, kOuterHeight});
}

// The designer:: prefix is needed: inside the class, the member of the same name hides the free
// function.
void frmQuornwork::SetPjtItems() { designer::SetPjtItems(State(), this); }
void frmQuornwork::PjtInit() { designer::PjtInit(State(), this); }

// ---- closing -------------------------------------------------------------------------------------

bool frmQuornwork::CommitPageEdit() {
    // Gives null when lv1 is in front or after Form_Unload has cleared ShownPage; there is no edit
    // to commit then, so the caller may go on.
    auto* shown = dynamic_cast<Page*>(ShownPage);
    if (!shown) return true;
    try {
        return shown->CommitOpenEdit();
    } catch (const std::exception& e) {
        // An exception is reported and counts as a refusal, so the calling command stops and the
        // edit stays on its page.
        forms::services().unhandledError(e.what());
        return false;
    }
}

// Returns 1 to go on and 0 to stay. An unmodified project gives 1 without asking; a modified one
// gives 0 only when ConfirmToSave returns kFalse.
std::int16_t frmQuornwork::QueryCloseProject() {
    if (State().PjtModified == 1 && ConfirmToSave() == kFalse) return 0;
    return 1;
}

void frmQuornwork::Form_QueryUnload(bool& Cancel, int /*UnloadMode*/) {
    // With AskOnClose at 0, neither the open edit nor the save question can hold up the unload.
    if (AskOnClose == 0) {
        Cancel = false;
        return;
    }
    if (!CommitPageEdit()) {
        Cancel = true;
        return;
    }
    Cancel = QueryCloseProject() == 0;
}

// Asks about a modified project whatever AskOnClose holds, unlike Form_QueryUnload.
void frmQuornwork::menuExit_Click() {
    if (!CommitPageEdit()) return;
    if (QueryCloseProject() != 1) return;
    // Must come before Unload, or Form_QueryUnload would put the save question a second time.
    AskOnClose = 0;
    forms::Unload(*this);
}

void frmQuornwork::Form_Unload(bool& /*Cancel*/) {
    DesignerState& s = State();
    PutIniStr(SettingsFile(), "Language Option", "Current Language", s.LangName);
    PutIniStr(SettingsFile(), "Terminal Option", "Current TerminalType", s.TerminalType);
    ShownPage = nullptr;
    if (s.PjtTree == &TreeView1) s.PjtTree = nullptr;
    EndStartedTools();
    // Comes last because it may quit the event loop. The test is needed since calling an empty
    // std::function throws.
    if (EndProgram) EndProgram();
}

void frmQuornwork::EndStartedTools() {
    // Only a child this designer started and that has not ended; never a bare process id.
    for (platform::process::Child* tool : {&SorbelChild, &KeddlinChild})
        if (tool->started() && tool->running()) tool->terminate();
}

// ---- what the project construction asks of the window -------------------------------------------

void frmQuornwork::ShowTypeConvertItem(bool shown) {
    menuTypeCon.setEnabled(shown);
    menuTypeCon.setVisible(shown);
}

void frmQuornwork::SetTypeConvertCaption(const std::string& caption) { menuTypeCon.setCaption(caption); }

void frmQuornwork::CheckTerminalType(TerminalTypeItem item) {
    // Each mark is set from its own comparison, so checking one type clears the other three.
    TerminalTypeS.setChecked(item == TerminalTypeItem::TerminalTypeS);
    TerminalTypeX.setChecked(item == TerminalTypeItem::TerminalTypeX);
    TerminalTypeSW.setChecked(item == TerminalTypeItem::TerminalTypeSW);
    TerminalTypeW.setChecked(item == TerminalTypeItem::TerminalTypeW);
}

void frmQuornwork::BuildProjectTree(const std::vector<TreeNodeSpec>& nodes) {
    TreeView1.Clear();
    // Cleared together with the tree: nodeKeys_ must match the nodes one to one, in build order.
    nodeKeys_.clear();
    for (const TreeNodeSpec& spec : nodes) {
        // An empty parent makes a root. Other nodes name their parent by key, so a parent has to
        // precede its children in nodes.
        forms::Node& node = spec.parent.empty()
                                ? TreeView1.AddRoot(spec.key, spec.text)
                                : TreeView1.Add(spec.parent, forms::TreeView::Child, spec.key, spec.text);
        node.setImage(spec.image);
        node.setBold(spec.bold);
        node.setExpanded(spec.expanded);
        if (spec.grey) node.setForeColor(forms::RGB(128, 128, 128));
        // The third spec lands at index 2 and is therefore tree position 3.
        nodeKeys_.push_back(spec.key);
    }
}

void frmQuornwork::ShowProjectList(int listNumber) {
    // Makes lv1 the ShownPage too, so a later CommitPageEdit finds no page to ask.
    BringToFront(lv1);
    FillListView(listNumber);
}

void frmQuornwork::SetAskOnClose(int value) { AskOnClose = std::int16_t(value); }

} // namespace designer
