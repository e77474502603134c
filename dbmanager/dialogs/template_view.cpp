/*
 * Fills three display windows from the loaded template model and the shared name lists. The
 * constructors fix layout, locking and event handlers; texts are set later, when a window loads or
 * a selection changes. In the template view, picking a form or lookup stores its number in
 * currentForm or currentLookup and redraws that page, and a line's More button passes currentForm
 * and the line number to the second window. Data flows one way, from model to controls: no handler
 * here writes a control's value back to the model.
 */
#include "dbmanager/dialogs/template_view.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/fileio.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "platform/core/codepage.h"

namespace dbm {

namespace {

// Keeps just the caption part of the split text. Captions that are to keep their access key
// marker, such as those of cmdOK and lblFormID, pass UiText on unsplit instead.
std::string plain(int k) { return GetAccelerator(UiText(k)).caption; }
// Used for text taken from the model, which is held in the ANSI code page, before it goes to a
// control. Entries of the name lists in G() are passed on without this step.
std::string utf8(const std::string& ansiText) { return platform::codepage::toUtf8(ansiText); }

// An entry of a name list; "" for a code outside it.
template <class List> std::string nameOf(const List& list, int code) {
    // The size is cast to int so that a negative code compares as negative; against an unsigned
    // size, -1 would turn into a huge number. With four entries, codes 0 to 3 give a name and 4
    // gives the empty string.
    return code >= 0 && code < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(code)] : std::string();
}

// White and enabled, or greyed (button face, disabled).
void white(forms::Control& c, bool on) {
    c.setEnabled(on);
    c.setBackColor(on ? forms::RGB(255, 255, 255) : forms::color::ButtonFace);
}

} // namespace

// ---- More ---------------------------------------------------------------------------------------

frmAtfFilePropertiesMore::frmAtfFilePropertiesMore() {
    setName("frmAtfFilePropertiesMore");
    Move(0, 0, 5055, 4890);
    // Locking stops typing, while enabling, set per field in ShowField, decides white or grey. The
    // two are separate, so a white box is still not editable.
    for (forms::TextBox* t : {&txtInitialize, &txtPrefix, &txtSuffix, &txtBarcodeStart, &txtBarcodeLength, &txtLeading})
        t->setLocked(true);
    cmdOK.setDefault(true);
    cmdOK.Click = [this] { forms::Unload(*this); };
}

void frmAtfFilePropertiesMore::ShowField(int form, int i) {
    const auto* fp = FormAt(form);
    // Both checks come before any control is touched, so a bad form or line number leaves the
    // window as it was. Lines count from 1, and i indexes the record's arrays directly.
    if (!fp || i < 1 || i > kFields) return;
    const auto& F = *fp;
    setCaption(UiText(414));
    lblForm.setCaption(plain(415) + std::to_string(form));
    lblLine.setCaption(plain(416) + std::to_string(i));
    famFieldData.setCaption(plain(417));
    chkInitialize.setCaption(plain(418));
    chkPrefix.setCaption(plain(419));
    chkSuffix.setCaption(plain(420));
    famBarcodeInput.setCaption(plain(421));
    chkExtractBarcode.setCaption(plain(422));
    lblBarcodeStart.setCaption(plain(423));
    lblBarcodeLength.setCaption(plain(424));
    chkLeading.setCaption(plain(425));
    chkAutoEnter.setCaption(plain(426));
    cmdOK.setCaption(UiText(427));
    // One flag drives the tick, the enabled state and the colour of the text box, so the three
    // can't disagree. Pass nullptr where a check box has no single text box of its own.
    auto option = [](forms::CheckBox& box, forms::TextBox* text, bool on) {
        box.setValue(on ? 1 : 0);
        box.setEnabled(on);
        if (text) white(*text, on);
    };
    // A flag counts as on just when it equals 1; any other stored value shows as off. The text is
    // written either way, so a stored value stays readable in a greyed box.
    option(chkInitialize, &txtInitialize, F.InitialOn[i] == 1);
    txtInitialize.setText(utf8(F.InitialValue[i]));
    option(chkPrefix, &txtPrefix, F.PrefixOn[i] == 1);
    txtPrefix.setText(utf8(F.Prefix[i]));
    option(chkSuffix, &txtSuffix, F.SuffixOn[i] == 1);
    txtSuffix.setText(utf8(F.Suffix[i]));
    // This option governs two labels and two text boxes, more than the helper can take, so they
    // are switched one by one from the same flag.
    const bool partial = F.PartialOn[i] == 1;
    option(chkExtractBarcode, nullptr, partial);
    lblBarcodeStart.setEnabled(partial);
    lblBarcodeLength.setEnabled(partial);
    white(txtBarcodeStart, partial);
    white(txtBarcodeLength, partial);
    // A stored start of 0 is shown as 1; other values appear as stored.
    txtBarcodeStart.setText(std::to_string(F.PartialStart[i] == 0 ? 1 : F.PartialStart[i]));
    // Lengths from 1 to 50 are shown as stored and anything else as 50: 12 gives 12, while 0 and
    // 51 both give 50. The model itself is not changed.
    txtBarcodeLength.setText(std::to_string(F.PartialLength[i] >= 1 && F.PartialLength[i] <= 50 ? F.PartialLength[i] : 50));
    option(chkLeading, &txtLeading, F.LeadCodeOn[i] == 1);
    txtLeading.setText(utf8(F.LeadCode[i]));
    option(chkAutoEnter, nullptr, F.AutoEnter[i] == 1);
}

