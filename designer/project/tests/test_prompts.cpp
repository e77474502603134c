/*
 * Checks the functions that fill the prompt areas of the batch and wireless records with the texts
 * shown on the terminal. Two tables below list the default lines with their byte offsets, and the
 * tests build the expected bytes from them. The terminal type chooses the set of texts, the line
 * width decides where they are cut or padded, and a language file can replace single lines. The
 * tests set type, file and, where it matters, Bluetooth use first, then call the prompt function
 * and compare raw bytes, so padding and NULs count too.
 */
#include "designer/project/construction.h"
#include "designer/project/prompts_sx.h"
#include "designer/project/prompts_w.h"

#include "platform/core/codepage.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

using namespace designer;
using corvane::test::TempDir;

namespace {

// A line of single-byte text as the terminal gets it: cut to the width or padded with blanks to
// it, then NULs to the line's length; an empty text is all NULs.
std::string line(std::string_view text, std::size_t width, std::size_t length) {
    // Without this case an empty text would come out as a line of blanks, which is a different
    // result on the terminal's side of the record.
    if (text.empty()) return std::string(length, '\0');
    std::string r(text.substr(0, width));
    // The order matters: blanks up to the width first, NULs after it. "Start" with width 16 and
    // length 21 becomes 5 letters, 11 blanks and 5 NULs. The width must not exceed the length, or
    // the second resize would cut the text again.
    r.resize(width, ' ');
    r.resize(length, '\0');
    return r;
}

// The count is given explicitly because a string made from a literal with NULs in it would end at
// the first one.
std::string nuls(std::size_t n) { return std::string(n, '\0'); }

// One expected line of the batch area. The length is 21 or 16 and decides which width applies; s
// and x are the texts of the two types. The group appears only in failure messages and plays no
// part in finding the line.
struct SXLine {
    const char* group;
    std::size_t offset;  // in the prompts area
    std::size_t length;
    const char* s;
    const char* x;
};

// Every line of the batch prompts area with its default texts; the port lines as with no
// Bluetooth port.
const SXLine kSXLines[] = {
    {"MainMenu", 0 + 21 * 0, 21, "1.Run Prog.", "1.Run Program"},
    {"MainMenu", 0 + 21 * 1, 21, "2.Utilities", "2.Utilities"},
    {"MainMenu", 0 + 21 * 2, 21, "", ""},
    {"Util", 63 + 21 * 0, 21, "1 Transfer Files", "1 Transfer Files"},
    {"Util", 63 + 21 * 1, 21, "2 Browse Records", "2 Browse Records"},
    {"Util", 63 + 21 * 2, 21, "3 Clear Records", "3 Clear Records"},
    {"Util", 63 + 21 * 3, 21, "4 Reader Test", "4 Reader Test"},
    {"Util", 63 + 21 * 4, 21, "5 Settings", "5 Settings"},
    {"Util", 63 + 21 * 5, 21, "1 Get Program", "1 Get Program"},
    {"Util", 63 + 21 * 6, 21, "2 Send Data", "2 Send Data"},
    {"Util", 63 + 21 * 7, 21, "3 Get Lookup", "3 Get Lookup"},
    {"DelData", 231 + 21 * 0, 21, "Delete data:", "Delete data:"},
    {"DelData", 231 + 21 * 1, 21, "1.All data", "1.All data"},
    {"DelData", 231 + 21 * 2, 21, "2.Last one", "2.Last one"},
    {"DelData", 231 + 21 * 3, 21, "3.Cancel", "3.Cancel"},
    {"Confirm", 315 + 21 * 0, 21, "Are you sure", "Are you sure"},
    {"Confirm", 315 + 21 * 1, 21, "1.Yes", "1.Yes"},
    {"Confirm", 315 + 21 * 2, 21, "2.No", "2.No"},
    {"MemPower", 378 + 16 * 0, 16, "RAM:", "Free RAM:"},
    {"MemPower", 378 + 16 * 1, 16, "Batt voltage", "Battery voltage"},
    {"MemPower", 378 + 16 * 2, 16, "Main:", "Main:"},
    {"MemPower", 378 + 16 * 3, 16, "Backup:", "Backup:"},
    {"LoadLookup", 442 + 21 * 0, 21, "Download:", "Download:"},
    {"LoadLookup", 442 + 21 * 1, 21, "1st Lookup", "1st lookup file"},
    {"LoadLookup", 442 + 21 * 2, 21, "2nd Lookup", "2nd lookup file"},
    {"LoadLookup", 442 + 21 * 3, 21, "3rd Lookup", "3rd lookup file"},
    {"LoadLookup", 442 + 21 * 4, 21, "All files", "All lookup files"},
    {"LoadLookup", 442 + 21 * 5, 21, " 1:Go on", " 1:Go on"},
    {"LoadLookup", 442 + 21 * 6, 21, " 2:Cancel", " 2:Cancel"},
    {"Settings", 589 + 21 * 0, 21, "  [SETTINGS]", "  [SETTINGS]"},
    {"Settings", 589 + 21 * 1, 21, "1.View Settings", "1.View Settings"},
    {"Settings", 589 + 21 * 2, 21, "2.Upload Method", "2.Upload Method"},
    {"Settings", 589 + 21 * 3, 21, "3.Download Method", "3.Download Method"},
    {"Settings", 589 + 21 * 4, 21, "4.Transmit Speed", "4.Transmit speed"},
    {"Settings", 589 + 21 * 5, 21, "5.Backlight", "5.Backlight"},
    {"Settings", 589 + 21 * 6, 21, "6.Data Deletion", "6.Data Deletion"},
    {"Settings", 589 + 21 * 7, 21, "7.Record Prompts", "7.Record Prompts"},
    {"UpldPort", 757 + 21 * 0, 21, "Send Data or", "Send Data via:"},
    {"UpldPort", 757 + 21 * 1, 21, "Lookup file via:", "1.Direct-RS232"},
    {"UpldPort", 757 + 21 * 2, 21, "1.Cradle-IR", "2.Cradle-IR"},
    {"UpldPort", 757 + 21 * 3, 21, "2.IrDA", "3.IrDA"},
    {"UpldPort", 757 + 21 * 4, 21, "3. Modem", "4.Keyboard Wedge"},
    {"UpldPort", 757 + 21 * 5, 21, "4. Acoustic Co.", "5.Modem"},
    {"DwldPort", 883 + 21 * 0, 21, "Get Program", "Get Program or"},
    {"DwldPort", 883 + 21 * 1, 21, "or Lookup file", "Lookup files via:"},
    {"DwldPort", 883 + 21 * 2, 21, "via:", "1.Direct-RS232"},
    {"DwldPort", 883 + 21 * 3, 21, "1.Cradle-IR", "2.Cradle-IR"},
    {"DwldPort", 883 + 21 * 4, 21, "2.IrDA", "3.IrDA"},
    {"DwldPort", 883 + 21 * 5, 21, "3. Modem", "4.Modem"},
    {"BaudRate", 1009 + 21 * 0, 21, "1.115200 bps", "Baud rate:115200 bps"},
    {"BaudRate", 1009 + 21 * 1, 21, "2. 57600 bps", "Baud rate: 57600 bps"},
    {"BaudRate", 1009 + 21 * 2, 21, "3. 38400 bps", "Baud rate: 38400 bps"},
    {"BaudRate", 1009 + 21 * 3, 21, "4. 19200 bps", "Baud rate: 19200 bps"},
    {"BaudRate", 1009 + 21 * 4, 21, "5.  9600 bps", "Baud rate:  9600 bps"},
    {"Backlight", 1114 + 21 * 0, 21, "Disable", "Disable Backlight"},
    {"Backlight", 1114 + 21 * 1, 21, "Enable", "Enable  Backlight"},
    {"Backlight", 1114 + 21 * 2, 21, "Turn B/L off if", "Turn Backlight off"},
    {"Backlight", 1114 + 21 * 3, 21, "idle for _0 sec.", "if idle for _0 sec."},
    {"DataDel", 1198 + 21 * 0, 21, "Erase data after", "Erase data after"},
    {"DataDel", 1198 + 21 * 1, 21, "uploading:", "uploading:"},
    {"DataDel", 1198 + 21 * 2, 21, "1.Manual", "1.Manual"},
    {"DataDel", 1198 + 21 * 3, 21, "2.Automatic", "2.Automatic"},
    {"EntOpt", 1282 + 21 * 0, 21, "1.No Prompt", "1.No Prompt"},
    {"EntOpt", 1282 + 21 * 1, 21, "2.Show Count", "2.Show Count"},
    {"EntOpt", 1282 + 21 * 2, 21, "3.Show Data", "3.Show Data"},
    {"EntOpt", 1282 + 21 * 3, 21, "", ""},
    {"EntOpt", 1282 + 21 * 4, 21, "Prompt stay on", "Prompt stay on"},
    {"EntOpt", 1282 + 21 * 5, 21, "LCD: __00 ms", " screen : __00 ms"},
    {"ViewSettings", 1408 + 21 * 0, 21, "Upload:", "Upload:"},
    {"ViewSettings", 1408 + 21 * 1, 21, "Download:", "Download:"},
    {"ViewSettings", 1408 + 21 * 2, 21, "Baud Rate:", "Baud Rate:"},
    {"ViewSettings", 1408 + 21 * 3, 21, "Backlight:", "Backlight:"},
    {"ViewSettings", 1408 + 21 * 4, 21, " Duration:", " Duration:"},
    {"ViewSettings", 1408 + 21 * 5, 21, "EraseData:", "EraseData:"},
    {"ViewSettings", 1408 + 21 * 6, 21, "Prompt:", "Prompt:"},
    {"ViewSettings", 1408 + 21 * 7, 21, " Duration:", " Duration:"},
    {"SysFault", 1576 + 16 * 0, 16, "System fault", "System fault !!"},
    {"SysFault", 1576 + 16 * 1, 16, "Please call", "Please call for"},
    {"SysFault", 1576 + 16 * 2, 16, "for service!", "service !!"},
    {"Upload", 1624 + 21 * 0, 21, "All(1 by 1)", "All(one by one)"},
    {"Upload", 1624 + 21 * 1, 21, "All(append)", "All(append)"},
    {"Upload", 1624 + 21 * 2, 21, "Next file:", "Next data file:"},
    {"Upload", 1624 + 21 * 3, 21, " 1:Go on", " 1:Go on"},
    {"Upload", 1624 + 21 * 4, 21, " 2:Cancel", " 2:Cancel"},
    {"SetPhoneNum", 1729 + 16 * 0, 16, "Transmit via:", "Transmit via:"},
    {"SetPhoneNum", 1729 + 16 * 1, 16, "Modem", "Modem"},
    {"SetPhoneNum", 1729 + 16 * 2, 16, "Phone number:", "Phone number:"},
    {"SaveRec", 1777 + 16 * 0, 16, "Updated!!", "Data updated!!"},
    {"SaveRec", 1777 + 16 * 1, 16, "Inserted!!", "Data inserted!!"},
    {"SaveRec", 1777 + 16 * 2, 16, "Memory Full!", "Memory Full!"},
    {"SaveRec", 1777 + 16 * 3, 16, "Press [ESC]", "Press [ESC] key"},
    {"SaveRec", 1777 + 16 * 4, 16, "Output OK!!", "Output OK!!"},
    {"DelRec", 1857 + 21 * 0, 21, "Del record?", "Delete record ?"},
    {"DelRec", 1857 + 21 * 1, 21, "7>Yes   9>No)", "7>Yes   9>No)"},
    {"DelRec", 1857 + 21 * 2, 21, "Are You sure", "Are You sure"},
    {"DelRec", 1857 + 21 * 3, 21, "1>Yes   3>No", "1>Yes   3>No"},
    {"DelRec", 1857 + 21 * 4, 21, "Deleted!!", "Data deleted!!"},
    {"AutoDelData", 1962 + 16 * 0, 16, "Transf. done", "Transf. done"},
    {"AutoDelData", 1962 + 16 * 1, 16, "Deleting...", "Deleting..."},
    {"AutoDelData", 1962 + 16 * 2, 16, "All files", "All files"},
    {"SetPWD", 2010 + 16 * 0, 16, "Password:", "Password:"},
    {"SetPWD", 2010 + 16 * 1, 16, " Invalid !!", " Invalid !!"},
    {"Connecting", 2042 + 16 * 0, 16, "Waiting..", "Waiting.."},
    {"Connecting", 2042 + 16 * 1, 16, "Press ESC to", "Press ESC to"},
    {"Connecting", 2042 + 16 * 2, 16, "cancel.", "cancel."},
    {"ModemConn", 2090 + 16 * 0, 16, "Initialize..", "Initialize.."},
    {"ModemConn", 2090 + 16 * 1, 16, "Waiting..", "Waiting.."},
    {"ModemConn", 2090 + 16 * 2, 16, "Connect OK!!", "Connect OK!!"},
    {"ErrMsg", 2138 + 21 * 0, 21, "Wrong data type!", "Wrong data type!"},
    {"ErrMsg", 2138 + 21 * 1, 21, "Data too short!!", "Data is too short!!"},
    {"ErrMsg", 2138 + 21 * 2, 21, "Data too long!!", "Data is too long!!"},
    {"ErrMsg", 2138 + 21 * 3, 21, "Wrong Lead Code!", "Wrong Leading Code!"},
    {"ErrMsg", 2138 + 21 * 4, 21, "Data not found!!", "Data not found!!"},
    {"ErrMsg", 2138 + 21 * 5, 21, "Press any key...", "Press any key..."},
    {"Misc", 2264 + 16 * 0, 16, "Loading...", "Downloading..."},
    {"Misc", 2264 + 16 * 1, 16, "Loaded OK!", "Downloaded OK!"},
    {"Misc", 2264 + 16 * 2, 16, "Load failed!", "Download failed"},
    {"Misc", 2264 + 16 * 3, 16, "Please wait.", "Please wait..."},
    {"Misc", 2264 + 16 * 4, 16, "Sending...", "Sending data..."},
    {"Misc", 2264 + 16 * 5, 16, "Transf.:", "Transfered:"},
    {"Misc", 2264 + 16 * 6, 16, "Done", "Done"},
    {"Misc", 2264 + 16 * 7, 16, "Time Out!!!", "Time Out!!!"},
    {"MiscCont", 2392 + 21 * 0, 21, "F8:Edit  F9:Del", "FN+<:Edit  FN+>:Del"},
    {"MiscCont", 2392 + 21 * 1, 21, "[Enter]: Select", "[Enter]: Select"},
    {"MiscCont", 2392 + 21 * 2, 21, "[ ESC ]: Cancel", "[ ESC ]: Cancel"},
};

// The wireless counterpart of SXLine. It needs no length because each line of that area takes 21
// bytes.
struct WLine {
    const char* group;
    std::size_t offset;
    const char* s;
    const char* x;
};

// The groups follow one another without gaps: two MainMenu lines take 42 bytes, so Util starts at
// 42. The last line starts at 903 + 7 * 21 = 1050 and ends where the 14 closing bytes begin, at
// 1071. An empty text means a line of NULs; the third Download Method line is empty for one type
// only, the sixth for both.
const WLine kWLines[] = {
    {"MainMenu", 0 + 21 * 0, "1.Run Program", "1.Run Program"},
    {"MainMenu", 0 + 21 * 1, "2.Utilities", "2.Utilities"},
    {"Util", 42 + 21 * 0, "1.Net Settings", "1.Net Settings"},
    {"Util", 42 + 21 * 1, "2.Backlight", "2.Backlight"},
    {"Util", 42 + 21 * 2, "3.Battery Info", "3.Battery voltage"},
    {"Util", 42 + 21 * 3, "4.Reader Test", "4.Reader Test"},
    {"Util", 42 + 21 * 4, "5.Set Date & Time", "5.Set Date & Time"},
    {"Util", 42 + 21 * 5, "6.Download Meth.", "6.Download Method"},
    {"Util", 42 + 21 * 6, "7.Transmit Speed", "7.Transmit Speed"},
    {"Util", 42 + 21 * 7, "8.Get Program", "8.Get Program"},
    {"Backlight", 210 + 21 * 0, "Disable", "Disable Backlight"},
    {"Backlight", 210 + 21 * 1, "Enable", "Enable  Backlight"},
    {"Backlight", 210 + 21 * 2, "Turn B/L off if", "Turn Backlight off"},
    {"Backlight", 210 + 21 * 3, "idle for _0 sec.", " if idle for _0 sec."},
    {"Battery", 294 + 21 * 0, "Battery Info", "Battery voltage"},
    {"Battery", 294 + 21 * 1, "Main:", "Main:"},
    {"Battery", 294 + 21 * 2, "Backup:", "Backup:"},
    {"BaudRate", 357 + 21 * 0, "1.115200 bps", "Baud rate:115200 bps"},
    {"BaudRate", 357 + 21 * 1, "2. 57600 bps", "Baud rate: 57600 bps"},
    {"BaudRate", 357 + 21 * 2, "3. 38400 bps", "Baud rate: 38400 bps"},
    {"BaudRate", 357 + 21 * 3, "4. 19200 bps", "Baud rate: 19200 bps"},
    {"BaudRate", 357 + 21 * 4, "5.  9600 bps", "Baud rate:  9600 bps"},
    {"Connecting", 462 + 21 * 0, "Connecting...", "Connecting..."},
    {"Connecting", 462 + 21 * 1, "Press ESC to", "Press ESC to"},
    {"Connecting", 462 + 21 * 2, "cancel.", "cancel."},
    {"ErrMsg", 525 + 21 * 0, "Wrong data type!", "Wrong data type!"},
    {"ErrMsg", 525 + 21 * 1, "Data too short!!", "Data too short!!"},
    {"ErrMsg", 525 + 21 * 2, "Data too long!!", "Data too long!!"},
    {"ErrMsg", 525 + 21 * 3, "Wrong Lead Code!", "Wrong Lead Code!"},
    {"ErrMsg", 525 + 21 * 4, "Data not found!!", "Data not found!!"},
    {"ErrMsg", 525 + 21 * 5, "Press any key...", "Press any key..."},
    {"Misc", 651 + 21 * 0, "Loading...", "Downloading..."},
    {"Misc", 651 + 21 * 1, "Loaded OK!", "Downloaded OK!"},
    {"Misc", 651 + 21 * 2, "Load failed!", "Download failed!"},
    {"Misc", 651 + 21 * 3, "Please wait.", "Please wait."},
    {"Tcpip", 735 + 21 * 0, "1.Subnet Mask", "1.Subnet Mask"},
    {"Tcpip", 735 + 21 * 1, "2.IP Address", "2.IP Address"},
    {"Tcpip", 735 + 21 * 2, "3.Gateway", "3.Gateway"},
    {"Tcpip", 735 + 21 * 3, "4.DNS Server", "4.DNS Server"},
    {"Tcpip", 735 + 21 * 4, "5.SSID", "5.SSID"},
    {"Tcpip", 735 + 21 * 5, "6.Server IP", "6.Server IP"},
    {"Tcpip", 735 + 21 * 6, "7.Server Port", "7.Server Port"},
    {"Tcpip", 735 + 21 * 7, "8.Echo Test", "8.Echo Test"},
    {"Download Method", 903 + 21 * 0, "Get Program", "Get Program"},
    {"Download Method", 903 + 21 * 1, "via:", "via:"},
    {"Download Method", 903 + 21 * 2, "", "1.Direct-RS232"},
    {"Download Method", 903 + 21 * 3, "1.Cradle-IR", "2.Cradle-IR"},
    {"Download Method", 903 + 21 * 4, "2.IrDA", "3.IrDA"},
    {"Download Method", 903 + 21 * 5, "", ""},
    {"Download Method", 903 + 21 * 6, "[Enter]:select", "[ Enter ] to select"},
    {"Download Method", 903 + 21 * 7, "[ ESC ]:cancel", "[ ESC ]   to cancel"},
};

// The type and the language file must be in place before SetPjtItems runs. The tests then set what
// else they need, such as BluetoothUse or a fill pattern, and call the prompt function last.
std::unique_ptr<DesignerState> stateOf(const std::string& type, const std::string& langFile) {
    auto s = std::make_unique<DesignerState>();
    s->TerminalType = type;
    s->LangFile = langFile;
    SetPjtItems(*s, nullptr);
    return s;
}

// The offset counts from the start of the prompts area, not of the file. The length is passed on
// so that NULs inside the line are copied as well and take part in the comparison.
std::string sxLine(const DesignerState& s, std::size_t offset, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(&s.SX.Prompts) + offset, length);
}

