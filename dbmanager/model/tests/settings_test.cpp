/*
 * Checks the settings files from two sides: the pure text forms, where parsing must undo
 * formatting, and the readers and writers on real files in a user folder, with defaults, missing
 * and damaged files, failed writes and the password hash. Tests on the fixture start from a reset
 * global model, change it directly, then save, edit or read files and look at the model, the
 * folder and the messages shown. The tests of the text forms alone use no fixture. Indexes into
 * split text count from 0, so lines[3] is a file's fourth line.
 */
#include "dbmanager/model/settings.h"

#include "dbmanager/core/tests/DbmFixture.h"
#include "dbmanager/core/lines.h"
#include "dbmanager/model/password.h"
#include "platform/core/codepage.h"
#include "Permissions.h"

#include <sys/stat.h>

#include <random>

namespace dbm {
namespace {

namespace fs = std::filesystem;
using corvane::test::readText;
using test::writeFile;

// The last line gets its CR LF too, because the writers end every line that way.
std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// One form's 27 lines in file order. Only the third depends on n: by default it holds the form's
// own number. An index within this list is also the index within a form's block, which the later
// tests use: 5 is the lookup fields, 8 the prompts and 17 the suffixes.
std::string formBlockDefaults(int n) {
    const std::string z8 = "0,0,0,0,0,0,0,0,", e8 = ",,,,,,,,";
    return crlf({"0", "0", std::to_string(n), "0", "0", z8, z8, z8, e8, "2,2,2,2,2,2,2,2,", z8,
                 "50,50,50,50,50,50,50,50,", z8, e8, z8, e8, z8, e8, z8, "1,1,1,1,1,1,1,1,",
                 "20,20,20,20,20,20,20,20,", z8, e8, "1,1,1,1,1,1,1,1,", "0", "0", "0"});
}

class Settings : public test::DbmTest {
protected:
    // Keeps hashing quick; 1000 is also the count that a lower setting is raised to, as the
    // password test shows. As a member it is in place before SetUp runs.
    corvane::test::ScopedEnv iterations{"CORVANE_DBM_HASH_ITERATIONS", "1000"};
    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        // The model is global, so values set by an earlier test would otherwise carry over.
        ResetModel();
    }
    // InitialAtfProperty leaves the preferences alone while an Atf.ini exists, so this gives full
    // defaults only before that file is saved.
    void allDefaults() {
        InitialAtfProperty();
        InitialFormProperty();
        InitialDatabasePropery();
        InitialRFReadingProperty();
        InitialWinsockProperty();
    }
};

// Pins the exact bytes, so a line added, moved or given another default shows up here rather than
// when an existing file no longer reads.
TEST_F(Settings, DefaultFilesByteForByte) {
    allDefaults();
    ASSERT_TRUE(SaveAtfIniProperty());
    ASSERT_TRUE(SaveFormIniProperty());
    ASSERT_TRUE(SaveDatabaseIniProperty());
    ASSERT_TRUE(SaveRFReadingIniProperty());
    ASSERT_TRUE(SaveWinsockIniProperty());

    // Nineteen lines: index 15 is the data editing protection, 17 the password hash and 18 the
    // bracket preference, the one number here that defaults to 1.
    EXPECT_EQ(readText(user("Atf.ini")), crlf({"1.03.02", "", "", "0", "False,False,False,False,False,", "0",
                                                "False,False,False,", "False", "False", "0", "0", "", "0", "0", "0",
                                                "0", "0", "", "1"}));
    // Only the owner may read or write this file, which carries the connection string and the
    // password hash.
    EXPECT_EQ(fs::status(user("Atf.ini")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    std::string form;
    for (int n = 1; n <= 5; ++n) form += formBlockDefaults(n);
    EXPECT_EQ(readText(user("Form.ini")), form);
    EXPECT_EQ(SplitLines(form).size(), 135u);
    // Form block 3 as its lines read.
    auto lines = SplitLines(readText(user("Form.ini")));
    // Two blocks of 27 lines come first, so block 3 starts at index 54 and its own number stands
    // at 56.
    EXPECT_EQ(lines[54], "0");
    EXPECT_EQ(lines[56], "3");
    EXPECT_EQ(lines[62], ",,,,,,,,");
    EXPECT_EQ(lines[63], "2,2,2,2,2,2,2,2,");
    EXPECT_EQ(lines[65], "50,50,50,50,50,50,50,50,");

    const std::string z8 = "0,0,0,0,0,0,0,0,", e8 = ",,,,,,,,";
    // A lookup takes 17 lines. A single text that is not set is written as five stars, while the
    // list lines keep eight empty items.
    const std::string dbfBlock = crlf({"*****", "0", "0", "0", "0", z8, z8, e8, e8, "0", "0", "*****", "0", "0",
                                       "*****", "*****", "*****"});
    EXPECT_EQ(readText(user("Dbf.ini")), dbfBlock + dbfBlock + dbfBlock);

    // The character settings appear as the characters themselves, not as codes: indexes 6 and 7
    // are the replace pair, 16 and 22 the date and time separators.
    EXPECT_EQ(readText(user("Rfreading.ini")),
              crlf({userDir.str(), "", "0", "1", "1", "0", ",", ";", "0", "0", "1", "1", "0", "1", "1", "1", "/", "0",
                    "1", "1", "1", "1", ":"}));
    EXPECT_EQ(readText(user("Winsock.ini")), "1024\r\n0\r\n");
}

// About one character in four is a special one: those a line or list must escape, those that
// matter in quoting names, and two bytes above 0x7F, of which 0x81 is a lead byte in cp932. The
// length runs from 0 to maxLen, so empty texts occur as well.
std::string randomText(std::mt19937& rng, std::size_t maxLen) {
    static const char specials[] = {',', '%', '\r', '\n', '*', '[', ']', ' ', '"', '\xe9', '\x81'};
    std::string s;
    std::size_t n = rng() % (maxLen + 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (rng() % 4 == 0) s += specials[rng() % sizeof specials];
        else s += static_cast<char>('a' + rng() % 26);
    }
    return s;
}

TEST(SettingsText, RoundTripsOfRandomValues) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    auto byte = [&] { return static_cast<std::uint8_t>(rng() % 256); };
    // Spans the whole 16-bit range: a remainder of 0 gives -32768 and 65535 gives 32767.
    auto i16 = [&] { return static_cast<std::int16_t>(static_cast<int>(rng() % 65536) - 32768); };
    for (int round = 0; round < 50; ++round) {
        AtfIniContent a;
        a.version = randomText(rng, 10);
        a.atf.AtfPath = randomText(rng, 40);
        a.atf.AtfTag = randomText(rng, 9);
        // The counts need not agree with the flags here. Parsing takes any 16-bit number; whether
        // counts and flags fit together is judged by ReadAtfIniProperty.
        a.atf.AtfFormCount = i16();
        for (int i = 1; i <= 5; ++i) a.atf.AtfFormEnabled[i] = rng() % 2;
        a.atf.AtfLookupCount = i16();
        for (int i = 1; i <= 3; ++i) a.atf.AtfLookupEnabled[i] = rng() % 2;
        a.atf.AtfRFReadingForm = rng() % 2;
        a.atf.MappedNamesInUse = rng() % 2;
        a.atf.AtfDelimiterIndex = byte();
        a.atf.DatabaseSource = i16();
        a.atf.ConnectionString = randomText(rng, 60);
        a.atf.LoadAtStartup = i16();
        a.atf.ProtectRFReading = i16();
        a.atf.BracketNames = i16();
        EXPECT_EQ(ParseAtfIni(AtfIniText(a)), a);

        // Element 0 stays at its defaults: the file holds forms 1 to 5 only, yet the comparison
        // covers the whole array.
        std::array<AtfFormPropertyRecord, 6> forms{};
        for (int n = 1; n <= 5; ++n) {
            auto& f = forms[n];
            f.Font = byte();
            f.Next = byte();
            f.TrailByte = byte();
            for (int i = 1; i <= 8; ++i) {
                f.LookupField[i] = byte();
                f.MaxLength[i] = byte();
                f.AutoEnter[i] = byte();
                f.Prompt[i] = randomText(rng, 20);
                f.Prefix[i] = randomText(rng, 10);
                f.Suffix[i] = randomText(rng, 10);
                f.LeadCode[i] = randomText(rng, 6);
                f.InitialValue[i] = randomText(rng, 10);
            }
        }
        EXPECT_EQ(ParseFormIni(FormIniText(forms)), forms);

        std::array<AtfLookupPropertyRecord, 4> lookups{};
        for (int n = 1; n <= 3; ++n) {
            auto& l = lookups[n];
            l.TableName = randomText(rng, 15);
            // Five stars in the file stand for no table name, so a table really called that would
            // not come back as itself.
            if (l.TableName == "*****") l.TableName.clear();
            l.TableIndex = byte();
            l.KeyField = byte();
            l.DateColumn = randomText(rng, 12);
            l.TimeColumn = randomText(rng, 12);
            for (int i = 1; i <= 8; ++i) {
                l.FieldLength[i] = byte();
                l.FieldName[i] = randomText(rng, 20);
                l.MappedName[i] = randomText(rng, 20);
            }
            std::string col = randomText(rng, 12);
            // No column means no sort order at all, so an empty name must not be stored as one.
            if (!col.empty()) l.SortOrder = {col, rng() % 2 == 0};
            // A third of the lookups select everything, a third name two columns and a third keep
            // an empty list. The "x" and the added "y" keep both names non-empty, since a list
            // with a missing name does not parse.
            if (rng() % 3 == 0) l.SelectList = SelectSpec::everything();
            else if (rng() % 2) l.SelectList = SelectSpec::of({col.empty() ? "x" : col, randomText(rng, 5) + "y"});
        }
        // The bracket choice is random because it changes only the text; either form must read
        // back to the same names.
        EXPECT_EQ(ParseDbfIni(DbfIniText(lookups, rng() % 2)), lookups);

        RFReadingSettingsRecord r;
        r.Directory = randomText(rng, 30);
        r.FileName = randomText(rng, 12);
        r.ReplaceFrom = byte();
        r.ReplaceTo = byte();
        r.DateSeparator = byte();
        r.TimeSeparator = byte();
        r.AddYear = byte();
        // These four are written as character lines, and code 0 is left out of the test. AddYear
        // is not in the condition because it is written as a number. The continue ends the round,
        // so the Winsock check is passed over as well.
        if (r.ReplaceFrom == 0 || r.ReplaceTo == 0 || r.DateSeparator == 0 || r.TimeSeparator == 0) continue;
        EXPECT_EQ(ParseRFReadingIni(RFReadingIniText(r)), r);
        WinsockSettingsRecord w{i16(), i16()};
        EXPECT_EQ(ParseWinsockIni(WinsockIniText(w)), w);
    }
}

TEST(SettingsText, EscapesOnlyWhatALineCannotHold) {
    EXPECT_EQ(EscapeValue("a,b%c\rd\ne", false), "a,b%25c%0Dd%0Ae");
    EXPECT_EQ(EscapeValue("a,b", true), "a%2Cb");
    // %41 is not one of the known escapes and the last % has nothing after it, so both stay as
    // they stand.
    EXPECT_EQ(UnescapeValue("%2C%25%0D%0A%41%", true), ",%\r\n%41%");
    // In a single text a comma is plain, so %2C is ordinary text there; the writer would give
    // %252C for it.
    EXPECT_EQ(UnescapeValue("%2C", false), "%2C");

    std::array<AtfFormPropertyRecord, 6> forms{};
    forms[2].Suffix[1] = "\r";
    forms[2].Prompt[3] = "Qty, 50%";
    const std::string text = FormIniText(forms);
    const auto lines = SplitLines(text);
    // Form 1 takes 27 lines, so this is form 2's prompt line. Item 3 has its comma and percent
    // sign escaped, which leaves exactly the eight commas that end the items.
    EXPECT_EQ(lines[27 + 8], ",,Qty%2C 50%25,,,,,,");
    EXPECT_EQ(lines[27 + 17], "%0D,,,,,,,,");
    EXPECT_EQ(ParseFormIni(text), forms);

    RFReadingSettingsRecord r;
    r.ReplaceTo = '\n';
    r.ReplaceFrom = '\r';
    const auto rf = SplitLines(RFReadingIniText(r));
    // CR and LF would break the line itself, so these two codes are the character values that need
    // an escape.
    EXPECT_EQ(rf[6], "%0D");
    EXPECT_EQ(rf[7], "%0A");
    EXPECT_EQ(ParseRFReadingIni(RFReadingIniText(r)), r);
}

// Each text is checked in both directions. With brackets off, a name still gets them when it could
// not be read back plain: a comma inside, a leading "[", or a space at either end. A "]" alone
// does not force them, as q] shows, but inside brackets it is doubled, so a]b becomes [a]]b].
TEST(SettingsText, SelectAndSortLines) {
    struct Case {
        SelectSpec spec;
        bool brackets;
        const char* text;
    } selects[] = {
        {SelectSpec::everything(), true, "Select *"},
        {SelectSpec::of({"d", "a", "b"}), true, "Select [d], [a], [b]"},
        {SelectSpec::of({"d", "a b", "x]y"}), false, "Select d, a b, x]y"},
        {SelectSpec::of({"a,b", "[x", " lead", "trail ", "q]"}), false, "Select [a,b], [[x], [ lead], [trail ], q]"},
        {SelectSpec::of({"a]b"}), true, "Select [a]]b]"},
        {SelectSpec{}, true, ""},
    };
    for (const auto& c : selects) {
        EXPECT_EQ(FormatSelectList(c.spec, c.brackets), c.text);
        EXPECT_EQ(ParseSelectList(c.text), c.spec) << c.text;
    }
    // The direction is written every time and read from the end of the text. A column named "x
    // DESC" sorted upwards therefore becomes "x DESC ASC" and comes back whole; true means
    // descending.
    struct SortCase {
        SortSpec spec;
        bool brackets;
        const char* text;
    } sorts[] = {
        {{"f", true}, true, "[f] DESC"},
        {{"f", false}, true, "[f] ASC"},
        {{"unit price", true}, false, "unit price DESC"},
        {{"x DESC", false}, false, "x DESC ASC"},
        {{"a]b", false}, true, "[a]]b] ASC"},
        {{}, true, ""},
    };
    for (const auto& c : sorts) {
        EXPECT_EQ(FormatSortOrder(c.spec, c.brackets), c.text);
        EXPECT_EQ(ParseSortOrder(c.text), c.spec) << c.text;
    }
    // Keyword case and separators are exact: "SELECT x" fails, and so does "Select a,b", which
    // lacks the space after the comma. Failure is an empty result, unlike the empty text, which
    // parses to an empty selection.
    for (const char* bad : {"Select", "select *", "Select [a", "Select a,b", "Select a,", "Select , a", "SELECT x"})
        EXPECT_FALSE(ParseSelectList(bad)) << bad;
    // A direction is required, so "f" alone fails, and so is a column, so " DESC" fails.
    for (const char* bad : {"f", "[f]", "[f] UP", " DESC", "[f DESC", "[f]x DESC"}) EXPECT_FALSE(ParseSortOrder(bad)) << bad;
}

TEST_F(Settings, AtfCountsAndTheMendedSave) {
    allDefaults();
    auto& a = M().Atf;
    a.AtfFormCount = 2;
    a.AtfFormEnabled[1] = a.AtfFormEnabled[3] = true;
    a.AtfPath = "/t/app.crw";
    a.ProtectDataEditing = 1;
    a.UserPassword = HashPassword("secret");
    ASSERT_TRUE(SaveAtfIniProperty());
    auto lines = SplitLines(readText(user("Atf.ini")));
    // Two flags match the count of 2, so the template part is written as it stands.
    EXPECT_EQ(lines[4], "True,False,True,False,False,");

    // Inconsistent counts: the file stays, its template part at the defaults, the preferences kept.
    a.AtfFormCount = 3;
    // Now three forms are counted but two flags are set. The save still answers true, because the
    // file was replaced, only with other template values than those in memory.
    ASSERT_TRUE(SaveAtfIniProperty());
    ASSERT_TRUE(fs::exists(user("Atf.ini")));
    lines = SplitLines(readText(user("Atf.ini")));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[3], "0");
    EXPECT_EQ(lines[4], "False,False,False,False,False,");
    EXPECT_EQ(lines[15], "1");
    EXPECT_EQ(lines[17], a.UserPassword);

    // Line 4 saying 6: the values are read, the answer is False.
    lines[3] = "6";
    std::string text;
    for (auto& l : lines) text += l + "\r\n";
    writeFile(user("Atf.ini"), text);
    // Six is a well-formed number but more than the five forms, so the file parses, the values
    // reach memory and only the answer says that they do not fit together.
    EXPECT_FALSE(ReadAtfIniProperty());
    EXPECT_EQ(M().Atf.AtfFormCount, 6);
}

// Atf.ini keeps the template path in the code page and reads it in the code page. A line an earlier
// version wrote in UTF-8 reads as those characters only where the code-page reading names no
// existing file and the UTF-8 reading does; code-page bytes that happen to be valid UTF-8 (cp932's
// "ﾐ田" is D0 93 63) read back as written.
TEST_F(Settings, TheTemplatePathIsKeptInTheCodePage) {
    // The choice matters only when the two readings differ. For a name with e acute in cp1252, the
    // bytes C3 A9 become the single byte E9 under Utf8Reading and stay C3 A9 under the other
    // three.
    enum Exists { None, CodePageReading, Utf8Reading, Both };
    struct Case {
        const char* codePage;
        // The literals below are split after \xE9 because the "e" that follows is a hex digit and
        // would be taken into the escape.
        std::string name;   // line 2 is the folder, then this name as found in the file
        Exists exists;      // which reading of the line names an existing file
        std::string held;   // the name in memory (code-page bytes), written back as such
    } cases[] = {
        {"cp1252", "Donn\xE9""es \x80.crw", None, "Donn\xE9""es \x80.crw"},
        {"cp1252", "Donn\xE9""es \x80.crw", CodePageReading, "Donn\xE9""es \x80.crw"},
        {"cp1252", "Donn\u00E9es \u20AC.crw", Utf8Reading, "Donn\xE9""es \x80.crw"},
        // Both readings name a file: the code page's.
        {"cp1252", "Donn\u00E9es \u20AC.crw", Both, "Donn\u00E9es \u20AC.crw"},
        {"cp1252", "Donn\u00E9es \u20AC.crw", None, "Donn\u00E9es \u20AC.crw"},
        {"cp1252", "plain.crw", None, "plain.crw"},
        {"cp1252", "\u8868.crw", Utf8Reading, "\u8868.crw"},   // not in the code page: kept as read
        {"cp932", "\x95\x5C\x83\x5C.crw", None, "\x95\x5C\x83\x5C.crw"},
        {"cp932", "\u8868\u30BD.crw", Utf8Reading, "\x95\x5C\x83\x5C.crw"},
        {"cp932", "\u8868\u30BD.crw", None, "\u8868\u30BD.crw"},
        {"cp932", "\x8C\x8B\x89\xCA.crw", None, "\x8C\x8B\x89\xCA.crw"},
        // Half-width Mi and a kanji, whose bytes are valid UTF-8.
        {"cp932", "\xD0\x93\x63.atf", None, "\xD0\x93\x63.atf"},
        {"cp932", "\xD0\x93\x63.atf", CodePageReading, "\xD0\x93\x63.atf"},
        {"cp932", "\xD0\x93\x63.atf", Both, "\xD0\x93\x63.atf"},
        // Only a file named by the UTF-8 reading: an earlier version's line.
        {"cp932", "\xD0\x93\x63.atf", Utf8Reading, "\x84\x43\x63.atf"},
    };
    const fs::path folder = user("templates");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.name + " " + std::to_string(c.exists));
        // The page must be set before the files are made and the text is parsed, since both depend
        // on the current one.
        platform::codepage::setCurrent(c.codePage);
        // A file left by the case before could decide which reading wins, so each case starts with
        // an empty folder.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string line = folder.string() + "/" + c.name;
        // The same bytes name two different files: here they are decoded by the code page, on the
        // next line they are used as they are, which is the UTF-8 reading.
        if (c.exists == CodePageReading || c.exists == Both) writeFile(platform::codepage::pathFromAnsi(line), "t");
        if (c.exists == Utf8Reading || c.exists == Both) writeFile(fs::path(line), "t");
        AtfIniContent in;
        in.version = "1.03.02";
        in.atf.AtfPath = line;
        // Parsing looks on the disk for a file of that name, so the files above have to exist by
        // now.
        const AtfIniContent read = ParseAtfIni(AtfIniText(in));
        EXPECT_EQ(read.atf.AtfPath, folder.string() + "/" + c.held);
        // The second line of the new text equals the path in memory, so a converted path is saved
        // in its code-page form.
        EXPECT_EQ(SplitLines(AtfIniText(read))[1], read.atf.AtfPath);
        EXPECT_EQ(ParseAtfIni(AtfIniText(read)), read) << "read again, it stays";
    }
    fs::remove_all(folder);
}

