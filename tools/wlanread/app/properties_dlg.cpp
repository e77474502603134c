/*
 * Fills and runs the properties dialog: settings go into the fields when it loads, the user edits
 * them, and Start turns them back into settings. Loading and Reset both go through showFields;
 * readFields is its inverse, and the two must stay in step field by field. Edits live in the
 * controls alone until start has a copy accepted by onStart, and cancel drops them. List positions
 * double as stored setting values, so the lists, the previews and the settings share one
 * numbering. The free functions at the top convert between setting bytes, numbers and field text.
 */
#include "tools/wlanread/app/properties_dlg.h"

#include "platform/forms/desktop.h"
#include "platform/forms/utf8.h"

#include <algorithm>

namespace ostrel {

namespace {

// The largest value a 16-bit port holds; clamping to it keeps the cast in readFields from losing
// bits.
constexpr int kMaxPort = 65535;

// One setting byte shown as one character: bytes above 127 as the character of that code.
std::string byteText(char c) {
    // Plain char may be signed, so the shifts and comparisons need the unsigned value.
    const auto b = static_cast<unsigned char>(c);
    std::string out;
    if (b < 0x80) {
        out.push_back(c);
    } else {
        // Two-byte UTF-8 form: byte 0xE9 gives 0xC0 | 3 = 0xC3 here, then 0x80 | 0x29 = 0xA9.
        out.push_back(static_cast<char>(0xC0 | (b >> 6)));
        out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
    return out;
}

// The byte of a text's first character; false when there is none or it has no one-byte code.
bool firstByte(std::string_view text, char& out) {
    // On every false return `out` is left as it was; readFields relies on this to keep the old
    // separator.
    if (text.empty()) return false;
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) {
        out = text[0];
        return true;
    }
    // Undoes byteText: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. The limit below 0x100 turns away
    // two-byte characters that fit no single byte, such as 0xC4 0x80, which gives 256.
    if ((b0 & 0xE0) == 0xC0 && text.size() >= 2) {
        const unsigned cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(text[1]) & 0x3Fu);
        if (cp < 0x100) {
            out = static_cast<char>(cp);
            return true;
        }
    }
    return false;
}

// Counts and cuts by UTF-8 character, not by byte, so a cut cannot leave half a character at the
// end.
std::string cutText(const std::string& text) {
    return forms::utf8::length(text) > int(kMaxText) ? forms::utf8::substr(text, 0, int(kMaxText)) : text;
}

// A check box holds a number; 1 alone counts as on, and any other value reads as off.
void setChecked(forms::CheckBox& c, bool on) { c.setValue(on ? 1 : 0); }
bool checked(const forms::CheckBox& c) { return c.Value() == 1; }

// A list index read back, kept in [0, count) (the current value when nothing is chosen).
int chosen(const forms::ComboBox& c, int current) {
    const int i = c.ListIndex();
    return i >= 0 && i < c.ListCount() ? i : current;
}

// An index outside the list selects the first entry, so a bad stored value is shown as 0 and saved
// as 0 by the next Start. The list must be filled before this is called.
void choose(forms::ComboBox& c, int index) {
    c.setListIndex(index >= 0 && index < c.ListCount() ? index : 0);
}

} // namespace

unsigned long readNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    unsigned long v = 0;
    // The test comes before the multiplication: the largest result is 100000000 * 10 + 9 =
    // 1000000009, which fits 32 bits. Further digits are then skipped, and the value still lies
    // above every range used here, so clamping gives the upper limit. "12a4" reads as 12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v > 100000000UL ? v : v * 10 + static_cast<unsigned long>(text[i] - '0');
    return v;
}

std::string datePreview(bool year, bool twoDigitYear, bool month, bool day, bool separatorOn, std::string_view separator,
                        int dateStyle) {
    const std::string y = year ? (twoDigitYear ? "YY" : "YYYY") : "";
    const std::string m = month ? "MM" : "";
    const std::string d = day ? "DD" : "";
    // Pointers to the three parts, so a style only reorders them. Style 1 is month, day, year;
    // style 2 is day, month, year; any other value keeps the year first.
    const std::string* order[3] = {&y, &m, &d};
    if (dateStyle == 1) order[0] = &m, order[1] = &d, order[2] = &y;
    else if (dateStyle == 2) order[0] = &d, order[1] = &m, order[2] = &y;
    std::string out = "Date Format : ";
    bool any = false;
    for (const std::string* part : order) {
        if (part->empty()) continue;
        // The separator goes in front of a part only when another part is already out, so parts
        // that are off leave no stray separator. Month and two-digit year with "/" in style 1 give
        // "MM/YY".
        if (any && separatorOn) out += separator;
        out += *part;
        any = true;
    }
    return out;
}

