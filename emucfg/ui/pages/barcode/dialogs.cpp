/*
 * Builds small settings dialogs from a table instead of writing a class for each. A table entry
 * names the controls and the bits of a working copy behind each one; SymbologyDlg creates the
 * controls from it, loads them when the form loads and stores them through the callback given to
 * the OK and Cancel wiring. Adding, loading and storing each switch on the control kind, so a new
 * kind needs a case in all three. The bits are read and written directly in the shared state's
 * working copies, so dialogs that name the same bits share one setting.
 */
#include "emucfg/ui/pages/barcode/dialogs.h"

#include <algorithm>

#include "emucfg/core/barcode_texts.h"
#include "emucfg/core/state.h"

namespace emucfg::ui {
namespace {

using W = WorkCopy;
using K = BitControl::Kind;

namespace T = text;

// One bit is a field whose high and low ends are equal, so checks go through the same bit
// functions as wider fields.
BitControl box(int id, int caption, W copy, int byte, int bit) { return {K::Check, id, {caption}, copy, byte, bit, bit}; }
// The stored value is the list index, so the text at `first` stands for 0 and the order of the
// texts is part of the data format.
BitControl combo(int id, int first, int count, W copy, int byte, int hi, int lo) {
    return {K::Combo, id, TextRun(first, count), copy, byte, hi, lo};
}

// Built on the first call and kept until the program ends, so pointers to its entries stay valid.
// The supplementals combo of the UPC and EAN8 2D dialogs names the same three bits, so a choice
// made in one appears in the others. The Telepen values {1, 0} reverse the usual order: the first
// button stores 1, the second 0.
const std::vector<DialogSpec>& specs() {
    static const std::vector<DialogSpec> s = {
        {"CODE39DLG", T::Code39Params,
         {box(301, T::TransmitStartStop, W::Symbology, 5, 7), box(302, T::VerifyChecksum, W::Symbology, 5, 6),
          box(303, T::TransmitChecksum, W::Symbology, 5, 5), box(304, T::Code39FullAscii, W::Symbology, 5, 4)}},
        {"ITALYPHARMADLG", T::ItalyPharmaParams, {box(301, T::TransmitChecksum, W::Symbology, 5, 3)}},
        {"FRENCHPHARMADLG", T::FrenchPharmaParams, {box(301, T::TransmitChecksum, W::Symbology, 5, 2)}},
        {"CODABARDLG", T::CodabarParams, {{K::Codabar, 601, TextRun(T::CodabarPairs, 5), W::Symbology, 7, 5, 3}}},
        {"PLESSEYDLG", T::PlesseyParams,
         {box(301, T::ConvertToUkPlessey, W::Symbology, 9, 2), box(302, T::TransmitChecksum, W::Symbology, 9, 3)}},
        {"UPCEDLG", T::UpceParams,
         {box(301, T::ConvertToUpca, W::Symbology, 9, 1), box(302, T::TransmitSystemNumber, W::Symbology, 10, 1),
          box(303, T::TransmitChecksum, W::Symbology, 10, 5)}},
        {"EAN8DLG", T::Ean8Params,
         {box(301, T::ConvertToEan13, W::Symbology, 11, 7), box(302, T::TransmitChecksum, W::Symbology, 10, 3)}},
        {"EAN13DLG", T::Ean13Params,
         {box(301, T::IsbnConversion, W::Symbology, 10, 7), box(302, T::IssnConversion, W::Symbology, 10, 6),
          box(303, T::TransmitChecksum, W::Symbology, 10, 2), box(304, T::TransmitUpcaSystemNumber, W::Symbology, 10, 0),
          box(305, T::TransmitUpcaChecksum, W::Symbology, 10, 4), box(306, T::ConvertUpcaToEan13, W::Symbology, 9, 0)}},
        {"TELEPENDLG", T::TelepenParams, {{K::Radios, 601, TextRun(T::TelepenFormats, 2), W::Symbology, 2, 1, 1, {1, 0}}}},
        {"RSS14DLG", T::Rss14Params,
         {box(301, T::TransmitCodeId, W::Symbology, 3, 5), box(302, T::TransmitApplicationId, W::Symbology, 3, 4),
          box(303, T::TransmitCheckDigit, W::Symbology, 3, 3)}},
        {"RSS14LIMITEDDLG", T::Rss14LimitedParams,
         {box(301, T::TransmitCodeId, W::Symbology, 3, 2), box(302, T::TransmitApplicationId, W::Symbology, 3, 1),
          box(303, T::TransmitCheckDigit, W::Symbology, 3, 0)}},
        {"RSS14EXPANDEDDLG", T::Rss14ExpandedParams, {box(301, T::TransmitCodeId, W::Symbology, 4, 7)}},
        // Ean128Options has no control here: the record keeps it as it is.
        {"EAN128DLG", T::Ean128Params, {box(301, T::TransmitCodeId, W::Symbology, 22, 5)}},
        // 2D: the coupon bit is one for the three UPC dialogs, and byte 0 bit 0 is written 0 by each.
        {"UPCA_2D_DLG", T::UpcaParams,
         {combo(401, T::Preambles, 3, W::BarcodeExt, 1, 7, 6), combo(402, T::Supplementals, 3, W::BarcodeExt, 2, 3, 1),
          box(301, T::TransmitChecksum, W::BarcodeExt, 1, 1), box(302, T::ReadUccCoupon, W::BarcodeExt, 0, 1)},
         {{W::BarcodeExt, 0, 0, 0}}},
        {"UPCE_2D_DLG", T::UpceParams,
         {combo(401, T::Preambles, 3, W::BarcodeExt, 1, 5, 4), combo(402, T::Supplementals, 3, W::BarcodeExt, 2, 3, 1),
          box(301, T::TransmitChecksum, W::BarcodeExt, 1, 0), box(302, T::ConvertUpceToUpca, W::BarcodeExt, 2, 6),
          box(303, T::ReadUccCoupon, W::BarcodeExt, 0, 1)},
         {{W::BarcodeExt, 0, 0, 0}}},
        {"UPCE1_2D_DLG", T::Upce1Params,
         {combo(401, T::Preambles, 3, W::BarcodeExt, 1, 3, 2), combo(402, T::Supplementals, 3, W::BarcodeExt, 2, 3, 1),
          box(301, T::TransmitChecksum, W::BarcodeExt, 2, 7), box(302, T::ConvertUpce1ToUpca, W::BarcodeExt, 2, 5),
          box(303, T::ReadUccCoupon, W::BarcodeExt, 0, 1)},
         {{W::BarcodeExt, 0, 0, 0}}},
        {"EAN8_2D_DLG", T::Ean8Params,
         {combo(401, T::Supplementals, 3, W::BarcodeExt, 2, 3, 1), box(301, T::ConvertEan8ToEan13, W::BarcodeExt, 2, 4)}},
        {"POSTAL_2D_DLG", T::PostalParams,
         {box(301, T::PostalCodes + 0, W::BarcodeExt, 26, 7), box(302, T::PostalCodes + 1, W::BarcodeExt, 26, 6),
          box(303, T::PostalCodes + 2, W::BarcodeExt, 26, 5), box(304, T::PostalCodes + 3, W::BarcodeExt, 26, 4),
          box(305, T::PostalCodes + 4, W::BarcodeExt, 26, 3), box(306, T::PostalCodes + 5, W::BarcodeExt, 26, 2),
          box(307, T::PostalCodes + 6, W::BarcodeExt, 26, 1), box(308, T::PostalCodes + 7, W::BarcodeExt, 26, 0)}},
        {"RSS14_2D_DLG", T::Rss14Params, {box(301, T::ConvertRss, W::BarcodeExt, 28, 4)}},
    };
    return s;
}

} // namespace

namespace {
// Returns a reference into the live working copy, so a write through it takes effect at once. An
// index outside the array is moved to the nearest end and cannot reach past it.
std::uint8_t& byteOf(WorkCopy copy, int byte) {
    ConfiguratorState& s = State();
    if (copy == WorkCopy::Symbology) return s.SymbologyWorkBits[std::size_t(std::clamp(byte, 0, int(kSymbologyWorkSize) - 1))];
    return s.BarcodeExtWork[std::size_t(std::clamp(byte, 0, int(kBarcodeExtWorkSize) - 1))];
}
} // namespace

// Bits hi down to lo, inclusive: a byte of 0x28 read with hi 5 and lo 3 gives 5.
int GetWorkBits(WorkCopy copy, int byte, int hi, int lo) { return (byteOf(copy, byte) >> lo) & ((1 << (hi - lo + 1)) - 1); }
// Bits outside hi..lo keep their value, and a value too wide for the field loses its upper bits.
// Callers also pass a bool, which stores 1 or 0.
void SetWorkBits(WorkCopy copy, int byte, int hi, int lo, int value) {
    const int mask = ((1 << (hi - lo + 1)) - 1) << lo;
    auto& b = byteOf(copy, byte);
    b = std::uint8_t((b & ~mask) | ((value << lo) & mask));
}

std::string Text(int id) { return LoadResourceText(id); }

// Relies on the texts having consecutive ids: first 100 and count 3 give 100, 101, 102.
std::vector<int> TextRun(int first, int count) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) ids.push_back(first + i);
    return ids;
}

