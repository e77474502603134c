/*
 * Edits the start-up settings and the 51 terminal prompt lines of a wireless project directly in
 * the shared designer state. Bind_Language loads the default prompts and captions, BindValue fills
 * the controls from the record, and a click in the tree decides which lines the labels and boxes
 * stand for. Handlers write back at once, guarded by FocusName and two filling flags, because
 * setting a control runs the same handlers as typing. Import and reset replace the whole prompts
 * area and redraw through BindValue.
 */
#include "designer/pages/wireless/ucwstartup.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/prompts_w.h"
#include "designer/project/record_io.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"
#include "platform/forms/utf8.h"
#include "platform/forms/vb.h"
#include "platform/forms/cells.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

// The groups of the prompts area: their tree node, first line and count.
struct Group {
    const char* key;
    int first, count;
};
constexpr Group kGroups[] = {
    {"MainMenu", 0, 2},   {"Util", 2, 8},      {"Backlight", 10, 4}, {"Battery", 14, 3},  {"BaudRate", 17, 5},
    {"Connect", 22, 3},   {"ErrorMsg", 25, 6}, {"Misc_Con", 31, 4},  {"TCPIPSet", 35, 8}, {"DownloadPort", 43, 8},
};

const Group* GroupOf(std::string_view key) {
    for (const Group& g : kGroups)
        if (key == g.key) return &g;
    return nullptr;
}

FixStr<21>& LineOf(WPromptsArea& area, int line) { return reinterpret_cast<FixStr<21>*>(&area)[line]; }
static_assert(sizeof(FixStr<21>) * 51 + 14 == sizeof(WPromptsArea));

struct TreeRow {
    const char* key;
    const char* parent;
    const char* text;
};
// A parent stands above its children because the constructor adds the rows from top to bottom. The
// keys also tie nodes to kGroups and kLineNodes, so a renamed key has to change there too.
constexpr TreeRow kTree[] = {
    {"R", nullptr, "Prompts & Messages"},
    {"MainMenu", "R", "Main Menu"},
    {"Misc", "R", "Miscellaneous"},
    {"Collect", "MainMenu", "Collect"},
    {"Util", "MainMenu", "Util"},
    {"Connect", "Misc", "Connect"},
    {"Misc_Con", "Misc", "Other"},
    {"ErrorMsg", "Collect", "Error Messages"},
    {"TCPIPSet", "Util", "1.Net Settings"},
    {"Backlight", "Util", "2.Backlight"},
    {"Battery", "Util", "3.Battery voltage"},
    {"ReaderTest", "Util", "4.Reader Test"},
    {"DateTime", "Util", "5.Set Date && Time"},
    {"DownloadPort", "Util", "6.Port for Download"},
    {"BaudRate", "Util", "7.RS-232 Baud rate"},
    {"LoadProg", "Util", "8.Load Application"},
};

// Node captions from default lines 0-9, in this order.
constexpr const char* kLineNodes[10] = {"Collect",   "Util",       "TCPIPSet", "Backlight",    "Battery",
                                        "ReaderTest", "DateTime", "DownloadPort", "BaudRate", "LoadProg"};

// One "&" alone is doubled, so that it shows instead of marking an access key.
std::string SingleAmpersandShown(std::string caption) {
    // "A & B" becomes "A && B", while a caption that already holds two ampersands, such as "Date
    // && Time", is left alone.
    const std::size_t first = caption.find('&');
    if (first != std::string::npos && caption.find('&', first + 1) == std::string::npos) caption.insert(first, "&");
    return caption;
}

// The value of a time-out text: the number it begins with, halves to the even neighbour.
double TimeValue(const std::string& text) { return std::nearbyint(forms::Val(text)); }

const char* const kDelimiterDefaults[5] = {"Comma (,)", "Colon (:)", "Semi-Colon (;)", "Slash (/)", "Back-Slash (\\)"};

// Fills `list` by position: entries made the first time, replaced after.
void SetByPosition(forms::ListControl& list, int index, std::string text) {
    // Replacing lets Bind_Language run again without growing the list. Positions must come in
    // ascending order from 0, because a new entry is added without regard to its index.
    if (index < list.ListCount()) list.setList(index, std::move(text));
    else list.AddItem(std::move(text));
}

} // namespace

