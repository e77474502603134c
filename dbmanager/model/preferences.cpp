/*
 * Carries the preferences between the settings in memory and the dialog's fields, and checks the
 * password prompt. Load fills the fields, EnablePassword follows the protection boxes, and OK
 * writes back to M().Atf; saving to disk is left to others.
 */
#include "dbmanager/model/preferences.h"

#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/password.h"
#include "platform/forms/services.h"

namespace dbm {

void PreferencesLogic::Load() {
    const auto& a = M().Atf;
    chkStartup = a.LoadAtStartup != 0;
    chkClient = a.ProtectRFLink != 0;
    chkDataEditing = a.ProtectDataEditing != 0;
    chkRFReading = a.ProtectRFReading != 0;
    chkSpecChar = a.BracketNames != 0;
    txtPassword.clear();
    passwordSet_ = !a.UserPassword.empty();
    passwordRemoved_ = false;
    chkDataEditingEnabled = a.AtfLookupCount >= 1;
    // An unavailable protection is unticked before EnablePassword runs, since that call decides by
    // the boxes.
    if (!chkDataEditingEnabled) chkDataEditing = false;
    chkRFReadingEnabled = a.AtfRFReadingForm;
    if (!chkRFReadingEnabled) chkRFReading = false;
    EnablePassword();
}

void PreferencesLogic::EnablePassword() {
    if (!chkClient && !chkDataEditing && !chkRFReading) {
        txtPasswordEnabled = false;
        txtPassword.clear();
        // Stays set until the next Load: ticking a protection again does not bring the old
        // password back, so OK then wants a new one typed.
        passwordRemoved_ = true;
    } else {
        txtPasswordEnabled = true;
    }
}

bool PreferencesLogic::OK() {
    // An untouched stored password counts, so the box may stay empty when only other choices
    // change.
    const bool willHavePassword = !txtPassword.empty() || (passwordSet_ && !passwordRemoved_);
    if ((chkClient || chkDataEditing || chkRFReading) && !willHavePassword) {
        forms::MsgBox(UiText(459), forms::mb::Exclamation, UiText(451));
        return false;
    }
    auto& a = M().Atf;
    a.LoadAtStartup = chkStartup ? 1 : 0;
    a.ProtectRFLink = chkClient ? 1 : 0;
    a.ProtectDataEditing = chkDataEditing ? 1 : 0;
    a.ProtectRFReading = chkRFReading ? 1 : 0;
    a.BracketNames = chkSpecChar ? 1 : 0;
    if (!txtPassword.empty()) a.UserPassword = HashPassword(txtPassword);
    else if (passwordRemoved_) a.UserPassword.clear();
    // The typed text lives no longer than the dialog needs it.
    txtPassword.assign(txtPassword.size(), '\0');
    txtPassword.clear();
    return true;
}

// With no password stored, CheckPassword answers false and so no entry is accepted.
int PasswordPromptOK(const std::string& entry) {
    int refused = 0;
    if (entry.empty()) refused = 459;
    else if (!CheckPassword(entry, M().Atf.UserPassword)) refused = 464;
    if (refused) {
        forms::MsgBox(UiText(refused), forms::mb::Exclamation, UiText(461));
        return refused;
    }
    G().PasswordAccepted = true;
    return 0;
}

} // namespace dbm
