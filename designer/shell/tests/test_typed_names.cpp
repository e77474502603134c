// Names as the user typed them or the language file holds them, in a cp1252 and a cp932 session:
// every file the designer opens or creates from such a name is found by its UTF-8 name, and the
// caption and the save dialog show the characters, never code-page bytes.
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "designer/project/construction.h"
#include "designer/shell/dlgTessadoConvert.h"
#include "designer/shell/launch.h"
#include "shell_fixture.h"
#include "tests/support/Files.h"
#include "tests/support/TypedNames.h"

namespace designer::testing {
namespace {

namespace fs = std::filesystem;
using corvane::test::kTypedNames;
using corvane::test::ScopedCodePage;
using corvane::test::readBytes;

template <class R> std::vector<std::uint8_t> bytesOf(const R& r) {
    std::vector<std::uint8_t> v(sizeof r);
    std::memcpy(v.data(), &r, sizeof r);
    return v;
}

class TypedNames : public ShellTest {
protected:
    void choose(const fs::path& p) { services_.answerFile(p.string()); }
};

// Save As, Save, Save of a read-only file, the save question, Open of a project and of an older
// template: each with a folder and a file name holding the session's characters beyond ASCII.
TEST_F(TypedNames, EveryProjectFileIsFoundByItsUtf8Name) {
    for (const auto& n : kTypedNames) {
        SCOPED_TRACE(n.codePage);
        ScopedCodePage pinned(n.codePage);
        const std::string name = std::string("P-") + n.text;
        const fs::path dir = tmp_ / (std::string("D-") + n.text);
        fs::create_directories(dir);
        frmQuornwork& win = start();
        DesignerState& s = State();

        // Save As with the name typed without an extension.
        choose(dir / name);
        win.menuSaveas.userChoose();
        ASSERT_TRUE(fs::exists(dir / (name + ".crv")));
        EXPECT_EQ(s.PjtName, name);
        EXPECT_EQ(s.PjtPath, (dir / (name + ".crv")).string());
        EXPECT_EQ(win.Caption(), name + "(Corvane S) - Loomcraft");

        // Save writes to the same file, found again by its name.
        s.SX.Menu[0].Font = 1;
        s.PjtModified = 1;
        win.menuSave.userChoose();
        EXPECT_EQ(readBytes(dir / (name + ".crv")), bytesOf(s.SX));

        // A read-only project file is seen as one: Save asks for another name.
        fs::permissions(dir / (name + ".crv"), fs::perms::owner_read);
        s.PjtModified = 1;
        choose(dir / (name + "-2.crv"));
        win.menuSave.userChoose();
        EXPECT_TRUE(fs::exists(dir / (name + "-2.crv")));
        EXPECT_EQ(services_.fileDialogs.back().fileName, (dir / (name + ".crv")).string());
        EXPECT_EQ(s.PjtName, name + "-2");

        // The save question of New: Yes writes the project's own file.
        const auto saved = readBytes(dir / (name + "-2.crv"));
        s.SX.Menu[0].Font = 0;
        s.PjtModified = 1;
        services_.answerMessage(forms::mb::Yes);
        win.menuNew.userChoose();
        EXPECT_EQ(services_.messages.size(), 1u);
        EXPECT_NE(readBytes(dir / (name + "-2.crv")), saved);
        services_.messages.clear();

        // Open of the project by its name.
        choose(dir / (name + "-2.crv"));
        win.menuOpen.userChoose();
        EXPECT_EQ(s.PjtPath, (dir / (name + "-2.crv")).string());
        EXPECT_EQ(s.PjtName, name + "-2");
        EXPECT_EQ(win.Caption(), name + "-2(Corvane S) - Loomcraft");

        // Open of an older-family template by its name.
        std::vector<char> atx(10510, 0);
        std::memcpy(atx.data(), "7xx-2.00", 8);
        std::ofstream(dir / (name + ".atx"), std::ios::binary).write(atx.data(), std::streamsize(atx.size()));
        services_.onModal("dlgTessadoConvert", [](forms::Form& f) {
            auto& d = static_cast<dlgTessadoConvert&>(f);
            forms::test::click(d.OptATXConvert[1]);
            forms::test::click(d.btnOK);
        });
        choose(dir / (name + ".atx"));
        win.menuOpen.userChoose();
        EXPECT_EQ(s.PjtName, name);
        EXPECT_EQ(win.Caption(), name + "(Corvane R) - Loomcraft");
        EXPECT_TRUE(services_.messages.empty());
        window_.reset();
        forms::resetInstances();
    }
}

// The default project name comes from the language file in the code page: File > New shows it in
// the caption, Save As proposes it and writes it as typed, and the terminal type switch shows
// the same name.
TEST_F(TypedNames, DefaultProjectNameFromAJapaneseLanguageFile) {
    ScopedCodePage pinned("cp932");
    // 表日本 in cp932.
    addLanguage("Japanese", "[Quornwork]\nDefault Project Name=\x95\x5C\x93\xFA\x96\x7B\n");
    writeSettings("[Language Option]\nCurrent Language=Japanese\n[Terminal Option]\nCurrent TerminalType=Corvane S\n");
    frmQuornwork& win = start();
    win.menuNew.userChoose();
    EXPECT_EQ(State().PjtName, "表日本");
    EXPECT_EQ(win.Caption(), "表日本(Corvane S) - Loomcraft");
    // DataLoomcraft's copy of the project is named by the same characters.
    EXPECT_EQ(launch::DbManagerCopyName(State(), 1042), "表日本.1042");

    // Save As proposes the name; Enter takes it in the dialog's folder.
    const fs::path dir = tmp_ / "projects";
    fs::create_directories(dir);
    choose(dir / "表日本");
    win.menuSaveas.userChoose();
    EXPECT_EQ(services_.fileDialogs.back().fileName, "表日本");
    EXPECT_TRUE(fs::exists(dir / "表日本.crv"));
    EXPECT_EQ(win.Caption(), "表日本(Corvane S) - Loomcraft");

    // The switch to S WLAN names the new project the same way.
    win.TerminalTypeSW.userChoose();
    EXPECT_EQ(State().PjtName, "表日本");
    EXPECT_EQ(win.Caption(), "表日本(Corvane S WLAN) - Loomcraft");
}

} // namespace
} // namespace designer::testing
