/*
 * Edits the bytes of the RfidSettings field through one modal dialog. load copies the bytes into
 * the controls and store writes them back on OK, both using the byte positions named below.
 * Numbers span two bytes, and the delimiter is edited in the one-byte buffer delimiter_ rather
 * than read from its text box. The switch key lies in a field of its own and bypasses store.
 */
#include "emucfg/ui/pages/barcode/rfid.h"

#include <algorithm>
#include <cctype>

#include "emucfg/core/accessors.h"
#include "emucfg/core/barcode_texts.h"
#include "emucfg/core/codenames.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/pages/barcode/dialogs.h"
#include "emucfg/ui/pages/kit.h"

namespace emucfg::ui {
namespace {

// RfidSettings bytes.
enum : std::size_t { kUid = 0, kData = 1, kDelimit = 2, kStart = 3, kMaxLen = 5, kDelimiter = 7, kDelay = 8,
                     kWorking = 10, kReading = 11, kControl = 12 };

std::uint8_t& rfid(std::size_t i) { return State().byte(Field::RfidSettings, i); }
// The high byte comes first: bytes 1 and 44 give 1 * 256 + 44 = 300.
int word(std::size_t i) { return rfid(i) << 8 | rfid(i + 1); }
// Splits the value the way word joins it. The rule's top value 65279 becomes 254 and 255; a value
// above 65535 would lose its upper bits.
void setWord(std::size_t i, int v) {
    rfid(i) = std::uint8_t(v >> 8);
    rfid(i + 1) = std::uint8_t(v);
}

} // namespace

RfidDlg::RfidDlg() {
    setName("RFID_PARAM_DLG");
    setCaption(Text(text::RfidParams));
    Move(0, 0, 4320, 6000);
    check301.setCaption(Text(text::ReadUid));
    check302.setCaption(Text(text::ReadData));
    check303.setCaption(Text(text::UseDelimiter));
    label101.setCaption(Text(text::Start));
    label102.setCaption(Text(text::MaxLen2));
    label104.setCaption(Text(text::RereadDelay));
    frame1.setCaption(Text(text::WorkingMode));
    radio601.setCaption(Text(text::Toggle));
    radio602.setCaption(Text(text::Hybrid));
    frame2.setCaption(Text(text::ReadingMode));
    radio605.setCaption(Text(text::Trigger));
    radio606.setCaption(Text(text::Continuous));
    frame3.setCaption(Text(text::Control));
    radio603.setCaption(Text(text::AlwaysEnable));
    radio604.setCaption(Text(text::ByCommand));
    label105.setCaption(Text(text::SwitchKey));
    combo401.setStyle(forms::ComboBox::DropDownList);
    for (int k = 0; k <= kMaxKeyCode; ++k) combo401.AddItem(std::string(TerminalKeyName(k)));
    button1.setCaption(Text(text::Ok));
    button1.setDefault(true);
    button2.setCaption(Text(text::Cancel));
    button2.setCancel(true);
    // The edit works straight on delimiter_, a single byte, so that array must live as long as the
    // control.
    edit203.setTarget({[this] { return std::span(delimiter_); }, kGridChars, 1});

    check302.Click = [this] { enableEdits(); };
    check303.Click = [this] { enableEdits(); };
    for (forms::TextBox* e : {&edit201, &edit202, &edit204})
        forms::BindNumberBox(*e, kRfidNumberRule, {}, [this] { return filling_; });
    // The switch key moves at once; a key another special function holds is refused.
    combo401.Click = [this] {
        // load also sets this list, and the test keeps that from assigning a key.
        if (!filling_) AssignKeyFromCombo(combo401, State().edition.switchKeyFunction, Field::ScanSwitchKey);
    };
    // Cancel closes with 2 here instead of the default 0, so callers must not take every nonzero
    // result for OK.
    WireOkCancel(*this, Ret, button1, button2, [this] { store(); }, 2);
    Load = [this] { load(); };
}

// Start and maximum length follow the read-data box, and the delimiter follows its own. Disabled
// edits keep their contents, and store still writes them.
void RfidDlg::enableEdits() {
    edit201.setEnabled(check302.Value() == 1);
    edit202.setEnabled(check302.Value() == 1);
    edit203.setEnabled(check303.Value() == 1);
}

void RfidDlg::load() {
    filling_ = true;
    // Any nonzero byte shows as ticked; OK then stores it as 1.
    check301.setValue(rfid(kUid) ? 1 : 0);
    check302.setValue(rfid(kData) ? 1 : 0);
    check303.setValue(rfid(kDelimit) ? 1 : 0);
    edit201.setText(std::to_string(word(kStart)));
    edit202.setText(std::to_string(word(kMaxLen)));
    edit204.setText(std::to_string(word(kDelay)));
    // The buffer must be filled before showCodes, which displays what the edit's target holds.
    delimiter_[0] = rfid(kDelimiter);
    edit203.showCodes();
    (rfid(kWorking) ? radio602 : radio601).setValue(true);
    (rfid(kReading) ? radio606 : radio605).setValue(true);
    (rfid(kControl) ? radio604 : radio603).setValue(true);
    const int key = State().byte(Field::ScanSwitchKey);
    // A key code above 10 shows the first entry. Only the list changes, because filling_ is still
    // set.
    combo401.setListIndex(key <= 10 ? key : 0);
    // Called once the boxes are set, since it reads them.
    enableEdits();
    filling_ = false;
}

void RfidDlg::store() {
    rfid(kUid) = check301.Value() == 1;
    rfid(kData) = check302.Value() == 1;
    rfid(kDelimit) = check303.Value() == 1;
    rfid(kDelimiter) = delimiter_[0];
    rfid(kWorking) = radio602.Value();
    rfid(kReading) = radio606.Value();
    rfid(kControl) = radio604.Value();
    // Settles the edits first, then runs each text through the same rule for its value, so an
    // empty edit is stored as 1.
    for (forms::TextBox* e : {&edit201, &edit202, &edit204}) forms::SettleNumberBox(*e, kRfidNumberRule);
    setWord(kStart, forms::ApplyNumberRule(edit201.Text(), kRfidNumberRule).value);
    setWord(kMaxLen, forms::ApplyNumberRule(edit202.Text(), kRfidNumberRule).value);
    setWord(kDelay, forms::ApplyNumberRule(edit204.Text(), kRfidNumberRule).value);
}

int ShowRfidDialog() {
    return ShowModalDialog<RfidDlg>();
}

} // namespace emucfg::ui
