// Language texts the window shows outside the language binding: the wireless menu page's frame
// caption and the name a reset form's node gets. The language file holds code page bytes; the
// window shows them as the desktop's text, as the binding does.
#include "platform/core/codepage.h"
#include "shell_fixture.h"

namespace designer::testing {
namespace {

using forms::test::clickNode;

class LanguageTexts : public ShellTest {
protected:
    LanguageTexts() {
        platform::codepage::setCurrent("cp1252");
        addLanguage("Deutsch", "[WMenu]\nDefault Menu Name=Men\xfc\n[Form]\nDefault Form Name=Formul\xe4r\n");
        writeSettings("[Language Option]\nCurrent Language=Deutsch\n");
    }
    ~LanguageTexts() override { platform::codepage::setCurrent(""); }
};

TEST_F(LanguageTexts, WirelessMenuCaptionAndResetFormNameAreShownAsText) {
    writeSettings("[Language Option]\nCurrent Language=Deutsch\n[Terminal Option]\nCurrent TerminalType=Corvane R WLAN\n");
    frmQuornwork& win = start();
    EXPECT_EQ(win.TreeView1.Nodes("Form2").Text(), "Formul\u00e4r 2"); // the binding's text, for comparison

    clickNode(win.TreeView1, "M");
    EXPECT_EQ(standin(PageId::ucWMenu).label, "Men\u00fc");

    clickNode(win.TreeView1, "Form2");
    standin(PageId::ucWForm).SimulateReset();
    EXPECT_EQ(win.TreeView1.Nodes("Form2").Text(), "Formul\u00e4r 2");
}

TEST_F(LanguageTexts, BatchResetFormNameIsShownAsText) {
    frmQuornwork& win = start();
    clickNode(win.TreeView1, "Form4");
    standin(PageId::ucForm).SimulateReset();
    EXPECT_EQ(win.TreeView1.Nodes("Form4").Text(), "Formul\u00e4r 4");
    // The record keeps the language file's bytes.
    EXPECT_EQ(State().DefaultFormName, "Formul\xe4r");
}

} // namespace
} // namespace designer::testing
