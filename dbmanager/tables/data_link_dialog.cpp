/*
 * Lets the user name a SQLite file or a PostgreSQL server and hands the choice back in `result`.
 * Form_Load fills the boxes from the stored connection string, and kindChanged enables those of
 * the selected kind. Both Test and OK read the boxes through choice(), which refuses bad input
 * with a message and leaves the dialog open. Test only tries the connection; OK stores the choice
 * in `result` and unloads the form, while opening and keeping the link is left to the caller.
 */
#include "dbmanager/tables/data_link_dialog.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/fileio.h"
#include "dbmanager/model/model.h"
#include "platform/forms/desktop.h"

namespace dbm {

namespace {

constexpr char kModule[] = "frmDataLink";
constexpr char kTitle[] = "Data Link Properties";

} // namespace

frmDataLink::frmDataLink() {
    setName("frmDataLink");
    Move(0, 0, 6495, 4905);
    txtPassword.setPasswordChar("*");
    cmdOK.setDefault(true);
    cmdCancel.setCancel(true);
    Load = [this] { Trap(kModule, "Form_Load", [&] { Form_Load(); }); };
    optSQLite.Click = optServer.Click = [this] { kindChanged(); };
    cmdBrowse.Click = [this] { Trap(kModule, "cmdBrowse_Click", [&] { cmdBrowse_Click(); }); };
    cmdTest.Click = [this] { Trap(kModule, "cmdTest_Click", [&] { cmdTest_Click(); }); };
    cmdOK.Click = [this] { Trap(kModule, "cmdOK_Click", [&] { cmdOK_Click(); }); };
    // Cancel leaves `result` as Form_Load reset it: empty.
    cmdCancel.Click = [this] { forms::Unload(*this); };
}

void frmDataLink::Form_Load() {
    // Clears the choice of an earlier showing, which would otherwise survive a Cancel.
    result.reset();
    setCaption(kTitle);
    fraKind.setCaption("Data source");
    optSQLite.setCaption("SQLite database &file");
    optServer.setCaption("&PostgreSQL server");
    lblFile.setCaption("File:");
    cmdBrowse.setCaption("...");
    lblHost.setCaption("&Host:");
    lblPort.setCaption("P&ort:");
    lblDatabase.setCaption("&Database:");
    lblUser.setCaption("&User name:");
    lblPassword.setCaption("Pass&word:");
    cmdTest.setCaption("&Test Connection");
    cmdOK.setCaption("OK");
    cmdCancel.setCaption("Cancel");
    setTop(forms::Screen::Height() / 2 - Height() / 2);
    setLeft(forms::Screen::Width() / 2 - Width() / 2);

    // Start from the stored link; the password is never stored, so its box starts empty. The
    // connection string holds the file system's and the server's UTF-8 names: shown as they are.
    const ConnectionSpec spec = DataLinkDefaults(M().Atf.ConnectionString);
    // Only the boxes of the stored kind take its values; the others get blanks or the defaults,
    // localhost and port 5432.
    const bool server = spec.engine == Engine::PostgreSQL;
    txtFile.setText(server ? std::string() : spec.dataSource);
    txtHost.setText(server ? spec.host : "localhost");
    txtPort.setText(std::to_string(server ? spec.port : 5432));
    txtDatabase.setText(server ? spec.database : std::string());
    txtUser.setText(server ? spec.user : std::string());
    txtPassword.setText("");
    (server ? optServer : optSQLite).setValue(true);
    // Called directly, so the boxes are right whether or not setValue raises Click.
    kindChanged();
}

// Disabled boxes keep their text, so switching the kind and back loses nothing the user typed.
void frmDataLink::kindChanged() {
    const bool server = optServer.Value();
    for (forms::Control* c : {static_cast<forms::Control*>(&lblFile), static_cast<forms::Control*>(&txtFile),
                              static_cast<forms::Control*>(&cmdBrowse)})
        c->setEnabled(!server);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&lblHost, &txtHost, &lblPort, &txtPort, &lblDatabase,
                                                                    &txtDatabase, &lblUser, &txtUser, &lblPassword,
                                                                    &txtPassword})
        c->setEnabled(server);
    for (forms::TextBox* t : {&txtFile, &txtHost, &txtPort, &txtDatabase, &txtUser, &txtPassword})
        t->setBackColor(t->Enabled() ? forms::color::WindowBackground : forms::color::ButtonFace);
}

void frmDataLink::cmdBrowse_Click() {
    // Passed in as the filter and read back as the chosen path; an empty return from the dialog
    // leaves the box as it was.
    std::string s = "SQLite database (*.db;*.sqlite;*.sqlite3)|*.db;*.sqlite;*.sqlite3|All files (*.*)|*.*";
    if (OpenDialog("Select SQLite Database", s).empty()) return;
    txtFile.setText(s);
}

// Tells the reason, then puts the focus on the box to correct. choice() drops the returned false
// and gives nullopt after the comma.
bool frmDataLink::refuse(const std::string& text, forms::Control& focus) {
    forms::MsgBox(text, forms::mb::Exclamation, kTitle);
    focus.SetFocus();
    return false;
}

// Reads only the boxes of the selected kind. The user name may stay empty, and the password is
// taken untrimmed because blanks can belong to it.
std::optional<DataLinkChoice> frmDataLink::choice() {
    DataLinkChoice c;
    if (optSQLite.Value()) {
        c.spec.engine = Engine::SQLite;
        c.spec.dataSource = forms::Trim(txtFile.Text());
        if (c.spec.dataSource.empty()) return refuse("Please name a database file.", txtFile), std::nullopt;
        return c;
    }
    c.spec.engine = Engine::PostgreSQL;
    c.spec.host = forms::Trim(txtHost.Text());
    c.spec.database = forms::Trim(txtDatabase.Text());
    c.spec.user = forms::Trim(txtUser.Text());
    c.password = txtPassword.Text();
    const std::string port = forms::Trim(txtPort.Text());
    long value = 0;
    // At most five digits keeps std::stol from overflowing. "65536" passes here and fails the
    // range test, while "+80" fails on its sign.
    bool digits = !port.empty() && port.size() <= 5;
    for (char ch : port) digits = digits && ch >= '0' && ch <= '9';
    if (digits) value = std::stol(port);
    if (!digits || value < 1 || value > 65535)
        return refuse("The port must be a number from 1 to 65535.", txtPort), std::nullopt;
    c.spec.port = static_cast<int>(value);
    if (c.spec.host.empty()) return refuse("Please name the server's host.", txtHost), std::nullopt;
    if (c.spec.database.empty()) return refuse("Please name a database.", txtDatabase), std::nullopt;
    return c;
}

void frmDataLink::cmdTest_Click() {
    auto c = choice();
    if (!c) return;
    int tables = 0;
    std::string error;
    {
        // The inner scope ends the busy pointer before the message box opens.
        forms::BusyPointer busy;
        error = TestDataLink(*c, &tables);
    }
    if (error.empty())
        forms::MsgBox("Test connection succeeded (" + std::to_string(tables) + (tables == 1 ? " table)." : " tables)."),
                      forms::mb::Information, kTitle);
    else
        forms::MsgBox("Test connection failed:\n" + error, forms::mb::Exclamation, kTitle);
}

void frmDataLink::cmdOK_Click() {
    auto c = choice();
    if (!c) return;
    // Set before the unload, so the choice is in place when the dialog closes. OK does not try the
    // connection first.
    result = std::move(c);
    forms::Unload(*this);
}

} // namespace dbm