// Takes the area and not the state, because one test reads lines from a copy of its own outside
// the project.
std::string wLine(const WPromptsArea& a, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(&a) + offset, 21);
}

// With no such file, each line has to fall back to its built-in text.
const std::string kNoFile = "/nonexistent/Language/English/English.lng";

// Compares the area with kSXLines for both types, line by line, so that a failure names the group
// and the offset of the wrong line.
TEST(SXPromptsInit, DefaultsOfBothTypesByteForByte) {
    for (const bool typeX : {false, true}) {
        SCOPED_TRACE(typeX ? "X" : "S");
        auto s = stateOf(typeX ? "Corvane R" : "Corvane S", kNoFile);
        // The pattern shows up wherever the function leaves a byte unwritten, for example behind a
        // short text or in a line that should be all NULs.
        std::memset(static_cast<void*>(&s->SX.Prompts), 'Z', sizeof s->SX.Prompts);
        SXPromptsInit(*s);

        std::string expected(2468, '\0');
        for (const SXLine& l : kSXLines) {
            // 21-character lines take the small-font width; 16-character lines 15 on both types.
            const std::size_t width = l.length == 21 ? (typeX ? 20 : 16) : 15;
            // The replacement is as long as the part it replaces, so the string stays 2468 bytes
            // and the later offsets remain valid.
            expected.replace(l.offset, l.length, line(typeX ? l.x : l.s, width, l.length));
        }
        const std::string area(reinterpret_cast<const char*>(&s->SX.Prompts), 2468);
        for (const SXLine& l : kSXLines)
            EXPECT_EQ(area.substr(l.offset, l.length), expected.substr(l.offset, l.length))
                << l.group << " at " << l.offset;
        // The last line ends at 2392 + 3 * 21 = 2455. The 13 bytes behind it belong to no line but
        // must be cleared as well.
        EXPECT_EQ(area.substr(2455), nuls(13));

        // A second run over finished prompts must give the same bytes, so the result may not
        // depend on what the area held before.
        SXPromptsInit(*s);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s->SX.Prompts), 2468), area) << "second run";
    }
}

