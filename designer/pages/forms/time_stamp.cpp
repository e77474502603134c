/*
 * Edits the date and time stamp of one form through a dialog that works on its own controls until
 * OK. BindValue copies the record's block into the controls, their events redraw the two patterns
 * in the frame captions, and cmdOK_Click writes the controls back; Cancel unloads without writing.
 * Form_Index has to name the form before BindValue runs and must stay the same until OK, since
 * both look the block up through it.
 */
#include "designer/pages/forms/time_stamp.h"

#include "designer/pages/forms/field_kit.h"
#include "designer/project/state.h"

namespace designer {

namespace {

// The separator stored at OK: the one-byte code of the box's first character, 0 for an empty
// box; a box left as the dialog showed it, or whose first character has no one-byte code,
// keeps the stored byte. The byte after it is never written.
void StoreSeparator(std::uint8_t& low, const std::string& text, const std::string& shown) {
    // Comparing with the shown text comes first, so a box that was shown empty and is still empty
    // keeps its byte; the 0 below is for a box the user has emptied. A box shown as "-" and
    // changed to "/" stores 47.
    if (text == shown) return;
    if (text.empty()) {
        StoreByte(low, 0);
        return;
    }
    if (const int code = SingleByteCode(text); code >= 0) StoreByte(low, code);
}

} // namespace

dlgTimeStamp::dlgTimeStamp() {
    setName("dlgTimeStamp");
    setCaption("Date&Time Stamp Setting");
    setGeometry({0, 0, 6480, 3900});
    for (auto* list : {&cmbYear, &cmbDateStyle}) list->setStyle(forms::ComboBox::DropDownList);

    Load = [this] { Form_Load(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { forms::Unload(*this); };

    chkYear.Click = [this] {
        cmbYear.setEnabled(chkYear.Value() == 1);
        ShowDateFormat();
    };
    for (forms::Control* c : std::initializer_list<forms::Control*>{&chkMonth, &chkDay, &cmbYear, &cmbDateStyle})
        c->Click = [this] { ShowDateFormat(); };
    chkDateSep.Click = [this] {
        txtDateSep.setEnabled(chkDateSep.Value() == 1);
        ShowDateFormat();
    };
    for (forms::Control* c : std::initializer_list<forms::Control*>{&chkHour, &chkMinute, &chkSecond})
        c->Click = [this] { ShowTimeFormat(); };
    chkTimeSep.Click = [this] {
        txtTimeSep.setEnabled(chkTimeSep.Value() == 1);
        ShowTimeFormat();
    };
    // Selecting the whole text after a change makes the next typed character replace it, so typing
    // keeps the box at one character.
    txtDateSep.Change = [this] {
        ShowDateFormat();
        SelectAll(txtDateSep);
    };
    txtTimeSep.Change = [this] {
        ShowTimeFormat();
        SelectAll(txtTimeSep);
    };
    for (forms::TextBox* box : {&txtDateSep, &txtTimeSep}) {
        box->GotFocus = [box] { SelectAll(*box); };
        // A key code of 0 cancels the key press, which limits typing to codes 0 to 127.
        box->KeyPress = [](int& KeyAscii) {
            if (KeyAscii < 0 || KeyAscii > 127) KeyAscii = 0;
        };
    }
}

SXTimeStampBlock& dlgTimeStamp::Block() { return State().SX.Form[detail::clampIndex(Form_Index, kSXForms)].TimeStamp; }

// The lists are filled first because BindValue selects their entries by index, and the labels are
// set before it because the previews are built from them.
void dlgTimeStamp::Form_Load() {
    SetEntries(cmbYear, {"4 Digits (YYYY)", "2 Digits (YY)"});
    SetEntries(cmbDateStyle, {"Year.Month.Day", "Month.Day.Year", "Day.Month.Year"});
    BindLanguage();
    BindValue();
}

// The labels are kept apart from the captions, since a frame caption is label plus pattern.
// Setting them here shows the label alone; the pattern returns with the next ShowDateFormat or
// ShowTimeFormat, for example through BindValue.
void dlgTimeStamp::BindLanguage() {
    dateLabel_ = LangText("Form", "Date Format", "Date Format :");
    timeLabel_ = LangText("Form", "Time Format", "Time Format :");
    fraDateFormat.setCaption(dateLabel_);
    chkYear.setCaption(LangText("Form", "Check Year", "Year"));
    chkMonth.setCaption(LangText("Form", "Check Month", "Month"));
    chkDay.setCaption(LangText("Form", "Check Day", "Day"));
    chkDateSep.setCaption(LangText("Form", "Check Date Separator", "Separator"));
    lblDateStyle.setCaption(LangText("Form", "Check Date Style", "Date Style :"));
    fraTimeFormat.setCaption(timeLabel_);
    chkHour.setCaption(LangText("Form", "Check Hour", "Hour"));
    chkMinute.setCaption(LangText("Form", "Check Minute", "Minute"));
    chkSecond.setCaption(LangText("Form", "Check Second", "Second"));
    chkTimeSep.setCaption(LangText("Form", "Check Time Separator", "Separator"));
    chkSepDateTime.setCaption(
        LangText("Form", "Check Separate DATE and TIME", "Separate DATE stamp and TIME stamp to two fields"));
    cmdOK.setCaption(LangText("Form", "Command OK", "OK"));
    cmdCancel.setCaption(LangText("Form", "Command Cancel", "Cancel"));
}

void dlgTimeStamp::BindValue() {
    const SXTimeStampBlock& b = Block();
    LoadCheck(chkYear, b.W_Year);
    ShowEntry(cmbYear, b.YearDigits);
    LoadCheck(chkMonth, b.W_Month);
    LoadCheck(chkDay, b.W_Day);
    LoadCheck(chkDateSep, b.W_DateSeparator);
    dateSepShown_ = CodeAsText(b.DateSeparator);
    txtDateSep.setText(dateSepShown_);
    ShowEntry(cmbDateStyle, b.DateOrder);
    LoadCheck(chkHour, b.W_Hour);
    LoadCheck(chkMinute, b.W_Minute);
    LoadCheck(chkSecond, b.W_Second);
    LoadCheck(chkTimeSep, b.W_TimeSeparator);
    timeSepShown_ = CodeAsText(b.TimeSeparator);
    txtTimeSep.setText(timeSepShown_);
    LoadCheck(chkSepDateTime, b.SeparateDateTime);
    // Calling the handlers directly sets the enabled state of the year list and the separator
    // boxes and draws both previews, whether or not loading the values raised any event.
    chkYear.Click();
    chkDateSep.Click();
    chkTimeSep.Click();
}

// With style 0, four digits, all three parts checked and "/" as separator the caption ends in
// YYYY/MM/DD; without the month it ends in YYYY/DD. A style list with no selection gives no parts
// and leaves the bare label.
void dlgTimeStamp::ShowDateFormat() {
    const std::string sep = chkDateSep.Value() == 1 ? txtDateSep.Text() : std::string{};
    const std::string year = cmbYear.ListIndex() == 0 ? "YYYY" : "YY";
    struct Part { const forms::CheckBox* on; std::string token; };
    std::vector<Part> parts;
    switch (cmbDateStyle.ListIndex()) {
    case 0: parts = {{&chkYear, year}, {&chkMonth, "MM"}, {&chkDay, "DD"}}; break;
    case 1: parts = {{&chkMonth, "MM"}, {&chkDay, "DD"}, {&chkYear, year}}; break;
    case 2: parts = {{&chkDay, "DD"}, {&chkMonth, "MM"}, {&chkYear, year}}; break;
    default: break;
    }
    std::string pattern;
    bool first = true;
    for (const Part& p : parts) {
        if (p.on->Value() != 1) continue;
        if (!first) pattern += sep;
        pattern += p.token;
        first = false;
    }
    fraDateFormat.setCaption(dateLabel_ + pattern);
}

void dlgTimeStamp::ShowTimeFormat() {
    const std::string sep = chkTimeSep.Value() == 1 ? txtTimeSep.Text() : std::string{};
    std::string pattern;
    // A separator goes in front of a part when something precedes it, so hour and second with ":"
    // give HH:SS and a lone minute gives MM.
    for (auto [chk, token] : {std::pair{&chkHour, "HH"}, {&chkMinute, "MM"}, {&chkSecond, "SS"}}) {
        if (chk->Value() != 1) continue;
        if (!pattern.empty()) pattern += sep;
        pattern += token;
    }
    fraTimeFormat.setCaption(timeLabel_ + pattern);
}

void dlgTimeStamp::cmdOK_Click() {
    SXTimeStampBlock& b = Block();
    StoreCheck(b.W_Year, chkYear);
    StoreCheck(b.W_Month, chkMonth);
    StoreCheck(b.W_Day, chkDay);
    StoreCheck(b.W_DateSeparator, chkDateSep);
    StoreCheck(b.W_Hour, chkHour);
    StoreCheck(b.W_Minute, chkMinute);
    StoreCheck(b.W_Second, chkSecond);
    StoreCheck(b.W_TimeSeparator, chkTimeSep);
    StoreCheck(b.SeparateDateTime, chkSepDateTime);
    StoreListIndex(b.YearDigits, cmbYear);
    StoreListIndex(b.DateOrder, cmbDateStyle);
    StoreSeparator(b.DateSeparator, txtDateSep.Text(), dateSepShown_);
    StoreSeparator(b.TimeSeparator, txtTimeSep.Text(), timeSepShown_);
    forms::Unload(*this);
}

} // namespace designer
