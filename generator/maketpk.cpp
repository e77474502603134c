/*
 * Builds the main script of the terminal program from the shared project and has the other writers
 * fill the package files that the script includes. makeTpk turns down a project that cannot be
 * written, then streams header, screen list, widget, database, event and start parts into one main
 * file in that order. State passes through kit(): write_screen_list sets the FormInUse and
 * MenuInUse flags that the menu writers test, so it has to run before them. Failures gather in
 * runLog(), which decides the final result.
 */
#include "generator/maketpk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "generator/project.h"
#include "generator/text.h"
#include "generator/writer.h"
#include "generator/writers.h"
#include "platform/core/ini.h"

namespace generator {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCrLf = "\r\n";

// Unsigned, so that the shifts in bits() and the remainder in write_screen_list work on plain bits
// even when the stored value is negative.
uint32_t selection() { return static_cast<uint32_t>(kit().Setting.Selection); }
// Takes `count` bits from bit `from` upwards, counted from the lowest. With Selection 2048,
// bits(10, 2) is (2048 >> 10) & 3 = 2. `count` has to stay below 32, or the shift that builds the
// mask is undefined.
unsigned bits(unsigned from, unsigned count) { return (selection() >> from) & ((1u << count) - 1); }

void declare_integer(std::string& out, std::string_view name) {
    out.append("INTEGER ").append(name).append(";\r\n\r\n");
}
void declare_integer(std::string& out, std::string_view name, int64_t value) {
    out.append("INTEGER ").append(name).append(";\r\n");
    out.append(name).append("=").append(int_to_text(value)).append(";\r\n\r\n");
}
// The size goes into the script as text, so a caller may pass an expression for the script to work
// out, as SDateTime does with "datetime_short_len+1".
void declare_string(std::string& out, std::string_view name, std::string_view size) {
    out.append("STRING ").append(name).append(";\r\n");
    out.append(name).append("=String.alloc(").append(size).append(");\r\n");
    out.append("String.init(").append(name).append(");\r\n\r\n");
}
void declare_string(std::string& out, std::string_view name, int size) { declare_string(out, name, int_to_text(size)); }

// Settings packed into Setting.Selection become starting values of script variables, with a System
// call beside those the terminal has to follow at once. Literal script text elsewhere uses these
// names, such as SSave in the menu events and SDateTime in the schedule, so a renamed variable
// must be renamed there too.
std::string variables() {
    std::string v;
    declare_integer(v, "batbmpid");
    declare_integer(v, "MenuPassDownFlag", 0);
    declare_integer(v, "BaudRate", 1);
    declare_integer(v, "UploadDataFlag", bits(14, 2));
    declare_integer(v, "DownloadLookupFlag", bits(16, 1));
    declare_integer(v, "RecordDeletionFlag", bits(17, 1));
    declare_integer(v, "RecordPromptFlag", bits(18, 1));
    static constexpr int kBacklight[] = {2, 3, 1};
    // Settings 0, 1 and 2 become 2, 3 and 1: a setting of 2 declares LCDBacklightFlag=1 and emits
    // System.setbklit(1). The test also keeps a setting of 3 from reading past the table.
    if (const unsigned b = bits(10, 2); b < 3) {
        declare_integer(v, "LCDBacklightFlag", kBacklight[b]);
        v.append("System.setbklit(").append(int_to_text(kBacklight[b])).append(");\r\n");
    } else {
        // The backlight screen's handlers read the variable whatever the setting: declared
        // without a value, and the terminal's backlight left as it is.
        declare_integer(v, "LCDBacklightFlag");
    }
    declare_integer(v, "IrDAFlag", bits(12, 1));
    // The bit works as an off switch: 0 enables IrDA and 1 disables it, while IrDAFlag keeps the
    // raw bit.
    v.append(bits(12, 1) == 0 ? "System.EnableIrDA();\r\n" : "System.DisableIrDA();\r\n");
    declare_integer(v, "KeypadToneFlag", bits(13, 1));
    // Inverted in the same way: a KeypadToneFlag of 0 turns the beep on with set_beep(1).
    v.append(bits(13, 1) == 0 ? "System.set_beep(1);\n" : "System.set_beep(0);\n");
    declare_integer(v, "ScheduleFlag");
    declare_integer(v, "SiTemp");
    for (int i = 0; i <= 7; ++i) {
        declare_integer(v, "SiTemp" + int_to_text(i));
        declare_string(v, "SsTemp" + int_to_text(i), 500);
    }
    for (auto name : {"DeleteTableFlag", "DeleteDataFlag", "NoMatchFlag"}) declare_integer(v, name, -1);
    for (auto name : {"decode_succ", "TmpCount", "IPowerMinute", "esc_count"}) declare_integer(v, name);
    for (int i = 1; i <= 5; ++i) declare_string(v, "SVer" + int_to_text(i), 20);
    declare_string(v, "SDateTime", "datetime_short_len+1");
    for (auto name : {"SsScanCount", "SInput", "ToGo"}) declare_string(v, name, 256);
    declare_string(v, "SSave", 500);
    declare_string(v, "sBarcode", 100);
    declare_string(v, "SYear", 6);
    for (auto name : {"SMonth", "SDate", "SHour", "SMinute"}) declare_string(v, name, 3);
    for (auto name : {"SDB", "STbl"}) declare_string(v, name, 10);
    for (auto name : {"STemp", "STemp0", "STemp1"}) declare_string(v, name, 500);
    declare_string(v, "SSelect", 256);
    declare_string(v, "Srs", 500);
    declare_string(v, "SPowerMinute", 8);
    declare_integer(v, "iBrsFlag", 0);
    for (auto name : {"irda_cmd_info", "irda_obj_info"}) declare_string(v, name, 50);
    for (int i = 1; i <= 8; ++i) declare_string(v, "Srs" + int_to_text(i), 51);
    return v;
}

// Screens created whatever the project holds. Other emitted text refers to these variables, for
// example pWelcome and pMain in write_start_part and pIrDAZerva in the menu events, so the names
// have to stay in step.
constexpr std::string_view kSystemScreens[] = {
    "WIDGET pWelcome        = Widget.CreateScreen(\"Welcome\"       );\n",
    "WIDGET pMain           = Widget.CreateScreen(\"Main\"          );\n",
    "WIDGET pKBWUploadData  = Widget.CreateScreen(\"KBWUploadData\" );\n",
    "WIDGET pNotKBW         = Widget.CreateScreen(\"NotKBW\"        );\n",
    "WIDGET pKBWConfirm     = Widget.CreateScreen(\"KBWConfirm\"    );\n",
    "WIDGET pUtilities      = Widget.CreateScreen(\"Utilities\"     );\n",
    "WIDGET pSystemSettings = Widget.CreateScreen(\"SystemSettings\");\n",
    "WIDGET pDataTable      = Widget.CreateScreen(\"DataTable\"     );\n",
    "WIDGET pBrowseData     = Widget.CreateScreen(\"BrowseData\"    );\n",
    "WIDGET pDeleteTable    = Widget.CreateScreen(\"DeleteTable\"   );\n",
    "WIDGET pSetDateTime    = Widget.CreateScreen(\"SetDateTime\"   );\n",
    "WIDGET pTransmissionSpeed = Widget.CreateScreen(\"TransmissionSpeed\");\n",
    "WIDGET pLCDBacklight   = Widget.CreateScreen(\"LCDBacklight\"  );\n",
    "WIDGET pIrDASwitch     = Widget.CreateScreen(\"IrDASwitch\"    );\n",
    "WIDGET pAutoPowerOff   = Widget.CreateScreen(\"AutoPowerOff\"  );\n",
    "WIDGET pUploadData     = Widget.CreateScreen(\"UploadData\"    );\n",
    "WIDGET pDownloadData\t= Widget.CreateScreen(\"DownloadData\"\t);\n",
    "WIDGET pRecordDeletion = Widget.CreateScreen(\"RecordDeletion\");\n",
    "WIDGET pRecordPrompt   = Widget.CreateScreen(\"RecordPrompt\"  );\n",
    "WIDGET pViewSettings   = Widget.CreateScreen(\"ViewSettings\"  );\n",
    "WIDGET pMemoryBattery  = Widget.CreateScreen(\"MemoryBattery\" );\n",
    "WIDGET pConfirm        = Widget.CreateScreen(\"Confirm\"       );\n",
    "WIDGET pTemp           = Widget.CreateScreen(\"Temp\"          );\n",
    "WIDGET pIrDAZerva      = Widget.CreateScreen(\"IrDAZerva\"     );\n",
    "WIDGET pKBWZerva       = Widget.CreateScreen(\"KBWZerva\"      );\n",
    "WIDGET pIRTransceiverTamsel = Widget.CreateScreen(\"IRTransceiverTamsel\");\n",
    "WIDGET pVersion        = Widget.CreateScreen(\"Version\"       );\n",
    "WIDGET pReadingTest    = Widget.CreateScreen(\"ReadingTest\"   );\n",
    "WIDGET pScanTest       = Widget.CreateScreen(\"ScanTest\"      );\n",
    "WIDGET pKeypadTone     = Widget.CreateScreen(\"KeypadTone\"    );\n",
    "WIDGET pAppInfo\t\t= Widget.CreateScreen(\"AppInfo\"\t\t);\n",
    "WIDGET pDownloadLookup = Widget.CreateScreen(\"DownloadLookup\");\n",
    "WIDGET pNotIRTransceiver = Widget.CreateScreen(\"NotIRTransceiver\");\n",
};

// One line with a non-zero Data_Type is enough; a form with only a name or a font counts as
// unused.
bool form_in_use(int f) {
    for (const KitFormLine& line : kit().Forms[f].Lines)
        if (line.Data_Type != 0) return true;
    return false;
}
// The first item alone decides: a menu whose first caption is empty is unused even if later items
// are filled, matching the item loops, which stop at the first empty caption.
bool menu_in_use(int m) { return !kit().Menus[m].Items[0].Item_Caption.empty(); }

// The decimal number at the start of a text (a minus sign may lead), 0 when there is none,
// saturated to 32 bits.
int32_t leading_number(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    // Steps over the sign whichever it is, and only a minus sets the flag.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int64_t n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        // Capping inside the loop keeps the next multiplication far from 64-bit overflow however
        // many digits follow. The cap is one above INT32_MAX so that "-2147483648" survives;
        // without a minus, the final clamp brings it down to 2147483647.
        if (n > int64_t(INT32_MAX) + 1) n = int64_t(INT32_MAX) + 1;
    }
    if (negative) n = -n;
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

// Reasons the project cannot be written at all; "" when it can.
std::string refusal() {
    // Returns the first reason found. Font size and family are checked separately because
    // font_index folds them into one number: family 1 with size -1 would give 1 * 3 - 1 = 2, a
    // valid index for a different font. Unused forms and menus are skipped, so their font values
    // may still be out of range later on.
    KitProject& k = kit();
    if (k.AppPath.empty()) return "AppPath is empty";
    for (int f = 0; f < kForms; ++f) {
        const KitForm& form = k.Forms[f];
        if (!form_in_use(f)) continue;
        if (form.Font < 0 || form.Font > 2) return "form " + int_to_text(f + 1) + " has font size " + int_to_text(form.Font);
        if (form.FontType < 0 || form.FontType > 1)
            return "form " + int_to_text(f + 1) + " has font family " + int_to_text(form.FontType);
    }
    for (int m = 0; m < kMenus; ++m) {
        const KitMenu& menu = k.Menus[m];
        if (!menu_in_use(m)) continue;
        if (menu.Font < 0 || menu.Font > 2) return "menu " + int_to_text(m + 1) + " has font size " + int_to_text(menu.Font);
        if (menu.FontType < 0 || menu.FontType > 1)
            return "menu " + int_to_text(m + 1) + " has font family " + int_to_text(menu.FontType);
    }
    return {};
}

// Packages lie in a "packages" directory beside the main file, which is where the emitted include
// lines point.
fs::path package(const std::string& filePath, std::string_view name) {
    return fs::path(filePath).parent_path() / "packages" / (std::string(name) + ".tpk");
}

} // namespace

