// Files and folders the user may not read or write: an open or a save that is refused is
// reported and loses nothing; a language folder is offered whatever its permissions.
#include <fstream>
#include <iterator>

#include "Permissions.h"
#include "shell_fixture.h"

namespace designer::testing {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using corvane::test::ScopedPermissionChecks;

class ReadOnlyFolder : public ShellTest {
protected:
    ~ReadOnlyFolder() override {
        std::error_code ec;
        fs::permissions(locked(), fs::perms(0755), ec); // so that the temporary folder can go
    }
    fs::path locked() const { return tmp_.path() / "locked"; }
};

// The old file survives, the user is told the path and the reason, and the project keeps its
// flags, name and path.
TEST_F(ReadOnlyFolder, SaveIsReportedAndLosesNothing) {
    struct Case {
        const char* name;
        const char* chosen; // the file answered in the save dialog; nothing: the project's own file
    };
    const Case cases[] = {
        {"Save over the project's file", nullptr},
        {"Save As to a new file", "New.crv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        fs::create_directories(locked());
        fs::permissions(locked(), fs::perms(0755));
        fs::remove_all(locked());
        fs::create_directories(locked());
        frmQuornwork& win = start();
        const fs::path own = locked() / "Orders.crv";
        services_.answerFile(own.string());
        win.menuSaveas.userChoose();
        ASSERT_EQ(readAll(own).size(), 18942u);
        const std::string old = readAll(own);

        fs::permissions(locked(), fs::perms(0555));
        DesignerState& s = State();
        s.SX.Prompts.MainMenu[0].set("Changed");
        s.PjtModified = 1;
        services_.messages.clear();
        {
            ScopedPermissionChecks checks;
            if (c.chosen) {
                services_.answerFile((locked() / c.chosen).string());
                win.menuSaveas.userChoose();
            } else {
                win.menuSave.userChoose();
            }
        }
        const fs::path target = c.chosen ? locked() / c.chosen : own;
        ASSERT_EQ(services_.messages.size(), 1u);
        const auto& box = services_.messages[0].request;
        EXPECT_EQ(box.icon, forms::mb::Critical);
        EXPECT_NE(box.prompt.find(target.string()), std::string::npos) << box.prompt;
        EXPECT_NE(box.prompt.find("Permission denied"), std::string::npos) << box.prompt;
        EXPECT_EQ(s.PjtModified, 1);
        EXPECT_EQ(s.PjtSaved, 1);
        EXPECT_EQ(s.PjtPath, own.string());
        EXPECT_EQ(s.PjtName, "Orders");
        EXPECT_EQ(readAll(own), old);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(locked())) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"Orders.crv"});
    }
}

// A project file the user may not read leaves the project in the window as it was.
TEST_F(ShellTest, UnreadableFileIsReportedAndTheProjectStays) {
    frmQuornwork& win = start();
    const fs::path file = tmp_.path() / "Other.crw";
    State().TerminalType = kTypeRWlan;
    win.PjtInit();
    services_.answerFile(file.string());
    win.menuSaveas.userChoose();
    ASSERT_EQ(readAll(file).size(), 4881u);
    fs::permissions(file, fs::perms(0200));

    State().TerminalType = kTypeS;
    win.PjtInit();
    DesignerState& s = State();
    s.PjtName = "orders";
    s.PjtModified = 1;
    s.SX.Prompts.MainMenu[0].set("Kept");
    const std::string sx(reinterpret_cast<const char*>(&s.SX), sizeof s.SX);
    services_.messages.clear();
    services_.answerMessage(forms::mb::No); // drop the changes when the open goes ahead
    services_.answerFile(file.string());
    {
        ScopedPermissionChecks checks;
        win.menuOpen.userChoose();
    }
    ASSERT_EQ(services_.messages.size(), 2u); // the save question, then the failure
    const auto& box = services_.messages[1].request;
    EXPECT_EQ(box.icon, forms::mb::Critical);
    EXPECT_EQ(box.title, "Loomcraft");
    EXPECT_NE(box.prompt.find(file.string()), std::string::npos) << box.prompt;
    EXPECT_NE(box.prompt.find("Permission denied"), std::string::npos) << box.prompt;
    EXPECT_EQ(s.TerminalType, kTypeS);
    EXPECT_EQ(s.PjtName, "orders");
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s.SX), sizeof s.SX), sx);
    EXPECT_EQ(win.TreeView1.NodeCount(), 33);
    EXPECT_EQ(win.Caption(), "untitled(Corvane S) - Loomcraft");
}

// A language folder is offered whatever its permission bits, by name like every other.
TEST_F(ShellTest, LanguageFolderWithoutWritePermissionIsOffered) {
    addLanguage("English");
    addLanguage("Deutsch", "[Quornwork]\nDefault Project Name=unbenannt\n");
    fs::permissions(programDir() / "Language" / "Deutsch", fs::perms(0555));
    writeSettings("[Language Option]\nCurrent Language=Deutsch\n");
    frmQuornwork& win = start();
    std::vector<std::string> menu;
    for (auto* item : win.mnuSubLanguage) menu.push_back(item->Caption() + (item->Checked() ? "*" : ""));
    EXPECT_EQ(menu, (std::vector<std::string>{"Deutsch*", "English"}));
    EXPECT_EQ(win.Caption(), "unbenannt(Corvane S) - Loomcraft");
}

} // namespace
} // namespace designer::testing
