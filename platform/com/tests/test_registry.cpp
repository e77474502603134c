// The registration file: its format, damaged files, atomic writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "platform/com/registry.h"

namespace {

using com::Registry;

// Checks Registry against exact file texts, both in memory and on disk. The parsing and editing
// tests work on a Registry alone; the disk tests write into a temporary folder, call load, save or
// update, and then compare the bytes or the folder's listing. Damaged inputs run through one
// parameterized test, which expects a refusal that names the place and leaves the file unchanged.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller goes on.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(Registry, ParsesKeysAndValuesWithoutRegardToCase) {
    Registry reg;
    std::string error;
    ASSERT_TRUE(reg.parse("; corvane com registration 1\n"
                          "; a comment\n"
                          "\n"
                          "[CLSID\\{A}\\InprocServer32]\r\n"
                          "@=/opt/lib/a=b.so\n"
                          "ThreadingModel=Apartment\n"
                          "[clsid\\{a}\\Programmable]\n"
                          "[Some.ProgID]\n"
                          "@=\n",
                          error))
        << error;
    // The value splits at the first "=" only, so the second one stays in the path. The key line
    // above ends in CR LF, and the CR is dropped.
    EXPECT_EQ(reg.value("clsid\\{a}\\inprocserver32"), "/opt/lib/a=b.so");
    EXPECT_EQ(reg.value("CLSID\\{A}\\InprocServer32", "threadingmodel"), "Apartment");
    EXPECT_TRUE(reg.hasKey("CLSID\\{A}\\Programmable"));
    // A key without values has no default value, while "@=" below gives one that is empty.
    EXPECT_FALSE(reg.value("CLSID\\{A}\\Programmable"));
    EXPECT_EQ(reg.value("Some.ProgID"), "");
    // Keys below it were listed, but the parent itself was not.
    EXPECT_FALSE(reg.hasKey("CLSID\\{A}"));
    // The two keys spell their parent differently, CLSID\{A} and clsid\{a}, yet count as children
    // of the same one.
    EXPECT_EQ(reg.subkeys("CLSID\\{A}"), (std::vector<std::string>{"InprocServer32", "Programmable"}));
    // CLSID appears once though three lines below it share the level only by path, and the names
    // come without the rest of the path.
    EXPECT_EQ(reg.subkeys(""), (std::vector<std::string>{"CLSID", "Some.ProgID"}));
}

TEST(Registry, SerializesWhatItParses) {
    Registry reg;
    reg.setValue("CLSID\\{A}", "", "A Class");
    reg.setValue("CLSID\\{A}\\InprocServer32", "", "/x/liba.so");
    reg.setValue("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment");
    reg.createKey("CLSID\\{A}\\Programmable");
    reg.setValue("CLSID\\{A}\\InprocServer32", "threadingmodel", "Both");  // replaces, keeps the first spelling
    const std::string text = reg.serialize();
    EXPECT_EQ(text,
              "; corvane com registration 1\n"
              "[CLSID\\{A}]\n@=A Class\n"
              "[CLSID\\{A}\\InprocServer32]\n@=/x/liba.so\nThreadingModel=Both\n"
              "[CLSID\\{A}\\Programmable]\n");
    // Writing out what was read back must give the same bytes, so repeated updates do not alter
    // untouched keys.
    Registry again;
    std::string error;
    ASSERT_TRUE(again.parse(text, error)) << error;
    EXPECT_EQ(again.serialize(), text);
}

TEST(Registry, RemoveTreeTakesTheKeyAndWhatLiesBelowOnly) {
    Registry reg;
    reg.setValue("A", "", "1");
    reg.setValue("A\\B", "", "2");
    // Differs in case from A\B, yet must go with the tree removed as "a".
    reg.setValue("a\\b\\C", "", "3");
    reg.setValue("AB", "", "4");
    reg.removeTree("a");
    EXPECT_FALSE(reg.hasKey("A"));
    EXPECT_FALSE(reg.hasKey("A\\B"));
    EXPECT_FALSE(reg.hasKey("A\\B\\C"));
    // AB begins with the same letter but no "\" follows it, so it is not below A.
    EXPECT_EQ(reg.value("AB"), "4");
}

TEST(Registry, RefusesTextsTheFileCannotHold) {
    Registry reg;
    EXPECT_THROW(reg.setValue("A", "", "line\nbreak"), std::invalid_argument);
    // The length 4 keeps the NUL in the string; without it the text would end at "nul".
    EXPECT_THROW(reg.setValue("A", "", std::string("nul\0", 4)), std::invalid_argument);
    EXPECT_THROW(reg.setValue("A]", "", "x"), std::invalid_argument);
    EXPECT_THROW(reg.setValue("A\\\\B", "", "x"), std::invalid_argument);
    // Written out as n=v=x, this would read back as name n with value v=x.
    EXPECT_THROW(reg.setValue("A", "n=v", "x"), std::invalid_argument);
    // A line starting with "[" would read back as the start of a key.
    EXPECT_THROW(reg.setValue("A", "[n", "x"), std::invalid_argument);
    EXPECT_THROW(reg.createKey(""), std::invalid_argument);
    // The refused calls leave nothing behind, not even the valid key A.
    EXPECT_TRUE(reg.empty());
}