// RF Reading's default folder is the user folder, held in the code page like a folder the user
// chose; one the code page cannot hold is left for the user to choose.
TEST_F(Settings, TheDefaultOutputFolderIsTheUserFolderInTheCodePage) {
    struct Case {
        const char* codePage;
        const char* folder;
        const char* held;
    } cases[] = {
        {"cp1252", "/home/Donn\u00E9es", "/home/Donn\xE9""es"},
        {"cp932", "/home/\u8868\u30BD", "/home/\x95\x5C\x83\x5C"},
        {"cp1252", "/home/\u8868", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        platform::codepage::setCurrent(c.codePage);
        // Only the path in memory changes; the test creates none of these folders, as the default
        // is made from the name alone.
        G().paths.userDir = fs::path(c.folder);
        InitialRFReadingProperty();
        EXPECT_EQ(M().RFReading.Directory, c.held);
    }
}

TEST_F(Settings, InitialAtfPropertyKeepsThePreferencesWhileAtfIniExists) {
    InitialAtfProperty();
    EXPECT_EQ(M().Atf.BracketNames, 1);
    auto& a = M().Atf;
    a.UserPassword = HashPassword("pw");
    a.BracketNames = 0;
    a.LoadAtStartup = 1;
    a.AtfPath = "/x.crw";
    a.DatabaseSource = 2;
    // The content is not valid settings text, and that does not matter: InitialAtfProperty goes by
    // the file's existence.
    writeFile(user("Atf.ini"), "exists");
    InitialAtfProperty();
    // The path and the database source belong to the template part and are reset. The brackets,
    // the start-up choice and the password are preferences and keep the values set above.
    EXPECT_EQ(a.AtfPath, "");
    EXPECT_EQ(a.DatabaseSource, 0);
    EXPECT_EQ(a.BracketNames, 0);
    EXPECT_EQ(a.LoadAtStartup, 1);
    EXPECT_TRUE(CheckPassword("pw", a.UserPassword));
    fs::remove(user("Atf.ini"));
    // Without the file the preferences go back to their defaults too, and the password hash is
    // cleared.
    InitialAtfProperty();
    EXPECT_EQ(a.BracketNames, 1);
    EXPECT_EQ(a.LoadAtStartup, 0);
    EXPECT_EQ(a.UserPassword, "");
}

TEST_F(Settings, MissingFiles) {
    // Each of these three readers answers false and shows one message, the full path followed by a
    // fixed text.
    EXPECT_FALSE(ReadAtfIniProperty());
    EXPECT_FALSE(ReadFormIniProperty());
    EXPECT_FALSE(ReadDatabaseIniProperty());
    ASSERT_EQ(ui->messages.size(), 3u);
    EXPECT_EQ(ui->messages[0].request.prompt, user("Atf.ini").string() + "T219");
    EXPECT_EQ(ui->messages[0].request.title, "T218");
    EXPECT_EQ(ui->messages[0].request.icon, forms::mb::Exclamation);
    EXPECT_EQ(ui->messages[1].request.prompt, user("Form.ini").string() + "T219");
    EXPECT_EQ(ui->messages[2].request.prompt, user("Dbf.ini").string() + "T219");

    // Dbf.ini present, the database missing, no data link: the database's path.
    InitialDatabasePropery();
    ASSERT_TRUE(SaveDatabaseIniProperty());
    // The settings file itself is good this time; the answer is false because Dbf.db is not in the
    // user folder.
    EXPECT_FALSE(ReadDatabaseIniProperty());
    EXPECT_EQ(ui->messages.back().request.prompt, user("Dbf.db").string() + "T219");
    // With mapped names in use the data link takes the place of Dbf.db, so the same files now give
    // true.
    M().Atf.MappedNamesInUse = true;
    EXPECT_TRUE(ReadDatabaseIniProperty());

    ui->messages.clear();
    // These two return nothing and treat a missing file as normal: no message, just the defaults.
    ReadWinsockIniProperty();
    ReadRFReadingIniProperty();
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(M().Winsock.LocalPort, 1024);
    EXPECT_EQ(M().Winsock.ClientCount, 0);
    EXPECT_EQ(M().RFReading.TimeSeparator, ':');
}

TEST_F(Settings, ADamagedFileIsReportedSetAsideAndTheProgramGoesOn) {
    allDefaults();
    M().Form[1].Font = 1;
    ASSERT_TRUE(SaveFormIniProperty());
    auto lines = SplitLines(readText(user("Form.ini")));
    std::string cut;
    for (int i = 0; i < 100; ++i) cut += lines[static_cast<std::size_t>(i)] + "\r\n";
    writeFile(user("Form.ini"), cut);
    // The file says 1 for this value. Finding 9 afterwards proves that not even the intact first
    // block reached memory.
    M().Form[1].Font = 9;
    EXPECT_FALSE(ReadFormIniProperty());
    EXPECT_EQ(M().Form[1].Font, 9); // memory as it was
    EXPECT_FALSE(fs::exists(user("Form.ini")));
    // The damaged file is renamed, not deleted, so its bytes can still be looked at under the new
    // name.
    EXPECT_EQ(readText(user("Form.ini.20260305-070809.bak")), cut);
    const std::string log = readText(user("Error.lst"));
    EXPECT_NE(log.find("T68ReadFormIniProperty"), std::string::npos);
    EXPECT_NE(log.find("T67DataProperty"), std::string::npos);
    EXPECT_NE(log.find("Form.ini: line 101"), std::string::npos);
    EXPECT_EQ(ui->messages.size(), 1u); // the report; nothing ended
}

TEST_F(Settings, DamagedLinesOfEachKind) {
    // Winsock.ini and Rfreading.ini lines; a damaged one falls back to the defaults.
    struct Case {
        const char* file;
        std::string bytes;
        bool damaged;
    } cases[] = {
        {"Winsock.ini", "1024\r\n", true},
        {"Winsock.ini", "\r\n5\r\n", true},
        {"Winsock.ini", "abc\r\n5\r\n", true},
        {"Winsock.ini", "40000\r\n5\r\n", true},
        {"Winsock.ini", "-5\r\n7\r\n", false},
        {"Winsock.ini", "2000\r\n7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeFile(user(c.file), c.bytes);
        // Clears what the case before left, so the values checked come from this read.
        M().Winsock = {};
        ReadWinsockIniProperty();
        if (c.damaged) {
            EXPECT_EQ(M().Winsock.LocalPort, 1024);
            EXPECT_FALSE(fs::exists(user(c.file)));
        } else {
            EXPECT_NE(M().Winsock.LocalPort, 1024);
            EXPECT_EQ(M().Winsock.ClientCount, 7);
        }
    }
    InitialRFReadingProperty();
    auto rf = SplitLines(RFReadingIniText(M().RFReading));
    // Index 16 is a character line, and such a line must hold a character.
    rf[16] = "";
    std::string bad;
    for (auto& l : rf) bad += l + "\r\n";
    EXPECT_THROW(ParseRFReadingIni(bad), SettingsDamaged);

    // Lists: a short list ending with "," is damaged; one without the final "," repeats its last value.
    InitialFormProperty();
    auto form = SplitLines(FormIniText(M().Form));
    auto rebuild = [&] {
        std::string s;
        for (auto& l : form) s += l + "\r\n";
        return s;
    };
    // The closing comma says that the list is complete, but it has three of its eight values.
    form[5] = "1,2,3,";
    EXPECT_THROW(ParseFormIni(rebuild()), SettingsDamaged);
    form[5] = "1,2,3";
    auto forms = ParseFormIni(rebuild());
    // Fields 3 to 8 all get the 3, the last value given.
    EXPECT_EQ(forms[1].LookupField[3], 3);
    EXPECT_EQ(forms[1].LookupField[8], 3);
    // There are eight items, but 256 does not fit in a byte.
    form[5] = "0,0,0,0,0,0,0,256,";
    EXPECT_THROW(ParseFormIni(rebuild()), SettingsDamaged);
    // The number list is put right first, so that only the prompt line differs from a good file.
    form[5] = "0,0,0,0,0,0,0,0,";
    form[8] = "a,b,";   // a short text list reads empty texts
    EXPECT_EQ(ParseFormIni(rebuild())[1].Prompt[8], "");

    AtfIniContent a;
    auto atf = SplitLines(AtfIniText(a));
    // Booleans are matched with their case, True or False, so the lower-case word is damage.
    atf[7] = "true";
    std::string s;
    for (auto& l : atf) s += l + "\r\n";
    EXPECT_THROW(ParseAtfIni(s), SettingsDamaged);

    InitialDatabasePropery();
    auto dbf = SplitLines(DbfIniText(M().Lookup, true));
    // Index 15 of a lookup's 17 lines is the sort order, whose direction must be ASC or DESC.
    dbf[15] = "[Qty] SIDEWAYS";
    s.clear();
    for (auto& l : dbf) s += l + "\r\n";
    EXPECT_THROW(ParseDbfIni(s), SettingsDamaged);
}

TEST_F(Settings, AFailedWriteLeavesTheOldFile) {
    allDefaults();
    ASSERT_TRUE(SaveWinsockIniProperty());
    // Memory and file now differ, so a write that went through would show as 4000 in the file.
    M().Winsock.LocalPort = 4000;
    {
        corvane::test::ScopedPermissionChecks checks;
        ::chmod(userDir.path().c_str(), 0555);
        // In a folder without write permission no new file can be created or put in place of the
        // old one. The mode is set back afterwards so that the folder can be used and removed
        // again.
        EXPECT_FALSE(SaveWinsockIniProperty());
        ::chmod(userDir.path().c_str(), 0755);
    }
    EXPECT_EQ(readText(user("Winsock.ini")), "1024\r\n0\r\n");
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].request.prompt.find("T68SaveWinsockIniProperty"), std::string::npos);
}

