/*
 * Edits the start-up block and the prompt texts of the current project, which State() holds and
 * which the handlers write to directly. Tables tie tree nodes to their lines in SXPromptsArea; a
 * click on a node fills the labels from the defaults and the boxes from the project, and
 * txtPrompt_Change puts an edit back into the same field. Init_tvPrompt makes the defaults for the
 * terminal type and font in force, so it has to run before a node is shown. FocusName and two
 * flags let handlers tell the user's input from values the page sets itself.
 */
#include "designer/pages/startup/ucstartup.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <vector>
#include <string_view>

#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/prompts_batch.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"
#include "platform/forms/utf8.h"
#include "platform/forms/vb.h"
#include "platform/forms/cells.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

bool IsTypeS() { return State().TerminalType == kTypeS; }
bool LargeFont() { return State().SX.Startup.LargeFontPrompts != 0; }

// ---- the prompt lines of each node ------------------------------------------------------------

// Where line i of a node lives: `offset` (in the prompts area) + (i + first) * `length`.
struct Lines {
    std::size_t offset;
    std::size_t length; // 21 or 16
    int first;          // element of line 0
};
#define CORVANE_LINES(member, first) \
    Lines { offsetof(SXPromptsArea, member), sizeof(SXPromptsArea::member[0]), first }

// Font lines change their width with the large font on every terminal type; Short lines do so only
// on type S (see RowWidth).
enum class Width { Font, Short };

struct NodeRow {
    const char* key;
    Lines lines;
    int count;      // lines shown (TransFile, UpPort: see LineCount)
    Width width;
    int largeCount; // lines shown with the large font; 0: no change
};

// The keys must match those of kTree and of the LoadLookup node that SetLookupPromt adds. A node
// with no row here, such as Collect or SetDate, has no lines to edit and gets the "no prompts"
// label instead.
constexpr NodeRow kRows[] = {
    {"MainMenu", CORVANE_LINES(MainMenu, 0), 2, Width::Font, 0},
    {"SaveRec", CORVANE_LINES(SaveRec, 0), 5, Width::Short, 0},
    {"ErrorMsg", CORVANE_LINES(ErrMsg, 0), 6, Width::Font, 0},
    {"Upload", CORVANE_LINES(Upload, 0), 5, Width::Font, 0},
    {"Util", CORVANE_LINES(Util, 0), 5, Width::Font, 0},
    {"TransFile", CORVANE_LINES(Util, 5), 2, Width::Font, 0},
    {"Settings", CORVANE_LINES(Settings, 1), 8, Width::Font, 0}, // line 7: extended setting line 0
    {"UpPort", CORVANE_LINES(UpldPort, 0), 6, Width::Font, 0},
    {"DlPort", CORVANE_LINES(DwldPort, 0), 6, Width::Font, 4},
    {"BRate", CORVANE_LINES(BaudRate, 0), 5, Width::Font, 0},
    {"Backlight", CORVANE_LINES(Backlight, 0), 4, Width::Font, 0},
    {"DataDel", CORVANE_LINES(DataDel, 0), 4, Width::Font, 0},
    {"AutoDelMsg", CORVANE_LINES(AutoDelData, 0), 3, Width::Short, 0},
    {"EntOpt", CORVANE_LINES(EntOpt, 0), 6, Width::Font, 4},
    {"ViewSet", CORVANE_LINES(ViewSettings, 0), 8, Width::Font, 0},
    {"DelData", CORVANE_LINES(DelData, 0), 4, Width::Font, 0},
    {"DelRec", CORVANE_LINES(DelRec, 0), 5, Width::Font, 0},
    {"LoadLookup", CORVANE_LINES(LoadLookup, 0), 7, Width::Font, 0},
    {"Misc", CORVANE_LINES(Misc, 0), 8, Width::Short, 0},
    {"SetPhoneNo", CORVANE_LINES(SetPhoneNum, 0), 3, Width::Short, 2},
    {"ModemCon", CORVANE_LINES(ModemConn, 0), 3, Width::Short, 0},
    {"Connecting", CORVANE_LINES(Connecting, 0), 3, Width::Short, 0},
    {"Confirm", CORVANE_LINES(Confirm, 0), 3, Width::Font, 0},
    {"SysFault", CORVANE_LINES(SysFault, 0), 3, Width::Short, 0},
    {"SetPWD", CORVANE_LINES(SetPWD, 0), 2, Width::Short, 0},
    {"Misc_Con", CORVANE_LINES(MiscCont, 0), 3, Width::Font, 0},
};
#undef CORVANE_LINES

// Null means that the node has no lines of its own; the callers test for it.
const NodeRow* RowOf(std::string_view key) {
    for (const NodeRow& r : kRows)
        if (key == r.key) return &r;
    return nullptr;
}