// These lines are written out by hand, so a mistake in the helper line() cannot hide a wrong
// result here. "RAM:" is padded to 15 although the S type's wider lines use 16, because it sits in
// a 16-byte line. "3.Download Method" has 17 characters and loses its last one.
TEST(SXPromptsInit, ExamplesOfTheWidths) {
    auto s = stateOf("Corvane S", kNoFile);
    SXPromptsInit(*s);
    EXPECT_EQ(sxLine(*s, 378, 16), "RAM:           " + nuls(1));
    EXPECT_EQ(sxLine(*s, 0, 21), "1.Run Prog.     " + nuls(5));
    EXPECT_EQ(sxLine(*s, 589 + 3 * 21, 21), "3.Download Metho" + nuls(5));
    EXPECT_EQ(sxLine(*s, 2 * 21, 21), nuls(21));
    EXPECT_EQ(sxLine(*s, 1282 + 3 * 21, 21), nuls(21));

    auto x = stateOf("Corvane R", kNoFile);
    SXPromptsInit(*x);
    EXPECT_EQ(sxLine(*x, 1009, 21), "Baud rate:115200 bps" + nuls(1));
    EXPECT_EQ(sxLine(*x, 378 + 16, 16), "Battery voltage" + nuls(1));
    EXPECT_EQ(sxLine(*x, 2 * 21, 21), nuls(21));
}

