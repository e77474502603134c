/*
 * Checks how the prompt texts of a batch project are loaded, refitted, imported and reset, by
 * comparing raw bytes of the fixed-width records. The tables of default texts feed a byte-exact
 * model of the prompts area, and the load tests hold the loader's output against it for both
 * terminal types, both fonts and the Bluetooth settings. Later tests set up a state, change the
 * font, flags or stored lines, and then call the refit, import or reset functions, which report
 * whether bytes changed. Type and language file must be set before the state is initialised, and
 * flags after a project init, which clears some of them.
 */
#include "designer/project/construction.h"
#include "designer/project/portmenus.h"
#include "designer/project/prompts_batch.h"
#include "designer/project/prompts_sx.h"
#include "designer/project/record_io.h"

#include "platform/core/codepage.h"

#include "Permissions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

using namespace designer;
using corvane::test::TempDir;

namespace {

// The marker is a null pointer, so it is recognised by comparing pointers and must be replaced by
// a real text before a string is built from it.
constexpr const char* kPort3 = nullptr;  // the S type's port-3 line: follows BluetoothUse
// File position of the first prompt line, equal to the MainMenu offset below. Subtracting it turns
// a file offset into an index into SXPromptsArea.
constexpr std::size_t kAreaOffset = 16051;

// One array of equally long lines in the prompts area. The arrays lie back to back, so each offset
// is the previous one plus count times length: MainMenu at 16051 with 3 lines of 21 bytes ends at
// 16114, where Util starts.
struct SGroup {
    const char* name;
    std::size_t fileOffset;
    int count;
    // Bytes stored per line, padding and final NUL included. It is 16 or 21 and also decides which
    // of the two text widths applies.
    std::size_t length;
    // Texts for the small and the large font. Both lists need `count` entries, because
    // expectedArea indexes them without a bounds check; an unused line is an empty text.
    std::vector<const char*> small, large;
};

// The S terminal's defaults, array by array, with their offsets in the project file.
const SGroup kS[] = {
    {"MainMenu", 16051, 3, 21, {"1.Run Prog.", "2.Utilities", ""}, {"1.Run Prog.", "2.Utilities", ""}},
    {"Util", 16114, 8, 21, {"1.Transfer Files", "2.Browse Records", "3.Clear Records", "4.Reader Test", "5.Settings", "1 Get Program", "2 Send Data", "3 Get Lookup"}, {"1.Trans File", "2.Browse", "3.Clear", "4.Read Test", "5.Settings", "1.Get Prog.", "2.Send Data", "3.Get Lookup"}},
    {"DelData", 16282, 4, 21, {"Clear Records:", "1.All", "2.Last Collected", "[ESC]:Cancel"}, {"Clear Data:", "1.All", "2.Last One", "[ESC]:Cancel"}},
    {"Confirm", 16366, 3, 21, {"Are you sure", "1.Yes", "2.No"}, {"Are you sure", "1.Yes", "2.No"}},
    {"MemPower", 16429, 4, 16, {"RAM:", "Batt voltage", "Main:", "Backup:"}, {"RAM:", "Batt voltage", "Main:", "Backup:"}},
    {"LoadLookup", 16493, 7, 21, {"Download:", "1st Lookup", "2nd Lookup", "3rd Lookup", "All files", " 1:Go on", " 2:Cancel"}, {"Download:", "1st Lookup", "2nd Lookup", "3rd Lookup", "All files", " 1:Go on", " 2:Cancel"}},
    {"Settings", 16640, 8, 21, {"  [SETTINGS]", "1.View Settings", "2.Upload Method", "3.Download Method", "4.Transmit speed", "5.Backlight", "6.Data Deletion", "7.Record Prompts"}, {"[Settings]", "1.View", "2.Upload", "3.Download", "4.Speed", "5.Backlight", "6.Deletion", "7.RecordPrompt"}},
    {"UpldPort", 16808, 6, 21, {"Send Data or", "Lookup file via:", "1.Cradle-IR", "2.IrDA", kPort3, "4. Acoustic Co."}, {"Send via:", "1.Cradle-IR", "2.IrDA", kPort3, "4. A/C", ""}},
    {"DwldPort", 16934, 6, 21, {"Get Program", "or Lookup file", "via:", "1.Cradle-IR", "2.IrDA", kPort3}, {"Get Prog via", "1.Cradle-IR", "2.IrDA", kPort3, "", ""}},
    {"BaudRate", 17060, 5, 21, {"1.115200 bps", "2. 57600 bps", "3. 38400 bps", "4. 19200 bps", "5.  9600 bps"}, {"1.115200 bps", "2. 57600 bps", "3. 38400 bps", "4. 19200 bps", "5.  9600 bps"}},
    {"Backlight", 17165, 4, 21, {"Disable", "Enable", "Turn B/L off if", "idle for _0 sec."}, {"Disable B/L", "Enable B/L", "Duration:", "  _0 sec."}},
    {"DataDe", 17249, 4, 21, {"Erase data after", "uploading:", "1.Manual", "2.Automatic"}, {"Erase data", "after upload", "1.Manual", "2.Automatic"}},
    {"EntOpt", 17333, 6, 21, {"1.No Prompt", "2.Show Count", "3.Show Data", "", "Prompt stay on", "LCD: __00 ms"}, {"1.No Prompt", "2.Show Count", "3.Show Data", "Stay __00ms", "", ""}},
    {"ViewSettings", 17459, 8, 21, {"Upload:", "Download:", "Baud Rate:", "Backlight:", " Duration:", "EraseData:", "Prompt:", "Duration:"}, {"Upload via", "Download via", "BaudRate", "Backlight", "DataDeletion", "Entry Option", "Prompt", "Duration"}},
    {"SysFault", 17627, 3, 16, {"System fault", "Please call", "for service!"}, {"System fault", "Please call", "for service!"}},
    {"Upload", 17675, 5, 21, {"All(1 by 1)", "All(append)", "Next file:", " 1:Go on", " 2:Cancel"}, {"All(1 by 1)", "All(append)", "Next file:", " 1:Go on", " 2:Cancel"}},
    {"SetPhoneNum", 17780, 3, 16, {"Transmit via:", "Modem", "Phone number:"}, {"Via: MODEM", "Phone Number", ""}},
    {"SaveRec", 17828, 5, 16, {"Updated!!", "Inserted!!", "Memory Full!", "Press [ESC]", "Output OK!!"}, {"Updated!!", "Inserted!!", "Memory Full!", "Press [ESC]", "Output OK!!"}},
    {"DelRec", 17908, 5, 21, {"Del record?", "7>Yes   9>No)", "Are You sure", "1>Yes   3>No", "Deleted!!"}, {"Del record?", "7>Yes   9>No)", "Are You sure", "1>Yes   3>No", "Deleted!!"}},
    {"AutoDelData", 18013, 3, 16, {"Transf. done", "Deleting...", "All files"}, {"Transf. done", "Deleting...", "All files"}},
    {"SetPWD", 18061, 2, 16, {"Password:", " Invalid !!"}, {"Password:", " Invalid !!"}},
    {"Connecting", 18093, 3, 16, {"Waiting..", "Press ESC to", "cancel."}, {"Waiting..", "Press ESC to", "cancel."}},
    {"ModemConn", 18141, 3, 16, {"Initialize..", "Waiting..", "Connect OK!!"}, {"Initialize..", "Waiting..", "Connect OK!!"}},
    {"ErrMsg", 18189, 6, 21, {"Wrong data type!", "Data too short!!", "Data too long!!", "Wrong Lead Code!", "Data not found!!", "Press any key..."}, {"Wrong type!", "Too short!", "Too long!", "Wrong Code!", "Not found!", "Press a key"}},
    {"Misc", 18315, 8, 16, {"Loading...", "Loaded OK!", "Load failed!", "Please wait.", "Sending...", "Transf.:", "Done", "Time Out!!!"}, {"Loading...", "Loaded OK!", "Load failed!", "Please wait.", "Sending...", "Transf.:", "Done", "Time Out!!!"}},
    {"MiscCont", 18443, 3, 21, {"F8:Edit  F9:Del", "[Enter]: Select", "[ ESC ]: Cancel"}, {"F8:Ed F9:Del", "Enter:Select", "ESC :Cancel"}},
};

// Carries no offset: expectedArea walks kS and takes the offset, count and length from the row
// with the same index. A row added, removed or moved in one table must therefore be matched in the
// other.
struct XGroup {
    const char* name;
    int count;
    std::size_t length;
    std::vector<const char*> small, large;
};

// The X terminal's defaults, in the same record order (16-character lines: one text for both fonts).
const XGroup kX[] = {
    {"MainMenu", 3, 21, {"1.Run Program", "2.Utilities", ""}, {"1.Run Program", "2.Utilities", ""}},
    {"Util", 8, 21, {"1.Transfer Files", "2.Browse Records", "3.Clear Records", "4.Reader Test", "5.Settings", "1.Get Program", "2.Send Data", "3.Get Lookup"}, {"1.Trans File", "2.Browse Record", "3.Clear Records", "4.Read Test", "5.Settings", "1.Get Program", "2.Send Data", "3.Get Lookup"}},
    {"DelData", 4, 21, {"Clear Records:", "1.All", "2.Last Collected", "[ESC]: Cancel"}, {"Clear Records:", "1.All", "2.Last One", "[ESC]: Cancel"}},
    {"Confirm", 3, 21, {"Are you sure", "1.Yes", "2.No"}, {"Are you sure", "1.Yes", "2.No"}},
    {"MemPower", 4, 16, {"Free RAM:", "Battery voltage", "Main:", "Backup:"}, {"Free RAM:", "Battery voltage", "Main:", "Backup:"}},
    {"LoadLookup", 7, 21, {"Download:", "1st lookup file", "2nd lookup file", "3rd lookup file", "All lookup files", " 1:Go on", " 2:Cancel"}, {"Download:", "1st lookup file", "2nd lookup file", "3rd lookup file", "All lookup", " 1:Go on", " 2:Cancel"}},
    {"Settings", 8, 21, {"  [SETTINGS]", "1.View Settings", "2.Upload Method", "3.Download Method", "4.Transmit speed", "5.Backlight", "6.Data Deletion", "7.Record Prompts"}, {"[Settings]", "1.View Settings", "2.Upload", "3.Download", "4.Trans Speed", "5.Backlight", "6.Data Deletion", "7.Record Prompt"}},
    {"UpldPort", 6, 21, {"Send Data via:", "1.Direct-RS232", "2.Cradle-IR", "3.IrDA", "4.Keyboard Wedge", "5.Modem"}, {"Send Data via:", "1.Direct-RS232", "2.Cradle-IR", "3.IrDA", "4.KB Wedge", "5.Modem"}},
    {"DwldPort", 6, 21, {"Get Program or", "Lookup files via:", "1.Direct-RS232", "2.Cradle-IR", "3.IrDA", "4.Modem"}, {"Get Prog via:", "1.Direct-RS232", "2.Cradle-IR", "3.IrDA", "4.Modem", ""}},
    {"BaudRate", 5, 21, {"Baud rate:115200 bps", "Baud rate: 57600 bps", "Baud rate: 38400 bps", "Baud rate: 19200 bps", "Baud rate:  9600 bps"}, {"1.115200 bps", "2. 57600 bps", "3. 38400 bps", "4. 19200 bps", "5.  9600 bps"}},
    {"Backlight", 4, 21, {"Disable Backlight", "Enable Backlight", "Turn Backlight off", "if idle for _0 sec."}, {"Disable B/L", "Enable B/L", "Duration:", "  _0 sec."}},
    {"DataDe", 4, 21, {"Erase data after", "uploading:", "1.Manual", "2.Automatic"}, {"Erase data", "after upload", "1.Manual", "2.Automatic"}},
    {"EntOpt", 6, 21, {"1.No Prompt", "2.Show Count", "3.Show Data", "", "Prompt stay on", " screen : __00 ms"}, {"1.No Prompt", "2.Show Count", "3.Show Data", "Stay __00ms", "", ""}},
    {"ViewSettings", 8, 21, {"Upload:", "Download:", "Baud Rate:", "Backlight:", " Duration:", "EraseData:", "Prompt:", "Duration:"}, {"Upload via", "Download via", "BaudRate", "Backlight", "DataDeletion", "Entry Option", "Prompt:", "Duration:"}},
    {"SysFault", 3, 16, {"System fault !!", "Please call for", "service !!"}, {"System fault !!", "Please call for", "service !!"}},
    {"Upload", 5, 21, {"All(one by one)", "All(append)", "Next data file:", " 1:Go on", " 2:Cancel"}, {"All(one by one)", "All(append)", "Next data file:", " 1:Go on", " 2:Cancel"}},
    {"SetPhoneNum", 3, 16, {"Transmit via:", "Modem", "Phone number:"}, {"Transmit via:", "Modem", "Phone number:"}},
    {"SaveRec", 5, 16, {"Data updated!!", "Data inserted!!", "Memory Full!", "Press [ESC] key", "Output OK!!"}, {"Data updated!!", "Data inserted!!", "Memory Full!", "Press [ESC] key", "Output OK!!"}},
    {"DelRec", 5, 21, {"Delete record ?", "7>Yes   9>No)", "Are You sure", "1>Yes   3>No", "Data deleted!!"}, {"Delete record ?", "7>Yes   9>No)", "Are You sure", "1>Yes   3>No", "Data deleted!!"}},
    {"AutoDelData", 3, 16, {"Transf. done", "Deleting...", "All files"}, {"Transf. done", "Deleting...", "All files"}},
    {"SetPWD", 2, 16, {"Password:", " Invalid !!"}, {"Password:", " Invalid !!"}},
    {"Connecting", 3, 16, {"Waiting..", "Press ESC to", "cancel."}, {"Waiting..", "Press ESC to", "cancel."}},
    {"ModemConn", 3, 16, {"Initialize..", "Waiting..", "Connect OK!!"}, {"Initialize..", "Waiting..", "Connect OK!!"}},
    {"ErrMsg", 6, 21, {"Wrong data type!", "Data is too short!!", "Data is too long!!", "Wrong Leading Code!", "Data not found!!", "Press any key..."}, {"Wrong data type!", "Data too short!!", "Data too long!!", "Wrong Leading Code!", "Data not found!!", "Press any key..."}},
    {"Misc", 8, 16, {"Downloading...", "Downloaded OK!", "Download failed", "Please wait...", "Sending data...", "Transfered:", "Done", "Time Out!!!"}, {"Downloading...", "Downloaded OK!", "Download failed", "Please wait...", "Sending data...", "Transfered:", "Done", "Time Out!!!"}},
    {"MiscCont", 3, 21, {"FN+<:Edit  FN+>:Del", "[Enter]: Select", "[ ESC ]: Cancel"}, {"FN<:Ed  FN>:Del", "Enter:Select", "ESC :Cancel"}},
};

// Built by count, because a literal containing NULs would end at the first one when turned into a
// string.
std::string nuls(std::size_t n) { return std::string(n, '\0'); }

// A line of single-byte text: cut to the width or padded with blanks to it, then NULs; the last
// byte is always NUL; an empty text is all NULs.
std::string line(std::string_view text, int width, std::size_t length) {
    // An empty text gives NULs and not blanks, which is how the third MainMenu line differs from a
    // line of spaces.
    if (text.empty()) return nuls(length);
    // The cut counts bytes and so holds for single-byte text only. With width 16, "3.Download
    // Method" (17 characters) loses its last letter.
    std::string r(text.substr(0, std::size_t(width)));
    r.resize(std::size_t(width), ' ');
    // Bytes between the text width and the stored length become NUL: a width of 16 in a 21-byte
    // line leaves 5 of them.
    r.resize(length, '\0');
    // The widths used in these tests are below the length, so this byte is already NUL by then.
    // The line keeps the rule should a width equal to the length be passed.
    r[length - 1] = '\0';
    return r;
}

// Takes the object representation with its embedded NULs, so a comparison covers the reserved
// bytes as well as the texts.
std::string areaBytes(const SXPromptsArea& a) { return std::string(reinterpret_cast<const char*>(&a), sizeof a); }

// Cuts one stretch out of the area by file offset: 16429 becomes index 378. An offset below
// kAreaOffset would wrap around to a huge index and make substr throw.
std::string at(const SXPromptsArea& a, std::size_t fileOffset, std::size_t length) {
    return areaBytes(a).substr(fileOffset - kAreaOffset, length);
}

// A language file that is not there, so the tests using it expect the built-in texts of the tables
// above.
const std::string kNoFile = "/nonexistent/Language/English/English.lng";

std::unique_ptr<DesignerState> stateOf(const char* type, const std::string& langFile = kNoFile) {
    auto s = std::make_unique<DesignerState>();
    // The type and the language file are assigned before SetPjtItems, so that it already finds
    // both in the state.
    s->TerminalType = type;
    s->LangFile = langFile;
    SetPjtItems(*s, nullptr);
    return s;
}

// The S port-3 text for a font and BluetoothUse 0-3.
const char* sPort3(bool upload, bool large, int bluetooth) {
    // The two port menus react to different values: upload names Bluetooth for 1 and 3, download
    // for 2 and 3. So 1 changes only the upload line, 2 only the download line and 3 both.
    const bool bt = upload ? (bluetooth == 1 || bluetooth == 3) : (bluetooth == 2 || bluetooth == 3);
    // The upload text has a blank after "3." in the small font and a short form in the large one.
    if (upload) return bt ? (large ? "3.BT SPP" : "3. Bluetooth SPP") : (large ? "3.Modem" : "3. Modem");
    // The download text is the same for both fonts. In the large S font the width of 12 later cuts
    // it to "3.Bluetooth " with its trailing blank.
    return bt ? "3.Bluetooth SPP" : "3.Modem";
}

// The whole expected area over `start` (whose bytes stay where nothing is written).
std::string expectedArea(bool typeX, bool large, int bluetooth, std::string start) {
    // Text widths for the 16-byte and the 21-byte lines. On the X type the font changes only the
    // second; on the S type it changes both.
    int w16, w21;
    if (typeX) {
        w16 = 15;
        w21 = large ? 15 : 20;
    } else {
        w16 = large ? 12 : 15;
        w21 = large ? 12 : 16;
    }
    // Runs over kS for both types, since the layout of the area is common to them and only the
    // texts and widths differ.
    for (std::size_t g = 0; g < std::size(kS); ++g) {
        const SGroup& sg = kS[g];
        for (int i = 0; i < sg.count; ++i) {
            const char* text;
            if (typeX) {
                text = large ? kX[g].large[std::size_t(i)] : kX[g].small[std::size_t(i)];
            } else {
                text = large ? sg.large[std::size_t(i)] : sg.small[std::size_t(i)];
                // Compares the pointer and not the characters. The null marker has to be caught
                // here, before line() would make a string_view from it.
                if (text == kPort3) {
                    // Values above 3 select neither text, so the line is expected to stay
                    // unwritten and keep the bytes of `start`.
                    if (bluetooth > 3) continue;
                    // The marker occurs in UpldPort and DwldPort only, so one name test is enough
                    // to tell upload from download.
                    text = sPort3(std::string_view(sg.name) == "UpldPort", large, bluetooth);
                }
            }
            // For the fifth upload line this is 16808 - 16051 + 21 * 4 = 841.
            const std::size_t off = sg.fileOffset - kAreaOffset + sg.length * std::size_t(i);
            // Replaces exactly as many bytes as it inserts, so the string keeps the size of the
            // area and later offsets stay valid.
            start.replace(off, sg.length, line(text, sg.length == 16 ? w16 : w21, sg.length));
        }
    }
    return start;
}

// Fills the area with a byte that the expected texts do not contain, so anything the loader leaves
// unwritten shows up in the comparison.
SXPromptsArea filled(char c) {
    SXPromptsArea a;
    std::memset(&a, c, sizeof a);
    return a;
}

// Sets the code page for one scope. The destructor also runs when a failed ASSERT leaves the test
// early, so the setting does not leak into later tests; it passes an empty name and does not put
// back whatever was current before.
struct PinnedCodePage {
    explicit PinnedCodePage(const std::string& cp) { platform::codepage::setCurrent(cp); }
    ~PinnedCodePage() { platform::codepage::setCurrent(""); }
};

TEST(LoadPrompts, DefaultsOfBothTypesAndFontsByteForByte) {
    for (const bool typeX : {false, true}) {
        // Font 7 stands for an odd nonzero value: anything but 0 has to count as the large font.
        for (const std::uint8_t font : {0, 1, 7}) {
            SCOPED_TRACE(std::string(typeX ? "X" : "S") + " font " + std::to_string(font));
            // The X texts are those of kTypeR.
            auto s = stateOf(typeX ? kTypeR : kTypeS);
            s->SX.Startup.LargeFontPrompts = font;
            s->PjtModified = 0;
            // Kept to show that loading into a separate area does not touch the extended lines in
            // the state.
            const auto extended = s->SX.Startup.ExtendedSettingLines[0];
            SXPromptsArea a = filled('\xAA');
            const int width = LoadBatchPrompts(*s, a);
            const bool large = font != 0;
            // BluetoothUse is left as the state was set up, and the model is asked for 0, which
            // means the modem text in both S port menus.
            EXPECT_EQ(areaBytes(a), expectedArea(typeX, large, 0, areaBytes(filled('\xAA'))));
            EXPECT_EQ(width, large ? s->LineWidth[1] : s->LineWidth[0]);
            // The reserved bytes must still hold the fill byte, because the loader has no text for
            // them.
            EXPECT_EQ(std::string(a.Reserved.raw()), std::string(13, '\xAA'));

            // Loading again over its own result must give the same bytes, and neither call may
            // mark the project as modified.
            const std::string once = areaBytes(a);
            LoadBatchPrompts(*s, a);
            EXPECT_EQ(areaBytes(a), once) << "a second call changed the area";
            EXPECT_EQ(s->PjtModified, 0);
            EXPECT_EQ(s->SX.Startup.ExtendedSettingLines[0].raw(), extended.raw());
        }
    }
}

TEST(LoadPrompts, ExamplesOfTheWidths) {
    struct Case {
        const char* type;
        std::uint8_t font;
        std::size_t fileOffset;
        std::string bytes;
    };
    // Literal bytes, independent of line() and expectedArea, so a mistake shared by the model and
    // the loader would still be noticed. 16640 + 63 is the fourth Settings line (3 * 21), where
    // the 17 characters of "3.Download Method" are cut to 16; the large "7.RecordPrompt" at + 147
    // is cut to 12.
    const Case cases[] = {
        {kTypeS, 0, 16429, "RAM:" + std::string(11, ' ') + nuls(1)},
        {kTypeS, 1, 16429, "RAM:" + std::string(8, ' ') + nuls(4)},
        {kTypeS, 0, 16051, "1.Run Prog." + std::string(5, ' ') + nuls(5)},
        {kTypeS, 1, 16051, "1.Run Prog. " + nuls(9)},
        {kTypeS, 0, 16051 + 42, nuls(21)},
        {kTypeS, 1, 16051 + 42, nuls(21)},
        {kTypeS, 0, 16640 + 63, "3.Download Metho" + nuls(5)},
        {kTypeS, 1, 16640 + 147, "7.RecordProm" + nuls(9)},
        {kTypeS, 1, 17908 + 21, "7>Yes   9>No" + nuls(9)},
        {kTypeR, 0, 16051, "1.Run Program" + std::string(7, ' ') + nuls(1)},
        {kTypeR, 0, 16429, "Free RAM:" + std::string(6, ' ') + nuls(1)},
        {kTypeR, 1, 16051, "1.Run Program  " + nuls(6)},
        {kTypeR, 1, 16429, "Free RAM:" + std::string(6, ' ') + nuls(1)},
        {kTypeR, 1, 18189, "Wrong data type" + nuls(6)},
        {kTypeR, 1, 18189 + 21, "Data too short!" + nuls(6)},
        {kTypeR, 1, 18189 + 42, "Data too long!!" + nuls(6)},
        {kTypeR, 1, 18189 + 63, "Wrong Leading C" + nuls(6)},
        {kTypeR, 1, 18189 + 105, "Press any key.." + nuls(6)},
    };
    for (const Case& c : cases) {
        auto s = stateOf(c.type);
        s->SX.Startup.LargeFontPrompts = c.font;
        // Loads straight into the area of the state, where the test above used a separate one.
        LoadBatchPrompts(*s, s->SX.Prompts);
        EXPECT_EQ(at(s->SX.Prompts, c.fileOffset, c.bytes.size()), c.bytes) << c.type << " " << c.fileOffset;
    }
    // The large Bluetooth entry of the download menu, cut to a trailing blank.
    auto s = stateOf(kTypeS);
    // In the large font the port-3 text is the fourth download line, hence + 63. In the small font
    // it is the sixth, because that heading takes three lines instead of one.
    s->SX.Startup.LargeFontPrompts = 1;
    s->SX.Startup.BluetoothUse = 2;
    LoadBatchPrompts(*s, s->SX.Prompts);
    EXPECT_EQ(at(s->SX.Prompts, 16934 + 63, 21), "3.Bluetooth " + nuls(9));
}

TEST(LoadPrompts, BluetoothUseChoosesEachPortLineOfTheSType) {
    for (const bool large : {false, true}) {
        // Goes one past the last defined value: with 4 the port-3 lines must keep the fill bytes
        // while the other lines are written.
        for (int bt = 0; bt <= 4; ++bt) {
            SCOPED_TRACE("large " + std::to_string(large) + " BluetoothUse " + std::to_string(bt));
            auto s = stateOf(kTypeS);
            s->SX.Startup.LargeFontPrompts = large;
            s->SX.Startup.BluetoothUse = std::uint8_t(bt);
            // Filled anew in each round, otherwise the port line of the previous value would hide
            // one that was not written.
            SXPromptsArea a = filled('\xAA');
            LoadSPrompts(*s, a);
            EXPECT_EQ(areaBytes(a), expectedArea(false, large, bt, areaBytes(filled('\xAA'))));
        }
    }
}

TEST(LoadPrompts, LanguageFileKeys) {
    TempDir tmp;
    const auto lng = tmp / "Test.lng";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // state reads it. The item numbers do not follow one scheme: MainMenu Item1 is the first line,
    // but Settings starts at Item0, and DataDe2 Item1 is the second line of its group.
    std::ofstream(lng) << "[SPrompts]\n"
                          "Default small MemPower Item1=Speicher:\n"
                          "Default large MemPower Item1=Sp:\n"
                          "Default small Settings Item0=Menue\n"
                          "Default small DataDe2 Item1=nach Senden\n"
                          "Default small UpldPort Item7=3.Funk\n"
                          "Default small MainMenu Item2=\n"
                          "Default small MainMenu Item1=123456789012345678901234567890\n"
                          "[XPrompts]\n"
                          "Default MemPower Item1=Frei:\n"
                          "Default small MemPower Item1=wrong key\n"
                          "Default small MainMenu Item1=123456789012345678901234567890\n"
                          "Default large DataDe4 Item3=Auto\n";
    struct Case {
        const char* type;
        std::uint8_t font;
        std::uint8_t bluetooth;
        std::size_t fileOffset;
        std::size_t length;
        std::string bytes;
    };
    // The upload key Item7 lands on the fifth line, at 16808 + 84, when BluetoothUse is 1. An
    // entry that is present but empty gives a NUL line and does not fall back to the default. The
    // 30-digit text is cut to 16 bytes on the S type and to 20 on the X type. For X, MemPower is
    // looked up without a font word, so "Frei:" serves both fonts and the "small" key has no
    // effect.
    const Case cases[] = {
        {kTypeS, 0, 0, 16429, 16, line("Speicher:", 15, 16)},
        {kTypeS, 1, 0, 16429, 16, line("Sp:", 12, 16)},
        {kTypeS, 0, 0, 16640, 21, line("Menue", 16, 21)},
        {kTypeS, 0, 0, 17249 + 21, 21, line("nach Senden", 16, 21)},
        {kTypeS, 0, 1, 16808 + 84, 21, line("3.Funk", 16, 21)},
        {kTypeS, 0, 0, 16051 + 21, 21, nuls(21)},
        {kTypeS, 0, 0, 16051, 21, "1234567890123456" + nuls(5)},
        {kTypeR, 0, 0, 16429, 16, line("Frei:", 15, 16)},
        {kTypeR, 1, 0, 16429, 16, line("Frei:", 15, 16)},
        {kTypeR, 0, 0, 16051, 21, "12345678901234567890" + nuls(1)},
        {kTypeR, 1, 0, 17249 + 63, 21, line("Auto", 15, 21)},
    };
    for (const Case& c : cases) {
        auto s = stateOf(c.type, lng.string());
        s->SX.Startup.LargeFontPrompts = c.font;
        s->SX.Startup.BluetoothUse = c.bluetooth;
        LoadBatchPrompts(*s, s->SX.Prompts);
        EXPECT_EQ(at(s->SX.Prompts, c.fileOffset, c.length), c.bytes) << c.type << " " << c.fileOffset;
    }
}

TEST(LoadPrompts, DoubleByteTextDropsTheStraddlingCharacterWhole) {
    // Has to come before the loads, since the cut depends on which bytes the current code page
    // treats as the first half of a character.
    PinnedCodePage pin("cp932");
    TempDir tmp;
    const auto lng = tmp / "Japanese.lng";
    // Repeats one two-byte character. Its second byte is also the ASCII letter "e", so a cut made
    // byte by byte would leave half a character behind.
    auto te = [](int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += "\x83\x65";
        return r;
    };
    // Binary mode keeps the line ends as written on every platform.
    std::ofstream(lng, std::ios::binary) << "[SPrompts]\nDefault small MainMenu Item1=" << te(9)
                                         << "\nDefault small MemPower Item1=" << te(8)
                                         << "\n[XPrompts]\nDefault large MainMenu Item1=" << te(10)
                                         << "\nDefault small MainMenu Item1=" << te(11) << "\n";
    struct Case {
        const char* type;
        std::uint8_t font;
        std::size_t fileOffset;
        std::string bytes;
    };
    // The odd widths are the telling cases. Eight characters are 16 bytes, and a width of 15 would
    // split the last one, so only 7 remain: 14 bytes of text and 2 NULs. The freed column is NUL
    // and not a blank. Widths 16 and 20 fall on a character boundary and keep 8 and 10 characters.
    const Case cases[] = {
        {kTypeS, 0, 16051, te(8) + nuls(5)},
        {kTypeS, 0, 16429, te(7) + nuls(2)},
        {kTypeR, 1, 16051, te(7) + nuls(7)},
        {kTypeR, 0, 16051, te(10) + nuls(1)},
    };
    for (const Case& c : cases) {
        auto s = stateOf(c.type, lng.string());
        s->SX.Startup.LargeFontPrompts = c.font;
        LoadBatchPrompts(*s, s->SX.Prompts);
        EXPECT_EQ(at(s->SX.Prompts, c.fileOffset, c.bytes.size()), c.bytes) << c.type << " " << c.fileOffset;
    }
}

// --- Refit ---

TEST(RefitPrompts, FileImportAndEditsKeepTheStoredTexts) {
    struct Case {
        std::int16_t hasFile;
        std::int16_t imported;
        bool edited;
        bool refit;
    };
    // Any one of the three marks is enough to keep the stored texts. Only when all are clear does
    // a refit load the defaults again.
    const Case cases[] = {
        {kFalse, kFalse, false, false}, {kFalse, kTrue, false, true}, {kTrue, kFalse, false, true},
        {kTrue, kTrue, false, true},    {kFalse, kFalse, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hasFile) + " " + std::to_string(c.imported) + " " + std::to_string(c.edited));
        auto s = stateOf(kTypeS);
        // Must run before the marks are set, because it clears the imported and edited ones.
        PjtInit(*s, nullptr);
        s->HasFile = c.hasFile;
        s->PromptsImported = c.imported;
        s->PromptsEdited = c.edited;
        // Stored at the small width of 16; the font is switched afterwards, so the refit has to
        // bring the lines down to 12.
        s->SX.Prompts.MainMenu[0].fit("Mine", 16);
        s->SX.Startup.ExtendedSettingLines[0].fit("Own line", 16);
        s->SX.Startup.LargeFontPrompts = 1;
        s->PjtModified = 0;
        int width = 0;
        // The result tells whether bytes changed, and the new line width comes back through the
        // second argument.
        EXPECT_TRUE(RefitPrompts(*s, width));
        EXPECT_EQ(width, 12);
        if (c.refit) {
            // Same text, new padding: 12 columns of text and blanks, followed by 9 NULs.
            EXPECT_EQ(s->SX.Prompts.MainMenu[0].raw(), line("Mine", 12, 21));
            EXPECT_EQ(s->SX.Startup.ExtendedSettingLines[0].raw(), line("Own line", 12, 21));
        } else {
            EXPECT_EQ(s->SX.Prompts.MainMenu[0].raw(), line("1.Run Prog.", 12, 21));
            // The extended lines live in the startup settings, outside the prompts area, yet they
            // follow the same choice between refit and defaults.
            EXPECT_EQ(s->SX.Startup.ExtendedSettingLines[0].raw(), line("8.Set Time", 12, 21));
            EXPECT_EQ(s->SX.Startup.ExtendedSettingLines[3].raw(), line("2.Barcode", 12, 21));
        }
        EXPECT_EQ(s->PjtModified, 0);
        // The texts already fit by now, so repeating the call must report no change.
        EXPECT_FALSE(RefitPrompts(*s, width)) << "a second refit changed bytes";
    }
}