// Lines a node fills, and how many of them the large font leaves (0: all of them).
bool HasLookupNode(const forms::TreeView& tree) {
    // Looking at the last child is enough because SetLookupPromt appends the node behind LoadPro
    // and Upload, and nothing else is added to TransFile later.
    const forms::Node* last = tree.Nodes("TransFile").LastChild();
    return last && last->Key() == "LoadLookup";
}
// Two menus differ from their table count: TransFile gains a third line while the lookup node
// exists, and UpPort offers five of its six lines on type S.
int FilledLines(const NodeRow& row, const forms::TreeView& tree) {
    const std::string_view key = row.key;
    if (key == "TransFile") return HasLookupNode(tree) ? 3 : 2;
    if (key == "UpPort" && IsTypeS()) return 5;
    return row.count;
}
// A result of 0 means "no reduction", not "no lines", so callers fall back to FilledLines. UpPort
// on type S goes from 5 lines to 4, DlPort from 6 to 4 on both fonts' common table entry.
int LargeFontLines(const NodeRow& row) {
    if (!LargeFont()) return 0;
    if (std::string_view(row.key) == "UpPort") return IsTypeS() ? 4 : 0;
    return row.largeCount;
}

// Short lines are 15 wide on type S with the normal font and LineWidth[1] in the other cases; Font
// lines switch between LineWidth[0] and LineWidth[1].
int RowWidth(const NodeRow& r) {
    const DesignerState& s = State();
    if (r.width == Width::Short && IsTypeS() && !LargeFont()) return 15;
    if (r.width == Width::Short) return s.LineWidth[1];
    return LargeFont() ? s.LineWidth[1] : s.LineWidth[0];
}

// The field of line `i` of a node in `area` (the project's or the defaults), with `extended` the
// matching extended setting lines; null beyond the node's lines.
struct Field {
    char* bytes = nullptr;
    std::size_t length = 0;
};
// The result points into `area` or `extended`, so writing through it changes the project. Only 0
// to 7 is checked, not the row's own count: callers must keep i below the lines the node has, or
// the address runs into the next member.
Field FieldOf(const NodeRow& r, int i, SXPromptsArea& area, FixStr<21>* extended) {
    if (i < 0 || i >= 8) return {};
    if (std::string_view(r.key) == "Settings" && i == 7) return {extended[0].bytes, 21};
    const std::size_t element = std::size_t(r.lines.first + i);
    return {reinterpret_cast<char*>(&area) + r.lines.offset + element * r.lines.length, r.lines.length};
}

// The text of a field as a box or label shows it: its bytes before the first NUL.
std::string ShownText(const Field& f) { return cp::toUtf8(fixstr::text(f.bytes, f.length)); }

// A label shows a prompt as it is: an ampersand is no access key there.
std::string Literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// One "&" alone is doubled, so that the frame shows it instead of marking an access key.
std::string SingleAmpersandShown(std::string caption) {
    // "Send & Get" becomes "Send && Get". A caption that holds a second ampersand is left alone,
    // so a pair already doubled in a language text does not grow.
    const std::size_t first = caption.find('&');
    if (first != std::string::npos && caption.find('&', first + 1) == std::string::npos) caption.insert(first, "&");
    return caption;
}

// ---- the tree ---------------------------------------------------------------------------------

struct TreeRow {
    const char* key;
    const char* parent;
    const char* text;
};
// A parent must stand before its children, because BuildTree adds the rows in this order and looks
// the parent up by key. The texts last only until Init_tvPrompt puts in the captions of the
// defaults and the language. LoadLookup is left out since it comes and goes with the lookup
// tables.
constexpr TreeRow kTree[] = {
    {"R", nullptr, "Prompts & Messages"},
    {"MainMenu", "R", "Main Menu"},
    {"Collect", "MainMenu", "1.Run Prog."},
    {"SaveRec", "Collect", "Save Record"},
    {"ErrorMsg", "Collect", "Error Messages"},
    {"Util", "MainMenu", "2.Utilities"},
    {"TransFile", "Util", "1.Transfer Files"},
    {"LoadPro", "TransFile", "1.Get Program"},
    {"Upload", "TransFile", "2.Send Data"},
    {"BroData", "Util", "2.Browse Records"},
    {"DelData", "Util", "3.Clear Records"},
    {"DelRec", "DelData", "Delete Record"},
    {"RTest", "Util", "4.Reader Test"},
    {"Settings", "Util", "5.Settings"},
    {"ViewSet", "Settings", "1.View Settings"},
    {"UpPort", "Settings", "2.Upload Method"},
    {"DlPort", "Settings", "3.Download Method"},
    {"BRate", "Settings", "4.Transmit speed"},
    {"Backlight", "Settings", "5.Backlight"},
    {"DataDel", "Settings", "6.Data Deletion"},
    {"AutoDelMsg", "DataDel", "Auto Delete Data"},
    {"EntOpt", "Settings", "7.Record Prompts"},
    {"SetDate", "Settings", "8.Set Date/Time"},
    {"Misc", "R", "Miscellaneous"},
    {"SetPhoneNo", "Misc", "Set Phone Number"},
    {"ModemCon", "Misc", "Modem Connection"},
    {"Connecting", "Misc", "Connecting"},
    {"Confirm", "Misc", "Confirm"},
    {"SysFault", "Misc", "System Fault"},
    {"SetPWD", "Misc", "Set Password"},
    {"Misc_Con", "Misc", "Other"},
};
// Adding or removing a row means changing this number too.
static_assert(std::size(kTree) == 31);

