/*
 * Moves code lists, text and numbers between text boxes and record bytes. A code list is loaded
 * into Codes, replaced by a confirmed picker run and written to the record only by Store, so a
 * host that never calls Store leaves the record as it was. The free functions turn box text into
 * ANSI bytes, a single code or a 16-bit number.
 */
#include "designer/pages/forms/field_kit.h"

#include "designer/pages/forms/code_picker.h"
#include "designer/project/keynames.h"
#include "designer/project/state.h"
#include "platform/core/codepage.h"
#include "platform/forms/vb.h"

namespace designer {

namespace cp = platform::codepage;

// `activeName` is captured by reference and must outlive the box's handlers.
CodeListField::CodeListField(forms::TextBox& box, std::string& activeName) : box_(box) {
    box_.setLocked(true);
    box_.GotFocus = [this, &activeName] {
        box_.setSelStart(0);
        activeName = box_.Name();
    };
    box_.Click = [this] { RunPicker(); };
    box_.KeyPress = [this](int& keyAscii) {
        keyAscii = 0;
        RunPicker();
    };
}

void CodeListField::Load(const std::uint8_t (&stored)[10], bool blankEmptyPlaces) {
    Codes.fill(0);
    std::string text;
    int i = 0;
    for (; i < 10 && stored[i] != 0; ++i) {
        Codes[i] = stored[i];
        text += " " + CodeName(stored[i]);
    }
    // `i` is the number of codes found: three codes leave seven blanks.
    if (blankEmptyPlaces) text.append(static_cast<std::size_t>(10 - i), ' ');
    box_.setText(text);
    Picked = false;
}

void CodeListField::RunPicker() {
    auto& dlg = forms::instance<dlgASCIITEXT>();
    // Set before each run, since OK leaves the last count in it.
    dlg.MaxRetCharNum = 10;
    dlg.Show(forms::Modal);
    if (!dlg.Ret) return;
    Picked = true;
    std::string text;
    for (int k = 0; k < 10; ++k) {
        // Unused places have empty names and add just a blank, the same text Load gives with
        // `blankEmptyPlaces`.
        text += " " + State().PickedCodeNames[k];
        Codes[k] = State().PickedCodes[k];
    }
    box_.setText(text);
}

void CodeListField::Store(std::uint8_t& w, std::uint8_t (&stored)[10], int checked) const {
    // Compared as 0 or 1, so a stored 5 equals a ticked box and stays 5.
    const bool differs = checked != (w != 0 ? 1 : 0);
    // Ticking the box again without a pick keeps the stored codes.
    if (!Picked && !differs) return;
    if (differs) StoreByte(w, checked);
    if (checked == 0) {
        for (auto& c : stored) StoreByte(c, 0);
    } else if (Picked) {
        for (int k = 0; k < 10; ++k) StoreByte(stored[k], Codes[k]);
    }
}

int BoxValue(const forms::TextBox& box) {
    const double v = forms::Val(box.Text());
    // Limited before CInt, which takes only 16-bit values: "40000" gives 32767.
    if (v < -32768 || v > 32767) return v < 0 ? -32768 : 32767;
    return forms::CInt(v);
}

std::string AnsiWithin(std::string_view utf8, int limit) { return FrontBytes(cp::fromUtf8(utf8), limit); }

int SingleByteCode(std::string_view utf8) {
    if (utf8.empty()) return -1;
    // The first character alone.
    std::size_t n = 1;
    // The first UTF-8 byte tells the character's length: 0xC3 starts one of two bytes.
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (lead >= 0xF0) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    const std::string ansi = cp::fromUtf8(utf8.substr(0, n), '\0');
    if (ansi.size() != 1 || ansi[0] == '\0') return -1;
    if (cp::isLeadByte(static_cast<unsigned char>(ansi[0]))) return -1;
    return static_cast<unsigned char>(ansi[0]);
}

std::string CodeAsText(std::uint8_t code) {
    // Code 0 does not survive a round trip: it shows as empty text, which SingleByteCode reads as
    // -1.
    if (code == 0 || cp::isLeadByte(code)) return {};
    return cp::toUtf8(std::string(1, static_cast<char>(code)));
}

} // namespace designer