// ---- Template view ------------------------------------------------------------------------------

frmAtfFileProperties::frmAtfFileProperties() {
    setName("frmAtfFileProperties");
    Move(0, 0, 9495, 7770);
    sstATF.setTabs(2);
    // Base class pointers let labels, combo boxes, text boxes and the frame share one loop per
    // page. The const_cast is valid because the controls themselves are not const. optField is not
    // listed, as it sits inside famField, which is.
    const forms::Control* formPage[] = {&lblFormID, &cboFormID, &txtFont, &txtEsc, &txtNext, &txtLookupFile, &txtNoMatch};
    for (const auto* c : formPage) sstATF.setPageOf(const_cast<forms::Control&>(*c), 0);
    const forms::Control* lookupPage[] = {&famField, &lblLookupID, &cboLookupID, &txtLookupName, &txtFieldNo, &lblDelimiter, &txtDelimiter, &txtDate, &txtTime};
    for (const auto* c : lookupPage) sstATF.setPageOf(const_cast<forms::Control&>(*c), 1);
    for (int n = 0; n < 2; ++n) {
        sstATF.setPageOf(lblFormTitle(n), 0);
        sstATF.setPageOf(lblLookupTitle(n), 1);
    }
    for (int i = 1; i <= kFields; ++i) {
        const int top = 1680 + 390 * (i - 1);
        // A braced list in a range-for needs one pointer type, so the text boxes go together and
        // cmdMore and optKeyField get their own setPageOf calls.
        for (auto* c : {&txtFormType(i), &txtPrompt(i), &txtInputSource(i), &txtMinLen(i), &txtMaxLen(i), &txtLookupField(i)}) {
            sstATF.setPageOf(*c, 0);
            c->setLocked(true);
        }
        sstATF.setPageOf(cmdMore(i), 0);
        for (auto* c : {&txtLookupType(i), &txtFieldName(i), &txtLength(i)}) {
            sstATF.setPageOf(*c, 1);
            c->setLocked(true);
        }
        sstATF.setPageOf(optKeyField(i), 1);
        txtFormType(i).Move(480, top, 1215, 315);
        txtPrompt(i).Move(1740, top, 2175, 315);
        txtInputSource(i).Move(3960, top, 1095, 315);
        txtMinLen(i).Move(5100, top, 615, 315);
        txtMaxLen(i).Move(5760, top, 615, 315);
        txtLookupField(i).Move(6420, top, 1455, 315);
        cmdMore(i).Move(7920, top, 975, 315);
        txtLookupType(i).Move(480, top, 1215, 315);
        txtFieldName(i).Move(1740, top, 2775, 315);
        txtLength(i).Move(4560, top, 735, 315);
        optKeyField(i).Move(5400, top, 255, 315);
        // The line number i is captured by value and so stays fixed per button, while currentForm
        // is read through this at the moment of the click. ShowField has to run first, because a
        // modal Show holds the caller until the window is closed.
        cmdMore(i).Click = [this, i] {
            auto& more = forms::instance<frmAtfFilePropertiesMore>();
            more.ShowField(currentForm, i);
            more.Show(forms::Modal);
        };
    }
    for (auto* c : {&txtATFname, &txtATFversion, &txtFont, &txtEsc, &txtNext, &txtLookupFile, &txtNoMatch, &txtLookupName,
                    &txtFieldNo, &txtDelimiter, &txtDate, &txtTime})
        c->setLocked(true);
    cboFormID.setStyle(forms::ComboBox::DropDownList);
    cboLookupID.setStyle(forms::ComboBox::DropDownList);
    cboFormID.Click = [this] {
        // List rows count from 0 and forms from 1, so row 2 means form 3. With nothing selected
        // the index is -1, which gives 0, and the range test then skips the redraw.
        currentForm = cboFormID.ListIndex() + 1;
        if (currentForm >= 1 && currentForm <= kForms) Trap("frmAtfFileProperties", "cboFormID_Click", [&] { ShowFormProperties(); });
    };
    cboLookupID.Click = [this] {
        currentLookup = cboLookupID.ListIndex() + 1;
        if (currentLookup >= 1 && currentLookup <= kLookups)
            Trap("frmAtfFileProperties", "cboLookupID_Click", [&] { ShowLookupProperties(); });
    };
    // The handler receives the index of the clicked label, which is also the page number, so label
    // 0 opens page 0.
    lblFormTitle.on(&forms::Label::Click, [this](int n) { sstATF.setTab(n); });
    lblLookupTitle.on(&forms::Label::Click, [this](int n) { sstATF.setTab(n); });
    sstATF.TabClick = [this](int previous) {
        // The argument is the page being left. With two pages, leaving page 1 means the forms page
        // is now in front, so the focus goes to its combo box.
        if (previous != 0) cboFormID.SetFocus();
        else cboLookupID.SetFocus();
    };
    cmdOK.setDefault(true);
    cmdOK.Click = [this] { forms::Unload(*this); };
    Load = [this] { Trap("frmAtfFileProperties", "Form_Load", [&] { Form_Load(); }); };
}