// On the S type the value chooses two lines separately: 1 changes the upload line, 2 the download
// line, 3 both and 0 neither. With 4 and 255 both lines are left as they were, without even the
// modem text.
TEST(SXPromptsInit, BluetoothUseChoosesThePortLinesOfTheSType) {
    const std::string modem = "3. Modem        " + nuls(5);
    const std::string bt = "3. Bluetooth SPP" + nuls(5);
    const std::string kept(21, 'Z');
    struct Case {
        std::uint8_t bluetooth;
        std::string upload, download;
    };
    const Case cases[] = {
        {0, modem, modem}, {1, bt, modem}, {2, modem, bt}, {3, bt, bt}, {4, kept, kept}, {255, kept, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.bluetooth));
        auto s = stateOf("Corvane S", kNoFile);
        // Needed for the values 4 and 255: only a known pattern can show that the two lines were
        // not written at all.
        std::memset(static_cast<void*>(&s->SX.Prompts), 'Z', sizeof s->SX.Prompts);
        s->SX.Startup.BluetoothUse = c.bluetooth;
        SXPromptsInit(*s);
        EXPECT_EQ(sxLine(*s, 757 + 4 * 21, 21), c.upload);
        EXPECT_EQ(sxLine(*s, 883 + 5 * 21, 21), c.download);
        // The lines next to the port lines are written for each value, so an unknown value skips
        // just the two port lines and not their groups.
        EXPECT_EQ(sxLine(*s, 757 + 5 * 21, 21), "4. Acoustic Co. " + nuls(5));
        EXPECT_EQ(sxLine(*s, 883 + 4 * 21, 21), "2.IrDA          " + nuls(5));
    }
    // The X type never reads it.
    auto x = stateOf("Corvane R", kNoFile);
    // On the S type 3 would put Bluetooth into both lines; here the usual texts must appear.
    x->SX.Startup.BluetoothUse = 3;
    SXPromptsInit(*x);
    EXPECT_EQ(sxLine(*x, 757 + 4 * 21, 21), "4.Keyboard Wedge    " + nuls(1));
    EXPECT_EQ(sxLine(*x, 883 + 5 * 21, 21), "4.Modem             " + nuls(1));
}

