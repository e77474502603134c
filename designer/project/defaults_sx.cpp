/*
 * Puts the parts of the batch record and the batch barcode options back to their defaults, in
 * place. A form reset covers its own settings and then runs the field reset for every input line,
 * and both report whether anything counted as a change; the other routines store their values
 * without counting. The start-up defaults depend on the terminal type and the line widths already
 * in the state, so SetPjtItems has to run before them. The table of non-zero barcode defaults also
 * serves the wireless side.
 */
#include "designer/project/defaults_sx.h"

#include <algorithm>

#include "designer/project/text.h"

namespace designer {

namespace {

// Writes a byte only when it differs, and notes that as a change.
struct ChangeCounter {
    // Goes from false to true and never back, so one counter can cover a whole run of resets.
    bool changed = false;
    void set(std::uint8_t& b, std::uint8_t v) {
        if (b != v) {
            b = v;
            changed = true;
        }
    }
};

bool validForm(int form) { return form >= 0 && form < kSXForms; }

} // namespace

// Built once, on the first call, and shared by reference afterwards. An option missing from the
// table defaults to 0, so callers must zero their block before applying it. The highest option is
// 88, which stays inside both the 91-byte batch block and the 90-byte wireless block.
const std::vector<BarcodeDefault>& NonZeroBarcodeDefaults() {
    static const std::vector<BarcodeDefault> defaults = [] {
        std::vector<BarcodeDefault> d;
        for (int o : {0, 1, 3, 4, 7, 8, 11, 14, 15, 24, 25, 26, 27, 28, 29, 33, 34, 36, 37, 39, 43, 44,
                      46, 56, 57, 59, 61, 62, 63, 64, 74, 75, 77, 78, 80, 81, 83, 84})
            d.push_back({o, 1});
        d.push_back({51, 2});
        for (int o : {73, 79, 82}) d.push_back({o, 127});
        d.push_back({76, 126});
        d.push_back({85, 4});
        d.push_back({86, 4});
        d.push_back({87, 3});
        d.push_back({88, 3});
        // The groups above are appended by value, which puts 51 after 84; sorting restores the
        // option order the header promises.
        std::sort(d.begin(), d.end(), [](const auto& a, const auto& b) { return a.option < b.option; });
        return d;
    }();
    return defaults;
}

// Because the text reset counts unconditionally, a valid form and line give true even when every
// byte already held its default. False therefore means an index was out of range.
bool SXFieldInit(DesignerState& s, int form, int line) {
    if (!validForm(form) || line < 0 || line >= kSXLines) return false;
    SXFormRecord& f = s.SX.Form[form];
    SXFieldProperties& p = f.FieldProperties;
    ChangeCounter c;

    c.set(f.Lookup_Field[line], 0);
    c.set(f.Data_Type[line], FdtNull);
    f.Prompt[line].clear();
    c.changed = true; // a text reset always counts
    c.set(f.Input_Type[line], 2);
    c.set(f.Min_Len[line], 0);
    c.set(f.Max_Len[line], 80);
    c.set(p.W_FixDataLength[line], 0);
    c.set(p.FixDataAlignment[line], 0);
    c.set(p.FixDataLength[line], 0);
    c.set(p.W_Initial_Value_or_Text[line], 0);
    p.Value_or_Text[line].clear();
    c.set(p.W_Prefix[line], 0);
    c.set(p.W_Suffix[line], 0);
    for (int k = 0; k < 10; ++k) {
        c.set(p.Prefix[line][k], 0);
        c.set(p.Suffix[line][k], 0);
    }
    c.set(p.W_Read_Partial_Code[line], 0);
    c.set(p.Start_Position[line], 0);
    c.set(p.Maximum_Length[line], 20);
    c.set(p.W_Check_Leading_Code[line], 0);
    p.Leading_Code[line].clear();
    c.set(p.AutoEnter[line], 1);
    c.set(p.Input_Mark[line], 0);
    f.Reserved_Text[line].clear();
    c.set(f.W_Show_Date_Time[line], 0);
    c.set(f.Check_Digit[line], 0);
    c.set(f.Decimal_Places[line], 0);
    return c.changed;
}

bool SXFormInit(DesignerState& s, int form) {
    if (!validForm(form)) return false;
    // Read again on every form reset, so the name follows the current language file; "Form" is the
    // fallback.
    s.DefaultFormName = GetIniStr(s.LangFile, "Form", "Default Form Name", "Form");

    SXFormRecord& f = s.SX.Form[form];
    SXTimeStampBlock& t = f.TimeStamp;
    ChangeCounter c;
    c.set(f.Font, 0);
    c.set(f.Esc, 0);
    // Form 0 gets 1 and form 9 gets 10.
    c.set(f.Next_Screen, static_cast<std::uint8_t>(form + 1));
    c.set(t.Stamp_Position, 0);
    c.set(t.SeparateDateTime, 1);
    c.set(t.W_Year, 1);
    c.set(t.YearDigits, 0);
    c.set(t.W_Month, 1);
    c.set(t.W_Day, 1);
    c.set(t.W_DateSeparator, 1);
    c.set(t.DateSeparator, '/');
    c.set(t.DateSeparatorPad, 0);
    c.set(t.DateOrder, 0);
    c.set(t.W_Hour, 1);
    c.set(t.W_Minute, 1);
    c.set(t.W_Second, 1);
    c.set(t.W_TimeSeparator, 1);
    c.set(t.TimeSeparator, ':');
    c.set(t.TimeSeparatorPad, 0);
    c.set(f.Record, 0);
    c.set(f.Lookup, 0);

    // Written outside the counter, so clearing the used flag is not itself counted as a change.
    s.FormUsed[form] = 0;

    // Every line reset returns true for a valid form, so the form's result is true as well,
    // whatever the byte comparisons above found.
    for (int line = 0; line < kSXLines; ++line)
        if (SXFieldInit(s, form, line)) c.changed = true;

    for (auto& b : f.FNBranch) c.set(b, 0);
    for (auto& b : f.Reserved_Pair) c.set(b, 0);
    std::fill(std::begin(f.Reserved1043), std::end(f.Reserved1043), 0);
    return c.changed;
}

void SXMenuInit(DesignerState& s, int menu) {
    if (menu < 0 || menu >= kSXMenus) return;
    SXMenuRecord& m = s.SX.Menu[menu];
    m.Font = 0;
    m.W_Menu_Caption = 0;
    m.Menu_Caption.clear();
    for (int i = 0; i < kSXMenuItems; ++i) {
        m.Item_Caption[i].clear();
        m.Goto_Widget[i] = 0;
    }
    m.Esc = 0;
    m.SaveCaption = 0;
    m.SaveSelectedItem = 0;
    m.PassDown = 0;
    std::fill(std::begin(m.Reserved247), std::end(m.Reserved247), 0);
    std::fill(std::begin(m.Reserved250), std::end(m.Reserved250), 0);
    s.MenuUsed[menu] = 0;
}

void SXLookupInit(DesignerState& s, int table) {
    if (table < 0 || table >= kSXLookups) return;
    SXLookupRecord& l = s.SX.Lookup[table];
    l.RecordLength = 0;
    l.Number_of_Fields = 0;
    l.Primary_Key = 0;
    // Offset and length start at 1 although the table has no fields yet; the wireless tables start
    // their lengths at 0.
    for (int k = 0; k < kSXLookupFields; ++k) {
        l.FieldOffset[k] = 1;
        l.FieldLength[k] = 1;
    }
    l.Delimiter = 0;
    l.Allow_Upload = 1;
    l.Action_When_No_Match = 0;
    l.Action_When_Wrong_Format = 0;
    l.Read_Once = 0;
    s.LookupUsed[table] = 0;
}

void SXBarcodeInit(DesignerState& s) {
    // Zeroes first, then lays the table over the zeroes: option 51 goes to 0 and then 2. Options
    // 32, 48 and 52 are skipped here and are absent from the table, so they keep their values, as
    // do 89 and 90 beyond the loop.
    for (int o = 0; o <= 88; ++o)
        if (o != 32 && o != 48 && o != 52) s.SXBarcode[o] = 0;
    for (const auto& d : NonZeroBarcodeDefaults()) s.SXBarcode[d.option] = d.value;
}

void SXStartupInit(DesignerState& s) {
    // An exact match, which relies on SetPjtItems having stored the constant. Any other value gets
    // the settings and texts of the second type.
    const bool typeS = s.TerminalType == kTypeS;
    SXStartupBlock& b = s.SX.Startup;

    b.SettingsMark = 50;
    b.Start_From = 0;
    b.Delimiter_ASCII[0] = ',';
    b.Delimiter_ASCII[1] = 0;
    b.SaveDataPerForm = 0;

    b.UploadPort = typeS ? 0 : 1;
    b.UploadPhone.clear();
    b.DownloadPort = typeS ? 0 : 1;

    b.BaudRate = 0;
    b.Backlight = 0;
    b.IdleTime = 2;
    b.DataDeletion = 0;
    b.RecordPrompts = 1;
    b.StayTime = 6;

    std::fill(std::begin(b.SecurityFlags), std::end(b.SecurityFlags), 0);
    b.SecurityPassword.clear();
    std::fill(std::begin(b.FunctionKeyMap), std::end(b.FunctionKeyMap), 0);

    b.LargeFontPrompts = 0;
    static constexpr std::uint8_t kFixed[13] = {1, 0, 0, 1, 0, 2, 3, 0, 0, 0, 32, 23, 0};
    // Copies 13 bytes, so FixedSettings must have room for at least that many.
    std::copy(std::begin(kFixed), std::end(kFixed), std::begin(b.FixedSettings));
    b.FunctionKeyEnable = 0;
    b.Reserved83 = 0;
    b.CodeIDEnable = 0;
    for (auto& row : b.CodeIDChars) std::fill(std::begin(row), std::end(row), 0);

    b.ModemSpeed = 0;
    b.DownloadPhone.clear();
    b.KeyClick = 2;
    b.GoodReadBeep = 1;
    b.WarningBeep = 2;
    std::fill(std::begin(b.SecurityFlagsExtra), std::end(b.SecurityFlagsExtra), 0);
    std::fill(std::begin(b.Reserved143), std::end(b.Reserved143), 0);

    // One language file key with its two fallback texts: `s` for type S, `x` for the other type.
    struct Line {
        const char* key;
        const char* s;
        const char* x;
    };
    static constexpr Line kExtended[5] = {
        {"Default small Setting zExtendedStr Item0", "Set Date/Time", "7. Set Date/Time"},
        {"Default small Setting zExtendedStr Item1", "Buzzer", "Buzzer"},
        {"Default small Setting zExtendedStr Item2", "9.Key Click", "9.Key Click"},
        {"Default small Setting zExtendedStr Item3", "2.Barcode Read", "2.Barcode Good Read"},
        {"Default small Setting zExtendedStr Item4", "3.Warning Beep", "3.Warning Beep"},
    };
    // The keys are the same for both types; the section decides which wording is read.
    const char* section = typeS ? "SPrompts" : "XPrompts";
    for (int i = 0; i < 5; ++i) {
        const std::string text =
            GetIniStr(s.LangFile, section, kExtended[i].key, typeS ? kExtended[i].s : kExtended[i].x);
        // The first line width is 16 for type S and 20 for type R. "2.Barcode Good Read" takes 19
        // bytes, so it fits the wider line but not the narrower one.
        b.ExtendedSettingLines[i].fit(text, s.LineWidth[0]);
    }

    // Derived from the ports, so it must follow their assignment. Port 3 for upload alone gives 1,
    // for download alone 2, for both 3. The defaults above are 0 or 1, so the result here is 0.
    const bool up = b.UploadPort == 3, down = b.DownloadPort == 3;
    b.BluetoothUse = up && down ? 3 : up ? 1 : down ? 2 : 0;

    b.TerminalLanguageOption = 0;
    b.UPCA_Enable = 1;
    b.UPCA_AddOn2 = 0;
    b.UPCA_AddOn5 = 0;
}

void SXWedgeInit(DesignerState& s) {
    SXWedgeBlock& w = s.SX.Wedge;
    w.KeyboardType = 0;
    w.WedgeOptionByte = 0;
    w.InterCharDelay = 0;
    w.TransmitTimeout = 0;
    w.AddCRLF = 1;
    std::fill(std::begin(w.Reserved5), std::end(w.Reserved5), 0);
}

} // namespace designer