TEST(RefitPrompts, TheDefaultBranchTakesTheExtendedLinesOfEachTypeAndFont) {
    const struct {
        const char* type;
        std::uint8_t font;
        const char* lines[5];
        int width;
    } cases[] = {
        {kTypeS, 0, {"8.Set Date/Time", "Buzzer", "9.Key Click", "2.Barcode Read", "3.Warning Beep"}, 16},
        {kTypeS, 1, {"8.Set Time", "Buzzer", "9.Key Click", "2.Barcode", "3.Warning"}, 12},
        {kTypeR, 0, {"8.Set Date/Time", "Buzzer", "9.Key Click", "2.Barcode Good Read", "3.Warning Beep"}, 20},
        {kTypeR, 1, {"8.Set Date", "Buzzer", "9.Key Click", "2.Barcode Read", "3.Warning Beep"}, 15},
    };
    for (const auto& c : cases) {
        auto s = stateOf(c.type);
        s->SX.Startup.LargeFontPrompts = c.font;
        int width = 0;
        RefitPrompts(*s, width);
        EXPECT_EQ(width, c.width);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(s->SX.Startup.ExtendedSettingLines[i].raw(), line(c.lines[i], c.width, 21)) << c.type << i;
    }
}

// Refitting works on the stored bytes alone, so going to the large font and back loses whatever
// the narrow width cut off.
TEST(RefitPrompts, CutCharactersDoNotComeBack) {
    auto s = stateOf(kTypeS);
    // Makes the refit keep the stored texts; without it the defaults would be loaded and the cut
    // would not show.
    s->HasFile = kTrue;
    s->SX.Prompts.Util[0].fit("1.Transfer Files", 16);
    std::memset(s->SX.Prompts.SetPWD[1].bytes, 0, 16);
    s->SX.Prompts.Reserved.set("reserved\x01");
    // Taken after the write, for comparison once both refits are done.
    const std::string reserved(s->SX.Prompts.Reserved.raw());
    int width = 0;

    s->SX.Startup.LargeFontPrompts = 1;
    EXPECT_TRUE(RefitPrompts(*s, width));
    EXPECT_EQ(s->SX.Prompts.Util[0].raw(), "1.Transfer F" + nuls(9));
    // This differs from loading, where an empty text stays all NULs: a refit pads to the width,
    // here 12 blanks and 4 NULs.
    EXPECT_EQ(s->SX.Prompts.SetPWD[1].raw(), std::string(12, ' ') + nuls(4)) << "a NUL-only field becomes blanks";

    s->SX.Startup.LargeFontPrompts = 0;
    RefitPrompts(*s, width);
    EXPECT_EQ(width, 16);
    // The four lost letters come back as blanks: 12 characters, 4 blanks and 5 NULs make up 21
    // bytes.
    EXPECT_EQ(s->SX.Prompts.Util[0].raw(), "1.Transfer F" + std::string(4, ' ') + nuls(5));
    EXPECT_EQ(s->SX.Prompts.SetPWD[1].raw(), std::string(15, ' ') + nuls(1));
    EXPECT_EQ(std::string(s->SX.Prompts.Reserved.raw()), reserved);
}

