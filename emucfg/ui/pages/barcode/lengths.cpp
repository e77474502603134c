/*
 * Runs the 1D length dialogs from one table of bit positions in State().SymbologyWorkBits.
 * ShowLengthDialog1D checks the name, the constructor picks the matching row and lays the controls
 * out downwards, load fills them from the bits, and store writes them back on OK. Radios and boxes
 * are found again by name, so the numbers given out in the constructor must agree with those used
 * in load and store. Two consecutive bytes hold the length mode and both lengths.
 */
#include "emucfg/ui/pages/barcode/lengths.h"

#include <algorithm>
#include <array>
#include <vector>

#include "emucfg/core/barcode_texts.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/pages/barcode/dialogs.h"
#include "emucfg/ui/pages/kit.h"

namespace emucfg::ui {

// Where a dialog's values live in SymbologyWorkBits.
struct LengthDlg1D::Spec {
    const char* name;
    int caption;                             // string-table id
    bool msi;
    int patternByte, patternHi, patternLo;   // start/stop pattern (not MSI)
    int verifyByte, verifyBit, transmitByte, transmitBit;
    int lengthByte;                          // bit 7 mode, bits 6..0 first length; next byte second length
};

namespace {

// Reading one row: INTERLEAVE25DLG keeps its pattern in byte 6 bits 3..2, verification in byte 5
// bit 1, transmission in byte 5 bit 0, and its lengths in bytes 14 and 15. load and store address
// MSI's two radio groups as byte 9 directly, so editing that row alone does not move them.
const std::array<LengthDlg1D::Spec, 4>& specs() {
    static const std::array<LengthDlg1D::Spec, 4> s = {{
        {"INDUSTRIAL25DLG", text::Industrial25Params, false, 6, 1, 0, 6, 7, 6, 6, 12},
        {"INTERLEAVE25DLG", text::Interleave25Params, false, 6, 3, 2, 5, 1, 5, 0, 14},
        {"MATRIX25DLG", text::Matrix25Params, false, 7, 7, 6, 6, 5, 6, 4, 16},
        {"MSIDLG", text::MsiParams, true, 9, 7, 6, 0, 0, 9, 5, 18},   // MSI: verification 7..6, transmission 5..4
    }};
    return s;
}

// A name not in the table gets the first row, which is why ShowLengthDialog1D tests the name
// before it builds the dialog.
const LengthDlg1D::Spec& specFor(const std::string& name) {
    for (const auto& s : specs())
        if (name == s.name) return s;
    return specs()[0];
}

std::uint8_t& sym(int byte) { return State().SymbologyWorkBits[std::size_t(byte)]; }
// The mask is as wide as the field: for bits 3..2 it is 3, so a byte of 8 gives 8 >> 2 = 2.
int bits(int byte, int hi, int lo) { return (sym(byte) >> lo) & ((1 << (hi - lo + 1)) - 1); }
// Bits outside hi..lo keep their value, and a v too wide for the field is cut by the mask. Storing
// 2 in bits 3..2 uses mask 12 and sets 8.
void setBits(int byte, int hi, int lo, int v) {
    const int mask = ((1 << (hi - lo + 1)) - 1) << lo;
    sym(byte) = std::uint8_t((sym(byte) & ~mask) | ((v << lo) & mask));
}

const NumberRule kLengthRule{1, 127, 1, 1, true};

} // namespace

bool IsLengthDialog1D(const std::string& name) {
    return std::any_of(specs().begin(), specs().end(), [&](const LengthDlg1D::Spec& s) { return name == s.name; });
}

LengthDlg1D::LengthDlg1D(const std::string& name) : spec_(specFor(name)) {
    setName(spec_.name);
    setCaption(Text(spec_.caption));
    int y = 240;
    auto radios = [&](const char* frameName, int caption, int firstId, int firstText) {
        auto& frame = add<forms::Frame>(frameName, {240, y, 3840, 1200});
        frame.setCaption(Text(caption));
        for (int i = 0; i < 3; ++i)
            add<forms::OptionButton>("radio" + std::to_string(firstId + i), {120, 270 + 300 * i, 3600, 255}, &frame)
                .setCaption(Text(firstText + i));
        y += 1320;
        return &frame;
    };
    // The length radios are numbered after the groups above them: 604 and 605, or 607 and 608 for
    // MSI, whose second group already takes 604 to 606.
    int lengthRadio = 604;
    if (spec_.msi) {
        groupA_ = radios("frame1", text::ChecksumVerification, 601, text::MsiVerifications);
        groupB_ = radios("frame2", text::ChecksumTransmission, 604, text::MsiTransmissions);
        lengthRadio = 607;
    } else {
        groupA_ = radios("frame1", text::StartStopSelection, 601, text::StartStops);
        add<forms::CheckBox>("check301", {240, y, 1800, 255}).setCaption(Text(text::VerifyChecksum));
        add<forms::CheckBox>("check302", {2160, y, 1920, 255}).setCaption(Text(text::TransmitChecksum));
        y += 420;
    }
    // The frame was made at top 0 with the members; its real place is known only now that the
    // groups above it exist.
    lengths_.setTop(y);
    lengths_.setCaption(Text(text::Length));
    fixed_ = &add<forms::OptionButton>("radio" + std::to_string(lengthRadio), {120, 270, 1680, 255}, lengths_);
    maxMin_ = &add<forms::OptionButton>("radio" + std::to_string(lengthRadio + 1), {1860, 270, 1860, 255}, lengths_);
    fixed_->setCaption(Text(text::LengthModes));
    maxMin_->setCaption(Text(text::LengthModes + 1));
    edit201.setMaxLength(3);
    edit202.setMaxLength(3);
    y += 1620;
    auto& ok = add<forms::CommandButton>("button1", {1440, y, 1200, 375});
    auto& cancel = add<forms::CommandButton>("button2", {2880, y, 1200, 375});
    ok.setCaption(Text(text::Ok));
    ok.setDefault(true);
    cancel.setCaption(Text(text::Cancel));
    cancel.setCancel(true);
    // The height follows y: 240 + 1320 + 420 + 1620 = 3600 gives 4140, while MSI's second group in
    // place of the checkbox row gives 5040.
    Move(0, 0, 4320, y + 540);
    // Clicking a length radio relabels the edits at once.
    fixed_->Click = [this] { relabel(); };
    maxMin_->Click = [this] { relabel(); };
    for (forms::TextBox* e : {&edit201, &edit202}) forms::BindNumberBox(*e, kLengthRule, {}, [this] { return filling_; });
    WireOkCancel(*this, Ret, ok, cancel, [this] { store(); });
    Load = [this] { load(); };
}

void LengthDlg1D::relabel() {
    const bool mm = maxMin_->Value();
    label101.setCaption(Text(mm ? text::MaxLength : text::FixedLength1));
    label102.setCaption(Text(mm ? text::MinLength : text::FixedLength2));
}

// filling_ stays set for the whole fill, so the number boxes' callback can tell these text changes
// from typing.
void LengthDlg1D::load() {
    filling_ = true;
    const Spec& s = spec_;
    auto radioAt = [this](int id) -> forms::OptionButton& { return get<forms::OptionButton>("radio" + std::to_string(id)); };
    if (s.msi) {
        // Two bits can hold 3 but there are three radios, so a 3 shows as the last one and OK then
        // stores 2.
        radioAt(601 + std::min(bits(9, 7, 6), 2)).setValue(true);
        radioAt(604 + std::min(bits(9, 5, 4), 2)).setValue(true);
    } else {
        radioAt(601 + std::min(bits(s.patternByte, s.patternHi, s.patternLo), 2)).setValue(true);
        get<forms::CheckBox>("check301").setValue(bits(s.verifyByte, s.verifyBit, s.verifyBit));
        get<forms::CheckBox>("check302").setValue(bits(s.transmitByte, s.transmitBit, s.transmitBit));
    }
    (bits(s.lengthByte, 7, 7) ? maxMin_ : fixed_)->setValue(true);
    // Called directly, so the labels fit the mode whether or not setting a radio raises its Click.
    relabel();
    edit201.setText(std::to_string(bits(s.lengthByte, 6, 0)));
    edit202.setText(std::to_string(sym(s.lengthByte + 1)));
    filling_ = false;
}

void LengthDlg1D::store() {
    for (forms::TextBox* e : {&edit201, &edit202}) forms::SettleNumberBox(*e, kLengthRule);
    const Spec& s = spec_;
    auto chosen = [this](int first) {
        for (int i = 0; i < 3; ++i)
            if (get<forms::OptionButton>("radio" + std::to_string(first + i)).Value()) return i;
        return 0;
    };
    if (s.msi) {
        setBits(9, 7, 6, chosen(601));
        setBits(9, 5, 4, chosen(604));
    } else {
        setBits(s.patternByte, s.patternHi, s.patternLo, chosen(601));
        setBits(s.verifyByte, s.verifyBit, s.verifyBit, get<forms::CheckBox>("check301").Value() == 1);
        setBits(s.transmitByte, s.transmitBit, s.transmitBit, get<forms::CheckBox>("check302").Value() == 1);
    }
    const bool mm = maxMin_->Value();
    // atoi gives 0 for text without a number. The limit of 127 keeps the first length within bits
    // 6..0, clear of the mode in bit 7.
    int first = std::clamp(std::atoi(edit201.Text().c_str()), 0, 127);
    int second = std::clamp(std::atoi(edit202.Text().c_str()), 0, 127);
    if (mm) {
        // A 0 counts as 1; the larger length goes first.
        first = std::max(first, 1);
        second = std::max(second, 1);
        if (second > first) std::swap(first, second);
    }
    // Entering 4 as maximum and 20 as minimum ends as 20 and 4: the first byte becomes 128 + 20 =
    // 148 and the next one 4. Fixed lengths stay in the order typed.
    setBits(s.lengthByte, 7, 7, mm ? 1 : 0);
    setBits(s.lengthByte, 6, 0, first);
    sym(s.lengthByte + 1) = std::uint8_t(second);
}

int ShowLengthDialog1D(const std::string& name) {
    if (!IsLengthDialog1D(name)) return -1;
    return ShowModalDialog<LengthDlg1D>(name);
}

} // namespace emucfg::ui