struct DamagedCase {
    const char* name;
    std::string text;
    const char* expect;  // part of the error
    // GoogleTest prints a case through this, so a failure shows its name instead of raw contents.
    friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsRefusedWithItsLineAndLeftAsItWas) {
    corvane::test::TempDir dir;
    const auto path = dir / "reg.ini";
    writeFile(path, GetParam().text);
    Registry reg;
    // Present before the load, so that the empty check below proves a failed load also drops
    // earlier contents.
    reg.setValue("Stale", "", "x");
    std::string error;
    EXPECT_FALSE(reg.load(path, error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expect), std::string::npos) << error;
    EXPECT_TRUE(reg.empty());
    // An update refuses to overwrite it.
    EXPECT_FALSE(Registry::update(path, [](Registry& r) { r.setValue("A", "", "1"); return true; }, error));
    // Compared as whole contents, so even a rewrite that only added a key would be noticed.
    EXPECT_EQ(readFile(path), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamagedCase{"foreignHeader", "[CLSID\\{A}]\n@=x\n", "line 1"},
        DamagedCase{"binary", std::string("; corvane com registration 1\n\0\x01\x02", 32), "binary"},
        DamagedCase{"valueOutsideKey", "; corvane com registration 1\nname=value\n", "line 2"},
        DamagedCase{"unterminatedKey", "; corvane com registration 1\n[CLSID\\{A}\n", "line 2"},
        DamagedCase{"emptyKey", "; corvane com registration 1\n[]\n", "line 2"},
        DamagedCase{"emptyKeyName", "; corvane com registration 1\n[A\\\\B]\n", "line 2"},
        DamagedCase{"noEquals", "; corvane com registration 1\n[A]\njust text\n", "line 3"},
        DamagedCase{"emptyName", "; corvane com registration 1\n[A]\n=v\n", "line 3"},
        DamagedCase{"strayCarriageReturn", "; corvane com registration 1\n[A]\nn=a\rb\n", "line 3"},
        DamagedCase{"truncatedHeader", "; corvane com regis", "line 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Registry, MissingFileIsEmptyAndAFolderIsRefused) {
    corvane::test::TempDir dir;
    Registry reg;
    std::string error;
    EXPECT_TRUE(reg.load(dir / "none.ini", error));
    EXPECT_TRUE(reg.empty());
    // Only absence counts as empty; a path that exists but is a folder is an error.
    EXPECT_FALSE(reg.load(dir.path(), error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos);
}

TEST(Registry, UpdateWritesAtomicallyAndKeepsOtherKeys) {
    corvane::test::TempDir dir;
    // The folder "sub" does not exist yet, so the first update has to create it.
    const auto path = dir / "sub" / "reg.ini";
    std::string error;
    ASSERT_TRUE(Registry::update(path, [](Registry& r) { r.setValue("A", "", "1"); return true; }, error)) << error;
    ASSERT_TRUE(Registry::update(path, [](Registry& r) { r.setValue("B", "", "2"); return true; }, error)) << error;
    // Declining to write is still a success: the call returns true, and C is missing from the file
    // below.
    ASSERT_TRUE(Registry::update(path, [](Registry& r) { r.setValue("C", "", "3"); return false; }, error)) << error;
    EXPECT_EQ(readFile(path), "; corvane com registration 1\n[A]\n@=1\n[B]\n@=2\n");
    // Only the file and its lock remain: no temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "sub")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // The lock file stays after the update ends.
    EXPECT_EQ(names, (std::vector<std::string>{"reg.ini", "reg.ini.lock"}));
}

TEST(Registry, AFailedWriteIsReportedAndLeavesNoTemporaryFile) {
    corvane::test::TempDir dir;
    writeFile(dir / "plain", "x");
    // A folder with contents cannot be replaced by renaming a file over it.
    std::filesystem::create_directories(dir / "occupied" / "inside");
    Registry reg;
    reg.setValue("B", "", "2");
    // The first path fails because its parent is a plain file, the second because the target
    // itself is a folder.
    for (const auto& path : {dir / "plain" / "reg.ini", dir / "occupied"}) {
        std::string error;
        EXPECT_FALSE(reg.save(path, error)) << path;
        EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
        EXPECT_FALSE(Registry::update(path, [](Registry& r) { r.setValue("A", "", "1"); return true; }, error)) << path;
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // Only "occupied" gained a lock file; "plain" is no folder, so nothing could be created below
    // it.
    EXPECT_EQ(names, (std::vector<std::string>{"occupied", "occupied.lock", "plain"}));
}

TEST(Registry, DefaultPathFollowsTheEnvironment) {
    {
        corvane::test::ScopedEnv reg("CORVANE_COM_REGISTRY", "/tmp/x/reg.ini");
        EXPECT_EQ(Registry::defaultPath(), "/tmp/x/reg.ini");
    }
    // A variable set to empty text counts as not set, so the choice falls to XDG_CONFIG_HOME.
    corvane::test::ScopedEnv reg("CORVANE_COM_REGISTRY", "");
    corvane::test::ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(Registry::defaultPath(), "/tmp/cfg/corvane/com-registry.ini");
    // With this one empty as well, the path is built from HOME and .config.
    corvane::test::ScopedEnv noXdg("XDG_CONFIG_HOME", "");
    corvane::test::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(Registry::defaultPath(), "/home/someone/.config/corvane/com-registry.ini");
}

} // namespace