// --- Import and Reset All ---

struct ImportFixture : ::testing::Test {
    TempDir tmp;

    // A batch project file of the given tag whose prompts say `word` in every line.
    std::filesystem::path projectFile(const std::string& name, const std::string& tag, const char* word,
                                      std::uint8_t font) {
        auto r = std::make_unique<SXProjectRecord>();
        r->Tag.set(tag);
        // Lines not set below stay NUL, so `word` appears in the first MainMenu and MemPower
        // lines, the upload menu and the extended lines only.
        std::memset(&r->Prompts, 0, sizeof r->Prompts);
        r->Prompts.MainMenu[0].set(std::string(word) + " main menu line");
        r->Prompts.MemPower[0].set(std::string(word) + " memory");
        // Recognisable reserved bytes, by which a test can see that an import takes them over too.
        std::memcpy(r->Prompts.Reserved.bytes, "13 characters", 13);
        for (auto& l : r->Prompts.UpldPort) l.set(std::string(word) + " port");
        for (auto& l : r->Startup.ExtendedSettingLines) l.set(std::string(word) + " extended");
        r->Startup.LargeFontPrompts = font;
        const auto path = tmp / name;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a path.
        EXPECT_TRUE(WriteProjectFile(path, *r).ok);
        return path;
    }
};

