#pragma once
// The logic of the Preferences dialog and of the password prompt, without their widgets: the
// dialogs hold their controls' values here and call Load, EnablePassword and OK.
#include <string>

namespace dbm {

class PreferencesLogic {
public:
    // Check boxes and whether they can be used.
    bool chkStartup = false, chkClient = false, chkDataEditing = false, chkRFReading = false, chkSpecChar = false;
    bool chkDataEditingEnabled = true, chkRFReadingEnabled = true;
    // The masked password box: its text and whether it can be used.
    std::string txtPassword;
    bool txtPasswordEnabled = true;

    // From the settings in memory; a template without lookups or without an RF Reading form cannot
    // protect those commands.
    void Load();
    // After a click of a protection box (and at load): no protection empties and disables the
    // password box and marks the password as removed.
    void EnablePassword();
    // Stores the choices and answers true, or answers false after UI text 459 (a protection is on
    // and no password would be left); the focus then belongs on txtPassword.
    bool OK();

private:
    bool passwordSet_ = false, passwordRemoved_ = false;
};

// The password prompt's OK: 459 for an empty entry, 464 for a wrong one (the message is shown,
// titled with the prompt's caption), 0 when it matched; G().PasswordAccepted is set only then.
int PasswordPromptOK(const std::string& entry);

} // namespace dbm
