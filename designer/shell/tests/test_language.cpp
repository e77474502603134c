// The window's language binding and the Language menu's switch.
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "shell_fixture.h"

namespace designer::testing {
namespace {

using forms::test::clickNode;

// A language with a few of the window's keys and texts of other sections.
const char* const kDeutsch =
    "[Quornwork]\n"
    "Menu File=&Datei\n"
    "Menu Type Corvane_R=Corvane R (X)\n"
    "Menu Download Program=Programm laden\n"
    "Menu Type Convert=Umwandeln in\n"
    "Type Corvane_R=Typ R\n"
    "Toolbar Button2=Oeffnen\n"
    "TreeView Template=Vorlage\n"
    "Default Project Name=unbenannt\n"
    "[Menu]\n"
    "TreeView Menu=Men\xfcs\n"
    "[Form]\n"
    "Default Form Name=Maske\n"
    "[Settings]\n"
    "TreeView Settings subitem2=Sicherheit\n"
    "[XWStartup]\n"
    "TreeView Startup=Start WLAN\n"
    "[WForm]\n"
    "TreeView Form=Masken WLAN\n";

// Finds a menu entry by its caption, because the tests know languages by name while the menu is
// reached by index. The first match wins, and -1 means no entry has the name, so a result that may
// be -1 has to be checked before it is used as an index, as choose does.
int languageIndex(frmQuornwork& w, const std::string& name) {
    for (int i = 0; i < w.mnuSubLanguage.Count(); ++i)
        if (w.mnuSubLanguage[i].Caption() == name) return i;
    return -1;
}

struct Shown {
    forms::Control* control;
    std::string text;
};

// Shared helpers for switching the language as a user would and for reading tooltips and tree
// nodes. The code page is set by a free function and not on an object of the test, so the
// destructor sets it again and cp1252 does not stay behind for the tests that follow in the same
// process.
class LanguageTest : public ShellTest {
protected:
    LanguageTest() { platform::codepage::setCurrent("cp1252"); } // the fixture's file is cp1252
    ~LanguageTest() override { platform::codepage::setCurrent(""); }

    // Goes through the menu entry's userChoose, so the window's own handler does the switch.
    // ASSERT_GE leaves only this helper when the language is missing: the entry at -1 is not
    // touched, but the calling test runs on after the reported failure.
    void choose(const std::string& language) {
        const int i = languageIndex(w(), language);
        ASSERT_GE(i, 0) << language;
        w().mnuSubLanguage[i].userChoose();
    }
    // Buttons count from 1 here, in step with the language file's key: "Toolbar Button2" is the
    // text of tip(2).
    std::string tip(int button) { return w().Toolbar1.Buttons(button).toolTip; }
    std::string node(const char* key) { return w().TreeView1.Nodes(key).Text(); }
};

// One table of texts is read three times: after the start, after the switch to Deutsch and after
// the switch back. Rows whose key is absent from kDeutsch carry the same text in both columns,
// which shows that a partial language file replaces only what it names.
TEST_F(LanguageTest, OverriddenKeysShowInMenusTooltipsAndTreeAndSwitchBackRestores) {
    addLanguage("Deutsch", kDeutsch);
    addLanguage("English");
    frmQuornwork& win = start();

    // What the built-in texts give, and what the fixture changes.
    struct Text {
        // A function and not a string, so that every pass over the table reads the window's
        // present text.
        std::function<std::string()> shown;
        const char* english;
        const char* deutsch;
    };
    // Some texts are put together from several keys. The convert command joins "Menu Type Convert"
    // and "Type Corvane_R" into "Umwandeln in Typ R", while the terminal type entry takes "Menu
    // Type Corvane_R" and becomes "Corvane R (X)". A form node is the default form name, a blank
    // and its number: "Maske" gives "Maske 10".
    const std::vector<Text> texts = {
        {[&] { return win.menuFile.Caption(); }, "&File", "&Datei"},
        {[&] { return win.menuOpen.Caption(); }, "&Open...", "&Open..."},
        {[&] { return win.TerminalTypeS.Caption(); }, "Corvane S", "Corvane S"},
        {[&] { return win.TerminalTypeX.Caption(); }, "Corvane R", "Corvane R (X)"},
        {[&] { return win.TerminalTypeSW.Caption(); }, "Corvane S WLAN", "Corvane S WLAN"},
        {[&] { return win.TerminalTypeW.Caption(); }, "Corvane R WLAN", "Corvane R WLAN"},
        {[&] { return win.menuTypeCon.Caption(); }, "Convert to Corvane R", "Umwandeln in Typ R"},
        {[&] { return win.menuDwPrg.Caption(); }, "Download Program", "Programm laden"},
        {[&] { return win.menuLookup.Caption(); }, "Download Lookup table", "Download Lookup table"},
        {[&] { return win.menuReceiveData.Caption(); }, "Receive data", "Receive data"},
        {[&] { return win.menuAbout.Caption(); }, "&About Loomcraft...", "&About Loomcraft..."},
        {[&] { return win.mnuLanguage.Caption(); }, "&Language", "&Language"},
        {[&] { return tip(1); }, "New", "New"},
        {[&] { return tip(2); }, "Open", "Oeffnen"},
        {[&] { return tip(3); }, "Save", "Save"},
        {[&] { return node("R"); }, "Application Template", "Vorlage"},
        {[&] { return node("St"); }, "Startup", "Startup"},
        {[&] { return node("L"); }, "Lookup Table", "Lookup Table"},
        {[&] { return node("M"); }, "Menu", "Men\u00fcs"}, // the file's code page, shown as Unicode
        {[&] { return node("Init"); }, "Initial", "Initial"},
        {[&] { return node("Sec"); }, "Security", "Sicherheit"},
        {[&] { return node("FunKey"); }, "Function Key", "Function Key"},
        {[&] { return node("Form1"); }, "Form 1", "Maske 1"},
        {[&] { return node("Form10"); }, "Form 10", "Maske 10"},
        {[&] { return node("Menu10"); }, "Menu 10", "Menu 10"},
        {[&] { return node("Lookup3"); }, "Tbl 3", "Tbl 3"},
    };
    auto expectAll = [&](bool deutsch) {
        // Counting by index lets a failure name its row, since the rows hold nothing else to tell
        // them apart.
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].shown(), deutsch ? texts[i].deutsch : texts[i].english) << "text " << i;
    };

