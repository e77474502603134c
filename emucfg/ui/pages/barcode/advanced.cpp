#include "emucfg/ui/pages/barcode/advanced.h"

#include <algorithm>
#include <cctype>

#include "emucfg/core/codenames.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/pages/kit.h"
#include "platform/core/codepage.h"

namespace emucfg::ui {
namespace {

constexpr int kLeadingChars = 9;
constexpr int kMaxPartial = 50;
constexpr int kMaxVibrator = 254;

// A run of digits (at most 9, so it fits), or nothing.
bool number(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    value = std::stoi(text);
    return true;
}

void replaceText(forms::TextBox& edit, const std::string& text) {
    edit.setText(text);
    edit.setSelStart(int(text.size()));
}

void copyField(Field f, std::span<std::uint8_t> to) {
    const auto from = State().field(f);
    std::fill(to.begin(), to.end(), 0);
    std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
}

bool model3() { return State().byte(Field::TerminalModel) == 3; }

} // namespace

AdvancedDlg::AdvancedDlg() {
    setName("ADVANCEDDLG");
    setCaption("Advanced Barcode Settings");
    Move(0, 0, 5040, 5880);
    check301.setCaption("Check Leading Code");
    check303.setCaption("Read Partial Code");
    label104.setCaption("Start Position :");
    label105.setCaption("Maximum Length :");
    check311.setCaption("Add Prefix Code");
    check312.setCaption("Add Suffix Code");
    frame1.setCaption("Scanner");
    radio601.setCaption("Always enable after login");
    radio602.setCaption("Controled by 5250 command");
    frame2.setCaption("Alarm");
    label115.setCaption("Beeper Sequence");
    label116.setCaption("Vibrator(0.1s)");
    frame3.setCaption("Data");
    label113.setCaption("Beeper Sequence");
    label114.setCaption("Vibrator(0.1s)");
    button1.setCaption("OK");
    button1.setDefault(true);
    button2.setCaption("Cancel");
    button2.setCancel(true);
    for (forms::UpDown* u : {&updown904, &updown905}) {
        u->setMin(1);
        u->setMax(kMaxPartial);
    }
    edit211.setTarget({[this] { return std::span(prefix_).first(9); }, kGridChars, 9});
    edit212.setTarget({[this] { return std::span(suffix_).first(9); }, kGridChars, 9});
    edit215.setTarget({[this] { return std::span(alarm_); }, kGridHex, 10, false, [this] { return KeyCodeLength(alarm_); }});
    edit213.setTarget({[this] { return std::span(data_); }, kGridHex, 10, false, [this] { return KeyCodeLength(data_); }});

    for (forms::CheckBox* b : {&check301, &check303, &check311, &check312}) b->Click = [this] { enableEdits(); };
    edit201.Change = [this] {
        if (filling_) return;
        const std::string cut = CutChars(edit201.Text(), kLeadingChars);
        if (cut != edit201.Text()) replaceText(edit201, cut);
    };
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
    for (forms::TextBox* e : {&edit214, &edit216})
        e->Change = [this, e] {
            if (filling_ || e->Text().empty()) return;
            int v = 0;
            if (!number(e->Text(), v) || v > kMaxVibrator) replaceText(*e, "0");
        };
    button1.Click = [this] {
        store();
        Ret = 1;
        Hide();
    };
    button2.Click = [this] {
        Ret = 0;
        Hide();
    };
    Load = [this] { load(); };
}

void AdvancedDlg::enableEdits() {
    edit201.setEnabled(check301.Value() == 1);
    const bool partial = check303.Value() == 1;
    for (forms::Control* c : std::initializer_list<forms::Control*>{&edit204, &edit205, &updown904, &updown905}) c->setEnabled(partial);
    edit211.setEnabled(check311.Value() == 1);
    edit212.setEnabled(check312.Value() == 1);
}

void AdvancedDlg::load() {
    filling_ = true;
    ConfiguratorState& s = State();
    if (model3()) {
        edit214.setText(std::to_string(s.byte(Field::VibratorTime2)));
        edit216.setText(std::to_string(s.byte(Field::VibratorTime1)));
    } else {
        edit214.setEnabled(false);
        edit216.setEnabled(false);
    }
    check301.setValue(s.byte(Field::CheckLeadingCode) ? 1 : 0);
    edit201.setText(CutChars(platform::codepage::toUtf8(s.text(Field::LeadingCode)), kLeadingChars));
    check303.setValue(s.byte(Field::ReadPartialCode) ? 1 : 0);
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
    copyField(Field::BeeperSequence1, alarm_);
    copyField(Field::BeeperSequence2, data_);
    for (GridTextBox* g : {&edit211, &edit212, &edit213, &edit215}) g->showCodes();
    (s.byte(Field::ScanControl) ? radio602 : radio601).setValue(true);
    enableEdits();
    filling_ = false;
}

void AdvancedDlg::store() {
    ConfiguratorState& s = State();
    length_ = std::max(length_, 1);
    start_ = std::clamp(start_, 1, length_);
    s.byte(Field::CheckLeadingCode) = check301.Value() == 1;
    s.setText(Field::LeadingCode, platform::codepage::fromUtf8(CutChars(edit201.Text(), kLeadingChars)));
    s.byte(Field::ReadPartialCode) = check303.Value() == 1;
    s.byte(Field::PartialStart) = std::uint8_t(start_);
    s.byte(Field::PartialLength) = std::uint8_t(length_);
    s.byte(Field::AddPrefix) = check311.Value() == 1;
    s.byte(Field::AddSuffix) = check312.Value() == 1;
    s.setBytes(Field::PrefixCodes, prefix_);
    s.setBytes(Field::SuffixCodes, suffix_);
    s.byte(Field::ScanControl) = radio602.Value();
    s.setBytes(Field::BeeperSequence1, alarm_);
    s.setBytes(Field::BeeperSequence2, data_);
    int v = 0;
    s.byte(Field::VibratorTime1) = std::uint8_t(model3() && number(edit216.Text(), v) ? std::min(v, kMaxVibrator) : 0);
    s.byte(Field::VibratorTime2) = std::uint8_t(model3() && number(edit214.Text(), v) ? std::min(v, kMaxVibrator) : 0);
}

int ShowAdvancedDialog() {
    AdvancedDlg dlg;
    dlg.Show(forms::Modal);
    const int ret = dlg.Ret;
    forms::Unload(dlg);
    return ret;
}

} // namespace emucfg::ui