// ---- construction -------------------------------------------------------------------------------

std::vector<forms::Rect> ucWStartup::LineRects(int left, int width, int height, int down) {
    std::vector<forms::Rect> r;
    // Rows lie 330 apart, so the ninth box, 300 high, spans 2910 to 3210 and still fits the 3300
    // of Prmfra.
    for (int i = 0; i < kPromptLines; ++i) r.push_back({left, 270 + i * 330 + down, width, height});
    return r;
}

// The controls get their first contents before the handlers are attached, so this set-up neither
// reaches the project state nor runs the range checks.
ucWStartup::ucWStartup() {
    setGeometry({0, 0, 8775, 6480});
    for (auto* list : {&cmbStart, &cmbLangOpt, &cmbDelimiter}) list->setStyle(forms::ComboBox::DropDownList);
    txtComTime.setText("0");
    // The range goes one step past 1 to 99 at both ends; udComTime_Change turns 0 into 1 and 100
    // into 99.
    udComTime.setMin(0);
    udComTime.setMax(100);
    lblNoMsg.setVisible(false);
    for (int i = 0; i < kPromptLines; ++i) {
        lblPrompt(i).setVisible(false);
        txtPrompt(i).setVisible(false);
    }
    tvPrompt.Clear();
    for (const TreeRow& r : kTree) {
        if (r.parent) tvPrompt.Add(r.parent, forms::TreeView::Child, r.key, r.text);
        else tvPrompt.AddRoot(r.key, r.text);
    }
    for (const char* key : {"R", "MainMenu", "Misc"}) tvPrompt.Nodes(key).setExpanded(true);
    tvPrompt.setSelectedItem(&tvPrompt.Nodes("MainMenu"));

    cmbStart.GotFocus = [this] { FocusName = cmbStart.Name(); };
    cmbStart.Click = [this] { cmbStart_Click(); };
    cmbLangOpt.Click = [this] { cmbLangOpt_Click(); };
    cmbDelimiter.Click = [this] { cmbDelimiter_Click(); };
    txtComTime.GotFocus = [this] {
        FocusName = txtComTime.Name();
        SelectAll(txtComTime);
    };
    txtComTime.Change = [this] { txtComTime_Change(); };
    udComTime.MouseDown = [this](int, int, float, float) { FocusName = udComTime.Name(); };
    udComTime.Change = [this] { udComTime_Change(); };
    tvPrompt.GotFocus = [this] { FocusName = tvPrompt.Name(); };
    tvPrompt.NodeClick = [this](forms::Node& n) { tvPrompt_NodeClick(n); };
    txtPrompt.on(&forms::Control::GotFocus, [this](int i) { txtPrompt_GotFocus(i); });
    txtPrompt.on(&forms::TextBox::Change, [this](int i) { txtPrompt_Change(i); });
    cmdImp.GotFocus = [this] { FocusName = cmdImp.Name(); };
    cmdImp.Click = [this] { cmdImp_Click(); };
    cmdReset.GotFocus = [this] { FocusName = cmdReset.Name(); };
    cmdReset.Click = [this] { cmdReset_Click(); };
    cmdReset.LostFocus = [] { TabToProjectTree(); };
}

void ucWStartup::SetNode(const char* key, const std::string& text) {
    if (forms::Node* n = tvPrompt.find(key)) n->setText(text);
}

// ---- contract -----------------------------------------------------------------------------------

void ucWStartup::RefreshtvPrompt() {
    if (forms::Node* n = tvPrompt.SelectedItem()) tvPrompt_NodeClick(*n);
}

// For a terminal type other than these two the prompts stay as they are. The call overwrites the
// project's lines, which is why Bind_Language makes it only under a condition.
void ucWStartup::Bind_WStartup() {
    DesignerState& s = State();
    if (s.TerminalType == kTypeSWlan) SWPromptInit(s, s.W.Prompts);
    else if (s.TerminalType == kTypeRWlan) XWPromptInit(s, s.W.Prompts);
}

