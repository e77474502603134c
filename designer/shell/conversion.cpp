/*
 * Switches a batch project between the S and R types in place. ConvertBatchProject runs the steps:
 * SwitchBatchType flips the type and line widths in the state, and the later steps read them to
 * shorten prompts, form and menu texts and to translate the port codes. The switch must therefore
 * come first.
 */
#include "designer/shell/conversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "designer/project/text.h"
#include "platform/core/codepage.h"

namespace designer {
namespace {

// Tells the target type only after SwitchBatchType has run; before that it reports the type being
// left.
bool NewTypeIsX(const DesignerState& s) { return s.TerminalType == kTypeR; }

void StoreField(char* line, std::size_t n, const std::string& field) {
    std::memset(line, 0, n);
    std::memcpy(line, field.data(), std::min(n, field.size()));
}

template <std::size_t N, std::size_t C>
void RefitGroup(FixStr<N> (&lines)[C], int width) {
    for (FixStr<N>& line : lines) RefitPromptLine(line.bytes, N, width);
}

template <std::size_t N>
void RefitText(FixStr<N>& line, int width) {
    RefitTextLine(line.bytes, N, width);
}

} // namespace

// Cuts at a whole character, then passes the text's own length as the width, so FitFixStr adds
// NULs and no blanks. The text is copied out before `line` is overwritten. A negative width counts
// as 0 and empties the line.
void RefitTextLine(char* line, std::size_t n, int width) {
    const std::string_view whole(line, n);
    const std::string text(whole.substr(0, platform::codepage::wholeCharsWithin(whole, width < 0 ? 0 : std::size_t(width))));
    std::string field(n, '\0');
    FitFixStr(field, text, ByteLen(text));
    StoreField(line, n, field);
}

// The S codes 0, 1, 2 become 1, 2, 4 and return unchanged. Other R codes, such as 3, fall back to
// 0, so that choice is lost on the way to S.
std::uint8_t ConvertUploadPort(std::uint8_t code, bool toX) {
    if (toX) {
        switch (code) {
        case 0: return 1; // Cradle-IR
        case 1: return 2; // IrDA
        case 2: return 4; // Modem
        default: return 1;
        }
    }
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    default: return 0;
    }
}

// Differs from the upload table in the third port, which is 3 here and not 4.
std::uint8_t ConvertDownloadPort(std::uint8_t code, bool toX) {
    if (toX) {
        switch (code) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 3;
        default: return 1;
        }
    }
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return 0;
    }
}

// A toggle: a second call goes back to the first type. Any type other than S becomes S.
bool SwitchBatchType(DesignerState& s) {
    const bool toX = s.TerminalType == kTypeS;
    s.PjtTag = toX ? "CrvX-1.12" : "CrvS-1.12";
    s.LineWidth = toX ? std::array<std::int16_t, 2>{20, 15} : std::array<std::int16_t, 2>{16, 12};
    s.TerminalType = toX ? kTypeR : kTypeS;
    return toX;
}

void RefitPromptsArea(DesignerState& s) {
    const PromptWidths w = ConversionPromptWidths(NewTypeIsX(s), s.SX.Startup.LargeFontPrompts);
    SXPromptsArea& p = s.SX.Prompts;
    RefitGroup(p.MemPower, w.w16);
    RefitGroup(p.SysFault, w.w16);
    RefitGroup(p.SetPhoneNum, w.w16);
    RefitGroup(p.SaveRec, w.w16);
    RefitGroup(p.AutoDelData, w.w16);
    RefitGroup(p.SetPWD, w.w16);
    RefitGroup(p.Connecting, w.w16);
    RefitGroup(p.ModemConn, w.w16);
    RefitGroup(p.Misc, w.w16);

    RefitGroup(p.MainMenu, w.w21);
    RefitGroup(p.Util, w.w21);
    RefitGroup(p.DelData, w.w21);
    RefitGroup(p.Confirm, w.w21);
    RefitGroup(p.LoadLookup, w.w21);
    RefitGroup(p.Settings, w.w21);
    // UpldPort and DwldPort are read again from the language file (RewritePortMenus).
    RefitGroup(p.BaudRate, w.w21);
    RefitGroup(p.Backlight, w.w21);
    RefitGroup(p.DataDel, w.w21);
    RefitGroup(p.EntOpt, w.w21);
    RefitGroup(p.ViewSettings, w.w21);
    RefitGroup(p.Upload, w.w21);
    RefitGroup(p.DelRec, w.w21);
    RefitGroup(p.ErrMsg, w.w21);
    RefitGroup(p.MiscCont, w.w21);
    RefitGroup(s.SX.Startup.ExtendedSettingLines, w.w21);
}

void RefitFormPrompts(DesignerState& s) {
    for (int f = 0; f < kSXForms; ++f) {
        if (s.FormUsed[std::size_t(f)] == 0) continue;
        SXFormRecord& form = s.SX.Form[f];
        // Font 0 takes the first width, any other font the second: 20 or 15 bytes on R, 16 or 12
        // on S.
        const int width = s.LineWidth[form.Font == 0 ? 0 : 1];
        for (FixStr<21>& prompt : form.Prompt) RefitText(prompt, width);
    }
}

void RefitMenuTexts(DesignerState& s) {
    for (int m = 0; m < kSXMenus; ++m) {
        SXMenuRecord& menu = s.SX.Menu[m];
        const int width = s.LineWidth[menu.Font == 0 ? 0 : 1];
        // The caption is refitted even for an unused menu; only the items depend on MenuUsed.
        RefitText(menu.Menu_Caption, width);
        if (s.MenuUsed[std::size_t(m)] == 0) continue;
        for (FixStr<21>& item : menu.Item_Caption) RefitText(item, width);
    }
}

// Run this once per switch: the codes carry no mark of their type, so a second run towards R would
// turn 0 into 1 and then into 2.
void ConvertPorts(DesignerState& s) {
    const bool toX = NewTypeIsX(s);
    s.SX.Startup.UploadPort = ConvertUploadPort(s.SX.Startup.UploadPort, toX);
    s.SX.Startup.DownloadPort = ConvertDownloadPort(s.SX.Startup.DownloadPort, toX);
}

void ConvertBatchProject(DesignerState& s) {
    SwitchBatchType(s);
    RefitPromptsArea(s);
    RewritePortMenus(s);
    RefitFormPrompts(s);
    RefitMenuTexts(s);
    ConvertPorts(s);
}

} // namespace designer
