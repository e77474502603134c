// The data link dialog driven as a user would, through the main window's dialog host, over a SQLite
// file and a PostgreSQL server: the strings it stores hold no password; Cancel and a source that
// does not open change nothing.
#include "DbFixture.h"

#include "dbmanager/model/model.h"
#include "dbmanager/tables/data_link.h"
#include "dbmanager/tables/data_link_dialog.h"
#include "dbmanager/window/main_window.h"
#include "platform/core/codepage.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace dbm {
namespace {

using test::DbEngineTest;

// Each test hands the dialog host a script through ui->onModal and then calls
// dialogs.DataLinkProperties(), which shows the dialog, lets the script press its controls and
// answers the number of base tables, or 0 when no link was made. The script must be registered
// before that call. The outcome is read from M().Atf.ConnectionString and from ui->messages, which
// grows over a test until it is cleared. The tests are written once for both engines, with pg()
// choosing where they differ.
class DataLink : public DbEngineTest {
protected:
    WindowDialogs dialogs;
    ConnectionSpec spec; // where the test's database is

    void SetUp() override {
        DbEngineTest::SetUp();
        // A skip in the base SetUp ends only that function; without this check the lines below
        // would go on without a usable database.
        if (IsSkipped()) return;
        spec = *ParseConnectionString(connection);
        Database d;
        ASSERT_TRUE(d.open(spec));
        d.exec("CREATE TABLE \"one\" (x INTEGER)");
        d.exec("CREATE TABLE \"two\" (x INTEGER)");
        // The view makes the count telling: two tables and a view must give 2, not 3.
        d.exec("CREATE VIEW \"three\" AS SELECT x FROM \"one\"");
    }
    void TearDown() override {
        // The form instances go before the base fixture is torn down, so no dialog state carries
        // over into the next test.
        forms::resetInstances();
        DbEngineTest::TearDown();
    }
    // Typed keys go to the control with the focus, hence the click; the box is emptied first, so
    // the text replaces what the dialog had put there.
    static void enter(frmDataLink& f, forms::TextBox& box, const std::string& text) {
        box.setText("");
        forms::test::click(box);
        forms::test::type(f, text);
    }
    // Fills the dialog for `s` as a user would; a server's password is typed too.
    void fill(frmDataLink& f, const ConnectionSpec& s, const std::string& password = "s3cret") {
        if (s.engine == Engine::SQLite) {
            forms::test::click(f.optSQLite);
            // The answer must be waiting before Browse is clicked, because the click itself asks
            // for the file.
            ui->answerFile(s.dataSource);
            forms::test::click(f.cmdBrowse);
            return;
        }
        // The kind comes first: the host box is enabled only while a server is chosen.
        forms::test::click(f.optServer);
        enter(f, f.txtHost, s.host);
        enter(f, f.txtPort, std::to_string(s.port));
        enter(f, f.txtDatabase, s.database);
        enter(f, f.txtUser, s.user);
        enter(f, f.txtPassword, password);
    }
    std::vector<std::string> prompts() const {
        std::vector<std::string> p;
        for (const auto& m : ui->messages) p.push_back(m.request.prompt);
        return p;
    }
};

// Both engines start from a SQLite link, so the PostgreSQL run also covers changing the kind in
// the dialog.
TEST_P(DataLink, StoresTheStringWithoutThePassword) {
    M().Atf.ConnectionString = "Provider=SQLite;Data Source=/elsewhere/Dbf.db";
    ui->onModal("frmDataLink", [&](forms::Form& form) {
        auto& f = static_cast<frmDataLink&>(form);
        EXPECT_EQ(f.Caption(), "Data Link Properties");
        EXPECT_TRUE(f.optSQLite.Value());
        EXPECT_EQ(f.txtFile.Text(), "/elsewhere/Dbf.db");
        EXPECT_EQ(f.txtPassword.PasswordChar(), "*");
        fill(f, spec);
        EXPECT_EQ(f.txtFile.Enabled(), !pg());
        EXPECT_EQ(f.txtHost.Enabled(), pg());
        // Test leaves the dialog open. The single message expected below is its own, so an OK that
        // succeeds says nothing.
        forms::test::click(f.cmdTest);
        forms::test::click(f.cmdOK);
    });
    EXPECT_EQ(dialogs.DataLinkProperties(), 2);
    EXPECT_EQ(prompts(), std::vector<std::string>{"Test connection succeeded (2 tables)."});
    const std::string stored = M().Atf.ConnectionString;
    EXPECT_EQ(stored, DataLinkConnectionString(spec));
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    // Without its first letter the word is found as "Password" and as "password".
    EXPECT_EQ(stored.find("assword"), std::string::npos);
    // No result stays on the form once the call is over, so a later showing cannot take up an old
    // one.
    EXPECT_FALSE(forms::instance<frmDataLink>().result.has_value());

    // The next open starts from the stored link, with an empty password box.
    ui->messages.clear();
    ui->onModal("frmDataLink", [&](forms::Form& form) {
        auto& f = static_cast<frmDataLink&>(form);
        EXPECT_EQ(f.optServer.Value(), pg());
        if (pg()) {
            EXPECT_EQ(f.txtHost.Text(), spec.host);
            EXPECT_EQ(f.txtDatabase.Text(), spec.database);
            EXPECT_EQ(f.txtPort.Text(), std::to_string(spec.port));
            EXPECT_EQ(f.txtPassword.Text(), "");
        } else {
            EXPECT_EQ(f.txtFile.Text(), spec.dataSource);
        }
        forms::test::click(f.cmdCancel);
    });
    EXPECT_EQ(dialogs.DataLinkProperties(), 0);
    EXPECT_EQ(M().Atf.ConnectionString, stored);
}

// A SQLite file whose name holds characters beyond ASCII: the link opens it by that name, stores
// it as it is, and the next open shows it as typed.
TEST_P(DataLink, AFileIsLinkedByTheCharactersOfItsName) {
    if (pg()) GTEST_SKIP() << "a file, not a server";
    for (const char* cp : {"cp1252", "cp932"}) {
        SCOPED_TRACE(cp);
        platform::codepage::setCurrent(cp);
        // Each name uses characters its code page has. In cp932 the second byte of both U+8868 and
        // U+30BD is 5C, the backslash, so a path handled as cp932 bytes could be split in the
        // middle of a character.
        const std::string name = std::string(cp) == "cp932" ? "\u8868\u30BD\u65E5\u672C.db" : "Donn\u00E9es \u20AC.db";
        const auto file = userDir / std::filesystem::path(name);
        // A copy of the set-up database holds the same two tables, hence the 2 expected below.
        std::filesystem::copy_file(spec.dataSource, file, std::filesystem::copy_options::overwrite_existing);
        ui->onModal("frmDataLink", [&](forms::Form& form) {
            auto& f = static_cast<frmDataLink&>(form);
            forms::test::click(f.optSQLite);
            ui->answerFile(file.string());
            forms::test::click(f.cmdBrowse);
            EXPECT_EQ(f.txtFile.Text(), file.string());
            forms::test::click(f.cmdOK);
        });
        EXPECT_EQ(dialogs.DataLinkProperties(), 2);
        EXPECT_EQ(M().Atf.ConnectionString, SqliteConnectionString(file));
        ui->onModal("frmDataLink", [&](forms::Form& form) {
            auto& f = static_cast<frmDataLink&>(form);
            EXPECT_EQ(f.txtFile.Text(), file.string());
            forms::test::click(f.cmdCancel);
        });
        dialogs.DataLinkProperties();
    }
}

// "before" is not a connection string at all: the dialog must still open on it, and anything
// stored would show.
TEST_P(DataLink, CancelAndTheCloseBoxChangeNothing) {
    M().Atf.ConnectionString = "before";
    ui->onModal("frmDataLink", [&](forms::Form& form) {
        auto& f = static_cast<frmDataLink&>(form);
        fill(f, spec);
        forms::test::click(f.cmdCancel);
    });
    EXPECT_EQ(dialogs.DataLinkProperties(), 0);
    ui->onModal("frmDataLink", [&](forms::Form& form) {
        fill(static_cast<frmDataLink&>(form), spec);
        forms::test::close(form);
    });
    EXPECT_EQ(dialogs.DataLinkProperties(), 0);
    EXPECT_EQ(M().Atf.ConnectionString, "before");
    EXPECT_TRUE(prompts().empty());
}

TEST_P(DataLink, ASourceThatDoesNotOpen) {
    M().Atf.ConnectionString = "before";
    ConnectionSpec refused = spec;
    if (pg()) refused.port = spec.port + 1; // nothing listens there
    else refused.dataSource = user("nothere.db").string();
    ui->onModal("frmDataLink", [&](forms::Form& form) {
        auto& f = static_cast<frmDataLink&>(form);
        fill(f, refused);
        forms::test::click(f.cmdTest);
        forms::test::click(f.cmdOK);
    });
    EXPECT_EQ(dialogs.DataLinkProperties(), 0);
    // Test and OK both meet the refused source, but only Test gives a message; OK reports the
    // failure by the answer 0 alone.
    ASSERT_EQ(prompts().size(), 1u);
    // Searching backwards from position 0 checks for a prefix; the text after the line break
    // depends on the engine and is only printed on failure.
    EXPECT_EQ(prompts()[0].rfind("Test connection failed:\n", 0), 0u) << prompts()[0];
    EXPECT_EQ(ui->messages[0].request.icon, forms::mb::Exclamation);
    EXPECT_EQ(M().Atf.ConnectionString, "before");
    // SQLite by default creates a file that is missing when it opens it; neither Test nor OK may
    // leave one behind.
    EXPECT_FALSE(std::filesystem::exists(user("nothere.db")));
}

TEST_P(DataLink, BoxesTheKindNeeds) {
    if (!pg()) {
        ui->onModal("frmDataLink", [&](forms::Form& form) {
            auto& f = static_cast<frmDataLink&>(form);
            forms::test::click(f.optSQLite);
            // Blanks alone count as no name.
            f.txtFile.setText("  ");
            forms::test::click(f.cmdOK);
            EXPECT_TRUE(f.Visible());
            EXPECT_EQ(f.ActiveControl(), &f.txtFile);
            // A refused OK keeps the dialog up with the focus on the box at fault, so the script
            // has to cancel to end the showing.
            forms::test::click(f.cmdCancel);
        });
        EXPECT_EQ(dialogs.DataLinkProperties(), 0);
        EXPECT_EQ(prompts(), std::vector<std::string>{"Please name a database file."});
        return;
    }
    // Each case has one wrong value, so no order among the checks is fixed here. The ports are
    // just below the range (0), just above it (65536) and digits followed by a letter (54x).
    struct Case {
        std::string port, host, database, message, focus;
    } cases[] = {
        {"0", "h", "d", "The port must be a number from 1 to 65535.", "txtPort"},
        {"65536", "h", "d", "The port must be a number from 1 to 65535.", "txtPort"},
        {"54x", "h", "d", "The port must be a number from 1 to 65535.", "txtPort"},
        {"5432", "", "d", "Please name the server's host.", "txtHost"},
        {"5432", "h", "", "Please name a database.", "txtDatabase"},
    };
    for (const auto& c : cases) {
        ui->messages.clear();
        ui->onModal("frmDataLink", [&](forms::Form& form) {
            auto& f = static_cast<frmDataLink&>(form);
            forms::test::click(f.optServer);
            enter(f, f.txtPort, c.port);
            f.txtHost.setText(c.host);
            f.txtDatabase.setText(c.database);
            forms::test::click(f.cmdOK);
            EXPECT_TRUE(f.Visible());
            // With no active control the comparison fails with an empty name instead of following
            // a null pointer.
            EXPECT_EQ(f.ActiveControl() ? f.ActiveControl()->Name() : "", c.focus);
            forms::test::click(f.cmdCancel);
        });
        EXPECT_EQ(dialogs.DataLinkProperties(), 0);
        EXPECT_EQ(prompts(), std::vector<std::string>{c.message});
    }
}

// A server that asks for a password: the typed one is tried, and kept in memory for the run once the
// link is made; the stored string never holds it.
class DataLinkPassword : public DataLink {
protected:
    // The session password belongs to the whole process, so it is cleared here even when a test
    // stops early at an ASSERT.
    void TearDown() override {
        SetSessionPassword("");
        DataLink::TearDown();
    }
};

TEST_P(DataLinkPassword, TheTypedPasswordOpensTheServer) {
    ASSERT_TRUE(pg());
    Database admin;
    ASSERT_TRUE(admin.open(spec));
    // Roles belong to the server and not to one database, so one from an earlier run may still be
    // there.
    admin.exec("DROP ROLE IF EXISTS linkuser");
    admin.exec("CREATE ROLE linkuser LOGIN PASSWORD 'right one'");
    // The server names its own rule file; the test reads and rewrites it directly, so it must run
    // on the same machine with the rights to do so.
    auto hba = admin.exec("SELECT setting FROM pg_settings WHERE name = 'hba_file'");
    ASSERT_TRUE(hba.next());
    const std::filesystem::path hbaFile = hba.value(0).toString().toStdString();
    std::string rules;
    {
        std::ifstream in(hbaFile, std::ios::binary);
        rules.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (rules.find("linkuser") == std::string::npos) {
        // PostgreSQL takes the first rule that matches, so this one goes on top. "local" covers
        // connections over a Unix socket only. The search above keeps a repeated run from adding
        // it twice.
        test::writeFile(hbaFile, "local all linkuser scram-sha-256\n" + rules);
        admin.exec("SELECT pg_reload_conf()");
    }
    ConnectionSpec asUser = spec;
    asUser.user = "linkuser";
    // The server takes the new rule a moment after the reload.
    for (int i = 0; i < 100; ++i) {
        Database probe;
        // No password is set yet: while this still opens, the old rules apply, and the first
        // refusal shows the new one is in force. The wait ends after 100 tries of 20 ms, about two
        // seconds.
        if (!probe.open(asUser)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    M().Atf.ConnectionString = "before";
    ui->onModal("frmDataLink", [&](forms::Form& form) {
        auto& f = static_cast<frmDataLink&>(form);
        fill(f, asUser, "wrong");
        forms::test::click(f.cmdTest);
        forms::test::click(f.cmdOK);
    });
    EXPECT_EQ(dialogs.DataLinkProperties(), 0);
    ASSERT_EQ(prompts().size(), 1u);
    // The message names the user but must not repeat the password that was tried.
    EXPECT_NE(prompts()[0].find("linkuser"), std::string::npos) << prompts()[0];
    EXPECT_EQ(prompts()[0].find("wrong"), std::string::npos) << prompts()[0];
    EXPECT_EQ(M().Atf.ConnectionString, "before");

    ui->onModal("frmDataLink", [&](forms::Form& form) { fill(static_cast<frmDataLink&>(form), asUser, "right one"); forms::test::click(*form.control("cmdOK")); });
    EXPECT_EQ(dialogs.DataLinkProperties(), 2);
    const std::string stored = M().Atf.ConnectionString;
    EXPECT_EQ(stored.find("right one"), std::string::npos);
    // The program's own connection opens from the stored string with the password kept in memory.
    CloseCurrentDatabase();
    // The connection was closed just before, so this is a real new login and not the one already
    // open.
    EXPECT_NO_THROW(OpenCurrentDatabase(stored));
    CloseCurrentDatabase();
    SetSessionPassword("");
    Database without;
    // The same string fails once the password is forgotten, which shows that the server does ask
    // and that the string alone is not enough.
    EXPECT_FALSE(without.open(stored));
}

// Tests belong to the fixture named in their TEST_P, so those of DataLink do not run a second time
// under this derived one.
INSTANTIATE_TEST_SUITE_P(Server, DataLinkPassword, ::testing::Values(Engine::PostgreSQL), test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, DataLink, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);

} // namespace
} // namespace dbm