// Flattens family and size into an index into FontArray, three sizes to a family: family 1, size 2
// gives 5, the last entry. Anything outside 0 to 5 gives -1, which callers must test before
// indexing.
int font_index(int fontType, int font) {
    const int i = fontType * 3 + font;
    return i >= 0 && i < kFonts ? i : -1;
}

void write_header_part(OutFile& main) {
    KitProject& k = kit();
    std::string h;
    for (auto pkg : {"System", "String", "Widget", "Db", "Type", "Feature"})
        h.append("#include \"packages/").append(pkg).append(".tpk\"\r\n");
    h.append(kCrLf);
    h.append("System.ldfont(' ','~'-' '+129,\"arial8.tfn\");\r\n");
    h.append("System.ldfont(' ','~'-' '+129,\"couriernew8b.tfn\");\r\n");
    h.append("System.ldfont(' ','~'-' '+129,\"couriernew11b.tfn\");\r\n");
    // Bit i of FontFlag means that FontArray[i] needs no further load line. Bits 0 and 1 start
    // set, so the lambda below never emits those two entries.
    k.FontFlag = 3;
    auto load = [&](int fontType, int font) {
        const int i = font_index(fontType, font);
        // Unused forms and menus come through here unchecked by refusal(), hence the test for -1.
        // The bit test keeps a font shared by several screens to one load line: family 1, size 0
        // is index 3, and its first use raises FontFlag from 3 to 11.
        if (i < 0 || (k.FontFlag >> i) & 1) return;
        h.append("System.ldfont(' ','~'-' '+129,\"").append(kit_text(k.FontArray[i])).append(".tfn\");\r\n");
        k.FontFlag = static_cast<int16_t>(k.FontFlag | (1 << i));
    };
    // One index serves both arrays, which relies on kForms and kMenus being equal.
    for (int i = 0; i < kForms; ++i) {
        load(k.Forms[i].FontType, k.Forms[i].Font);
        load(k.Menus[i].FontType, k.Menus[i].Font);
    }
    h.append("System.ldfont(32, 32+30, \"bitmap.tfn\");\n");
    h.append("\n");
    h.append("/**************************Variable********************************/\r\n");
    h.append(variables());
    h.append("key_code evKeyCode;\r\n");
    h.append("WIDGET pInput;\r\n");
    // Error messages 1 to 4 come from columns 0 to 3 of prompt row 9, escaped because they land
    // inside quoted script strings.
    for (int i = 1; i <= 4; ++i)
        h.append("Widget.SetErrorMsg(")
            .append(int_to_text(i))
            .append(", \"")
            .append(escape_text(kit_text(k.Startup.PromptsMessages[9][i - 1])))
            .append("\");\n");
    // The project's Time_Out is used only in scan mode 0; any other mode gets a fixed timer of 3.
    if (k.Barcode.Scan_Mode == 0)
        h.append("System.set_scan_timer(").append(int_to_text(k.Barcode.Time_Out)).append(");\nSystem.set_scan_mode(1);\n");
    else
        h.append("System.set_scan_timer(3);\nSystem.set_scan_mode(3);\n");
    h.append(kCrLf);
    main << h;
}