// The order is fixed, and separators follow the rule of datePreview: hour and second with ":" give
// "HH:SS".
std::string timePreview(bool hour, bool minute, bool second, bool separatorOn, std::string_view separator) {
    std::string out = "Time Format : ";
    bool any = false;
    for (auto [on, part] : {std::pair{hour, "HH"}, std::pair{minute, "MM"}, std::pair{second, "SS"}}) {
        if (!on) continue;
        if (any && separatorOn) out += separator;
        out += part;
        any = true;
    }
    return out;
}

PropertiesDlg::PropertiesDlg() {
    setName("PropertiesDlg");
    setCaption(kCaption);
    setGeometry(px(0, 0, 592, 395));

    lblPort.setCaption("Local &port :");
    lblClients.setCaption("S&upported clients (1~512) :");
    lblDirectory.setCaption("&Directory :");
    cmdBrowse.setCaption("&Browse");
    lblFileName.setCaption("&File name :");
    lblFileMode.setCaption("File m&ode :");
    cmbFileMode.setStyle(forms::ComboBox::DropDownList);
    // The entry order must match the values of FileMode, since showFields and readFields cast
    // between the enum and the list index.
    for (const char* m : {"Overwrite", "Append", "New name"}) cmbFileMode.AddItem(m);
    chkReturn.setCaption("Add &Return character to each record.");
    chkLineFeed.setCaption("Add &Line-Feed character to each record.");
    chkMessages.setCaption("Show &messages in case of error.");
    chkView.setCaption("&View the received data.");
    chkAlways.setCaption("&Always show this dialog box.");
    chkReplace.setCaption("C&haracter replacement (ASCII) : ");
    lblReplaceArrow.setCaption(" ==> ");
    chkStamp.setCaption("Add Date && &Time stamp");
    cmdMore.setCaption(">>");
    cmdStart.setCaption("&Start");
    cmdStart.setDefault(true);
    cmdReset.setCaption("R&eset");
    cmdCancel.setCaption("&Cancel");
    cmdCancel.setCancel(true);

    lblPosition.setCaption("Date && Time stamp :");
    cmbPosition.setStyle(forms::ComboBox::DropDownList);
    cmbPosition.AddItem("Added to record's top");
    cmbPosition.AddItem("Appended to bottom");
    lblDelimiter.setCaption("Data field delimiter : ");
    cmbDelimiter.setStyle(forms::ComboBox::DropDownList);
    // The position in this list is stored as delimiterIndex; a new entry belongs at the end, or
    // settings already stored change their meaning.
    for (const char* d : {"Comma (,)", "Colon (:)", "Semi-Colon (;)", "Slash (/)", "Back-Slash (\\)"}) cmbDelimiter.AddItem(d);
    chkSeparate.setCaption("Separate DATE stamp and TIME stamp.");
    chkYear.setCaption("Year");
    cmbYearDigits.setStyle(forms::ComboBox::DropDownList);
    // Index 1 must stay the two-digit form: updateDatePreview tests for it.
    cmbYearDigits.AddItem("4 Digits (YYYY)");
    cmbYearDigits.AddItem("2 Digits (YY)");
    chkMonth.setCaption("Month");
    chkDay.setCaption("Day");
    chkDateSeparator.setCaption("Separator");
    lblDateStyle.setCaption("Date Style :");
    cmbDateStyle.setStyle(forms::ComboBox::DropDownList);
    // Same order as the styles 0, 1 and 2 in datePreview.
    for (const char* s : {"Year.Month.Day", "Month.Day.Year", "Day.Month.Year"}) cmbDateStyle.AddItem(s);
    chkHour.setCaption("Hour");
    chkMinute.setCaption("Minute");
    chkSecond.setCaption("Second");
    chkTimeSeparator.setCaption("Separator");

    // readFields applies the same limit again through cutText, so it does not rest on the boxes
    // alone.
    txtDirectory.setMaxLength(int(kMaxText));
    txtFileName.setMaxLength(int(kMaxText));
    txtDateSeparator.setMaxLength(1);
    txtTimeSeparator.setMaxLength(1);
    txtReplaceFrom.setMaxLength(3);
    txtReplaceTo.setMaxLength(3);

    // A number field takes digits only, and shows the number it reads, brought into its range,
    // once the user leaves it.
    auto numberRule = [](forms::TextBox& box, unsigned long lo, unsigned long hi) {
        box.setNumbersOnly(true);
        // The bool is left alone, so a wrong number is corrected and does not hold the user in the
        // field. For the port, an empty text reads as 0 and becomes 1, and 70000 becomes 65535.
        // The limits are captured by value because they are gone when numberRule returns.
        box.Validate = [&box, lo, hi](bool&) {
            const unsigned long v = std::clamp(readNumber(box.Text()), lo, hi);
            box.setText(std::to_string(v));
        };
    };
    numberRule(txtPort, 1, kMaxPort);
    numberRule(txtClients, 1, kMaxClients);
    // The replacement characters are single bytes, hence 0 to 255.
    numberRule(txtReplaceFrom, 0, 255);
    numberRule(txtReplaceTo, 0, 255);
    // A separator is one character: a second one is cut.
    for (forms::TextBox* sep : {&txtDateSeparator, &txtTimeSeparator}) {
        sep->Change = [this, sep] {
            // Should setText raise Change again, the text is one character long by then, so the
            // cut does not repeat.
            if (forms::utf8::length(sep->Text()) > 1) sep->setText(forms::utf8::substr(sep->Text(), 0, 1));
            if (sep == &txtDateSeparator) updateDatePreview();
            else updateTimePreview();
        };
    }
    for (forms::CheckBox* c : {&chkYear, &chkMonth, &chkDay, &chkDateSeparator}) c->Click = [this] { updateDatePreview(); };
    cmbYearDigits.Click = [this] { updateDatePreview(); };
    cmbDateStyle.Click = [this] { updateDatePreview(); };
    for (forms::CheckBox* c : {&chkHour, &chkMinute, &chkSecond, &chkTimeSeparator}) c->Click = [this] { updateTimePreview(); };

    cmdMore.Click = [this] { toggleWidth(); };
    cmdBrowse.Click = [this] { browse(); };
    // Changes the fields alone; `settings` stays as it is until Start, so Cancel after Reset still
    // keeps the old values.
    cmdReset.Click = [this] { showFields(resetValues); };
    cmdStart.Click = [this] { start(); };
    cmdCancel.Click = [this] { cancel(); };
    Load = [this] { onLoad(); };
    // Closing by the frame is Cancel; the dialog stays loaded so that its answer can be read.
    QueryUnload = [this](bool& cancelUnload, int mode) {
        // Other ways of unloading go through unhindered.
        if (mode != forms::FormControlMenu) return;
        cancelUnload = true;
        cancel();
    };
}