    expectAll(false);

    choose("Deutsch");
    expectAll(true);
    EXPECT_EQ(State().LangName, "Deutsch");
    EXPECT_EQ(State().LangFile, (programDir() / "Language" / "Deutsch" / "Deutsch.lng").string());
    EXPECT_TRUE(win.mnuSubLanguage[languageIndex(win, "Deutsch")].Checked());
    EXPECT_FALSE(win.mnuSubLanguage[languageIndex(win, "English")].Checked());

    // English was added without texts of its own, so going back has to undo every German text and
    // not just lay a second file over the first.
    choose("English");
    expectAll(false);
    EXPECT_TRUE(win.mnuSubLanguage[languageIndex(win, "English")].Checked());
    EXPECT_FALSE(win.mnuSubLanguage[languageIndex(win, "Deutsch")].Checked());
}

// The expected list fixes the order: commit the open edit, bind the language on the batch and
// wireless pages, then load values and show the selected form again. The last two calls belong to
// the node chosen below: Form3 is index 2, and its label already has the new name, "Maske 3".
TEST_F(LanguageTest, SwitchRebindsPagesInOrderThenShowsTheSelectedNodeAgain) {
    addLanguage("Deutsch", kDeutsch);
    addLanguage("English");
    frmQuornwork& win = start();
    // Brings the form page to the front, which is why the commit is asked of ucForm. The mark
    // comes after the click, so neither the start nor the click adds calls to the list.
    clickNode(win.TreeView1, "Form3");
    mark();
    choose("Deutsch");
    // An edit left open on the page in front is committed before anything is rebound.
    EXPECT_EQ(callsSinceMark(),
              (std::vector<std::string>{
                  "ucForm.CommitOpenEdit", "ucStartup.BindLanguage", "ucInitSettings.BindLanguage", "ucXInitSettings.BindLanguage",
                  "ucSecurity.BindLanguage", "ucFunKey.BindLanguage", "ucBarcode.BindLanguage",
                  "ucForm.BindLanguage", "ucMenu.BindLanguage", "ucLookup.BindLanguage",
                  "ucWStartup.BindLanguage", "ucWForm.BindLanguage", "ucWMenu.BindLanguage",
                  "ucWLookup.BindLanguage", "ucStartup.BindValue", "ucWStartup.BindValue",
                  "ucForm.BindValue[2]", "ucForm.LabelName=Maske 3"}));
    EXPECT_FALSE(win.pb1.Visible());
    // The bar is hidden after the switch but keeps its last value. The next test relies on this
    // when it takes a value of 0 as proof that no switch ran.
    EXPECT_EQ(win.pb1.Value(), 6);
}

