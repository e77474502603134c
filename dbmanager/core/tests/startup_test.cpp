/*
 * Tests the program's start: the settings version check, setting old files aside, the error log,
 * the single-instance lock, and the fonts and name lists loaded into the globals. InitialIniFile
 * runs first and deals with files, then InitialParameter loads the texts; startWithTexts and Main
 * cover longer stretches of the start. Cases that end the process run in a forked child, which
 * shares the user folder with the parent but not its memory. Backup names carry a fixed time
 * stamp, so they can be compared as whole strings.
 */
#include "dbmanager/core/startup.h"

#include "DbmFixture.h"
#include "Permissions.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace dbm {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

// The order matters: the version check test compares the list of kept files with this one index by
// index.
const std::vector<std::string> kSettings = {"Atf.ini", "Form.ini", "Dbf.ini", "Dbf.db", "Rfreading.ini", "Winsock.ini"};

// Sorted because a directory iterator gives no fixed order, and two listings are compared as a
// whole.
std::vector<std::string> folderNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Startup : public test::DbmTest {
protected:
    // The other files hold "x" and their own name, so a backup with the wrong content would show
    // up.
    void writeAllSettings(const std::string& atfFirstLine) {
        for (const auto& n : kSettings) writeFile(user(n), n == "Atf.ini" ? atfFirstLine + "\r\nrest\r\n" : "x" + n);
    }
};

// The first line of Atf.ini must equal the program version as text. "1.3.2" and a version with a
// trailing space therefore count as different, and all six files are set aside.
TEST_F(Startup, VersionCheckSetsAsideEverySettingsFileInOrderAndDeletesNone) {
    struct Case {
        const char* atf;
        bool reset;
    } cases[] = {
        {"1.03.02", false}, {"1.03.01", true}, {"1.3.2", true}, {"1.03.02 ", true}, {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Atf.ini line 1: '") + c.atf + "'");
        // The folder and the list of kept files would carry over from the previous case. With the
        // fixed time stamp, a leftover backup would also force the next one to take another name.
        for (auto& e : fs::directory_iterator(userDir.path())) fs::remove_all(e.path());
        SetAsideAtStart() = {};
        writeAllSettings(c.atf);
        writeFile(programDir / "Resource.mst", test::numberedResource(500));
        InitialIniFile();
        EXPECT_EQ(G().ProgramVersion, "1.03.02");
        const auto& kept = SetAsideAtStart().kept;
        if (!c.reset) {
            EXPECT_TRUE(kept.empty());
            for (const auto& n : kSettings) EXPECT_TRUE(fs::exists(user(n))) << n;
            continue;
        }
        // Fatal on a mismatch, so the loop below cannot index past the end of kept.
        ASSERT_EQ(kept.size(), kSettings.size());
        for (std::size_t i = 0; i < kSettings.size(); ++i) {
            // In the order Atf.ini, Form.ini, Dbf.ini, the database, Rfreading.ini, Winsock.ini.
            EXPECT_EQ(kept[i].filename().string(), kSettings[i] + ".20260305-070809.bak");
            EXPECT_FALSE(fs::exists(user(kSettings[i])));
            // Kept whole, not deleted.
            std::string expected = kSettings[i] == "Atf.ini" ? std::string(c.atf) + "\r\nrest\r\n" : "x" + kSettings[i];
            EXPECT_EQ(corvane::test::readText(kept[i]), expected);
        }
    }
}

// A missing Atf.ini is not a version mismatch, so nothing is moved.
TEST_F(Startup, WithoutAtfIniTheOtherFilesStay) {
    for (const auto& n : kSettings) {
        if (n == "Atf.ini") continue;
        writeFile(user(n), "old");
    }
    writeFile(programDir / "Resource.mst", test::numberedResource(500));
    InitialIniFile();
    EXPECT_TRUE(SetAsideAtStart().kept.empty());
    for (const auto& n : kSettings) {
        if (n == "Atf.ini") continue;
        EXPECT_EQ(corvane::test::readText(user(n)), "old");
    }
}

// A file of zero bytes has no first line at all, unlike one whose first line is empty: here
// Atf.ini alone is set aside and Form.ini stays.
TEST_F(Startup, AnEmptyAtfIniIsSetAsideAndToldOnce) {
    writeFile(user("Atf.ini"), "");
    writeFile(user("Form.ini"), "form");
    startWithTexts();
    TellSetAsideFiles();
    EXPECT_FALSE(fs::exists(user("Atf.ini")));
    EXPECT_TRUE(fs::exists(user("Atf.ini.20260305-070809.bak")));
    EXPECT_EQ(corvane::test::readText(user("Form.ini")), "form");
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].request.prompt.find("T497"), std::string::npos);
    EXPECT_NE(ui->messages[0].request.prompt.find("Atf.ini.20260305-070809.bak"), std::string::npos);
    // The second call adds no box, since the files have already been told.
    TellSetAsideFiles();
    EXPECT_EQ(ui->messages.size(), 1u);
}

