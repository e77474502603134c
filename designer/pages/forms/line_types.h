#pragma once
// What each data type of an input line allows on the form page: which grid cells are in use,
// which of them open a cell editor, how long the lookup-field list is, which dialog "More..."
// opens, and whether a change of type keeps the line's other settings.
//
// `t` is a stored Data_Type already brought into 0-14.

namespace designer::formlines {

// Text colour of the grid cells (cells 3-7 are grey where the type makes no use of them).
inline bool PromptUsed(int t) { return t != 0 && t != 11; }
inline bool InputTypeUsed(int t) { return t >= 1 && t <= 5; }
inline bool LengthUsed(int t) { return t >= 1 && t <= 4; }
// The lookup column is grey for every type while the form has no lookup table.
inline bool LookupFieldShown(int t, bool formHasTable) { return formHasTable && ((t >= 1 && t <= 6) || t >= 13); }

// Which cells open their editor on a click or a Tab. Date and Time lines keep their lookup-field
// editor even on a form without a table (the cell is grey, but opens).
inline bool OpensPrompt(int t) { return PromptUsed(t); }
inline bool OpensInputType(int t) { return InputTypeUsed(t); }
inline bool OpensLength(int t) { return LengthUsed(t); }
inline bool OpensLookupField(int t, bool formHasTable) { return t == 13 || t == 14 || (formHasTable && t >= 1 && t <= 6); }

// "More..." of a line.
inline bool MoreEnabled(int t) { return (t >= 1 && t <= 7) || t == 13 || t == 14; }
enum class MoreDialog { None, OtherProperties, LookupProperties, ShowDateTime };
inline MoreDialog MoreDialogOf(int t) {
    if (!MoreEnabled(t)) return MoreDialog::None;
    if (t == 6) return MoreDialog::LookupProperties;
    if (t == 13 || t == 14) return MoreDialog::ShowDateTime;
    return MoreDialog::OtherProperties;
}

// Entries of the lookup-field list: Null and the eight fields, and for the numeric types the
// eight fields with a minus and with a plus sign as well.
inline int LookupFieldCount(int t) { return (t >= 2 && t <= 4) ? 25 : 9; }

// A change of type keeps the line's other values only from a type 0-5 to a type 1-5 or 8-12;
// every other change resets the line first.
inline bool KeepsLine(int oldType, int newType) {
    return oldType <= 5 && ((newType >= 1 && newType <= 5) || (newType >= 8 && newType <= 12));
}

} // namespace designer::formlines
