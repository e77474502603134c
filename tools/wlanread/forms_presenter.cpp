/*
 * Shows each message text in a modal warning box, whatever its message number.
 */
#include "tools/wlanread/forms_presenter.h"

#include "platform/forms/services.h"

namespace ostrel {

void FormsMessagePresenter::showMessage(Msg, const std::string& text) {
    forms::MsgBox(text, forms::mb::OKOnly | forms::mb::Exclamation, kCaption);
}

} // namespace ostrel