// A caption taken from a default line: before its first NUL, blanks trimmed.
template <std::size_t N>
std::string LineCaption(const FixStr<N>& line) {
    return cp::toUtf8(forms::Trim(line.text()));
}

// Pairs a tree node with its entry in the "Startup" section of the language texts; def is the
// fallback handed to LangText.
struct LangNode {
    const char* key;
    const char* langKey;
    const char* def;
};

// ---- delimiters -------------------------------------------------------------------------------

// The character of a delimiter code ("" for 0).
std::string CharOf(int code) {
    if (code <= 0) return {};
    return cp::toUtf8(std::string(1, static_cast<char>(code)));
}

// The code of the first character of `text` when it is one byte of the code page; -1 otherwise.
int CodeOf(const std::string& text) {
    // Only the first character counts; the text is decoded to code points first so that a
    // character of several UTF-8 bytes is not cut apart.
    const std::vector<int> chars = forms::utf8::decode(text);
    if (chars.empty()) return -1;
    const std::string first = forms::utf8::encode(chars.front());
    const std::string ansi = cp::fromUtf8(first);
    // The way back must give the same character. This turns down one that the conversion replaced
    // by a similar or substitute byte, which the size test alone would let through.
    if (ansi.size() != 1 || cp::toUtf8(ansi) != first) return -1;
    // Through unsigned char, since a plain char may be signed: byte 0xE9 has to give 233 and not
    // -23.
    return static_cast<unsigned char>(ansi[0]);
}

} // namespace

// ---- construction -------------------------------------------------------------------------------

std::vector<forms::Rect> ucStartup::LineRects(int left, int width, int height, int down) {
    std::vector<forms::Rect> r;
    for (int i = 0; i < kPromptLines; ++i) r.push_back({left, 300 + i * 345 + down, width, height});
    return r;
}

// Sets up the controls first and connects the handlers last. Moving a handler up would let the
// initial values below run it against the current project.
ucStartup::ucStartup() {
    setGeometry({0, 0, 8775, 6480});
    for (auto* list : {&cmbStart, &cmbDelimiter, &cmbLangOpt}) list->setStyle(forms::ComboBox::DropDownList);
    for (int i = 0; i < 2; ++i) {
        udDelimiter(i).setMin(0);
        udDelimiter(i).setMax(255);
        udDelimiter(i).setIncrement(1);
    }
    // Arrows, value and character show the same code in three forms: 44 is the comma.
    udDelimiter(0).setValue(44);
    txtValue(0).setText("44");
    txtValue(1).setText("0");
    txtChar(0).setText(",");
    Prmfra.setCaption("Redefine Prompt && Messages");
    lblNoMsg.setCaption("No Prompts && Messages setting.");
    lblNoMsg.setVisible(false);
    for (int i = 0; i < kPromptLines; ++i) {
        lblPrompt(i).setVisible(false);
        txtPrompt(i).setVisible(false);
    }

    // The lists and the tree; what the selections show before the first project is bound.
    cmbStart.AddItem(LangText("Startup", "cmbStart Form", "Form1"));
    cmbStart.AddItem(LangText("Startup", "cmbStart Menu", "Menu1"));
    cmbStart.setListIndex(0);
    for (const char* entry : {"", "1", "2"}) cmbDelimiter.AddItem(entry);
    cmbDelimiter.setListIndex(1);
    // The list starts at one delimiter, so the controls of the second are off. The casts give the
    // braced list a single element type.
    for (forms::Control* c : {static_cast<forms::Control*>(&txtValue(1)), static_cast<forms::Control*>(&udDelimiter(1)),
                              static_cast<forms::Control*>(&txtChar(1))})
        c->setEnabled(false);
    BuildTree();

    // Handlers; the set-up above stores nothing into whatever project is current.
    cmbStart.GotFocus = [this] { FocusName = "cmbStart"; };
    cmbStart.Click = [this] { cmbStart_Click(); };
    cmbDelimiter.GotFocus = [this] { FocusName = "cmbDelimiter"; };
    cmbDelimiter.Click = [this] { cmbDelimiter_Click(); };
    cmbLangOpt.Click = [this] { cmbLangOpt_Click(); };
    txtValue.on(&forms::Control::GotFocus, [this](int i) {
        FocusName = "txtValue";
        SelectAll(txtValue(i));
    });
    txtValue.on(&forms::Control::KeyPress, [](int, int& k) { DigitsOnlyKeyPress(k); });
    txtValue.on(&forms::TextBox::Change, [this](int i) { txtValue_Change(i); });
    // The arrows note their name on the mouse press, so it is in place when the Change that
    // follows asks for it.
    udDelimiter.on(&forms::Control::MouseDown, [this](int, int, int, float, float) { FocusName = "udDelimiter"; });
    udDelimiter.on(&forms::UpDown::Change, [this](int i) { udDelimiter_Change(i); });
    txtChar.on(&forms::Control::GotFocus, [this](int i) {
        FocusName = "txtChar";
        SelectAll(txtChar(i));
    });
    txtChar.on(&forms::TextBox::Change, [this](int i) { txtChar_Change(i); });
    tvPrompt.GotFocus = [this] { FocusName = "tvPrompt"; };
    tvPrompt.NodeClick = [this](forms::Node& n) { tvPrompt_NodeClick(n); };
    chkfont.GotFocus = [this] { FocusName = "chkfont"; };
    chkfont.Click = [this] { chkfont_Click(); };
    txtPrompt.on(&forms::Control::GotFocus, [this](int i) { txtPrompt_GotFocus(i); });
    txtPrompt.on(&forms::TextBox::Change, [this](int i) { txtPrompt_Change(i); });
    cmdImp.GotFocus = [this] { FocusName = "cmdImp"; };
    cmdImp.Click = [this] { cmdImp_Click(); };
    cmdReset.GotFocus = [this] { FocusName = "cmdReset"; };
    cmdReset.Click = [this] { cmdReset_Click(); };
    // Reset All ends the page's tab order, so leaving it leads on to the project tree.
    cmdReset.LostFocus = [] { TabToProjectTree(); };
}