// Covers the startup settings as well as the prompts. Flags such as PromptsImported lie outside SX
// and need checks of their own.
std::string wholeRecord(const DesignerState& s) { return std::string(reinterpret_cast<const char*>(&s.SX), sizeof s.SX); }

TEST_F(ImportFixture, AFileOfTheOtherTypeTakesThisTypesWidthsAndPortMenus) {
    // The menus of this type, as the batch type conversion writes them.
    struct Case {
        const char* type;
        const char* tag;
        int w16, w21;
        std::string mainMenu;
        std::vector<const char*> upload, download;
    };
    // Each tag names the other type. "Other main menu line" has 20 characters: it is cut to 16 on
    // the S type and fits whole on the X type. The port menus are listed in full because they are
    // replaced by texts of the receiving type, with "lookup" in lower case where the load default
    // for S has a capital.
    const Case cases[] = {
        {kTypeS, "CrvX-1.12 ", 15, 16, "Other main menu " + nuls(5),
         {"Send Data or", "lookup file via:", "1.Cradle-IR", "2.IrDA", "3. Modem", "4. Acoustic Co."},
         {"Get Program", "or Lookup file", "via:", "1.Cradle-IR", "2.IrDA", "3.Modem"}},
        {kTypeR, "CrvS-1.12 ", 15, 20, "Other main menu line" + nuls(1),
         {"Send Data via:", "1.Direct-RS232", "2.Cradle-IR", "3.IrDA", "4.Keyboard Wedge", "5.Modem"},
         {"Get Program or", "Lookup files via:", "1.Direct-RS232", "2.Cradle-IR", "3.IrDA", "4.Modem"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto file = projectFile(std::string(c.type) + ".crv", c.tag, "Other", 0);
        auto s = stateOf(c.type);
        PjtInit(*s, nullptr);
        s->PjtModified = 0;
        int width = 0;
        const PromptsImport r = ImportPrompts(*s, file, width);
        // Stops here on failure, because the checks below would only repeat it.
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.changed);
        EXPECT_EQ(s->PromptsImported, kTrue);
        // The import reports its change through the result and leaves marking the project to
        // others.
        EXPECT_EQ(s->PjtModified, 0);
        EXPECT_EQ(width, c.w21);
        EXPECT_EQ(s->SX.Prompts.MainMenu[0].raw(), c.mainMenu);
        EXPECT_EQ(s->SX.Prompts.MemPower[0].raw(), line("Other memory", c.w16, 16));
        EXPECT_EQ(s->SX.Startup.ExtendedSettingLines[2].raw(), line("Other extended", c.w21, 21));
        EXPECT_EQ(std::string(s->SX.Prompts.Reserved.raw()), "13 characters");
        for (int i = 0; i < 6; ++i) {
            // The file had "Other port" in each upload line, so a match proves the replacement and
            // not just a refit.
            EXPECT_EQ(s->SX.Prompts.UpldPort[i].raw(), line(c.upload[std::size_t(i)], c.w21, 21)) << i;
            EXPECT_EQ(s->SX.Prompts.DwldPort[i].raw(), line(c.download[std::size_t(i)], c.w21, 21)) << i;
        }
    }
}

TEST_F(ImportFixture, AFileOfTheSameTypeKeepsItsMenusAndSetsTheFont) {
    // Written with the large font, which the import must take over and use for the width.
    const auto file = projectFile("s.crv", "CrvS-1.12 ", "Same", 1);
    auto s = stateOf(kTypeS);
    PjtInit(*s, nullptr);
    int width = 0;
    ASSERT_TRUE(ImportPrompts(*s, file, width).ok);
    EXPECT_EQ(s->SX.Startup.LargeFontPrompts, 1);
    EXPECT_EQ(width, 12);
    // The upload text of the file survives because the types agree; only its padding is fitted to
    // 12 columns.
    EXPECT_EQ(s->SX.Prompts.UpldPort[0].raw(), line("Same port", 12, 21));
    EXPECT_EQ(s->SX.Prompts.MemPower[0].raw(), line("Same memory", 12, 16));
}

TEST_F(ImportFixture, AFileThatIsNotAWholeBatchProjectChangesNothing) {
    const auto foreign = projectFile("w.crv", "CrwS-1.12 ", "Foreign", 1);
    const auto shortFile = tmp / "short.crv";
    {
        const auto whole = projectFile("whole.crv", "CrvS-1.12 ", "Short", 1);
        std::filesystem::copy_file(whole, shortFile);
        // Made from a valid file, so only its length can be the reason for turning it down.
        std::filesystem::resize_file(shortFile, 18941);
    }
    const auto locked = projectFile("locked.crv", "CrvS-1.12 ", "Locked", 1);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    corvane::test::ScopedPermissionChecks checks;

    // Five ways to fail: a foreign tag, a wrong length, no read permission, no such file, and a
    // directory in place of a file.
    for (const auto& file : {foreign, shortFile, locked, tmp / "missing.crv", tmp.path()}) {
        SCOPED_TRACE(file.string());
        auto s = stateOf(kTypeS);
        PjtInit(*s, nullptr);
        const std::string before = wholeRecord(*s);
        // An impossible width, which must still be there after the call: a failed import does not
        // write its output argument.
        int width = -1;
        const PromptsImport r = ImportPrompts(*s, file, width);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.changed);
        EXPECT_FALSE(r.error.empty());
        // Compares the full record, so even a font or a single line taken over before the failure
        // would be caught.
        EXPECT_EQ(wholeRecord(*s), before);
        EXPECT_EQ(s->PromptsImported, kFalse);
        EXPECT_EQ(width, -1);
    }
}