int PropertiesDlg::wideWidth() const { return 592 * kTwips; }
// 592 - 262 = 330 pixels, an edge between the left controls, which end at 320, and the right ones,
// which begin at 340. Moving controls across that gap means changing kRightHalfPixels too.
int PropertiesDlg::narrowWidth() const { return wideWidth() - kRightHalfPixels * kTwips; }

// Each load starts afresh from `settings`, always narrow. The width is set before centring, so
// that the narrow dialog is the one centred.
void PropertiesDlg::onLoad() {
    started = false;
    showFields(settings);
    wide_ = false;
    cmdMore.setCaption(">>");
    setWidth(narrowWidth());
    forms::centerOnScreen(*this);
}

// Only the width changes: the fields of the right half are read by Start even while they are cut
// off.
void PropertiesDlg::toggleWidth() {
    wide_ = !wide_;
    setWidth(wide_ ? wideWidth() : narrowWidth());
    cmdMore.setCaption(wide_ ? "<<" : ">>");
}

void PropertiesDlg::showFields(const Settings& s) {
    txtPort.setText(std::to_string(s.localPort));
    txtClients.setText(std::to_string(s.supportedClients));
    txtDirectory.setText(s.directory);
    txtFileName.setText(s.fileName);
    choose(cmbFileMode, static_cast<int>(s.fileMode));
    setChecked(chkReturn, s.addReturn);
    setChecked(chkLineFeed, s.addLineFeed);
    setChecked(chkMessages, s.showMessages);
    setChecked(chkView, s.viewAtEnd);
    setChecked(chkAlways, s.alwaysShowDialog);
    setChecked(chkReplace, s.replace);
    // Through unsigned char, so that a byte above 127 shows as 200 and not as -56.
    txtReplaceFrom.setText(std::to_string(static_cast<unsigned char>(s.replaceFrom)));
    txtReplaceTo.setText(std::to_string(static_cast<unsigned char>(s.replaceTo)));
    setChecked(chkStamp, s.addStamps);
    choose(cmbPosition, s.stampPosition);
    choose(cmbDelimiter, s.delimiterIndex);
    setChecked(chkSeparate, s.separateStamps);
    setChecked(chkYear, s.year);
    choose(cmbYearDigits, s.yearDigits);
    setChecked(chkMonth, s.month);
    setChecked(chkDay, s.day);
    setChecked(chkDateSeparator, s.dateSeparatorOn);
    txtDateSeparator.setText(byteText(s.dateSeparator));
    choose(cmbDateStyle, s.dateStyle);
    setChecked(chkHour, s.hour);
    setChecked(chkMinute, s.minute);
    setChecked(chkSecond, s.second);
    setChecked(chkTimeSeparator, s.timeSeparatorOn);
    txtTimeSeparator.setText(byteText(s.timeSeparator));
    // Refreshed once more after all fields are set, so the captions do not depend on which of the
    // calls above raise events.
    updateDatePreview();
    updateTimePreview();
}

