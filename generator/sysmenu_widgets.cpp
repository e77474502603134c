// System screen widgets: packages/SysMnuWidget.tpk, one block of widget rows per system screen.
// Each block is data: its banner, its style and line end, and rows of (name, call, arguments).
#include <algorithm>
#include <string>
#include <vector>

#include "generator/project.h"
#include "generator/text.h"
#include "generator/writers.h"

namespace generator {
namespace {

// Builds the widget declarations of the system screens as Block values, turns them into text and
// writes that text to the given path. write_sys_menu_widgets calls one builder per screen in
// output order; the builders assemble rows through the row makers, and the two render functions
// produce the lines. Prompts, names and settings come from the shared project behind kit(). The
// table list lives there too: build_table_list fills it and the list screens read it, so a builder
// that fills it has to run before one that just reads it. Spacing and line ends vary by block, and
// rows can override them.
enum class Style { Compact, Spaced };
constexpr const char* LF = "\n";
constexpr const char* CRLF = "\r\n";
constexpr const char* kFont = "couriernew8b.tfn";
constexpr const char* kBigFont = "couriernew11b.tfn";

// One argument: written bare (numbers, screen and widget names), as a string literal, or as
// the escaped text of a PromptsMessages entry in double quotes.
struct Arg {
    // Bare and Text both use text, Prompt uses row and column. Text gets quotes around it but no
    // escaping.
    enum Kind { Bare, Text, Prompt } kind;
    std::string text;
    int row = 0, column = 0;
};
// Numbers become Bare arguments, so they appear without quotes. The parameter is 64 bits wide and
// takes any int without narrowing.
Arg N(int64_t v) { return {Arg::Bare, int_to_text(v)}; }
Arg B(std::string name) { return {Arg::Bare, std::move(name)}; }
// The literal is quoted as it stands, so text that comes from the project has to pass through
// escape_text before it gets here.
Arg S(std::string literal) { return {Arg::Text, std::move(literal)}; }
// Keeps just the two indexes. The prompt itself is read from the project when the block is
// rendered, not when the row is made.
Arg P(int row, int column) { return {Arg::Prompt, {}, row, column}; }

// One output line. With an empty name the line starts at "Widget." and has no "WIDGET name ="
// part, so nothing later in the text can refer to that widget.
struct Row {
    std::string name;   // "" for an unnamed widget
    std::string call;
    std::vector<Arg> args;
    // Where a row differs from its block.
    const Style* style = nullptr;
    // Null means the block's own value applies, and the same goes for style. The two are
    // independent, so a row can change its line end and keep the block's spacing.
    const char* eol = nullptr;
};

// The rows are written in vector order, so a widget that others name as parent belongs ahead of
// them.
struct Block {
    std::string banner;   // "" for none
    Style style;
    // Also ends the banner and the empty line after the block, even where rows override their own
    // line end.
    const char* eol;
    bool emptyLineAfter = true;
    std::vector<Row> rows;
};

// Row::style is a pointer that is followed after the builder has returned, so it must point at
// objects that outlive the builder. These two constants exist for that; the address of a local
// Style would dangle.
const Style kCompact = Style::Compact;
const Style kSpaced = Style::Spaced;

// A prompt is looked up and escaped here, and its row and column are used as indexes without a
// range check, so P() must be given a pair that exists in PromptsMessages.
std::string render(const Arg& a) {
    switch (a.kind) {
    case Arg::Bare: return a.text;
    case Arg::Text: return "\"" + a.text + "\"";
    case Arg::Prompt: return "\"" + escape_text(kit_text(kit().Startup.PromptsMessages[a.row][a.column])) + "\"";
    }
    // Reached only if kind holds something other than the three enumerators; the switch returns
    // for each of those.
    return {};
}

// A compact row reads WIDGET
// pMenuUtilities=Widget.CreateMenu(pMainUtilities,"couriernew8b.tfn",0,0,1); while the spaced form
// has blanks around the equals sign and after the commas.
std::string render(const Block& b) {
    std::string out;
    if (!b.banner.empty()) out += b.banner + b.eol;
    for (const Row& r : b.rows) {
        // The row's style is resolved once, so the equals sign and the commas of a line agree.
        const Style style = r.style ? *r.style : b.style;
        const bool spaced = style == Style::Spaced;
        if (!r.name.empty()) out += "WIDGET " + r.name + (spaced ? " = " : "=");
        out += "Widget." + r.call + "(";
        // The separator goes in front of every argument but the first, so an empty argument list
        // gives "()" and there is no trailing comma.
        for (std::size_t i = 0; i < r.args.size(); ++i) out += (i ? (spaced ? ", " : ",") : "") + render(r.args[i]);
        out += ");";
        out += r.eol ? r.eol : b.eol;
    }
    if (b.emptyLineAfter) out += b.eol;
    return out;
}

// Row makers, one per call, with the arguments in the call's order.
Row mainScreen(const std::string& screen, int x, int y, int w, const std::string& content, int visible) {
    // substr(1) drops the leading p: "pWelcome" gives "pMainWelcome", and "pMain" gives
    // "pMainMain". The other builders derive the same name for their parents, so the rule must
    // stay the same everywhere. An empty screen name would throw. The content size is a string
    // because some screens pass an expression such as 98*2, which is written out unevaluated.
    return {"pMain" + screen.substr(1), "CreateMainScreen", {B(screen), N(x), N(y), N(w), B(content), N(visible)}};
}
Row overlay(const std::string& name, const std::string& screen, int x, int y, int w, int h) {
    return {name, "CreateOverlay", {B(screen), N(x), N(y), N(w), N(h)}};
}
Row overlayByRef(const std::string& name, const std::string& screen) {
    // Refers to the overlay named pOLBtmMain, which the main menu block declares. That block is
    // written before the screens that use this row.
    return {name, "CreateOverlayByRef", {B(screen), B("pOLBtmMain")}};
}
// Labels are unnamed, so their text is fixed once written; text that has to be addressed by name
// uses varLabel.
Row label(const std::string& parent, int x, int y, int w, int h, Arg text, const char* font = kFont) {
    return {"", "CreateLabel", {B(parent), N(x), N(y), N(w), N(h), std::move(text), S(font), N(0)}};
}
// The text goes through S, so it is quoted but not escaped; the callers here pass nothing or
// blanks.
Row varLabel(const std::string& name, const std::string& parent, int x, int y, int w, int h, std::string text = "",
             const char* font = kFont) {
    return {name, "CreateVarLabel", {B(parent), N(x), N(y), N(w), N(h), S(std::move(text)), S(font), N(0)}};
}
// The argument order is that of the call: after maxLen come two empty strings and the font, then
// mode and a fixed 7.
Row input(const std::string& name, const std::string& parent, int x, int y, int w, int h, int flags, int lines,
          int columns, int minLen, int maxLen, int mode) {
    return {name, "CreateInput", {B(parent), N(x), N(y), N(w), N(h), N(flags), N(lines), N(columns), N(minLen),
                                  N(maxLen), S(""), S(""), S(kFont), N(mode), N(7)}};
}
// The call takes the font before x and y, whereas this function takes it after them.
Row menu(const std::string& name, const std::string& parent, int x, int y, const char* font = kFont, int last = 1) {
    return {name, "CreateMenu", {B(parent), S(font), N(x), N(y), N(last)}};
}
// The menu must be the name of a menu row written earlier. Key is mostly 48 + k, the ASCII code of
// digit k for items 1 to 9, so item 1 gets 49. Target is either the number 0 or a quoted screen
// name without its leading p, such as "Utilities" for pUtilities.
Row item(const std::string& name, const std::string& menu, int x, int y, int w, int h, Arg text, int key,
         Arg target = N(0)) {
    return {name, "AddMenuItem", {B(menu), N(x), N(y), N(w), N(h), std::move(text), N(key), std::move(target)}};
}
// The picture is an Arg because one caller passes a bare name and another a number.
Row bitmap(const std::string& name, const std::string& parent, int x, int y, int w, int h, Arg picture) {
    return {name, "CreateBitmap", {B(parent), N(x), N(y), N(w), N(h), std::move(picture), S("bitmap.tfn"), N(0)}};
}

// The cast to unsigned makes the shift fill with zeros even if the stored value is negative. Bit
// must lie in 0 to 31. With Selection 5, bits 0 and 2 are selected and bit 1 is not.
bool selected(int bit) { return (static_cast<uint32_t>(kit().Setting.Selection) >> bit) & 1; }

// A protected item opens nothing by itself: the events ask for the password first.
Arg target(const char* screen, int bit) {
    // The test bit >= 0 has to come first, because a shift by -1 is undefined. A selected bit 3,
    // for example, turns the LCDBacklight target into 0; unselected, the item gets the quoted
    // name.
    if (!screen || (bit >= 0 && selected(bit))) return N(0);
    return S(screen);
}

// ---- Table list ----

void build_table_list() {
    // Each entry is a code: 1 to 10 for a form's table, 11 to 13 for a lookup. With separate
    // tables, output from forms 0 and 2 and fields in lookup 1, the list is 1, 3, 12. With one
    // shared table the same project gives 1, 12.
    KitProject& k = kit();
    // Starting from zero makes repeated calls harmless: a second call replaces the list instead of
    // extending it.
    k.TableItemCount = 0;
    // The count is raised before the store, so entries occupy 1 to TableItemCount and index 0 is
    // not written. Readers must count from 1 as well.
    auto add = [&](int16_t value) { k.TableOfItem[++k.TableItemCount] = value; };
    for (int f = 0; f < kForms; ++f) {
        if (!has_output_table(k, f)) continue;
        // All forms share one table here, so the first form with output adds a single 1, whatever
        // its own index, and the search ends.
        if (k.Setting.W_Save_into_Different_Table == 0) {
            add(1);
            break;
        }
        add(static_cast<int16_t>(f + 1));
    }
    // Lookups follow the forms whichever way the forms are stored, and an empty lookup is left
    // out. The offset 11 must match the ranges in item_text.
    for (int l = 0; l < kLookups; ++l)
        if (k.Lookups[l].Number_of_Fields > 0) add(static_cast<int16_t>(l + 11));
}

// k is a position in the table list, counted from 1, not a form or lookup number.
std::string item_text(int k) {
    const KitProject& kp = kit();
    const int value = kp.TableOfItem[k];
    // Must come before the form test: with one shared table the code 1 stands for the common
    // table, and the next line would label it with the name of the first form.
    if (k == 1 && value == 1 && kp.Setting.W_Save_into_Different_Table == 0) return "Data Table";
    // Codes are one above the array index, so 3 reads Forms[2]; likewise 12 below reads
    // Lookups[1].
    if (value >= 1 && value <= 10) return escape_text(kit_text(kp.Forms[value - 1].FormName)) + " Data";
    if (value >= 11 && value <= 13) return escape_text(kit_text(kp.Lookups[value - 11].TableName));
    return {};
}

// The menu of a list screen, or the two labels of an empty one.
void list_rows(std::vector<Row>& rows, const std::string& screen, int emptyY, const Style* emptyStyle = nullptr,
               const char* emptyEol = nullptr) {
    // The names follow the pattern of mainScreen, so the screen's own row must already be in the
    // block.
    const std::string X = screen.substr(1), main = "pMain" + X, menuName = "pMenu" + X;
    const int count = kit().TableItemCount;
    // Relies on the count left by the latest build_table_list call; this function does not refresh
    // it.
    if (count == 0) {
        // The second label sits 28 below the first: with emptyY 21 they land at 21 and 49, with 14
        // at 14 and 42.
        for (auto [y, text] : {std::pair{emptyY, "No table in KT7400!"}, std::pair{emptyY + 28, "[ Esc ] to return"}}) {
            Row r = label(main, 17, y, 160, 14, S(text));
            r.style = emptyStyle;
            r.eol = emptyEol;
            rows.push_back(r);
        }
        // An empty list therefore has no menu, and a caller must not add items to it; deleteTable
        // checks the count for that reason.
        return;
    }
    rows.push_back(menu(menuName, main, 0, 0));
    // Position k gives both place and key: item 3 is at y 28 with key 51. The names end in k, so
    // they follow the list order and not the table codes.
    for (int k = 1; k <= count; ++k)
        rows.push_back(item("pItem" + X + int_to_text(k), menuName, 0, 14 * (k - 1), 160, 14, S(item_text(k)), 48 + k));
}

// ---- Blocks ----

Block welcome() {
    Block b{"/*****Welcome*****/", Style::Compact, CRLF, true, {}};
    b.rows.push_back(mainScreen("pWelcome", 0, 0, 160, "120", 120));
    for (int i = 0; i < 4; ++i) b.rows.push_back(label("pMainWelcome", 13, 30 + 14 * i, 133, 14, P(0, i)));
    return b;
}

Block mainMenu() {
    // Declares pOLBtmMain, which overlayByRef names on later screens, so renaming it or moving
    // this block further down affects them too. Only the third item has a target; the other two
    // are written with 0.
    return {"/*****Main*****/", Style::Spaced, LF, true,
            {mainScreen("pMain", 0, 0, 160, "106", 106),
             overlay("pOLBtmMain", "pMain", 0, 106, 160, 14),
             menu("pMenuMain", "pMainMain", 13, 30, kBigFont),
             item("pItemMain1", "pMenuMain", 13, 30, 147, 17, P(2, 0), 49),
             item("pItemMain2", "pMenuMain", 13, 49, 147, 17, P(2, 1), 50),
             item("pItemMain3", "pMenuMain", 13, 68, 147, 17, P(2, 2), 51, S("Utilities")),
             varLabel("pOLBtmMainDate", "pOLBtmMain", 15, 0, 99, 14, "", "arial8.tfn"),
             bitmap("pOLBtmMainBttry", "pOLBtmMain", 126, 2, 24, 12, B("bitmap_battery_full"))}};
}

// Upload (builds the list) and download-lookup (reads it) screens share one layout.
Block tableList(const char* banner, const std::string& screen, const char* title, bool build) {
    const std::string X = screen.substr(1);
    Block b{banner, Style::Spaced, LF, true,
            {mainScreen(screen, 0, 14, 160, "98*2", 98),
             overlay("pOLTop" + X, screen, 0, 0, 160, 14),
             overlay("pOLBtm" + X, screen, 0, 112, 160, 8),
             label("pOLTop" + X, 0, 0, 160, 14, S(title))}};
    // Has to run before list_rows. The upload screen passes true and comes first in the file; the
    // download screen passes false and shows the list that call left behind.
    if (build) build_table_list();
    list_rows(b.rows, screen, 21);
    return b;
}

Block notice(const char* banner, const std::string& screen, std::vector<std::pair<std::pair<int, int>, const char*>> lines) {
    Block b{banner, Style::Spaced, LF, true, {mainScreen(screen, 0, 0, 160, "120", 120)}};
    // Each line comes as ((x, y), text), and the label is 160 wide whatever its x.
    for (const auto& [at, text] : lines) b.rows.push_back(label("pMain" + screen.substr(1), at.first, at.second, 160, 14, S(text)));
    return b;
}

Block kbwConfirm() {
    return {"/***** KBWConfirm *****/", Style::Spaced, LF, true,
            {mainScreen("pKBWConfirm", 0, 0, 160, "106", 106),
             overlayByRef("pOLBtmKBWConfirm", "pKBWConfirm"),
             label("pMainKBWConfirm", 15, 21, 160, 14, S("Uploading finished,")),
             label("pMainKBWConfirm", 15, 35, 160, 14, S("delete data now?")),
             menu("pMenuKBWConfirm", "pMainKBWConfirm", 35, 55, kFont, 0),
             item("pItemKBWConfirm1", "pMenuKBWConfirm", 35, 55, 132, 14, S("1.  Yes      "), 49),
             item("pItemKBWConfirm2", "pMenuKBWConfirm", 35, 69, 132, 14, S("2.  No       "), 50)}};
}

// One entry per menu item, at index item number minus 1. The bit is a position in
// Setting.Selection: the utilities use 0 to 2 and the system settings 3 to 9.
struct ProtectedItem {
    const char* screen;   // nullptr: target 0
    int bit;              // -1: never protected
};

Block utilities() {
    Block b{"/*****Utilities*****/", Style::Spaced, LF, true,
            {mainScreen("pUtilities", 0, 0, 160, "112*2", 112), overlay("pOLBtmUtilities", "pUtilities", 0, 112, 160, 8)}};
    Row m = menu("pMenuUtilities", "pMainUtilities", 0, 0);
    m.style = &kCompact;
    b.rows.push_back(m);
    // Kept in step with the prompts in row 5: item k takes entry k - 1 here and column k - 1
    // there, so inserting an item means shifting both.
    static constexpr ProtectedItem kItems[] = {{"SystemSettings", 0}, {"BrowseData", -1}, {"DeleteTable", 1},
                                               {"SetDateTime", 2},    {"MemoryBattery", -1}, {"ReadingTest", -1},
                                               {nullptr, -1},         {"AppInfo", -1},     {nullptr, -1}};
    for (int k = 1; k <= 9; ++k) {
        Row r = item("pItemUtilities" + int_to_text(k), "pMenuUtilities", 0, 14 * (k - 1), 160, 14, P(5, k - 1), 48 + k,
                     target(kItems[k - 1].screen, kItems[k - 1].bit));
        // Formatting changes partway down the menu: items 1 to 7 are compact and 8 and 9 spaced,
        // while CRLF ends items 1 to 4 and LF the rest.
        r.style = k <= 7 ? &kCompact : &kSpaced;
        r.eol = k <= 4 ? CRLF : LF;
        b.rows.push_back(r);
    }
    return b;
}

Block systemSettings() {
    Block b{"/*****System settings*****/", Style::Compact, LF, true,
            {mainScreen("pSystemSettings", 0, 14, 160, "98*2", 98),
             overlay("pOLTopSystemSettings", "pSystemSettings", 0, 0, 160, 14),
             overlay("pOLBtmSystemSettings", "pSystemSettings", 0, 112, 160, 8),
             label("pOLTopSystemSettings", 0, 0, 160, 14, P(3, 0)),
             menu("pMenuSystemSettings", "pMainSystemSettings", 0, 0)}};
    // Item k takes entry k - 1 here but prompt column k, because column 0 of that prompt row is
    // the heading.
    static constexpr ProtectedItem kItems[] = {
        {"TransmissionSpeed", -1}, {"LCDBacklight", 3}, {"IrDASwitch", 4},   {"KeypadTone", 5},
        {"AutoPowerOff", -1},      {"UploadData", 6},   {"DownloadData", 7}, {"RecordDeletion", 8},
        {"RecordPrompt", 9},       {"ViewSettings", -1}, {"Version", -1}};
    for (int k = 1; k <= 11; ++k) {
        Row r = item("pItemSystemSettings" + int_to_text(k), "pMenuSystemSettings", 0, 14 * (k - 1), 160, 14, P(3, k),
                     48 + k, target(kItems[k - 1].screen, kItems[k - 1].bit));
        // The whole range test is the condition, since && binds tighter than ?:. Items 2 to 6 are
        // compact and the others spaced; CRLF ends just items 2 and 3.
        r.style = k >= 2 && k <= 6 ? &kCompact : &kSpaced;
        r.eol = k == 2 || k == 3 ? CRLF : LF;
        b.rows.push_back(r);
    }
    return b;
}

Block dataTable() {
    // The five widgets of the top line adjoin: x 14 + 14 = 28, 28 + 45 = 73, 73 + 14 = 87 and 87 +
    // 45 = 132. Changing one width means moving those to its right. No empty line follows, so the
    // next banner comes straight after the last row.
    return {"/*****Data table*****/", Style::Spaced, LF, false,
            {mainScreen("pDataTable", 0, 14, 160, "92", 92),
             overlay("pOLTopDataTable", "pDataTable", 0, 0, 160, 14),
             overlay("pOLBtmDataTable", "pDataTable", 0, 106, 160, 14),
             label("pOLTopDataTable", 14, 0, 14, 14, S("[")),
             varLabel("pVarLbl1DataTable", "pOLTopDataTable", 28, 0, 45, 14),
             label("pOLTopDataTable", 73, 0, 14, 14, S("/")),
             varLabel("pVarLbl2DataTable", "pOLTopDataTable", 87, 0, 45, 14),
             label("pOLTopDataTable", 132, 0, 14, 14, S("]")),
             input("pInput3DataTable", "pMainDataTable", 0, 0, 160, 90, 289, 6, 22, 0, 200, 0),
             varLabel("pVarLbl3DataTable", "pOLBtmDataTable", 0, 0, 160, 14)}};
}

Block lookupTable(int l) {
    // l counts from 0 while widget names count from 1, so l = 0 produces pLookupTable1. The caller
    // skips lookups without fields.
    const KitLookup& table = kit().Lookups[l];
    const std::string t = int_to_text(l + 1), screen = "pLookupTable" + t, main = "pMainLookupTable" + t,
                      top = "pOLTopLookupTable" + t;
    Block b{"/*****Lookup table " + t + "*****/", Style::Compact, CRLF, true,
            {mainScreen(screen, 0, 14, 160, "92*2", 92),
             overlay(top, screen, 0, 0, 160, 14),
             overlay("pOLBtmLookupTable" + t, screen, 0, 106, 160, 14),
             label(top, 14, 0, 14, 14, S("[")),
             varLabel("pVarLblLLookupTable" + t, top, 28, 0, 45, 14),
             label(top, 73, 0, 14, 14, S("/")),
             varLabel("pVarLblRLookupTable" + t, top, 87, 0, 45, 14),
             label(top, 132, 0, 14, 14, S("]"))}};
    // Caps the rows at kLookupFields even if the stored count is larger.
    const int fields = std::min<int>(table.Number_of_Fields, kLookupFields);
    for (int j = 1; j <= fields; ++j) {
        // Label and input share a line: the label is 56 wide, the input starts at x 56, and 56 +
        // 104 fills the width of 160. Lines are 15 apart, so field 3 is at y 30.
        b.rows.push_back(label(main, 0, 15 * (j - 1), 56, 14, S(escape_text(kit_text(table.Fields[j - 1].FieldName)) + ":")));
        Row in = input("pInput" + int_to_text(j) + "LookupTable" + t, main, 56, 15 * (j - 1), 104, 13, 289, 1, 14, 0, 50, 0);
        // Input rows end in LF although the labels around them use the block's CRLF.
        in.eol = LF;
        b.rows.push_back(in);
    }
    b.rows.push_back(varLabel("pVarLblBLookupTable" + t, "pOLBtmLookupTable" + t, 0, 0, 160, 14));
    return b;
}

Block browseData() {
    Block b{"/*****Browse data*****/", Style::Compact, CRLF, true, {mainScreen("pBrowseData", 0, 0, 160, "240", 120)}};
    // Refills the list from the project before it is shown; deleteTable, written next, reads this
    // result.
    build_table_list();
    // The two labels for an empty list are spaced and end in LF, unlike the compact CRLF block.
    // The overrides do not touch the menu and items of a filled list.
    list_rows(b.rows, "pBrowseData", 21, &kSpaced, LF);
    return b;
}

Block deleteTable() {
    Block b{"/*****Delete table*****/", Style::Compact, CRLF, true, {mainScreen("pDeleteTable", 0, 0, 160, "240", 120)}};
    list_rows(b.rows, "pDeleteTable", 14);
    const int count = kit().TableItemCount;
    // With a single table an "All Tables" entry would add no choice, and with none there is no
    // menu to hold it. It continues the numbering: for 3 tables it is item 4 at y 42 with key 52,
    // the same 48 + k as the items above it.
    if (count > 1)
        b.rows.push_back(item("pItemDeleteTable" + int_to_text(count + 1), "pMenuDeleteTable", 0, 14 * count, 160, 14,
                              S("All Tables"), 49 + count));
    return b;
}

Block setDateTime() {
    Block b{"/*****Set Date & Time*****/", Style::Spaced, LF, true, {mainScreen("pSetDateTime", 0, 0, 160, "120", 120)}};
    struct Field {
        int y;
        const char* text;
        int columns, minLen, maxLen;
    };
    // The year takes exactly four characters, the other fields one or two. The rows are 15 apart,
    // the height of their labels.
    static constexpr Field kFields[] = {{0, "Year  :", 4, 4, 4}, {15, "Month :", 2, 1, 2}, {30, "Day   :", 2, 1, 2},
                                        {45, "Hour  :", 2, 1, 2}, {60, "Minute:", 2, 1, 2}};
    for (int i = 0; i < 5; ++i) {
        const Field& f = kFields[i];
        b.rows.push_back(label("pMainSetDateTime", 0, f.y, 60, 15, S(f.text)));
        b.rows.push_back(input("pInput" + int_to_text(i + 1) + "SetDateTime", "pMainSetDateTime", 60, f.y, 100, 13, 1, 1,
                               f.columns, f.minLen, f.maxLen, 1));
    }
    b.rows.push_back(label("pMainSetDateTime", 0, 106, 160, 14, S("ESC: Cancel  Enter: OK")));
    return b;
}

// The choice screens: headings, a menu of items of 160 x 14 one below the other, two hints.
Block choice(const char* banner, const std::string& screen, Style style, const char* eol, std::vector<std::pair<int, Arg>> headings,
             int menuY, std::vector<Arg> items, bool keys = true, const Style* itemStyle = nullptr) {
    // Items start at menuY and the hints stay at y 84 and 98, so menuY + 14 * items must not
    // exceed 84. Four items from 28 reach exactly 84.
    const std::string X = screen.substr(1), main = "pMain" + X, menuName = "pMenu" + X;
    Block b{banner, style, eol, true, {mainScreen(screen, 0, 0, 160, "120", 120)}};
    for (auto& [y, text] : headings) b.rows.push_back(label(main, 0, y, 160, 14, text));
    b.rows.push_back(menu(menuName, main, 0, menuY));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        // Without keys the item gets 0 in place of a digit's code, as on the transmission speed
        // screen.
        Row r = item("pItem" + X + int_to_text(k), menuName, 0, menuY + 14 * (k - 1), 160, 14, items[i], keys ? 48 + k : 0);
        // Null keeps the block's style, so the override reaches the items alone and not the menu
        // row, headings or hints.
        r.style = itemStyle;
        b.rows.push_back(r);
    }
    b.rows.push_back(label(main, 0, 84, 160, 14, S("[ Enter ] to select")));
    b.rows.push_back(label(main, 0, 98, 160, 14, S("[ Esc ] to cancel")));
    return b;
}

Block autoPowerOff() {
    // The input takes one to three characters, in a field three columns wide.
    return {"/*****Auto Power Off*****/", Style::Spaced, LF, true,
            {mainScreen("pAutoPowerOff", 0, 0, 160, "106", 106),
             overlayByRef("pOLBtmAutoPowerOff", "pAutoPowerOff"),
             label("pMainAutoPowerOff", 10, 30, 150, 16, S("Auto Power Off Time:")),
             input("pInputAutoPowerOff", "pMainAutoPowerOff", 14, 50, 50, 16, 1, 1, 3, 1, 3, 1),
             label("pMainAutoPowerOff", 74, 50, 80, 16, S("Minute(s)")),
             label("pMainAutoPowerOff", 14, 72, 136, 16, S("(0:   Disable)"))}};
}

Block viewSettings() {
    Block b{"", Style::Compact, LF, true,
            {mainScreen("pViewSettings", 0, 0, 160, "106", 106), overlayByRef("pOLBtmViewSettings", "pViewSettings"),
             label("pMainViewSettings", 0, 0, 160, 14, P(6, 0))}};
    for (int i = 1; i <= 6; ++i) {
        b.rows.push_back(label("pMainViewSettings", 0, 14 * i, 160, 14, P(6, i)));
        // The fourth value starts 7 further right and is 7 narrower, so it still ends at x 160:
        // 107 + 53 equals 100 + 60.
        const bool fourth = i == 4;
        b.rows.push_back(varLabel("pVarLabel" + int_to_text(i) + "ViewSettings", "pMainViewSettings", fourth ? 107 : 100,
                                  14 * i, fourth ? 53 : 60, 14));
    }
    return b;
}

Block version() {
    Block b{"", Style::Spaced, LF, true,
            {mainScreen("pVersion", 0, 0, 160, "106", 106), overlayByRef("pOLBtmVersion", "pVersion"),
             bitmap("pVersionBmp", "pMainVersion", 0, 5, 103, 90, N(51))}};
    // Listed one by one because the gaps differ: 15, 15, 16 and 16.
    const int ys[] = {11, 26, 41, 57, 73};
    for (int i = 0; i < 5; ++i)
        b.rows.push_back(varLabel("pVarLbl" + int_to_text(i + 1) + "Version", "pMainVersion", 110, ys[i], 45, 14));
    return b;
}

Block appInfo() {
    const KitStartup& s = kit().Startup;
    // Joined from three numbers, for instance 1, 2 and 3 give "1.2.3", so it needs no escaping;
    // the version text further down comes from the project as a string and does.
    const std::string v = int_to_text(s.Major) + "." + int_to_text(s.Minor) + "." + int_to_text(s.Revision);
    return {"", Style::Spaced, LF, true,
            {mainScreen("pAppInfo", 0, 0, 160, "106", 106),
             overlayByRef("pOLBtmAppInfo", "pAppInfo"),
             label("pMainAppInfo", 2, 21, 158, 14, S("PROGRAM VERSION:")),
             label("pMainAppInfo", 9, 35, 130, 14, S(v)),
             label("pMainAppInfo", 2, 53, 158, 14, S("MADE BY:")),
             label("pMainAppInfo", 9, 67, 151, 14, S("Quornwork Builder Kit")),
             label("pMainAppInfo", 9, 81, 130, 14, S(escape_text(kit_text(kit().QuornworkVer))))}};
}

Block memoryBattery() {
    const std::string m = "pMainMemoryBattery";
    return {"/*****Memory & battery*****/", Style::Compact, CRLF, true,
            {mainScreen("pMemoryBattery", 0, 0, 160, "106", 106),
             overlayByRef("pOLBtmMemoryBattery", "pMemoryBattery"),
             label(m, 0, 0, 80, 14, P(10, 0)),
             varLabel("pVarLabelMemoryBattery1", m, 100, 0, 32, 14),
             label(m, 132, 0, 28, 14, S("KB")),
             label(m, 0, 14, 160, 14, P(10, 1)),
             label(m, 0, 28, 80, 14, P(10, 2)),
             varLabel("pVarLabelMemoryBattery2", m, 100, 28, 60, 14),
             label(m, 0, 42, 80, 14, P(10, 3)),
             varLabel("pVarLabelMemoryBattery3", m, 100, 42, 60, 14)}};
}

Block readingTest() {
    const std::string m = "pMainReadingTest";
    // Names pInputReadingTest, so it is placed after the row that declares that input. It is a
    // bare call on an existing widget, hence the empty name.
    Row feature{"", "SetBarcodeFeature", {B("pInputReadingTest"), N(237759), N(16777228), N(68159552), N(1536), N(262272),
                                          N(0), N(0), N(0), N(0), N(0)}};
    return {"/*****Reading Test*****/", Style::Spaced, LF, true,
            {mainScreen("pReadingTest", 0, 0, 160, "120", 120),
             label(m, 30, 0, 120, 16, S("[Reading Test]")),
             label(m, 12, 20, 80, 16, S("Barcode:")),
             input("pInputReadingTest", m, 1, 40, 158, 32, 35, 2, 22, 0, 132, 0),
             feature,
             label(m, 12, 78, 40, 16, S("Type:")),
             varLabel("pVarLbl1ReadingTest", m, 70, 78, 80, 16, std::string(14, ' ')),
             label(m, 12, 96, 50, 16, S("Length:")),
             varLabel("pVarLbl2ReadingTest", m, 70, 96, 86, 16, std::string(10, ' '))}};
}

Block scanTest() {
    return {"/*****Scan Test*****/", Style::Spaced, LF, true,
            {mainScreen("pScanTest", 0, 0, 160, "120", 120),
             label("pMainScanTest", 46, 38, 100, 16, S("Test Scan")),
             label("pMainScanTest", 20, 80, 130, 16, S("[ Esc ] to cancel"))}};
}

Block temp() {
    // No empty line follows this block, so the Confirm banner starts on the next line.
    return {"/*****Temp*****/", Style::Spaced, LF, false,
            {mainScreen("pTemp", 0, 0, 160, "120", 120), label("pMainTemp", 10, 50, 140, 32, S("Press ESC to return"))}};
}

Block confirm() {
    // Both answers open the same target; they differ in text and key.
    return {"/*****Confirm*****/", Style::Compact, CRLF, true,
            {mainScreen("pConfirm", 0, 0, 160, "106", 106),
             overlayByRef("pOLBtmConfirm", "pConfirm"),
             label("pMainConfirm", 28, 28, 132, 14, P(8, 0)),
             menu("pMenuConfirm", "pMainConfirm", 28, 42),
             item("pItemConfirm1", "pMenuConfirm", 28, 42, 132, 14, P(8, 1), 49, S("DeleteDataPrompt")),
             item("pItemConfirm2", "pMenuConfirm", 28, 56, 132, 14, P(8, 2), 50, S("DeleteDataPrompt"))}};
}

Block password() {
    return {"/***********Password********************/", Style::Compact, LF, true,
            {mainScreen("pPassword", 0, 0, 160, "106", 106),
             overlayByRef("pOLBtmPassword", "pPassword"),
             label("pMainPassword", 0, 35, 160, 14, S("Password:")),
             input("pInputPassword", "pMainPassword", 0, 50, 160, 13, 37, 1, 10, 0, 10, 0),
             varLabel("pWarningPassword", "pMainPassword", 0, 77, 160, 14)}};
}

Block auth() {
    return {"/*****Auth*****/", Style::Compact, LF, true,
            {mainScreen("pAuth", 0, 0, 160, "120", 120),
             label("pMainAuth", 0, 35, 140, 16, S("Enter Password:"), kBigFont),
             input("pInputAuth", "pMainAuth", 0, 54, 160, 20, 37, 1, 10, 0, 10, 0),
             varLabel("pWarningAuth", "pMainAuth", 0, 77, 160, 14)}};
}

// Blocks 35 to 37: a first widget, a variable label, and the shared message.
Block progress(const char* banner, const std::string& screen, Row first, const std::string& info) {
    // The caller builds first before this name exists, so it has to spell out the same "pMain..."
    // parent itself.
    const std::string m = "pMain" + screen.substr(1);
    return {banner, Style::Spaced, LF, true,
            {mainScreen(screen, 0, 0, 160, "120", 120), first, varLabel(info, m, 18, 36, 140, 16),
             label(m, 14, 58, 140, 16, P(16, 3))}};
}

} // namespace