// The default lines have to be loaded first, because ten node captions below are read from them.
// Boxes already on show are not refilled here; RefreshtvPrompt or BindValue does that.
void ucWStartup::Bind_Language() {
    DesignerState& s = State();
    if (s.TerminalType == kTypeRWlan) XWPromptInit(s, DefaultPrompts);
    else SWPromptInit(s, DefaultPrompts);

    SetNode("R", LangText("XWPrompts", "TreeView Root", "Prompt Items"));
    const char* const fixed[5][2] = {{"MainMenu", "Main Menu"},
                                     {"Misc", "Miscellaneous"},
                                     {"Connect", "Connection"},
                                     {"Misc_Con", "Other"},
                                     {"ErrorMsg", "Error Messages"}};
    for (int i = 0; i < 5; ++i)
        SetNode(fixed[i][0], LangText("XWPrompts", "TreeView Node Item" + std::to_string(i), fixed[i][1]));
    for (int k = 0; k < 10; ++k)
        SetNode(kLineNodes[k], cp::toUtf8(forms::Trim(LineOf(DefaultPrompts, k).text())));

    cmdImp.setCaption(LangText("XWPrompts", "Button Import Prompts", "Import Prompts&&Messages..."));
    fra.setCaption(LangText("WPrompts", "TreeView Startup", "Startup"));
    lblStart.setCaption(LangText("WPrompts", "Label Start From", "Application start from:"));
    SetByPosition(cmbStart, 0, LangText("WPrompts", "cmbStart Form", "Form1"));
    SetByPosition(cmbStart, 1, LangText("WPrompts", "cmbStart Menu", "User Menu"));
    fraDataCom.setCaption(LangText("WPrompts", "Frame ComData Set", "Communication && Field delimiter setting"));
    lblComTime.setCaption(LangText("WPrompts", "Label Com Time Out", "Communication Time out :"));
    lblTime.setCaption(LangText("WPrompts", "Label Time Out limit", "(1 ~ 99 sec)"));
    lblDelimiter.setCaption(LangText("WPrompts", "Label Field delimiter", "Data filed delimiter :"));
    for (int i = 0; i < 5; ++i)
        SetByPosition(cmbDelimiter, i,
                      LangText("WPrompts", "Combox Delimiter Item" + std::to_string(i), kDelimiterDefaults[i]));
    fraPrompts.setCaption(LangText("WPrompts", "Frame Prompts", "Prompts && Messages"));
    lblNoMsg.setCaption(LangText("WPrompts", "Label No Prompts Messages", "No Prompts && Messages."));
    cmdReset.setCaption(LangText("WStartup", "Button Reset", "Reset All"));
    lblLangOpt.setCaption(LangText("Startup", "Label Language Option", "Language option:"));
    for (int n = 0; n < 18; ++n)
        SetByPosition(cmbLangOpt, n, LangText("Startup", "Language Option" + std::to_string(n), kLanguageOptionDefaults[n]));

    // An untouched project's prompts follow the language; opened, saved, imported or typed ones stay.
    if (s.HasFile == kFalse && s.PromptsImported == kFalse && !s.PromptsEdited) Bind_WStartup();
}

// Setting the time-out controls runs their Change handlers, so binding_ stays true until the last
// of these controls is filled. The prompts come last, through the selected node, and have a flag
// of their own.
void ucWStartup::BindValue() {
    const DesignerState& s = State();
    // Filling the controls stores nothing, whichever control had the focus last.
    binding_ = true;
    ShowEntry(cmbStart, s.W.Start_From);
    txtComTime.setText(std::to_string(s.W.Startup.Com_Timeout));
    udComTime.setValue(s.W.Startup.Com_Timeout);
    ShowEntry(cmbDelimiter, s.W.Startup.Delimiter_Index);
    const int option = s.W.Options.TerminalLanguageOption;
    // The record keeps 0 for the first entry and 16 to 32 for entries 1 to 17, so a stored 20
    // selects entry 5 and cmbLangOpt_Click turns 5 back into 20. Other values give -1.
    ShowEntry(cmbLangOpt, option == 0 ? 0 : option >= 16 && option <= 32 ? option - 15 : -1);
    binding_ = false;
    lblNoMsg.setVisible(false);
    RefreshtvPrompt();
}

// ---- prompts ------------------------------------------------------------------------------------

