// The start-up page hosted by the main window: the lookup page's field count adds the lookup node,
// a typed prompt reaches the saved file at its offset, the language switch renews only an untouched
// project's prompts, the conversion renews the defaults shown, and Tab leaves for the project tree.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "designer/pages/forms/uclookup.h"
#include "designer/pages/startup/ucstartup.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/project/construction.h"
#include "designer/project/record_io.h"
#include "platform/forms/test.h"

namespace designer::startuppage_tests {
namespace {

namespace ft = forms::test;

// Returns an empty string when the file ends before offset + n, so a short or missing file fails
// the comparison and substr gets no offset beyond the end.
std::string FileBytes(const std::filesystem::path& path, std::size_t offset, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return offset + n <= all.size() ? all.substr(offset, n) : std::string();
}

class HostedStartupPage : public pagetest::HostedPageFixture<ucStartup, PageId::ucStartup> {
protected:
    void AddLanguage(const std::string& name, const std::string& text) {
        const auto folder = tmp / "program" / "Language" / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (name + ".lng"), std::ios::binary) << text;
    }
    // The return leaves at the first match, so ADD_FAILURE is reached only when no entry carries
    // the name; it records the failure and lets the test go on.
    void ChooseLanguage(const std::string& name) {
        for (int i = 0; i < win->mnuSubLanguage.Count(); ++i)
            if (win->mnuSubLanguage[i].Caption() == name) return win->mnuSubLanguage[i].userChoose();
        ADD_FAILURE() << "no language " << name;
    }
    // Focus comes first because the start-up page's text handlers store an edit only when
    // FocusName names the box that changed.
    void TypeInto(forms::TextBox& box, const std::string& text) {
        ft::focus(box);
        ft::type(*win, text);
    }
    void PromptNode(const std::string& key) { ft::clickNode(Page().tvPrompt, key); }
    // raw() keeps the padding, so the tests compare the whole field: text, blanks up to the line
    // width, then NULs.
    std::string MainMenuLine() const { return std::string(s.SX.Prompts.MainMenu[0].raw()); }
    std::string SaveAs(const std::string& name) {
        const auto file = tmp / name;
        // The answer is queued before the menu is chosen, since the dialog asks for it while
        // userChoose runs.
        services.answerFile(file.string());
        win->menuSaveas.userChoose();
        return file.string();
    }

public:
    // What makes a project's prompts the user's own.
    void TypeALine() { TypeInto(Page().txtPrompt(0), "Mine"); }
    void Save() { SaveAs("Saved.crv"); }
    // Imports a copy of the project's own record, so no prompt text changes and PromptsImported is
    // what sets the project apart from an untouched one. An ASSERT here leaves this function only,
    // not the calling test.
    void Import() {
        const auto file = tmp / "Import.crv";
        auto record = std::make_unique<SXProjectRecord>(s.SX);
        record->Tag.set("CrvS-1.12");
        ASSERT_TRUE(WriteProjectFile(file, *record).ok);
        services.answerFile(file.string());
        ft::click(Page().cmdImp);
        ASSERT_EQ(s.PromptsImported, kTrue);
    }
};

TEST_F(HostedStartupPage, TheRealPageServesTheStartupNode) {
    Start(kTypeS);
    ASSERT_NE(dynamic_cast<ucStartup*>(&win->page(PageId::ucStartup)), nullptr) << "the real page replaces the stand-in";
    ChooseNode("St");
    EXPECT_EQ(Page().Prmfra.Caption(), "Main Menu (2 x 16)");
    EXPECT_EQ(Page().cmbDelimiter.ListIndex(), 1);
    EXPECT_EQ(Page().txtValue(0).Text(), "44");
    // Showing the project sets many controls, and none of their handlers may mark it as modified.
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(HostedStartupPage, TheLookupPagesFieldCountAddsAndRemovesTheLookupNode) {
    Start(kTypeS);
    ucStartup& p = Page();
    EXPECT_EQ(p.tvPrompt.find("LoadLookup"), nullptr);
    ChooseNode("Lookup2");
    auto& lookup = dynamic_cast<ucLookup&>(win->page(PageId::ucLookup));
    // One table with a field is enough for SetLookupPromt to add the node; the backspace below
    // empties the count again and the node has to go.
    TypeInto(lookup.txtNumber, "3");
    ASSERT_NE(p.tvPrompt.find("LoadLookup"), nullptr);
    EXPECT_EQ(p.tvPrompt.Nodes("TransFile").LastChild()->Key(), "LoadLookup");
    EXPECT_EQ(p.tvPrompt.Nodes("LoadLookup").Text(), "3 Get Lookup");

    TypeInto(lookup.txtNumber, "\b");
    EXPECT_EQ(p.tvPrompt.find("LoadLookup"), nullptr);
}

TEST_F(HostedStartupPage, ASecondErrorMessageLineIsSavedAtItsOffset) {
    Start(kTypeS);
    ChooseNode("St");
    PromptNode("ErrorMsg");
    TypeInto(Page().txtPrompt(1), "Too short!");
    EXPECT_EQ(s.PjtModified, 1);
    const std::string file = SaveAs("Prompts.crv");
    // Ten characters, six blanks up to the width of 16 and five NULs make up the 21-byte field.
    EXPECT_EQ(FileBytes(file, 18210, 21), "Too short!" + std::string(6, ' ') + std::string(5, '\0'));
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(HostedStartupPage, ALanguageSwitchRenewsOnlyTheDefaultsOfAnUntouchedProject) {
    AddLanguage("English", "");
    AddLanguage("Deutsch", "[SPrompts]\nDefault small MainMenu Item1=1.Programm\n");
    const std::string english = "1.Run Prog." + std::string(5, ' ') + std::string(5, '\0');
    const std::string deutsch = "1.Programm" + std::string(6, ' ') + std::string(5, '\0');

    struct Case {
        const char* name;
        // Null for the untouched case. The helpers it points to are public because a derived test
        // class may not form &HostedStartupPage::Name for a protected member.
        void (HostedStartupPage::*touch)();
        std::string after;
    };
    // Saving and importing leave the English bytes as they were, yet the later switch to Deutsch
    // must not replace them.
    const Case cases[] = {
        {"untouched", nullptr, deutsch},
        {"a typed prompt line", &HostedStartupPage::TypeALine, "Mine" + std::string(12, ' ') + std::string(5, '\0')},
        {"saved", &HostedStartupPage::Save, english},
        {"imported", &HostedStartupPage::Import, english},
    };
    for (const Case& c : cases) {
        Start(kTypeS);
        ChooseLanguage("English");
        ASSERT_EQ(MainMenuLine(), english) << c.name;
        ChooseNode("St");
        if (c.touch) (this->*c.touch)();
        ChooseLanguage("Deutsch");
        EXPECT_EQ(MainMenuLine(), c.after) << c.name;
        // The label shows the defaults, so it turns German in all four cases; it holds 16
        // characters because the text stops before the first NUL.
        EXPECT_EQ(Page().lblPrompt(0).Caption(), "1.Programm" + std::string(6, ' ')) << c.name << ": the defaults follow";
        win.reset();
    }
}

TEST_F(HostedStartupPage, TheConversionShowsTheNewTypesDefaultsWithoutChangingTheProject) {
    Start(kTypeS);
    ChooseNode("St");
    EXPECT_EQ(Page().tvPrompt.Nodes("LoadPro").Text(), "1 Get Program");
    win->menuTypeCon.userChoose();
    ASSERT_EQ(s.TerminalType, kTypeR);
    // Taken after the conversion and before the page is shown, so the comparison at the end
    // catches any byte that showing the page writes.
    const std::string converted(reinterpret_cast<const char*>(&s.SX), sizeof s.SX);
    ChooseNode("St");
    EXPECT_EQ(Page().tvPrompt.Nodes("LoadPro").Text(), "1.Get Program");
    EXPECT_EQ(Page().lblPrompt(0).Caption(), "1.Run Program" + std::string(7, ' '));
    EXPECT_EQ(Page().Prmfra.Caption(), "Main Menu (2 x 20)");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s.SX), sizeof s.SX), converted);
}

TEST_F(HostedStartupPage, TabFromResetAllReachesTheProjectTree) {
    Start(kTypeS);
    ChooseNode("St");
    PromptNode("SetPWD");
    // SetPWD shows two lines, so txtPrompt(1) is the last one and its GotFocus puts cmdReset next
    // in the tab order.
    ft::focus(Page().txtPrompt(1));
    ft::tab(*win);
    EXPECT_EQ(win->ActiveControl(), &Page().cmdReset);
    ft::tab(*win);
    EXPECT_EQ(win->ActiveControl(), &win->TreeView1);
}

} // namespace
} // namespace designer::startuppage_tests