void frmAtfFileProperties::Form_Load() {
    const auto& g = G();
    setCaption(UiText(377));
    famATF.setCaption(plain(378));
    lblATFname.setCaption(plain(379));
    lblATFversion.setCaption(plain(380));
    cmdOK.setCaption(UiText(381));
    txtATFname.setText(utf8(M().Atf.AtfPath));
    txtATFversion.setText(utf8(M().Atf.AtfTag));

    sstATF.setTabCaption(0, plain(382));
    sstATF.setTabCaption(1, plain(398));
    for (int n = 0; n < 2; ++n) {
        // The two captions are set on both label arrays, because lblFormTitle belongs to page 0
        // and lblLookupTitle to page 1.
        lblFormTitle(n).setCaption(plain(n == 0 ? 382 : 398));
        lblLookupTitle(n).setCaption(plain(n == 0 ? 382 : 398));
    }
    lblFormID.setCaption(UiText(383));
    cboFormID.Clear();
    // Reading starts at entry 1 of the name list, so form 1 lands in row 0, as the +1 in the Click
    // handler expects.
    for (int n = 1; n <= kForms; ++n) cboFormID.AddItem(g.FormNames[static_cast<std::size_t>(n)]);
    for (int i = 1; i <= kFields; ++i) cmdMore(i).setCaption(plain(397));
    currentForm = 1;
    // Clearing the selection first makes the move to row 0 a real change. If -1 reaches the Click
    // handler, it becomes form 0 and is rejected there.
    cboFormID.setListIndex(-1);
    cboFormID.setListIndex(0);
    // The direct call fills the page whether or not setting the index raised Click; a second fill
    // just writes the same values again.
    ShowFormProperties();

    lblLookupID.setCaption(UiText(399));
    optField(0).setCaption(plain(403));
    optField(1).setCaption(plain(404));
    famField.setCaption(plain(402));
    lblDelimiter.setCaption(plain(405));
    cboLookupID.Clear();
    for (int n = 1; n <= kLookups; ++n) cboLookupID.AddItem(g.LookupNames[static_cast<std::size_t>(n)]);
    currentLookup = 1;
    cboLookupID.setListIndex(-1);
    cboLookupID.setListIndex(0);
    ShowLookupProperties();
    // The first page is brought forward and the tab control shown after both pages have been
    // filled.
    sstATF.setTab(0);
    sstATF.setVisible(true);
}

// Sets colour and enabled state alone; the caller writes the texts. txtFormType is left out
// because its state depends on the font and not on the data type.
void frmAtfFileProperties::EnableFormComponents(int i, bool prompt, bool input, bool minLen, bool maxLen, bool lookupField,
                                                bool more) {
    white(txtPrompt(i), prompt);
    white(txtInputSource(i), input);
    white(txtMinLen(i), minLen);
    white(txtMaxLen(i), maxLen);
    white(txtLookupField(i), lookupField);
    cmdMore(i).setEnabled(more);
}

void frmAtfFileProperties::EnableLookupComponents(int i, bool type, bool name, bool length, bool key) {
    white(txtLookupType(i), type);
    white(txtFieldName(i), name);
    white(txtLength(i), length);
    optKeyField(i).setEnabled(key);
}

