/*
 * Fills the text layout dialog, checks the entry on OK and writes the result to the shared values
 * in G(). Loading already writes a default layout there, so Cancel only unloads and leaves that
 * default in force. OK replaces it in one of two shapes: delimiter 0 with a list position in
 * TextFieldFixed, or a delimiter code with TextFieldDelSpace. A refused entry keeps the dialog
 * open with the focus on the list concerned.
 */
#include "dbmanager/tables/export_dialog.h"

#include "dbmanager/core/globals.h"
#include "dbmanager/tables/export.h"
#include "platform/forms/vb.h"

#include <algorithm>
#include <cmath>

namespace dbm {

frmTextFieldProperties::frmTextFieldProperties() {
    setName("frmTextFieldProperties");
    Move(0, 0, 5055, 3450);
    cmdOK.setDefault(true);
    cmdCancel.setCancel(true);
    Load = [this] { Form_Load(); };
    optField.on(&forms::OptionButton::Click, [this](int index) { cptField_Click(index); });
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void frmTextFieldProperties::InitialCaption() {
    lblFrame1.setCaption(UiText(318));
    optField(0).setCaption(UiText(319));
    optField(1).setCaption(UiText(320));
    lblDelimiter.setCaption(UiText(321));
    chkDelSpace.setCaption(UiText(322));
    cmdOK.setCaption(UiText(323));
    cmdCancel.setCaption(UiText(324));
}

void frmTextFieldProperties::Form_Load() {
    InitialCaption();
    for (int k = 325; k <= 328; ++k) cboFixed.AddItem(UiText(k));
    cboFixed.setListIndex(0);
    const auto codes = OfferedDelimiters();
    for (int code : codes) cboDelimiter.AddItem(std::to_string(code));
    auto& g = G();
    // With no delimiter code on offer the dialog starts on fixed-length fields. The entry 44 only
    // fills the disabled list; the stored delimiter is 0.
    if (codes.empty()) {
        optField(0).setValue(true);
        chkDelSpace.setEnabled(false);
        cboDelimiter.AddItem("44");
        cboDelimiter.setListIndex(0);
        cboDelimiter.setEnabled(false);
        g.TextFieldFixed = 0;
        g.TextFieldDelimiter = 0;
    } else {
        optField(1).setValue(true);
        cboFixed.setEnabled(false);
        cboDelimiter.setListIndex(0);
        g.TextFieldDelSpace = 0;
        g.TextFieldDelimiter = codes.front();
    }
}

void frmTextFieldProperties::cptField_Click(int index) {
    const bool fixed = index == 0;
    cboFixed.setEnabled(fixed);
    cboDelimiter.setEnabled(!fixed);
    lblDelimiter.setEnabled(!fixed);
    chkDelSpace.setEnabled(!fixed);
    if (!optField(index).Value()) optField(index).setValue(true);
}

void frmTextFieldProperties::refuse(const std::string& text, forms::Control& focus) {
    forms::MsgBox(text, forms::mb::Exclamation, Caption());
    focus.SetFocus();
}

void frmTextFieldProperties::cmdOK_Click() {
    auto& g = G();
    if (optField(0).Value()) {
        const auto& items = cboFixed.items();
        const auto it = std::find(items.begin(), items.end(), cboFixed.Text());
        // The text decides, not ListIndex: it must equal one of the four entries exactly. The
        // third entry stores 2.
        if (it == items.end()) {
            refuse(UiText(329) + UiText(199), cboFixed);
            return;
        }
        g.TextFieldDelimiter = 0;
        g.TextFieldFixed = static_cast<int>(it - items.begin());
        forms::Unload(*this);
        return;
    }
    const std::string text = cboDelimiter.Text();
    // An empty text names no code: refused as one out of range.
    const double value = std::nearbyint(forms::Val(text));
    if (text.empty() || !(value >= 0 && value <= 255)) {
        refuse(UiText(330) + UiText(199) + UiText(331), cboDelimiter);
        return;
    }
    // Val stops at the first character that is not part of a number, so "44x" passes the range
    // test as 44 and is refused here. "300" has already been refused with the range message.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        refuse(UiText(330) + UiText(199) + UiText(213), cboDelimiter);
        return;
    }
    g.TextFieldDelimiter = static_cast<int>(value);
    g.TextFieldDelSpace = chkDelSpace.Value() != 0 ? 1 : 0;
    forms::Unload(*this);
}

void frmTextFieldProperties::cmdCancel_Click() { forms::Unload(*this); }

void ShowTextFieldProperties(const std::string& caption) {
    auto& f = forms::instance<frmTextFieldProperties>();
    // Loading first lets Form_Load set the defaults before the modal Show waits for the user. The
    // caption also titles the message boxes of refuse().
    forms::Load(f);
    f.setCaption(caption);
    f.Show(forms::Modal);
}

} // namespace dbm