const std::vector<DialogSpec>& SymbologyDialogs() { return specs(); }

// The name must match exactly, including case. Null is the normal answer for dialogs that are
// handled elsewhere, such as the length dialogs.
const DialogSpec* FindSymbologyDialog(const std::string& name) {
    for (const DialogSpec& d : specs())
        if (name == d.name) return &d;
    return nullptr;
}

// Moves y past what it adds, so calls in sequence stack the controls downwards. The order of the
// returned pointers matters: loading and storing take the control or the button number from the
// position.
std::vector<forms::Control*> AddBitControl(forms::Form& form, const BitControl& c, int& y) {
    std::vector<forms::Control*> made;
    switch (c.kind) {
    case K::Check: {
        auto& b = form.add<forms::CheckBox>("check" + std::to_string(c.id), {240, y, 3600, 255});
        b.setCaption(Text(c.texts[0]));
        made.push_back(&b);
        y += 360;
        break;
    }
    case K::Combo:
    case K::Pair: {
        auto& cb = form.add<forms::ComboBox>("combo" + std::to_string(c.id), {240, y, 3600, 315});
        cb.setStyle(forms::ComboBox::DropDownList);
        for (int item : c.texts) cb.AddItem(Text(item));
        made.push_back(&cb);
        y += 420;
        break;
    }
    case K::Radios:
    case K::Codabar: {
        // The frame grows by 300 for each text: five texts give a height of 1800, while y advances
        // by 1920 and leaves a gap of 120. The buttons are placed relative to the frame, hence
        // their own offsets.
        auto& frame = form.add<forms::Frame>("frame" + std::to_string(c.id), {240, y, 3600, 300 + 300 * int(c.texts.size())});
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            auto& r = form.add<forms::OptionButton>("radio" + std::to_string(c.id + int(i)), {120, 270 + 300 * int(i), 3300, 255}, &frame);
            r.setCaption(Text(c.texts[i]));
            made.push_back(&r);
        }
        y += 420 + 300 * int(c.texts.size());
        break;
    }
    }
    return made;
}

