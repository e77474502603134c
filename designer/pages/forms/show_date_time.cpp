/*
 * Edits a single yes/no byte of the project. Form_Load runs on activation, when the opener's form,
 * line and data type are in place, and shows that byte in the check box; OK writes it back and
 * Cancel leaves it as it was. Both directions go through Stored(), so they address the same byte.
 */
#include "designer/pages/forms/show_date_time.h"

#include "designer/pages/forms/field_kit.h"
#include "designer/project/state.h"

namespace designer {

dlgShowDateTime::dlgShowDateTime() {
    setName("dlgShowDateTime");
    setGeometry({0, 0, 3975, 1575});
    // Shown after the opener set the line (a reference to the instance already loads it).
    Activate = [this] { Form_Load(); };
    btnOK.Click = [this] {
        StoreCheck(Stored(), chkShowDateTime);
        forms::Unload(*this);
    };
    btnCancel.Click = [this] { forms::Unload(*this); };
}

std::uint8_t& dlgShowDateTime::Stored() {
    return State().SX.Form[detail::clampIndex(form_, kSXForms)].W_Show_Date_Time[detail::clampIndex(line_, kSXLines)];
}

void dlgShowDateTime::Form_Load() {
    setCaption(LangText("Form", "Dialog Show Date and Time Setting", "Show Date & Time Setting"));
    // Any type other than Date gets the time wording.
    chkShowDateTime.setCaption(dataType_ == FdtDate ? LangText("Form", "Check Show Date", "Show date on display.")
                                                    : LangText("Form", "Check Show Time", "Show time on display."));
    btnOK.setCaption(LangText("Form", "Button OK", "OK"));
    btnCancel.setCaption(LangText("Form", "Button Cancel", "Cancel"));
    LoadCheck(chkShowDateTime, Stored());
}

} // namespace designer