// Starts from an empty tree, so it also drops a LoadLookup node; the next SetLookupPromt adds it
// again if a table has fields.
void ucStartup::BuildTree() {
    tvPrompt.Clear();
    for (const TreeRow& r : kTree) {
        if (r.parent) tvPrompt.Add(r.parent, forms::TreeView::Child, r.key, r.text);
        else tvPrompt.AddRoot(r.key, r.text);
    }
    for (const char* key : {"R", "MainMenu", "Misc"}) tvPrompt.Nodes(key).setExpanded(true);
    // Gives ShowSelectedNode a node to show when the first project is bound. The constructor has
    // not connected NodeClick at this point.
    tvPrompt.setSelectedItem(&tvPrompt.Nodes("MainMenu"));
}

// A key that is not in the tree is passed over without an error.
void ucStartup::SetNodeCaption(const char* key, const std::string& text) {
    if (forms::Node* n = tvPrompt.find(key)) n->setText(text);
}

// ---- language -----------------------------------------------------------------------------------

void ucStartup::Bind_Language() {
    // Comes first because it remakes the defaults in the new language and sets PromptWidth, which
    // RefitPrompts at the end uses.
    Init_tvPrompt();

    fra.setCaption(LangText("Startup", "TreeView Startup", "Startup"));
    lblStart.setCaption(LangText("Startup", "Label Start From", "Application start from:"));
    // Entries are replaced in place and not cleared and added again, so the selected index
    // survives a language switch.
    cmbStart.setList(0, LangText("Startup", "Combox CmbStart Form", "Form1"));
    cmbStart.setList(1, LangText("Startup", "Combox CmbStart Menu", "Menu1"));
    lblDelimiter.setCaption(LangText("Startup", "Delimiter", "Number of Delimiter:"));
    // Fills the entry that the constructor added as an empty text; "1" and "2" need no
    // translation.
    cmbDelimiter.setList(0, LangText("Startup", "Delimiter Null", "Null"));
    lblValue.setCaption(LangText("Startup", "Value", "Value:"));
    lblChar.setCaption(LangText("Startup", "Char", "Char:"));
    fraPrompts.setCaption(LangText("Startup", "Frame Prompts", "Prompts && Messages"));
    lblNoMsg.setCaption(LangText("Startup", "Label No Prompts Messages", "No Prompts && Messages."));
    chkfont.setCaption(LangText("Startup", "Check Use large font", "Use large font for all prompts"));
    cmdImp.setCaption(LangText("Startup", "Button Import Prompts", "Import Prompts&&Messages..."));
    cmdReset.setCaption(LangText("Startup", "Button Reset All", "Reset All"));
    lblLangOpt.setCaption(LangText("Startup", "Label Language Option", "Language option:"));

    // The entries are made once and then replaced, so that the choice stays.
    for (int n = 0; n < 18; ++n) {
        std::string text = LangText("Startup", "Language Option" + std::to_string(n), kLanguageOptionDefaults[n]);
        if (n < cmbLangOpt.ListCount()) cmbLangOpt.setList(n, std::move(text));
        else cmbLangOpt.AddItem(std::move(text));
    }

    RefitPrompts();
}

// ---- binding ------------------------------------------------------------------------------------

void ucStartup::BindValue() {
    DesignerState& s = State();
    SXStartupBlock& b = s.SX.Startup;
    // After a batch type conversion the labels and captions follow the new type's defaults.
    if (!defaultsMade_ || defaultsType_ != s.TerminalType || defaultsLarge_ != LargeFont()) Init_tvPrompt();

    ShowEntry(cmbStart, b.Start_From);
    // The codes go into the arrows before the count is chosen, because cmbDelimiter_Click reads
    // them back from there. The other way round, a Click could store the codes of the project
    // shown before.
    for (int i = 0; i < 2; ++i) ShowDelimiter(i, b.Delimiter_ASCII[i]);
    // The count follows from the last code that is not 0: {44, 0} shows 1, {0, 0} shows 0, and {0,
    // 59} shows 2.
    ShowEntry(cmbDelimiter, b.Delimiter_ASCII[1] != 0 ? 2 : b.Delimiter_ASCII[0] != 0 ? 1 : 0);
    const int option = b.TerminalLanguageOption;
    // Codes 0 and 15 both show entry 0, 16 shows entry 1 and 32 shows entry 17. A code outside
    // these, such as 7 or 40, selects nothing and stays in the project as it is.
    ShowLangOpt(option == 0 || option == 15 ? 0 : option >= 16 && option <= 32 ? option - 15 : -1);
    chkfont.setValue(b.LargeFontPrompts != 0 ? 1 : 0);
    lblNoMsg.setVisible(false);
    ShowSelectedNode();
}