void ucWStartup::tvPrompt_NodeClick(forms::Node& Node) {
    DesignerState& s = State();
    for (int i = 0; i < kPromptLines; ++i) {
        lblPrompt(i).setVisible(false);
        txtPrompt(i).setVisible(false);
        txtPrompt(i).setMaxBytes(0);
    }
    lblNoMsg.setVisible(false);

    std::string caption = Node.Text();
    if (const Group* g = GroupOf(Node.Key())) {
        // The width is taken anew for each group, and txtPrompt_Change measures and stores with
        // it. Battery at a width of 16 gets a caption ending in "(3 x 16)".
        LineWidthNow = s.LineWidth[0];
        caption += " (" + std::to_string(g->count) + " x " + std::to_string(LineWidthNow) + ")";
        const bool util = std::string_view(g->key) == "Util";
        // A prompt box may still own the focus name when a refresh is asked for; without the flag,
        // filling it would count as typing.
        fillingPrompts_ = true;
        for (int i = 0; i < g->count; ++i) {
            lblPrompt(i).setVisible(true);
            txtPrompt(i).setVisible(true);
            std::string label = cp::toUtf8(LineOf(DefaultPrompts, g->first + i).text());
            lblPrompt(i).setCaption(util ? SingleAmpersandShown(label) : label);
            txtPrompt(i).setText(cp::toUtf8(LineOf(s.W.Prompts, g->first + i).text()));
        }
        fillingPrompts_ = false;
    } else {
        lblNoMsg.setVisible(true);
    }
    for (int i = 0; i < kPromptLines; ++i) txtPrompt(i).setMaxBytes(LineWidthNow);
    Prmfra.setCaption(SingleAmpersandShown(caption));
}

void ucWStartup::txtPrompt_Change(int Index) {
    forms::TextBox& box = txtPrompt(Index);
    if (FocusName != box.Name() || fillingPrompts_) return;
    box.setMaxBytes(LineWidthNow);
    // A text that is too wide loses its last character and setText enters this handler again, so
    // the cut repeats until the text fits, and only that innermost pass stores.
    if (forms::cells::width(box.Text()) > LineWidthNow) {
        box.setText(DropLastChar(box.Text())); // its own Change stores the shorter text
        return;
    }
    const forms::Node* node = tvPrompt.SelectedItem();
    const Group* g = node ? GroupOf(node->Key()) : nullptr;
    if (!g || Index >= g->count) return;
    DesignerState& s = State();
    FixStr<21>& line = LineOf(s.W.Prompts, g->first + Index);
    // The old bytes are kept so that a text which comes out as the same 21 bytes leaves the
    // project unmarked. PromptsEdited stops Bind_Language from refilling the lines at the next
    // language change.
    const FixStr<21> before = line;
    line.fit(cp::fromUtf8(box.Text()), LineWidthNow);
    if (std::memcmp(before.bytes, line.bytes, 21) != 0) {
        s.PjtModified = 1;
        s.PromptsEdited = true;
    }
}

void ucWStartup::txtPrompt_GotFocus(int Index) {
    forms::TextBox& box = txtPrompt(Index);
    FocusName = box.Name();
    SelectAll(box);
    // The tab order is rebuilt on the way: the next visible box follows this one, and cmdReset
    // follows the last row shown. The exists test comes first because the ninth box has no
    // successor.
    if (txtPrompt.exists(Index + 1) && txtPrompt(Index + 1).Visible()) {
        txtPrompt(Index + 1).setTabIndex(box.TabIndex() + 1);
    } else {
        cmdReset.setTabIndex(box.TabIndex() + 1);
        cmdReset.setTabStop(true);
    }
}

// ---- options ------------------------------------------------------------------------------------

void ucWStartup::cmbStart_Click() {
    if (cmbStart.ListIndex() >= 0) StoreByte(State().W.Start_From, cmbStart.ListIndex());
}

void ucWStartup::cmbDelimiter_Click() {
    if (cmbDelimiter.ListIndex() >= 0) StoreByte(State().W.Startup.Delimiter_Index, cmbDelimiter.ListIndex());
}

void ucWStartup::cmbLangOpt_Click() {
    const int index = cmbLangOpt.ListIndex();
    if (index >= 0) StoreByte(State().W.Options.TerminalLanguageOption, index == 0 ? 0 : index + 15);
}