TEST_F(Settings, PasswordIsOnlyEverAHash) {
    const std::string h = HashPassword("Geheim-1");
    EXPECT_TRUE(IsPasswordHash(h));
    // The stored text carries its method and iteration count, separated by "$", ahead of the other
    // parts.
    EXPECT_EQ(h.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(CheckPassword("Geheim-1", h));
    EXPECT_FALSE(CheckPassword("geheim-1", h));
    EXPECT_FALSE(CheckPassword("", h));
    EXPECT_NE(HashPassword("Geheim-1"), h); // fresh salt
    // A count of 0 makes the stored text unusable, and an empty one does not match either; both
    // answer false instead of failing.
    EXPECT_FALSE(CheckPassword("x", "pbkdf2-sha256$0$AAAA$AAAA"));
    EXPECT_FALSE(CheckPassword("x", ""));
    {
        corvane::test::ScopedEnv other("CORVANE_DBM_HASH_ITERATIONS", "1500");
        // Made with 1500 iterations while the fixture's setting is 1000, to show that the count
        // comes from the stored text when a password is checked.
        const std::string h2 = HashPassword("abc");
        EXPECT_EQ(h2.rfind("pbkdf2-sha256$1500$", 0), 0u);
        corvane::test::ScopedEnv low("CORVANE_DBM_HASH_ITERATIONS", "5");
        // The setting of 5 is raised to 1000 and not taken as given.
        EXPECT_EQ(PasswordIterations(), 1000);
        EXPECT_TRUE(CheckPassword("abc", h2)); // checked with its own count
    }
    corvane::test::ScopedEnv high("CORVANE_DBM_HASH_ITERATIONS", "99999999");
    // A count that is too high is not cut to a limit but replaced by the built-in default.
    EXPECT_EQ(PasswordIterations(), kPasswordIterations);

    // A line 18 in clear is hashed when read and never written back in clear.
    allDefaults();
    auto atf = SplitLines(AtfIniText({"1.03.02", M().Atf}));
    atf[17] = "open sesame";
    std::string s;
    for (auto& l : atf) s += l + "\r\n";
    writeFile(user("Atf.ini"), s);
    EXPECT_TRUE(ReadAtfIniProperty());
    EXPECT_TRUE(IsPasswordHash(M().Atf.UserPassword));
    EXPECT_TRUE(CheckPassword("open sesame", M().Atf.UserPassword));
    // Until this save the file on disk still has the clear text; writing the model back replaces
    // it with the hash.
    ASSERT_TRUE(SaveAtfIniProperty());
    EXPECT_EQ(readText(user("Atf.ini")).find("open sesame"), std::string::npos);
}

} // namespace
} // namespace dbm
