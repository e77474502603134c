/*
 * Fills the batch record's prompts area by walking two parallel constant tables: one gives the
 * place and shape of each group of lines in the area, the other the key and built-in texts of each
 * line. For every line SXPromptsInit picks the section, key and default of the current type, asks
 * the language file and fits the answer to the display width. Only their order ties a text to its
 * field, so both tables must change together. Terminal type, line widths, language file and
 * BluetoothUse must be set in the state before the call, since they decide the result.
 */
#include "designer/project/prompts_sx.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "designer/project/text.h"

namespace designer {

namespace {

struct Group {
    std::size_t offset;  // in the area
    std::size_t length;  // characters per line (21 or 16)
    int count;
    // Read for the X type only; S lookups use the key as it stands in kLines.
    bool xDropsSmall;    // the X table's keys leave out "small "
};

// Takes offset, line length and line count from the member's own declaration, so they cannot drift
// from the record. sizeof of element 0 is the size of one line and extent_v the first dimension: a
// member declared as char[3][21] gives length 21 and count 3. SXPromptsArea has to stay a plain
// standard-layout struct for offsetof to be dependable.
#define CORVANE_GROUP(member, drop)                                                      \
    Group {                                                                              \
        offsetof(SXPromptsArea, member), sizeof(SXPromptsArea::member[0]),              \
            static_cast<int>(std::extent_v<decltype(SXPromptsArea::member)>), drop        \
    }

// The area's groups in record order; the lines below follow the same order.
constexpr Group kGroups[] = {
    CORVANE_GROUP(MainMenu, false),     CORVANE_GROUP(Util, false),
    CORVANE_GROUP(DelData, false),      CORVANE_GROUP(Confirm, false),
    CORVANE_GROUP(MemPower, true),      CORVANE_GROUP(LoadLookup, false),
    CORVANE_GROUP(Settings, false),     CORVANE_GROUP(UpldPort, false),
    CORVANE_GROUP(DwldPort, false),     CORVANE_GROUP(BaudRate, false),
    CORVANE_GROUP(Backlight, false),    CORVANE_GROUP(DataDel, false),
    CORVANE_GROUP(EntOpt, false),       CORVANE_GROUP(ViewSettings, false),
    CORVANE_GROUP(SysFault, true),      CORVANE_GROUP(Upload, false),
    CORVANE_GROUP(SetPhoneNum, false),  CORVANE_GROUP(SaveRec, true),
    CORVANE_GROUP(DelRec, false),       CORVANE_GROUP(AutoDelData, true),
    CORVANE_GROUP(SetPWD, true),        CORVANE_GROUP(Connecting, true),
    CORVANE_GROUP(ModemConn, true),     CORVANE_GROUP(ErrMsg, false),
    CORVANE_GROUP(Misc, true),          CORVANE_GROUP(MiscCont, false),
};
#undef CORVANE_GROUP

// One prompt line with the texts of both types side by side. The row holds no position of its own:
// its index in kLines, counted through the groups, decides which field receives it.
struct Line {
    // Also the base from which xKey derives the X key, so an edit here changes the lookup of both
    // types.
    const char* key;  // the S table's key
    const char* s;    // S type default
    const char* x;    // X type default
};

// Rows run group by group in the order of kGroups: MainMenu takes 0-2, Util 3-10, and DelData
// starts at 11. Keys are looked up exactly as spelled, and their numbering is no guide to the
// position: Settings starts at Item0 where Util starts at Item1, and the DataDel rows each have
// their own group word. Tidying a key would ask the language file for a different entry.
constexpr Line kLines[] = {
    {"Default small MainMenu Item1", "1.Run Prog.", "1.Run Program"},  // MainMenu 0
    {"Default small MainMenu Item2", "2.Utilities", "2.Utilities"},  // MainMenu 1
    {"Default small MainMenu Item3", "", ""},  // MainMenu 2
    {"Default small Util Item1", "1 Transfer Files", "1 Transfer Files"},  // Util 0
    {"Default small Util Item2", "2 Browse Records", "2 Browse Records"},  // Util 1
    {"Default small Util Item3", "3 Clear Records", "3 Clear Records"},  // Util 2
    {"Default small Util Item4", "4 Reader Test", "4 Reader Test"},  // Util 3
    {"Default small Util Item5", "5 Settings", "5 Settings"},  // Util 4
    {"Default small Util Item6", "1 Get Program", "1 Get Program"},  // Util 5
    {"Default small Util Item7", "2 Send Data", "2 Send Data"},  // Util 6
    {"Default small Util Item8", "3 Get Lookup", "3 Get Lookup"},  // Util 7
    {"Default small DelData Item1", "Delete data:", "Delete data:"},  // DelData 0
    {"Default small DelData Item2", "1.All data", "1.All data"},  // DelData 1
    {"Default small DelData Item3", "2.Last one", "2.Last one"},  // DelData 2
    {"Default small DelData Item4", "3.Cancel", "3.Cancel"},  // DelData 3
    {"Default small Confirm Item1", "Are you sure", "Are you sure"},  // Confirm 0
    {"Default small Confirm Item2", "1.Yes", "1.Yes"},  // Confirm 1
    {"Default small Confirm Item3", "2.No", "2.No"},  // Confirm 2
    {"Default small MemPower Item1", "RAM:", "Free RAM:"},  // MemPower 0
    {"Default small MemPower Item2", "Batt voltage", "Battery voltage"},  // MemPower 1
    {"Default small MemPower Item3", "Main:", "Main:"},  // MemPower 2
    {"Default small MemPower Item4", "Backup:", "Backup:"},  // MemPower 3
    {"Default small LoadLookup Item1", "Download:", "Download:"},  // LoadLookup 0
    {"Default small LoadLookup Item2", "1st Lookup", "1st lookup file"},  // LoadLookup 1
    {"Default small LoadLookup Item3", "2nd Lookup", "2nd lookup file"},  // LoadLookup 2
    {"Default small LoadLookup Item4", "3rd Lookup", "3rd lookup file"},  // LoadLookup 3
    {"Default small LoadLookup Item5", "All files", "All lookup files"},  // LoadLookup 4
    {"Default small LoadLookup Item6", " 1:Go on", " 1:Go on"},  // LoadLookup 5
    {"Default small LoadLookup Item7", " 2:Cancel", " 2:Cancel"},  // LoadLookup 6
    {"Default small Settings Item0", "  [SETTINGS]", "  [SETTINGS]"},  // Settings 0
    {"Default small Settings Item1", "1.View Settings", "1.View Settings"},  // Settings 1
    {"Default small Settings Item2", "2.Upload Method", "2.Upload Method"},  // Settings 2
    {"Default small Settings Item3", "3.Download Method", "3.Download Method"},  // Settings 3
    {"Default small Settings Item4", "4.Transmit Speed", "4.Transmit speed"},  // Settings 4
    {"Default small Settings Item5", "5.Backlight", "5.Backlight"},  // Settings 5
    {"Default small Settings Item6", "6.Data Deletion", "6.Data Deletion"},  // Settings 6
    {"Default small Settings Item7", "7.Record Prompts", "7.Record Prompts"},  // Settings 7
    {"Default small UpldPort Item1", "Send Data or", "Send Data via:"},  // UpldPort 0
    {"Default small UpldPort Item2", "Lookup file via:", "1.Direct-RS232"},  // UpldPort 1
    {"Default small UpldPort Item3", "1.Cradle-IR", "2.Cradle-IR"},  // UpldPort 2
    {"Default small UpldPort Item4", "2.IrDA", "3.IrDA"},  // UpldPort 3
    {"Default small UpldPort Item5", "3. Modem", "4.Keyboard Wedge"},  // UpldPort 4
    {"Default small UpldPort Item6", "4. Acoustic Co.", "5.Modem"},  // UpldPort 5
    {"Default small DwldPort Item1", "Get Program", "Get Program or"},  // DwldPort 0
    {"Default small DwldPort Item2", "or Lookup file", "Lookup files via:"},  // DwldPort 1
    {"Default small DwldPort Item3", "via:", "1.Direct-RS232"},  // DwldPort 2
    {"Default small DwldPort Item4", "1.Cradle-IR", "2.Cradle-IR"},  // DwldPort 3
    {"Default small DwldPort Item5", "2.IrDA", "3.IrDA"},  // DwldPort 4
    {"Default small DwldPort Item6", "3. Modem", "4.Modem"},  // DwldPort 5
    {"Default small BaudRate Item1", "1.115200 bps", "Baud rate:115200 bps"},  // BaudRate 0
    {"Default small BaudRate Item2", "2. 57600 bps", "Baud rate: 57600 bps"},  // BaudRate 1
    {"Default small BaudRate Item3", "3. 38400 bps", "Baud rate: 38400 bps"},  // BaudRate 2
    {"Default small BaudRate Item4", "4. 19200 bps", "Baud rate: 19200 bps"},  // BaudRate 3
    {"Default small BaudRate Item5", "5.  9600 bps", "Baud rate:  9600 bps"},  // BaudRate 4
    {"Default small Backlight Item1", "Disable", "Disable Backlight"},  // Backlight 0
    {"Default small Backlight Item2", "Enable", "Enable  Backlight"},  // Backlight 1
    {"Default small Backlight Item3", "Turn B/L off if", "Turn Backlight off"},  // Backlight 2
    {"Default small Backlight Item4", "idle for _0 sec.", "if idle for _0 sec."},  // Backlight 3
    {"Default small DataDe1 Item0", "Erase data after", "Erase data after"},  // DataDel 0
    {"Default small DataDe2 Item1", "uploading:", "uploading:"},  // DataDel 1
    {"Default small DataDe3 Item2", "1.Manual", "1.Manual"},  // DataDel 2
    {"Default small DataDe4 Item3", "2.Automatic", "2.Automatic"},  // DataDel 3
    {"Default small EntOpt Item1", "1.No Prompt", "1.No Prompt"},  // EntOpt 0
    {"Default small EntOpt Item2", "2.Show Count", "2.Show Count"},  // EntOpt 1
    {"Default small EntOpt Item3", "3.Show Data", "3.Show Data"},  // EntOpt 2
    {"Default small EntOpt Item4", "", ""},  // EntOpt 3
    {"Default small EntOpt Item5", "Prompt stay on", "Prompt stay on"},  // EntOpt 4
    {"Default small EntOpt Item6", "LCD: __00 ms", " screen : __00 ms"},  // EntOpt 5
    {"Default small ViewSettings Item1", "Upload:", "Upload:"},  // ViewSettings 0
    {"Default small ViewSettings Item2", "Download:", "Download:"},  // ViewSettings 1
    {"Default small ViewSettings Item3", "Baud Rate:", "Baud Rate:"},  // ViewSettings 2
    {"Default small ViewSettings Item4", "Backlight:", "Backlight:"},  // ViewSettings 3
    {"Default small ViewSettings Item5", " Duration:", " Duration:"},  // ViewSettings 4
    {"Default small ViewSettings Item6", "EraseData:", "EraseData:"},  // ViewSettings 5
    {"Default small ViewSettings Item7", "Prompt:", "Prompt:"},  // ViewSettings 6
    {"Default small ViewSettings Item8", " Duration:", " Duration:"},  // ViewSettings 7
    {"Default small SysFault Item1", "System fault", "System fault !!"},  // SysFault 0
    {"Default small SysFault Item2", "Please call", "Please call for"},  // SysFault 1
    {"Default small SysFault Item3", "for service!", "service !!"},  // SysFault 2
    {"Default small Upload Item1", "All(1 by 1)", "All(one by one)"},  // Upload 0
    {"Default small Upload Item2", "All(append)", "All(append)"},  // Upload 1
    {"Default small Upload Item3", "Next file:", "Next data file:"},  // Upload 2
    {"Default small Upload Item4", " 1:Go on", " 1:Go on"},  // Upload 3
    {"Default small Upload Item5", " 2:Cancel", " 2:Cancel"},  // Upload 4
    {"Default small SetPhoneNum Item1", "Transmit via:", "Transmit via:"},  // SetPhoneNum 0
    {"Default small SetPhoneNum Item2", "Modem", "Modem"},  // SetPhoneNum 1
    {"Default small SetPhoneNum Item3", "Phone number:", "Phone number:"},  // SetPhoneNum 2
    {"Default small SaveRec Item1", "Updated!!", "Data updated!!"},  // SaveRec 0
    {"Default small SaveRec Item2", "Inserted!!", "Data inserted!!"},  // SaveRec 1
    {"Default small SaveRec Item3", "Memory Full!", "Memory Full!"},  // SaveRec 2
    {"Default small SaveRec Item4", "Press [ESC]", "Press [ESC] key"},  // SaveRec 3
    {"Default small SaveRec Item5", "Output OK!!", "Output OK!!"},  // SaveRec 4
    {"Default small DelRec Item1", "Del record?", "Delete record ?"},  // DelRec 0
    {"Default small DelRec Item2", "7>Yes   9>No)", "7>Yes   9>No)"},  // DelRec 1
    {"Default small DelRec Item3", "Are You sure", "Are You sure"},  // DelRec 2
    {"Default small DelRec Item4", "1>Yes   3>No", "1>Yes   3>No"},  // DelRec 3
    {"Default small DelRec Item5", "Deleted!!", "Data deleted!!"},  // DelRec 4
    {"Default small AutoDelData Item1", "Transf. done", "Transf. done"},  // AutoDelData 0
    {"Default small AutoDelData Item2", "Deleting...", "Deleting..."},  // AutoDelData 1
    {"Default small AutoDelData Item3", "All files", "All files"},  // AutoDelData 2
    {"Default small SetPWD Item1", "Password:", "Password:"},  // SetPWD 0
    {"Default small SetPWD Item2", " Invalid !!", " Invalid !!"},  // SetPWD 1
    {"Default small Connecting Item1", "Waiting..", "Waiting.."},  // Connecting 0
    {"Default small Connecting Item2", "Press ESC to", "Press ESC to"},  // Connecting 1
    {"Default small Connecting Item3", "cancel.", "cancel."},  // Connecting 2
    {"Default small ModemConn Item1", "Initialize..", "Initialize.."},  // ModemConn 0
    {"Default small ModemConn Item2", "Waiting..", "Waiting.."},  // ModemConn 1
    {"Default small ModemConn Item3", "Connect OK!!", "Connect OK!!"},  // ModemConn 2
    {"Default small ErrMsg Item1", "Wrong data type!", "Wrong data type!"},  // ErrMsg 0
    {"Default small ErrMsg Item2", "Data too short!!", "Data is too short!!"},  // ErrMsg 1
    {"Default small ErrMsg Item3", "Data too long!!", "Data is too long!!"},  // ErrMsg 2
    {"Default small ErrMsg Item4", "Wrong Lead Code!", "Wrong Leading Code!"},  // ErrMsg 3
    {"Default small ErrMsg Item5", "Data not found!!", "Data not found!!"},  // ErrMsg 4
    {"Default small ErrMsg Item6", "Press any key...", "Press any key..."},  // ErrMsg 5
    {"Default small Misc Item1", "Loading...", "Downloading..."},  // Misc 0
    {"Default small Misc Item2", "Loaded OK!", "Downloaded OK!"},  // Misc 1
    {"Default small Misc Item3", "Load failed!", "Download failed"},  // Misc 2
    {"Default small Misc Item4", "Please wait.", "Please wait..."},  // Misc 3
    {"Default small Misc Item5", "Sending...", "Sending data..."},  // Misc 4
    {"Default small Misc Item6", "Transf.:", "Transfered:"},  // Misc 5
    {"Default small Misc Item7", "Done", "Done"},  // Misc 6
    {"Default small Misc Item8", "Time Out!!!", "Time Out!!!"},  // Misc 7
    {"Default small MiscCont Item1", "F8:Edit  F9:Del", "FN+<:Edit  FN+>:Del"},  // MiscCont 0
    {"Default small MiscCont Item2", "[Enter]: Select", "[Enter]: Select"},  // MiscCont 1
    {"Default small MiscCont Item3", "[ ESC ]: Cancel", "[ ESC ]: Cancel"},  // MiscCont 2
};

// Adds up the lines of all groups at compile time, which lets the check below compare the record's
// own dimensions with the text table.
constexpr int lineCount() {
    int n = 0;
    for (const Group& g : kGroups) n += g.count;
    return n;
}
// Guards the shared index in SXPromptsInit: with too few rows the loop would read past kLines,
// with too many the last ones would never be used. It compares totals only, so two swapped rows,
// or a row moved to another group, still compile and put a text into the wrong field.
static_assert(lineCount() == static_cast<int>(std::size(kLines)));

// The two S lines whose text follows the Bluetooth use of the ports.
constexpr int kUploadBluetoothLine = 41;   // UpldPort 4
constexpr int kDownloadBluetoothLine = 48; // DwldPort 5
// Ties the hand-counted index to the row's key, so a row added or removed further up stops the
// build instead of sending the Bluetooth text to a neighbouring line.
static_assert(std::string_view(kLines[kUploadBluetoothLine].key) == "Default small UpldPort Item5");
// Needed beside the upload check, because a row inserted between 41 and 48 would shift this index
// alone.
static_assert(std::string_view(kLines[kDownloadBluetoothLine].key) == "Default small DwldPort Item6");

// Turns a key of the S table into the one the X section uses. With dropSmall, "Default small Misc
// Item1" becomes "Default Misc Item1"; without it the key comes back unchanged.
std::string xKey(const char* sKey, bool dropSmall) {
    std::string key = sKey;
    // The trailing space belongs to the prefix: it is replaced together with the word, so exactly
    // one space remains before the group name.
    static constexpr std::string_view kSmall = "Default small ";
    // Only a key that starts with the whole prefix is rewritten; any other passes through
    // untouched, so the replace cannot cut into a group name.
    if (dropSmall && key.starts_with(kSmall)) key.replace(0, kSmall.size(), "Default ");
    return key;
}

} // namespace

// Runs one row index through all groups while a second counter gives the line within the group.
// The S type has two rows that depend on BluetoothUse; the X type takes key and text straight from
// its columns and ignores that setting. Texts already in the area are overwritten, so edited
// prompts are lost unless the caller keeps them.
void SXPromptsInit(DesignerState& s) {
    const bool typeS = s.TerminalType == kTypeS;
    // The same key can stand in both sections with different texts, so the section has to match
    // the type that also chooses the default.
    const char* section = typeS ? "SPrompts" : "XPrompts";
    const int wide = s.LineWidth[0];
    // The S type uses a fixed 15 for its shorter lines, one less than the 16 characters of the
    // field, and does not consult LineWidth[1]; a change to that width affects the X type only.
    const int narrow = typeS ? 15 : s.LineWidth[1];
    const std::uint8_t bluetooth = s.SX.Startup.BluetoothUse;
    // A byte view of the area lets one loop reach arrays of different line lengths. The compiler
    // no longer checks bounds here, so the offsets, lengths and counts in kGroups are all that
    // keep the writes inside their members.
    char* area = reinterpret_cast<char*>(&s.SX.Prompts);

    // Counts on across groups and is never reset, unlike `pos`. It advances in the inner loop's
    // header, so the `continue` statements below still move on to the next row and later lines
    // stay aligned.
    int index = 0;
    for (const Group& g : kGroups) {
        for (int pos = 0; pos < g.count; ++pos, ++index) {
            const Line& line = kLines[index];
            char* field = area + g.offset + g.length * static_cast<std::size_t>(pos);
            // The field length, not the group's name, selects the display width: exactly 21 takes
            // the wide one and any other length the narrow one. A group with a third line length
            // would silently be fitted to the narrow width.
            const int width = g.length == 21 ? wide : narrow;

            std::string key, def;
            if (!typeS) {
                key = xKey(line.key, g.xDropsSmall);
                def = line.x;
            } else if (index == kUploadBluetoothLine) {
                if (bluetooth > 3) continue; // a value from elsewhere: the line stays as it was
                // The values 0 to 3 act as two flags: 1 stands for upload, 2 for download, 3 for
                // both and 0 for neither. With 2, this line keeps its ordinary modem text while
                // the download line changes.
                const bool bt = bluetooth == 1 || bluetooth == 3;
                // Item7 has no row in kLines, since it is no extra line: its text replaces that of
                // Item5 in the same field, UpldPort 4.
                key = bt ? "Default small UpldPort Item7" : line.key;
                def = bt ? "3. Bluetooth SPP" : line.s;
            } else if (index == kDownloadBluetoothLine) {
                // The same range check as for upload, so an unknown value leaves both port lines
                // alone while every other line is still rewritten.
                if (bluetooth > 3) continue;
                // Value 3 appears in both tests, so it switches the upload and the download line
                // together; 1 leaves this one on its modem text.
                const bool bt = bluetooth == 2 || bluetooth == 3;
                key = bt ? "Default small DwldPort Item7" : line.key;
                def = bt ? "3. Bluetooth SPP" : line.s;
            } else {
                key = line.key;
                def = line.s;
            }
            // The field length and the display width are passed separately because they can
            // differ: a 16-character field of the S type is fitted to 15. The built-in text goes
            // in as the lookup's default, so it is fitted in the same way as a text from the
            // language file.
            fixstr::fit(field, g.length, GetIniStr(s.LangFile, section, key, def), width);
        }
    }
    // No group in kGroups covers Reserved, so the loop never reaches it and it has to be emptied
    // separately, for both types.
    s.SX.Prompts.Reserved.clear();
}

} // namespace designer
