/*
 * Pins down the INI reader and writer byte by byte, mostly with tables of small files. Reading is
 * checked through getString() on files and getFromText() on strings, writing through putString()
 * and putToText(), and many tests write first and then read back. Names and cuts depend on the
 * current code page, which is not passed to these calls: a test that needs one sets it with
 * codepage::setCurrent() beforehand. The later tests cover refused names, failed writes, symbolic
 * links and permissions, where the file must keep its old contents or its kind.
 */
#include "platform/core/ini.h"

#include "platform/core/codepage.h"

#include "Files.h"
#include "Permissions.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

using namespace platform;
using corvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

using corvane::test::readText;
// Replaces the whole file. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the next line reads it.
void spit(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
}

struct ReadCase {
    const char* what;
    // A std::string, since one case holds a NUL byte in the middle and a C string would end there.
    std::string file;
    const char* section;
    const char* key;
    // "DEF" here means that the key was not found and the caller's default came back; an empty
    // string means that the key was found with an empty value.
    std::string expected;
};

TEST(Ini, ReadingRules) {
    const std::string long300(300, 'x');
    const ReadCase cases[] = {
        {"plain value", "[S]\r\nk=v\r\n", "S", "k", "v"},
        {"missing section", "[S]\r\nk=v\r\n", "T", "k", "DEF"},
        {"missing key", "[S]\r\nk=v\r\n", "S", "other", "DEF"},
        {"key in another section", "[A]\r\nk=a\r\n[B]\r\nj=b\r\n", "B", "k", "DEF"},
        {"empty value is not the default", "[S]\r\nk=\r\n", "S", "k", ""},
        {"blank value is empty", "[S]\r\nk=   \r\n", "S", "k", ""},
        {"names without case", "[Language Option]\r\nLANGUAGE=German\r\n", "language option", "Language", "German"},
        {"blanks around names and value", "  [ S ]  \r\n  k  =  a b  \r\n", "S", "k", "a b"},
        {"blanks around the asked names", "[S]\r\nk=v\r\n", " S ", " k ", "v"},
        {"tabs count as blanks", "[S]\r\n\tk\t=\tv\t\r\n", "S", "k", "v"},
        {"quotes keep leading blanks", "[S]\r\nk=\"  two\"\r\n", "S", "k", "  two"},
        {"only one pair of quotes", "[S]\r\nk=\"\"x\"\"\r\n", "S", "k", "\"x\""},
        {"unbalanced quote stays", "[S]\r\nk=\"x\r\n", "S", "k", "\"x"},
        {"a lone quote stays", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        {"first of two equal keys", "[S]\r\nk=one\r\nK=two\r\n", "S", "k", "one"},
        {"LF line ends", "[S]\nk=v\n[T]\nk=w\n", "T", "k", "w"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "v"},
        {"no line end at the end", "[S]\r\nk=v", "S", "k", "v"},
        {"cut at NUL", std::string("[S]\r\nk=ab\0cd\r\n", 15), "S", "k", "ab"},
        {"cut at 254 bytes", "[S]\r\nk=" + long300 + "\r\n", "S", "k", std::string(254, 'x')},
        {"equals sign in the value", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        {"line without equals sign is no key", "[S]\r\nk\r\nk=v\r\n", "S", "k", "v"},
        {"section header without bracket", "[S\r\nk=v\r\n", "S", "k", "v"},
        {"empty file", "", "S", "k", "DEF"},
        {"keys before any section belong to none", "k=v\r\n[S]\r\n", "S", "k", "DEF"},
    };
    TempDir tmp;
    for (const auto& c : cases) {
        const fs::path file = tmp / "t.ini";
        spit(file, c.file);
        EXPECT_EQ(ini::getString(file, c.section, c.key, "DEF"), c.expected) << c.what;
    }
}

TEST(Ini, DefaultsFollowTheSameCuts) {
    TempDir tmp;
    const fs::path missing = tmp / "none.ini";
    EXPECT_EQ(ini::getString(missing, "S", "k", "default"), "default");
    // The default passes through the same limits as a stored value: 300 bytes come back as 254,
    // and the three bytes "a", NUL, "b" on the next line come back as "a".
    EXPECT_EQ(ini::getString(missing, "S", "k", std::string(300, 'd')), std::string(254, 'd'));
    EXPECT_EQ(ini::getString(missing, "S", "k", std::string("a\0b", 3)), "a");
    // A folder in place of the file reads as a missing file.
    EXPECT_EQ(ini::getString(tmp.path(), "S", "k", "default"), "default");
}

TEST(Ini, CutNeverSplitsADoubleByteCharacter) {
    codepage::setCurrent("cp932");
    // 253 single bytes, then a double-byte character at bytes 254 and 255.
    const std::string file = "[S]\r\nk=" + std::string(253, 'a') + "\x83\x65" + "\r\n";
    // A plain cut at 254 bytes would keep 83 and drop 65, leaving half a character, so in cp932
    // the value ends one byte earlier, at 253. In cp1252 the byte 83 is a character of its own and
    // all 254 bytes stay.
    EXPECT_EQ(ini::getFromText(file, "S", "k", ""), std::string(253, 'a'));
    codepage::setCurrent("cp1252");
    EXPECT_EQ(ini::getFromText(file, "S", "k", ""), std::string(253, 'a') + "\x83");
    codepage::setCurrent("");
}

// In cp932 a section or key name is read by characters: ゾ (83 5D) ends in the byte of "]", and
// ア (83 41) and ヂ (83 61) differ only in a second byte that is also "A" and "a".
TEST(Ini, DoubleByteNamesAreReadByCharacters) {
    codepage::setCurrent("cp932");
    const std::string zo = "\x83\x5D", a = "\x83\x41", dji = "\x83\x61";
    // The order matters: ヂ stands before ア, so a byte-wise comparison without case would take 83
    // 61 for 83 41 and answer "dji" when asked for ア. The second header holds 83 5D 83 5D 78, and
    // a search for the plain byte 5D would end its name after the first 83.
    const std::string file = "[" + zo + "]\r\nk=zo\r\n[" + zo + zo + "x]\r\nk=zozox\r\n[S]\r\n" + dji + "=dji\r\n" + a + "=a\r\n";
    EXPECT_EQ(ini::getFromText(file, zo, "k", "DEF"), "zo");
    EXPECT_EQ(ini::getFromText(file, zo + zo + "x", "k", "DEF"), "zozox");
    EXPECT_EQ(ini::getFromText(file, zo + zo + "X", "k", "DEF"), "zozox");   // the "x" alone is a letter
    EXPECT_EQ(ini::getFromText(file, "S", a, "DEF"), "a");
    EXPECT_EQ(ini::getFromText(file, "S", dji, "DEF"), "dji");
    // Written under its own name, and read back.
    std::string text;
    ASSERT_TRUE(ini::putToText(text, zo, a, "1"));
    // Must add a second line: if the two keys were taken as equal, this would overwrite the "1"
    // just stored.
    ASSERT_TRUE(ini::putToText(text, zo, dji, "2"));
    EXPECT_EQ(text, "[" + zo + "]\r\n" + a + "=1\r\n" + dji + "=2\r\n");
    EXPECT_EQ(ini::getFromText(text, zo, a, "DEF"), "1");
    // A "]" of its own is still refused in a section name.
    EXPECT_FALSE(ini::putToText(text, zo + "]", "k", "x"));
    codepage::setCurrent("");
}

// Whatever the code page, a name written reads back, and saving again changes nothing; or it is
// refused and nothing is written. In cp932 a section name that ends in a lone lead byte would
// take the "]" after it as its second byte (83 5D is ゾ) and never close its header.
TEST(Ini, EveryNameWrittenReadsBackOrIsRefused) {
    const struct {
        std::string name;
        // Only section names are refused here. A key is followed by "=" (3D), which is not a valid
        // second byte in cp932, so a lone lead byte at its end cannot swallow the separator.
        bool section1252, section932;   // stored as a section name; as a key name it always is
    } cases[] = {
        {"S", true, true},
        {"\x83\x5D", false, true},    // "ƒ]" in cp1252, ゾ in cp932
        {"A\x83\x5D", false, true},
        {"A\x83", true, false},       // in cp932 the lone lead byte 83 before "]"
        {"\x83", true, false},
        {"\xE0", true, false},
        {"A\x83 ", true, false},      // the blank is trimmed: 83 ends the name
        {"A\x83\t", true, false},
        {"\x83 B", true, true},       // 83 20 is no pair
        {"\x83[", true, true},        // 83 5B is one character in cp932
        {"\x81\x40", true, true},     // the full-width blank in cp932
    };
    const std::string before = "[S]\r\nk=v\r\n";
    TempDir tmp;
    const fs::path file = tmp / "n.ini";
    for (const char* page : {"cp1252", "cp932"}) {
        codepage::setCurrent(page);
        for (const auto& c : cases) {
            for (const bool asSection : {true, false}) {
                SCOPED_TRACE(std::string(page) + (asSection ? ", section " : ", key ") + c.name);
                const std::string section = asSection ? c.name : "S", key = asSection ? "k" : c.name;
                // Each round starts from the same file, so a refusal can be checked against the
                // exact bytes and no earlier name can be found by mistake.
                spit(file, before);
                const bool stored = ini::putString(file, section, key, "written");
                EXPECT_EQ(stored, !asSection || (std::string(page) == "cp932" ? c.section932 : c.section1252));
                if (!stored) {
                    EXPECT_EQ(readText(file), before);
                    continue;
                }
                EXPECT_EQ(ini::getString(file, section, key, "DEF"), "written");
                const std::string once = readText(file);
                // The second save has to find the entry made by the first. If the name read back
                // differently, another section or key would be added and the file would grow.
                ASSERT_TRUE(ini::putString(file, section, key, "written"));
                EXPECT_EQ(readText(file), once);
            }
        }
    }
    codepage::setCurrent("");
}

// Whole files are compared, so line ends, blanks and entries that the write does not concern must
// survive byte for byte.
struct WriteCase {
    const char* what;
    std::string before;   // "\x01" for no file at all
    const char* section;
    const char* key;
    std::string value;
    std::string after;
};

TEST(Ini, WritingRules) {
    // A replacement keeps the line up to and including "=" and drops the rest, so " Key = old"
    // becomes " Key =new". Each CR and each LF in a value turns into its own blank: "one\r\ntwo"
    // gets two blanks and the final "\r" leaves one at the end. A new key goes before the blank
    // line that separates the sections.
    const WriteCase cases[] = {
        {"creates the file", "\x01", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"replaces a value in place", "[S]\r\nk=old\r\nj=1\r\n", "S", "k", "new", "[S]\r\nk=new\r\nj=1\r\n"},
        {"keeps the key as spelled", "[S]\r\n Key = old\r\n", "S", "KEY", "new", "[S]\r\n Key =new\r\n"},
        {"adds a key after the section's last entry", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n", "s", "c", "3",
         "[S]\r\na=1\r\nc=3\r\n\r\n[T]\r\nb=2\r\n"},
        {"adds a section at the end", "[S]\r\na=1\r\n", "T", "b", "2", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
        {"keeps LF files LF", "[S]\na=1\n", "S", "b", "2", "[S]\na=1\nb=2\n"},
        {"adds to a last line without line end", "[S]\r\na=1", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
        {"keeps the byte-order mark", "\xEF\xBB\xBF[S]\r\na=1\r\n", "S", "a", "2", "\xEF\xBB\xBF[S]\r\na=2\r\n"},
        {"line breaks become blanks", "\x01", "S", "k", "one\r\ntwo\nthree\r", "[S]\r\nk=one  two three \r\n"},
        {"value cut at NUL", "\x01", "S", "k", std::string("ab\0cd", 5), "[S]\r\nk=ab\r\n"},
        {"empty value", "[S]\r\nk=v\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
        {"first of two equal keys", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "3", "[S]\r\nk=3\r\nk=2\r\n"},
    };
    TempDir tmp;
    for (const auto& c : cases) {
        const fs::path file = tmp / "w.ini";
        // The cases share one path, and those marked "\x01" need the file of the case before them
        // gone.
        fs::remove(file);
        if (c.before != "\x01") spit(file, c.before);
        EXPECT_TRUE(ini::putString(file, c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(readText(file), c.after) << c.what;
    }
}

TEST(Ini, WrittenValuesReadBack) {
    TempDir tmp;
    const fs::path file = tmp / "Loomcraft.ini";
    ASSERT_TRUE(ini::putString(file, "Language Option", "Language", "Japanese"));
    ASSERT_TRUE(ini::putString(file, "Terminal Option", "TerminalType", "2"));
    // Differs from the first write only in case, so it must replace that value. A second entry
    // would stay hidden, since the first of two equal keys is the one read.
    ASSERT_TRUE(ini::putString(file, "language option", "LANGUAGE", "English"));
    EXPECT_EQ(ini::getString(file, "Language Option", "Language", ""), "English");
    EXPECT_EQ(ini::getString(file, "Terminal Option", "TerminalType", ""), "2");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(Ini, NamesThatWouldChangeTheFileAreRefused) {
    struct Case { const char* section; std::string key; };
    // Each name would be read back as something else. With the value "x", the key "a=b" would give
    // the line "a=b=x", which reads as key "a" with the value "b=x", and a line break in a key
    // could open section T.
    const Case cases[] = {
        {"S", "a=b"}, {"S", "a\r\n[T]"}, {"S", "a\nb"}, {"S]x", "k"}, {"S\n", "k"}, {"", "k"}, {"S", ""},
        {"S", "  "}, {"S", std::string("a\0b", 3)},
        // "[K=V]" would read back as a section header, and the keys after it would land there.
        {"S", "[K"}, {"S", " \t[K"},
    };
    TempDir tmp;
    const fs::path file = tmp / "r.ini";
    spit(file, "[S]\r\nk=v\r\n");
    for (const auto& c : cases) {
        EXPECT_FALSE(ini::putString(file, c.section, c.key, "x")) << c.section << "/" << c.key;
        EXPECT_EQ(readText(file), "[S]\r\nk=v\r\n");
    }
}

TEST(Ini, FailedWritesAreReportedAndLeaveTheFile) {
    TempDir tmp;
    EXPECT_FALSE(ini::putString(tmp / "no" / "such" / "folder.ini", "S", "k", "v"));
    fs::create_directory(tmp / "a-folder");
    // A folder is no valid target either, and it must not be replaced by a file.
    EXPECT_FALSE(ini::putString(tmp / "a-folder", "S", "k", "v"));
    EXPECT_TRUE(fs::is_directory(tmp / "a-folder"));
}

TEST(Ini, ReadOnlyFolderIsReportedAndLeavesTheFile) {
    TempDir tmp;
    const fs::path dir = tmp / "ro";
    fs::create_directory(dir);
    spit(dir / "f.ini", "[S]\r\nk=v\r\n");
    // The file itself stays writable, but without write permission on the folder no entry can be
    // created or renamed in it. The write must report this and leave the old text whole.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    {
        corvane::test::ScopedPermissionChecks checks;  // root writes into read-only folders otherwise
        EXPECT_FALSE(ini::putString(dir / "f.ini", "S", "k", "new"));
    }
    EXPECT_EQ(readText(dir / "f.ini"), "[S]\r\nk=v\r\n");
}

TEST(Ini, ALinkedFileIsUpdatedWhereItPoints) {
    TempDir tmp;
    spit(tmp / "real.ini", "[S]\r\nk=v\r\n");
    // The target is relative, so it counts from the folder of the link and not from the working
    // directory.
    fs::create_symlink("real.ini", tmp / "link.ini");
    ASSERT_TRUE(ini::putString(tmp / "link.ini", "S", "k", "w"));
    // Renaming a new file onto the link's own path would turn the link into a regular file and
    // leave real.ini with the old value.
    EXPECT_TRUE(fs::is_symlink(tmp / "link.ini"));
    EXPECT_EQ(readText(tmp / "real.ini"), "[S]\r\nk=w\r\n");
}

TEST(Ini, RewriteKeepsThePermissions) {
    TempDir tmp;
    const fs::path file = tmp / "p.ini";
    spit(file, "[S]\r\nk=v\r\n");
    // Owner-only access is narrower than what a newly created file usually gets, so a rewrite that
    // fell back to default permissions would show.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(ini::putString(file, "S", "k", "w"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
