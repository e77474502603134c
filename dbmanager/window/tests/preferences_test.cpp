/*
 * Checks the preferences logic, the password prompt and the exit signals without opening a dialog.
 * The preferences tests set fields in the shared model M().Atf, call Load to fill the logic's
 * check boxes, edit those, and call OK, which either stores the result in the model or refuses
 * with a message. The fixture's model and message list live through a whole test, so the
 * table-driven tests reset them before each row. The last test stands apart from the fixture and
 * drives real process signals through a Qt event loop.
 */
#include "dbmanager/model/preferences.h"

#include "ControllerFixture.h"
#include "dbmanager/model/password.h"
#include "dbmanager/window/exit_signals.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>

namespace dbm {
namespace {

class Preferences : public test::DbmTest {
protected:
    // A member rather than a local in SetUp, so the setting is in place before SetUp runs and
    // lasts through the test body's HashPassword calls.
    corvane::test::ScopedEnv fastHash{"CORVANE_DBM_HASH_ITERATIONS", "1000"};
    PreferencesLogic p;

    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        ResetModel();
        InitialAtfProperty();
        // Set after the two initialising calls so that they cannot overwrite it. Without an
        // enabled lookup and an RF Reading form, Load would switch off the data editing and RF
        // Reading protections.
        M().Atf.AtfLookupCount = 1;
        M().Atf.AtfLookupEnabled[1] = true;
        M().Atf.AtfRFReadingForm = true;
    }
    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const auto& m : ui->messages) out.push_back(m.request.prompt + "|" + m.request.title);
        return out;
    }
};

TEST_F(Preferences, LoadReflectsTheSettings) {
    auto& a = M().Atf;
    a.LoadAtStartup = 1;
    a.ProtectRFLink = 0;
    a.ProtectDataEditing = 1;
    a.ProtectRFReading = 1;
    a.BracketNames = 0;
    a.UserPassword = HashPassword("pw");
    p.Load();
    EXPECT_TRUE(p.chkStartup);
    EXPECT_FALSE(p.chkClient);
    EXPECT_TRUE(p.chkDataEditing);
    EXPECT_TRUE(p.chkRFReading);
    EXPECT_FALSE(p.chkSpecChar);
    EXPECT_TRUE(p.txtPasswordEnabled);
    EXPECT_EQ(p.txtPassword, ""); // never shown, not even masked
    // Without lookups and without an RF Reading form those protections are off and cannot be set.
    a.AtfLookupCount = 0;
    a.AtfLookupEnabled[1] = false;
    a.AtfRFReadingForm = false;
    p.Load();
    EXPECT_FALSE(p.chkDataEditing);
    EXPECT_FALSE(p.chkDataEditingEnabled);
    EXPECT_FALSE(p.chkRFReading);
    EXPECT_FALSE(p.chkRFReadingEnabled);
    EXPECT_FALSE(p.txtPasswordEnabled);
    // The model still had both protections at 1 from the start of the test; the cleared boxes make
    // OK write 0.
    ASSERT_TRUE(p.OK());
    EXPECT_EQ(a.ProtectDataEditing, 0);
    EXPECT_EQ(a.ProtectRFReading, 0);
    EXPECT_EQ(a.UserPassword, ""); // no protection left: the password is removed
}