// Both copies are made under the same time stamp, so the second must find a free name. The "-wal"
// file follows the database and takes the copy's name plus "-wal". The missing file in the second
// list gives no entry.
TEST_F(Startup, SetAsideNeverOverwritesAnEarlierCopyAndMovesTheJournal) {
    bool closed = false;
    SetCloseDatabaseHook([&] { closed = true; });
    writeFile(programDir / "Resource.mst", test::numberedResource(500));
    InitialIniFile();
    writeFile(user("Dbf.db"), "one");
    writeFile(user("Dbf.db-wal"), "wal");
    auto first = SetAside({user("Dbf.db")});
    writeFile(user("Dbf.db"), "two");
    auto second = SetAside({user("Dbf.db"), user("missing.ini")});
    // The hook holds a reference to the local flag, so it has to go before the test returns.
    SetCloseDatabaseHook({});
    EXPECT_TRUE(closed);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(corvane::test::readText(first[0]), "one");
    EXPECT_EQ(corvane::test::readText(first[0].string() + "-wal"), "wal");
    EXPECT_EQ(corvane::test::readText(second[0]), "two");
}

TEST_F(Startup, ErrorLstOfAnEarlierRunGoesWhenResourceMstIsThere) {
    writeFile(user("Error.lst"), "old block\r\n");
    startWithTexts();
    EXPECT_FALSE(fs::exists(user("Error.lst")));
}

TEST_F(Startup, WithoutResourceMstTheErrorLstIsKeptAndTheNewBlockAppended) {
    writeFile(user("Error.lst"), "old block\r\n");
    // In a child: the failed text load ends the program through the reporter.
    EXPECT_EXIT(
        {
            SetStartupPhase(true);
            Trap("Global", "InitialIniFile", InitialIniFile);
            Trap("Global", "InitialParameter", InitialParameter);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    // The child wrote to the shared folder, so the parent can read the log once it has exited. A
    // match at position 0 shows the old block still comes first.
    const std::string log = corvane::test::readText(user("Error.lst"));
    EXPECT_EQ(log.rfind("old block\r\n", 0), 0u);
    EXPECT_NE(log.find("\r\nInitialParameter\r\n"), std::string::npos); // texts empty: bare procedure line
    EXPECT_NE(log.find("\r\n53\r\n"), std::string::npos);
}

// No text is loaded at this point, so the prompt is fixed wording behind the path. InitialIniFile
// returns after the box; the error comes from InitialParameter.
TEST_F(Startup, MissingResourceMstIsShownWithItsPath) {
    InitialIniFile();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].request.prompt, (programDir / "Resource.mst").string() + " isn't existed !!");
    EXPECT_EQ(ui->messages[0].request.icon, forms::mb::Exclamation);
    EXPECT_EQ(ui->messages[0].request.title, "DataLoomcraft");
    EXPECT_THROW(InitialParameter(), RuntimeError);
}

