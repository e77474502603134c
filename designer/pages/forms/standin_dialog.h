#pragma once
// Common frame of the stand-ins for the dialogs that the form page opens, until their real
// versions arrive: a modal form with the dialog's name, a line saying what it was opened for, and
// OK and Cancel buttons that unload it. A stand-in writes nothing into the project.
#include <string>

#include "platform/forms/form.h"

namespace designer {

class StandinDialog : public forms::Form {
public:
    forms::Label& lblNote = add<forms::Label>("lblNote", {240, 240, 4335, 735});
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {1200, 1200, 1215, 375});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {2640, 1200, 1215, 375});

    // How many times the dialog was shown.
    int ShownCount = 0;

protected:
    explicit StandinDialog(const std::string& name) {
        setName(name);
        setCaption(name);
        setGeometry({0, 0, 4935, 2205});
        cmdOK.setCaption("OK");
        cmdOK.setDefault(true);
        cmdCancel.setCaption("Cancel");
        cmdCancel.setCancel(true);
        cmdOK.Click = [this] { forms::Unload(*this); };
        cmdCancel.Click = [this] { forms::Unload(*this); };
        Activate = [this] {
            ++ShownCount;
            lblNote.setCaption(note());
        };
    }
    // The line shown while the dialog is open.
    virtual std::string note() const = 0;
};

} // namespace designer