TEST(SXPromptsInit, LanguageFileOverridesKeysOfItsSection) {
    TempDir tmp;
    const auto lng = tmp / "Deutsch.lng";
    std::ofstream(lng) << "[SPrompts]\n"
                          "Default small MainMenu Item1=Start\n"
                          "Default small Util Item2=\n"
                          "Default small MemPower Item1=Memory free now!!\n"
                          "Default small UpldPort Item7=3.BT\n"
                          "Default small DwldPort Item6=3.Mdm\n"
                          "Default small DataDe2 Item1=nach Upload:\n"
                          "Default small Settings Item0=[EINST]\n"
                          "[XPrompts]\n"
                          "Default MemPower Item1=Frei:\n"
                          "Default small SysFault Item1=not read\n"
                          "Default small SetPhoneNum Item1=Via\n"
                          "Default small MainMenu Item3=Haupt\n";

    auto s = stateOf("Corvane S", lng.string());
    // With 1 the upload line is the Bluetooth one and takes its text from "UpldPort Item7". The
    // download line still shows the modem, under "DwldPort Item6".
    s->SX.Startup.BluetoothUse = 1;
    SXPromptsInit(*s);
    EXPECT_EQ(sxLine(*s, 0, 21), line("Start", 16, 21));
    EXPECT_EQ(sxLine(*s, 63 + 21, 21), nuls(21)) << "empty value";
    EXPECT_EQ(sxLine(*s, 63, 21), line("1 Transfer Files", 16, 21)) << "not in the file";
    // The value has 17 characters and is cut to 15, the width of a 16-byte line, so texts from the
    // file follow the same widths as the defaults.
    EXPECT_EQ(sxLine(*s, 378, 16), "Memory free now" + nuls(1));
    EXPECT_EQ(sxLine(*s, 757 + 4 * 21, 21), line("3.BT", 16, 21));
    EXPECT_EQ(sxLine(*s, 883 + 5 * 21, 21), line("3.Mdm", 16, 21));
    EXPECT_EQ(sxLine(*s, 1198 + 21, 21), line("nach Upload:", 16, 21));
    // A value in square brackets is still a value and does not begin a new section.
    EXPECT_EQ(sxLine(*s, 589, 21), line("[EINST]", 16, 21));
    EXPECT_EQ(sxLine(*s, 1729, 16), line("Transmit via:", 15, 16)) << "other section";

    // The same file is read for the X type, whose keys mostly lack the word "small". The SysFault
    // key that has it is therefore ignored, while SetPhoneNum and MainMenu are found with it.
    auto x = stateOf("Corvane R", lng.string());
    SXPromptsInit(*x);
    EXPECT_EQ(sxLine(*x, 378, 16), line("Frei:", 15, 16));
    EXPECT_EQ(sxLine(*x, 1576, 16), line("System fault !!", 15, 16)) << "key without \"small\"";
    EXPECT_EQ(sxLine(*x, 1729, 16), line("Via", 15, 16)) << "SetPhoneNum keeps \"small\"";
    // The built-in text of this line is empty on both types, so a language file can also fill a
    // line that is blank by default.
    EXPECT_EQ(sxLine(*x, 2 * 21, 21), line("Haupt", 20, 21));
    EXPECT_EQ(sxLine(*x, 0, 21), line("1.Run Program", 20, 21)) << "S section not read";
}

