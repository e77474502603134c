// The Preferences dialog and the password prompt driven as a user would, through the guard of the
// main window's controller.
#include "dbmanager/dialogs/preferences_dialogs.h"

#include "dbmanager/model/password.h"
#include "dbmanager/window/main_window.h"
#include "dbmanager/window/tests/ControllerFixture.h"

namespace dbm {
namespace {

// Each script handed to ui->onModal plays the user inside one modal form, so it has to be
// registered before the menu click that opens that form.
class PreferencesDialogs : public test::ControllerTest {
protected:
    WindowDialogs windows;
    std::unique_ptr<MainController> real;
    // One enabled lookup and an RF reading form make the data editing and RF reading protections
    // available. The last test takes both away and finds those boxes disabled.
    void SetUp() override {
        ControllerTest::SetUp();
        real = std::make_unique<MainController>(link, windows);
        M().Atf.AtfLookupCount = 1;
        M().Atf.AtfLookupEnabled[1] = true;
        M().Atf.AtfRFReadingForm = true;
    }
    // The controller was built on the base fixture's link, so it is released before the base tears
    // down.
    void TearDown() override {
        real.reset();
        forms::resetInstances();
        ControllerTest::TearDown();
    }
    static forms::CheckBox& box(forms::Form& f, const char* name) { return *static_cast<forms::CheckBox*>(f.control(name)); }
    static forms::TextBox& text(forms::Form& f, const char* name) { return *static_cast<forms::TextBox*>(f.control(name)); }
    // Keys go to the form, not to a box, so the password box must have the focus first. The box is
    // not emptied here: a second try needs setText("") before it.
    void typePassword(forms::Form& f, const std::string& p) {
        forms::test::focus(text(f, "txtPassword"));
        forms::test::type(f, p);
    }
};

TEST_F(PreferencesDialogs, NoPasswordOpensAtOnceAndAProtectionNeedsOne) {
    std::vector<std::string> captions;
    ui->onModal("frmPreferences", [&](forms::Form& f) {
        captions = {f.Caption(), box(f, "chkStartup").Caption(), box(f, "chkSpecChar").Caption()};
        EXPECT_FALSE(text(f, "txtPassword").Enabled());
        EXPECT_EQ(text(f, "txtPassword").PasswordChar(), "*");
        // One ticked protection is enough to enable the password box, and from then on OK demands
        // a password.
        forms::test::click(box(f, "chkDataEditing"));
        EXPECT_TRUE(text(f, "txtPassword").Enabled());
        // The refused OK leaves the form open, so the same script can go on to type the password
        // and press OK again.
        forms::test::click(*f.control("cmdOK")); // no password: refused
        EXPECT_EQ(f.ActiveControl(), f.control("txtPassword"));
        typePassword(f, "Pw1");
        forms::test::click(box(f, "chkStartup"));
        forms::test::click(*f.control("cmdOK"));
    });
    real->mnuFilePreferences_Click();
    EXPECT_EQ(captions, (std::vector<std::string>{"T451", "T452", "T467"}));
    // Only the first OK raised a message; the second, with a password typed, went through
    // silently.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].request.prompt, "T459");
    EXPECT_EQ(ui->messages[0].request.title, "T451");
    EXPECT_EQ(M().Atf.ProtectDataEditing, 1);
    EXPECT_EQ(M().Atf.LoadAtStartup, 1);
    // The model must hold a hash: the password checks against it, yet its plain text appears
    // nowhere in the stored string.
    EXPECT_TRUE(CheckPassword("Pw1", M().Atf.UserPassword));
    EXPECT_EQ(M().Atf.UserPassword.find("Pw1"), std::string::npos);
}

TEST_F(PreferencesDialogs, APasswordIsAskedFirstRetriedAndRemoved) {
    M().Atf.UserPassword = HashPassword("Secret");
    M().Atf.ProtectRFLink = 1;
    // Cancel: the preferences stay closed.
    ui->onModal("frmPassword", [&](forms::Form& f) { forms::test::click(*f.control("cmdCancel")); });
    real->mnuFilePreferences_Click();
    // frmPassword is the only modal form recorded, which proves that the preferences never opened
    // behind the cancelled prompt.
    EXPECT_EQ(ui->modalForms, std::vector<std::string>{"frmPassword"});
    // Closed by its frame: the same.
    ui->onModal("frmPassword", [&](forms::Form& f) { forms::test::close(f); });
    real->mnuFilePreferences_Click();
    // The count grows by just one, the second prompt, so closing the frame opened no preferences
    // either.
    EXPECT_EQ(ui->modalForms.size(), 2u);

    // An empty entry, a wrong case, then the password; then every protection off removes it.
    ui->onModal("frmPassword", [&](forms::Form& f) {
        EXPECT_EQ(f.Caption(), "T461");
        // OK on the empty box gives T459 and keeps the prompt open for the next try.
        forms::test::click(*f.control("cmdOK"));
        typePassword(f, "secret");
        // "secret" differs from "Secret" only in case and is refused with T464, so the comparison
        // is case-sensitive.
        forms::test::click(*f.control("cmdOK"));
        text(f, "txtPassword").setText("");
        typePassword(f, "Secret");
        forms::test::click(*f.control("cmdOK"));
    });
    ui->onModal("frmPreferences", [&](forms::Form& f) {
        // The box is enabled because ProtectRFLink is 1, but it starts empty: the stored hash is
        // not shown.
        EXPECT_TRUE(text(f, "txtPassword").Enabled());
        EXPECT_EQ(text(f, "txtPassword").Text(), "");
        // chkClient stands for ProtectRFLink, the only protection set, so this click clears the
        // last one and the password box is disabled with it.
        forms::test::click(box(f, "chkClient"));
        EXPECT_FALSE(text(f, "txtPassword").Enabled());
        forms::test::click(*f.control("cmdOK"));
    });
    ui->messages.clear();
    real->mnuFilePreferences_Click();
    std::vector<std::string> prompts;
    for (const auto& m : ui->messages) prompts.push_back(m.request.prompt);
    // Three OKs on the prompt gave two messages, and the OK of the preferences gave none, since
    // without a protection no password is demanded.
    EXPECT_EQ(prompts, (std::vector<std::string>{"T459", "T464"}));
    // Storing with no protection left also drops the hash, which is why the next opening goes
    // straight to the preferences.
    EXPECT_EQ(M().Atf.UserPassword, "");
    EXPECT_EQ(M().Atf.ProtectRFLink, 0);
    // Preferences no longer ask.
    ui->modalForms.clear();
    ui->onModal("frmPreferences", [&](forms::Form& f) { forms::test::click(*f.control("cmdCancel")); });
    real->mnuFilePreferences_Click();
    EXPECT_EQ(ui->modalForms, std::vector<std::string>{"frmPreferences"});
}

TEST_F(PreferencesDialogs, TemplateWithoutLookupsOrRFReadingCannotProtectThem) {
    M().Atf.AtfLookupCount = 0;
    M().Atf.AtfLookupEnabled[1] = false;
    M().Atf.AtfRFReadingForm = false;
    // The stored protection contradicts the template on purpose. No password is set, so the
    // preferences open without a prompt.
    M().Atf.ProtectDataEditing = 1;
    ui->onModal("frmPreferences", [&](forms::Form& f) {
        EXPECT_FALSE(box(f, "chkDataEditing").Enabled());
        EXPECT_EQ(box(f, "chkDataEditing").Value(), 0);
        EXPECT_FALSE(box(f, "chkRFReading").Enabled());
        forms::test::click(*f.control("cmdOK"));
    });
    real->mnuFilePreferences_Click();
    // OK writes back what the disabled box shows, so the stale 1 becomes 0.
    EXPECT_EQ(M().Atf.ProtectDataEditing, 0);
}

} // namespace
} // namespace dbm
