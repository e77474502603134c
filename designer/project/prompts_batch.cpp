/*
 * Fills, refits, imports and resets the prompt texts of a batch project. kGroups describes the
 * prompts area group by group and kLines holds one row of default texts per line in the same
 * order, so the loaders walk both with one running index. RefitPrompts decides by the state's
 * flags whether the present texts are kept and refitted or replaced by defaults; ImportPrompts
 * copies another project's texts in and then relies on that choice. The changing operations
 * compare a snapshot of the prompts and startup block to report whether the record really changed.
 */
#include "designer/project/prompts_batch.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "designer/project/portmenus.h"
#include "designer/project/record_io.h"
#include "designer/project/prompts_sx.h"
#include "designer/project/text.h"

namespace designer {

namespace {

// One array of equal-length lines in the prompts area. The walkers reach the lines by offset, so
// the groups need no code of their own.
struct Group {
    std::size_t offset;  // in the area
    std::size_t length;  // characters per line (21 or 16)
    int count;
    const char* word;    // the group word of the keys
};

// Offset, line length and line count are taken from the member itself, so they follow a change of
// SXPromptsArea. The key word is given apart because it can differ from the member name, as with
// DataDel and \"DataDe\".
#define CORVANE_GROUP(member, word)                                                      \
    Group {                                                                              \
        offsetof(SXPromptsArea, member), sizeof(SXPromptsArea::member[0]),              \
            static_cast<int>(std::extent_v<decltype(SXPromptsArea::member)>), word        \
    }

// The order must match the blocks of kLines, since a row there is found only by counting lines
// through these groups.
constexpr Group kGroups[] = {
    CORVANE_GROUP(MainMenu, "MainMenu"),       CORVANE_GROUP(Util, "Util"),
    CORVANE_GROUP(DelData, "DelData"),         CORVANE_GROUP(Confirm, "Confirm"),
    CORVANE_GROUP(MemPower, "MemPower"),       CORVANE_GROUP(LoadLookup, "LoadLookup"),
    CORVANE_GROUP(Settings, "Settings"),       CORVANE_GROUP(UpldPort, "UpldPort"),
    CORVANE_GROUP(DwldPort, "DwldPort"),       CORVANE_GROUP(BaudRate, "BaudRate"),
    CORVANE_GROUP(Backlight, "Backlight"),     CORVANE_GROUP(DataDel, "DataDe"),
    CORVANE_GROUP(EntOpt, "EntOpt"),           CORVANE_GROUP(ViewSettings, "ViewSettings"),
    CORVANE_GROUP(SysFault, "SysFault"),       CORVANE_GROUP(Upload, "Upload"),
    CORVANE_GROUP(SetPhoneNum, "SetPhoneNum"), CORVANE_GROUP(SaveRec, "SaveRec"),
    CORVANE_GROUP(DelRec, "DelRec"),           CORVANE_GROUP(AutoDelData, "AutoDelData"),
    CORVANE_GROUP(SetPWD, "SetPWD"),           CORVANE_GROUP(Connecting, "Connecting"),
    CORVANE_GROUP(ModemConn, "ModemConn"),     CORVANE_GROUP(ErrMsg, "ErrMsg"),
    CORVANE_GROUP(Misc, "Misc"),               CORVANE_GROUP(MiscCont, "MiscCont"),
};
#undef CORVANE_GROUP

// A port-3 line of the S type: its text follows BluetoothUse (see kPort3).
constexpr const char* kPort3 = nullptr;

// The page's default texts, in record order: S small, S large, X small, X large. These differ
// from the new-project texts of SXPromptsInit on purpose; both sets are kept.
struct Line {
    // kPort3 may stand only in the two S columns: LoadSPrompts replaces it with a real text, while
    // LoadXPrompts passes its text on without a check.
    const char* sSmall;
    const char* sLarge;
    const char* xSmall;
    const char* xLarge;
};

// One row per line of the area, blank lines included; leaving one out would shift the texts of the
// lines after it. The port menu rows are separate from the tables in portmenus.cpp, so a change to
// one set does not reach the other.
constexpr Line kLines[] = {
    // MainMenu
    {"1.Run Prog.", "1.Run Prog.", "1.Run Program", "1.Run Program"},
    {"2.Utilities", "2.Utilities", "2.Utilities", "2.Utilities"},
    {"", "", "", ""},
    // Util
    {"1.Transfer Files", "1.Trans File", "1.Transfer Files", "1.Trans File"},
    {"2.Browse Records", "2.Browse", "2.Browse Records", "2.Browse Record"},
    {"3.Clear Records", "3.Clear", "3.Clear Records", "3.Clear Records"},
    {"4.Reader Test", "4.Read Test", "4.Reader Test", "4.Read Test"},
    {"5.Settings", "5.Settings", "5.Settings", "5.Settings"},
    {"1 Get Program", "1.Get Prog.", "1.Get Program", "1.Get Program"},
    {"2 Send Data", "2.Send Data", "2.Send Data", "2.Send Data"},
    {"3 Get Lookup", "3.Get Lookup", "3.Get Lookup", "3.Get Lookup"},
    // DelData
    {"Clear Records:", "Clear Data:", "Clear Records:", "Clear Records:"},
    {"1.All", "1.All", "1.All", "1.All"},
    {"2.Last Collected", "2.Last One", "2.Last Collected", "2.Last One"},
    {"[ESC]:Cancel", "[ESC]:Cancel", "[ESC]: Cancel", "[ESC]: Cancel"},
    // Confirm
    {"Are you sure", "Are you sure", "Are you sure", "Are you sure"},
    {"1.Yes", "1.Yes", "1.Yes", "1.Yes"},
    {"2.No", "2.No", "2.No", "2.No"},
    // MemPower (16)
    {"RAM:", "RAM:", "Free RAM:", "Free RAM:"},
    {"Batt voltage", "Batt voltage", "Battery voltage", "Battery voltage"},
    {"Main:", "Main:", "Main:", "Main:"},
    {"Backup:", "Backup:", "Backup:", "Backup:"},
    // LoadLookup
    {"Download:", "Download:", "Download:", "Download:"},
    {"1st Lookup", "1st Lookup", "1st lookup file", "1st lookup file"},
    {"2nd Lookup", "2nd Lookup", "2nd lookup file", "2nd lookup file"},
    {"3rd Lookup", "3rd Lookup", "3rd lookup file", "3rd lookup file"},
    {"All files", "All files", "All lookup files", "All lookup"},
    {" 1:Go on", " 1:Go on", " 1:Go on", " 1:Go on"},
    {" 2:Cancel", " 2:Cancel", " 2:Cancel", " 2:Cancel"},
    // Settings
    {"  [SETTINGS]", "[Settings]", "  [SETTINGS]", "[Settings]"},
    {"1.View Settings", "1.View", "1.View Settings", "1.View Settings"},
    {"2.Upload Method", "2.Upload", "2.Upload Method", "2.Upload"},
    {"3.Download Method", "3.Download", "3.Download Method", "3.Download"},
    {"4.Transmit speed", "4.Speed", "4.Transmit speed", "4.Trans Speed"},
    {"5.Backlight", "5.Backlight", "5.Backlight", "5.Backlight"},
    {"6.Data Deletion", "6.Deletion", "6.Data Deletion", "6.Data Deletion"},
    {"7.Record Prompts", "7.RecordPrompt", "7.Record Prompts", "7.Record Prompt"},
    // UpldPort
    {"Send Data or", "Send via:", "Send Data via:", "Send Data via:"},
    {"Lookup file via:", "1.Cradle-IR", "1.Direct-RS232", "1.Direct-RS232"},
    {"1.Cradle-IR", "2.IrDA", "2.Cradle-IR", "2.Cradle-IR"},
    {"2.IrDA", kPort3, "3.IrDA", "3.IrDA"},
    {kPort3, "4. A/C", "4.Keyboard Wedge", "4.KB Wedge"},
    {"4. Acoustic Co.", "", "5.Modem", "5.Modem"},
    // DwldPort
    {"Get Program", "Get Prog via", "Get Program or", "Get Prog via:"},
    {"or Lookup file", "1.Cradle-IR", "Lookup files via:", "1.Direct-RS232"},
    {"via:", "2.IrDA", "1.Direct-RS232", "2.Cradle-IR"},
    {"1.Cradle-IR", kPort3, "2.Cradle-IR", "3.IrDA"},
    {"2.IrDA", "", "3.IrDA", "4.Modem"},
    {kPort3, "", "4.Modem", ""},
    // BaudRate
    {"1.115200 bps", "1.115200 bps", "Baud rate:115200 bps", "1.115200 bps"},
    {"2. 57600 bps", "2. 57600 bps", "Baud rate: 57600 bps", "2. 57600 bps"},
    {"3. 38400 bps", "3. 38400 bps", "Baud rate: 38400 bps", "3. 38400 bps"},
    {"4. 19200 bps", "4. 19200 bps", "Baud rate: 19200 bps", "4. 19200 bps"},
    {"5.  9600 bps", "5.  9600 bps", "Baud rate:  9600 bps", "5.  9600 bps"},
    // Backlight
    {"Disable", "Disable B/L", "Disable Backlight", "Disable B/L"},
    {"Enable", "Enable B/L", "Enable Backlight", "Enable B/L"},
    {"Turn B/L off if", "Duration:", "Turn Backlight off", "Duration:"},
    {"idle for _0 sec.", "  _0 sec.", "if idle for _0 sec.", "  _0 sec."},
    // DataDe
    {"Erase data after", "Erase data", "Erase data after", "Erase data"},
    {"uploading:", "after upload", "uploading:", "after upload"},
    {"1.Manual", "1.Manual", "1.Manual", "1.Manual"},
    {"2.Automatic", "2.Automatic", "2.Automatic", "2.Automatic"},
    // EntOpt
    {"1.No Prompt", "1.No Prompt", "1.No Prompt", "1.No Prompt"},
    {"2.Show Count", "2.Show Count", "2.Show Count", "2.Show Count"},
    {"3.Show Data", "3.Show Data", "3.Show Data", "3.Show Data"},
    {"", "Stay __00ms", "", "Stay __00ms"},
    {"Prompt stay on", "", "Prompt stay on", ""},
    {"LCD: __00 ms", "", " screen : __00 ms", ""},
    // ViewSettings
    {"Upload:", "Upload via", "Upload:", "Upload via"},
    {"Download:", "Download via", "Download:", "Download via"},
    {"Baud Rate:", "BaudRate", "Baud Rate:", "BaudRate"},
    {"Backlight:", "Backlight", "Backlight:", "Backlight"},
    {" Duration:", "DataDeletion", " Duration:", "DataDeletion"},
    {"EraseData:", "Entry Option", "EraseData:", "Entry Option"},
    {"Prompt:", "Prompt", "Prompt:", "Prompt:"},
    {"Duration:", "Duration", "Duration:", "Duration:"},
    // SysFault (16)
    {"System fault", "System fault", "System fault !!", "System fault !!"},
    {"Please call", "Please call", "Please call for", "Please call for"},
    {"for service!", "for service!", "service !!", "service !!"},
    // Upload
    {"All(1 by 1)", "All(1 by 1)", "All(one by one)", "All(one by one)"},
    {"All(append)", "All(append)", "All(append)", "All(append)"},
    {"Next file:", "Next file:", "Next data file:", "Next data file:"},
    {" 1:Go on", " 1:Go on", " 1:Go on", " 1:Go on"},
    {" 2:Cancel", " 2:Cancel", " 2:Cancel", " 2:Cancel"},
    // SetPhoneNum (16)
    {"Transmit via:", "Via: MODEM", "Transmit via:", "Transmit via:"},
    {"Modem", "Phone Number", "Modem", "Modem"},
    {"Phone number:", "", "Phone number:", "Phone number:"},
    // SaveRec (16)
    {"Updated!!", "Updated!!", "Data updated!!", "Data updated!!"},
    {"Inserted!!", "Inserted!!", "Data inserted!!", "Data inserted!!"},
    {"Memory Full!", "Memory Full!", "Memory Full!", "Memory Full!"},
    {"Press [ESC]", "Press [ESC]", "Press [ESC] key", "Press [ESC] key"},
    {"Output OK!!", "Output OK!!", "Output OK!!", "Output OK!!"},
    // DelRec
    {"Del record?", "Del record?", "Delete record ?", "Delete record ?"},
    {"7>Yes   9>No)", "7>Yes   9>No)", "7>Yes   9>No)", "7>Yes   9>No)"},
    {"Are You sure", "Are You sure", "Are You sure", "Are You sure"},
    {"1>Yes   3>No", "1>Yes   3>No", "1>Yes   3>No", "1>Yes   3>No"},
    {"Deleted!!", "Deleted!!", "Data deleted!!", "Data deleted!!"},
    // AutoDelData (16)
    {"Transf. done", "Transf. done", "Transf. done", "Transf. done"},
    {"Deleting...", "Deleting...", "Deleting...", "Deleting..."},
    {"All files", "All files", "All files", "All files"},
    // SetPWD (16)
    {"Password:", "Password:", "Password:", "Password:"},
    {" Invalid !!", " Invalid !!", " Invalid !!", " Invalid !!"},
    // Connecting (16)
    {"Waiting..", "Waiting..", "Waiting..", "Waiting.."},
    {"Press ESC to", "Press ESC to", "Press ESC to", "Press ESC to"},
    {"cancel.", "cancel.", "cancel.", "cancel."},
    // ModemConn (16)
    {"Initialize..", "Initialize..", "Initialize..", "Initialize.."},
    {"Waiting..", "Waiting..", "Waiting..", "Waiting.."},
    {"Connect OK!!", "Connect OK!!", "Connect OK!!", "Connect OK!!"},
    // ErrMsg
    {"Wrong data type!", "Wrong type!", "Wrong data type!", "Wrong data type!"},
    {"Data too short!!", "Too short!", "Data is too short!!", "Data too short!!"},
    {"Data too long!!", "Too long!", "Data is too long!!", "Data too long!!"},
    {"Wrong Lead Code!", "Wrong Code!", "Wrong Leading Code!", "Wrong Leading Code!"},
    {"Data not found!!", "Not found!", "Data not found!!", "Data not found!!"},
    {"Press any key...", "Press a key", "Press any key...", "Press any key..."},
    // Misc (16)
    {"Loading...", "Loading...", "Downloading...", "Downloading..."},
    {"Loaded OK!", "Loaded OK!", "Downloaded OK!", "Downloaded OK!"},
    {"Load failed!", "Load failed!", "Download failed", "Download failed"},
    {"Please wait.", "Please wait.", "Please wait...", "Please wait..."},
    {"Sending...", "Sending...", "Sending data...", "Sending data..."},
    {"Transf.:", "Transf.:", "Transfered:", "Transfered:"},
    {"Done", "Done", "Done", "Done"},
    {"Time Out!!!", "Time Out!!!", "Time Out!!!", "Time Out!!!"},
    // MiscCont
    {"F8:Edit  F9:Del", "F8:Ed F9:Del", "FN+<:Edit  FN+>:Del", "FN<:Ed  FN>:Del"},
    {"[Enter]: Select", "Enter:Select", "[Enter]: Select", "Enter:Select"},
    {"[ ESC ]: Cancel", "ESC :Cancel", "[ ESC ]: Cancel", "ESC :Cancel"},
};

// Total number of lines in the groups, computed at compile time for the check below.
constexpr int lineCount() {
    int n = 0;
    for (const Group& g : kGroups) n += g.count;
    return n;
}
// Catches a missing or surplus row when a group changes size, but not two rows in the wrong order.
static_assert(lineCount() == static_cast<int>(std::size(kLines)));

// The S port-3 entries: modem while BluetoothUse takes it, Bluetooth (Item7) otherwise.
struct Port3 {
    // `modem` is stored under the line's ordinary key, `bluetooth` under Item7 of the same group.
    const char* modem;
    const char* bluetooth;
    unsigned bluetoothValues;  // bit per BluetoothUse value 0-3
};
// The upload mask has bits 1 and 3 set, the download mask bits 2 and 3. With BluetoothUse 2 the
// upload menu therefore shows the modem and the download menu Bluetooth.
constexpr Port3 kUploadSmall{"3. Modem", "3. Bluetooth SPP", (1u << 1) | (1u << 3)};
constexpr Port3 kUploadLarge{"3.Modem", "3.BT SPP", (1u << 1) | (1u << 3)};
constexpr Port3 kDownloadSmall{"3.Modem", "3.Bluetooth SPP", (1u << 2) | (1u << 3)};
constexpr Port3 kDownloadLarge{"3.Modem", "3.Bluetooth SPP", (1u << 2) | (1u << 3)};

struct Extended {
    const char* sSmall;
    const char* sLarge;
    const char* xSmall;
    const char* xLarge;
};
// Row i is the default of ExtendedSettingLines[i] in the startup block. These lines lie outside
// the prompts area, so they are not part of kGroups and are loaded and refitted separately.
constexpr Extended kExtended[5] = {
    {"8.Set Date/Time", "8.Set Time", "8.Set Date/Time", "8.Set Date"},
    {"Buzzer", "Buzzer", "Buzzer", "Buzzer"},
    {"9.Key Click", "9.Key Click", "9.Key Click", "9.Key Click"},
    {"2.Barcode Read", "2.Barcode", "2.Barcode Good Read", "2.Barcode Read"},
    {"3.Warning Beep", "3.Warning", "3.Warning Beep", "3.Warning Beep"},
};

// A type other than kTypeS is handled as X by the functions here.
bool IsTypeS(const DesignerState& s) { return s.TerminalType == kTypeS; }

// Builds the language file key for line `pos`, counted from 0, of a group. An empty `font` leaves
// the font word out, giving for instance \"Default MemPower Item1\", while the first upload line
// in small font is \"Default small UpldPort Item1\".
std::string ItemKey(std::string_view font, const Group& g, int pos) {
    std::string key = "Default ";
    if (!font.empty()) key.append(font).push_back(' ');
    const std::string_view word = g.word;
    // This group carries a number in the word as well and counts its items from 0: its second line
    // in small font is \"Default small DataDe2 Item1\".
    if (word == "DataDe") return key + "DataDe" + std::to_string(pos + 1) + " Item" + std::to_string(pos);
    // Settings items count from 0, the other groups reaching this line from 1.
    const int item = word == "Settings" ? pos : pos + 1;
    return key.append(word).append(" Item").append(std::to_string(item));
}

char* FieldOf(SXPromptsArea& area, const Group& g, int pos) {
    return reinterpret_cast<char*>(&area) + g.offset + g.length * static_cast<std::size_t>(pos);
}

// Must be taken before the first change to the record. It covers the prompts area and the whole
// startup block, so a changed font counts as a difference, but a change of PromptsImported or
// PromptsEdited alone does not.
struct Snapshot {
    SXPromptsArea prompts;
    SXStartupBlock startup;
    explicit Snapshot(const DesignerState& s) : prompts(s.SX.Prompts), startup(s.SX.Startup) {}
    bool differs(const DesignerState& s) const {
        // The comparison is by bytes, so a line whose padding alone changed also counts as
        // changed.
        return std::memcmp(&prompts, &s.SX.Prompts, sizeof prompts) != 0 ||
               std::memcmp(&startup, &s.SX.Startup, sizeof startup) != 0;
    }
};

const char* SectionOf(const DesignerState& s) { return IsTypeS(s) ? "SPrompts" : "XPrompts"; }

// `width` is the width for 21-byte lines and must belong to the same font as `large`, because the
// text is chosen by one and cut or padded by the other.
void LoadExtendedLines(DesignerState& s, bool large, int width) {
    for (int i = 0; i < 5; ++i) s.SX.Startup.ExtendedSettingLines[i].fit(DefaultExtendedLine(s, i, large), width);
}

} // namespace

// Writes the S texts into `area`, which may be the state's own prompts: only the type settings,
// font, widths and BluetoothUse steer the loop, never the old texts. Returns the width used for
// the 21-byte lines.
int LoadSPrompts(const DesignerState& s, SXPromptsArea& area) {
    const bool large = s.SX.Startup.LargeFontPrompts != 0;
    const std::string_view font = large ? "large" : "small";
    // In small font the 16-byte lines take a fixed 15, which leaves their last byte NUL; large
    // font uses LineWidth[1] for both line lengths.
    const int w16 = large ? s.LineWidth[1] : 15;
    const int w21 = large ? s.LineWidth[1] : s.LineWidth[0];
    const std::uint8_t bluetooth = s.SX.Startup.BluetoothUse;

    // Runs on across the groups without a restart, because kLines is one flat table.
    int index = 0;
    for (const Group& g : kGroups) {
        for (int pos = 0; pos < g.count; ++pos, ++index) {
            const char* def = large ? kLines[index].sLarge : kLines[index].sSmall;
            std::string key = ItemKey(font, g, pos);
            if (def == kPort3) {
                // Also keeps the shift below in range. Because the line is skipped, `area` must
                // already hold a usable text there.
                if (bluetooth > 3) continue;  // a value from elsewhere: the line stays as it was
                const bool upload = std::string_view(g.word) == "UpldPort";
                const Port3& p = upload ? (large ? kUploadLarge : kUploadSmall) : (large ? kDownloadLarge : kDownloadSmall);
                // With BluetoothUse 1, the small-font upload line moves from Item5 to \"Default
                // small UpldPort Item7\" and its fallback becomes \"3. Bluetooth SPP\"; the
                // download line keeps its own key and the modem text.
                if (p.bluetoothValues & (1u << bluetooth)) {
                    key = std::string("Default ") + std::string(font) + " " + g.word + " Item7";
                    def = p.bluetooth;
                } else {
                    def = p.modem;
                }
            }
            fixstr::fit(FieldOf(area, g, pos), g.length, GetIniStr(s.LangFile, "SPrompts", key, def),
                        g.length == 16 ? w16 : w21);
        }
    }
    return w21;
}

// The X counterpart of LoadSPrompts. Its 16-byte lines do not depend on the font: they use a key
// without a font word, the small default text and LineWidth[1] in either case.
int LoadXPrompts(const DesignerState& s, SXPromptsArea& area) {
    const bool large = s.SX.Startup.LargeFontPrompts != 0;
    const std::string_view font = large ? "large" : "small";
    const int w16 = s.LineWidth[1];
    const int w21 = large ? s.LineWidth[1] : s.LineWidth[0];

    int index = 0;
    for (const Group& g : kGroups) {
        for (int pos = 0; pos < g.count; ++pos, ++index) {
            const bool narrow = g.length == 16;
            // With the large font, a 21-byte line takes xLarge, but the first MemPower line still
            // takes xSmall, \"Free RAM:\".
            const char* def = large && !narrow ? kLines[index].xLarge : kLines[index].xSmall;
            const std::string key = ItemKey(narrow ? std::string_view() : font, g, pos);
            fixstr::fit(FieldOf(area, g, pos), g.length, GetIniStr(s.LangFile, "XPrompts", key, def),
                        narrow ? w16 : w21);
        }
    }
    return w21;
}

// Chooses the loader by the state's terminal type; both return the width for 21-byte lines.
int LoadBatchPrompts(const DesignerState& s, SXPromptsArea& area) {
    return IsTypeS(s) ? LoadSPrompts(s, area) : LoadXPrompts(s, area);
}

std::string DefaultExtendedLine(const DesignerState& s, int i, bool large) {
    // Guards the index into the five rows of kExtended; a line number outside them gives an empty
    // text.
    if (i < 0 || i > 4) return {};
    const Extended& e = kExtended[i];
    const bool typeS = IsTypeS(s);
    const char* def = typeS ? (large ? e.sLarge : e.sSmall) : (large ? e.xLarge : e.xSmall);
    const std::string key =
        std::string(large ? "Default large" : "Default small") + " Setting zExtendedStr Item" + std::to_string(i);
    return GetIniStr(s.LangFile, SectionOf(s), key, def);
}

// Brings the texts to the current type's widths and returns whether the record changed.
// `promptWidth` receives the width for 21-byte lines on both paths. LineWidth, the terminal type
// and LargeFontPrompts must be up to date first, as they decide the widths.
bool RefitPrompts(DesignerState& s, int& promptWidth) {
    const Snapshot before(s);
    const bool large = s.SX.Startup.LargeFontPrompts != 0;
    // Texts from a file, an import or an edit belong to the user and are only cut or padded. With
    // none of these flags set they are defaults, so they can be loaded afresh for the present type
    // and font.
    if (s.HasFile != kFalse || s.PromptsImported != kFalse || s.PromptsEdited) {
        // The same widths as in the two loaders, so refitted and freshly loaded lines are laid out
        // alike.
        const int w16 = IsTypeS(s) && !large ? 15 : s.LineWidth[1];
        const int w21 = large ? s.LineWidth[1] : s.LineWidth[0];
        int index = 0;
        for (const Group& g : kGroups) {
            for (int pos = 0; pos < g.count; ++pos, ++index)
                RefitPromptLine(FieldOf(s.SX.Prompts, g, pos), g.length, g.length == 16 ? w16 : w21);
        }
        for (FixStr<21>& line : s.SX.Startup.ExtendedSettingLines) RefitPromptLine(line.bytes, 21, w21);
        promptWidth = w21;
    } else {
        LoadBatchPrompts(s, s.SX.Prompts);
        promptWidth = large ? s.LineWidth[1] : s.LineWidth[0];
        LoadExtendedLines(s, large, promptWidth);
    }
    return before.differs(s);
}

// A refusal sets `error` and leaves the state and `promptWidth` as they were, since the file is
// read into a scratch record and checked before anything is copied. On success only the prompts,
// the extended lines and the font are taken over; the project keeps its own type and BluetoothUse.
PromptsImport ImportPrompts(DesignerState& s, const std::filesystem::path& file, int& promptWidth) {
    PromptsImport result;
    auto scratch = std::make_unique<SXProjectRecord>();
    const ReadResult read = ReadProjectFile(file, *scratch);
    if (!read.ok) {
        result.error = read.error.empty() ? "The file cannot be read." : read.error;
        return result;
    }
    const ProjectFileKind kind = KindOfTag(read.tag);
    if (kind != ProjectFileKind::BatchS && kind != ProjectFileKind::BatchX) {
        result.error = "The file is not a batch project file.";
        return result;
    }
    // A read counts as ok once the tag is there, so a truncated file gets this far and would
    // otherwise bring in lines it never held.
    if (!read.complete()) {
        result.error = "The file is shorter than a whole project.";
        return result;
    }

    const Snapshot before(s);
    s.SX.Prompts = scratch->Prompts;
    for (int i = 0; i < 5; ++i) s.SX.Startup.ExtendedSettingLines[i] = scratch->Startup.ExtendedSettingLines[i];
    // Has to be copied before the refit, which picks its widths by this font.
    s.SX.Startup.LargeFontPrompts = scratch->Startup.LargeFontPrompts;
    // Must be set before RefitPrompts. In a project without a file or edits the refit would
    // otherwise load the defaults over the texts just imported.
    s.PromptsImported = kTrue;
    RefitPrompts(s, promptWidth);
    const bool fileIsS = kind == ProjectFileKind::BatchS;
    // A file of the other type brings that type's port list, which refitting alone would keep.
    // Running this after the refit replaces both menus with those of the project's own type.
    if (fileIsS != IsTypeS(s)) RewritePortMenus(s);

    result.ok = true;
    // Measured from before the copy. The result of RefitPrompts is not used because its own
    // snapshot already contains the imported texts.
    result.changed = before.differs(s);
    return result;
}

// Undoes imports and edits: a project with a file returns to the texts, extended lines and font
// held in the state's backups, one without returns to new-project texts in small font. Returns
// whether the record changed.
bool ResetAllPrompts(DesignerState& s) {
    const Snapshot before(s);
    // With both flags off and no file, the next RefitPrompts loads default texts again instead of
    // refitting the present ones.
    s.PromptsImported = kFalse;
    s.PromptsEdited = false;
    if (s.HasFile != kFalse) {
        // The backup is copied as it stands, without a refit to the current widths.
        s.SX.Prompts = s.SXPromptsBackup;
        for (int i = 0; i < 5; ++i) s.SX.Startup.ExtendedSettingLines[i] = s.ExtendedLines[std::size_t(i)];
        s.SX.Startup.LargeFontPrompts = s.LargeFontBackup;
    } else {
        s.SX.Startup.LargeFontPrompts = 0;
        SXPromptsInit(s);
        // Small font goes with LineWidth[0], the same pairing that RefitPrompts uses.
        LoadExtendedLines(s, false, s.LineWidth[0]);
    }
    return before.differs(s);
}

} // namespace designer
