// What MakeTPK does when it cannot write everything, or should write nothing; and the text helpers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>

#include "FileSizeLimit.h"
#include "Permissions.h"
#include "generator/tests/maketpk_fixture.h"
#include "generator/text.h"
#include "platform/core/codepage.h"

namespace generator::test {
namespace {

TEST(TextHelpers, Table) {
    // Each double quote and each backslash gets a backslash in front; the raw literals show the
    // text as it stands in the file.
    EXPECT_EQ(escape_text(R"(a"b\c\")"), R"(a\"b\\c\\\")");
    EXPECT_EQ(escape_text(""), "");
    // 表 (95 5C) and ソ (83 5C) end in the byte of a backslash: one in a double-byte code page,
    // two backslashes in a single-byte one.
    const std::string text = "\x95\x5C\"\x83\x5C\\";
    // The code page holds for the whole process. In cp932 the 5C after 95 or 83 is a trail byte
    // and stays single; in cp1252 it is a character of its own and is doubled. The empty name set
    // afterwards takes the choice back for later tests.
    platform::codepage::setCurrent("cp932");
    EXPECT_EQ(escape_text(text), "\x95\x5C" R"(\")" "\x83\x5C" R"(\\)");
    platform::codepage::setCurrent("cp1252");
    EXPECT_EQ(escape_text(text), "\x95" R"(\\\")" "\x83" R"(\\\\)");
    platform::codepage::setCurrent("");
    EXPECT_EQ(int_to_text(0), "0");
    EXPECT_EQ(int_to_text(-32768), "-32768");
    EXPECT_EQ(int_to_text(400000), "400000");
    EXPECT_EQ(dir_of_path("/a/b/main.tpk"), "/a/b");
    // A bare name and a file in the root both give an empty folder.
    EXPECT_EQ(dir_of_path("main.tpk"), "");
    EXPECT_EQ(dir_of_path("/main.tpk"), "");
    // CR and LF are replaced one by one, so the pair gives two blanks.
    EXPECT_EQ(kit_text("a\r\nb\nc"), "a  b c");

    kit() = KitProject{};
    struct Case {
        int16_t count;
        std::string text;
    };
    kit().Startup.Delimiter_ASCII[0] = 44;
    kit().Startup.Delimiter_ASCII[1] = 0x13b;   // taken as its low 8 bits: ';'
    kit().Startup.Delimiter_ASCII[2] = 9;
    // A count of 7 still gives three characters, because the codes end at the first zero, here
    // index 3. A negative count gives none. The second code shows the cut: 0x13b & 0xff = 0x3b.
    for (const Case& c : {Case{0, ""}, Case{-1, ""}, Case{1, ","}, Case{2, ",;"}, Case{3, ",;\t"}, Case{7, ",;\t"}}) {
        kit().Startup.Delimiter = c.count;
        EXPECT_EQ(delimiter_text(), c.text) << c.count;
    }
    // The project is shared by the whole process, so it is emptied again for the next test.
    kit() = KitProject{};
}

TEST_F(MakeTpkTest, MissingPackagesFolderFailsButWritesTheMainFile) {
    fs::remove_all(out() / "packages");
    EXPECT_FALSE(run());
    EXPECT_EQ(main(), slurp(fs::path(GOLDEN_DIR) / "empty_project.tpk"));
    // The index is stored although the run fails: the missing folder stops neither the main file
    // nor the ini.
    EXPECT_EQ(slurp(ini()), "[Build Option]\r\nDB Index=2\r\n");
}

TEST_F(MakeTpkTest, MainFileThatCannotBeCreatedWritesNothing) {
    spit(ini(), "[Build Option]\r\nDB Index=7\r\n");
    EXPECT_FALSE(makeTpk((dir_.path() / "missing" / "main.tpk").string()));
    EXPECT_EQ(slurp(ini()), "[Build Option]\r\nDB Index=7\r\n");
    EXPECT_FALSE(fs::exists(package("UsrFrmWidget")));
    // An empty call list shows that the table builder was not reached either, just as the stored
    // index 7 did not move.
    EXPECT_EQ(calls(), "");
}

TEST_F(MakeTpkTest, MainFileHittingTheFileSizeLimitFails) {
    bool ok{};
    {
        // The limit lasts for this block only, so that reading back and reporting happen without
        // it. The file keeps the 2048 bytes that fitted.
        corvane::test::FileSizeLimit limit(2048);
        ASSERT_TRUE(limit.ok());
        ok = run();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(main().size(), 2048u);
}

TEST_F(MakeTpkTest, IniThatCannotBeWrittenFails) {
    spit(ini(), "[Build Option]\r\nDB Index=7\r\n");
    inputForm(0, "A", 3); // a saving form: its output database shows the index read
    fs::permissions(app(), fs::perms::owner_read | fs::perms::owner_exec);
    bool ok = true;
    {
        corvane::test::ScopedPermissionChecks asUser;
        ok = run();
    }
    // Given back before the expectations, so that the folder can be removed whatever their
    // outcome.
    fs::permissions(app(), fs::perms::owner_all);
    EXPECT_FALSE(ok);
    EXPECT_EQ(slurp(ini()), "[Build Option]\r\nDB Index=7\r\n");
    // The index was read before the write failed: 7 names the output database.
    EXPECT_NE(main().find("Db.restore_db(\"Db7\");\r\n"), std::string::npos);
}

TEST_F(MakeTpkTest, ProjectsThatCannotBeWrittenWriteNothing) {
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"EmptyAppPath", [] { kit().AppPath.clear(); }},
        {"FormFont3", [] { inputForm(4, "F", 2); kit().Forms[4].Font = 3; }},
        {"FormFontNegative", [] { inputForm(4, "F", 2); kit().Forms[4].Font = -1; }},
        {"FormFontType2", [] { inputForm(0, "F", 2); kit().Forms[0].FontType = 2; }},
        {"MenuFont3", [] { kit().Menus[9].Items[0].Item_Caption = "x"; kit().Menus[9].Font = 3; }},
        {"MenuFontType-1", [] { kit().Menus[9].Items[0].Item_Caption = "x"; kit().Menus[9].FontType = -1; }},
    };
    // The fonts are set on records in use, since others are not checked. An empty packages folder,
    // no main file and no ini show that the check comes before the first write.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit() = KitProject{};
        kit().AppPath = app().string();
        c.set();
        EXPECT_FALSE(run());
        EXPECT_FALSE(fs::exists(mainFile()));
        EXPECT_FALSE(fs::exists(ini()));
        EXPECT_TRUE(fs::is_empty(out() / "packages"));
    }
}

