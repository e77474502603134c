/*
 * Declares the windows with their controls as members, so the layout is readable here while
 * behaviour is attached in the constructors. A control's parent, the form, a frame or the tab
 * control, is given in its initializer and must be declared before it. In the template view both
 * pages share one tab control and partly the same coordinates; which page a control belongs to is
 * settled by setPageOf calls in the constructor. The selected form and lookup numbers link the
 * combo boxes, the page fills and the More window.
 */
#pragma once
// The read-only windows of the Help menu: the template properties view (forms and lookups), the
// further data of one form field, and the About box.
#include "platform/forms/forms.h"

namespace dbm {

// Holds no form or line number of its own: ShowField copies the values into the controls, and the
// window keeps them until the next call. Call it before showing the window, since nothing is
// filled on load.
class frmAtfFilePropertiesMore : public forms::Form {
public:
    frmAtfFilePropertiesMore();
    // Fills the window for line `line` of form `form` (the model's record).
    void ShowField(int form, int line);
    forms::Label& lblForm = add<forms::Label>("lblForm", {240, 120, 1800, 255});
    forms::Label& lblLine = add<forms::Label>("lblLine", {2160, 120, 1800, 255});
    // The registered name, "lblfamFieldData", differs from the member name; famBarcodeInput and
    // the frames of the template view follow the same pattern.
    forms::Frame& famFieldData = add<forms::Frame>("lblfamFieldData", {120, 480, 4695, 1455});
    // Placed relative to the frame, as are the other controls that name famFieldData. The last row
    // ends at 1020 + 255 = 1275, inside the frame's height of 1455.
    forms::CheckBox& chkInitialize = add<forms::CheckBox>("chkInitialize", {120, 300, 1815, 255}, famFieldData);
    forms::TextBox& txtInitialize = add<forms::TextBox>("txtInitialize", {2040, 240, 2535, 315}, famFieldData);
    forms::CheckBox& chkPrefix = add<forms::CheckBox>("chkPrefix", {120, 660, 1815, 255}, famFieldData);
    forms::TextBox& txtPrefix = add<forms::TextBox>("txtPrefix", {2040, 600, 2535, 315}, famFieldData);
    forms::CheckBox& chkSuffix = add<forms::CheckBox>("chkSuffix", {120, 1020, 1815, 255}, famFieldData);
    forms::TextBox& txtSuffix = add<forms::TextBox>("txtSuffix", {2040, 960, 2535, 315}, famFieldData);
    forms::Frame& famBarcodeInput = add<forms::Frame>("lblfamBarcodeInput", {120, 2040, 4695, 1815});
    // Governs the start and length rows below it, which are indented to 360 and are enabled or
    // greyed together with this box.
    forms::CheckBox& chkExtractBarcode = add<forms::CheckBox>("chkExtractBarcode", {120, 300, 4335, 255}, famBarcodeInput);
    forms::Label& lblBarcodeStart = add<forms::Label>("lblBarcodeStart", {360, 660, 1575, 255}, famBarcodeInput);
    forms::TextBox& txtBarcodeStart = add<forms::TextBox>("txtBarcodeStart", {2040, 600, 735, 315}, famBarcodeInput);
    forms::Label& lblBarcodeLength = add<forms::Label>("lblBarcodeLength", {360, 1020, 1575, 255}, famBarcodeInput);
    forms::TextBox& txtBarcodeLength = add<forms::TextBox>("txtBarcodeLength", {2040, 960, 735, 315}, famBarcodeInput);
    forms::CheckBox& chkLeading = add<forms::CheckBox>("chkLeading", {120, 1380, 1815, 255}, famBarcodeInput);
    forms::TextBox& txtLeading = add<forms::TextBox>("txtLeading", {2040, 1320, 1335, 315}, famBarcodeInput);
    forms::CheckBox& chkAutoEnter = add<forms::CheckBox>("chkAutoEnter", {240, 3960, 3000, 255});
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {3600, 3900, 1215, 375});
};

// Form_Load fills both pages for entry 1; after that the two Show methods redraw one page at a
// time from the current numbers. They change no selection themselves, so set currentForm or
// currentLookup before calling them.
class frmAtfFileProperties : public forms::Form {
public:
    frmAtfFileProperties();
    void Form_Load();
    void ShowFormProperties();
    void ShowLookupProperties();
    // Both count from 1, unlike the rows of the combo boxes. They can become 0 when a list has no
    // selection, and the Click handlers then skip the redraw. The More buttons read currentForm
    // when clicked.
    int currentForm = 1, currentLookup = 1;

