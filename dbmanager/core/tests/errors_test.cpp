/*
 * Checks what becomes of a reported failure: a block is added to Error.lst, and the user gets
 * either a message box or, for ErrorOrigin::Notice, an entry in the Notices queue. The numbered
 * texts run straight into the values behind them, so "T666" is text 66 followed by error number 6.
 */
#include "dbmanager/core/errors.h"

#include "DbmFixture.h"
#include "Permissions.h"

#include <QLocale>

#include <sys/stat.h>

#include <thread>

namespace dbm {
namespace {

namespace fs = std::filesystem;

class Reporter : public test::DbmTest {
protected:
    void SetUp() override {
        DbmTest::SetUp();
        // The stamp in the log follows the default locale; US English gives "3/5/26 7:08:09 AM".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        startWithTexts();
    }
    void TearDown() override {
        // The default locale is shared by the whole process, so US English must not stay set for
        // later tests.
        QLocale::setDefault(QLocale::c());
        DbmTest::TearDown();
    }
};

TEST_F(Reporter, LogBlockByteForByte) {
    ReportRuntimeError("FileIO", "InStrDelimiter", 6, "Overflow");
    EXPECT_EQ(corvane::test::readText(user("Error.lst")),
              "***T653/5/26 7:08:09 AM***\r\n"
              "T666\r\n"
              "T69Overflow\r\n"
              "T68InStrDelimiter\r\n"
              "T67FileIO\r\n"
              "\r\n");
}

// A user folder whose name holds characters beyond ASCII keeps Error.lst under that name; a
// description naming a file by its characters is logged in the code page.
TEST_F(Reporter, ErrorLstIsInTheUserFolderAsNamed) {
    for (const char* cp : {"cp1252", "cp932"}) {
        SCOPED_TRACE(cp);
        platform::codepage::setCurrent(cp);
        // In cp932 the second byte of U+8868 and of U+30BD is that of a backslash, so code that
        // took it for a separator would spoil the folder name.
        const std::string folder = std::string(cp) == "cp932" ? "\u8868\u30BD\u65E5\u672C" : "Donn\u00E9es \u20AC";
        const fs::path dir = userDir / fs::path(folder);
        fs::create_directories(dir);
        // Set before startWithTexts, because InitialIniFile builds the path of Error.lst from it.
        corvane::test::ScopedEnv env{"CORVANE_USER_DIR", dir.string()};
        startWithTexts();
        ReportAndGoOn("FileIO", "CreateRFReadingFile", 75, (dir / "out.txt").string() + ": No such file or directory",
                      ErrorOrigin::Notice);
        const std::string log = corvane::test::readText(dir / "Error.lst");
        // The log holds code page bytes, while the notice below stays UTF-8. "/out.txt" is ASCII
        // and reads the same in both.
        EXPECT_NE(log.find(platform::codepage::fromUtf8(dir.string()) + "/out.txt"), std::string::npos) << log;
        const auto notices = Notices().take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].text.find((dir / "out.txt").string()), std::string::npos);
    }
}

TEST_F(Reporter, AfterStartUpACommandsFailureIsLoggedShownAndReturns) {
    ReportRuntimeError("DataProperty", "ReadFormIniProperty", 13, "Type mismatch");
    ReportRuntimeError("DataProperty", "ReadFormIniProperty", 13, "Type mismatch");
    // Two blocks appended; the process is still here.
    const std::string log = corvane::test::readText(user("Error.lst"));
    // The same failure twice is not merged. The clock is fixed, so both blocks have the same
    // length.
    EXPECT_EQ(log.size(), 2 * ErrorLogBlock("DataProperty", "ReadFormIniProperty", 13, "Type mismatch", test::fixedTime()).size());
    ASSERT_EQ(ui->messages.size(), 2u);
    const auto& box = ui->messages[0].request;
    EXPECT_EQ(box.title, "T741.03.02");
    EXPECT_EQ(box.icon, forms::mb::Critical);
    EXPECT_EQ(box.buttons, forms::mb::OKOnly);
    // The error number 13 is not in the box, only in the log.
    EXPECT_EQ(box.prompt, "T66Type mismatch\r\n\r\nT67DataProperty\r\nT68ReadFormIniProperty\r\n\r\nT70\r\n\r\nT71\r\nT72\r\nT73");
    EXPECT_TRUE(Notices().take().empty());
}

