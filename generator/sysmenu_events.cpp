// System screen event file: the handlers of every built-in screen of the generated program.
// The whole text is built in memory and written in one piece; every line ends in LF alone.
#include <cstdint>
#include <string>
#include <vector>

#include "generator/code.h"
#include "generator/project.h"
#include "generator/text.h"
#include "generator/writers.h"

namespace generator {
namespace {

// The quotes go on after the escaping, so the delimiters themselves stay unescaped. The result
// already carries its quotes, and callers paste it straight into a statement without adding their
// own.
std::string literal(const std::string& text) { return "\"" + escape_text(kit_text(text)) + "\""; }
std::string prompt(int row, int column) { return literal(kit().Startup.PromptsMessages[row][column]); }
std::string num(int64_t n) { return int_to_text(n); }
// Both screen names are pasted in as bare identifiers, and the flag as a number: from
// "pKBWConfirm" to "pMain" with 1 gives Widget.JumpToScreen(pKBWConfirm, pMain, 1);
std::string jump(const std::string& from, const std::string& to, int flag) {
    return "Widget.JumpToScreen(" + from + ", " + to + ", " + num(flag) + ");";
}

// The cast to unsigned keeps the shift well defined for a negative Selection. Bit numbers are row
// numbers of kProtected: a Selection of 5 (binary 101) selects rows 0 and 2 but not row 1.
bool selected(int bit) { return (static_cast<uint32_t>(kit().Setting.Selection) >> bit) & 1; }

// ---- Handler shapes ----

void begin_event(Code& c, const std::string& widget) {
    c.line("EVENT " + widget).open("BEGIN").open("SELECT System.event_type() IN");
}
void end_event(Code& c) { c.close("END SELECT").close("END").blank(); }

// The arm holds an IF inside a CASE: `escJump` is one finished statement for the Esc branch, and
// every other key is handed on to the widget pMain plus X. The IF is closed before brk ends the
// arm.
void key_arm_with_esc(Code& c, const std::string& X, const std::string& escJump) {
    c.open("CASE event_keycode:").line("System.get_event_data(evKeyCode, 16);");
    c.open("IF evKeyCode.scancode == key_esc THEN").line(escJump).middle("ELSE");
    c.line("Widget.KeyProcess(pMain" + X + ", evKeyCode);").close("END IF").brk();
}
// Here Esc gets no branch of its own and reaches KeyProcess like every other key. It suits screens
// that must not be left by a fixed Esc jump, such as the transfer progress screens.
void key_arm_plain(Code& c, const std::string& X) {
    c.open("CASE event_keycode:").line("System.get_event_data(evKeyCode, 16);");
    c.line("Widget.KeyProcess(pMain" + X + ", evKeyCode);").brk();
}
void irda_arm(Code& c, const std::string& X) {
    c.open("CASE event_irda_trans_begin:").line(jump("p" + X, "pIrDAZerva", 1)).brk();
}

// Screen handler of screen X: activation (schedule value, then `activate`), Esc jump, IrDA arm.
template <typename F>
void screen(Code& c, const std::string& X, int schedule, const std::string& escTo, int escFlag, F activate) {
    begin_event(c, "pMain" + X);
    c.open("CASE event_activate:").line("ScheduleFlag = " + num(schedule) + ";");
    activate(c);
    c.brk();
    key_arm_with_esc(c, X, jump("p" + X, escTo, escFlag));
    irda_arm(c, X);
    end_event(c);
}
// For screens whose activation only sets ScheduleFlag. The empty lambda selects the six-argument
// template, so the two overloads share one layout.
void screen(Code& c, const std::string& X, int schedule, const std::string& escTo, int escFlag) {
    screen(c, X, schedule, escTo, escFlag, [](Code&) {});
}

// Menu handler: `arms` writes each arm (opened by `item`, closed by `brk`).
template <typename F>
void menu(Code& c, const std::string& X, F arms) {
    begin_event(c, "pMenu" + X);
    c.open("CASE event_input_enter:").open("SELECT System.event_data() IN");
    arms(c);
    c.close("END SELECT").brk();
    end_event(c);
}
// Item numbers count from 1 and form part of the widget name: X "Main" with j 2 opens CASE
// pItemMain2. The block stays open and `c` is returned, so the caller chains the statements and
// must finish with brk.
Code& item(Code& c, const std::string& X, int j) { return c.open("CASE pItem" + X + num(j) + ":"); }

// Input handler.
template <typename F>
void input(Code& c, const std::string& widget, F body) {
    begin_event(c, widget);
    c.open("CASE event_input_enter:");
    body(c);
    c.brk();
    end_event(c);
}

// ---- Tables ----

struct Table {
    std::string db, tbl, caption;
    bool output;
};
// Maps a table number to its names: 11 to 13 are lookup tables in the database after DbIndex, any
// other number is a data table in DbIndex itself. With DbIndex 3, number 12 gives Db4, Tbl2 and
// the name from Lookups[1], while number 2 gives Db3 and DT2. The confirm handler builds the same
// names by hand, so a change here must be made there too.
Table table_of(int v) {
    const KitProject& k = kit();
    if (v >= 11 && v <= 13)
        return {"Db" + num(int64_t(k.DbIndex) + 1), "Tbl" + num(v - 10),
                escape_text(kit_text(k.Lookups[v - 11].TableName)), false};
    std::string caption = "Data Table";
    // The range test guards the index into Forms: number 1 reads Forms[0] and number 10 reads
    // Forms[9]. Outside that range, or with the setting at 0, the general caption stays.
    if (k.Setting.W_Save_into_Different_Table != 0 && v >= 1 && v <= 10)
        caption = escape_text(kit_text(k.Forms[v - 1].FormName)) + " Data";
    return {"Db" + num(k.DbIndex), "DT" + num(v), caption, true};
}
// Clamps the stored count to 0 to 13, which is ten data tables plus three lookups, so -1 becomes 0
// and 20 becomes 13. Callers walk TableOfItem from index 1 up to and including this count.
int table_count() {
    const int n = kit().TableItemCount;
    return n < 0 ? 0 : (n > 13 ? 13 : n);
}

// Puts the chosen table into SDB and STbl, the variables the transfer and upload confirmation
// handlers read later. irda_obj_info is built in two steps, the second taking the first one's
// result as input, so those two lines must keep their order. `uploadSpacing` changes only a blank
// before a comma in the output text.
void table_copies(Code& c, const Table& t, bool uploadSpacing) {
    c.line(std::string("String.cpy(SDB") + (uploadSpacing ? " " : "") + ", \"" + t.db + "\");");
    c.line("String.cpy(STbl, \"" + t.tbl + "\");");
    c.line(std::string("String.combine(irda_obj_info, \"") + (t.output ? "Output" : "Lookup") + " Database\", \".\" );");
    c.line("String.combine(irda_obj_info, irda_obj_info, \"" + t.caption + "\");");
}

// ---- Navigation and password gate ----

struct Protected {
    const char* item;
    const char* togo;
    const char* menu;
};
// The position of a row is its bit number in Setting.Selection. Rows 0 to 2 belong to pUtilities
// and rows 3 to 9 to pSystemSettings, and the callers of protected_arms rely on that split, so
// rows can't be reordered or inserted freely.
constexpr Protected kProtected[10] = {
    {"pItemUtilities1", "SystemSettings", "pUtilities"},   {"pItemUtilities3", "DeleteTable", "pUtilities"},
    {"pItemUtilities4", "SetDateTime", "pUtilities"},      {"pItemSystemSettings2", "LCDBacklight", "pSystemSettings"},
    {"pItemSystemSettings3", "IrDASwitch", "pSystemSettings"}, {"pItemSystemSettings4", "KeypadTone", "pSystemSettings"},
    {"pItemSystemSettings6", "UploadData", "pSystemSettings"}, {"pItemSystemSettings7", "DownloadData", "pSystemSettings"},
    {"pItemSystemSettings8", "RecordDeletion", "pSystemSettings"},
    {"pItemSystemSettings9", "RecordPrompt", "pSystemSettings"}};

// Both bounds are inclusive. A selected item gets an arm that goes to pPassword and records the
// wanted screen in ToGo; an item that isn't selected gets no arm here.
void protected_arms(Code& c, int from, int to) {
    for (int b = from; b <= to; ++b) {
        if (!selected(b)) continue;
        const Protected& p = kProtected[b];
        c.open(std::string("CASE ") + p.item + ":").line(jump(p.menu, "pPassword", 0));
        c.line(std::string("String.cpy(ToGo, \"") + p.togo + "\");").brk();
    }
}

// Writes one separate IF per selected row, so ToGo decides at run time where the password screen
// leads. For row 3, `toMenu` true gives a jump back to pSystemSettings and false gives a jump on
// to pLCDBacklight.
void togo_tests(Code& c, bool toMenu) {
    for (int b = 0; b <= 9; ++b) {
        if (!selected(b)) continue;
        const Protected& p = kProtected[b];
        c.open(std::string("IF String.compare(ToGo, \"") + p.togo + "\") == 1 THEN");
        c.line(jump("pPassword", toMenu ? std::string(p.menu) : std::string("p") + p.togo, 1)).close("END IF");
    }
}

void welcome(Code& c) {
    begin_event(c, "pMainWelcome");
    c.open("CASE event_activate:").line("ScheduleFlag = 1;").brk();
    irda_arm(c, "Welcome");
    end_event(c);
}

void main_screen(Code& c) {
    begin_event(c, "pMainMain");
    c.open("CASE event_activate:").line("ScheduleFlag = 1;").line("System.get_datetime_short(SDateTime);");
    c.line("Widget.SetVarLabelCaption(pOLBtmMainDate, SDateTime, 0);").line("batbmpid = System.getbatbmpid();");
    c.open("SELECT batbmpid IN");
    const char* bitmaps[] = {"bitmap_battery_full", "bitmap_battery_60", "bitmap_battery_30", "bitmap_battery_empty"};
    // The battery values run from 1 to 4 while the array counts from 0, so 1 shows the full bitmap
    // and 4 the empty one. The order of the names is what ties a value to its picture.
    for (int i = 0; i < 4; ++i)
        c.open("CASE " + num(i + 1) + ":").line(std::string("Widget.SetBitmap(pOLBtmMainBttry, ") + bitmaps[i] + ", 0);").brk();
    c.close("END SELECT").line("Widget.RefreshOverlay(pOLBtmMain);").brk();
    key_arm_plain(c, "Main");
    irda_arm(c, "Main");
    end_event(c);
}

void main_menu(Code& c) {
    menu(c, "Main", [](Code& c) {
        const KitProject& k = kit();
        const int s = k.Startup.Start_From;
        item(c, "Main", 1);
        // Start_From packs two kinds of target into one number: 0 to 9 are forms and 10 to 19 are
        // menus. The range tests come before the InUse lookups and guard their index. A value of
        // 12 checks MenuInUse[2] and writes PDM3 and pMenu3; a value out of range or a target not
        // in use leaves the arm empty.
        if (s >= 0 && s <= 9 && k.FormInUse[s]) {
            c.line("String.cpy(PDF" + num(s + 1) + ", \"\");").line("Widget.JumpToScreen(pMain, pForm" + num(s + 1) + ");");
        } else if (s >= 10 && s <= 19 && k.MenuInUse[s - 10]) {
            c.line("String.cpy(PDM" + num(s - 9) + ", \"\");").line("Widget.JumpToScreen(pMain, pMenu" + num(s - 9) + ");");
        }
        c.brk();
        item(c, "Main", 2).line("Widget.JumpToScreen(pMain, pKBWUploadData);").brk();
    });
}

void utilities_menu(Code& c) {
    menu(c, "Utilities", [](Code& c) {
        protected_arms(c, 0, 2);
        item(c, "Utilities", 7).line("System.run_control_panel();").brk();
        // The flag is tested in the generated program, not here: 0 leads to the pNotIRTransceiver
        // notice and any other value to the table list. The DownloadData settings screen is what
        // sets it.
        item(c, "Utilities", 9).open("IF DownloadLookupFlag == 0 THEN").line(jump("pUtilities", "pNotIRTransceiver", 0));
        c.middle("ELSE").line(jump("pUtilities", "pDownloadLookup", 0)).close("END IF").brk();
    });
}

// Built by hand instead of through screen(), because Esc has no single target here: the password
// screen is entered from two menus, and ToGo tells which one to go back to. Activation clears the
// warning left by an earlier wrong entry.
void password(Code& c) {
    begin_event(c, "pMainPassword");
    c.open("CASE event_activate:").line("ScheduleFlag = 1;").line("Widget.SetVarLabelCaption(pWarningPassword, \"\", 0);");
    c.line("Widget.RefreshMainSrn(pMainPassword);").brk();
    c.open("CASE event_keycode:").line("System.get_event_data(evKeyCode, 16);").open("IF evKeyCode.scancode == key_esc THEN");
    togo_tests(c, true);
    c.middle("ELSE").line("Widget.KeyProcess(pMainPassword, evKeyCode);").close("END IF").brk();
    irda_arm(c, "Password");
    end_event(c);

    input(c, "pInputPassword", [](Code& c) {
        c.line("System.event_data();").line("Widget.GetInputCaptionEntered(SInput);");
        c.open("IF String.compare(SInput, " + literal(kit().Setting.Password) + ") == 1 THEN");
        // A matching entry goes on to the screen named in ToGo; the ELSE branch beeps twice,
        // empties the field and shows the warning, and the user stays on the screen.
        togo_tests(c, false);
        c.middle("ELSE").line("System.beep(2000, 60);").line("System.msleep(40);").line("System.beep(2000, 60);");
        c.line("Widget.SetInputCaption(pInputPassword, \"\", 0);");
        c.line("Widget.SetVarLabelCaption(pWarningPassword, \"Invalid!!!\", 0);");
        c.line("Widget.RefreshMainSrn(pMainPassword);").close("END IF");
    });
}

// Uses the plain key arm, so Esc goes to KeyProcess and does not jump away from this screen.
void auth(Code& c) {
    begin_event(c, "pMainAuth");
    c.open("CASE event_activate:").line("ScheduleFlag = 0;").line("Widget.SetVarLabelCaption(pWarningAuth, \"\", 0);");
    c.line("Widget.RefreshMainSrn(pMainAuth);").brk();
    key_arm_plain(c, "Auth");
    c.open("CASE event_irda_trans_begin:").line("Widget.JumpToScreen(pAuth,pIrDAZerva,1);").brk();
    end_event(c);

    input(c, "pInputAuth", [](Code& c) {
        c.line("System.event_data();").line("Widget.GetInputCaptionEntered(SInput);");
        // A result of 1 from System.auth is the refusal, unlike String.compare, where 1 means a
        // match. The warning therefore stands in the THEN branch and the jump to pMain in the ELSE
        // branch.
        c.open("IF System.auth(SInput) == 1 THEN").line("System.beep(2000, 60);").line("System.msleep(40);");
        c.line("System.beep(2000, 60);").line("Widget.SetInputCaption(pInputAuth, \"\", 0);");
        c.line("Widget.SetVarLabelCaption(pWarningAuth, \"Invalid!!!\", 0);").line("Widget.RefreshMainSrn(pMainAuth);");
        c.middle("ELSE").line(jump("pAuth", "pMain", 1)).close("END IF");
    });
}

// ---- Settings screens ----

struct Choice {
    std::string caption;   // as it stands in the program text, quoted
    int value;
    std::vector<std::string> statements;
};

std::string focus_test(const std::string& menuName, const std::string& caption) {
    return "IF String.compare(Widget.GetCaption(" + menuName + "), " + caption + ") == 1 THEN";
}

// Value writes a case for each variable value and so works for values in any order. Offset needs
// values equal to the positions 0, 1, 2 and so on, since it subtracts. TwoItem needs exactly two
// items with the values 0 and 1.
enum class Focus { Value, Offset, TwoItem };

// MoveMenuFocus takes a relative step, so the code must first find where the focus is, by caption,
// and then work out the distance to the item matching `var`. Captions within one menu therefore
// have to differ.
void focus_restore(Code& c, const std::string& X, const std::string& var, const std::vector<Choice>& items, Focus form) {
    const std::string m = "pMenu" + X;
    const int n = static_cast<int>(items.size());
    if (form == Focus::TwoItem) {
        // If the focus is on the first item and the variable is 1, it moves one down; if it is on
        // the other item and the variable is 0, it moves one up. In the remaining cases it is
        // already right.
        c.open(focus_test(m, items[0].caption)).open("IF " + var + " == 1 THEN");
        c.line("Widget.MoveMenuFocus(" + m + ", 1, 1);").close("END IF").middle("ELSE");
        c.open("IF " + var + " == 0 THEN").line("Widget.MoveMenuFocus(" + m + ", -1, 1);").close("END IF").close("END IF");
        return;
    }
    for (int k = 0; k < n; ++k) {
        // Each further test sits inside the ELSE of the one before, so every pass leaves one IF
        // open, also when the Offset form continues early. The loop at the end closes all n of
        // them.
        if (k > 0) c.middle("ELSE");
        c.open(focus_test(m, items[k].caption));
        if (form == Focus::Offset) {
            // The generated program does the subtraction: with UploadDataFlag at 3 and the focus
            // on the second item (k = 1), the step is 3-1 = 2, which reaches the fourth item.
            c.line("Widget.MoveMenuFocus(" + m + ", (" + var + "-" + num(k) + "), 1);");
            continue;
        }
        c.open("SELECT " + var + " IN");
        for (int j = 0; j < n; ++j) {
            // No case is written for the item that already has the focus, as its step would be 0.
            // For the others the step is j - k: on the backlight screen with the focus on the
            // first item, a flag of 1 belongs to the third item and gives a step of 2.
            if (j == k) continue;
            c.open("CASE " + num(items[j].value) + ":").line("Widget.MoveMenuFocus(" + m + ", " + num(j - k) + ", 1);").brk();
        }
        c.close("END SELECT");
    }
    for (int k = 0; k < n; ++k) c.close("END IF");
}

// Writes both halves of a settings screen from one list: the activation that restores the focus,
// and the arms that store the choice. The order of `items` fixes the item numbers, so it must
// match the order of the menu on the device.
void selection_screen(Code& c, const std::string& X, const std::string& var, const std::vector<Choice>& items, Focus form) {
    screen(c, X, 0, "pSystemSettings", 1, [&](Code& c) { focus_restore(c, X, var, items, form); });
    menu(c, X, [&](Code& c) {
        for (std::size_t j = 0; j < items.size(); ++j) {
            item(c, X, static_cast<int>(j + 1)).line(jump("p" + X, "pSystemSettings", 0));
            // Goes through lines rather than line because one entry may hold several lines of
            // text, as the AutoDel entries can.
            for (const std::string& s : items[j].statements) c.lines(s);
            c.brk();
        }
    });
}

void settings_screens(Code& c) {
    const KitProject& k = kit();
    // The quotes are part of these strings, and the padding blanks count too, because
    // focus_restore compares the whole caption with the one the menu returns.
    const char* bauds[] = {"\"Baud rate: 115200 bps\"", "\"Baud rate:  57600 bps\"", "\"Baud rate:  19200 bps\"",
                           "\"Baud rate:   9600 bps\"", "\"Baud rate:   2400 bps\""};
    std::vector<Choice> speed;
    for (int j = 1; j <= 5; ++j) speed.push_back({bauds[j - 1], j, {"BaudRate = " + num(j) + ";"}});
    selection_screen(c, "TransmissionSpeed", "BaudRate", speed, Focus::Value);

    // The values run 2, 3, 1 down the menu, so they don't follow the positions and the Offset form
    // would move the focus to the wrong item. view_settings shows them as On, Off and Auto.
    selection_screen(c, "LCDBacklight", "LCDBacklightFlag",
                     {{prompt(11, 0), 2, {"System.setbklit(2);", "LCDBacklightFlag = 2;"}},
                      {prompt(11, 1), 3, {"System.setbklit(3);", "LCDBacklightFlag = 3;"}},
                      {prompt(11, 2), 1, {"System.setbklit(1);", "LCDBacklightFlag = 1;"}}},
                     Focus::Value);
    selection_screen(c, "IrDASwitch", "IrDAFlag",
                     {{prompt(12, 0), 0, {"System.EnableIrDA();", "IrDAFlag = 0;"}},
                      {prompt(12, 1), 1, {"System.DisableIrDA();", "IrDAFlag = 1;"}}},
                     Focus::Value);
    // The flag runs opposite to the call's argument: KeypadToneFlag 0 goes with set_beep(1) and is
    // shown as On in view_settings. IrDAFlag likewise uses 0 for enabled.
    selection_screen(c, "KeypadTone", "KeypadToneFlag",
                     {{prompt(13, 0), 0, {"System.set_beep(1);", "KeypadToneFlag = 0;"}},
                      {prompt(13, 1), 1, {"System.set_beep(0);", "KeypadToneFlag = 1;"}}},
                     Focus::Value);

    screen(c, "AutoPowerOff", 1, "pSystemSettings", 0, [](Code& c) {
        c.line("Widget.SetInputCaption(pInputAutoPowerOff, SPowerMinute, 0);").line("Widget.RefreshMainSrn(pMainAutoPowerOff);");
    });
    // The entry is kept twice: SPowerMinute as text, for the field and the summary screen, and
    // IPowerMinute as a number, which view_settings tests for 0 to show Disable.
    input(c, "pInputAutoPowerOff", [](Code& c) {
        c.line("System.event_data();").line("Widget.GetInputCaptionEntered(SPowerMinute);");
        c.line("IPowerMinute = String.str2long(SPowerMinute);").line("System.set_auto_pwr_timer(SPowerMinute);");
        c.line(jump("pAutoPowerOff", "pSystemSettings", 0));
    });

    std::vector<Choice> upload;
    // The stored value is the position less one, 0 to 3, which the Offset form depends on. The
    // same numbers choose the link in upload_menu and by_link, so reordering these prompts would
    // change what each choice does.
    for (int j = 1; j <= 4; ++j) upload.push_back({prompt(14, j - 1), j - 1, {"UploadDataFlag = " + num(j - 1) + ";"}});
    selection_screen(c, "UploadData", "UploadDataFlag", upload, Focus::Offset);
    std::vector<Choice> download;
    for (int j = 1; j <= 2; ++j)
        download.push_back({prompt(15, j - 1), j - 1, {"DownloadLookupFlag = " + num(j - 1) + ";"}});
    selection_screen(c, "DownloadData", "DownloadLookupFlag", download, Focus::Offset);

    // Besides setting the flag, each choice runs the project's own AutoDel lines. The second
    // caption is left empty because the TwoItem form tests only the first.
    selection_screen(c, "RecordDeletion", "RecordDeletionFlag",
                     {{prompt(1, 2), 0, {"RecordDeletionFlag = 0;", k.AutoDelOffLines}},
                      {"", 1, {"RecordDeletionFlag = 1;", k.AutoDelOnLines}}},
                     Focus::TwoItem);
    selection_screen(c, "RecordPrompt", "RecordPromptFlag",
                     {{prompt(4, 2), 0, {"RecordPromptFlag = 0;"}}, {"", 1, {"RecordPromptFlag = 1;"}}}, Focus::TwoItem);
}

void view_settings(Code& c) {
    screen(c, "ViewSettings", 1, "pSystemSettings", 1, [](Code& c) {
        struct Label {
            const char* var;
            std::vector<std::pair<int, const char*>> texts;
        };
        // The row index plus one is the label number on the screen. The row with a null variable
        // holds the place of label 4, the power-off time, which is a number with a unit rather
        // than a choice of fixed texts.
        const Label labels[6] = {{"LCDBacklightFlag", {{1, "Auto"}, {2, "On"}, {3, "Off"}}},
                                 {"IrDAFlag", {{0, "On"}, {1, "Off"}}},
                                 {"KeypadToneFlag", {{0, "On"}, {1, "Off"}}},
                                 {nullptr, {}},
                                 {"RecordDeletionFlag", {{0, "Manually"}, {1, "Auto"}}},
                                 {"RecordPromptFlag", {{0, "Yes"}, {1, "No"}}}};
        for (int i = 0; i < 6; ++i) {
            const std::string name = "pVarLabel" + num(i + 1) + "ViewSettings";
            if (!labels[i].var) {
                c.open("IF IPowerMinute == 0 THEN").line("Widget.SetVarLabelCaption(" + name + ", \"Disable\", 0);");
                c.middle("ELSE").line("String.combine(STemp, SPowerMinute, \" Min\");");
                c.line("Widget.SetVarLabelCaption(" + name + ", STemp, 0);").close("END IF");
                continue;
            }
            c.open(std::string("SELECT ") + labels[i].var + " IN");
            for (auto [value, text] : labels[i].texts)
                c.open("CASE " + num(value) + ":").line("Widget.SetVarLabelCaption(" + name + ", \"" + text + "\", 0);").brk();
            c.close("END SELECT");
        }
        c.line("Widget.RefreshMainSrn(pMainViewSettings);");
    });
}

void version(Code& c) {
    screen(c, "Version", 1, "pSystemSettings", 1, [](Code& c) {
        c.line("System.version_info(SVer1, SVer2, SVer3, SVer4, SVer5);");
        for (int k = 1; k <= 5; ++k) c.line("Widget.SetVarLabelCaption(pVarLbl" + num(k) + "Version, SVer" + num(k) + ", 0);");
        c.line("Widget.RefreshMainSrn(pMainVersion);");
    });
}

// ---- Transfer screens ----

void upload_menu(Code& c) {
    menu(c, "KBWUploadData", [](Code& c) {
        for (int i = 1; i <= table_count(); ++i) {
            item(c, "KBWUploadData", i);
            table_copies(c, table_of(kit().TableOfItem[i]), true);
            c.line("Widget.SetVarLabelCaption(pKBWInfo, irda_obj_info, 0);");
            // Link values 0, 1 and 3 share the progress screen pKBWZerva, where by_link tells them
            // apart. The remaining value, 2, starts the IrDA save at once and goes to the IrDA
            // screen.
            c.open("IF ((UploadDataFlag<=1) || (UploadDataFlag==3)) THEN").line(jump("pKBWUploadData", "pKBWZerva", 0));
            c.middle("ELSE").line("Db.save_tbl_by_irda(SDB, STbl);").line(jump("pKBWUploadData", "pIrDAZerva", 1));
            c.close("END IF").brk();
        }
    });
}

void download_menu(Code& c) {
    menu(c, "DownloadLookup", [](Code& c) {
        for (int i = 1; i <= table_count(); ++i) {
            item(c, "DownloadLookup", i);
            table_copies(c, table_of(kit().TableOfItem[i]), false);
            c.line("Widget.SetVarLabelCaption(pIRTransceiverInfo, irda_obj_info, 0);");
            c.line(jump("pDownloadLookup", "pIRTransceiverTamsel", 0)).brk();
        }
    });
}

// The three links in one nesting: RS-232 (0), IR (3), keyboard wedge (otherwise).
void by_link(Code& c, const std::vector<std::string>& rs232, const std::vector<std::string>& ir,
             const std::vector<std::string>& kbw) {
    c.open("IF UploadDataFlag == 0 THEN");
    for (const auto& s : rs232) c.line(s);
    c.middle("ELSE").open("IF UploadDataFlag == 3 THEN");
    for (const auto& s : ir) c.line(s);
    c.middle("ELSE");
    for (const auto& s : kbw) c.line(s);
    c.close("END IF").close("END IF");
}

// The whole upload runs inside the activation arm: connect, transfer, then deal with the records.
// The screen is refreshed before each slow step so that its message is visible while the step
// runs.
void upload_progress(Code& c) {
    begin_event(c, "pMainKBWZerva");
    c.open("CASE event_activate:").line("Widget.SetVarLabelCaption(pKBWInfo, \"Build connection...\", 0);");
    c.line("ScheduleFlag = 0;").line("Widget.RefreshMainSrn(pMainKBWZerva);");
    // Only the second argument of init_upload_connection tells the links apart: 2 for RS-232, 3
    // for IR and 1 for the keyboard wedge. The first two also need the baud rate set beforehand.
    by_link(c, {"System.rs232_upload_settings(BaudRate);", "SiTemp = System.init_upload_connection(1,2);"},
            {"System.rs232_upload_settings(BaudRate);", "SiTemp = System.init_upload_connection(1, 3);"},
            {"SiTemp = System.init_upload_connection(1, 1);"});
    c.open("IF SiTemp == 0 THEN").line("Widget.SetVarLabelCaption(pKBWInfo, \"Transfering data...\", 0);");
    c.line("Widget.RefreshMainSrn(pMainKBWZerva);");
    by_link(c, {"SiTemp = Db.save_tbl_by_rs232(SDB, STbl);"}, {"SiTemp = Db.save_tbl_by_ir(SDB, STbl);"},
            {"SiTemp = Db.save_tbl_by_kbw(SDB, STbl);"});
    // A result of 0 means success for both the connection and the transfer. Records are touched
    // only after both succeed: RecordDeletionFlag 0 asks on pKBWConfirm first, any other value
    // truncates the table at once. Either failure returns to the table list with the records kept.
    c.open("IF SiTemp == 0 THEN").open("IF RecordDeletionFlag == 0 THEN").line(jump("pKBWZerva", "pKBWConfirm", 0));
    c.middle("ELSE").line("Db.truncate_tbl(SDB, STbl);").line(jump("pKBWZerva", "pKBWUploadData", 0)).close("END IF");
    c.middle("ELSE").line(jump("pKBWZerva", "pKBWUploadData", 0)).close("END IF");
    c.middle("ELSE").line(jump("pKBWZerva", "pKBWUploadData", 0)).close("END IF").brk();
    key_arm_plain(c, "KBWZerva");
    end_event(c);
}

void upload_confirm(Code& c) {
    begin_event(c, "pMainKBWConfirm");
    // The step of 1 moves the focus on from item 1, which deletes the records, towards item 2,
    // which keeps them.
    c.open("CASE event_activate:").line("ScheduleFlag = 1;").line("Widget.MoveMenuFocus(pMenuKBWConfirm, 1, 1);").brk();
    key_arm_plain(c, "KBWConfirm");
    end_event(c);
    menu(c, "KBWConfirm", [](Code& c) {
        // Truncates whatever SDB and STbl still name from the choice in the upload menu, so
        // nothing between that menu and this screen may overwrite them.
        item(c, "KBWConfirm", 1).line("Db.truncate_tbl(SDB, STbl);").line(jump("pKBWConfirm", "pMain", 1)).brk();
        item(c, "KBWConfirm", 2).line(jump("pKBWConfirm", "pMain", 1)).brk();
    });
}

void download_progress(Code& c) {
    begin_event(c, "pMainIRTransceiverTamsel");
    c.open("CASE event_activate:").line("Widget.SetVarLabelCaption(pIRTransceiverInfo, \"Build connection...\", 0);");
    c.line("ScheduleFlag = 0;").line("Widget.RefreshMainSrn(pMainIRTransceiverTamsel);");
    c.line("System.rs232_upload_settings(BaudRate);").line("SiTemp = System.init_download_connection();");
    // The download starts only after a connection result of 0. Both branches end with the same
    // jump back to the lookup list, so a failed connection simply returns there.
    c.open("IF SiTemp == 0 THEN").line("Widget.SetVarLabelCaption(pIRTransceiverInfo, \"Transfering data...\", 0);");
    c.line("Widget.RefreshMainSrn(pMainIRTransceiverTamsel);").line("Db.download_tbl_by_ir(SDB, STbl);");
    c.line(jump("pIRTransceiverTamsel", "pDownloadLookup", 0));
    c.middle("ELSE").line(jump("pIRTransceiverTamsel", "pDownloadLookup", 0)).close("END IF").brk();
    key_arm_plain(c, "IRTransceiverTamsel");
    end_event(c);
}

void irda_screen(Code& c) {
    begin_event(c, "pMainIrDAZerva");
    c.open("CASE event_activate:").line("ScheduleFlag = 0;").line("esc_count = 0;");
    c.line("System.get_irda_info(irda_cmd_info, irda_obj_info);");
    c.line("Widget.SetVarLabelCaption(pIrdaInfo1, irda_cmd_info, 0);");
    c.line("Widget.SetVarLabelCaption(pIrdaInfo2, irda_obj_info, 0);").line("Widget.RefreshMainSrn(pMainIrDAZerva);").brk();
    c.open("CASE event_keycode:").line("System.get_event_data(evKeyCode, 16);").open("IF evKeyCode.scancode == key_esc THEN");
    // Leaving takes three presses of Esc: the first two only raise the count to 1 and 2, and the
    // third resets it and jumps to pMain. The count is also cleared on activation, so presses from
    // an earlier visit don't add up.
    c.line("esc_count = esc_count + 1;").open("IF esc_count >= 3 THEN").line("esc_count = 0;");
    c.line(jump("pIrDAZerva", "pMain", 0)).close("END IF");
    c.middle("ELSE").line("Widget.KeyProcess(pMainIrDAZerva, evKeyCode);").close("END IF").brk();
    c.open("CASE event_irda_trans_end:").line(jump("pIrDAZerva", "pMain", 0)).brk();
    end_event(c);
}

// ---- Table deletion, date and time, memory and battery, reading and scan tests ----

std::string record_count(const Table& t) {
    return "Db.get_tbl_recordcount(\"" + t.db + "\",\"" + t.tbl + "\")";
}
void beeps(Code& c) { c.line("System.beep(2048, 50);").line("System.msleep(150);").line("System.beep(2048, 50);"); }

void delete_menu(Code& c) {
    menu(c, "DeleteTable", [](Code& c) {
        const int n = table_count();
        for (int i = 1; i <= n; ++i) {
            const int v = kit().TableOfItem[i];
            item(c, "DeleteTable", i).open("IF " + record_count(table_of(v)) + " > 0 THEN");
            // DeleteTableFlag gets the table number, not the menu position: if the second item
            // stands for table 11, the flag becomes 11 and the confirm handler truncates Tbl1. An
            // empty table gives two beeps and no jump.
            c.line(jump("pDeleteTable", "pConfirm", 0)).line("DeleteTableFlag = " + num(v) + ";");
            c.middle("ELSE");
            beeps(c);
            c.close("END IF").brk();
        }
        // With more than one table there is an extra item after the last, for deleting them all,
        // and it sets the flag to 0. Its condition joins one count test per table with ||, so a
        // single table with records is enough to reach the confirmation.
        if (n > 1) {
            std::string cond = "IF ";
            for (int i = 1; i <= n; ++i) {
                if (i > 1) cond += "||";
                cond += "(" + record_count(table_of(kit().TableOfItem[i])) + ">0)";
            }
            item(c, "DeleteTable", n + 1).open(cond + " THEN").line(jump("pDeleteTable", "pConfirm", 0));
            c.line("DeleteTableFlag = 0;").middle("ELSE");
            beeps(c);
            c.close("END IF").brk();
        }
    });
}

void confirm(Code& c) {
    begin_event(c, "pMainConfirm");
    c.open("CASE event_activate:").open(focus_test("pMenuConfirm", prompt(8, 1)));
    c.line("Widget.MoveMenuFocus(pMenuConfirm, 1, 1);").close("END IF").line("ScheduleFlag = 1;").brk();
    // Resetting to -1 on leaving keeps an old choice from being reused: -1 is below 11 but matches
    // none of the cases 1 to 10, so confirming with it would truncate nothing.
    c.open("CASE event_deactivate:").line("DeleteTableFlag = -1;").brk();
    key_arm_with_esc(c, "Confirm", jump("pConfirm", "pMain", 1));
    irda_arm(c, "Confirm");
    end_event(c);

    menu(c, "Confirm", [](Code& c) {
        const KitProject& k = kit();
        item(c, "Confirm", 1).open("IF DeleteTableFlag == 0 THEN");
        // Flag 0 empties every table listed in the project. Without tables the loop writes
        // nothing, which matters because this handler is written even then.
        for (int i = 1; i <= table_count(); ++i) {
            const Table t = table_of(k.TableOfItem[i]);
            c.line("Db.truncate_tbl(\"" + t.db + "\", \"" + t.tbl + "\");");
        }
        // A single table is found by its number: below 11 a data table DT1 to DT10, otherwise a
        // lookup table Tbl1 to Tbl3 in the next database. All thirteen cases are written whichever
        // tables the project has, and the names must agree with table_of.
        c.middle("ELSE").open("IF DeleteTableFlag < 11 THEN").open("SELECT DeleteTableFlag IN");
        for (int v = 1; v <= 10; ++v)
            c.open("CASE " + num(v) + ":").line("Db.truncate_tbl(\"Db" + num(k.DbIndex) + "\", \"DT" + num(v) + "\");").brk();
        c.close("END SELECT").middle("ELSE").open("SELECT DeleteTableFlag IN");
        for (int v = 11; v <= 13; ++v)
            c.open("CASE " + num(v) + ":")
                .line("Db.truncate_tbl(\"Db" + num(int64_t(k.DbIndex) + 1) + "\", \"Tbl" + num(v - 10) + "\");")
                .brk();
        c.close("END SELECT").close("END IF").close("END IF");
        c.line("System.msgbox(1, 10, \"Records deleted!\");").line(jump("pConfirm", "pMain", 1)).brk();
        item(c, "Confirm", 2).line(jump("pConfirm", "pMain", 1)).brk();
    });
}

void date_time(Code& c) {
    const char* parts[] = {"SYear", "SMonth", "SDate", "SHour", "SMinute"};
    screen(c, "SetDateTime", 0, "pUtilities", 1, [&](Code& c) {
        c.line("System.get_datetime_info(SYear, SMonth, SDate, SHour, SMinute);");
        for (int k = 1; k <= 5; ++k)
            c.line("Widget.SetInputCaption(pInput" + num(k) + "SetDateTime, " + parts[k - 1] + ", 0);");
        c.line("Widget.RefreshMainSrn(pMainSetDateTime);");
    });
    // Only the last of the five fields has a handler. Entering it reads all five captions back
    // through STemp, converts them into SiTemp1 to SiTemp5 and sets the clock in one call.
    input(c, "pInput5SetDateTime", [](Code& c) {
        c.line("System.event_data();");
        for (int k = 1; k <= 5; ++k) {
            c.line("String.cpy(STemp, Widget.GetCaption(pInput" + num(k) + "SetDateTime));");
            c.line("SiTemp" + num(k) + " = String.str2long(STemp);");
        }
        c.line("System.setrtc(SiTemp1, SiTemp2, SiTemp3, 1, SiTemp4, SiTemp5, 0);");
        c.line(jump("pSetDateTime", "pUtilities", 1));
    });
}

void memory_battery(Code& c) {
    // All three values pass through the one variable STemp, so each label has to be set before the
    // next value is read.
    screen(c, "MemoryBattery", 2, "pUtilities", 1, [](Code& c) {
        c.line("Db.get_sram_free_space(STemp);").line("Widget.SetVarLabelCaption(pVarLabelMemoryBattery1, STemp, 0);");
        c.line("System.getbatmsg(0, STemp);").line("Widget.SetVarLabelCaption(pVarLabelMemoryBattery2, STemp, 0);");
        c.line("System.getbatmsg(1, STemp);").line("Widget.SetVarLabelCaption(pVarLabelMemoryBattery3, STemp, 0);");
        c.line("Widget.RefreshMainSrn(pMainMemoryBattery);");
    });
}

void reading_test(Code& c) {
    begin_event(c, "pMainReadingTest");
    c.open("CASE event_activate:").line("ScheduleFlag = 0;");
    c.line("Widget.SetVarLabelCaption(pVarLbl1ReadingTest, \"          \", 0);");
    c.line("Widget.SetVarLabelCaption(pVarLbl2ReadingTest, \"        \", 0);");
    c.line("Widget.RefreshMainSrn(pMainReadingTest);").brk();
    c.open("CASE event_scan:").line("decode_succ = System.event_data();").open("IF decode_succ == scan_success THEN");
    c.line("System.get_barcode_detail(STemp, STemp0, STemp1);").line("Widget.AppendBarcode(0);");
    c.line("Widget.SetVarLabelCaption(pVarLbl1ReadingTest, STemp0, 0);");
    c.line("Widget.SetVarLabelCaption(pVarLbl2ReadingTest, STemp1, 0);");
    c.line("Widget.RefreshMainSrn(pMainReadingTest);").line("System.delay_second(3);");
    // After a failed decode the input and both labels are blanked, so the details of the previous
    // barcode don't stay on the screen.
    c.middle("ELSE").line("Widget.SetInputCaption(pInputReadingTest, \"\");");
    c.line("Widget.SetVarLabelCaption(pVarLbl1ReadingTest, \"       \", 0);");
    c.line("Widget.SetVarLabelCaption(pVarLbl2ReadingTest, \"       \", 0);");
    c.line("Widget.RefreshMainSrn(pMainReadingTest);").close("END IF").brk();
    key_arm_with_esc(c, "ReadingTest", jump("pReadingTest", "pUtilities", 0));
    irda_arm(c, "ReadingTest");
    end_event(c);

    input(c, "pInputReadingTest", [](Code& c) {
        // One fixed word typed into the field opens pScanTest; it is the only jump to that screen
        // written by this code. Any other entry does nothing here.
        c.line("Widget.GetInputCaptionEntered(STemp);").open("IF String.compare(STemp, \"plim\") == 1 THEN");
        c.line(jump("pReadingTest", "pScanTest", 0)).close("END IF");
    });
}

void scan_test(Code& c) {
    begin_event(c, "pMainScanTest");
    c.open("CASE event_activate:").line("ScheduleFlag = 0;").line("System.set_scan_mode(2);").line("System.scan(0);").brk();
    c.open("CASE event_keycode:").line("System.get_event_data(evKeyCode, 16);").open("IF evKeyCode.scancode == key_esc THEN");
    // Activation switches the scanner to mode 2, so leaving has to undo it. Whether mode 3 is
    // restored is settled while generating, from the project's Scan_Mode; otherwise the program
    // gets no restoring line.
    if (kit().Barcode.Scan_Mode == 1) c.line("System.set_scan_mode(3);");
    c.line(jump("pScanTest", "pReadingTest", 0));
    c.middle("ELSE").line("Widget.KeyProcess(pMainScanTest, evKeyCode);").close("END IF").brk();
    end_event(c);
}

} // namespace

// Writes the handlers in a fixed order, with several parts depending on the project. The screen
// handlers of the table lists are written even without tables; only their menu handlers are
// dropped, as those would have no arms.
void write_sys_menu_events(const std::filesystem::path& path) {
    OutFile file(path, OutFile::Create);
    if (!file.isOpen()) return;   // nor is the browse-data file written

    const KitProject& k = kit();
    const bool tables = table_count() > 0;
    // Keeps the low ten bits, one for each row of kProtected, so higher bits can't call for a
    // password screen that no item leads to.
    const uint32_t selection = static_cast<uint32_t>(k.Setting.Selection) % 1024;
    Code c;
    welcome(c);
    main_screen(c);
    main_menu(c);
    screen(c, "KBWUploadData", 0, "pMain", 1);
    if (tables) upload_menu(c);
    screen(c, "NotKBW", 0, "pMain", 1);
    screen(c, "DownloadLookup", 0, "pUtilities", 1);
    if (tables) download_menu(c);
    screen(c, "NotIRTransceiver", 0, "pUtilities", 1);
    screen(c, "Utilities", 0, "pMain", 1);
    utilities_menu(c);
    // Bits 0 to 2 add up to at most 7, so a larger value means that at least one of the rows 3 to
    // 9 is selected. A selection of 5 writes no SystemSettings menu handler, while 8 writes one
    // with a single arm.
    if (selection > 7) menu(c, "SystemSettings", [](Code& c) { protected_arms(c, 3, 9); });
    c.line("#include \"packages/BrsDatEvent.tpk\"").blank();
    // The included file is written into the same folder as this one, although the include line
    // names it under packages/.
    write_browse_data_events(path.parent_path() / "BrsDatEvent.tpk");
    screen(c, "DeleteTable", 0, "pUtilities", 1);
    if (tables) delete_menu(c);
    date_time(c);
    memory_battery(c);
    reading_test(c);
    screen(c, "SystemSettings", 0, "pUtilities", 1);
    settings_screens(c);
    view_settings(c);
    version(c);
    screen(c, "AppInfo", 1, "pUtilities", 1, [](Code& c) { c.line("Widget.RefreshMainSrn(pMainAppInfo);"); });
    confirm(c);
    scan_test(c);
    screen(c, "Temp", 0, "pUtilities", 1, [](Code& c) { c.line("System.run_control_panel();"); });
    if (selection > 0) password(c);
    // The pAuth handlers are written for the value 0 and left out for any other.
    if (k.Startup.AuthEnabled == 0) auth(c);
    irda_screen(c);
    upload_progress(c);
    upload_confirm(c);
    download_progress(c);
    file << c.text();
}

} // namespace generator