// Sets the code page for one scope. The destructor also runs when a failed ASSERT leaves the test
// early, so the setting does not reach the next test. The earlier code page is not saved, so an
// inner object would not bring back that of an outer one.
struct PinnedCodePage {
    explicit PinnedCodePage(const std::string& cp) { platform::codepage::setCurrent(cp); }
    ~PinnedCodePage() { platform::codepage::setCurrent(""); }
};

TEST(DefaultPrompts, DoubleByteTextIsCutWithoutSplittingACharacter) {
    // Must stand before the prompt calls, because the code page decides which bytes belong
    // together as one character.
    PinnedCodePage pin("cp932");
    TempDir tmp;
    const auto lng = tmp / "Japanese.lng";
    std::string te8;
    // Eight two-byte characters behind a single "A" put each character at an odd offset, so the
    // cut at 16 falls between the two bytes of the last one.
    for (int i = 0; i < 8; ++i) te8 += "\x83\x65";
    // Binary mode keeps the bytes as given. Both sections are in one file, so the batch and the
    // wireless function are tested with the same text.
    std::ofstream(lng, std::ios::binary) << "[SPrompts]\nDefault small MainMenu Item1=A" << te8
                                         << "\n[SWPrompts]\nDefault MainMenu Item0=A" << te8 << "\n";
    // 17 bytes at the width 16: the last whole character goes, 15 bytes stay, not padded.
    const std::string expected = "A" + te8.substr(0, 14) + nuls(6);

    auto s = stateOf("Corvane S", lng.string());
    SXPromptsInit(*s);
    // The line holds "A", seven whole characters and six NULs. Byte 16 is a NUL and not a blank,
    // unlike a short text, which is padded to the full width.
    EXPECT_EQ(sxLine(*s, 0, 21), expected);

    auto w = stateOf("Corvane S WLAN", lng.string());
    WPromptInit(*w);
    EXPECT_EQ(wLine(w->W.Prompts, 0), expected);
}

