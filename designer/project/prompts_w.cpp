/*
 * Writes the default prompts of the WLAN record: a table of 51 keys, each with an S and an R text,
 * is read through the language file and fitted line by line into consecutive 21-character fields.
 * One shared routine does the work; thin entry points choose the column and section, either for an
 * area the caller names or for the project's own by terminal type. Row order is the only link
 * between a text and its field. Language file and LineWidth[0] must be current before any of them
 * is called.
 */
#include "designer/project/prompts_w.h"

#include <cstddef>
#include <algorithm>
#include <iterator>

#include "designer/project/text.h"

namespace designer {

namespace {

// One line of the record, with a single key for both types; the section name keeps their language
// file entries apart. The row's index fixes its place, so rows cannot be reordered freely.
struct Line {
    const char* key;
    const char* s;  // S WLAN default
    const char* x;  // R WLAN default
};

// In record order: 51 lines of 21 characters.
constexpr Line kLines[] = {
    {"Default MainMenu Item0", "1.Run Program", "1.Run Program"},  // MainMenu 0
    {"Default MainMenu Item1", "2.Utilities", "2.Utilities"},  // MainMenu 1
    {"Default Util Item0", "1.Net Settings", "1.Net Settings"},  // Util 0
    {"Default Util Item1", "2.Backlight", "2.Backlight"},  // Util 1
    {"Default Util Item2", "3.Battery Info", "3.Battery voltage"},  // Util 2
    {"Default Util Item3", "4.Reader Test", "4.Reader Test"},  // Util 3
    {"Default Util Item4", "5.Set Date & Time", "5.Set Date & Time"},  // Util 4
    {"Default Util Item5", "6.Download Meth.", "6.Download Method"},  // Util 5
    {"Default Util Item6", "7.Transmit Speed", "7.Transmit Speed"},  // Util 6
    {"Default Util Item7", "8.Get Program", "8.Get Program"},  // Util 7
    {"Default Backlight Item0", "Disable", "Disable Backlight"},  // Backlight 0
    {"Default Backlight Item1", "Enable", "Enable  Backlight"},  // Backlight 1
    {"Default Backlight Item2", "Turn B/L off if", "Turn Backlight off"},  // Backlight 2
    {"Default Backlight Item3", "idle for _0 sec.", " if idle for _0 sec."},  // Backlight 3
    {"Default Battery Item0", "Battery Info", "Battery voltage"},  // Battery 0
    {"Default Battery Item1", "Main:", "Main:"},  // Battery 1
    {"Default Battery Item2", "Backup:", "Backup:"},  // Battery 2
    {"Default BaudRate Item0", "1.115200 bps", "Baud rate:115200 bps"},  // BaudRate 0
    {"Default BaudRate Item1", "2. 57600 bps", "Baud rate: 57600 bps"},  // BaudRate 1
    {"Default BaudRate Item2", "3. 38400 bps", "Baud rate: 38400 bps"},  // BaudRate 2
    {"Default BaudRate Item3", "4. 19200 bps", "Baud rate: 19200 bps"},  // BaudRate 3
    {"Default BaudRate Item4", "5.  9600 bps", "Baud rate:  9600 bps"},  // BaudRate 4
    {"Default Connecting Item0", "Connecting...", "Connecting..."},  // Connecting 0
    {"Default Connecting Item1", "Press ESC to", "Press ESC to"},  // Connecting 1
    {"Default Connecting Item2", "cancel.", "cancel."},  // Connecting 2
    {"Default ErrMsg Item0", "Wrong data type!", "Wrong data type!"},  // ErrMsg 0
    {"Default ErrMsg Item1", "Data too short!!", "Data too short!!"},  // ErrMsg 1
    {"Default ErrMsg Item2", "Data too long!!", "Data too long!!"},  // ErrMsg 2
    {"Default ErrMsg Item3", "Wrong Lead Code!", "Wrong Lead Code!"},  // ErrMsg 3
    {"Default ErrMsg Item4", "Data not found!!", "Data not found!!"},  // ErrMsg 4
    {"Default ErrMsg Item5", "Press any key...", "Press any key..."},  // ErrMsg 5
    {"Default Misc Item0", "Loading...", "Downloading..."},  // Misc 0
    {"Default Misc Item1", "Loaded OK!", "Downloaded OK!"},  // Misc 1
    {"Default Misc Item2", "Load failed!", "Download failed!"},  // Misc 2
    {"Default Misc Item3", "Please wait.", "Please wait."},  // Misc 3
    {"Default Tcpip Item0", "1.Subnet Mask", "1.Subnet Mask"},  // Tcpip 0
    {"Default Tcpip Item1", "2.IP Address", "2.IP Address"},  // Tcpip 1
    {"Default Tcpip Item2", "3.Gateway", "3.Gateway"},  // Tcpip 2
    {"Default Tcpip Item3", "4.DNS Server", "4.DNS Server"},  // Tcpip 3
    {"Default Tcpip Item4", "5.SSID", "5.SSID"},  // Tcpip 4
    {"Default Tcpip Item5", "6.Server IP", "6.Server IP"},  // Tcpip 5
    {"Default Tcpip Item6", "7.Server Port", "7.Server Port"},  // Tcpip 6
    {"Default Tcpip Item7", "8.Echo Test", "8.Echo Test"},  // Tcpip 7
    {"Default Download Method Item0", "Get Program", "Get Program"},  // Download Method 0
    {"Default Download Method Item1", "via:", "via:"},  // Download Method 1
    {"Default Download Method Item2", "", "1.Direct-RS232"},  // Download Method 2
    {"Default Download Method Item3", "1.Cradle-IR", "2.Cradle-IR"},  // Download Method 3
    {"Default Download Method Item4", "2.IrDA", "3.IrDA"},  // Download Method 4
    {"Default Download Method Item5", "", ""},  // Download Method 5
    {"Default Download Method Item6", "[Enter]:select", "[ Enter ] to select"},  // Download Method 6
    {"Default Download Method Item7", "[ ESC ]:cancel", "[ ESC ]   to cancel"},  // Download Method 7
};

// Every line has this one length, so a row number alone gives the address and no group table is
// needed: Util 0 is row 2 and starts at byte 2 * 21 = 42.
constexpr std::size_t kLineLength = 21;
// Proves that the rows fill the record exactly up to Reserved: 51 * 21 = 1071 bytes. A row added
// or dropped, or an array resized in the struct, stops the build; rows in the wrong order do not.
static_assert(std::size(kLines) * kLineLength == offsetof(WPromptsArea, Reserved));

// Takes the table choice as a flag and does not look at TerminalType, so a caller can ask for
// either set whatever the project's type is. The state is only read; all writes go through `area`,
// which may be the state's own record.
void fill(const DesignerState& s, WPromptsArea& area, bool rTable) {
    const char* section = rTable ? "XWPrompts" : "SWPrompts";
    // The width comes from the state, not from the chosen table, so R texts requested while the S
    // width is set are fitted to the S width.
    const int width = s.LineWidth[0];
    // Treats the separate arrays of the struct as one run of lines, which holds only while no
    // other data or padding lies between them.
    char* base = reinterpret_cast<char*>(&area);
    for (std::size_t i = 0; i < std::size(kLines); ++i) {
        const Line& line = kLines[i];
        // Section and default must come from the same table, or a key absent from the language
        // file would bring in the other type's wording.
        fixstr::fit(base + i * kLineLength, kLineLength,
                    GetIniStr(s.LangFile, section, line.key, rTable ? line.x : line.s), width);
    }
    // Reserved lies behind the last row, out of the loop's reach, so it is zeroed element by
    // element here and keeps nothing from an earlier use of the area.
    std::fill(std::begin(area.Reserved), std::end(area.Reserved), 0);
}

} // namespace

// Loads the S texts into any area, for instance a scratch copy to compare with, without changing
// the project's own prompts.
void SWPromptInit(const DesignerState& s, WPromptsArea& area) { fill(s, area, false); }

// The R counterpart, reading the XWPrompts section; apart from section and default texts the two
// give the same layout and width.
void XWPromptInit(const DesignerState& s, WPromptsArea& area) { fill(s, area, true); }

// Overwrites the project's own WLAN prompts, edited ones included, with the defaults for its
// terminal type.
void WPromptInit(DesignerState& s) {
    // Only the R WLAN type is tested, so every other type falls to the S texts. The batch prompts
    // work the other way round: there S is tested and the rest take the X texts.
    if (s.TerminalType == kTypeRWlan)
        XWPromptInit(s, s.W.Prompts);
    else
        SWPromptInit(s, s.W.Prompts);
}

} // namespace designer
