// The wireless start-up page in the main window: where the prompts come from after a new project,
// an import, an open, a save, Reset All and a language switch, and the save question that each
// kind of edit of the page brings at Exit.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/wireless/ucwstartup.h"
#include "designer/project/record_io.h"
#include "platform/forms/test.h"

namespace designer::wireless_tests {
namespace {

namespace ft = forms::test;

// Runs the page inside the main window to show which prompts and flags are left after each way the
// project can change. StartWith writes two language files, starts a new project in English and
// opens the page; the helpers then type, import, save or reset through the controls and menus.
// Page and window share the state s: HasFile, PromptsImported and typed edits decide whether a
// language switch renews the prompts, and PjtModified goes with the save question at Exit.
class HostedWStartupPage : public pagetest::HostedPageFixture<ucWStartup, PageId::ucWStartup> {
protected:
    void AddLanguage(const std::string& name, const std::string& text) {
        const auto folder = tmp / "program" / "Language" / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (name + ".lng"), std::ios::binary) << text;
    }
    void ChooseLanguage(const std::string& name) {
        for (int i = 0; i < win->mnuSubLanguage.Count(); ++i)
            if (win->mnuSubLanguage[i].Caption() == name) return win->mnuSubLanguage[i].userChoose();
        ADD_FAILURE() << "no language " << name;
    }
    std::string FirstLine() const { return std::string(s.W.Prompts.MainMenu[0].raw()); }
    // The language folders are written before Start, and English is chosen outright so the first
    // line does not depend on the language the window starts in. Its file has no entries, which
    // leaves the default text.
    void StartWith(const char* type) {
        AddLanguage("English", "");
        AddLanguage("Deutsch", "[SWPrompts]\nDefault MainMenu Item0=1.Programm\n");
        Start(type);
        ChooseLanguage("English");
        ChooseNode("St");
    }

public:
    // Public like the helpers below: the tests call them through a HostedWStartupPage reference
    // from a derived class, where protected access would not compile.
    std::string SaveAs(const std::string& name) {
        const auto file = tmp / name;
        services.answerFile(file.string());
        win->menuSaveas.userChoose();
        return file.string();
    }
    void TypeLine() {
        ft::focus(Page().txtPrompt(0));
        ft::type(*win, "Mine");
    }
    void Import() {
        const auto file = tmp / "Import.crw";
        // A copy of the current record with only the second line changed, so the first line still
        // reads as in English after an import.
        auto record = std::make_unique<WProjectRecord>(s.W);
        record->Tag.set("CrwS-1.12");
        record->Prompts.MainMenu[1].fit("Imported", 16);
        ASSERT_TRUE(WriteProjectFile(file, *record).ok);
        services.answerFile(file.string());
        ft::click(Page().cmdImp);
        ASSERT_EQ(s.PromptsImported, kTrue);
    }
    void Spin() { ft::clickUp(Page().udComTime); }
    void Reset() {
        ft::focus(Page().txtPrompt(0));
        ft::type(*win, "Temp");
        // Clears the flag set by typing, so a 1 afterwards comes from Reset All.
        s.PjtModified = 0;
        ft::click(Page().cmdReset);
    }
};

const std::string kEnglish = "1.Run Program" + std::string(3, ' ') + std::string(5, '\0');
// 10 characters, 6 blanks to the width of 16, and 5 NULs to the 21-byte field.
const std::string kDeutsch = "1.Programm" + std::string(6, ' ') + std::string(5, '\0');

TEST_F(HostedWStartupPage, ALanguageSwitchRenewsOnlyAnUntouchedProjectsPrompts) {
    struct Case {
        const char* name;
        std::function<void(HostedWStartupPage&)> touch;
        std::string after;
    };
    const Case cases[] = {
        {"new", [](HostedWStartupPage&) {}, kDeutsch},
        {"a typed line", [](HostedWStartupPage& t) { t.TypeLine(); },
         "Mine" + std::string(12, ' ') + std::string(5, '\0')},
        {"saved", [](HostedWStartupPage& t) { t.SaveAs("Saved.crw"); }, kEnglish},
        {"imported", [](HostedWStartupPage& t) { t.Import(); }, kEnglish},
        {"Reset All of a new project", [](HostedWStartupPage& t) { t.Reset(); }, kDeutsch},
    };
    for (const Case& c : cases) {
        StartWith(kTypeSWlan);
        ASSERT_EQ(FirstLine(), kEnglish) << c.name;
        c.touch(*this);
        ChooseLanguage("Deutsch");
        EXPECT_EQ(FirstLine(), c.after) << c.name;
        // The label shows the language's default in each case, even where the project's own text
        // is kept.
        EXPECT_EQ(Page().lblPrompt(0).Caption(), "1.Programm" + std::string(6, ' ')) << c.name;
        win.reset();
    }
}

TEST_F(HostedWStartupPage, OpenSaveImportAndResetSetTheFlagsAsTheWindowExpects) {
    StartWith(kTypeSWlan);
    EXPECT_EQ(s.HasFile, kFalse);
    EXPECT_EQ(s.PromptsImported, kFalse);
    Import();
    EXPECT_EQ(s.PromptsImported, kTrue);
    const std::string file = SaveAs("Flags.crw");
    EXPECT_EQ(s.HasFile, kTrue);
    EXPECT_EQ(s.PromptsImported, kFalse);

    TypeLine();
    TypeLine();
    s.PjtModified = 0;
    ft::click(Page().cmdReset);
    EXPECT_EQ(FirstLine(), kEnglish) << "the prompts of the last save";
    EXPECT_EQ(s.PjtModified, 1);

    // Reset All has marked the project as changed, so No answers the save question before the file
    // is opened.
    services.answerMessage(forms::mb::No);
    services.answerFile(file);
    win->menuOpen.userChoose();
    EXPECT_EQ(s.HasFile, kTrue);
    EXPECT_EQ(s.PromptsImported, kFalse);
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_EQ(Page().txtPrompt(0).Text(), "1.Run Program" + std::string(3, ' '));
}

TEST_F(HostedWStartupPage, EachKindOfEditBringsTheSaveQuestionAtExit) {
    const std::function<void(HostedWStartupPage&)> edits[] = {
        [](HostedWStartupPage& t) { t.TypeLine(); },
        [](HostedWStartupPage& t) { t.Spin(); },
        [](HostedWStartupPage& t) { t.Import(); },
        [](HostedWStartupPage& t) {
            // Saved after typing, so this Reset All goes back to the saved prompts and not to the
            // defaults; it must mark the project all the same.
            t.TypeLine();
            t.SaveAs("Edited.crw");
            t.Reset();
        },
    };
    int n = 0;
    for (const auto& edit : edits) {
        StartWith(kTypeSWlan);
        s.PjtModified = 0;
        edit(*this);
        EXPECT_EQ(s.PjtModified, 1) << "edit " << n;
        services.messages.clear();
        services.answerMessage(forms::mb::Cancel);
        win->menuExit.userChoose();
        EXPECT_EQ(services.messages.size(), 1u) << "edit " << n;
        win.reset();
        ++n;
    }
}

} // namespace
} // namespace designer::wireless_tests
