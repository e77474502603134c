/*
 * Runs the preferences window and the password prompt. The preferences window keeps its state in
 * logic_: Form_Load fills it and fromLogic shows it, a click on some boxes sends it round through
 * toLogic and back, and OK hands it over for checking and storing. The prompt has no state of its
 * own and reports through the global PasswordAccepted.
 */
#include "dbmanager/dialogs/preferences_dialogs.h"

#include "dbmanager/core/globals.h"

namespace dbm {

frmPreferences::frmPreferences() {
    setName("frmPreferences");
    Move(0, 0, 5055, 3450);
    txtPassword.setPasswordChar("*");
    cmdOK.setDefault(true);
    cmdCancel.setCancel(true);
    Load = [this] { Form_Load(); };
    // These three can change which controls are enabled, so a click recalculates that at once. The
    // other two boxes are just read along with the rest.
    for (forms::CheckBox* box : {&chkClient, &chkDataEditing, &chkRFReading})
        box->Click = [this] { EnablePassword(); };
    cmdOK.Click = [this] {
        toLogic();
        // A refusal keeps the window open, with the entries still in place.
        if (!logic_.OK()) {
            txtPassword.SetFocus();
            return;
        }
        txtPassword.setText("");
        forms::Unload(*this);
    };
    cmdCancel.Click = [this] {
        txtPassword.setText("");
        forms::Unload(*this);
    };
}

void frmPreferences::Form_Load() {
    setCaption(UiText(451));
    chkStartup.setCaption(UiText(452));
    chkClient.setCaption(UiText(453));
    chkDataEditing.setCaption(UiText(454));
    chkRFReading.setCaption(UiText(455));
    chkSpecChar.setCaption(UiText(467));
    lblPassword.setCaption(UiText(456));
    cmdOK.setCaption(UiText(457));
    cmdCancel.setCaption(UiText(458));
    logic_.Load();
    fromLogic();
}

void frmPreferences::fromLogic() {
    // Setting a box can raise its Click, and EnablePassword would then copy half-updated controls
    // back into logic_. The flag makes it return at once.
    loading_ = true;
    chkStartup.setValue(logic_.chkStartup ? 1 : 0);
    chkClient.setValue(logic_.chkClient ? 1 : 0);
    chkDataEditing.setValue(logic_.chkDataEditing ? 1 : 0);
    chkRFReading.setValue(logic_.chkRFReading ? 1 : 0);
    chkSpecChar.setValue(logic_.chkSpecChar ? 1 : 0);
    chkDataEditing.setEnabled(logic_.chkDataEditingEnabled);
    chkRFReading.setEnabled(logic_.chkRFReadingEnabled);
    // Written only when different, so a refresh after a click leaves the typed password alone.
    if (txtPassword.Text() != logic_.txtPassword) txtPassword.setText(logic_.txtPassword);
    txtPassword.setEnabled(logic_.txtPasswordEnabled);
    txtPassword.setBackColor(logic_.txtPasswordEnabled ? forms::RGB(255, 255, 255) : forms::color::ButtonFace);
    loading_ = false;
}

void frmPreferences::toLogic() {
    logic_.chkStartup = chkStartup.Value() == 1;
    logic_.chkClient = chkClient.Value() == 1;
    logic_.chkDataEditing = chkDataEditing.Value() == 1;
    logic_.chkRFReading = chkRFReading.Value() == 1;
    logic_.chkSpecChar = chkSpecChar.Value() == 1;
    logic_.txtPassword = txtPassword.Text();
}

// Copies the controls in first, because the fromLogic at the end would otherwise overwrite entries
// made since the last copy.
void frmPreferences::EnablePassword() {
    if (loading_) return;
    toLogic();
    logic_.EnablePassword();
    fromLogic();
}

frmPassword::frmPassword() {
    setName("frmPassword");
    Move(0, 0, 3855, 1590);
    txtPassword.setPasswordChar("*");
    cmdOK.setDefault(true);
    cmdCancel.setCancel(true);
    Load = [this] {
        // Starts as refused, so an earlier acceptance does not carry over to a new prompt.
        G().PasswordAccepted = false;
        setCaption(UiText(461));
        cmdOK.setCaption(UiText(462));
        cmdCancel.setCaption(UiText(463));
        txtPassword.setText("");
    };
    cmdOK.Click = [this] {
        // Any result other than 0 keeps the prompt open for another try.
        if (PasswordPromptOK(txtPassword.Text()) != 0) {
            txtPassword.SetFocus();
            return;
        }
        txtPassword.setText("");
        forms::Unload(*this);
    };
    cmdCancel.Click = [this] {
        G().PasswordAccepted = false;
        txtPassword.setText("");
        forms::Unload(*this);
    };
}

} // namespace dbm