// Does for the wireless area what the batch test does for its own, with one width for all lines:
// 20 for the R WLAN type and 16 for S WLAN.
TEST(WPromptInit, DefaultsOfBothTypesByteForByte) {
    for (const bool typeR : {false, true}) {
        SCOPED_TRACE(typeR ? "R WLAN" : "S WLAN");
        auto s = stateOf(typeR ? "Corvane R WLAN" : "Corvane S WLAN", kNoFile);
        // Filled so that a line or a closing byte the function misses keeps the pattern and fails
        // the comparison.
        std::memset(static_cast<void*>(&s->W.Prompts), 'Z', sizeof s->W.Prompts);
        WPromptInit(*s);
        const std::size_t width = typeR ? 20 : 16;
        for (const WLine& l : kWLines)
            EXPECT_EQ(wLine(s->W.Prompts, l.offset), line(typeR ? l.x : l.s, width, 21))
                << l.group << " at " << l.offset;
        // The 51 lines end at 51 * 21 = 1071; the 14 bytes from there on hold no text and must be
        // NUL.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s->W.Prompts) + 1071, 14), nuls(14));
    }
}

// Hand-written again, independent of line(). "5.Set Date & Time" has 17 characters and loses the
// last at width 16. " if idle for _0 sec." fills the 20 characters exactly, its leading blank
// included, which leaves room for one NUL.
TEST(WPromptInit, ExamplesOfTheWidths) {
    auto s = stateOf("Corvane S WLAN", kNoFile);
    WPromptInit(*s);
    EXPECT_EQ(wLine(s->W.Prompts, 0), "1.Run Program   " + nuls(5));
    EXPECT_EQ(wLine(s->W.Prompts, 42 + 4 * 21), "5.Set Date & Tim" + nuls(5));
    EXPECT_EQ(wLine(s->W.Prompts, 903 + 2 * 21), nuls(21));
    EXPECT_EQ(wLine(s->W.Prompts, 903 + 5 * 21), nuls(21));

    auto r = stateOf("Corvane R WLAN", kNoFile);
    WPromptInit(*r);
    EXPECT_EQ(wLine(r->W.Prompts, 210 + 3 * 21), " if idle for _0 sec." + nuls(1));
    EXPECT_EQ(wLine(r->W.Prompts, 357), "Baud rate:115200 bps" + nuls(1));
    EXPECT_EQ(wLine(r->W.Prompts, 903 + 5 * 21), nuls(21));
}