// Sets all three views of one code. Their Change handlers may run meanwhile, but the value and
// arrow handlers store nothing when the code equals the stored one or another control has the
// focus name.
void ucStartup::ShowDelimiter(int i, int code) {
    udDelimiter(i).setValue(code);
    txtValue(i).setText(std::to_string(code));
    txtChar(i).setText(CharOf(code));
}

// cmbLangOpt_Click has no focus test, so the flag holds it back. Without it, showing a stored 15
// as entry 0 would write 0 over it.
void ucStartup::ShowLangOpt(int index) {
    settingLangOpt_ = true;
    ShowEntry(cmbLangOpt, index);
    settingLangOpt_ = false;
}

// Runs the click handler by hand to redraw labels and boxes after the defaults or the project
// changed; with nothing selected it does nothing.
void ucStartup::ShowSelectedNode() {
    if (forms::Node* n = tvPrompt.SelectedItem()) tvPrompt_NodeClick(*n);
}

// ---- prompt tree --------------------------------------------------------------------------------

void ucStartup::Init_tvPrompt() {
    DesignerState& s = State();
    const bool large = LargeFont();
    // Everything below reads DefaultPrompts, so this call has to stay ahead of the captions and of
    // SetLookupPromt.
    LoadBatchPrompts(s, DefaultPrompts);
    PromptWidth = large ? s.LineWidth[1] : s.LineWidth[0];
    for (int i = 0; i < 5; ++i) DefaultExtendedLines[std::size_t(i)].fit(DefaultExtendedLine(s, i, large), PromptWidth);
    // Remembers the type and font these defaults were made for; BindValue compares them and calls
    // this method again when either differs.
    defaultsType_ = s.TerminalType;
    defaultsLarge_ = large;
    defaultsMade_ = true;

    const SXPromptsArea& d = DefaultPrompts;
    // Util[0] to Util[4] are the lines of the utilities menu, Util[5] to Util[7] those of the
    // transfer menu. Each line doubles as the caption of the node it leads to.
    SetNodeCaption("TransFile", LineCaption(d.Util[0]));
    SetNodeCaption("BroData", LineCaption(d.Util[1]));
    SetNodeCaption("DelData", LineCaption(d.Util[2]));
    SetNodeCaption("RTest", LineCaption(d.Util[3]));
    SetNodeCaption("Settings", LineCaption(d.Util[4]));
    SetNodeCaption("LoadPro", LineCaption(d.Util[5]));
    SetNodeCaption("Upload", LineCaption(d.Util[6]));
    // May add or remove the lookup node, so the last child is looked up only after it.
    SetLookupPromt();
    forms::Node* last = tvPrompt.Nodes("TransFile").LastChild();
    if (last && last->Key() == "LoadLookup") last->setText(LineCaption(d.Util[7]));
    // Starts at element 1, as the Settings row of kRows does, so that captions and editable lines
    // come from the same elements.
    SetNodeCaption("ViewSet", LineCaption(d.Settings[1]));
    SetNodeCaption("UpPort", LineCaption(d.Settings[2]));
    SetNodeCaption("DlPort", LineCaption(d.Settings[3]));
    SetNodeCaption("BRate", LineCaption(d.Settings[4]));
    SetNodeCaption("Backlight", LineCaption(d.Settings[5]));
    SetNodeCaption("DataDel", LineCaption(d.Settings[6]));
    SetNodeCaption("EntOpt", LineCaption(d.Settings[7]));
    // The eighth settings line lies outside the Settings array, in the first extended line, just
    // as FieldOf has it.
    SetNodeCaption("SetDate", LineCaption(DefaultExtendedLines[0]));

    static constexpr LangNode kGroups[] = {
        {"R", "TreeView Root", "Prompt Items"},
        {"MainMenu", "TreeView Root_Child1", "Main Menu"},
        {"Misc", "TreeView Root_Child2", "Miscellaneous"},
    };
    for (const LangNode& n : kGroups) SetNodeCaption(n.key, LangText("Startup", n.langKey, n.def));
    SetNodeCaption("Collect", LineCaption(d.MainMenu[0]));
    SetNodeCaption("Util", LineCaption(d.MainMenu[1]));
    static constexpr LangNode kMessages[] = {
        {"SaveRec", "TreeView Util_Child1", "Save Record"},
        {"ErrorMsg", "TreeView Util_Child2", "Error Messages"},
        {"DelRec", "TreeView DataDel_Child1", "Delete Record"},
        {"AutoDelMsg", "TreeView DataDel_Child2", "Auto Delete Data"},
        {"SetPhoneNo", "TreeView Misc_Child1", "Set Phone Number"},
        {"ModemCon", "TreeView Misc_Child2", "Modem Connection"},
        {"Connecting", "TreeView Misc_Child3", "Connecting"},
        {"Confirm", "TreeView Misc_Child4", "Confirm"},
        {"SysFault", "TreeView Misc_Child5", "System Fault"},
        {"SetPWD", "TreeView Misc_Child6", "Set Password"},
        {"Misc_Con", "TreeView Misc_Child9", "Other"},
    };
    for (const LangNode& n : kMessages) SetNodeCaption(n.key, LangText("Startup", n.langKey, n.def));
}

