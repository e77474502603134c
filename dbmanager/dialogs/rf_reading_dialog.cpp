/*
 * Edits the settings for storing RF readings: target folder and file, file mode, character
 * replacement, and the date and time stamp. Loading copies the model's RFReading record into the
 * controls and sets the captions; changes to the stamp options refresh two preview labels. OK
 * checks the entries, copies them into the record, saves it and closes, while Cancel closes
 * without touching the record. The controls hold UTF-8 text, whereas the record holds code-page
 * bytes and character codes, so values are converted in both directions.
 */
#include "dbmanager/dialogs/rf_reading_dialog.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/fileio.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/tables/work_area.h"
#include "platform/core/codepage.h"
#include "platform/forms/desktop.h"

#include <cmath>
#include <filesystem>

namespace dbm {

namespace {

constexpr char kModule[] = "frmRFReading";

// Keeps the ampersand that marks the access letter; plain below removes it, so "Save &As" becomes
// "Save As".
std::string accel(int k) { return UiText(k); }
std::string plain(int k) { return GetAccelerator(UiText(k)).caption; }

// The leading number of a box, rounded half to even; 0 without one.
double leadingNumber(const std::string& text) { return forms::Val(text); }

// The ANSI code of the first character of a box (0 when empty).
int firstCode(const std::string& utf8) {
    if (utf8.empty()) return 0;
    const std::string ansi = platform::codepage::fromUtf8(utf8);
    // The cast keeps codes above 127 positive: byte E9 gives 233, not -23, which the caller would
    // take for a refusal. Of a double-byte character just the first byte is used.
    return ansi.empty() ? 0 : static_cast<unsigned char>(ansi[0]);
}

// The reverse of firstCode for single-byte characters: 44 gives ",". Code 0 gives an empty box,
// which firstCode reads as 0 again.
std::string charOf(int code) { return code > 0 ? platform::codepage::toUtf8(std::string(1, static_cast<char>(code))) : ""; }

} // namespace

// Builds the sample line from text 149 and the parts switched on, in the order of dateStyle. With
// style 0, year off, month and day on and separator "/", it gives text 149, text 174, "/" and text
// 175.
std::string DatePreview(bool year, int yearStyle, bool month, bool day, bool separatorOn, const std::string& sep,
                        int dateStyle) {
    std::string s = UiText(149);
    const std::string y = UiText(yearStyle == 0 ? 172 : 173), m = UiText(174), d = UiText(175);
    const std::string sepText = separatorOn ? sep : "";
    bool any = false;
    auto part = [&](bool on, const std::string& text) {
        if (!on) return;
        // The separator goes before a part and only once another part is there, so a part switched
        // off leaves no stray separator.
        if (any) s += sepText;
        s += text;
        any = true;
    };
    switch (dateStyle) {
    case 0: part(year, y), part(month, m), part(day, d); break;
    case 1: part(month, m), part(day, d), part(year, y); break;
    case 2: part(day, d), part(month, m), part(year, y); break;
    // Reached when no style is selected, as the list index is then -1.
    default: s += "..."; break;
    }
    return s;
}

// Works like DatePreview, but the order is fixed. Hour and second with ":" give text 155, text
// 176, ":" and text 178.
std::string TimePreview(bool hour, bool minute, bool second, bool separatorOn, const std::string& sep) {
    std::string s = UiText(155);
    const std::string sepText = separatorOn ? sep : "";
    bool any = false;
    auto part = [&](bool on, int text) {
        if (!on) return;
        if (any) s += sepText;
        s += UiText(text);
        any = true;
    };
    part(hour, 176);
    part(minute, 177);
    part(second, 178);
    return s;
}

// Attaches the handlers. Most go through Trap with the module and procedure name, so that an error
// is reported with its place.
frmRFReading::frmRFReading() {
    setName("frmRFReading");
    Move(0, 0, kCollapsedWidth, 4080);
    for (forms::ComboBox* c : {&cboFileMode, &cboTimeStampStyle, &cboYearStyle, &cboDateStyle})
        c->setStyle(forms::ComboBox::DropDownList);
    cmdTimeStamp.setCaption(">>");
    cmdOK.setDefault(true);
    Load = [this] { Trap(kModule, "Form_Load", [&] { Form_Load(); }); };
    QueryUnload = [this](bool& cancel, int mode) {
        // Closing from the window's control menu is refused while Cancel is disabled, which is the
        // case at first setup. The unload after a successful OK comes with another mode and is let
        // through.
        if (mode == forms::FormControlMenu && !cmdCancel.Enabled()) cancel = true;
    };
    // One handler serves all the date controls and a second one all the time controls, since a
    // preview is rebuilt as a whole.
    auto date = [this] { Trap(kModule, "UpdateDateFormat", [&] { UpdateDateFormat(); }); };
    auto time = [this] { Trap(kModule, "UpdateTimeFormat", [&] { UpdateTimeFormat(); }); };
    for (forms::CheckBox* c : {&chkAddYear, &chkAddMonth, &chkAddDay, &chkAddDateSeparator}) c->Click = date;
    cboYearStyle.Click = date;
    cboDateStyle.Click = date;
    txtDateSeparator.Change = date;
    for (forms::CheckBox* c : {&chkAddHour, &chkAddMinute, &chkAddSecond, &chkAddTimeSeparator}) c->Click = time;
    txtTimeSeparator.Change = time;
    cmdDirectory.Click = [this] { Trap(kModule, "cmdDirectory_Click", [&] { cmdDirectory_Click(); }); };
    cmdTimeStamp.Click = [this] { Trap(kModule, "cmdTimeStamp_Click", [&] { cmdTimeStamp_Click(); }); };
    cmdOK.Click = [this] { Trap(kModule, "cmdOK_Click", [&] { cmdOK_Click(); }); };
    cmdCancel.Click = [this] { forms::Unload(*this); };
}

// The controls are filled before the captions are set, because InitializeCaption ends by building
// the previews from them. The width has to be set before centering, which uses it.
void frmRFReading::Form_Load() {
    InitialProperty();
    InitializeCaption();
    setWidth(kCollapsedWidth);
    center();
    // At first setup there are no earlier settings to fall back on, so the window can be left only
    // through a valid OK.
    cmdCancel.setEnabled(!firstSetUp);
}

void frmRFReading::center() {
    setTop(forms::Screen::Height() / 2 - Height() / 2);
    setLeft(forms::Screen::Width() / 2 - Width() / 2);
}

void frmRFReading::InitialProperty() {
    const auto& r = M().RFReading;
    txtDirectory.setText(platform::codepage::toUtf8(r.Directory));
    txtFileName.setText(platform::codepage::toUtf8(r.FileName));
    // An index outside the list selects nothing: with three entries, a stored 3 becomes -1. OK
    // later stores such a missing choice as 0.
    auto fill = [](forms::ComboBox& c, std::initializer_list<int> texts, int index) {
        c.Clear();
        for (int t : texts) c.AddItem(UiText(t));
        c.setListIndex(index >= 0 && index < c.ListCount() ? index : -1);
    };
    fill(cboFileMode, {162, 163, 164}, r.FileMode);
    chkAddReturn.setValue(r.AddReturn ? 1 : 0);
    chkAddLineFeed.setValue(r.AddLineFeed ? 1 : 0);
    chkAddReplace.setValue(r.AddReplace ? 1 : 0);
    // The characters to replace are shown as decimal codes, while the separators below are shown
    // as characters.
    txtReplace1.setText(std::to_string(r.ReplaceFrom));
    txtReplace2.setText(std::to_string(r.ReplaceTo));
    chkAddTimeStamp.setValue(r.AddTimeStamp ? 1 : 0);
    fill(cboTimeStampStyle, {165, 166}, r.TimeStampStyle);
    chkAddSeparate.setValue(r.AddSeparate ? 1 : 0);
    chkAddYear.setValue(r.AddYear ? 1 : 0);
    fill(cboYearStyle, {167, 168}, r.YearStyle);
    chkAddMonth.setValue(r.AddMonth ? 1 : 0);
    chkAddDay.setValue(r.AddDay ? 1 : 0);
    chkAddDateSeparator.setValue(r.AddDateSeparator ? 1 : 0);
    txtDateSeparator.setText(charOf(r.DateSeparator));
    fill(cboDateStyle, {169, 170, 171}, r.DateStyle);
    chkAddHour.setValue(r.AddHour ? 1 : 0);
    chkAddMinute.setValue(r.AddMinute ? 1 : 0);
    chkAddSecond.setValue(r.AddSecond ? 1 : 0);
    chkAddTimeSeparator.setValue(r.AddTimeSeparator ? 1 : 0);
    txtTimeSeparator.setText(charOf(r.TimeSeparator));
}

void frmRFReading::InitializeCaption() {
    setCaption(UiText(135));
    lblDirectory.setCaption(accel(136));
    cmdDirectory.setCaption(accel(137));
    lblFileName.setCaption(accel(138));
    lblFileMode.setCaption(accel(139));
    chkAddReturn.setCaption(accel(140));
    chkAddLineFeed.setCaption(accel(141));
    chkAddReplace.setCaption(accel(142));
    lblReplace.setCaption(plain(143));
    chkAddTimeStamp.setCaption(accel(144));
    lblTimeStampStyle.setCaption(plain(147));
    chkAddSeparate.setCaption(plain(148));
    chkAddYear.setCaption(plain(150));
    chkAddMonth.setCaption(plain(151));
    chkAddDay.setCaption(plain(152));
    chkAddDateSeparator.setCaption(plain(153));
    lblDateStyle.setCaption(plain(154));
    chkAddHour.setCaption(plain(156));
    chkAddMinute.setCaption(plain(157));
    chkAddSecond.setCaption(plain(158));
    chkAddTimeSeparator.setCaption(plain(159));
    cmdOK.setCaption(accel(160));
    cmdCancel.setCaption(accel(161));
    // Builds both previews from the finished state, whatever the handlers did while the controls
    // were being filled.
    UpdateDateFormat();
    UpdateTimeFormat();
}

void frmRFReading::UpdateDateFormat() {
    lblfrmDate.setCaption(DatePreview(chkAddYear.Value() == 1, cboYearStyle.ListIndex(), chkAddMonth.Value() == 1,
                                      chkAddDay.Value() == 1, chkAddDateSeparator.Value() == 1, txtDateSeparator.Text(),
                                      cboDateStyle.ListIndex()));
}

void frmRFReading::UpdateTimeFormat() {
    lblfrmTime.setCaption(TimePreview(chkAddHour.Value() == 1, chkAddMinute.Value() == 1, chkAddSecond.Value() == 1,
                                      chkAddTimeSeparator.Value() == 1, txtTimeSeparator.Text()));
}

// The button's caption serves as the state: text 146 means expanded, anything else collapsed. The
// initial ">>" therefore expands on the first click, and text 145 takes its place after
// collapsing.
void frmRFReading::cmdTimeStamp_Click() {
    if (cmdTimeStamp.Caption() != UiText(146)) {
        cmdTimeStamp.setCaption(UiText(146));
        setWidth(kExpandedWidth);
    } else {
        cmdTimeStamp.setCaption(UiText(145));
        setWidth(kCollapsedWidth);
    }
    // A new width moves the middle of the window, so it is placed again.
    center();
}

// The save dialog is used just to pick a path; nothing is written here. "/data/in/items.txt" fills
// the boxes with "/data/in" and "items.txt", and a cancelled dialog leaves them as they were.
void frmRFReading::cmdDirectory_Click() {
    std::string s = "Text Files(.TXT)|*.TXT";
    const std::string path = SaveAsDialog(Caption(), s);
    if (path.empty()) return;
    // The folder and the name split at the last "/".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return;
    txtDirectory.setText(path.substr(0, slash));
    txtFileName.setText(path.substr(slash + 1));
}

// Shows the box first and then moves the focus to the control to correct. The result is the same
// on each call and the callers discard it.
bool frmRFReading::message(const std::string& text, forms::Control& focus) {
    forms::MsgBox(text, forms::mb::Exclamation, Caption());
    focus.SetFocus();
    return false;
}

// All checks come before the first change to the record, so a refused entry leaves the stored
// settings as they were. Each refusal shows one message and returns with the window still open.
void frmRFReading::cmdOK_Click() {
    namespace fs = std::filesystem;
    using platform::codepage::pathFromText;
    auto& r = M().RFReading;
    // The checks look at the characters typed and ask the file system for their UTF-8 names; what
    // is stored is the settings file's code-page bytes, and only a name the code page holds.
    const std::string& directoryText = txtDirectory.Text();
    const std::string& fileNameText = txtFileName.Text();
    // Passing an error code keeps the file system calls from throwing; a folder that cannot be
    // examined counts as missing.
    std::error_code ec;
    if (directoryText.empty()) return (void)message(UiText(179), txtDirectory);
    if (!fs::is_directory(pathFromText(directoryText), ec)) return (void)message(directoryText + UiText(180), txtDirectory);
    if (fileNameText.empty()) return (void)message(UiText(181), txtFileName);
    const fs::path joined = pathFromText(directoryText) / pathFromText(fileNameText);
    // The third file mode is refused when the file already exists; the other two accept it.
    if (cboFileMode.ListIndex() == 2 && fs::exists(joined, ec)) return (void)message(fileNameText + UiText(182), cboFileMode);
    // The slash is among the refused characters, so the name cannot bring a folder part of its
    // own.
    if (fileNameText.find_first_of("\"|><?*:/\\") != std::string::npos) return (void)message(UiText(181), txtFileName);
    // The exact conversion gives no value when a character is not in the code page, so a name is
    // refused instead of being stored altered.
    const auto directory = platform::codepage::fromUtf8Exact(directoryText);
    if (!directory) return (void)message(directoryText + UiText(kTextNotInCodePage), txtDirectory);
    const auto fileName = platform::codepage::fromUtf8Exact(fileNameText);
    if (!fileName) return (void)message(fileNameText + UiText(kTextNotInCodePage), txtFileName);
    // Gives a code from 1 to 255, or -1 after a message. Halves round to even: "64.5" gives 64,
    // and "255.5" gives 256, which is out of range. When the option is off, a bad entry is
    // replaced by the stored value instead of being refused.
    auto code = [&](forms::TextBox& box, bool on, int stored, int text) -> int {
        const double v = std::nearbyint(leadingNumber(box.Text()));
        if (v >= 1 && v <= 255) return static_cast<int>(v);
        if (on) return message(UiText(text), box), -1;
        box.setText(std::to_string(stored));
        return stored;
    };
    const int from = code(txtReplace1, chkAddReplace.Value() == 1, r.ReplaceFrom, 183);
    if (from < 0) return;
    const int to = code(txtReplace2, chkAddReplace.Value() == 1, r.ReplaceTo, 184);
    if (to < 0) return;
    // Follows the same scheme for a character: "," gives 44, and an empty box gives 0, which is
    // refused only when the separator is in use.
    auto separator = [&](forms::TextBox& box, bool on, int stored, int text) -> int {
        const int c = firstCode(box.Text());
        if (c != 0) return c;
        if (on) return message(UiText(text), box), -1;
        box.setText(charOf(stored));
        return stored;
    };
    // Separators matter only with time stamps on, so an empty separator box does not block OK
    // while they are off.
    const bool stamps = chkAddTimeStamp.Value() == 1;
    const int dateSep = separator(txtDateSeparator, stamps && chkAddDateSeparator.Value() == 1, r.DateSeparator, 185);
    if (dateSep < 0) return;
    const int timeSep = separator(txtTimeSeparator, stamps && chkAddTimeSeparator.Value() == 1, r.TimeSeparator, 186);
    if (timeSep < 0) return;
    // Compared before the new name is stored below. Another file starts again from zero records,
    // and the readings shown in the manager window are cleared if that window is loaded; a change
    // of folder alone does not do this.
    if (*fileName != r.FileName) {
        r.RecordCount = 0;
        auto& w = frmRFManager();
        if (w.FormLoaded) w.clearRFReading();
    }
    auto flag = [](forms::CheckBox& c) { return static_cast<std::uint8_t>(c.Value() == 1 ? 1 : 0); };
    // Without the lower bound, a list with nothing selected would give -1, which becomes 255 in a
    // byte.
    auto index = [](forms::ComboBox& c) { return static_cast<std::uint8_t>(std::max(0, c.ListIndex())); };
    r.Directory = *directory;
    r.FileName = *fileName;
    r.FileMode = index(cboFileMode);
    r.AddReturn = flag(chkAddReturn);
    r.AddLineFeed = flag(chkAddLineFeed);
    r.AddReplace = flag(chkAddReplace);
    r.ReplaceFrom = static_cast<std::uint8_t>(from);
    r.ReplaceTo = static_cast<std::uint8_t>(to);
    r.AddTimeStamp = flag(chkAddTimeStamp);
    r.TimeStampStyle = index(cboTimeStampStyle);
    r.AddSeparate = flag(chkAddSeparate);
    r.AddYear = flag(chkAddYear);
    r.YearStyle = index(cboYearStyle);
    r.AddMonth = flag(chkAddMonth);
    r.AddDay = flag(chkAddDay);
    r.AddDateSeparator = flag(chkAddDateSeparator);
    r.DateSeparator = static_cast<std::uint8_t>(dateSep);
    r.DateStyle = index(cboDateStyle);
    r.AddHour = flag(chkAddHour);
    r.AddMinute = flag(chkAddMinute);
    r.AddSecond = flag(chkAddSecond);
    r.AddTimeSeparator = flag(chkAddTimeSeparator);
    r.TimeSeparator = static_cast<std::uint8_t>(timeSep);
    // The call takes no arguments, so the record has to be complete before it.
    SaveRFReadingIniProperty();
    forms::Unload(*this);
}

} // namespace dbm
