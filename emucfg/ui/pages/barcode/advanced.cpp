/*
 * Edits the advanced barcode settings in a modal dialog. The constructor makes the controls both
 * editions share and then adds those of the TN or the VT edition; load() copies the record into
 * the controls and into byte buffers, the handlers work on these copies, and store() writes them
 * back, so nothing reaches the record before that. While load() runs, filling_ keeps the text
 * handlers from reacting to values set by code. Grid edits show and change the buffers directly,
 * so a buffer must be filled before its grid is told to show its codes.
 */
#include "emucfg/ui/pages/barcode/advanced.h"

#include <algorithm>
#include <cctype>

#include "emucfg/core/barcode_texts.h"
#include "emucfg/core/codenames.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/pages/barcode/dialogs.h"
#include "emucfg/ui/pages/kit.h"
#include "platform/core/codepage.h"
#include "platform/forms/cells.h"

namespace emucfg::ui {
namespace {

constexpr int kLeadingBytes = 9; // the field less its terminator
constexpr int kMaxPartial = 50;
// The limit of the TN edition's two vibrator edits; those of the VT edition take up to 255.
constexpr int kMaxVibrator = 254;

// A run of digits (at most 9, so it fits), or nothing.
bool number(const std::string& text, int& value) {
    // The cast to unsigned char is needed because std::isdigit is undefined for negative char
    // values. When the text is refused, `value` keeps what it had.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    value = std::stoi(text);
    return true;
}

// Puts the caret at the end, so typing goes on after the new text. Callers pass a valid number, so
// a Change raised by this finds nothing more to replace.
void replaceText(forms::TextBox& edit, const std::string& text) {
    edit.setText(text);
    edit.setSelStart(int(text.size()));
}

// Clears the target first, so a field shorter than the buffer leaves no old bytes behind it; a
// longer field is cut to the buffer's size.
void copyField(Field f, std::span<std::uint8_t> to) {
    const auto from = State().field(f);
    std::fill(to.begin(), to.end(), 0);
    std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
}

bool model3() { return State().byte(Field::TerminalModel) == 3; }

} // namespace

AdvancedDlg::AdvancedDlg() {
    setName("ADVANCEDDLG");
    setCaption(Text(text::AdvancedParams));
    // Must be set before the build step and before load() and store(), which all branch on it.
    vt_ = State().edition.kind == EditionKind::VT;
    check301.setCaption(Text(text::CheckLeadingCode));
    check303.setCaption(Text(text::ReadPartialCode));
    label104.setCaption(Text(text::StartPosition));
    label105.setCaption(Text(text::MaximumLength));
    check311.setCaption(Text(text::AddPrefixCode));
    check312.setCaption(Text(text::AddSuffixCode));
    frame1.setCaption(Text(text::Scanner));
    radio601.setCaption(Text(text::AlwaysEnableAfterLogin));
    radio602.setCaption(Text(text::ControlledByCommand));
    button1.setCaption(Text(text::Ok));
    button1.setDefault(true);
    button2.setCaption(Text(text::Cancel));
    button2.setCancel(true);
    for (forms::UpDown* u : {&updown904, &updown905}) {
        u->setMin(1);
        u->setMax(kMaxPartial);
    }
    // The target is a function that returns a view of the first 9 bytes of the dialog's buffer, so
    // the grid works on the live bytes and not on a copy.
    edit211.setTarget({[this] { return std::span(prefix_).first(9); }, kGridChars, 9});
    edit212.setTarget({[this] { return std::span(suffix_).first(9); }, kGridChars, 9});
    if (vt_)
        buildVt();
    else
        buildTn();

    for (forms::CheckBox* b : {&check301, &check303, &check311, &check312}) b->Click = [this] { enableEdits(); };
    edit201.setMaxBytes(kLeadingBytes);
    edit201.Change = [this] {
        if (!filling_) forms::cells::keepWithin(edit201, kLeadingBytes);
    };
    edit204.setNumbersOnly(true);
    edit205.setNumbersOnly(true);
    // Keeps start_ in step with the text. An emptied edit counts as 1 but stays empty, so that a
    // new number can be typed; ten digits are too long for number() and turn the text into "1".
    edit204.Change = [this] {
        if (filling_) return;
        int v = 0;
        if (number(edit204.Text(), v)) {
            start_ = v;
        } else {
            start_ = 1;
            if (!edit204.Text().empty()) replaceText(edit204, "1");
        }
    };
    // Here the member and the text may differ: typing 70 gives a length_ of 50 while the edit
    // still shows 70. An emptied edit leaves length_ at its last value, so 12 deleted in one go
    // still counts as 12.
    edit205.Change = [this] {
        if (filling_) return;
        int v = 0;
        if (number(edit205.Text(), v)) {
            length_ = std::min(v, kMaxPartial); // the text stays as typed
        } else if (!edit205.Text().empty()) {
            length_ = kMaxPartial;
            replaceText(edit205, std::to_string(kMaxPartial));
        }
    };
    // The up-downs step the number in their edit.
    updown904.Change = [this] {
        if (!filling_) edit204.setText(std::to_string(updown904.Value()));
    };
    updown905.Change = [this] {
        if (!filling_) edit205.setText(std::to_string(updown905.Value()));
    };
    WireOkCancel(*this, Ret, button1, button2, [this] { store(); });
    Load = [this] { load(); };
}

// A vibrator time: 0 to `max` stands, any other entry becomes 0 (an empty edit stays empty).
void AdvancedDlg::vibratorRule(forms::TextBox& edit, int max) {
    edit.setNumbersOnly(true);
    // `edit` is a control added to this form, so the captured reference lives as long as the
    // handler. A value over the limit is not cut but dropped: with a `max` of 254, 255 becomes 0.
    edit.Change = [this, &edit, max] {
        if (filling_ || edit.Text().empty()) return;
        int v = 0;
        if (!number(edit.Text(), v) || v > max) replaceText(edit, "0");
    };
}

void AdvancedDlg::buildTn() {
    Move(0, 0, 5040, 5880);
    // Makes one frame with a beep sequence and a vibrator time, and hands the new controls back
    // through the pointer references. The label numbers are the edit numbers less 100, so edit215
    // goes with label115.
    auto group = [this](const char* name, int caption, int x, int beepId, int vibId, GridTextBox*& beep,
                        forms::TextBox*& vib, std::array<std::uint8_t, 10>& codes) {
        auto& frame = add<forms::Frame>(name, {x, 3660, 2160, 1200});
        frame.setCaption(Text(caption));
        add<forms::Label>(std::string("label") + std::to_string(beepId - 100), {120, 300, 1920, 255}, &frame).setCaption(Text(text::BeeperSequence));
        beep = &add<GridTextBox>("edit" + std::to_string(beepId), {120, 570, 1920, 315}, &frame);
        add<forms::Label>(std::string("label") + std::to_string(vibId - 100), {120, 900, 1200, 255}, &frame).setCaption(Text(text::Vibrator));
        vib = &add<forms::TextBox>("edit" + std::to_string(vibId), {1320, 870, 720, 315}, &frame);
        // `codes` is one of the dialog's member arrays, so the functions that capture it by
        // reference stay valid after this helper has returned. The last function tells the grid
        // how many of the 10 bytes are in use.
        beep->setTarget({[&codes] { return std::span(codes); }, kGridHex, 10, false, [&codes] { return KeyCodeLength(codes); }});
        vibratorRule(*vib, kMaxVibrator);
    };
    // The left frame has the higher control numbers, 215 and 216. Its buffer alarm_ goes with
    // BeeperSequence1 and VibratorTime1, and data_ with the second pair.
    group("frame2", text::Alarm, 240, 215, 216, alarmBeep_, alarmVib_, alarm_);
    group("frame3", text::Data, 2520, 213, 214, dataBeep_, dataVib_, data_);
}

// Widens the form for a second column at 4920 and moves the OK and Cancel buttons to the right.
// The controls made first get their final height further down, once the scanner frame has grown.
void AdvancedDlg::buildVt() {
    Move(0, 0, 10080, 5880);
    button1.setLeft(7080);
    button2.setLeft(8520);
    check302 = &add<forms::CheckBox>("check302", {240, 3660, 2160, 255});
    check302->setCaption(Text(text::CheckCodeLength));
    edit202 = &add<forms::TextBox>("edit202", {2520, 3630, 720, 315});
    updown902 = &add<forms::UpDown>("updown902", {3240, 3630, 240, 315});
    updown902->setMin(1);
    updown902->setMax(kMaxPartial);
    check313 = &add<forms::CheckBox>("check313", {240, 4080, 2160, 255});
    check313->setCaption(Text(text::AutoEnter));
    check302->Click = [this] { enableVt(); };
    edit202->setNumbersOnly(true);
    // An empty edit is left alone, and there is no upper limit here: 300 stays as typed, and
    // store() later cuts it to 255.
    edit202->Change = [this] {
        int v = 0;
        if (!filling_ && !edit202->Text().empty() && !number(edit202->Text(), v)) replaceText(*edit202, "0");
    };
    updown902->Change = [this] {
        if (!filling_) edit202->setText(std::to_string(updown902->Value()));
    };
    // Scanner commands inside the scanner group, enabled by "Controled by ESC command".
    frame1.setHeight(2100);
    const int scanLabels[] = {text::ScanEnable, text::ScanDisable, text::ScanAutoEnter};
    for (int i = 0; i < 3; ++i) {
        add<forms::Label>("label" + std::to_string(113 + i), {360, 900 + 390 * i, 1200, 255}, &frame1).setCaption(Text(scanLabels[i]));
        scanCmd_[std::size_t(i)] = &add<GridTextBox>("edit" + std::to_string(213 + i), {1680, 870 + 390 * i, 2520, 315}, &frame1);
        // `i` is captured by value because the function runs long after the loop has ended.
        scanCmd_[std::size_t(i)]->setTarget({[this, i] { return std::span(scan_[std::size_t(i)]); }, kGridChars7Bit, 6});
    }
    // Both radio buttons need the handler, since the scanner command edits depend on which of the
    // two is chosen.
    radio601.Click = [this] { enableVt(); };
    radio602.Click = [this] { enableVt(); };
    // Moves the code length and auto-enter controls below the taller scanner frame.
    check302->setTop(4860);
    edit202->setTop(4830);
    updown902->setTop(4830);
    check313->setTop(5220);
    // Character replacement: 216 -> 217, 218 -> 219.
    auto& chars = add<forms::Frame>("frame4", {4920, 240, 4920, 1200});
    chars.setCaption(Text(text::CharReplace));
    // The remainder picks the column and the quotient the row: i = 3 gives edit219 at 2520, 750.
    // Each grid edits one byte of replaceCodes_, so the bytes lie in the order of the control
    // numbers.
    for (int i = 0; i < 4; ++i) {
        replace_[std::size_t(i)] = &add<GridTextBox>("edit" + std::to_string(216 + i), {120 + 2400 * (i % 2), 330 + 420 * (i / 2), 2160, 315}, &chars);
        replace_[std::size_t(i)]->setTarget({[this, i] { return std::span(replaceCodes_).subspan(std::size_t(i), 1); }, kGridChars, 1});
    }
    check314 = &add<forms::CheckBox>("check314", {4920, 1560, 4920, 255});
    check314->setCaption(Text(text::BuzzerByCommand));
    check314->Click = [this] { enableVt(); };
    add<forms::Label>("label124", {4920, 1950, 1440, 255}).setCaption(Text(text::BeepSequence));
    advGrid_[4] = &add<GridTextBox>("edit224", {6480, 1920, 1800, 315});
    add<forms::Label>("label127", {8400, 1950, 960, 255}).setCaption(Text(text::Vibrator));
    vtVib_[2] = &add<forms::TextBox>("edit227", {9360, 1920, 480, 315});
    // Good and bad commands: command (mode 2, 6 codes), beep sequence, vibrator.
    for (int g = 0; g < 2; ++g) {
        auto& frame = add<forms::Frame>(g == 0 ? "frame5" : "frame6", {4920 + 2520 * g, 2400, 2400, 2040});
        frame.setCaption(Text(g == 0 ? text::GoodCommand : text::BadCommand));
        add<forms::Label>("label" + std::to_string(120 + g), {120, 300, 2160, 255}, &frame).setCaption(Text(text::Command));
        advGrid_[std::size_t(g)] = &add<GridTextBox>("edit" + std::to_string(220 + g), {120, 570, 2160, 315}, &frame);
        add<forms::Label>("label" + std::to_string(122 + g), {120, 960, 2160, 255}, &frame).setCaption(Text(text::BeepSequence));
        advGrid_[std::size_t(2 + g)] = &add<GridTextBox>("edit" + std::to_string(222 + g), {120, 1230, 2160, 315}, &frame);
        add<forms::Label>("label" + std::to_string(125 + g), {120, 1650, 1200, 255}, &frame).setCaption(Text(text::Vibrator));
        vtVib_[std::size_t(g)] = &add<forms::TextBox>("edit" + std::to_string(225 + g), {1440, 1620, 840, 315}, &frame);
    }
    // The layout of adv_: byte 0 is the buzzer flag, 1 to 6 the good command, 7 to 12 the bad one,
    // 13 to 42 three beep sequences of 10 bytes, and 43 to 45 the vibrator times. load() and
    // store() use the same offsets.
    advGrid_[0]->setTarget({[this] { return std::span(adv_).subspan(1, 6); }, kGridChars7Bit, 6});
    advGrid_[1]->setTarget({[this] { return std::span(adv_).subspan(7, 6); }, kGridChars7Bit, 6});
    for (int b = 0; b < 3; ++b) {
        // The sequences start at 13, 23 and 33, in the order good, bad, and the one by the buzzer
        // check box.
        const std::size_t at = std::size_t(13 + 10 * b);
        advGrid_[std::size_t(2 + b)]->setTarget({[this, at] { return std::span(adv_).subspan(at, 10); }, kGridHex, 10, false,
                                                 [this, at] { return KeyCodeLength(std::span(adv_).subspan(at, 10)); }});
    }
    for (forms::TextBox* v : vtVib_) vibratorRule(*v, 255);
}

void AdvancedDlg::enableVt() {
    edit202->setEnabled(check302->Value() == 1);
    updown902->setEnabled(check302->Value() == 1);
    for (GridTextBox* g : scanCmd_) g->setEnabled(radio602.Value());
    const bool buzzer = check314->Value() == 1;
    advGrid_[4]->setEnabled(!buzzer);
    // Only model 3 gets here, so the vibrator edits that load() disables for other models are not
    // enabled again by a click.
    if (model3()) vtVib_[2]->setEnabled(!buzzer);
}

// Disabling an edit does not clear it: store() writes its content whatever the check box says, so
// the values are still there when the option is turned on again.
void AdvancedDlg::enableEdits() {
    edit201.setEnabled(check301.Value() == 1);
    const bool partial = check303.Value() == 1;
    for (forms::Control* c : std::initializer_list<forms::Control*>{&edit204, &edit205, &updown904, &updown905}) c->setEnabled(partial);
    edit211.setEnabled(check311.Value() == 1);
    edit212.setEnabled(check312.Value() == 1);
}

void AdvancedDlg::load() {
    // Set before the first control is filled; otherwise the Change handlers would take loaded
    // values for typing and could rewrite them.
    filling_ = true;
    ConfiguratorState& s = State();
    if (!vt_) {
        if (model3()) {
            dataVib_->setText(std::to_string(s.byte(Field::VibratorTime2)));
            alarmVib_->setText(std::to_string(s.byte(Field::VibratorTime1)));
        } else {
            // Without model 3 these edits stay empty and disabled, and store() writes 0 for both
            // times.
            dataVib_->setEnabled(false);
            alarmVib_->setEnabled(false);
        }
        copyField(Field::BeeperSequence1, alarm_);
        copyField(Field::BeeperSequence2, data_);
        alarmBeep_->showCodes();
        dataBeep_->showCodes();
    } else {
        check302->setValue(s.byte(Field::CheckCodeLength) ? 1 : 0);
        edit202->setText(std::to_string(s.byte(Field::CodeLength)));
        updown902->setValue(s.byte(Field::CodeLength));
        check313->setValue(s.byte(Field::AutoEnter) ? 1 : 0);
        copyField(Field::CharReplace, replaceCodes_);
        copyField(Field::ScanEnableCommand, scan_[0]);
        copyField(Field::ScanDisableCommand, scan_[1]);
        copyField(Field::ScanAutoEnterCommand, scan_[2]);
        copyField(Field::AdvancedBarcodeCommands, adv_);
        // adv_ has to be copied from the record before this line, as the flag and the vibrator
        // times are read from the buffer.
        check314->setValue(adv_[0] ? 1 : 0);
        for (std::size_t i = 0; i < 3; ++i) vtVib_[i]->setText(std::to_string(adv_[43 + i]));
        for (auto* list : {&scanCmd_[0], &scanCmd_[1], &scanCmd_[2], &replace_[0], &replace_[1], &replace_[2], &replace_[3]})
            (*list)->showCodes();
        for (GridTextBox* g : advGrid_) g->showCodes();
    }
    check301.setValue(s.byte(Field::CheckLeadingCode) ? 1 : 0);
    edit201.setText(forms::cells::front(platform::codepage::toUtf8(s.text(Field::LeadingCode)), kLeadingBytes));
    check303.setValue(s.byte(Field::ReadPartialCode) ? 1 : 0);
    // Brings stored values into range before they are shown: a start of 0 becomes 1, and a length
    // of 0 or 80 becomes 50.
    start_ = std::max<int>(1, s.byte(Field::PartialStart));
    length_ = s.byte(Field::PartialLength);
    if (length_ == 0 || length_ > kMaxPartial) length_ = kMaxPartial;
    edit204.setText(std::to_string(start_));
    edit205.setText(std::to_string(length_));
    updown904.setValue(start_);
    updown905.setValue(length_);
    check311.setValue(s.byte(Field::AddPrefix) ? 1 : 0);
    check312.setValue(s.byte(Field::AddSuffix) ? 1 : 0);
    copyField(Field::PrefixCodes, prefix_);
    copyField(Field::SuffixCodes, suffix_);
    for (GridTextBox* g : {&edit211, &edit212}) g->showCodes();
    (s.byte(Field::ScanControl) ? radio602 : radio601).setValue(true);
    // Run after the check boxes and radio buttons have their values, so that the enabled state
    // matches what was loaded.
    enableEdits();
    if (vt_) {
        // Other models keep their vibrator times as they are.
        if (!model3())
            for (forms::TextBox* v : vtVib_) v->setEnabled(false);
        enableVt();
    }
    filling_ = false;
}

void AdvancedDlg::store() {
    ConfiguratorState& s = State();
    // The length is settled first because it is the upper bound for the start, and std::clamp
    // needs a lower bound no greater than the upper. A start of 20 with a length of 10 is stored
    // as 10. Both end within 1 to 50, so the casts to a byte lose nothing.
    length_ = std::max(length_, 1);
    start_ = std::clamp(start_, 1, length_);
    s.byte(Field::CheckLeadingCode) = check301.Value() == 1;
    s.setText(Field::LeadingCode, platform::codepage::fromUtf8(forms::cells::front(edit201.Text(), kLeadingBytes)));
    s.byte(Field::ReadPartialCode) = check303.Value() == 1;
    s.byte(Field::PartialStart) = std::uint8_t(start_);
    s.byte(Field::PartialLength) = std::uint8_t(length_);
    s.byte(Field::AddPrefix) = check311.Value() == 1;
    s.byte(Field::AddSuffix) = check312.Value() == 1;
    s.setBytes(Field::PrefixCodes, prefix_);
    s.setBytes(Field::SuffixCodes, suffix_);
    s.byte(Field::ScanControl) = radio602.Value();
    int v = 0;
    if (!vt_) {
        s.setBytes(Field::BeeperSequence1, alarm_);
        s.setBytes(Field::BeeperSequence2, data_);
        // The test also fills `v`, which is read only when number() succeeded. Another model, an
        // empty edit or a text that is no number stores 0.
        s.byte(Field::VibratorTime1) = std::uint8_t(model3() && number(alarmVib_->Text(), v) ? std::min(v, kMaxVibrator) : 0);
        s.byte(Field::VibratorTime2) = std::uint8_t(model3() && number(dataVib_->Text(), v) ? std::min(v, kMaxVibrator) : 0);
        // The TN edition ends here: the controls used below are created in buildVt().
        return;
    }
    s.byte(Field::CheckCodeLength) = check302->Value() == 1;
    // Caps the number before the cast, as 300 would otherwise wrap to 44 in a byte. An empty edit
    // stores 0.
    if (number(edit202->Text(), v)) s.byte(Field::CodeLength) = std::uint8_t(std::min(v, 255));
    else s.byte(Field::CodeLength) = 0;
    s.byte(Field::AutoEnter) = check313->Value() == 1;
    s.setBytes(Field::CharReplace, replaceCodes_);
    s.setBytes(Field::ScanEnableCommand, scan_[0]);
    s.setBytes(Field::ScanDisableCommand, scan_[1]);
    s.setBytes(Field::ScanAutoEnterCommand, scan_[2]);
    // The grids have already put their codes into bytes 1 to 42; the flag and the vibrator times
    // are added here, before the buffer is written as one field.
    adv_[0] = check314->Value() == 1;
    // There is no model test here, unlike in the TN branch. For other models the disabled edits
    // still hold the numbers that load() put there, so the same values are written back.
    for (std::size_t i = 0; i < 3; ++i)
        if (number(vtVib_[i]->Text(), v)) adv_[43 + i] = std::uint8_t(std::min(v, 255));
        else adv_[43 + i] = 0;
    s.setBytes(Field::AdvancedBarcodeCommands, adv_);
}

int ShowAdvancedDialog() {
    return ShowModalDialog<AdvancedDlg>();
}

} // namespace emucfg::ui