void ucStartup::SetLookupPromt() {
    bool fields = false;
    // A single table with a field is enough, so the search stops at the first.
    for (const SXLookupRecord& table : State().SX.Lookup)
        if (table.Number_of_Fields != 0) {
            fields = true;
            break;
        }
    forms::Node& trans = tvPrompt.Nodes("TransFile");
    forms::Node* last = trans.LastChild();
    const bool present = last && last->Key() == "LoadLookup";
    if (fields) {
        // An existing node is used again, even if it were not the last child, so that the key is
        // not added twice.
        forms::Node* node = present ? last : tvPrompt.find("LoadLookup");
        if (!node) node = &tvPrompt.Add(&trans, forms::TreeView::Child, "LoadLookup", "");
        node->setText(LineCaption(DefaultPrompts.Util[7]));
    } else if (present) {
        // Read before Remove, because `last` must not be used once the node is gone.
        const bool wasSelected = last->Selected();
        tvPrompt.Remove(*last);
        // The transfer menu, which held the lookup line, is shown in its place.
        if (wasSelected || !tvPrompt.SelectedItem()) tvPrompt.setSelectedItem(&trans);
    }
    // The transfer menu has a line more or less now. If it is on screen it is drawn again, so that
    // frame, labels and boxes show 3 or 2 lines.
    forms::Node* selected = tvPrompt.SelectedItem();
    if (selected && selected->Key() == "TransFile") tvPrompt_NodeClick(*selected);
}

// Draws the upload or download menu again if it is the one on screen; with another node selected
// there is nothing to redraw.
void ucStartup::SetTransPrompt() {
    forms::Node* selected = tvPrompt.SelectedItem();
    if (selected && (selected->Key() == "UpPort" || selected->Key() == "DlPort")) tvPrompt_NodeClick(*selected);
}

// ---- prompt editor ------------------------------------------------------------------------------

int ucStartup::shownLines() const {
    const forms::Node* node = tvPrompt.SelectedItem();
    const NodeRow* row = node ? RowOf(node->Key()) : nullptr;
    if (!row) return 0;
    const int reduced = LargeFontLines(*row);
    // On type S, UpPort gives 4 with the large font and 5 without. A node without a row gives 0,
    // so txtPrompt_Change stores nothing for it.
    return reduced != 0 ? reduced : FilledLines(*row, tvPrompt);
}

void ucStartup::tvPrompt_NodeClick(forms::Node& Node) {
    DesignerState& s = State();
    // All boxes are hidden and lose their byte limit first: the node shown before may have had
    // more lines, or narrower ones that would cut the new text.
    for (int i = 0; i < kPromptLines; ++i) {
        lblPrompt(i).setVisible(false);
        txtPrompt(i).setVisible(false);
        txtPrompt(i).setMaxBytes(0);
    }
    lblNoMsg.setVisible(false);

    const NodeRow* row = RowOf(Node.Key());
    std::string caption = Node.Text();
    if (row) {
        // txtPrompt_Change works with this member, so it has to match the node on screen. A node
        // without a row leaves it as it was.
        PromptWidth = RowWidth(*row);
        const int count = FilledLines(*row, tvPrompt);
        const std::string width = std::to_string(PromptWidth) + ")";
        Prmfra.setCaption(SingleAmpersandShown(caption + " (" + std::to_string(count) + " x " + width));
        // FocusName may still name a prompt box from an earlier edit. Without the flag, the
        // setText calls below would pass for typing and could write the shown text back and mark
        // the project modified.
        fillingPrompts_ = true;
        for (int i = 0; i < count; ++i) {
            lblPrompt(i).setVisible(true);
            txtPrompt(i).setVisible(true);
            lblPrompt(i).setCaption(Literal(ShownText(FieldOf(*row, i, DefaultPrompts, DefaultExtendedLines.data()))));
            // Boxes show the project's text beside the default in the label, both through FieldOf,
            // so line i means the same element on both sides.
            txtPrompt(i).setText(ShownText(FieldOf(*row, i, s.SX.Prompts, s.SX.Startup.ExtendedSettingLines)));
        }
        fillingPrompts_ = false;
        // The large font leaves fewer lines to some menus.
        const int reduced = LargeFontLines(*row);
        if (reduced != 0) {
            Prmfra.setCaption(SingleAmpersandShown(caption + " (" + std::to_string(reduced) + " x " + width));
            for (int i = reduced; i < count; ++i) {
                lblPrompt(i).setVisible(false);
                txtPrompt(i).setVisible(false);
            }
        }
    } else {
        Prmfra.setCaption(SingleAmpersandShown(caption));
        lblNoMsg.setVisible(true);
    }
    // Set only after the texts are in, for hidden boxes as well.
    for (int i = 0; i < kPromptLines; ++i) txtPrompt(i).setMaxBytes(PromptWidth);
}