// `made` must be what AddBitControl returned for this same control, because the casts rely on the
// kind and are not checked.
void LoadBitControl(const BitControl& c, const std::vector<forms::Control*>& made) {
    const int v = GetWorkBits(c.copy, c.byte, c.hi, c.lo);
    switch (c.kind) {
    case K::Check: static_cast<forms::CheckBox*>(made[0])->setValue(v ? 1 : 0); break;
    case K::Combo: {
        auto* cb = static_cast<forms::ComboBox*>(made[0]);
        // A value with no entry selects nothing, and storing skips an empty selection. In a
        // two-bit field with three entries a stored 3 therefore survives an OK unless the user
        // picks an entry.
        cb->setListIndex(v < cb->ListCount() ? v : -1);
        break;
    }
    case K::Pair: {
        // The two ends of the field act as separate flags for entries 1 and 2, with 0 for neither.
        // If both are set, the high bit wins, and the next store clears the low one.
        const int index = GetWorkBits(c.copy, c.byte, c.hi, c.hi) ? 1 : GetWorkBits(c.copy, c.byte, c.lo, c.lo) ? 2 : 0;
        static_cast<forms::ComboBox*>(made[0])->setListIndex(index);
        break;
    }
    case K::Radios:
        // Without a value list the button's position is its value. A stored value that matches no
        // button leaves them all as they are.
        for (std::size_t r = 0; r < made.size(); ++r) {
            const int value = c.values.empty() ? int(r) : c.values[r];
            if (value == v) static_cast<forms::OptionButton*>(made[r])->setValue(true);
        }
        break;
    case K::Codabar: {
        // Bit 3 off: "None"; else bits 5..4 choose the pair.
        const int r = (v & 1) ? 1 + (v >> 1) : 0;
        // v has three bits, so r is at most 1 + 3 = 4, within the five buttons. A v of 5 gives 1 +
        // 2 = 3.
        static_cast<forms::OptionButton*>(made[std::size_t(r)])->setValue(true);
        break;
    }
    }
}