// Besides emitting the screens, this records which forms and menus are in use. Screen numbers are
// the array index plus one and keep their gaps, so the third form is pForm3 even when the second
// is unused.
void write_screen_list(OutFile& main) {
    KitProject& k = kit();
    std::string s = "/***** create system menu *****/\n";
    for (std::string_view line : kSystemScreens) s.append(line);
    for (int l = 0; l < kLookups; ++l) {
        if (k.Lookups[l].Number_of_Fields <= 0) continue;
        const std::string n = int_to_text(l + 1);
        s.append("WIDGET pLookupTable").append(n).append("=Widget.CreateScreen(\"LookupTable").append(n).append("\");\n");
    }
    // The remainder is the low ten bits of the selection: 1024 gives 0 and no password screen,
    // 1025 gives 1 and creates it.
    if (selection() % 1024 > 0) s.append("WIDGET pPassword=Widget.CreateScreen(\"Password\");\n");
    // Zero is the value that turns the Auth screen on. write_start_part makes the same test before
    // jumping to pAuth, and the two must agree or the script would name an undeclared screen.
    if (k.Startup.AuthEnabled == 0) s.append("WIDGET pAuth=Widget.CreateScreen(\"Auth\");\n");
    s.append("/*****Create all forms****/\n");
    for (int f = 0; f < kForms; ++f) {
        // Refreshed for each form on every run, so a flag left by an earlier project cannot
        // survive.
        k.FormInUse[f] = form_in_use(f);
        if (!k.FormInUse[f]) continue;
        const std::string n = int_to_text(f + 1);
        s.append("WIDGET pForm").append(n).append("=Widget.CreateScreen(\"");
        s.append(escape_text(kit_text(k.Forms[f].FormName))).append("\");\n");
        // PDF with the form number holds the text passed down to that form; the menu events copy
        // SSave into it before they jump. PDM does the same for menus.
        declare_string(s, "PDF" + n, 256);
    }
    s.append("\n/*****Create all menus****/\n");
    for (int m = 0; m < kMenus; ++m) {
        k.MenuInUse[m] = menu_in_use(m);
        if (!k.MenuInUse[m]) continue;
        const std::string n = int_to_text(m + 1);
        s.append("WIDGET pMenu").append(n).append("=Widget.CreateScreen(\"");
        s.append(escape_text(kit_text(k.Menus[m].MenuName))).append("\");\n");
        declare_string(s, "PDM" + n, 256);
    }
    s.append("\n");
    main << s;
}