TEST(WPromptInit, TableFollowsTheTypeAndWidthFollowsTheLineWidth) {
    // Any type other than "Corvane R WLAN" takes the S WLAN texts.
    auto s = std::make_unique<DesignerState>();
    // A batch type on purpose: the choice of texts has no third case and no error for a type it
    // does not know.
    s->TerminalType = "Corvane S";
    s->LangFile = kNoFile;
    // Set by hand because this state does not go through SetPjtItems.
    s->LineWidth = {16, 12};
    WPromptInit(*s);
    EXPECT_EQ(wLine(s->W.Prompts, 294), line("Battery Info", 16, 21));

    // The R WLAN texts at the S WLAN width, on a caller's own copy; the project is not touched.
    auto sw = stateOf("Corvane S WLAN", kNoFile);
    // The pattern covers the whole wireless record, so the loop at the end finds a write to any
    // part of the project and not only to its prompts.
    std::memset(static_cast<void*>(&sw->W), 0x5A, sizeof sw->W);
    WPromptsArea copy{};
    // The function takes its texts from its own table but the width from the state. At 16
    // characters "Baud rate:115200 bps" is cut right after the number.
    XWPromptInit(*sw, copy);
    EXPECT_EQ(wLine(copy, 357), "Baud rate:115200" + nuls(5));
    // Written over the longer text of the call before, so the four padding blanks must replace
    // what was left of it.
    SWPromptInit(*sw, copy);
    EXPECT_EQ(wLine(copy, 357), line("1.115200 bps", 16, 21));
    const auto* w = reinterpret_cast<const unsigned char*>(&sw->W);
    for (std::size_t i = 0; i < sizeof sw->W; ++i) ASSERT_EQ(w[i], 0x5A) << i;
}

// Wireless keys have no "small" and count from 0, so "Item0" is the first line and "Item7" the
// eighth. The group name in the key may contain a blank, as in "Download Method".
TEST(WPromptInit, LanguageFileOverridesKeysOfItsSection) {
    TempDir tmp;
    const auto lng = tmp / "Deutsch.lng";
    std::ofstream(lng) << "[SWPrompts]\n"
                          "Default MainMenu Item0=Programm\n"
                          "Default Util Item1=\n"
                          "Default Download Method Item7=[ESC] Abbruch und weiter\n"
                          "[XWPrompts]\n"
                          "Default Download Method Item5=4.Funk\n";
    auto s = stateOf("Corvane S WLAN", lng.string());
    WPromptInit(*s);
    EXPECT_EQ(wLine(s->W.Prompts, 0), line("Programm", 16, 21));
    EXPECT_EQ(wLine(s->W.Prompts, 42 + 21), nuls(21));
    // The value is cut after 16 characters, in the middle of the word "und", as a default text
    // would be.
    EXPECT_EQ(wLine(s->W.Prompts, 903 + 7 * 21), "[ESC] Abbruch un" + nuls(5));
    EXPECT_EQ(wLine(s->W.Prompts, 903 + 5 * 21), nuls(21)) << "other section";

    // The R WLAN type reads its own section of the same file. "Item5" fills a line that is empty
    // by default, and the first line keeps its built-in text because "Programm" stands in the
    // other section.
    auto r = stateOf("Corvane R WLAN", lng.string());
    WPromptInit(*r);
    EXPECT_EQ(wLine(r->W.Prompts, 903 + 5 * 21), line("4.Funk", 20, 21));
    EXPECT_EQ(wLine(r->W.Prompts, 0), line("1.Run Program", 20, 21));
}

} // namespace