    forms::Frame& famATF = add<forms::Frame>("lblfamATF", {120, 60, 9135, 1095});
    forms::Label& lblATFname = add<forms::Label>("lblATFname", {120, 300, 1335, 255}, famATF);
    forms::TextBox& txtATFname = add<forms::TextBox>("txtATFname", {1560, 240, 7455, 315}, famATF);
    forms::Label& lblATFversion = add<forms::Label>("lblATFversion", {120, 660, 1335, 255}, famATF);
    forms::TextBox& txtATFversion = add<forms::TextBox>("txtATFversion", {1560, 600, 2055, 315}, famATF);
    forms::TabControl& sstATF = add<forms::TabControl>("sstATF", {120, 1260, 9135, 5535});
    // Two labels on each page act as page titles that can be clicked; the index of a label is the
    // page it opens.
    forms::ControlArray<forms::Label> lblFormTitle{*this, "lblFormTitle", 2, sstATF};
    forms::ControlArray<forms::Label> lblLookupTitle{*this, "lblLookupTitle", 2, sstATF};
    // Forms page.
    forms::Label& lblFormID = add<forms::Label>("lblFormID", {240, 480, 1095, 255}, sstATF);
    // Has the same rectangle as cboLookupID, which works because the two are on different pages. A
    // new control on either page needs its own setPageOf call in the constructor.
    forms::ComboBox& cboFormID = add<forms::ComboBox>("cboFormID", {1440, 420, 1695, 315}, sstATF);
    forms::TextBox& txtFont = add<forms::TextBox>("txtFont", {1440, 840, 1695, 315}, sstATF);
    forms::TextBox& txtEsc = add<forms::TextBox>("txtEsc", {4560, 840, 1695, 315}, sstATF);
    forms::TextBox& txtNext = add<forms::TextBox>("txtNext", {7320, 840, 1695, 315}, sstATF);
    forms::TextBox& txtLookupFile = add<forms::TextBox>("txtLookupFile", {1440, 1260, 1695, 315}, sstATF);
    forms::TextBox& txtNoMatch = add<forms::TextBox>("txtNoMatch", {4560, 1260, 1695, 315}, sstATF);
    // The count of 9 is written out for the row arrays, while the loops that use them run to
    // kFields, so the two have to change together. The initializers give no positions; the
    // constructor moves the rows into place.
    forms::ControlArray<forms::TextBox> txtFormType{*this, "txtFormType", 9, sstATF};
    forms::ControlArray<forms::TextBox> txtPrompt{*this, "txtPrompt", 9, sstATF};
    forms::ControlArray<forms::TextBox> txtInputSource{*this, "txtInputSource", 9, sstATF};
    forms::ControlArray<forms::TextBox> txtMinLen{*this, "txtMinLen", 9, sstATF};
    forms::ControlArray<forms::TextBox> txtMaxLen{*this, "txtMaxLen", 9, sstATF};
    forms::ControlArray<forms::TextBox> txtLookupField{*this, "txtLookupField", 9, sstATF};
    forms::ControlArray<forms::CommandButton> cmdMore{*this, "cmdMore", 9, sstATF};
    // Lookups page.
    forms::Label& lblLookupID = add<forms::Label>("lblLookupID", {240, 480, 1095, 255}, sstATF);
    forms::ComboBox& cboLookupID = add<forms::ComboBox>("cboLookupID", {1440, 420, 1695, 315}, sstATF);
    forms::TextBox& txtLookupName = add<forms::TextBox>("txtLookupName", {4560, 420, 2055, 315}, sstATF);
    forms::TextBox& txtFieldNo = add<forms::TextBox>("txtFieldNo", {7920, 420, 615, 315}, sstATF);
    // The two options below the group's title, not over it.
    forms::Frame& famField = add<forms::Frame>("lblfamField", {240, 750, 4695, 495}, sstATF);
    // Rectangles are passed instead of a count, so these two need no Move. They are relative to
    // famField and end at 225 + 255 = 480, within its height of 495. Index 0 stands for a lookup
    // without a delimiter, index 1 for one with it.
    forms::ControlArray<forms::OptionButton> optField{*this, "optField", std::vector<forms::Rect>{{120, 225, 2175, 255}, {2400, 225, 2175, 255}}, famField};
    forms::Label& lblDelimiter = add<forms::Label>("lblDelimiter", {5160, 900, 1095, 255}, sstATF);
    forms::TextBox& txtDelimiter = add<forms::TextBox>("txtDelimiter", {6360, 840, 615, 315}, sstATF);
    forms::TextBox& txtDate = add<forms::TextBox>("txtDate", {1440, 1260, 2295, 315}, sstATF);
    forms::TextBox& txtTime = add<forms::TextBox>("txtTime", {4560, 1260, 2295, 315}, sstATF);
    forms::ControlArray<forms::TextBox> txtLookupType{*this, "txtLookupType", 9, sstATF};
    forms::ControlArray<forms::TextBox> txtFieldName{*this, "txtFieldName", 9, sstATF};
    forms::ControlArray<forms::TextBox> txtLength{*this, "txtLength", 9, sstATF};
    // One button per field line marks the key field; ShowLookupProperties leaves just that line's
    // button enabled.
    forms::ControlArray<forms::OptionButton> optKeyField{*this, "optKeyField", 9, sstATF};
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {8040, 6900, 1215, 375});

private:
    // The flags follow the order of the columns from left to right. Neighbouring bool arguments
    // can be swapped without a compiler error, so check the order at each call.
    void EnableFormComponents(int line, bool prompt, bool input, bool minLen, bool maxLen, bool lookupField, bool more);
    void EnableLookupComponents(int line, bool type, bool name, bool length, bool key);
};

// Has no data of its own to pass in: showing it is enough, because its Load handler sets the
// captions and appends the program version to lblVersion.
class frmAbout : public forms::Form {
public:
    frmAbout();
    forms::Label& lblProgram = add<forms::Label>("lblProgram", {1200, 240, 3495, 255});
    forms::Label& lblVersion = add<forms::Label>("lblVersion", {1200, 600, 3495, 255});
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {3480, 1080, 1215, 375});
};

} // namespace dbm