// The file exists, so InitialIniFile passes; one line too few makes InitialParameter fail. The 499
// texts already read still serve the error box, which is why T66 to T68 and T74 appear in it.
TEST_F(Startup, AShortResourceMstEndsTheStartAfterTheBox) {
    writeFile(programDir / "Resource.mst", test::numberedResource(499));
    InitialIniFile();
    // The box goes to stderr in the child, where the death test reads it.
    EXPECT_EXIT(
        {
            struct Printer : forms::test::ScriptedServices {
                // Messages recorded in the child's memory would be lost to the parent, so the box
                // is printed instead.
                int messageBox(const forms::MessageBoxRequest& r) override {
                    std::fprintf(stderr, "BOX[%s|%d|%s]\n", r.title.c_str(), r.icon, r.prompt.c_str());
                    return forms::mb::OK;
                }
            } printer;
            SetStartupPhase(true);
            Trap("Global", "InitialParameter", InitialParameter);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "BOX\\[T74 *1\\.03\\.02\\|16\\|T66Input past end of file.*T67Global.*T68InitialParameter");
    EXPECT_NE(corvane::test::readText(user("Error.lst")).find("T68InitialParameter"), std::string::npos);
}

// The outdated Atf.ini makes the first start set a file aside, which shows that it ran fully. The
// second process has to stop before it changes anything in the folder.
TEST_F(Startup, ASecondProcessOnTheSameUserFolderEndsWithItsMessage) {
    writeFile(programDir / "Resource.mst", test::numberedResource(500));
    writeFile(user("Atf.ini"), "0.00.01\r\n");
    // Cleared first, so that the title checked below can only come from Main.
    forms::setAppTitle("");
    ASSERT_TRUE(Main());
    EXPECT_EQ(forms::AppTitle(), "DataLoomcraft") << "the start gives title-less boxes the program's title";
    ASSERT_TRUE(fs::exists(user("Atf.ini.20260305-070809.bak")));
    // Taken after the parent's own start, so that a difference later can only come from the child.
    const auto before = folderNames(userDir.path());
    EXPECT_EXIT(
        {
            struct Printer : forms::test::ScriptedServices {
                int messageBox(const forms::MessageBoxRequest& r) override {
                    std::fprintf(stderr, "BOX[%s|%s]\n", r.title.c_str(), r.prompt.c_str());
                    return forms::mb::OK;
                }
            } printer;
            ReleaseSingleInstance(); // a fresh process: the parent's lock stays held
            std::_Exit(Main() ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "BOX\\[DataLoomcraft\\|The VA RodoReva Deririz-ERAVA is running !!\\]");
    EXPECT_EQ(folderNames(userDir.path()), before);
    EXPECT_TRUE(AcquireSingleInstance()); // still ours
}

// The language must be exactly "Japanese" to get the Japanese font and charset; "Japanese (Japan)"
// falls back to the default pair.
TEST_F(Startup, SystemLanguageSetsTheDisplayFont) {
    struct Case {
        const char* language;
        const char* font;
        int charset;
    } cases[] = {
        {"Japanese", "MS UI Gothic", 128},
        {"English", "Microsoft Sans Serif", 0},
        {"Japanese (Japan)", "Microsoft Sans Serif", 0},
    };
    for (const auto& c : cases) {
        corvane::test::ScopedEnv env("CORVANE_DBM_LANGUAGE", c.language);
        GetSystemVersion();
        EXPECT_EQ(G().SystemLanguage, c.language);
        EXPECT_EQ(G().DisplayFontName, c.font);
        EXPECT_EQ(G().DisplayFontCharset, c.charset);
    }
}

// Since text k reads "Tk", the expected values show how a name is put together. "T3T7" is text 3
// followed by text 7, and "T355" is text 35 followed by the index 5, not text 355.
TEST_F(Startup, LoadsTheNameListsFromTheTexts) {
    startWithTexts();
    auto& g = G();
    EXPECT_EQ(g.DefaultDateColumnName, "T1");
    EXPECT_EQ(g.LookupNames[0], "T3T7");
    EXPECT_EQ(g.LookupNames[2], "T5T7");
    EXPECT_EQ(g.DateStampNames[12], "T20");
    EXPECT_EQ(g.TimeStampNames[8], "T29");
    EXPECT_EQ(g.FormNames[5], "T355");
    EXPECT_EQ(g.FormTargetNames[0], "T38");
    EXPECT_EQ(g.FormTargetNames[1], "T351");
    EXPECT_EQ(g.FormTargetNames[6], "T39");
    EXPECT_EQ(g.FormTableNames[1], "T40T43");
    EXPECT_EQ(g.FormTableNames[4], "T44");
    EXPECT_EQ(g.DataTypeNames[9], "T57");
    EXPECT_EQ(g.UpdateActionNames[3], "T64");
    EXPECT_EQ(g.PrintSettings.Height, 345);
    EXPECT_EQ(g.SendBuffers.size(), 100u);
}

TEST_F(Startup, ErrorLstThatCannotBeDeletedEndsTheStart) {
    writeFile(programDir / "Resource.mst", test::numberedResource(500));
    writeFile(user("Error.lst"), "old");
    corvane::test::ScopedPermissionChecks checks;
    ::chmod(userDir.path().c_str(), 0555);
    // Deleting a file needs write permission on its folder, not on the file, hence the mode change
    // on the folder. The macro catches the exception, so the mode is put back afterwards and the
    // folder can be emptied again.
    EXPECT_THROW(InitialIniFile(), RuntimeError);
    ::chmod(userDir.path().c_str(), 0755);
}

} // namespace
} // namespace dbm