// Corrects the text first and then reads it again, because setText may have replaced what was
// typed. An empty box counts as 0 and becomes 1, 2.5 rounds to 2, and 150 falls back to the stored
// time-out.
void ucWStartup::txtComTime_Change() {
    std::uint8_t& stored = State().W.Startup.Com_Timeout;
    double value = TimeValue(txtComTime.Text());
    if (value < 1) {
        txtComTime.setText("1");
        SelectAll(txtComTime);
    } else if (value > 99) {
        txtComTime.setText(std::to_string(stored));
        SelectAll(txtComTime);
    }
    value = TimeValue(txtComTime.Text());
    if (value < 0 || value > 100) return; // a stored byte beyond the range shows as it is
    // This can run udComTime_Change in turn, which returns at once while the text box holds the
    // focus name, so the two controls do not chase each other.
    udComTime.setValue(static_cast<int>(value));
    if (binding_ || FocusName != txtComTime.Name()) return;
    if (value >= 1 && value <= 99) StoreByte(stored, static_cast<int>(value));
}

void ucWStartup::udComTime_Change() {
    if (binding_ || FocusName != udComTime.Name()) return;
    const int value = udComTime.Value();
    if (value < 1 || value > 99) {
        udComTime.setValue(value < 1 ? 1 : 99); // its own Change goes on
        return;
    }
    // The text box's handler runs too, but stores nothing because the focus name belongs to the
    // arrows; the store is made here.
    txtComTime.setText(std::to_string(value));
    StoreByte(State().W.Startup.Com_Timeout, value);
}

// ---- import and reset ---------------------------------------------------------------------------

void ucWStartup::cmdImp_Click() {
    if (FocusName != cmdImp.Name()) return;
    cdImport.FileName.clear();
    cdImport.Filter = LangText("Quornwork", "CommonDialog Program", "Loomcraft Program") + " (*.crw)|*.crw";
    cdImport.Flags |= forms::CommonDialog::FileMustExist;
    const bool chosen = cdImport.ShowOpen();
    cdImport.Flags &= ~long(forms::CommonDialog::FileMustExist);
    if (!chosen) return;

    // The whole file is read and checked before anything changes.
    const std::string file = cdImport.FileName;
    auto scratch = std::make_unique<WProjectRecord>();
    const ReadResult read = ReadProjectFile(cp::pathFromText(file), *scratch);
    std::string reason;
    const ProjectFileKind kind = KindOfTag(read.tag);
    // The message names the first cause found: a failed read, then another kind of file, then one
    // that ends early. Both wireless kinds are accepted, whatever type the open project has.
    if (!read.ok) reason = read.error.empty() ? "The file cannot be read." : read.error;
    else if (kind != ProjectFileKind::WirelessS && kind != ProjectFileKind::WirelessX)
        reason = "The file is not a wireless project file.";
    else if (!read.complete()) reason = "The file is shorter than a whole project.";
    if (!reason.empty()) {
        if (reason.find(file) == std::string::npos) reason = "Cannot import the prompts of \"" + file + "\": " + reason;
        // The reason names the file as typed: it is text already.
        forms::MsgBox(reason, forms::mb::OKOnly | forms::mb::Exclamation);
        return;
    }

    DesignerState& s = State();
    // The comparison must come before the copy, or both sides would be equal. Importing identical
    // prompts leaves PjtModified alone but still sets PromptsImported, which keeps Bind_Language
    // from replacing them.
    if (std::memcmp(&s.W.Prompts, &scratch->Prompts, sizeof(WPromptsArea)) != 0) s.PjtModified = 1;
    s.W.Prompts = scratch->Prompts;
    s.PromptsImported = kTrue;
    BindValue();
}

void ucWStartup::cmdReset_Click() {
    if (FocusName != cmdReset.Name()) return;
    DesignerState& s = State();
    const WPromptsArea before = s.W.Prompts;
    // With both marks cleared, the prompts of a project without a file follow the language again.
    // PjtModified is only ever set here, and only if the reset changed a byte.
    s.PromptsImported = kFalse;
    s.PromptsEdited = false;
    if (s.HasFile != kFalse) s.W.Prompts = s.WPromptsBackup;
    else WPromptInit(s);
    if (std::memcmp(&before, &s.W.Prompts, sizeof(WPromptsArea)) != 0) s.PjtModified = 1;
    BindValue();
}

CORVANE_REGISTER_PAGE(PageId::ucWStartup, ucWStartup)

} // namespace designer
