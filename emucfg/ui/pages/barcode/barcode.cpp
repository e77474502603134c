/*
 * Shows the barcode settings for one of three reader modes and writes them back. The constructor
 * creates one shared set of boxes and "more..." buttons, and fill() picks the mode from the reader
 * type byte, then captions, shows, enables and loads those controls for it. Edits stay in the
 * controls until apply() packs them into the working copies and copies these into the record,
 * while a change of reader kind and the reset act on the state at once and refill the page. The
 * position of an entry in the bit tables ties together its box, its caption and its dialog number,
 * so these must be changed together.
 */
#include "emucfg/ui/pages/barcode/barcode.h"

#include <algorithm>

#include "emucfg/core/barcode_texts.h"
#include "emucfg/core/defaults.h"
#include "emucfg/ui/pages/barcode/advanced.h"
#include "emucfg/ui/pages/barcode/dialogs.h"
#include "emucfg/ui/pages/barcode/lengths.h"
#include "emucfg/ui/pages/barcode/lengths2d.h"
#include "emucfg/ui/pages/barcode/rfid.h"

namespace emucfg::ui {
namespace {

namespace T = text;

// The order is fixed by use: entry i belongs to box 301 + i, caption ListA + i and dialog number i
// + 1. The bit is a shift count, so 7 is the top bit. The entry with bit -1 must never reach a
// shift; fill() and apply() test for it first.
constexpr std::array<EnableBit, kListA> kListA_ = {{
    {0, 7},   {0, 6},   {0, 5},   {0, 4},  // Code 39, Italian  Pharmacode, French  Pharmacode, Industrial 25
    {0, 3},   {0, 2},   {0, 1},   {2, 5},  // Interleave 25, Matrix 25, Codabar, MSI
    {2, 4},   {1, 6},   {1, 5},   {1, 4},  // Plessey, UPCE, UPCE  Addon 2, UPCE  Addon 5
    {1, 3},   {1, 2},   {1, 1},   {1, 0},  // EAN8, EAN8  Addon 2, EAN8  Addon 5, EAN13  &&  UPCA
    {2, 7},   {2, 6},   {2, 2},   {3, 6},  // EAN13  Addon 2, EAN13  Addon 5, Telepen, RSS14
    {2, 0},   {3, 7},   {0, 0},   {1, 7},  // RSS14 Limited, RSS14 Expanded, Code 93, Code 128
    {22, -1}, {11, 4},  // EAN128, Negative Barcode
}};

// Same position rule as the first table, but the bytes here index BarcodeExtWork instead of
// SymbologyWorkBits. This list is the longer one, so its size decides how many boxes the page
// creates.
constexpr std::array<EnableBit, kListB> kListB_ = {{
    {0, 7},   {0, 6},   {0, 5},   {0, 4},  // UPC-A, UPC-E, UPC-E1, EAN8
    {0, 3},   {0, 2},   {4, 7},   {4, 6},  // EAN13, Bookland EAN, Code 128, EAN 128
    {4, 5},   {5, 7},   {5, 6},   {8, 7},  // ISBT 128, Code 39, Trioptic 39, Code 93
    {11, 7},  {17, 7},  {14, 7},  {20, 7},  // Code 11, Industrial 25, Interleave 25, Codabar
    {23, 7},  {27, 7},  {28, 7},  {28, 6},  // MSI, Postal Codes, RSS14, RSS14 Limited
    {28, 5},  {29, 7},  {29, 6},  {29, 5},  // RSS14 Expanded, PDF417, MicroPDF417, Code 128 Emulation
    {29, 4},  {29, 3},  {29, 2},  // Data Matrix, Maxicode, QR Code
}};

// Boxes of list B that the long-range reader lacks (1-based box numbers).
bool longRangeLacks(int box) { return box == 13 || box == 18 || box >= 22; }

// "more..." dialogs by button (1-based n of button 500 + n); "" where the button is hidden.
const char* oneDDialog(int n) {
    switch (n) {
    case 1: return "CODE39DLG";
    case 2: return "ITALYPHARMADLG";
    case 3: return "FRENCHPHARMADLG";
    case 4: return "INDUSTRIAL25DLG";
    case 5: return "INTERLEAVE25DLG";
    case 6: return "MATRIX25DLG";
    case 7: return "CODABARDLG";
    case 8: return "MSIDLG";
    case 9: return "PLESSEYDLG";
    case 10: return "UPCEDLG";
    case 13: return "EAN8DLG";
    case 16: return "EAN13DLG";
    case 19: return "TELEPENDLG";
    case 20: return "RSS14DLG";
    case 21: return "RSS14LIMITEDDLG";
    case 22: return "RSS14EXPANDEDDLG";
    case 25: return "EAN128DLG";
    default: return "";
    }
}
// Numbers follow the second list, so a button can open different dialogs by mode: 19 is TELEPENDLG
// in 1D and RSS14_2D_DLG here. An empty name also makes fill() hide the button.
const char* twoDDialog(int n) {
    switch (n) {
    case 1: return "UPCA_2D_DLG";
    case 2: return "UPCE_2D_DLG";
    case 3: return "UPCE1_2D_DLG";
    case 4: return "EAN8_2D_DLG";
    case 10: return "CODE39_2D_DLG";
    case 12: return "CODE93_2D_DLG";
    case 13: return "CODE11_2D_DLG";
    case 14: return "INDUSTRIAL25_2D_DLG";
    case 15: return "INTERLEAVE25_2D_DLG";
    case 16: return "CODABAR_2D_DLG";
    case 17: return "MSI_2D_DLG";
    case 18: return "POSTAL_2D_DLG";
    case 19: return "RSS14_2D_DLG";
    default: return "";
    }
}

// Both ends are inclusive, with bit 0 lowest: for v = 0xA4, hi 7 and lo 4 the mask is 15 and the
// result 10.
int getBits(std::uint8_t v, int hi, int lo) { return (v >> lo) & ((1 << (hi - lo + 1)) - 1); }
// The value is masked after the shift, so bits too many for the field are dropped and never spill
// into neighbouring fields. Writing 3 to bits 7..4 of 0x0F gives 0x3F.
void setBits(std::uint8_t& v, int hi, int lo, int value) {
    const int mask = ((1 << (hi - lo + 1)) - 1) << lo;
    v = std::uint8_t((v & ~mask) | ((value << lo) & mask));
}

// A list of `count` texts of the string table from `first`.
void fillTexts(forms::ComboBox& combo, int first, int count) {
    combo.setStyle(forms::ComboBox::DropDownList);
    // fill() calls this again on the same combos, so old entries must go first or the lists would
    // grow. Callers set the list index after filling.
    combo.Clear();
    for (int i = 0; i < count; ++i) combo.AddItem(Text(first + i));
}

// The ranges 1..255 and 0..255 match the clamps in apply(); change them together.
const NumberRule kTimeOutRule{1, 255, 1, 1, true};
const NumberRule kAimRule{0, 255, 0, 0, true};

} // namespace

const std::array<EnableBit, kListA>& ListA() { return kListA_; }
const std::array<EnableBit, kListB>& ListB() { return kListB_; }

// The mask leaves out bit 1, which holds the RFID choice: 0x06 masks to 4 and gives index 2.
// Patterns other than 1 and 4 count as 1D.
int ReaderIndex(std::uint8_t bits) {
    switch (bits & 0x0D) {
    case 1: return 1;
    case 4: return 2;
    default: return 0;
    }
}

// Replaces just the masked bits, so the RFID bit survives: 0x03 with index 2 becomes 0x02 | 4 =
// 0x06. An index other than 1 or 2 stores kind 0.
std::uint8_t WithReaderIndex(std::uint8_t bits, int index) {
    const int kind = index == 1 ? 1 : index == 2 ? 4 : 0;
    return std::uint8_t((bits & ~0x0D) | kind);
}

BarcodePage::BarcodePage() {
    frame907.setCaption(Text(T::ReaderType));
    label908.setCaption(Text(T::BarcodeReader));
    fillTexts(combo403, T::ReaderKinds, 3);
    check328.setCaption(Text(T::RfidReader));
    button528.setCaption(Text(T::RfidButton));
    frame700.setCaption(Text(T::ReaderSettings));
    label909.setCaption(Text(T::AimDuration));
    label910.setCaption(Text(T::Sec));
    button529.setCaption(Text(T::AdvancedButton));
    button530.setCaption(Text(T::ResetToDefault));
    frame906.setCaption(Text(T::BarcodeParameters));
    // One box and button for each place in the longer list, 14 to a column: i = 14 starts the
    // second column at x = 2880, y = 270. The controls are made once and reused by all three
    // modes.
    for (int i = 0; i < kListB; ++i) {
        const int x = 120 + (i / 14) * 2760, y = 270 + (i % 14) * 370;
        auto& box = add<forms::CheckBox>("check" + std::to_string(301 + i), {x, y, 1860, 255}, &frame906);
        auto& more = add<forms::CommandButton>("button" + std::to_string(501 + i), {x + 1920, y - 30, 720, 315}, &frame906);
        more.setCaption(Text(T::More));
        boxes_[std::size_t(i)] = &box;
        more_[std::size_t(i)] = &more;
        more.Click = [this, i] { openDialog(501 + i); };
        // Place 4 is EAN13 only in the second list; in 1D it is Interleave 25, which has no
        // dependent box.
        box.Click = [this, i] {
            if (!filling() && i == 4 && mode_ != BarcodeMode::OneD) enableBookland();
        };
    }
    // The new kind goes straight into the state because fill() derives the mode from there, and
    // the other list needs other captions and bits. The guard keeps fill()'s own setting of the
    // combo from starting another fill.
    combo403.Click = [this] {
        if (filling() || combo403.ListIndex() < 0) return;
        auto& bits = st().byte(Field::ReaderTypeBits);
        bits = WithReaderIndex(bits, combo403.ListIndex());
        fill();
    };
    bindNumber(edit201, kTimeOutRule, [](int) {});
    bindNumber(edit202, kAimRule, [](int) {});
    button528.Click = [this] { openDialog(528); };
    button529.Click = [this] { openDialog(529); };
    button530.Click = [this] {
        // The barcode defaults, at once and in the record too; the reader kind stays.
        const std::uint8_t reader = st().byte(Field::ReaderTypeBits);
        ResetBarcodeDefaults(st());
        // The saved byte carries the RFID bit as well, so that choice also outlasts the reset.
        st().byte(Field::ReaderTypeBits) = reader;
        fill();
    };
}

void BarcodePage::showFields() { fill(); }

// The two fixed buttons are tested first because their numbers lie past the symbology buttons and
// open the same dialog in any mode.
std::string BarcodePage::dialogOf(int button) const {
    if (button == 528) return "RFID_PARAM_DLG";
    if (button == 529) return "ADVANCEDDLG";
    const int n = button - 500;
    return mode_ == BarcodeMode::OneD ? oneDDialog(n) : twoDDialog(n);
}

void BarcodePage::openDialog(int button) {
    const std::string name = dialogOf(button);
    if (name.empty()) return;
    if (name == "RFID_PARAM_DLG") {
        ShowRfidDialog();
        return;
    }
    if (name == "ADVANCEDDLG") {
        ShowAdvancedDialog();
        return;
    }
    // A negative result means the name is not among that function's dialogs, so the next one is
    // tried. CODE39DLG is found by the first; MSIDLG is not and goes on to the length dialogs.
    if (ShowSymbologyDialog(name) < 0 && ShowLengthDialog1D(name) < 0) ShowLengthDialog2D(name);
}

// Bookland EAN can be changed only while EAN13 is ticked. Only the enabled state changes here; the
// tick stays as it was.
void BarcodePage::enableBookland() { boxes_[5]->setEnabled(boxes_[4]->Value() == 1); }

void BarcodePage::fill() {
    Filling f(*this);
    ConfiguratorState& s = st();
    const int reader = ReaderIndex(s.byte(Field::ReaderTypeBits));
    // The mode is set before the lists are filled, since the dialogs and the box handler depend on
    // it.
    mode_ = reader == 1 ? BarcodeMode::TwoD : reader == 2 ? BarcodeMode::LongRange : BarcodeMode::OneD;
    combo403.setListIndex(reader);
    combo403.setEnabled(s.byte(Field::TerminalModel) == 3);
    button528.setEnabled(s.byte(Field::TerminalModel) == 3);
    check328.setValue((s.byte(Field::ReaderTypeBits) & 2) ? 1 : 0);
    edit202.setText(std::to_string(s.BarcodeExtWork[31]));
    if (mode_ == BarcodeMode::OneD) {
        label902.setCaption(Text(T::ScanMode));
        label903.setCaption(Text(T::ReadRedundancy));
        label904.setCaption(Text(T::TimeOut));
        label905.setCaption(Text(T::Sec));
        fillTexts(combo401, T::ScanModes, 9);
        // The field has four bits but the list nine entries, so a stored 12 shows as entry 8.
        combo401.setListIndex(std::min(getBits(s.SymbologyWorkBits[20], 7, 4), 8));
        fillTexts(combo402, T::Redundancies, 4);
        combo402.setListIndex(getBits(s.SymbologyWorkBits[11], 3, 2));
        edit201.setMaxLength(3);
        edit201.setText(std::to_string(s.SymbologyWorkBits[21]));
        for (forms::Control* c : std::initializer_list<forms::Control*>{&combo401, &combo402, &edit201, &label902, &label903, &label904, &label905})
            c->setEnabled(true);
        for (forms::Control* c : std::initializer_list<forms::Control*>{&label909, &label910, &edit202}) c->setEnabled(false);
        // Runs over all the boxes, not just this list's, to hide the surplus one and to enable
        // again what another mode may have disabled.
        for (int i = 0; i < kListB; ++i) {
            forms::CheckBox& box = *boxes_[std::size_t(i)];
            box.setVisible(i < kListA);
            box.setEnabled(true);
            if (i < kListA) {
                const EnableBit& e = kListA_[std::size_t(i)];
                box.setCaption(Text(T::ListA + i));
                // EAN128 is a two-bit state: 0 and 1 show as ticked, 2 and 3 as clear. apply()
                // writes back only 1 or 2.
                const bool on = e.bit < 0 ? getBits(s.SymbologyWorkBits[22], 7, 6) <= 1 : ((s.SymbologyWorkBits[std::size_t(e.byte)] >> e.bit) & 1);
                box.setValue(on ? 1 : 0);
            }
            const bool shown = *oneDDialog(i + 1) != '\0';
            more_[std::size_t(i)]->setVisible(shown);
            more_[std::size_t(i)]->setEnabled(true);
        }
        return;
    }
    const bool longRange = mode_ == BarcodeMode::LongRange;
    label902.setCaption(Text(T::LedIllumination));
    label903.setCaption(Text(T::AimerPattern));
    label904.setCaption(Text(T::TimeOut));
    label905.setCaption(Text(T::Sec));
    fillTexts(combo401, T::Leds, 4);
    // Keeping the low two of the three bits holds the index within the four entries; a stored 6
    // shows as entry 2.
    combo401.setListIndex(getBits(s.BarcodeExtWork[30], 7, 5) & 3);
    fillTexts(combo402, T::Aimer, 2);
    combo402.setListIndex(getBits(s.BarcodeExtWork[30], 4, 4));
    edit201.setMaxLength(1);
    edit201.setText(std::to_string(getBits(s.BarcodeExtWork[30], 3, 0)));
    for (forms::Control* c : std::initializer_list<forms::Control*>{&combo401, &combo402, &edit201, &label902, &label903, &label904, &label905})
        c->setEnabled(false);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&label909, &label910, &edit202}) c->setEnabled(longRange);
    for (int i = 0; i < kListB; ++i) {
        forms::CheckBox& box = *boxes_[std::size_t(i)];
        const EnableBit& e = kListB_[std::size_t(i)];
        box.setVisible(true);
        box.setCaption(Text(T::ListB + i));
        box.setValue(((s.BarcodeExtWork[std::size_t(e.byte)] >> e.bit) & 1) ? 1 : 0);
        box.setEnabled(!(longRange && longRangeLacks(i + 1)));
        const bool shown = *twoDDialog(i + 1) != '\0';
        more_[std::size_t(i)]->setVisible(shown);
        // Of the boxes the long-range reader lacks, only 13 and 18 have a dialog, so only their
        // buttons need disabling.
        more_[std::size_t(i)]->setEnabled(!(longRange && (i + 1 == 13 || i + 1 == 18)));
    }
    // Must follow the loop, which has just enabled the Bookland box without regard to EAN13.
    if (boxes_[4]->Value() != 1) boxes_[5]->setEnabled(false);
}

