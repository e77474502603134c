// The RF Reading settings dialog driven as a user would: previews, the expander, the browse
// button, the checks of OK in their order and the first set-up that cannot be cancelled.
#include "dbmanager/dialogs/rf_reading_dialog.h"

#include "dbmanager/core/lines.h"
#include "dbmanager/core/tests/DbmFixture.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/tables/work_area.h"
#include "platform/core/codepage.h"

namespace dbm {
namespace {

// Drives the form directly through forms::instance, without a controller. The model is the
// starting state, and the effects are read from the model, the messages and the settings file.
class RFReadingDialog : public test::DbmTest {
protected:
    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        ResetModel();
        // The defaults come first, then an existing folder and a plain file name, so that OK would
        // pass. A test then has to break only the one thing it is about.
        InitialRFReadingProperty();
        M().RFReading.Directory = userDir.str();
        M().RFReading.FileName = "out.txt";
    }
    void TearDown() override {
        forms::resetInstances();
        DbmTest::TearDown();
    }
    // The message texts in the order shown; comparing the whole list also proves that no further
    // message appeared.
    std::vector<std::string> prompts() const {
        std::vector<std::string> p;
        for (const auto& m : ui->messages) p.push_back(m.request.prompt);
        return p;
    }
};

// The expected strings show the parts: T172 or T173 is the year in style 0 or 1, T174 the month,
// T175 the day. Order 0 is year-month-day, 1 month-day-year and 2 day-month-year; with -1 the
// preview is just "...". Separators stand only between parts that are present, so dropping the
// year leaves "T174/T175" without a leading "/", and with no part at all only the label T149
// remains.
TEST_F(RFReadingDialog, Previews) {
    EXPECT_EQ(DatePreview(true, 0, true, true, true, "/", 0), "T149T172/T174/T175");
    EXPECT_EQ(TimePreview(true, true, true, true, ":"), "T155T176:T177:T178");
    struct Case {
        bool year;
        int yearStyle;
        bool month, day, sepOn;
        std::string sep;
        int order;
        std::string expected;
    } cases[] = {
        {false, 0, true, true, true, "/", 0, "T149T174/T175"},
        {true, 1, true, true, true, "-", 2, "T149T175-T174-T173"},
        {true, 0, true, true, true, "-", 1, "T149T174-T175-T172"},
        {true, 0, true, true, true, "--", 0, "T149T172--T174--T175"},
        {true, 0, true, true, false, "/", 0, "T149T172T174T175"},
        {true, 0, true, true, true, "/", -1, "T149..."},
        {false, 0, false, false, true, "/", 0, "T149"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatePreview(c.year, c.yearStyle, c.month, c.day, c.sepOn, c.sep, c.order), c.expected);
    // Without the hour the text starts at the minute, with no separator before it; without the
    // minute, hour and second are joined by a single one.
    EXPECT_EQ(TimePreview(false, true, true, true, "."), "T155T177.T178");
    EXPECT_EQ(TimePreview(true, false, true, true, ":"), "T155T176:T178");
}

TEST_F(RFReadingDialog, LoadsTheSettingsAndFollowsTheControls) {
    auto& f = forms::instance<frmRFReading>();
    EXPECT_EQ(f.Caption(), "T135");
    EXPECT_EQ(f.txtFileName.Text(), "out.txt");
    EXPECT_EQ(f.cboFileMode.ListCount(), 3);
    // The replacement byte is shown as its decimal number, 44, while the date separator, byte 47,
    // is shown as the character "/".
    EXPECT_EQ(f.txtReplace1.Text(), "44");
    EXPECT_EQ(f.txtDateSeparator.Text(), "/");
    EXPECT_EQ(f.lblfrmDate.Caption(), "T149T172/T174/T175");
    // The caption ">>" is only the starting one: expanding sets T146, and collapsing again sets
    // T145 instead of going back to ">>".
    EXPECT_EQ(f.cmdTimeStamp.Caption(), ">>");
    EXPECT_EQ(f.Width(), frmRFReading::kCollapsedWidth);
    // Index 2 puts the day first. The click then takes the year out, so T175/T174 remains and the
    // preview has followed both controls without an OK.
    forms::test::choose(f.cboDateStyle, 2);
    forms::test::click(f.chkAddYear);
    EXPECT_EQ(f.lblfrmDate.Caption(), "T149T175/T174");
    f.txtTimeSeparator.setText(".");
    EXPECT_EQ(f.lblfrmTime.Caption(), "T155T176.T177.T178");
    forms::test::click(f.cmdTimeStamp);
    EXPECT_EQ(f.Width(), frmRFReading::kExpandedWidth);
    EXPECT_EQ(f.cmdTimeStamp.Caption(), "T146");
    forms::test::click(f.cmdTimeStamp);
    EXPECT_EQ(f.Width(), frmRFReading::kCollapsedWidth);
    EXPECT_EQ(f.cmdTimeStamp.Caption(), "T145");
    // Browse: the folder and the name split at the last "/".
    ui->answerFile((userDir / "sub.TXT").string());
    forms::test::click(f.cmdDirectory);
    EXPECT_EQ(f.txtDirectory.Text(), userDir.str());
    EXPECT_EQ(f.txtFileName.Text(), "sub.TXT");
}

TEST_F(RFReadingDialog, OKChecksInTheirOrder) {
    test::writeFile(userDir / "exists.txt", "x");
    // The message is the exact prompt, so where a name is reported it comes first, as in
    // "/no/such" followed by T180. The focus is the control the user is sent back to.
    struct Case {
        const char* what;
        std::function<void(frmRFReading&)> edit;
        std::string message;
        const char* focus;
    } cases[] = {
        {"no directory", [](frmRFReading& f) { f.txtDirectory.setText(""); }, "T179", "txtDirectory"},
        {"no such folder", [](frmRFReading& f) { f.txtDirectory.setText("/no/such"); }, "/no/suchT180", "txtDirectory"},
        {"no file name", [](frmRFReading& f) { f.txtFileName.setText(""); }, "T181", "txtFileName"},
        {"mode 2 and the file exists",
         [](frmRFReading& f) {
             // The name alone is acceptable; it is refused only together with mode 2, and the
             // focus goes to the mode, not to the name.
             f.txtFileName.setText("exists.txt");
             f.cboFileMode.setListIndex(2);
         },
         "exists.txtT182", "cboFileMode"},
        {"a colon in the name", [](frmRFReading& f) { f.txtFileName.setText("a:b.txt"); }, "T181", "txtFileName"},
        {"replacement on, 256",
         [](frmRFReading& f) {
             // 256 is one more than a byte can hold. The range is enforced only while replacement
             // is on; when it is off, a bad value is reset without a message.
             f.chkAddReplace.setValue(1);
             f.txtReplace1.setText("256");
         },
         "T183", "txtReplace1"},
        {"replacement on, 0 to replace with",
         [](frmRFReading& f) {
             f.chkAddReplace.setValue(1);
             f.txtReplace2.setText("0");
         },
         "T184", "txtReplace2"},
        {"stamps and date separator on, empty",
         [](frmRFReading& f) {
             // An empty separator is an error only while the stamps are on, so the case has to
             // switch them on first.
             f.chkAddTimeStamp.setValue(1);
             f.txtDateSeparator.setText("");
         },
         "T185", "txtDateSeparator"},
        {"stamps and time separator on, empty",
         [](frmRFReading& f) {
             f.chkAddTimeStamp.setValue(1);
             f.txtTimeSeparator.setText("");
         },
         "T186", "txtTimeSeparator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui->messages.clear();
        // The previous round unloaded the form, so this instance loads the valid settings again
        // and no edit carries over into the next case.
        auto& f = forms::instance<frmRFReading>();
        c.edit(f);
        forms::test::click(f.cmdOK);
        // Exactly one message: OK stops at the first failed check.
        EXPECT_EQ(prompts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui->messages[0].request.title, "T135");
        ASSERT_NE(f.ActiveControl(), nullptr);
        EXPECT_EQ(f.ActiveControl()->Name(), c.focus);
        EXPECT_TRUE(f.Loaded());
        EXPECT_FALSE(std::filesystem::exists(G().paths.RfreadingIniPath)); // nothing stored
        // A refused OK leaves the form loaded, so it has to be unloaded by hand.
        forms::Unload(f);
    }
}

TEST_F(RFReadingDialog, OKStoresWithQuietResetsAndResetsTheCounter) {
    // A count other than zero makes the reset visible. It is due because the file name changes
    // from out.txt to new.txt.
    M().RFReading.RecordCount = 12;
    auto& w = frmRFManager();
    // The window is marked as loaded and given some text, so that the clearing of its text along
    // with the counter can be seen.
    w.FormLoaded = 1;
    w.rfReadingText = "old lines";
    auto& f = forms::instance<frmRFReading>();
    f.txtReplace1.setText("abc");  // replacement off: quietly back to 44
    // 255 is the largest value a byte holds. It is kept although replacement is off: only unusable
    // entries are reset.
    f.txtReplace2.setText("255");
    // The setting is a single byte, so of "--" one "-" is stored.
    f.txtDateSeparator.setText("--");
    f.txtTimeSeparator.setText(""); // stamps off: back to ":"
    f.txtFileName.setText("new.txt");
    forms::test::choose(f.cboFileMode, 1);
    forms::test::click(f.cmdOK);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_FALSE(f.Loaded());
    const auto& r = M().RFReading;
    EXPECT_EQ(r.ReplaceFrom, 44);
    EXPECT_EQ(r.ReplaceTo, 255);
    EXPECT_EQ(r.DateSeparator, '-');
    EXPECT_EQ(r.TimeSeparator, ':');
    EXPECT_EQ(r.FileMode, 1);
    EXPECT_EQ(r.FileName, "new.txt");
    EXPECT_EQ(r.RecordCount, 0);
    EXPECT_EQ(w.rfReadingText, "");
    ASSERT_TRUE(std::filesystem::exists(G().paths.RfreadingIniPath));
    // The model is emptied first, so the values checked next can only have come from the file.
    M().RFReading = {};
    ReadRFReadingIniProperty();
    EXPECT_EQ(M().RFReading.FileName, "new.txt");
    EXPECT_EQ(M().RFReading.ReplaceTo, 255);
    // The same name in another folder keeps the count.
    M().RFReading.RecordCount = 5;
    auto& g = forms::instance<frmRFReading>();
    test::writeFile(userDir / "x", "");
    // The folder must exist before OK, which refuses an unknown one with T180.
    std::filesystem::create_directory(userDir / "other");
    g.txtDirectory.setText((userDir / "other").string());
    forms::test::click(g.cmdOK);
    EXPECT_EQ(M().RFReading.RecordCount, 5);
    // The flag was set by hand above, so it is put back by hand.
    w.FormLoaded = 0;
}

// Names are checked as the characters typed and stored as the settings file's code-page bytes; a
// name the code page cannot hold is refused, never stored with a '?'.
TEST_F(RFReadingDialog, NamesAreTheCharactersTyped) {
    struct Case {
        const char* codePage;
        const char* folder;       // made under the user folder
        const char* fileName;
        // The bytes are written as hex escapes. The literal is split in "\xE9""es" because the "e"
        // after it is a hex digit too and would be read as part of the escape.
        const char* folderBytes;  // what Rfreading.ini keeps; nullptr: refused
        const char* fileNameBytes;
        const char* focus;        // where a refusal leaves the focus
    } cases[] = {
        {"cp1252", "Donn\u00E9es", "rf-\u00E9\u20AC.txt", "Donn\xE9""es", "rf-\xE9\x80.txt", nullptr},
        {"cp1252", "25\u00B0C", "a:(\u20AC\u00DC_.txt", nullptr, nullptr, "txtFileName"},   // a colon
        {"cp1252", "plain", "\u8868.txt", nullptr, nullptr, "txtFileName"},                  // no kanji
        {"cp1252", "\u53D7", "out.txt", nullptr, nullptr, "txtDirectory"},
        // 0x5C and 0x7C as second bytes: a backslash and a bar only in the bytes.
        {"cp932", "\u53D7\u4FE1\u8868", "\u7D50\u679C\u30BD.txt", "\x8E\xF3\x90M\x95\x5C",
         "\x8C\x8B\x89\xCA\x83\x5C.txt", nullptr},
        {"cp932", "plain", "\u8868\u30BD\u65E5\u672C\u30FC.txt", "plain", "\x95\x5C\x83\x5C\x93\xFA\x96\x7B\x81\x5B.txt", nullptr},
        {"cp932", "plain", "\u20AC.txt", nullptr, nullptr, "txtFileName"},                    // no euro
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.folder + "/" + c.fileName);
        // The code page is set before the form is created, since loading turns stored bytes into
        // shown characters and OK turns them back.
        platform::codepage::setCurrent(c.codePage);
        ui->messages.clear();
        // A file left by an earlier accepted case would spoil the check that a refusal writes
        // none.
        std::filesystem::remove(G().paths.RfreadingIniPath);
        const auto folder = userDir / std::filesystem::path(c.folder);
        std::filesystem::create_directories(folder);
        // A marker value: a refused OK must leave it in the model, an accepted one must replace
        // it.
        M().RFReading.FileName = "before.txt";
        auto& f = forms::instance<frmRFReading>();
        f.txtDirectory.setText(folder.string());
        f.txtFileName.setText(c.fileName);
        forms::test::click(f.cmdOK);
        if (!c.folderBytes) {
            ASSERT_EQ(ui->messages.size(), 1u);
            const std::string& prompt = ui->messages[0].request.prompt;
            // The colon is tested first because that refusal has its own text, T181, without the
            // name. A name or folder that cannot be converted is quoted in front of T468, the
            // folder with its whole path.
            if (std::string(c.fileName).find(':') != std::string::npos) EXPECT_EQ(prompt, "T181");
            else if (std::string(c.focus) == "txtFileName") EXPECT_EQ(prompt, std::string(c.fileName) + "T468");
            else EXPECT_EQ(prompt, folder.string() + "T468");
            ASSERT_NE(f.ActiveControl(), nullptr);
            EXPECT_EQ(f.ActiveControl()->Name(), c.focus);
            EXPECT_EQ(M().RFReading.FileName, "before.txt");
            EXPECT_FALSE(std::filesystem::exists(G().paths.RfreadingIniPath));
            forms::Unload(f);
            continue;
        }
        EXPECT_TRUE(ui->messages.empty()) << (ui->messages.empty() ? "" : ui->messages[0].request.prompt);
        EXPECT_FALSE(f.Loaded());
        // The user folder is converted as well, since the setting holds the complete path in
        // code-page bytes.
        const std::string folderBytes = platform::codepage::fromUtf8(userDir.str()) + "/" + c.folderBytes;
        EXPECT_EQ(M().RFReading.Directory, folderBytes);
        EXPECT_EQ(M().RFReading.FileName, c.fileNameBytes);
        const auto ini = ReadWholeFile(G().paths.RfreadingIniPath);
        ASSERT_TRUE(ini);
        // Takes the first two lines without the final line end. The inner find gives the first
        // "\r\n", adding 2 steps past it, and the outer find gives the second. For "D\r\nF\r\n"
        // that is 1, then a search from 3 that finds 4, so substr(0, 4) is "D\r\nF".
        EXPECT_EQ(ini->substr(0, ini->find("\r\n", ini->find("\r\n") + 2)), folderBytes + "\r\n" + c.fileNameBytes);
        // Shown again as typed.
        auto& g = forms::instance<frmRFReading>();
        EXPECT_EQ(g.txtDirectory.Text(), folder.string());
        EXPECT_EQ(g.txtFileName.Text(), c.fileName);
        forms::Unload(g);
    }
}

// With mode 2 the existing file is found by the characters of its name.
TEST_F(RFReadingDialog, AnExistingFileIsFoundByItsCharacters) {
    // In this code page the last character before ".txt" ends in byte 0x5C. The file on disk is
    // named in UTF-8, so a search with the converted bytes would miss it.
    platform::codepage::setCurrent("cp932");
    test::writeFile(userDir / std::filesystem::path("\u7D50\u679C\u30BD.txt"), "x");
    auto& f = forms::instance<frmRFReading>();
    f.txtFileName.setText("\u7D50\u679C\u30BD.txt");
    f.cboFileMode.setListIndex(2);
    forms::test::click(f.cmdOK);
    // The prompt quotes the name as typed, not its code-page bytes.
    EXPECT_EQ(prompts(), std::vector<std::string>{"\u7D50\u679C\u30BD.txtT182"});
    forms::Unload(f);
}

TEST_F(RFReadingDialog, TheFirstSetUpCannotBeCancelled) {
    auto& f = forms::instance<frmRFReading>();
    // Two separate guards are set: the flag is there for closing by the frame, and the disabled
    // button takes no click. Each way out is tried, and the form must stay loaded.
    f.firstSetUp = true;
    f.cmdCancel.setEnabled(false);
    forms::test::close(f);
    EXPECT_TRUE(f.Loaded());
    forms::test::click(f.cmdCancel);
    EXPECT_TRUE(f.Loaded());
    f.firstSetUp = false;
    f.cmdCancel.setEnabled(true);
    // With both guards lifted the same close unloads the form, so it was the guards that held it.
    forms::test::close(f);
    EXPECT_FALSE(f.Loaded());
}

} // namespace
} // namespace dbm
