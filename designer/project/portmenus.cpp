/*
 * Rewrites the upload and download port menus of a batch project for its current terminal type,
 * and refits single prompt lines to a new width. RewritePortMenus picks one built-in menu per
 * direction by type and font, and RewriteMenu looks each line up in the language file with the
 * built-in text as fallback, then fits it into the record. The type, font and BluetoothUse must
 * therefore be set in the state before the call.
 */
#include "designer/project/portmenus.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "designer/project/text.h"

namespace designer {
namespace {

// A terminal type other than kTypeR counts as S throughout this file.
bool TypeIsX(const DesignerState& s) { return s.TerminalType == kTypeR; }

// Clearing first leaves NULs behind a field shorter than the line; a longer one is cut at `n`
// bytes.
void StoreField(char* line, std::size_t n, const std::string& field) {
    std::memset(line, 0, n);
    std::memcpy(line, field.data(), std::min(n, field.size()));
}

// One line of a port menu: the key's item number and built-in text, and for the lines that follow
// the Bluetooth use of the ports the other item and the BluetoothUse values (bit per value 0-3)
// that take it.
struct PortLine {
    // The item numbers run 1 to 6 in menu order, while 7 is the Bluetooth alternative for
    // whichever line holds port 3. Lines that leave btText null never change with BluetoothUse.
    int item;
    const char* text;
    int btItem = 0;
    const char* btText = nullptr;
    unsigned btValues = 0;
};
using PortMenu = PortLine[6];

constexpr unsigned kBtUpload = (1u << 1) | (1u << 3);   // BluetoothUse 1 or 3
constexpr unsigned kBtDownload = (1u << 2) | (1u << 3); // BluetoothUse 2 or 3

const PortMenu kUploadSSmall = {{1, "Send Data or"},
                                {2, "lookup file via:"},
                                {3, "1.Cradle-IR"},
                                {4, "2.IrDA"},
                                {5, "3. Modem", 7, "3. Bluetooth SPP", kBtUpload},
                                {6, "4. Acoustic Co."}};
const PortMenu kUploadSLarge = {{1, "Send via:"},
                                {2, "1.Cradle-IR"},
                                {3, "2.IrDA"},
                                {4, "3.Modem", 7, "3.BT SPP", kBtUpload},
                                {5, "4.A/C"},
                                {6, ""}};
const PortMenu kUploadXSmall = {{1, "Send Data via:"}, {2, "1.Direct-RS232"},   {3, "2.Cradle-IR"},
                                {4, "3.IrDA"},         {5, "4.Keyboard Wedge"}, {6, "5.Modem"}};
const PortMenu kUploadXLarge = {{1, "Send via:"}, {2, "1.Direct-RS232"}, {3, "2.Cradle-IR"},
                                {4, "3.IrDA"},    {5, "4.KB Wedge"},     {6, "5.Modem"}};
const PortMenu kDownloadSSmall = {{1, "Get Program"},
                                  {2, "or Lookup file"},
                                  {3, "via:"},
                                  {4, "1.Cradle-IR"},
                                  {5, "2.IrDA"},
                                  {6, "3.Modem", 7, "3.Bluetooth SPP", kBtDownload}};
const PortMenu kDownloadSLarge = {{1, "Get Prog via"},
                                  {2, "1.Cradle-IR"},
                                  {3, "2.IrDA"},
                                  {4, "3.Modem", 7, "3.Bluetooth SPP", kBtDownload},
                                  {5, ""},
                                  {6, ""}};
const PortMenu kDownloadXSmall = {{1, "Get Program or"}, {2, "Lookup files via:"}, {3, "1.Direct-RS232"},
                                  {4, "2.Cradle-IR"},    {5, "3.IrDA"},            {6, "4.Modem"}};
const PortMenu kDownloadXLarge = {{1, "Get Prog via"}, {2, "1.Direct-RS232"}, {3, "2.Cradle-IR"},
                                  {4, "3.IrDA"},       {5, "4.Modem"},        {6, ""}};

void RewriteMenu(const DesignerState& s, FixStr<21> (&lines)[6], const PortMenu& menu, const char* group,
                 int width) {
    const bool toX = TypeIsX(s);
    const char* section = toX ? "XPrompts" : "SPrompts";
    // With small font and the upload menu, the fifth S line is looked up as \"Default small
    // UpldPort Item5\", or as \"Default small UpldPort Item7\" when BluetoothUse is 1 or 3.
    const std::string prefix =
        std::string(s.SX.Startup.LargeFontPrompts != 0 ? "Default large " : "Default small ") + group + " Item";
    const std::uint8_t bluetooth = s.SX.Startup.BluetoothUse;
    for (int i = 0; i < 6; ++i) {
        const PortLine& line = menu[i];
        int item = line.item;
        const char* text = line.text;
        if (line.btText) {
            // The check also keeps the shift below within the width of the mask.
            if (bluetooth > 3) continue; // an unknown Bluetooth use leaves the line as it was
            if (line.btValues & (1u << bluetooth)) {
                item = line.btItem;
                text = line.btText;
            }
        }
        lines[i].fit(GetIniStr(s.LangFile, section, prefix + std::to_string(item), text), width);
    }
}

} // namespace

// These widths are fixed by type and font and do not consult the state's LineWidth. A small-font S
// project gives 15 and 16, a small-font X project 15 and 20.
PromptWidths ConversionPromptWidths(bool toX, std::uint8_t largeFontPrompts) {
    if (toX) return largeFontPrompts != 0 ? PromptWidths{15, 15} : PromptWidths{15, 20};
    return largeFontPrompts != 0 ? PromptWidths{12, 12} : PromptWidths{15, 16};
}

// With n 21 and width 16, a line holding \"1.Yes\" and NULs becomes \"1.Yes\", 11 blanks and 5
// NULs. The text is built in separate strings because the line is both source and destination.
void RefitPromptLine(char* line, std::size_t n, int width) {
    const std::string text = CutToBytes(std::string_view(line, n), width);
    std::string field(n, '\0');
    FitFixStr(field, text, width);
    StoreField(line, n, field);
}

void RewritePortMenus(DesignerState& s) {
    const bool toX = TypeIsX(s);
    const bool large = s.SX.Startup.LargeFontPrompts != 0;
    // Both port menus consist of 21-byte lines, so only w21 applies.
    const int width = ConversionPromptWidths(toX, s.SX.Startup.LargeFontPrompts).w21;
    const PortMenu& upload = toX ? (large ? kUploadXLarge : kUploadXSmall) : (large ? kUploadSLarge : kUploadSSmall);
    const PortMenu& download =
        toX ? (large ? kDownloadXLarge : kDownloadXSmall) : (large ? kDownloadSLarge : kDownloadSSmall);
    RewriteMenu(s, s.SX.Prompts.UpldPort, upload, "UpldPort", width);
    RewriteMenu(s, s.SX.Prompts.DwldPort, download, "DwldPort", width);
}

} // namespace designer
