/*
 * Lets the user edit the keyboard wedge block of the current project in a modal dialog. Loading
 * copies the stored bytes into the controls and unpacks the option byte into the shared
 * WedgeOptions; until OK, the user's changes live in the controls alone. OK writes back what
 * differs, marks the project modified if anything did, packs WedgeOptions into the byte again and
 * unloads, while Cancel just unloads. Each number box and its arrows update each other through
 * their Change handlers. OK depends on the load having run, because it edits the WedgeOptions that
 * the load left.
 */
#include "designer/pages/system/dlgwedgeset.h"

#include <string>
#include <utility>
#include <vector>

#include "designer/pages/kit.h"
#include "designer/project/state.h"
#include "designer/project/wedge.h"
#include "platform/forms/desktop.h"
#include "platform/forms/vb.h"

namespace designer {

namespace {

// The position in this table is the stored KeyboardType and also the number in the language key
// "ComboBox type Item<i>". Moving an entry would therefore change what existing projects show;
// "PCAT (French)", for instance, is stored as 1.
const char* const kKeyboardDefaults[dlgWedgeSet::kKeyboardTypes] = {
    "PCAT (USA)",      "PCAT (French)",     "PCAT (German)",       "PCAT (Italian)",
    "PCAT (Swedish)",  "PCAT (Norwegian)",  "PCAT (UK)",           "PCAT (Belgium)",
    "PCAT (Spanish)",  "PCAT (Portuguese)", "PS55 A01-1",          "PS55 A01-2",
    "PS55 A01-3",      "PS55 001-1",        "PS55 001-81",         "PS55 001-2",
    "PS55 001-82",     "PS55 001-3",        "PS55 001-8A",         "PS55 002-1, 003-1",
    "PS55 002-81, 003-81", "PS55 002-2, 003-2", "PS55 002-82, 003-82", "PS55 002-3, 003-3",
    "PS55 002-8A, 003-8A", "IBM 3477 TYPE 4", "PS2-30",            "Memorex Telex 122 Keys",
    "PCXT",            "IBM 5550",          "Macintosh (ADB)",     "PCAT (Swiss)"};

std::string Settings(const std::string& key, const char* def) { return LangText("Settings", key, def); }

// Stores `value` into `held` and marks the project modified, only when it differs.
void StoreIfChanged(std::uint8_t& held, int value) {
    // The comparison is made on the full int, before the cast to a byte. Callers pass list
    // indexes, flags and arrow values, which all lie within 0 to 255, so the cast loses nothing.
    if (held == value) return;
    held = static_cast<std::uint8_t>(value);
    State().PjtModified = 1;
}

// The index of the first selected option, or -1 when none is.
int Selected(const forms::ControlArray<forms::OptionButton>& options) {
    for (int i = 0; i < options.Count(); ++i)
        if (options(i).Value()) return i;
    return -1;
}

} // namespace

dlgWedgeSet::dlgWedgeSet() {
    setName("dlgWedgeSet");
    setGeometry({0, 0, 6135, 5880});
    cmbType.setStyle(forms::ComboBox::DropDownList);
    // The arrow range is that of the stored byte and matches the bounds in NumberChange.
    for (forms::UpDown* arrows : {&vsCharDly, &vsTransTime}) {
        arrows->setMin(0);
        arrows->setMax(255);
        arrows->setIncrement(1);
    }

    Load = [this] { Form_Load(); };
    Activate = [this] { Form_Activate(); };
    // The handlers capture the two control pointers by value, since the pair itself ends with the
    // loop pass. Typing runs KeyPress and then Change, which sets the arrows; a change of the
    // arrows writes its number back as text, which runs Change again with the same number.
    for (auto [box, arrows] : {std::pair{&txtCharDly, &vsCharDly}, std::pair{&txtTransTime, &vsTransTime}}) {
        box->KeyPress = [](int& k) { DigitsOnlyKeyPress(k); };
        box->Change = [this, box, arrows] { NumberChange(*box, *arrows); };
        box->GotFocus = [box] {
            box->setSelStart(0);
            box->setSelLength(int(box->Text().size()));
        };
        arrows->Change = [box, arrows] { box->setText(std::to_string(arrows->Value())); };
    }
    btnOK.Click = [this] { btnOK_Click(); };
    btnCancel.Click = [this] { forms::Unload(*this); };
}

void dlgWedgeSet::Form_Load() {
    DesignerState& s = State();
    const SXWedgeBlock& w = s.SX.Wedge;

    setCaption("Keyboard wedge settings");
    lblType.setCaption(Settings("Label type", "Keyboard / Terminal type :"));
    lblCharDly.setCaption(Settings("Label Inter-character delay", "Inter-character delay :"));
    lblCharDlyms.setCaption(Settings("Label Inter-character time", "( 0 ~ 255 ms)"));
    lblTransTime.setCaption(Settings("Label Transmission timeout", "Transmission timeout :"));
    lblTransTimesec.setCaption(Settings("Label Transmission time", "( 0 ~ 255 sec)"));
    chkNumTrans.setCaption(Settings("Label Use numeric keypad", "Use numeric keypad to transmit digits."));
    chkAddChar.setCaption(
        Settings("Label Add Return Line-Feed characters", "Add Return / Line-Feed characters to each record."));
    freLayout.setCaption(Settings("Frame Digits layout", "Digits layout"));
    const char* const layouts[3] = {"Normal", "Lower position", "Upper position"};
    const char* const checks[3] = {"Auto-detection", "Always locked", "Ignore case"};
    const char* const locks[3] = {"Normal", "Capital-lock keyboard", "Shift-lock keyboard"};
    for (int i = 0; i < 3; ++i) {
        // These language keys count from 1 while the option indexes count from 0: optLayout(1)
        // reads "Digits layout Option2". The keys of the keyboard list below count from 0.
        const std::string n = std::to_string(i + 1);
        optLayout(i).setCaption(Settings("Digits layout Option" + n, layouts[i]));
        optCapitalChk(i).setCaption(Settings("Capital check Option" + n, checks[i]));
        optLockType(i).setCaption(Settings("lock type Option" + n, locks[i]));
    }
    freCapitalChk.setCaption(Settings("Frame Capital check", "Capital check"));
    freLockType.setCaption(Settings("Frame Shift Capital lock type", "Shift / Capital lock type"));
    btnOK.setCaption(Settings("Button OK", "OK"));
    btnCancel.setCaption(Settings("Botton Cancel", "Cancel"));

    std::vector<std::string> types;
    for (int i = 0; i < kKeyboardTypes; ++i) types.push_back(Settings("ComboBox type Item" + std::to_string(i), kKeyboardDefaults[i]));
    // The list has to be filled before ShowEntry can select the stored type in it.
    SetEntries(cmbType, types);

    s.WedgeOptions = UnpackWedgeOptions(w.WedgeOptionByte);
    const WedgeOptionsBlock& o = s.WedgeOptions;
    // A keyboard type beyond the list, or a layout or lock type of 3, shows no selection.
    ShowEntry(cmbType, w.KeyboardType);
    txtCharDly.setText(std::to_string(w.InterCharDelay));
    vsCharDly.setValue(w.InterCharDelay);
    txtTransTime.setText(std::to_string(w.TransmitTimeout));
    vsTransTime.setValue(w.TransmitTimeout);
    // An add CR/LF byte above 1 shows ticked.
    chkAddChar.setValue(w.AddCRLF != 0 ? 1 : 0);
    chkNumTrans.setValue(o[WoNumericKeypad] == 1 ? 1 : 0);
    if (o[WoDigitsLayout] < 3) optLayout(o[WoDigitsLayout]).setValue(true);
    if (o[WoLockType] < 3) optLockType(o[WoLockType]).setValue(true);
    // Always locked before Ignore case before Auto-detection; bit 7 is not read.
    optCapitalChk(o[WoAlwaysLocked] ? 1 : o[WoIgnoreCase] ? 2 : 0).setValue(true);
    forms::centerOnScreen(*this);
}

void dlgWedgeSet::Form_Activate() { cmbType.SetFocus(); }

// Brings the arrows to the number in the box. Text without a number reads as 0, and fractions are
// rounded to a whole number with halves going to the even one: "1.5" gives 2, and "2.5" gives 2 as
// well.
void dlgWedgeSet::NumberChange(forms::TextBox& box, forms::UpDown& arrows) {
    const double n = forms::Val(box.Text());
    if (n < 0 || n > 255) {
        box.setText(n < 0 ? "0" : "255"); // runs this again with the bound
        box.setSelStart(0);
        box.setSelLength(int(box.Text().size()));
        // The nested call has already set the arrows to the bound. Going on would hand them the
        // old n, such as 300.
        return;
    }
    arrows.setValue(forms::CInt(n));
}

void dlgWedgeSet::btnOK_Click() {
    DesignerState& s = State();
    SXWedgeBlock& w = s.SX.Wedge;
    WedgeOptionsBlock& o = s.WedgeOptions;

    // A list, option group or box without a choice keeps what is stored.
    if (cmbType.ListIndex() >= 0) StoreIfChanged(w.KeyboardType, cmbType.ListIndex());
    // The arrow controls hold the numbers: a box with no number in it never stores garbage.
    StoreIfChanged(w.InterCharDelay, vsCharDly.Value());
    StoreIfChanged(w.TransmitTimeout, vsTransTime.Value());
    // A flag above 1 counts as unchanged while its box stays ticked.
    if ((w.AddCRLF != 0 ? 1 : 0) != chkAddChar.Value()) StoreIfChanged(w.AddCRLF, chkAddChar.Value());
    StoreIfChanged(o[WoNumericKeypad], chkNumTrans.Value() == 1 ? 1 : 0);
    // Selected gives -1 for a stored layout of 3, which has no option button, so the 3 survives OK
    // unless the user picks a layout.
    if (const int layout = Selected(optLayout); layout >= 0) StoreIfChanged(o[WoDigitsLayout], layout);
    const int check = Selected(optCapitalChk);
    // Exactly one of the three flags remains set. A stored 0x60 shows Always locked, so OK clears
    // the Ignore case flag and the byte becomes 0x40; a byte with none of the three bits shows
    // Auto-detection and gains bit 7, which marks the project modified even if the user touched
    // nothing.
    if (check >= 0) {
        StoreIfChanged(o[WoAutoDetection], check == 0 ? 1 : 0);
        StoreIfChanged(o[WoAlwaysLocked], check == 1 ? 1 : 0);
        StoreIfChanged(o[WoIgnoreCase], check == 2 ? 1 : 0);
    }
    if (const int lock = Selected(optLockType); lock >= 0) StoreIfChanged(o[WoLockType], lock);
    // Packing comes after all flags are stored, as the byte is what the next load unpacks. It
    // needs no comparison of its own: the flags were compared one by one above.
    w.WedgeOptionByte = PackWedgeOptions(o);
    forms::Unload(*this);
}

} // namespace designer