TEST_F(LanguageTest, ChoosingTheCheckedLanguageDoesNothing) {
    addLanguage("Deutsch", kDeutsch);
    addLanguage("English");
    writeSettings("[Language Option]\nCurrent Language=Deutsch\n");
    frmQuornwork& win = start();
    // A caption that neither language has. Binding the language again would put "&Datei" over it,
    // so its survival shows that the switch was skipped.
    win.menuFile.setCaption("changed");
    mark();
    choose("Deutsch");
    EXPECT_TRUE(callsSinceMark().empty());
    EXPECT_EQ(win.menuFile.Caption(), "changed");
    EXPECT_EQ(win.pb1.Value(), 0); // the bar never ran
}

TEST_F(LanguageTest, ProjectTextsStayAndNewProjectsTakeTheNewLanguage) {
    addLanguage("Deutsch", kDeutsch);
    addLanguage("English");
    frmQuornwork& win = start();
    DesignerState& s = State();
    // Copies taken before the switch; comparing the record with itself afterwards would pass
    // whatever the switch had done to it.
    const std::string prompt(s.SX.Form[0].Prompt[0].raw());
    const std::string menu(s.SX.Menu[0].Menu_Caption.raw());
    const std::string mainMenu(s.SX.Prompts.MainMenu[0].raw());

    choose("Deutsch");
    EXPECT_EQ(std::string(s.SX.Form[0].Prompt[0].raw()), prompt);
    EXPECT_EQ(std::string(s.SX.Menu[0].Menu_Caption.raw()), menu);
    EXPECT_EQ(std::string(s.SX.Prompts.MainMenu[0].raw()), mainMenu);
    // The switch does not count as an edit of the project, and the open project keeps the name it
    // was given under the old language.
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_EQ(s.PjtName, "untitled");
    EXPECT_EQ(win.Caption(), "untitled(Corvane S) - Loomcraft");

    win.menuNew.userChoose();
    EXPECT_EQ(win.Caption(), "unbenannt(Corvane S) - Loomcraft");
}

// The wireless tree reads [XWStartup] and [WForm] for its startup and form headings, where the
// batch tree uses others. kDeutsch has no [WMenu] section, so "M" stays "Menu" although [Menu] has
// a German text. Single forms still take their name from [Form].
TEST_F(LanguageTest, WirelessTreeTakesItsOwnSections) {
    addLanguage("Deutsch", kDeutsch);
    writeSettings("[Language Option]\nCurrent Language=Deutsch\n[Terminal Option]\nCurrent TerminalType=Corvane R WLAN\n");
    frmQuornwork& win = start();
    EXPECT_EQ(node("R"), "Vorlage");
    EXPECT_EQ(node("St"), "Start WLAN");
    EXPECT_EQ(node("F"), "Masken WLAN");
    EXPECT_EQ(node("M"), "Menu");
    EXPECT_EQ(node("Form5"), "Maske 5");
    EXPECT_EQ(node("Lookup1"), "Tbl 1");
    // The wireless tree is smaller: it has no node for a single menu and stops at Form5, where the
    // batch tree goes on to Form10.
    EXPECT_EQ(win.TreeView1.find("Menu1"), nullptr);
    EXPECT_EQ(win.TreeView1.find("Form6"), nullptr);
    // The type name has no German key here, so a translated verb stands before a built-in name.
    // The caption is bound even though the command is hidden for this terminal type.
    EXPECT_EQ(win.menuTypeCon.Caption(), "Umwandeln in Corvane S");
    EXPECT_FALSE(win.menuTypeCon.Visible());
}

// The start in Deutsch matters: a switch that merely kept the present texts when it found no file
// would leave "&Datei" in place. The chosen name is still stored as the current language.
TEST_F(LanguageTest, FolderWithoutLanguageFileFallsBackToBuiltInTexts) {
    addLanguage("Deutsch", kDeutsch);
    addLanguage("Leer");
    writeSettings("[Language Option]\nCurrent Language=Deutsch\n");
    frmQuornwork& win = start();
    EXPECT_EQ(win.menuFile.Caption(), "&Datei");
    choose("Leer");
    EXPECT_EQ(State().LangName, "Leer");
    EXPECT_EQ(win.menuFile.Caption(), "&File");
    EXPECT_EQ(node("Form2"), "Form 2");
    EXPECT_EQ(tip(2), "Open");
}

} // namespace
} // namespace designer::testing