TEST_F(Reporter, ATerminalsFailureBecomesANoticeNotABox) {
    ReportRuntimeError("mdiMain", "sckConnect_DataArrival (3)", 3146, "database is locked", ErrorOrigin::Notice);
    EXPECT_TRUE(ui->messages.empty());
    auto notices = Notices().take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "T741.03.02");
    EXPECT_NE(notices[0].text.find("T68sckConnect_DataArrival (3)"), std::string::npos);
    EXPECT_NE(corvane::test::readText(user("Error.lst")).find("T663146\r\n"), std::string::npos);
}

TEST_F(Reporter, NoticesCarryTheTimeTheyWereRaisedAndTheirTerminalsSlot) {
    Notices().post({"T428", "T432"});
    {
        NoticeSlotScope serving(7);
        ReportAndGoOn("DataArrival", "InDatabasetoQuery(1)", 3146, "locked", ErrorOrigin::Notice);
        {
            NoticeSlotScope inner(9);
            Notices().post({"T437", "T439"});
        }
        Notices().post({"T428", "x", 3});   // a notice that names its slot keeps it
        // Another thread is serving no terminal.
        std::thread([] { Notices().post({"T435", "T440"}); }).join();
    }
    Notices().post({"T434", "T438"});
    const auto notices = Notices().take();
    ASSERT_EQ(notices.size(), 6u);
    // In order of posting: before any scope, the serving slot, the inner scope, the slot named in
    // the notice, the other thread, and after the scopes. The 0 of the fifth shows that the slot
    // is kept per thread, as slot 7 was still set on this one.
    const int expected[] = {0, 7, 9, 3, 0, 0};
    for (std::size_t i = 0; i < notices.size(); ++i) {
        EXPECT_EQ(notices[i].slot, expected[i]) << i;
        EXPECT_EQ(notices[i].when.hour, test::fixedTime().hour);
        EXPECT_EQ(notices[i].when.second, test::fixedTime().second);
    }
}

TEST_F(Reporter, NoPasswordReachesTheLogOrTheBox) {
    ReportRuntimeError("Connect", "Open", 1, "could not connect: host=db Password=s3cret;user=x");
    const std::string log = corvane::test::readText(user("Error.lst"));
    // Only the password's value, up to the semicolon, is taken out; the rest stays for finding the
    // cause.
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_NE(log.find("user=x"), std::string::npos);
    EXPECT_EQ(ui->messages.at(0).request.prompt.find("s3cret"), std::string::npos);
}

TEST_F(Reporter, AnErrorLstThatCannotBeWrittenStillGivesTheBox) {
    // A log that is a link to a full device.
    fs::create_symlink("/dev/full", user("Error.lst"));
    // Opening /dev/full succeeds and writing to it fails, so the failure comes after the open, not
    // at it as in the folder case below.
    ReportRuntimeError("Global", "Main", 5, "x");
    EXPECT_EQ(ui->messages.size(), 1u);
    // This removes the link, not the device, so the next case starts without an Error.lst.
    fs::remove(user("Error.lst"));

    // A folder that cannot be written.
    {
        corvane::test::ScopedPermissionChecks checks;
        ::chmod(userDir.path().c_str(), 0555);
        ReportRuntimeError("Global", "Main", 5, "x");
        ::chmod(userDir.path().c_str(), 0755);
    }
    EXPECT_EQ(ui->messages.size(), 2u);
    EXPECT_FALSE(fs::exists(user("Error.lst")));
}

TEST_F(Reporter, TrapKeepsTheNumberOfARuntimeError) {
    bool done = Trap("FileIO", "OpenDialog", [] { throw RuntimeError(err::PathFileAccess, "bad path"); });
    EXPECT_FALSE(done);
    // The value of err::PathFileAccess is 75, written here right behind text 66.
    EXPECT_NE(corvane::test::readText(user("Error.lst")).find("T6675\r\nT69bad path\r\n"), std::string::npos);
    EXPECT_TRUE(Trap("FileIO", "OpenDialog", [] {}));
}

} // namespace
} // namespace dbm