// `s` must come in holding the current settings: a list with nothing chosen and an unusable
// separator keep the value already there.
void PropertiesDlg::readFields(Settings& s) {
    bool ignored = false;
    // Runs the range rules directly, since a field the user has not left may still hold an
    // uncorrected number. The casts below depend on these ranges.
    for (forms::TextBox* box : {&txtPort, &txtClients, &txtReplaceFrom, &txtReplaceTo}) box->Validate(ignored);
    s.localPort = static_cast<std::uint16_t>(readNumber(txtPort.Text()));
    s.supportedClients = static_cast<int>(readNumber(txtClients.Text()));
    s.directory = cutText(txtDirectory.Text());
    s.fileName = cutText(txtFileName.Text());
    s.fileMode = static_cast<FileMode>(chosen(cmbFileMode, static_cast<int>(s.fileMode)));
    s.addReturn = checked(chkReturn);
    s.addLineFeed = checked(chkLineFeed);
    s.showMessages = checked(chkMessages);
    s.viewAtEnd = checked(chkView);
    s.alwaysShowDialog = checked(chkAlways);
    s.replace = checked(chkReplace);
    // 0 to 255 fits one byte; showFields turns it back through unsigned char.
    s.replaceFrom = static_cast<char>(readNumber(txtReplaceFrom.Text()));
    s.replaceTo = static_cast<char>(readNumber(txtReplaceTo.Text()));
    s.addStamps = checked(chkStamp);
    s.stampPosition = chosen(cmbPosition, s.stampPosition);
    s.delimiterIndex = chosen(cmbDelimiter, s.delimiterIndex);
    s.separateStamps = checked(chkSeparate);
    s.year = checked(chkYear);
    s.yearDigits = chosen(cmbYearDigits, s.yearDigits);
    s.month = checked(chkMonth);
    s.day = checked(chkDay);
    s.dateSeparatorOn = checked(chkDateSeparator);
    // An empty separator field keeps the separator: a missing byte would shift every later line
    // of the settings file.
    firstByte(txtDateSeparator.Text(), s.dateSeparator);
    s.dateStyle = chosen(cmbDateStyle, s.dateStyle);
    s.hour = checked(chkHour);
    s.minute = checked(chkMinute);
    s.second = checked(chkSecond);
    s.timeSeparatorOn = checked(chkTimeSeparator);
    // As for the date: an empty field, or a character with a code above 255, keeps the former
    // separator.
    firstByte(txtTimeSeparator.Text(), s.timeSeparator);
}

void PropertiesDlg::updateDatePreview() {
    // With no style chosen the negative index becomes 0, year first.
    fraDate.setCaption(datePreview(checked(chkYear), cmbYearDigits.ListIndex() == 1, checked(chkMonth), checked(chkDay),
                                   checked(chkDateSeparator), txtDateSeparator.Text(),
                                   std::max(0, cmbDateStyle.ListIndex())));
}

void PropertiesDlg::updateTimePreview() {
    fraTime.setCaption(timePreview(checked(chkHour), checked(chkMinute), checked(chkSecond), checked(chkTimeSeparator),
                                   txtTimeSeparator.Text()));
}

void PropertiesDlg::browse() {
    dlgSave.Filter = "Data Files (*.TXT)|*.TXT|All files (*.*)|*.*";
    dlgSave.FilterIndex = 1;
    dlgSave.DefaultExt = "TXT";
    dlgSave.InitDir = txtDirectory.Text();
    dlgSave.FileName.clear();
    dlgSave.Flags = forms::CommonDialog::PathMustExist;
    // Leaving the file dialog without a choice keeps both fields as they were.
    if (!dlgSave.ShowSave()) return;
    const std::string& path = dlgSave.FileName;
    // Splits at the last slash: "/data/out/r.txt" becomes "/data/out" and "r.txt". A bare name
    // empties the directory field.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        txtDirectory.setText("");
        txtFileName.setText(path);
    } else {
        // A file in the root keeps "/" as its folder, so the path stays absolute.
        txtDirectory.setText(slash == 0 ? "/" : path.substr(0, slash));
        txtFileName.setText(path.substr(slash + 1));
    }
}

void PropertiesDlg::start() {
    // Works on a copy, so a refusal by onStart leaves `settings` and `started` untouched and the
    // dialog open; the number fields do show their corrected values. Without an onStart handler
    // the choice is accepted.
    Settings s = settings;
    readFields(s);
    if (onStart && !onStart(s)) return;
    // Both are set before Hide, so whoever continues once the dialog is gone finds the answer
    // complete.
    settings = s;
    started = true;
    Hide();
}

// `settings` is not touched, and the next load overwrites whatever was typed.
void PropertiesDlg::cancel() {
    started = false;
    Hide();
}

} // namespace ostrel