TEST_F(Preferences, OKCases) {
    struct Case {
        const char* what;
        bool passwordBefore;
        std::function<void(PreferencesLogic&)> edit;
        bool ok;
        const char* password; // "": none stored; "*": the earlier one; else this one
    } cases[] = {
        {"no password, no protection", false, [](PreferencesLogic&) {}, true, ""},
        {"a protection without a password", false, [](PreferencesLogic& p) { p.chkDataEditing = true; p.EnablePassword(); },
         false, ""},
        {"a protection with a new password", false,
         [](PreferencesLogic& p) { p.chkDataEditing = true; p.EnablePassword(); p.txtPassword = "New"; }, true, "New"},
        {"the earlier password kept", true, [](PreferencesLogic& p) { p.chkClient = true; p.EnablePassword(); }, true, "*"},
        {"the earlier password replaced", true, [](PreferencesLogic& p) { p.txtPassword = "Other"; }, true, "Other"},
        {"every protection off removes it", true,
         [](PreferencesLogic& p) { p.chkClient = p.chkDataEditing = p.chkRFReading = false; p.EnablePassword(); }, true, ""},
        {"off and on again needs a new one", true,
         [](PreferencesLogic& p) {
             p.chkClient = p.chkDataEditing = p.chkRFReading = false;
             // Both calls matter: this one sees every protection off and gives up the earlier
             // password, so turning one on again demands a new entry. The model keeps the old hash
             // because OK refuses.
             p.EnablePassword();
             p.chkRFReading = true;
             p.EnablePassword();
         },
         false, "*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui->messages.clear();
        auto& a = M().Atf;
        a.ProtectRFLink = a.ProtectDataEditing = a.ProtectRFReading = 0;
        a.UserPassword.clear();
        if (c.passwordBefore) {
            // A stored password needs a protection beside it: the row that only types "Other"
            // relies on this one, since OK removes the password when none is on.
            a.ProtectRFLink = 1;
            a.UserPassword = HashPassword("Secret");
        }
        const std::string before = a.UserPassword;
        p.Load();
        c.edit(p);
        EXPECT_EQ(p.OK(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(prompts(), std::vector<std::string>{"T459|T451"});
            EXPECT_EQ(a.UserPassword, before); // nothing stored
            continue;
        }
        EXPECT_TRUE(ui->messages.empty());
        if (std::string(c.password) == "*") {
            EXPECT_EQ(a.UserPassword, before);
        } else if (!*c.password) {
            EXPECT_EQ(a.UserPassword, "");
        } else {
            EXPECT_TRUE(IsPasswordHash(a.UserPassword));
            EXPECT_TRUE(CheckPassword(c.password, a.UserPassword));
            EXPECT_EQ(a.UserPassword.find(c.password), std::string::npos);
        }
    }
}

TEST_F(Preferences, PasswordPrompt) {
    M().Atf.UserPassword = HashPassword("Secret");
    struct Case {
        const char* entry;
        // 0 means accepted; any other value is also the number of the text shown, so 464 appears
        // as "T464|T461". Case and trailing spaces count.
        int answer;
    } cases[] = {{"", 459}, {"secret", 464}, {"Secret ", 464}, {"Secret", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ui->messages.clear();
        G().PasswordAccepted = false;
        EXPECT_EQ(PasswordPromptOK(c.entry), c.answer);
        EXPECT_EQ(G().PasswordAccepted, c.answer == 0);
        const std::vector<std::string> shown =
            c.answer ? std::vector<std::string>{"T" + std::to_string(c.answer) + "|T461"} : std::vector<std::string>{};
        EXPECT_EQ(prompts(), shown);
    }
    // A protection on with no password stored (an edited Atf.ini): every entry is refused.
    M().Atf.UserPassword.clear();
    // An empty entry must not match the empty stored password.
    EXPECT_EQ(PasswordPromptOK(""), 459);
    EXPECT_EQ(PasswordPromptOK("anything"), 464);
}

TEST(ExitSignals, TermAndIntRunExitOnTheEventLoop) {
    // QCoreApplication keeps a reference to argc and uses argv, so both must outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    int exits = 0;
    ASSERT_TRUE(CatchExitSignals([&] { ++exits; }));
    EXPECT_FALSE(CatchExitSignals([] {})); // once only
    ::raise(SIGTERM);
    EXPECT_EQ(exits, 0); // nothing runs inside the handler
    // Bounded, so a signal that never arrives fails the next check instead of hanging the test.
    // The 20 ms is a ceiling for each pass, not a wait.
    for (int i = 0; i < 50 && exits == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(exits, 1);
    ::raise(SIGINT);
    for (int i = 0; i < 50 && exits == 1; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(exits, 2);

    // Signals faster than the loop reads them fill the pair and the handler's write fails: the
    // code they interrupt finds errno as it left it.
    for (int i = 0; i < 100000; ++i) {
        // Set anew each round to a value a failed write would not give, so a handler that leaves
        // its own errno behind is caught at the first such signal.
        errno = EDOM;
        ::raise(SIGHUP);
        ASSERT_EQ(errno, EDOM) << "after signal " << i;
    }
    for (int i = 0; i < 50 && exits == 2; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Only a lower bound: a signal whose write failed leaves nothing for the loop to read, so the
    // number of exits is not fixed.
    EXPECT_GE(exits, 3);
}

} // namespace
} // namespace dbm
