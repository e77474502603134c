#pragma once
// frmDataLink: the data link dialog. It stands in for the desktop's own data link dialog, so its
// texts are its own rather than the program's UI texts. The user names a SQLite database file or a
// PostgreSQL server (host, port, database, user, password), may test the connection, and OK yields
// the choice; nothing is stored here.
#include "dbmanager/tables/data_link.h"
#include "platform/forms/forms.h"

#include <optional>
#include <string>

namespace dbm {

class frmDataLink : public forms::Form {
public:
    frmDataLink();
    // Set by OK; empty after Cancel or a close by the frame. The caller takes it (and with it the
    // password) once the dialog has closed.
    std::optional<DataLinkChoice> result;

    void Form_Load();
    void cmdBrowse_Click();
    void cmdTest_Click();
    void cmdOK_Click();
    // The choice as the boxes give it; nothing (after telling why) when the port is not a number of
    // 1 to 65535 or a box that the kind needs is empty.
    std::optional<DataLinkChoice> choice();

    forms::Frame& fraKind = add<forms::Frame>("fraKind", {120, 60, 6135, 975});
    forms::OptionButton& optSQLite = add<forms::OptionButton>("optSQLite", {240, 300, 5655, 255}, fraKind);
    forms::OptionButton& optServer = add<forms::OptionButton>("optServer", {240, 600, 5655, 255}, fraKind);
    forms::Label& lblFile = add<forms::Label>("lblFile", {120, 1260, 1335, 255});
    forms::TextBox& txtFile = add<forms::TextBox>("txtFile", {1560, 1200, 4215, 315});
    forms::CommandButton& cmdBrowse = add<forms::CommandButton>("cmdBrowse", {5880, 1200, 375, 315});
    forms::Label& lblHost = add<forms::Label>("lblHost", {120, 1740, 1335, 255});
    forms::TextBox& txtHost = add<forms::TextBox>("txtHost", {1560, 1680, 4695, 315});
    forms::Label& lblPort = add<forms::Label>("lblPort", {120, 2160, 1335, 255});
    forms::TextBox& txtPort = add<forms::TextBox>("txtPort", {1560, 2100, 1095, 315});
    forms::Label& lblDatabase = add<forms::Label>("lblDatabase", {120, 2580, 1335, 255});
    forms::TextBox& txtDatabase = add<forms::TextBox>("txtDatabase", {1560, 2520, 4695, 315});
    forms::Label& lblUser = add<forms::Label>("lblUser", {120, 3000, 1335, 255});
    forms::TextBox& txtUser = add<forms::TextBox>("txtUser", {1560, 2940, 4695, 315});
    forms::Label& lblPassword = add<forms::Label>("lblPassword", {120, 3420, 1335, 255});
    forms::TextBox& txtPassword = add<forms::TextBox>("txtPassword", {1560, 3360, 4695, 315});
    forms::CommandButton& cmdTest = add<forms::CommandButton>("cmdTest", {120, 3960, 1935, 375});
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {3720, 3960, 1215, 375});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {5040, 3960, 1215, 375});

private:
    void kindChanged();
    bool refuse(const std::string& text, forms::Control& focus);
};

} // namespace dbm