// Goes last in the main file, since it uses screens and variables declared by the earlier parts.
void write_start_part(OutFile& main) {
    KitProject& k = kit();
    std::string s = "/*************************Start********************************/\n";
    s.append("Widget.DisplayScreen(pWelcome);\nWidget.Activate(pMainWelcome);\nSystem.msleep(800);\n");
    s.append(k.Startup.AuthEnabled == 0 ? "Widget.JumpToScreen(pWelcome,pAuth,0);\n"
                                        : "Widget.JumpToScreen(pWelcome,pMain,0);\n");
    s.append("IPowerMinute=System.get_auto_pwr_timer(SPowerMinute);\n\n");
    // Copied unchanged into every program. The body does its work only while ScheduleFlag is above
    // 0; user menus set the flag to 0 when activated, which stops the date and battery refresh
    // while they are shown.
    static constexpr std::string_view kSchedule[] = {
        "SCHEDULE 30000",
        "BEGIN",
        "  IF ScheduleFlag>0 THEN    //Need to run the schedule",
        "    System.get_datetime_short(SDateTime);",
        "    Widget.SetVarLabelCaption(pOLBtmMainDate,SDateTime,0);",
        "    batbmpid=System.getbatbmpid();",
        "    SELECT batbmpid IN",
        "      CASE 1:",
        "        Widget.SetBitmap(pOLBtmMainBttry,bitmap_battery_full,0);",
        "        BREAK;",
        "      CASE 2:",
        "        Widget.SetBitmap(pOLBtmMainBttry,bitmap_battery_60,0);",
        "        BREAK;",
        "      CASE 3:",
        "        Widget.SetBitmap(pOLBtmMainBttry,bitmap_battery_30,0);",
        "        BREAK;",
        "      CASE 4:",
        "        Widget.SetBitmap(pOLBtmMainBttry,bitmap_battery_empty,0);",
        "        BREAK;",
        "    END SELECT",
        "    Widget.RefreshOverlay(pOLBtmMain);",
        "    IF ScheduleFlag==2 THEN    //Screen Memory & Battery, need to refresh variable label",
        "      System.getbatmsg(0,STemp);",
        "      Widget.SetVarLabelCaption(pVarLabelMemoryBattery2,STemp,0);",
        "      System.getbatmsg(1,STemp);",
        "      Widget.SetVarLabelCaption(pVarLabelMemoryBattery3,STemp,0);",
        "      Widget.RefreshMainSrn(pMainMemoryBattery);",
        "    END IF",
        "  END IF",
        "END",
        "",
    };
    for (std::string_view line : kSchedule) s.append(line).append(kCrLf);
    // The file test schedule is emitted only for a TestEnabled of exactly 1, with its period and
    // repeat count taken from the project.
    if (k.TestEnabled == 1) {
        s.append("SCHEDULE ").append(int_to_text(k.TestSchedule)).append("\n");
        s.append("BEGIN\n");
        s.append("System.intestfile(").append(int_to_text(k.TestRepeat)).append(");\n");
        s.append("END\n\n");
    }
    main << s;
}