// The reverse of LoadBitControl, with the same need for a matching `made`; the value mappings of
// the two must be changed together.
void StoreBitControl(const BitControl& c, const std::vector<forms::Control*>& made) {
    switch (c.kind) {
    case K::Check: SetWorkBits(c.copy, c.byte, c.hi, c.lo, static_cast<forms::CheckBox*>(made[0])->Value() == 1); break;
    case K::Combo: {
        const int index = static_cast<forms::ComboBox*>(made[0])->ListIndex();
        // Nothing selected is -1, which would set every bit of the field if it were written.
        if (index >= 0) SetWorkBits(c.copy, c.byte, c.hi, c.lo, index);
        break;
    }
    case K::Pair: {
        const int index = static_cast<forms::ComboBox*>(made[0])->ListIndex();
        // Both bits are written each time, so choosing one entry also clears the other's flag.
        SetWorkBits(c.copy, c.byte, c.hi, c.hi, index == 1);
        SetWorkBits(c.copy, c.byte, c.lo, c.lo, index == 2);
        break;
    }
    case K::Radios:
        // Only a selected button writes; with none selected the stored bits stay.
        for (std::size_t r = 0; r < made.size(); ++r)
            if (static_cast<forms::OptionButton*>(made[r])->Value())
                SetWorkBits(c.copy, c.byte, c.hi, c.lo, c.values.empty() ? int(r) : c.values[r]);
        break;
    case K::Codabar:
        // Button 3 stores (2 << 1) | 1 = 5, which loads as button 3 again. "None" stores 0 and so
        // clears the pair bits too.
        for (std::size_t r = 0; r < made.size(); ++r)
            if (static_cast<forms::OptionButton*>(made[r])->Value())
                SetWorkBits(c.copy, c.byte, c.hi, c.lo, r == 0 ? 0 : (int(r - 1) << 1) | 1);
        break;
    }
}

SymbologyDlg::SymbologyDlg(const DialogSpec& spec) : spec_(spec) {
    setName(spec.name);
    setCaption(Text(spec.caption));
    int y = 240;
    // controls_ gets one group per table entry in the same order; load() and store() pair the two
    // by index.
    for (const BitControl& c : spec.controls) controls_.push_back(AddBitControl(*this, c, y));
    auto& ok = add<forms::CommandButton>("button1", {1200, y + 60, 1200, 375});
    auto& cancel = add<forms::CommandButton>("button2", {2640, y + 60, 1200, 375});
    ok.setCaption(Text(text::Ok));
    ok.setDefault(true);
    cancel.setCaption(Text(text::Cancel));
    cancel.setCancel(true);
    // The height can be set only now, once y has passed the last control; it leaves room for the
    // button row.
    Move(0, 0, 4200, y + 600);
    WireOkCancel(*this, Ret, ok, cancel, [this] { store(); });
    // The values are read at the form's load event, not during construction, so they reflect the
    // working copies at that moment.
    Load = [this] { load(); };
}

void SymbologyDlg::load() {
    for (std::size_t i = 0; i < spec_.controls.size(); ++i) LoadBitControl(spec_.controls[i], controls_[i]);
}

void SymbologyDlg::store() {
    for (std::size_t i = 0; i < spec_.controls.size(); ++i) StoreBitControl(spec_.controls[i], controls_[i]);
    // Fixed bits come after the controls, so they win if a control covers the same bit. They are
    // written on each store, whatever the user changed.
    for (const auto& f : spec_.fixed) SetWorkBits(f.copy, f.byte, f.bit, f.bit, f.value);
}

// The -1 for an unknown name lets BarcodePage::openDialog go on to the length dialogs.
int ShowSymbologyDialog(const std::string& name) {
    const DialogSpec* spec = FindSymbologyDialog(name);
    if (!spec) return -1;
    return ShowModalDialog<SymbologyDlg>(*spec);
}

} // namespace emucfg::ui