void ucStartup::txtPrompt_Change(int Index) {
    forms::TextBox& box = txtPrompt(Index);
    // What the page itself shows in the boxes is no edit, whatever had the focus last.
    if (FocusName != box.Name() || fillingPrompts_) return;
    box.setMaxBytes(PromptWidth);
    // The byte limit alone does not settle how wide a text is, so its width in cells is checked as
    // well. Each round drops one character, and setText runs this handler again until the text
    // fits.
    if (forms::cells::width(box.Text()) > PromptWidth) {
        box.setText(DropLastChar(box.Text())); // its own Change stores the shorter text
        return;
    }
    // The line of the node shown now; nothing beyond the lines it offers.
    const forms::Node* node = tvPrompt.SelectedItem();
    const NodeRow* row = node ? RowOf(node->Key()) : nullptr;
    // Stops a change in a box past the shown lines from reaching a field, which FieldOf would not
    // refuse by itself.
    if (!row || Index >= shownLines()) return;
    DesignerState& s = State();
    const Field field = FieldOf(*row, Index, s.SX.Prompts, s.SX.Startup.ExtendedSettingLines);
    if (!field.bytes) return;
    // A copy, because fit overwrites the field in place and the comparison needs the old bytes.
    const std::string before(field.bytes, field.length);
    // Pads with blanks to PromptWidth and with NULs to the end of the field: "Mine" at width 16 in
    // a 21-byte field is 4 characters, 12 blanks and 5 NULs. A blank typed at the end therefore
    // gives the same bytes and leaves the project unmodified.
    fixstr::fit(field.bytes, field.length, cp::fromUtf8(box.Text()), PromptWidth);
    if (std::memcmp(before.data(), field.bytes, field.length) != 0) {
        s.PjtModified = 1;
        s.PromptsEdited = true;
    }
}

void ucStartup::txtPrompt_GotFocus(int Index) {
    forms::TextBox& box = txtPrompt(Index);
    SelectAll(box);
    // Must be exactly the box's own name, since txtPrompt_Change compares the two.
    FocusName = box.Name();
    // The tab order is built as the focus moves: the next visible line follows this one, and after
    // the last visible line comes cmdReset. The exists test covers the last box of the array.
    if (txtPrompt.exists(Index + 1) && txtPrompt(Index + 1).Visible()) {
        txtPrompt(Index + 1).setTabIndex(box.TabIndex() + 1);
    } else {
        cmdReset.setTabIndex(box.TabIndex() + 1);
        cmdReset.setTabStop(true);
    }
}

// ---- start-up options ---------------------------------------------------------------------------

void ucStartup::cmbStart_Click() {
    // An index of -1 means no selection and must not end up in the byte.
    if (cmbStart.ListIndex() >= 0) StoreByte(State().SX.Startup.Start_From, cmbStart.ListIndex());
}

void ucStartup::cmbDelimiter_Click() {
    // The list index is itself the number of delimiters: 0, 1 or 2.
    const int count = cmbDelimiter.ListIndex();
    if (count < 0) return;
    std::uint8_t* codes = State().SX.Startup.Delimiter_ASCII;
    const std::uint8_t before[2] = {codes[0], codes[1]};
    for (int i = 0; i < 2; ++i) {
        const bool on = i < count;
        // With a count of 1, delimiter 0 keeps the code in its arrows while delimiter 1 is set to
        // 0 and disabled. The stored code of a dropped delimiter is cleared too, so raising the
        // count again starts it at 0.
        if (!on) ShowDelimiter(i, 0);
        txtValue(i).setEnabled(on);
        udDelimiter(i).setEnabled(on);
        txtChar(i).setEnabled(on);
        codes[i] = static_cast<std::uint8_t>(on ? udDelimiter(i).Value() : 0);
    }
    // Compared with the old codes, so that choosing the same count again, or showing a project,
    // does not count as a change.
    if (codes[0] != before[0] || codes[1] != before[1]) State().PjtModified = 1;
}

void ucStartup::cmbLangOpt_Click() {
    const int index = cmbLangOpt.ListIndex();
    if (settingLangOpt_ || index < 0) return;
    // Reverses the mapping in BindValue: entry 1 gives 16, entry 17 gives 32.
    StoreByte(State().SX.Startup.TerminalLanguageOption, index == 0 ? 0 : index + 15);
}

void ucStartup::txtValue_Change(int Index) {
    forms::TextBox& box = txtValue(Index);
    // An empty box reads as 0 and is filled with "0" below, so the box does not stay blank.
    const double value = forms::Val(box.Text());
    if (value > 255) {
        udDelimiter(Index).setValue(255);
        // Typing "256" turns into "255". Setting the text runs this handler again, and that inner
        // call stores the code; the outer one then finds it already stored and returns.
        box.setText("255");
        txtChar(Index).setText(CharOf(255));
        SelectAll(box);
    } else if (value <= 0) {
        box.setText("0");
        SelectAll(box);
    }
    // Read again from the box, since the branches above may have replaced the text; the clamp
    // keeps the value within one byte.
    const int code = static_cast<int>(std::clamp(forms::Val(box.Text()), 0.0, 255.0));
    std::uint8_t& stored = State().SX.Startup.Delimiter_ASCII[Index];
    if (FocusName != "txtValue" || code == stored) return;
    // The arrows' own Change returns at once because FocusName is "txtValue", so the code is
    // stored once, at the end.
    udDelimiter(Index).setValue(code);
    txtChar(Index).setText(CharOf(code));
    StoreByte(stored, code);
}

