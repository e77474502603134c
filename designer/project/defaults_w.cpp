/*
 * Puts the wireless record and the wireless barcode options back to their defaults. The form, menu
 * and lookup routines reset their own settings and pass every field or item to a smaller routine
 * that can also be called alone. Nothing is compared or counted, unlike the batch field and form
 * resets. The barcode values come from the batch table, so a change there alters both kinds of
 * project.
 */
#include "designer/project/defaults_w.h"

#include <algorithm>

#include "designer/project/defaults_sx.h"
#include "designer/project/text.h"

namespace designer {

void WFieldInit(DesignerState& s, int form, int field) {
    if (form < 0 || form >= kWForms || field < 0 || field >= kWFields) return;
    WFormRecord& f = s.W.Form[form];
    WFieldProperties& p = f.FieldProperties;
    f.Data_Type[field] = WdtNull;
    f.Prompt[field].clear();
    f.Input_Type[field] = 2;
    f.Min_Len[field] = 0;
    f.Max_Len[field] = 50;
    f.Lookup_Field[field] = 0;
    p.W_Initial_Value_or_Text[field] = 0;
    p.Value_or_Text[field].clear();
    p.W_Prefix[field] = 0;
    p.W_Suffix[field] = 0;
    std::fill(std::begin(p.Prefix[field]), std::end(p.Prefix[field]), 0);
    std::fill(std::begin(p.Suffix[field]), std::end(p.Suffix[field]), 0);
    p.W_Read_Partial_Code[field] = 0;
    p.Start_Position[field] = 0;
    p.Maximum_Length[field] = 20;
    p.W_Check_Leading_Code[field] = 0;
    p.Leading_Code[field].clear();
    p.AutoEnter[field] = 1;
}

bool WFormInit(DesignerState& s, int form) {
    if (form < 0 || form >= kWForms) return false;
    s.DefaultFormName = GetIniStr(s.LangFile, "Form", "Default Form Name", "Form");
    WFormRecord& f = s.W.Form[form];
    f.Font = 0;
    f.Esc = 0;
    f.Next_Screen = static_cast<std::uint8_t>(form + 1);
    // Lookup tables are numbered 0 to 2, so 3 is the first value that names no table.
    f.Lookup = 3; // none
    for (int field = 0; field < kWFields; ++field) WFieldInit(s, form, field);
    f.Action_When_No_Match = 0;
    f.Number_of_Fields = 0;
    f.Reserved566 = 0;
    // The same result as for a bad index, so a caller cannot tell from it whether the form was
    // reset.
    return false;
}

void WMenuItemInit(DesignerState& s, int item) {
    if (item < 0 || item >= kWMenuItems) return;
    s.W.Startup.Item_Caption[item].clear();
    s.W.Startup.Goto_Widget[item] = 0;
}

void WMenuInit(DesignerState& s) {
    // The menu is kept inside the start-up block, which is why the communication settings are
    // reset along with it.
    WStartupBlock& b = s.W.Startup;
    b.Font = 0;
    b.W_Menu_Caption = 0;
    b.Menu_Caption.clear();
    b.Delimiter_Index = 0; // comma
    b.Com_Timeout = 10;
    for (int item = 0; item < kWMenuItems; ++item) WMenuItemInit(s, item);
    b.Number_of_Items = 0;
    b.Reserved220 = 0;
    std::fill(std::begin(b.Reserved201), std::end(b.Reserved201), 0);
    // A wireless project has one menu, so the flag at index 0 is the one that belongs to it.
    s.MenuUsed[0] = 0;
}

void WLookupFieldInit(DesignerState& s, int table, int field) {
    if (table < 0 || table >= kWLookups || field < 0 || field >= kWLookupFields) return;
    WLookupRecord& l = s.W.Lookup[table];
    l.FieldLength[field] = 0;
    l.FieldType[field] = 0;
    l.FieldName[field].clear();
}

void WLookupInit(DesignerState& s, int table) {
    if (table < 0 || table >= kWLookups) return;
    WLookupRecord& l = s.W.Lookup[table];
    l.Number_of_Fields = 0;
    l.Primary_Key = 0;
    l.Delimiter = ',';
    l.DateStampCode = 0;
    l.TimeStampCode = 0;
    for (int field = 0; field < kWLookupFields; ++field) WLookupFieldInit(s, table, field);
    std::fill(std::begin(l.Reserved181), std::end(l.Reserved181), 0);
    s.LookupUsed[table] = 0;
}

void WBarcodeInit(DesignerState& s) {
    // The batch defaults, with the options the batch block leaves alone set to 0 as well.
    s.WBarcode.fill(0);
    // Options that SXBarcodeInit would keep, such as 32 or 89, end at 0 here because the fill
    // covers the whole block.
    for (const auto& d : NonZeroBarcodeDefaults()) s.WBarcode[d.option] = d.value;
}

void WOptionInit(DesignerState& s) {
    WOptionsBlock& o = s.W.Options;
    o.OptionA = 1;
    o.OptionB = 1;
    // The character '2', stored as byte 50, not the number 2.
    o.OptionC = '2';
    o.OptionD = 1;
    o.TerminalLanguageOption = 0;
    o.UPCA_Enable = 1;
    o.UPCA_AddOn2 = 0;
    o.UPCA_AddOn5 = 0;
    o.Reserved8[0] = 0;
    o.Reserved8[1] = 0;
}

} // namespace designer