TEST_F(MakeTpkTest, FontsOfRecordsNotInUseAreNotChecked) {
    kit().Forms[1].Font = 3;          // not in use: index 3 is loaded, as the header's loop has it
    kit().Menus[2].FontType = 7;      // not in use, index 21 outside FontArray: skipped
    kit().Forms[3].Font = -40;
    kit().FontArray[3] = "odd";
    ASSERT_TRUE(run());
    EXPECT_NE(main().find("System.ldfont(' ','~'-' '+129,\"odd.tfn\");\r\nSystem.ldfont(32"), std::string::npos);
    // Bits 0 and 1 give 3, and the odd font's index 3 adds 1 << 3 = 8. The index 21 and the
    // negative one leave no bit.
    EXPECT_EQ(kit().FontFlag, 3 | 8);
}

TEST_F(MakeTpkTest, LineBreaksInNamesReachNoHeaderLine) {
    kit().Setting.W_Save_into_Different_Table = 1;
    inputForm(0, "Two\r\nLines", 3);
    kit().Lookups[0].Number_of_Fields = 1;
    kit().Lookups[0].TableName = "T\nX";
    ASSERT_TRUE(run());
    // CR LF in the form's name becomes two blanks and the lone LF in the table's name one. A break
    // left in would add a line to a header that is laid out by lines.
    EXPECT_EQ(slurp(header("Db0")), "Db0\r\n[Output Database]\r\nDT1\r\n[Two  Lines Data]\r\n[]");
    EXPECT_EQ(slurp(header("Db1")), "Db1\r\n[Lookup Database]\r\nTbl1\r\n[T X]\r\n[]");
}

TEST_F(MakeTpkTest, AMainFileWithoutFolderPutsItsPackagesInTheCurrentFolder) {
    const fs::path cwd = fs::current_path();
    fs::current_path(out());
    const bool ok = makeTpk("relative.tpk");
    // The current folder belongs to the process, so it is restored before an expectation can fail;
    // the paths checked below are absolute.
    fs::current_path(cwd);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fs::exists(out() / "relative.tpk"));
    EXPECT_TRUE(fs::exists(package("UsrFrmWidget")));
}

} // namespace
} // namespace generator::test