// The caller must hold kitMutex() throughout, because the writers change the shared project as
// well as read it.
bool makeTpk(const std::string& filePath) {
    KitProject& k = kit();
    runLog() = RunLog{};
    // Checked before any file is opened, so a refused project leaves earlier output untouched.
    if (const std::string why = refusal(); !why.empty()) {
        runLog().fail("nothing written: " + why);
        return false;
    }
    if (filePath.empty()) {
        runLog().fail("nothing written: the main file has no name");
        return false;
    }
    OutFile main(filePath, OutFile::Create);
    if (!main.isOpen()) return false;

    // has_output_table reads column 8, so values from an earlier run are cleared before any writer
    // starts.
    for (auto& row : k.InputFlag) row[8] = 0;
    const fs::path ini = fs::path(k.AppPath) / "Quornwork.ini";
    // Read before the writers run, so they all see the same index. Text without a leading number
    // gives 0.
    k.DbIndex = leading_number(platform::ini::getString(ini, "Build Option", "DB Index", "0"));

    write_header_part(main);
    main << "/********************Widget part**************************/\r\n";
    write_screen_list(main);

    main << "#include \"packages/UsrFrmWidget.tpk\"\n";
    // The call for form 0 creates the file and the rest append to it, so the loop must start at 0
    // and must not skip unused forms; otherwise text from an earlier run could remain. The other
    // form and menu loops follow the same pattern.
    for (int f = 0; f < kForms; ++f) write_user_form_widgets(package(filePath, "UsrFrmWidget"), f > 0, f);
    main << "\n#include \"packages/SysMnuWidget.tpk\"\n";
    write_sys_menu_widgets(package(filePath, "SysMnuWidget"));
    main << "#include \"packages/UsrMnuWidget.tpk\"\n";
    for (int m = 0; m < kMenus; ++m) write_user_menu_widgets(package(filePath, "UsrMnuWidget"), m > 0, m);

    main << "\r\n/*********************Database part**************************/\r\n";
    compute_record_lengths();
    write_database_part(main);

    main << "/***** Event action *****/\n#include \"packages/SysMnuEvent.tpk\"\n";
    write_sys_menu_events(package(filePath, "SysMnuEvent"));
    main << "#include \"packages/UsrFrmEvent.tpk\"\n";
    for (int f = 0; f < kForms; ++f) write_user_form_events(package(filePath, "UsrFrmEvent"), f > 0, f);
    main << "#include \"packages/UsrMnuEvent.tpk\"\n";
    for (int m = 0; m < kMenus; ++m) write_user_menu_events(package(filePath, "UsrMnuEvent"), m > 0, m);

    write_start_part(main);

    // Widened first so that adding 2 cannot overflow. The index advances by two and wraps at 1000:
    // 997 becomes 999, and 998 becomes 0.
    const int64_t next = (int64_t(k.DbIndex) + 2) % 1000;
    // A failure here makes the run return false, but the files already written stay in place.
    if (!platform::ini::putString(ini, "Build Option", "DB Index", int_to_text(next)))
        runLog().fail("cannot write \"" + ini.string() + "\"");
    // Closed before the log is tested, so that a failure logged while closing still counts in the
    // result.
    main.close();
    return !runLog().failed();
}

} // namespace generator