void frmAtfFileProperties::ShowFormProperties() {
    const auto* fp = FormAt(currentForm);
    if (!fp) return;
    const auto& F = *fp;
    const auto& g = G();
    txtFont.setText(nameOf(g.FontNames, F.Font));
    txtEsc.setText(nameOf(g.FormTargetNames, F.Esc));
    txtNext.setText(nameOf(g.FormTargetNames, F.Next));
    // A table number outside 1 to 4 is treated as 1, so the rest of the method can rely on t.
    // Value 4 greys the no-match action and, further down, the lookup field of each line.
    const int t = F.Table >= 1 && F.Table <= 4 ? F.Table : 1;
    txtLookupFile.setText(nameOf(g.FormTableNames, t));
    white(txtNoMatch, t != 4);
    txtNoMatch.setText(nameOf(g.NoMatchActionNames, F.NoMatchAction));
    for (int i = 1; i <= kFields; ++i) {
        const int d = F.DataType[i];
        txtFormType(i).setText(nameOf(g.DataTypeNames, d));
        // Types 1 to 5 use the whole row, 6 the prompt and lookup field, 7 and 9 the prompt alone;
        // other codes grey the row.
        if (d >= 1 && d <= 5) EnableFormComponents(i, true, true, true, true, true, true);
        else if (d == 6) EnableFormComponents(i, true, false, false, false, true, false);
        else if (d == 7 || d == 9) EnableFormComponents(i, true, false, false, false, false, false);
        else EnableFormComponents(i, false, false, false, false, false, false);
        txtPrompt(i).setText(utf8(F.Prompt[i]));
        txtInputSource(i).setText(nameOf(g.InputTypeNames, F.InputType[i]));
        txtMinLen(i).setText(std::to_string(F.MinLength[i]));
        txtMaxLen(i).setText(std::to_string(F.MaxLength[i]));
        const int action = F.UpdateAction[i];
        // Actions 1 to 3 show their name followed directly by the field number, so action 2 with
        // field 3 gives entry 2 plus "3". Other actions show entry 0 without a number.
        txtLookupField(i).setText(action >= 1 && action <= 3 ? nameOf(g.UpdateActionNames, action) + std::to_string(F.LookupField[i])
                                                             : nameOf(g.UpdateActionNames, 0));
        // Has to follow EnableFormComponents, which may just have turned this box white for the
        // same line.
        if (t == 4) white(txtLookupField(i), false);
        white(txtFormType(i), !(F.Font == 1 && i >= 5));
    }
}

void frmAtfFileProperties::ShowLookupProperties() {
    const auto* lp = LookupAt(currentLookup);
    if (!lp) return;
    const auto& L = *lp;
    const auto& g = G();
    txtFieldNo.setText(std::to_string(L.FieldCount));
    white(txtLookupName, L.FieldCount != 0);
    txtLookupName.setText(utf8(L.TableName));
    // A delimiter of 0 selects option 0 and any other value option 1. The option that doesn't
    // apply is disabled, so it can't be picked.
    const bool delimited = L.Delimiter != 0;
    optField(0).setEnabled(!delimited);
    optField(1).setEnabled(delimited);
    optField(delimited ? 1 : 0).setValue(true);
    white(txtDelimiter, delimited);
    lblDelimiter.setEnabled(delimited);
    // Shows the character code as a number: a comma appears as 44.
    txtDelimiter.setText(std::to_string(L.Delimiter));
    txtDate.setText(nameOf(g.DateStampNames, L.DateStamp));
    txtTime.setText(nameOf(g.TimeStampNames, L.TimeStamp));
    for (int i = 1; i <= kFields; ++i) {
        const bool used = i <= L.FieldCount;
        EnableLookupComponents(i, used, used, used, used);
        txtLookupType(i).setText(nameOf(g.FieldTypeNames, L.FieldType[i]));
        txtFieldName(i).setText(utf8(L.FieldName[i]));
        txtLength(i).setText(std::to_string(L.FieldLength[i]));
        // Replaces the key state set by EnableLookupComponents above: the key line's button ends
        // up enabled and the others disabled, even on used lines.
        if (i == L.KeyField) {
            optKeyField(i).setEnabled(true);
            optKeyField(i).setValue(true);
        } else {
            optKeyField(i).setEnabled(false);
        }
    }
}

// ---- About --------------------------------------------------------------------------------------

frmAbout::frmAbout() {
    setName("frmAbout");
    Move(0, 0, 4935, 1950);
    cmdOK.setDefault(true);
    cmdOK.Click = [this] { forms::Unload(*this); };
    // Captions are fetched at load and not in the constructor, so the texts are those in force
    // when the window is loaded.
    Load = [this] {
        setCaption(UiText(75));
        lblProgram.setCaption(plain(76));
        lblVersion.setCaption(plain(77) + BuiltProgramVersion());
        cmdOK.setCaption(UiText(79));
    };
}

} // namespace dbm