TEST_F(ImportFixture, ResetAllAfterAnImportRestoresTheSavedPrompts) {
    // Differs from the project in type, texts and font, so the reset has to undo all three
    // effects.
    const auto file = projectFile("x.crv", "CrvX-1.12 ", "Other", 1);
    auto s = stateOf(kTypeS);
    PjtInit(*s, nullptr);
    s->SX.Prompts.Util[0].fit("Saved", 16);
    s->SX.Startup.ExtendedSettingLines[4].fit("Saved line", 16);
    // What an open or a save keeps.
    s->HasFile = kTrue;
    // The backups are taken after the two edits, so "Saved" and "Saved line" belong to the state
    // that must come back. Prompts, extended lines and font are kept separately, and each of them
    // is needed for the record to match.
    s->SXPromptsBackup = s->SX.Prompts;
    for (int i = 0; i < 5; ++i) s->ExtendedLines[std::size_t(i)] = s->SX.Startup.ExtendedSettingLines[i];
    s->LargeFontBackup = s->SX.Startup.LargeFontPrompts;
    const std::string saved = wholeRecord(*s);

    int width = 0;
    ASSERT_TRUE(ImportPrompts(*s, file, width).ok);
    // Set by hand, so that the reset has to clear both marks.
    s->PromptsEdited = true;
    EXPECT_TRUE(ResetAllPrompts(*s));
    // A match of the whole record shows that the reset also returns the font, which the import had
    // set to 1.
    EXPECT_EQ(wholeRecord(*s), saved);
    EXPECT_EQ(s->PromptsImported, kFalse);
    EXPECT_FALSE(s->PromptsEdited);
    EXPECT_FALSE(ResetAllPrompts(*s)) << "nothing left to change";
}

