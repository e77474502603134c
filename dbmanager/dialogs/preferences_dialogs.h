/*
 * Declares the two windows with their controls and layout. Controls are created by add while the
 * form is being constructed, so the constructor bodies can already set them up and attach
 * handlers.
 */
#pragma once
// frmPreferences and frmPassword: the windows over the preferences logic of the main window's
// controller. The typed password lives only in the masked box and the hash routine.
#include "dbmanager/model/preferences.h"
#include "platform/forms/forms.h"

namespace dbm {

// The controls show the state and logic_ holds it; fromLogic and toLogic are the two directions of
// the copy. Position lists give left, top, width and height.
class frmPreferences : public forms::Form {
public:
    frmPreferences();
    void Form_Load();
    forms::CheckBox& chkStartup = add<forms::CheckBox>("chkStartup", {240, 240, 4455, 255});
    forms::CheckBox& chkSpecChar = add<forms::CheckBox>("chkSpecChar", {240, 600, 4455, 255});
    forms::CheckBox& chkClient = add<forms::CheckBox>("chkClient", {240, 960, 4455, 255});
    forms::CheckBox& chkDataEditing = add<forms::CheckBox>("chkDataEditing", {240, 1320, 4455, 255});
    forms::CheckBox& chkRFReading = add<forms::CheckBox>("chkRFReading", {240, 1680, 4455, 255});
    forms::Label& lblPassword = add<forms::Label>("lblPassword", {240, 2100, 1575, 255});
    forms::TextBox& txtPassword = add<forms::TextBox>("txtPassword", {1920, 2040, 2775, 315});
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {2160, 2580, 1215, 375});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {3480, 2580, 1215, 375});

private:
    void fromLogic();
    void toLogic();
    void EnablePassword();
    PreferencesLogic logic_;
    // True while fromLogic writes to the controls, so that clicks raised by the program are
    // ignored.
    bool loading_ = false;
};

// Callers read the outcome from the global PasswordAccepted, not from the form.
class frmPassword : public forms::Form {
public:
    frmPassword();
    forms::TextBox& txtPassword = add<forms::TextBox>("txtPassword", {240, 240, 3375, 315});
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {1080, 720, 1215, 375});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {2400, 720, 1215, 375});
};

} // namespace dbm