// Works on the mode set by the last fill(), which the reader combo's handler keeps in step with
// the selection. Number edits are settled first, as the code below reads their text.
void BarcodePage::apply() {
    settleNumbers();
    ConfiguratorState& s = st();
    auto& reader = s.byte(Field::ReaderTypeBits);
    reader = WithReaderIndex(reader, std::max(0, combo403.ListIndex()));
    reader = std::uint8_t(check328.Value() == 1 ? (reader | 2) : (reader & ~2));
    const auto number = [](forms::TextBox& e) { return std::atoi(e.Text().c_str()); };
    if (mode_ == BarcodeMode::OneD) {
        setBits(s.SymbologyWorkBits[20], 7, 4, std::max(0, combo401.ListIndex()));
        setBits(s.SymbologyWorkBits[11], 3, 2, std::max(0, combo402.ListIndex()));
        // atoi gives 0 for empty text, which the clamp turns into 1.
        s.SymbologyWorkBits[21] = std::uint8_t(std::clamp(number(edit201), 1, 255));
        for (int i = 0; i < kListA; ++i) {
            const EnableBit& e = kListA_[std::size_t(i)];
            const bool on = boxes_[std::size_t(i)]->Value() == 1;
            if (e.bit < 0) setBits(s.SymbologyWorkBits[22], 7, 6, on ? 1 : 2);
            else setBits(s.SymbologyWorkBits[std::size_t(e.byte)], e.bit, e.bit, on ? 1 : 0);
        }
    } else {
        const bool longRange = mode_ == BarcodeMode::LongRange;
        // Long range leaves the illumination and aimer fields untouched and stores the aim
        // duration; 2D does the reverse.
        if (!longRange) {
            setBits(s.BarcodeExtWork[30], 7, 5, std::max(0, combo401.ListIndex()));
            setBits(s.BarcodeExtWork[30], 4, 4, std::max(0, combo402.ListIndex()));
        } else {
            s.BarcodeExtWork[31] = std::uint8_t(std::clamp(number(edit202), 0, 255));
        }
        // The field has four bits; without the clamp a 16 would be masked to 0.
        setBits(s.BarcodeExtWork[30], 3, 0, std::clamp(number(edit201), 0, 15));
        for (int i = 0; i < kListB; ++i) {
            const EnableBit& e = kListB_[std::size_t(i)];
            // In long-range mode the bits of symbologies the reader lacks are cleared even if
            // their disabled boxes still show a tick.
            const bool on = !(longRange && longRangeLacks(i + 1)) && boxes_[std::size_t(i)]->Value() == 1;
            setBits(s.BarcodeExtWork[std::size_t(e.byte)], e.bit, e.bit, on ? 1 : 0);
        }
    }
    // Has to come after all the writes above, or the record would receive the old working copies.
    CopyWorkingCopiesIn(s);
    EmuPage::apply();
}

namespace {
// Being at namespace scope, this object is constructed during static initialisation; the factory
// it is given makes a new page per call.
const detail::SheetPageRegistrar registerBarcode(SheetPageId::Barcode, [] { return std::make_unique<BarcodePage>(); });
} // namespace

} // namespace emucfg::ui
