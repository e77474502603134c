/*
 * Ties the controls of one settings page to the configurator state. The constructor sets captions
 * and installs handlers that write a user's change into the state at once; showFields runs the
 * other way, under a Filling guard that keeps shown values from being stored again. Menu texts
 * take a detour through copy_: copyIn loads it, showSection displays one section, lineChanged
 * edits one text and copyOut writes it back. showFields must therefore run before apply, which
 * pads copy_ and writes it out.
 */
#include "emucfg/ui/pages/system.h"

#include <algorithm>
#include <cctype>

#include "emucfg/core/accessors.h"
#include "platform/core/codepage.h"
#include "platform/forms/cells.h"

namespace emucfg::ui {
namespace {

// Section 0 has 2 lines of 15, section 10 has 7 lines of 20. The order must match the group
// numbers given to MenuTextGroupAt, because one index is used for both.
constexpr MenuSection kSections[kMenuTextGroups] = {{2, 15}, {8, 20}, {8, 20}, {8, 20}, {4, 20}, {4, 15},
                                                    {4, 15}, {4, 15}, {4, 15}, {4, 15}, {7, 20}, {6, 20}};

// In a caption a single ampersand marks the access key, so "A & B" becomes "A && B" to show one.
std::string escapeAmpersands(const std::string& t) {
    std::string out;
    for (char ch : t) {
        out += ch;
        if (ch == '&') out += '&';
    }
    return out;
}

// The cast matters: std::isdigit is undefined for a negative char, which a byte above 127 can be.
// "12a4" gives "124".
std::string digitsOnly(const std::string& t) {
    std::string out;
    for (char ch : t)
        if (std::isdigit(static_cast<unsigned char>(ch))) out += ch;
    return out;
}

} // namespace

// A length of 16 fills a short text to 15 characters; a longer text comes back uncut. The cast to
// int makes the comparison signed, so a length of 0 pads nothing.
std::string PadText(int length, std::string text, char fill) {
    if (int(text.size()) < length - 1) text.resize(std::size_t(length - 1), fill);
    return text;
}

// An index out of range is pulled to the nearest end: -1 reads section 0 and 99 reads section 11.
const MenuSection& MenuSectionAt(int section) { return kSections[std::clamp(section, 0, kMenuTextGroups - 1)]; }

SystemPage::SystemPage() {
    const bool vt = st().edition.kind == EditionKind::VT;
    framePower.setCaption("Power On");
    radio601.setCaption("Resume Program");
    radio602.setCaption("Restart Program");
    label201.setCaption("Auto Power Off :");
    label201b.setCaption("seconds");
    label202.setCaption("Password (1 ~ 9 digits) :");
    edit202.setPasswordChar("*");
    edit202.setMaxLength(9);
    frameSecurity.setCaption("Security");
    check301.setCaption("TCP / IP Settings");
    check302.setCaption("Emulation Settings");
    check303.setCaption("Set Date && Time");
    check304.setCaption("Keep Alive");
    check305.setCaption("Utility Menu");
    check300.setCaption("Key Click");
    frameBacklight.setCaption("Backlight");
    radio603.setCaption("Turn Off");
    radio604.setCaption("Turn On upon power up");
    label203.setCaption("Turn off if idle for ");
    label203b.setCaption("(1 ~ 9) * 10 sec");
    label402.setCaption("Download via :");
    fillCombo(combo402, {"Cradle-IR", "RS-232", "IrDA", "RF"});
    label403.setCaption("Baud Rate :");
    fillCombo(combo403, {"115200 bps", "57600 bps", "38400 bps", "9600 bps"});
    label401.setCaption("Change Prompts and Messages :");
    combo401.setStyle(forms::ComboBox::DropDownList);
    for (int i = 0; i < 8; ++i) {
        // Rows are 420 apart, so the last one sits at 3540, above the button at 4590.
        const int y = 600 + i * 420;
        labels_[std::size_t(i)] = &add<forms::Label>("label" + std::to_string(111 + i), {4200, y + 60, 2760, 255});
        auto& edit = add<forms::TextBox>("edit" + std::to_string(211 + i), {7020, y, 3000, 315});
        edits_[std::size_t(i)] = &edit;
        // i is captured by value because the handler runs after the loop variable is gone.
        edit.Change = [this, i] { lineChanged(i); };
    }
    button500.setCaption("Reset");

    radio601.Click = [this] { if (!filling()) st().byte(Field::PowerOnMode) = 0; };
    radio602.Click = [this] { if (!filling()) st().byte(Field::PowerOnMode) = 1; };
    radio603.Click = [this] { if (!filling()) st().byte(Field::BacklightMode) = 0; };
    radio604.Click = [this] { if (!filling()) st().byte(Field::BacklightMode) = 1; };
    // The VT edition takes 0 to 60255 (empty or not a number: 0); the TN5250 one 1 to 65025.
    bindNumber(edit201, vt ? NumberRule{0, 60255, 0, 0, true} : NumberRule{1, 65025, 1, 1, true},
               [](int v) { SetAutoPowerOffSeconds(State(), v); });
    // Digits only, typed or pasted: the terminal asks for the password on its keypad.
    edit202.setNumbersOnly(true);
    // When filtering changes the text, setText raises Change again with the digits only, and that
    // inner call does the storing, so the outer one returns. "12-34" becomes "1234" with the caret
    // after the 4.
    edit202.Change = [this] {
        if (filling()) return;
        const std::string kept = CutChars(digitsOnly(edit202.Text()), 9);
        if (kept != edit202.Text()) {
            edit202.setText(kept);
            edit202.setSelStart(int(kept.size()));
            return;
        }
        st().setText(Field::MenuPassword, kept);
    };
    bindCheck(check300, Field::KeyClick);
    bindCheck(check301, Field::ProtectTcpIp);
    bindCheck(check302, Field::ProtectEmulation);
    bindCheck(check303, Field::ProtectDateTime);
    bindCheck(check304, Field::ProtectKeepAlive);
    bindCheck(check305, Field::ProtectUtilityMenu);
    bindNumber(edit203, {1, 9, 1, 1, true}, [](int v) { State().byte(Field::BacklightIdle) = std::uint8_t(v); });
    bindCombo(combo402, Field::DownloadPortCode);
    bindCombo(combo403, Field::DownloadBaudCode);
    combo401.Click = [this] {
        if (combo401.ListIndex() >= 0) showSection(combo401.ListIndex());
    };
    // Both resets work on the state, not on copy_, so showFields must follow and reload it.
    // Without that, the next edited line would send the old texts back over the defaults.
    button500.Click = [this] {
        ResetSystemDefaults(st());
        ResetMenuTextDefaults(st());
        showFields();
    };
}

void SystemPage::copyIn() {
    const auto block = st().field(Field::MenuTextBlock);
    const std::size_t base = st().edition.field(Field::MenuTextBlock).offset;
    for (int g = 0; g < kMenuTextGroups; ++g) {
        const MenuTextGroup& group = MenuTextGroupAt(g);
        // Cleared first, so slots past group.slots read as empty texts.
        for (auto& t : copy_[std::size_t(g)]) t.fill(0);
        for (int k = 0; k < group.slots; ++k) {
            // Group offsets count from the same origin as the block's own offset. With a base of
            // 1000, a group at 1082 and slot 1, the position in the block is 82 + 41 = 123.
            const std::size_t at = std::size_t(group.offset) - base + std::size_t(k) * kMenuTextBytes;
            std::copy_n(block.begin() + std::ptrdiff_t(at), kMenuTextBytes, copy_[std::size_t(g)][std::size_t(k)].begin());
        }
    }
}

// Writes back every section, not just the one on display, but skips the entries of copy_ past
// group.slots.
void SystemPage::copyOut() {
    auto block = st().field(Field::MenuTextBlock);
    const std::size_t base = st().edition.field(Field::MenuTextBlock).offset;
    for (int g = 0; g < kMenuTextGroups; ++g) {
        const MenuTextGroup& group = MenuTextGroupAt(g);
        for (int k = 0; k < group.slots; ++k) {
            const std::size_t at = std::size_t(group.offset) - base + std::size_t(k) * kMenuTextBytes;
            std::copy_n(copy_[std::size_t(g)][std::size_t(k)].begin(), kMenuTextBytes, block.begin() + std::ptrdiff_t(at));
        }
    }
}

void SystemPage::showFields() {
    // The guard lives until the function returns, so it covers the setters below.
    Filling f(*this);
    const ConfiguratorState& s = st();
    const int model = s.byte(Field::TerminalModel);
    combo401.Clear();
    for (int g = 0; g < kMenuTextGroups; ++g) {
        const MenuTextGroup& group = MenuTextGroupAt(g);
        // Model 0 (a document saved without one) shows the first model's names.
        combo401.AddItem(PadText(31, std::string(model >= 2 ? group.largeName : group.smallName), ' '));
    }
    (PowerOnMode(s) ? radio602 : radio601).setValue(true);
    edit201.setText(std::to_string(AutoPowerOffSeconds(s)));
    edit202.setText(digitsOnly(s.text(Field::MenuPassword)).substr(0, 9));
    showCheck(check300, Field::KeyClick);
    showCheck(check301, Field::ProtectTcpIp);
    showCheck(check302, Field::ProtectEmulation);
    showCheck(check303, Field::ProtectDateTime);
    showCheck(check304, Field::ProtectKeepAlive);
    showCheck(check305, Field::ProtectUtilityMenu);
    (s.byte(Field::BacklightMode) ? radio604 : radio603).setValue(true);
    edit203.setText(std::to_string(s.byte(Field::BacklightIdle)));
    showCombo(combo402, Field::DownloadPortCode, DownloadPortCode(s));
    showCombo(combo403, Field::DownloadBaudCode, DownloadBaudCode(s));
    // copy_ has to be loaded before the list index is set: combo401.Click makes no filling test
    // and calls showSection, which reads copy_. The direct call draws section 0 whether or not
    // setting the index raises Click.
    copyIn();
    combo401.setListIndex(0);
    showSection(0);
}

// Also reached from combo401.Click, outside showFields, hence its own guard. For section 0, rows 0
// and 1 can be edited and rows 2 to 7 are off.
void SystemPage::showSection(int sec) {
    Filling f(*this);
    section_ = std::clamp(sec, 0, kMenuTextGroups - 1);
    const MenuSection& m = MenuSectionAt(section_);
    const int model = st().byte(Field::TerminalModel);
    // Model 0 is measured as model 1.
    const int width = MenuTextWidth(MenuTextGroupAt(section_), std::max(model, 1));
    for (int i = 0; i < 8; ++i) {
        const auto& bytes = copy_[std::size_t(section_)][std::size_t(i)];
        // Stops at the first zero, or at the end of the slot if there is none.
        const std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
        const bool used = i < m.lines;
        // width + 1 makes PadText fill a shorter default to exactly width bytes. Padding comes
        // before toUtf8, so a double-byte character counts as two. An unused line shows its stored
        // text instead of a default.
        std::string label = used ? PadText(width + 1, std::string(DefaultMenuText(st().edition, model, section_, i)), ' ') : text;
        // Ampersands are doubled after the conversion, since in UTF-8 that byte is not part of a
        // longer character.
        labels_[std::size_t(i)]->setCaption(escapeAmpersands(platform::codepage::toUtf8(label)));
        edits_[std::size_t(i)]->setMaxBytes(m.width);
        edits_[std::size_t(i)]->setText(platform::codepage::toUtf8(text));
        edits_[std::size_t(i)]->setEnabled(used);
        labels_[std::size_t(i)]->setEnabled(used);
    }
}

void SystemPage::lineChanged(int i) {
    if (filling()) return;
    forms::TextBox& edit = *edits_[std::size_t(i)];
    // The width is the terminal line's cells: a double-byte character takes two, and one that
    // would cross the end is refused whole (the box's MaxBytes). Code's text over the width is cut
    // here; the nested Change stores the cut text.
    if (forms::cells::keepWithin(edit, MenuSectionAt(section_).width)) return;
    auto& slot = copy_[std::size_t(section_)][std::size_t(i)];
    // At most 40 of the 41 bytes are taken and the slot is zeroed before the copy, so a zero ends
    // the text and "ABC" typed over "ABCDE" leaves no "DE" behind.
    const std::string ansi = platform::codepage::fromUtf8(edit.Text()).substr(0, kMenuTextBytes - 1);
    slot.fill(0);
    std::copy(ansi.begin(), ansi.end(), slot.begin());
    copyOut();
}

void SystemPage::apply() {
    // Every menu text blank-padded to 40 characters, the password zero-padded to its 10 bytes.
    for (auto& section : copy_)
        for (auto& t : section) {
            // A 5-byte text gets 35 blanks; the last byte of the slot stays zero from the fill.
            const std::string text = PadText(kMenuTextBytes, std::string(t.begin(), std::find(t.begin(), t.end(), 0)), ' ');
            t.fill(0);
            std::copy(text.begin(), text.end(), t.begin());
        }
    copyOut();
    st().setText(Field::MenuPassword, PadText(10, st().text(Field::MenuPassword), '\0'));
    // The base class runs last, when the state already holds the padded texts.
    EmuPage::apply();
}

namespace {
// Built during static initialization, so the page is registered without a call from elsewhere; the
// lambda makes a new page each time it runs.
const detail::SheetPageRegistrar registerSystem(SheetPageId::System, [] { return std::make_unique<SystemPage>(); });
} // namespace

} // namespace emucfg::ui