void ucStartup::udDelimiter_Change(int Index) {
    const int code = udDelimiter(Index).Value();
    std::uint8_t& stored = State().SX.Startup.Delimiter_ASCII[Index];
    // The counterpart of the test in txtValue_Change: only arrows the user pressed may write, and
    // an unchanged code does no work.
    if (FocusName != "udDelimiter" || code == stored) return;
    txtValue(Index).setText(std::to_string(code));
    txtChar(Index).setText(CharOf(code));
    StoreByte(stored, code);
}

void ucStartup::txtChar_Change(int Index) {
    if (FocusName != "txtChar") return;
    forms::TextBox& box = txtChar(Index);
    std::uint8_t& stored = State().SX.Startup.Delimiter_ASCII[Index];
    // An emptied box stands for code 0, the same code CharOf shows as an empty text.
    int code = 0;
    if (!box.Text().empty()) {
        code = CodeOf(box.Text());
        if (code < 0) {
            // No one-byte character of the code page: the stored one comes back.
            box.setText(CharOf(stored));
            // Selected again so that the next key replaces the restored character.
            SelectAll(box);
            return;
        }
    }
    txtValue(Index).setText(std::to_string(code));
    udDelimiter(Index).setValue(code);
    StoreByte(stored, code);
    // With the character selected, typing another one replaces it instead of adding a second that
    // CodeOf would ignore.
    SelectAll(box);
}

// ---- large font, import, reset ------------------------------------------------------------------

void ucStartup::RefitPrompts() { designer::RefitPrompts(State(), PromptWidth); }

void ucStartup::chkfont_Click() {
    // BindValue, the import and the reset also set this box; the focus name keeps a Click from
    // those calls from acting as the user's choice.
    if (FocusName != "chkfont") return;
    std::uint8_t& stored = State().SX.Startup.LargeFontPrompts;
    const int value = chkfont.Value() == 1 ? 1 : 0;
    // A byte above 1 from a file is shown checked and kept while the box stays checked.
    if ((stored != 0 ? 1 : 0) == value) return;
    stored = static_cast<std::uint8_t>(value);
    State().PjtModified = 1;
    // The order matters: Init_tvPrompt sets PromptWidth for the new font, RefitPrompts fits the
    // project's prompts to it, and only then are the boxes filled.
    Init_tvPrompt();
    RefitPrompts();
    ShowSelectedNode();
}

void ucStartup::cmdImp_Click() {
    if (FocusName != "cmdImp") return;
    cdImport.FileName.clear();
    cdImport.Filter = LangText("Quornwork", "CommonDialog Program", "Loomcraft Program") + " (*.crv)|*.crv";
    cdImport.Flags |= forms::CommonDialog::FileMustExist;
    const bool chosen = cdImport.ShowOpen();
    // Taken off whether or not a file was chosen, so the flag holds for this one dialog call. The
    // cast makes the complement a long, like the flags.
    cdImport.Flags &= ~long(forms::CommonDialog::FileMustExist);
    if (!chosen) return;

    DesignerState& s = State();
    const std::string file = cdImport.FileName;
    const PromptsImport result = ImportPrompts(s, cp::pathFromText(file), PromptWidth);
    if (!result.ok) {
        // The file name is added only when the error does not hold it yet, so that it is not shown
        // twice.
        const std::string reason = result.error.find(file) == std::string::npos
                                       ? "Cannot import the prompts of \"" + file + "\": " + result.error
                                       : result.error;
        // The reason names the file as typed: it is text already.
        forms::MsgBox(reason, forms::mb::OKOnly | forms::mb::Exclamation);
        return;
    }
    if (result.changed) s.PjtModified = 1;
    // The box follows the project's flag after an import. FocusName is "cmdImp" here, so
    // chkfont_Click leaves the project alone.
    chkfont.setValue(s.SX.Startup.LargeFontPrompts != 0 ? 1 : 0);
    Init_tvPrompt();
    ShowSelectedNode();
}

void ucStartup::cmdReset_Click() {
    if (FocusName != "cmdReset") return;
    DesignerState& s = State();
    // A reset that alters nothing leaves the modified mark as it was. The box, the defaults and
    // the shown node are then renewed in the same order as after an import.
    if (ResetAllPrompts(s)) s.PjtModified = 1;
    chkfont.setValue(s.SX.Startup.LargeFontPrompts != 0 ? 1 : 0);
    Init_tvPrompt();
    ShowSelectedNode();
}

// Ties the page id to this class, which is how the main window comes to hold a ucStartup without
// naming it here.
CORVANE_REGISTER_PAGE(PageId::ucStartup, ucStartup)

} // namespace designer
