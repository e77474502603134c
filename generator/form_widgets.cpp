// User form widgets: the screen of every form in use, line by line, into UsrFrmWidget.tpk.
#include <cstdlib>
#include <string>
#include <vector>

#include "generator/project.h"
#include "generator/text.h"
#include "generator/writers.h"

namespace generator {
namespace {

// Metrics for one font size. charWidth[0] serves FontType 0 and charWidth[1] serves the other
// types.
struct FontLayout {
    int16_t lineHeight, charWidth[2], columns;
};
// Indexed by the form's Font, so callers first check that it is 0 to 2. The columns are the
// 160-wide screen divided by the narrower character width, rounded down: 160 / 7 gives 22, 160 / 9
// gives 17 and 160 / 13 gives 12.
constexpr FontLayout kLayouts[3] = {{15, {7, 8}, 22}, {20, {9, 10}, 17}, {25, {13, 14}, 12}};

// 0-based index of the last line that fits. Fonts 0, 1 and 2 give 7, 5 and 3: 8 lines of 15 or 6
// of 20 fill the 120-high screen, and 4 of 25 take 100.
int last_line(const KitForm& form) { return 7 - 2 * form.Font; }

// Escapes nothing itself, so prompts, values and leading codes go through escape_text before they
// get here.
std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// One widget line in the spaced style: "WIDGET name = Widget.Call(a, b, ...);\n".
std::string widget(std::string_view name, std::string_view call, const std::vector<std::string>& args) {
    std::string line;
    // An empty name gives a bare call without a declaration, for widgets that no variable has to
    // hold.
    if (!name.empty()) line.append("WIDGET ").append(name).append(" = ");
    line.append("Widget.").append(call).append("(");
    for (std::size_t i = 0; i < args.size(); ++i) line.append(i ? ", " : "").append(args[i]);
    line.append(");\n");
    return line;
}

std::string num(int64_t v) { return int_to_text(v); }

// The barcode values of a line, with the 32-bit wrap-around of the terminal's arithmetic.
std::vector<std::string> barcode_values(const KitFormLine& line) {
    const KitBarcode& c = kit().Barcode;
    // The sums and shifts run on uint32_t because unsigned overflow wraps, while signed overflow
    // would be undefined. The text is signed again: a TimeToFindSupplement of 12800 gives 128 <<
    // 24, printed as -2147483648 when CodeSupplements is 0.
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    auto s = [](uint32_t v) { return num(static_cast<int32_t>(v)); };
    const uint32_t b1 = c.UPCEAN < 131072 ? 0 : u(c.UPCEAN / 131072) * u(c.UPCEAN);
    const uint32_t b2 = (u(c.TimeToFindSupplement / 100) << 24) + u(c.CodeSupplements);
    const uint32_t b3 = (u(c.Code3993) << 16) + u(c.I2of5);
    const uint32_t b4 = (((((u(c.I2of5Lock1) << 8) + u(c.I2of5Lock2)) << 8) + u(c.I2of5Min)) << 8) + u(c.S2of5Lock);
    const uint32_t b5 = (u(c.Code128) << 16) + u(c.Codabar);
    const uint32_t b6 = (((u(c.opMSIUKPlessey) << 8) + u(c.opCode11Telepen) + u(c.MSIUKPlessey)) << 16) +
                        u(c.Code11Telepen);
    const uint32_t sp = u(line.Start_Position), ml = u(line.Maximum_Length);
    // Packs start, length, length, start into one byte each, then multiplies by the partial-read
    // setting, so 0 there clears the whole value. With start 2, length 5 and setting 1 the result
    // is 0x02050502, or 33883394.
    const uint32_t b7 = u(line.W_Read_Partial_Code) * ((((((sp << 8) + ml) << 8) + ml) << 8) + sp);
    return {s(b1), s(b2), s(b3), s(b4), s(b5), s(b6), num(c.RSS), "0", "0", s(b7)};
}

} // namespace

int count_continuation_lines(int f, int l) {
    const KitForm& form = kit().Forms[f];
    int c = 0;
    // Counts the unbroken run of type 7 lines below l and stops at the form's last line. If lines
    // l + 1 and l + 2 have type 7 and l + 3 does not, the result is 2 and the widget on l becomes
    // three lines high.
    for (int i = l + 1; i <= last_line(form) && i < kFormLines && form.Lines[i].Data_Type == 7; ++i) ++c;
    return c;
}

int input_columns(int f, int l) {
    const KitForm& form = kit().Forms[f];
    const int columns = form.Font >= 0 && form.Font <= 2 ? kLayouts[form.Font].columns : 0;
    // Measures the stored prompt, not its escaped form, since escaping lengthens the source text
    // but not what is displayed. A 6-character prompt in font 0 leaves 22 - 6 = 16 columns.
    return columns - static_cast<int>(form.Lines[l].Prompt.size());
}

// Appends the widgets of one line and moves k.LineTop down. It depends on LineTop, LineHeight,
// CurrentFontFile and FontCharWidth as write_user_form_widgets set them, and on being called for
// lines in ascending order.
void write_form_line_widgets(std::string& text, int f, int l) {
    KitProject& k = kit();
    const KitForm& form = k.Forms[f];
    if (l > last_line(form) || l < 0 || l >= kFormLines) return;
    const KitFormLine& line = form.Lines[l];
    const std::string n = num(f + 1), kk = num(l + 1);
    const std::string parent = "pMainForm" + n;
    const int64_t y = k.LineTop, h = k.LineHeight;
    const std::string P = escape_text(kit_text(line.Prompt));
    // Allows half the line height per prompt character, so the field starts right of its prompt: 6
    // characters at height 15 give x = 45.
    const int64_t x = (h * static_cast<int64_t>(line.Prompt.size())) / 2;
    const int64_t c = count_continuation_lines(f, l);
    const std::string init = in_quotes(line.W_Initial_Value_or_Text == 1 ? escape_text(kit_text(line.Value_or_Text)) : "");
    const std::string lead = in_quotes(line.W_Check_Leading_Code == 1 ? escape_text(kit_text(line.Leading_Code)) : "");
    const std::string font = in_quotes(k.CurrentFontFile);
    const std::string input = "pInput" + kk + "Form" + n;
    const std::string varLabel = "pVarLabelForm" + n + kk;

    auto prompt = [&](std::string_view name) {
        return widget(name, "CreateLabel", {parent, "0", num(y), "160", num(h), in_quotes(P), font, "0"});
    };
    auto feature = [&] {
        // Without an input type no feature call is written and the input keeps its defaults.
        if (line.Input_Type == 0) return std::string();
        std::vector<std::string> args{input};
        for (auto& v : barcode_values(line)) args.push_back(v);
        return widget("", "SetBarcodeFeature", args);
    };

    std::string out;
    bool input_line = false, advances = true;
    int16_t flag = 0;
    switch (line.Data_Type) {
    case 0:
    // Empty and continuation lines draw nothing but still take up their height, so the lines below
    // keep their positions.
    case 7: break;
    case 1:
    case 2:
    case 3: {
        // Indexed by Data_Type 1 to 3; entry 0 is only a filler. Mode 2 is missing here because
        // case 8 passes it directly.
        static constexpr int kMode[] = {0, 0, 1, 3};
        out = prompt("");
        // The height spans the continuation lines less 2: with two of them at height 15 it is 3 *
        // 15 - 2 = 43. The absolute value keeps the width from going negative when a prompt
        // reaches past 160: 22 characters at height 15 give x = 165 and width 5.
        out += widget(input, "CreateInput",
                      {parent, num(x), num(y), num(std::llabs(160 - x)), num((c + 1) * h - 2),
                       num(33 + int64_t(line.Input_Type) + 64 * int64_t(line.AutoEnter)), num(c + 1),
                       num(input_columns(f, l)), num(line.Min_Len), num(line.Max_Len), init, lead, font,
                       num(kMode[line.Data_Type]), num(k.FontCharWidth)});
        out += feature();
        input_line = true;
        flag = 1;
        break;
    }
    case 8:
        out = prompt("");
        out += widget(input, "CreateInput",
                      {parent, num(x), num(y), num(std::llabs(160 - x)), num(h - 2), "33", "1", "1", "0", "1", init,
                       lead, font, "2", num(k.FontCharWidth)});
        out += feature();
        input_line = true;
        flag = 1;
        break;
    case 4:
        out = prompt("pLabelForm" + n + kk);
        out += widget("", "CreateLabel", {parent, num(x), num(y), num(std::llabs(160 - x)), num(h), init, font, "0"});
        flag = 1;
        break;
    case 5: out = prompt(""); break;
    case 6:
    case 10:
        out = prompt("");
        out += widget(varLabel, "CreateVarLabel", {parent, num(x), num(y), num(160 - x), num((c + 1) * h), "\"\"", font, "0"});
        // Only type 6 with an initial value raises the flag; type 10 shares the widget but leaves
        // it 0.
        flag = line.Data_Type == 6 && line.W_Initial_Value_or_Text == 1 ? 1 : 0;
        break;
    case 9:
        out = prompt("");
        out += widget(varLabel, "CreateVarLabel", {parent, num(x), num(y), num(160 - x), num(h), "\"\"", font, "0"});
        break;
    default: advances = false; break;
    }
    // An unknown Data_Type leaves both InputFlag and LineTop untouched, so it takes up no space on
    // the screen.
    if (advances) {
        k.InputFlag[f][l] = flag;
        k.LineTop = static_cast<int16_t>(k.LineTop + k.LineHeight);
    }
    if (input_line) {
        const int16_t one_based = static_cast<int16_t>(l + 1);
        if (one_based < k.InputFlag[f][8]) k.InputFlag[f][8] = one_based;
        k.InputFlag[f][9] = one_based;
    }
    text += out;
}

void write_user_form_widgets(const std::filesystem::path& path, bool append, int f) {
    KitProject& k = kit();
    OutFile file(path, append ? OutFile::Append : OutFile::Create);
    if (!file.isOpen() || !k.FormInUse[f]) return;
    const KitForm& form = k.Forms[f];
    // 9 lies above every line number of the three fonts, so the first input line always replaces
    // it; a form without inputs keeps 9 and 0.
    k.InputFlag[f][8] = 9;
    k.InputFlag[f][9] = 0;
    const std::string n = num(f + 1);
    std::string text = "/***** Form " + n + " set *****/\n";
    const int font = font_index(form.FontType, form.Font);
    k.CurrentFontFile = (font >= 0 ? k.FontArray[font] : std::string()) + ".tfn";
    if (form.Font >= 0 && form.Font <= 2) {
        const FontLayout& layout = kLayouts[form.Font];
        k.LineHeight = layout.lineHeight;
        k.FontCharWidth = layout.charWidth[form.FontType == 0 ? 0 : 1];
        text += "WIDGET pMainForm" + n + " = Widget.CreateMainScreen(pForm" + n + ", 0, 0, 160, 120, 120);\n";
    }
    file << text;
    // Each form starts at the top again; with font 1 its lines then fall at 0, 20, 40 and so on to
    // 100.
    k.LineTop = 0;
    for (int l = 0; l <= last_line(form) && l < kFormLines; ++l) {
        std::string line;
        write_form_line_widgets(line, f, l);
        file << line;
    }
    file << "\n";
}

} // namespace generator