void write_sys_menu_widgets(const std::filesystem::path& path) {
    KitProject& k = kit();
    // Push order is the order in the file and also the order in which the builders run, which
    // matters for those that fill or read the table list.
    std::vector<Block> blocks;
    // Just a banner: no rows and no empty line, so the Welcome banner stands directly below it.
    blocks.push_back({"/*****Main set****/", Style::Compact, LF, false, {}});
    blocks.push_back(welcome());
    blocks.push_back(mainMenu());
    // Fills the table list. The download lookup screen further down reads it without building it,
    // so it must stay after this one.
    blocks.push_back(tableList("/***** KBW Upload Data *****/", "pKBWUploadData", "    [UPLOAD DATA]", true));
    blocks.push_back(notice("/***** NotKBW *****/", "pNotKBW",
                            {{{5, 21}, "Automatic uploading"}, {{5, 35}, "data specified, can't"},
                             {{5, 49}, "do it by RS232 or KBW!"}, {{17, 77}, "[ Esc ] to return"}}));
    blocks.push_back(kbwConfirm());
    blocks.push_back(tableList("/***** Download Lookup *****/", "pDownloadLookup", "  [DOWNLOAD LOOKUP]", false));
    blocks.push_back(notice("/***** NotIRTransceiver *****/", "pNotIRTransceiver",
                            {{{5, 21}, "Automatic downloading"}, {{5, 35}, "lookup specified,"},
                             {{5, 49}, "can't do it by IR"}, {{5, 63}, "Transceiver!"}, {{17, 91}, "[ Esc ] to return"}}));
    blocks.push_back(utilities());
    blocks.push_back(systemSettings());
    blocks.push_back(dataTable());
    // Numbers follow the lookup's index, so with fields in the first and third lookups the blocks
    // are LookupTable1 and LookupTable3.
    for (int l = 0; l < kLookups; ++l)
        if (k.Lookups[l].Number_of_Fields > 0) blocks.push_back(lookupTable(l));
    blocks.push_back(browseData());
    blocks.push_back(deleteTable());
    blocks.push_back(setDateTime());
    blocks.push_back(choice("/*****Record deletion*****/", "pRecordDeletion", Style::Compact, CRLF, {{0, P(1, 0)}, {14, P(1, 1)}},
                            42, {P(1, 2), P(1, 3)}));
    blocks.push_back(choice("/*** Transmission Speed ***/", "pTransmissionSpeed", Style::Spaced, LF, {}, 0,
                            {S("Baud rate: 115200 bps"), S("Baud rate:  57600 bps"), S("Baud rate:  19200 bps"),
                             S("Baud rate:   9600 bps"), S("Baud rate:   2400 bps")},
                            false));
    blocks.push_back(choice("/*****LCD Backlight*****/", "pLCDBacklight", Style::Compact, CRLF, {}, 28,
                            {P(11, 0), P(11, 1), P(11, 2)}));
    blocks.push_back(choice("/*****IrDA Switch*****/", "pIrDASwitch", Style::Compact, CRLF, {}, 28, {P(12, 0), P(12, 1)}));
    blocks.push_back(choice("/*****Keypad Tone*****/", "pKeypadTone", Style::Compact, LF, {}, 28, {P(13, 0), P(13, 1)}));
    blocks.push_back(autoPowerOff());
    // The items are spaced while the rest of the block stays compact.
    blocks.push_back(choice("/*****Upload Data*****/", "pUploadData", Style::Compact, LF, {}, 28,
                            {P(14, 0), P(14, 1), P(14, 2), P(14, 3)}, true, &kSpaced));
    blocks.push_back(choice("/***** Download Data *****/", "pDownloadData", Style::Spaced, LF, {}, 28, {P(15, 0), P(15, 1)}));
    blocks.push_back(choice("/*****Record prompt*****/", "pRecordPrompt", Style::Compact, CRLF, {{0, P(4, 0)}, {14, P(4, 1)}},
                            42, {P(4, 2), P(4, 3)}));
    blocks.push_back(viewSettings());
    blocks.push_back(version());
    blocks.push_back(appInfo());
    blocks.push_back(memoryBattery());
    blocks.push_back(readingTest());
    blocks.push_back(scanTest());
    blocks.push_back(temp());
    blocks.push_back(confirm());
    // The remainder keeps the low ten bits, 0 to 9, which are the ones the two menus test through
    // target(). If none is set, no item is protected and the password screen is left out. A
    // protected item with a bit above 9 would need a larger limit here.
    if (static_cast<uint32_t>(k.Setting.Selection) % 1024 > 0) blocks.push_back(password());
    if (k.Startup.AuthEnabled == 0) blocks.push_back(auth());
    blocks.push_back(progress("/*****IrDA Zerva*****/", "pIrDAZerva", varLabel("pIrdaInfo1", "pMainIrDAZerva", 14, 16, 140, 16),
                              "pIrdaInfo2"));
    blocks.push_back(progress("/***** KBW Zerva *****/", "pKBWZerva", label("pMainKBWZerva", 14, 16, 140, 16, S("Save Database")),
                              "pKBWInfo"));
    blocks.push_back(progress("/***** IR Transceiver *****/", "pIRTransceiverTamsel",
                              label("pMainIRTransceiverTamsel", 14, 16, 140, 16, S("Download Lookup")), "pIRTransceiverInfo"));

    // The table list is built above whether or not the file can be written: the event files of
    // this run read it.
    std::string text;
    // Prompts are looked up during this loop, so PromptsMessages must still hold its values after
    // the builders have finished.
    for (const Block& b : blocks) text += render(b);
    OutFile file(path, OutFile::Create);
    file << text;
}

} // namespace generator