TEST(ResetAll, WithoutAFileGivesTheNewProjectTextsInTheSmallFont) {
    for (const char* type : {kTypeS, kTypeR}) {
        auto s = stateOf(type);
        PjtInit(*s, nullptr);
        // A second, untouched state supplies the expected area, so no texts need to be repeated
        // here.
        auto fresh = stateOf(type);
        SXPromptsInit(*fresh);

        s->SX.Startup.LargeFontPrompts = 1;
        s->PromptsImported = kTrue;
        // Overwrites the reserved bytes too. As the whole area is compared below, the reset has to
        // restore every byte of it.
        std::memset(&s->SX.Prompts, 'z', sizeof s->SX.Prompts);
        EXPECT_TRUE(ResetAllPrompts(*s));
        EXPECT_EQ(s->SX.Startup.LargeFontPrompts, 0);
        EXPECT_EQ(s->PromptsImported, kFalse);
        EXPECT_EQ(areaBytes(s->SX.Prompts), areaBytes(fresh->SX.Prompts)) << type;
        // Compares through string_view, so the characters decide and not the address of the
        // constant.
        const bool typeS = std::string_view(type) == kTypeS;
        EXPECT_EQ(s->SX.Startup.ExtendedSettingLines[3].raw(),
                  line(typeS ? "2.Barcode Read" : "2.Barcode Good Read", typeS ? 16 : 20, 21));
    }
}

TEST(PromptsEdited, ANewProjectClearsTheMark) {
    auto s = stateOf(kTypeS);
    s->PromptsEdited = true;
    s->PromptsImported = kTrue;
    // Both marks were set beforehand, since a state that starts with them clear would pass without
    // PjtInit doing anything.
    PjtInit(*s, nullptr);
    EXPECT_FALSE(s->PromptsEdited);
    EXPECT_EQ(s->PromptsImported, kFalse);
}

} // namespace
