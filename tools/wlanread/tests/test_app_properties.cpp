// The properties dialog, driven as a user would through the forms model: field rules, previews,
// the two widths, Browse, Reset, Start and Cancel.
#include "tools/wlanread/app/app.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <gtest/gtest.h>

#include "Files.h"
#include "TempDir.h"
#include "platform/forms/test.h"
#include "tools/wlanread/tests/test_app_support.h"

namespace {

namespace fs = std::filesystem;
using forms::test::ScriptedServices;
using ostrel::PropertiesDlg;
using ostrel::Settings;

using app_tests::retype;
using corvane::test::readText;

// Services, screen and desktop scope are declared before the dialog because members are built in
// this order and destroyed in reverse: the dialog is constructed with the fixed desktop in place,
// and that desktop is still there when the dialog goes.
class PropertiesDialog : public ::testing::Test {
protected:
    ScriptedServices services;
    forms::FixedDesktop screen{1280, 1024, 8};
    forms::ScopedDesktop desk{screen};
    PropertiesDlg dlg;
    void SetUp() override {
        // Both sets of values go in before Show. The tests count on the dialog opening with them,
        // as the time preview test does when it expects HH:MM:SS before anything is typed.
        dlg.settings = ostrel::defaults("/data");
        dlg.resetValues = ostrel::defaults("/data");
        dlg.Show();
    }
};

TEST_F(PropertiesDialog, FieldRules) {
    // `field` is the name a text box is looked up by, `shown` is what the box must hold after
    // `typed` has been entered, and `stored` judges the settings read back from the dialog.
    struct Case {
        const char* field;
        std::string typed, shown;
        std::function<bool(const Settings&)> stored;
    };
    // Numbers above the range end at its top instead of losing digits or wrapping: 70000 becomes
    // 65535, and 99999999999, too large for 32 bits, still ends at 512. Below the range the floor
    // applies, so 0 clients becomes 1. The file name and directory are cut at 255 characters.
    const Case cases[] = {
        {"txtPort", "4001", "4001", [](const Settings& s) { return s.localPort == 4001; }},
        {"txtPort", "12ab", "12", [](const Settings& s) { return s.localPort == 12; }},
        // Letters are refused: the number stays.
        {"txtPort", "abc", "3000", [](const Settings& s) { return s.localPort == 3000; }},
        {"txtPort", "70000", "65535", [](const Settings& s) { return s.localPort == 65535; }},
        {"txtClients", "0", "1", [](const Settings& s) { return s.supportedClients == 1; }},
        {"txtClients", "512", "512", [](const Settings& s) { return s.supportedClients == 512; }},
        {"txtClients", "513", "512", [](const Settings& s) { return s.supportedClients == 512; }},
        {"txtClients", "99999999999", "512", [](const Settings& s) { return s.supportedClients == 512; }},
        {"txtReplaceFrom", "65", "65", [](const Settings& s) { return s.replaceFrom == 'A'; }},
        {"txtReplaceFrom", "300", "255", [](const Settings& s) { return s.replaceFrom == '\xFF'; }},
        {"txtReplaceTo", "0", "0", [](const Settings& s) { return s.replaceTo == '\0'; }},
        {"txtDateSeparator", "-.", "-", [](const Settings& s) { return s.dateSeparator == '-'; }},
        {"txtTimeSeparator", "h", "h", [](const Settings& s) { return s.timeSeparator == 'h'; }},
        // An emptied separator keeps the one the settings had.
        {"txtTimeSeparator", "", "", [](const Settings& s) { return s.timeSeparator == ':'; }},
        {"txtFileName", std::string(300, 'f'), std::string(255, 'f'),
         [](const Settings& s) { return s.fileName == std::string(255, 'f'); }},
        {"txtDirectory", std::string(256, 'd'), std::string(255, 'd'),
         [](const Settings& s) { return s.directory == std::string(255, 'd'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The fields are refilled with the defaults on each pass, so the cases share one dialog
        // without depending on their order. This also gives "abc" its expected 3000, the default
        // port.
        dlg.showFields(ostrel::defaults("/data"));
        // The lookup result is dereferenced and cast without a check, so a name in the table must
        // be that of a text box on the dialog.
        auto& box = static_cast<forms::TextBox&>(*dlg.control(c.field));
        retype(dlg, box, c.typed);
        EXPECT_EQ(box.Text(), c.shown);
        // readFields writes into settings that already hold values. Starting from the defaults is
        // what makes the emptied time separator come back as ':'.
        Settings s = ostrel::defaults("/data");
        dlg.readFields(s);
        EXPECT_TRUE(c.stored(s));
    }
}

TEST_F(PropertiesDialog, SeparatorSetFromCodeIsCutToOneCharacter) {
    // Here the text is set by code and not typed, so the one-character limit has to hold outside
    // the typing rules too, and the preview must be built from the cut text.
    dlg.txtDateSeparator.setText("ab");
    EXPECT_EQ(dlg.txtDateSeparator.Text(), "a");
    EXPECT_EQ(dlg.fraDate.Caption(), "Date Format : YYYYaMMaDD");
}

TEST_F(PropertiesDialog, DatePreviewFollowsStyleSeparatorAndYearDigits) {
    struct Case { int style; bool separatorOn; bool twoDigits; const char* caption; };
    const Case cases[] = {
        {0, true, false, "Date Format : YYYY/MM/DD"},
        {1, true, false, "Date Format : MM/DD/YYYY"},
        {2, true, false, "Date Format : DD/MM/YYYY"},
        {0, false, false, "Date Format : YYYYMMDD"},
        {1, false, false, "Date Format : MMDDYYYY"},
        {2, false, false, "Date Format : DDMMYYYY"},
        {0, true, true, "Date Format : YY/MM/DD"},
        {1, true, true, "Date Format : MM/DD/YY"},
        {2, false, true, "Date Format : DDMMYY"},
    };
    for (const Case& c : cases) {
        forms::test::choose(dlg.cmbDateStyle, c.style);
        forms::test::choose(dlg.cmbYearDigits, c.twoDigits ? 1 : 0);
        // A click flips the check box, and the cases run on one dialog in the state the previous
        // case left. So it is clicked just when its state differs from the wanted one.
        if ((dlg.chkDateSeparator.Value() == 1) != c.separatorOn) forms::test::click(dlg.chkDateSeparator);
        EXPECT_EQ(dlg.fraDate.Caption(), c.caption);
    }
    // A part switched off leaves the preview, as it leaves the stamp.
    forms::test::click(dlg.chkMonth);
    // The last case left the day-month-year order, no separator and two year digits, "DDMMYY";
    // taking the month out of that gives "DDYY".
    EXPECT_EQ(dlg.fraDate.Caption(), "Date Format : DDYY");
}

// The steps build on each other, so their order matters: the separator changes from ':' to '.',
// then it is switched off, then the seconds go.
TEST_F(PropertiesDialog, TimePreviewFollowsSeparatorAndParts) {
    EXPECT_EQ(dlg.fraTime.Caption(), "Time Format : HH:MM:SS");
    retype(dlg, dlg.txtTimeSeparator, ".");
    EXPECT_EQ(dlg.fraTime.Caption(), "Time Format : HH.MM.SS");
    forms::test::click(dlg.chkTimeSeparator);
    EXPECT_EQ(dlg.fraTime.Caption(), "Time Format : HHMMSS");
    forms::test::click(dlg.chkSecond);
    EXPECT_EQ(dlg.fraTime.Caption(), "Time Format : HHMM");
}

TEST_F(PropertiesDialog, OpensCentredAndNarrowAndWidensBothWays) {
    // Positions and sizes count fifteen units to a pixel, so the part that the narrow dialog
    // leaves out is 262 pixels, or 3930 units.
    const int narrow = dlg.wideWidth() - 262 * 15;
    EXPECT_EQ(dlg.Width(), narrow);
    // Centring is worked out from the fixture's screen of 1280 by 1024 pixels, 19200 by 15360
    // units. Another FixedDesktop would need other numbers here.
    EXPECT_EQ(dlg.Left(), (1280 * 15 - narrow) / 2);
    EXPECT_EQ(dlg.Top(), (1024 * 15 - dlg.Height()) / 2);
    EXPECT_EQ(dlg.cmdMore.Caption(), ">>");
    forms::test::click(dlg.cmdMore);
    EXPECT_EQ(dlg.Width(), narrow + 262 * 15);
    EXPECT_EQ(dlg.cmdMore.Caption(), "<<");
    // Everything of the right half lies inside the wide dialog and outside the narrow one.
    for (forms::Control* c : {static_cast<forms::Control*>(&dlg.fraDate), static_cast<forms::Control*>(&dlg.fraTime),
                              static_cast<forms::Control*>(&dlg.cmbDelimiter)}) {
        // The dialog is wide at this point, so Width() is the wide width and the control's right
        // edge must fit it. `narrow` is the width from before the click: a control starting left
        // of it would show partly in the narrow dialog.
        EXPECT_LE(c->Left() + c->Width(), dlg.Width());
        EXPECT_GE(c->Left(), narrow);
    }
    forms::test::click(dlg.cmdMore);
    EXPECT_EQ(dlg.Width(), narrow);
    EXPECT_EQ(dlg.cmdMore.Caption(), ">>");
}

TEST_F(PropertiesDialog, CaptionsAndAccessKeys) {
    EXPECT_EQ(dlg.Caption(), "WLAN Reading (V1.00)");
    struct Case { forms::Control* c; const char* caption; char key; };
    // A single '&' marks the next letter as the access key, while "&&" stands for a plain
    // ampersand. So "Add Date && &Time stamp" gives T and "Date && Time stamp :" gives 0, no key.
    // The sixteen keys listed here all differ; a changed caption should keep it so, or one letter
    // would stand for two controls.
    const Case cases[] = {
        {&dlg.lblPort, "Local &port :", 'P'},
        {&dlg.lblClients, "S&upported clients (1~512) :", 'U'},
        {&dlg.lblDirectory, "&Directory :", 'D'},
        {&dlg.cmdBrowse, "&Browse", 'B'},
        {&dlg.lblFileName, "&File name :", 'F'},
        {&dlg.lblFileMode, "File m&ode :", 'O'},
        {&dlg.chkReturn, "Add &Return character to each record.", 'R'},
        {&dlg.chkLineFeed, "Add &Line-Feed character to each record.", 'L'},
        {&dlg.chkMessages, "Show &messages in case of error.", 'M'},
        {&dlg.chkView, "&View the received data.", 'V'},
        {&dlg.chkAlways, "&Always show this dialog box.", 'A'},
        {&dlg.chkReplace, "C&haracter replacement (ASCII) : ", 'H'},
        {&dlg.chkStamp, "Add Date && &Time stamp", 'T'},
        {&dlg.cmdStart, "&Start", 'S'},
        {&dlg.cmdReset, "R&eset", 'E'},
        {&dlg.cmdCancel, "&Cancel", 'C'},
        {&dlg.lblPosition, "Date && Time stamp :", 0},
        {&dlg.lblDelimiter, "Data field delimiter : ", 0},
        {&dlg.chkSeparate, "Separate DATE stamp and TIME stamp.", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.c->Caption(), c.caption);
        EXPECT_EQ(forms::accessKey(c.c->Caption()), c.key) << c.caption;
    }
    // Alt+P goes to the port field, which the label names.
    dlg.userKeyDown('P', forms::AltMask);
    EXPECT_EQ(dlg.ActiveControl(), &dlg.txtPort);
}

TEST_F(PropertiesDialog, ResetPutsTheDefaultsBack) {
    retype(dlg, dlg.txtPort, "5000");
    retype(dlg, dlg.txtFileName, "x.TXT");
    forms::test::click(dlg.chkReturn);
    forms::test::choose(dlg.cmbDelimiter, 4);
    forms::test::click(dlg.cmdReset);
    // The folder "elsewhere" differs from the one the dialog was reset to, so the comparison also
    // fails if readFields leaves the directory alone.
    Settings s = ostrel::defaults("elsewhere");
    dlg.readFields(s);
    EXPECT_EQ(s, ostrel::defaults("/data"));
}

TEST_F(PropertiesDialog, BrowseAsksForASaveFileAndSplitsThePath) {
    retype(dlg, dlg.txtDirectory, "/home/user/data");
    // The second case is a file in the root, where splitting at the last slash must leave "/" and
    // not an empty directory.
    struct Case { const char* chosen; const char* directory; const char* file; };
    const Case cases[] = {
        {"/home/user/other/scan 1.TXT", "/home/user/other", "scan 1.TXT"},
        {"/top.TXT", "/", "top.TXT"},
    };
    for (const Case& c : cases) {
        // The answer has to be queued before the click, because the file dialog is asked and
        // answered while the click is handled.
        services.answerFile(c.chosen);
        forms::test::click(dlg.cmdBrowse);
        EXPECT_EQ(dlg.txtDirectory.Text(), c.directory);
        EXPECT_EQ(dlg.txtFileName.Text(), c.file);
    }
    ASSERT_EQ(services.fileDialogs.size(), 2u);
    // The first request is the one to examine: it was made while the typed folder was still in the
    // field. Its answer then replaced that text.
    const forms::FileDialogRequest& r = services.fileDialogs[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.filter, "Data Files (*.TXT)|*.TXT|All files (*.*)|*.*");
    EXPECT_EQ(r.defaultExt, "TXT");
    EXPECT_EQ(r.initDir, "/home/user/data");
    EXPECT_TRUE(r.flags & forms::CommonDialog::PathMustExist);
    // Cancel changes nothing.
    forms::test::click(dlg.cmdBrowse);
    // No answer was queued for the third click, which therefore counts as cancelled, and the
    // folder from the second case stays.
    EXPECT_EQ(dlg.txtDirectory.Text(), "/");
}

// Start and Cancel, through the program's start-up.
class PropertiesStart : public ::testing::Test {
protected:
    corvane::test::TempDir dir;
    ScriptedServices services;
    std::unique_ptr<ostrel::App> app;
    // The configuration holds the program's folder, the arguments, the clock and the tray. With no
    // arguments and no Ostrel.ini in the fresh folder, start() opens the properties dialog.
    void SetUp() override { app = std::make_unique<ostrel::App>(ostrel::AppConfig{dir.path(), {}, {}, nullptr}); }
    void TearDown() override { app.reset(); }
};

TEST_F(PropertiesStart, FileThatCannotBeOpenedKeepsTheDialogOpenWithItsMessage) {
    { std::ofstream(dir / "taken.TXT") << "earlier data\r\n"; }
    // `mode` is the index chosen in the file-mode list, and `shown` is the expected box text, null
    // where no box may appear. An empty folder stands for the temporary folder itself.
    struct Case { const char* folder; const char* file; int mode; bool messages; const char* shown; };
    const Case cases[] = {
        {"missing", "out.TXT", 0, true, "File open/create failed !!"},
        {"missing", "out.TXT", 1, true, "File open failed !!"},
        {"", "taken.TXT", 2, true, "Failed to create file !!\n\nFile already exists !!"},
        {"missing", "out.TXT", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        services.messages.clear();
        bool stillShown = false;
        // The script runs inside start(), while the dialog is modal, so it must be registered
        // first. The locals it captures by reference are still alive then.
        services.onModal("PropertiesDlg", [&](forms::Form& f) {
            auto& dlg = static_cast<PropertiesDlg&>(f);
            retype(dlg, dlg.txtDirectory, (dir / c.folder).string());
            retype(dlg, dlg.txtFileName, c.file);
            forms::test::choose(dlg.cmbFileMode, c.mode);
            if ((dlg.chkMessages.Value() == 1) != c.messages) forms::test::click(dlg.chkMessages);
            forms::test::click(dlg.cmdStart);
            // Read between the two clicks: a refused Start must leave the dialog up, and the
            // Cancel that follows closes it so that start() can return false.
            stillShown = dlg.Visible();
            forms::test::click(dlg.cmdCancel);
        });
        app = std::make_unique<ostrel::App>(ostrel::AppConfig{dir.path(), {}, {}, nullptr});
        EXPECT_FALSE(app->start());
        EXPECT_TRUE(stillShown);
        if (c.shown) {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0].request.prompt, c.shown);
            EXPECT_EQ(services.messages[0].request.title, "WLAN Reading (V1.00)");
            EXPECT_EQ(services.messages[0].request.icon, forms::mb::Exclamation);
        } else {
            EXPECT_TRUE(services.messages.empty());
        }
        // A refused start writes no settings file, and mode 2 leaves the bytes of the existing
        // file as they were.
        EXPECT_FALSE(fs::exists(dir / "Ostrel.ini"));
        EXPECT_EQ(readText(dir / "taken.TXT"), "earlier data\r\n");
    }
}

TEST_F(PropertiesStart, StartOpensTheFileAndRewritesTheSettingsFile) {
    const quint16 port = app_tests::freePort();
    services.onModal("PropertiesDlg", [&](forms::Form& f) {
        auto& dlg = static_cast<PropertiesDlg&>(f);
        retype(dlg, dlg.txtPort, std::to_string(port));
        retype(dlg, dlg.txtFileName, "scan data.TXT");
        forms::test::choose(dlg.cmbDelimiter, 0);
        forms::test::choose(dlg.cmbDateStyle, 2);
        forms::test::click(dlg.chkStamp);
        forms::test::click(dlg.cmdStart);
    });
    app->start();
    // Four settings are changed here, while the script also chose delimiter 0. That index has to
    // be the default for the comparison to hold.
    Settings expected = ostrel::defaults(dir.str());
    expected.fileName = "scan data.TXT";
    expected.localPort = port;
    expected.dateStyle = 2;
    expected.addStamps = true;
    EXPECT_EQ(app->properties().settings, expected);
    EXPECT_EQ(readText(dir / "Ostrel.ini"), ostrel::toIni(expected));
    EXPECT_TRUE(fs::exists(dir / "scan data.TXT"));
}

TEST_F(PropertiesStart, CancelEndsWithoutAServer) {
    bool ended = false;
    // Set before start(), since the Cancel click ends the program from within that call.
    app->onFinished = [&] { ended = true; };
    services.onModal("PropertiesDlg", [](forms::Form& f) { forms::test::click(static_cast<PropertiesDlg&>(f).cmdCancel); });
    EXPECT_FALSE(app->start());
    EXPECT_TRUE(ended);
    // A cancelled dialog creates no run, so code that uses run() has to expect null.
    EXPECT_EQ(app->run(), nullptr);
    EXPECT_FALSE(app->progress().Visible());
    EXPECT_EQ(services.modalForms, std::vector<std::string>{"PropertiesDlg"});
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(fs::exists(dir / "Ostrel.ini"));
}

TEST_F(PropertiesStart, ClosingTheDialogByItsFrameIsCancel) {
    // No script: the runner closes the dialog by its frame.
    EXPECT_FALSE(app->start());
    EXPECT_TRUE(app->finished());
    EXPECT_EQ(app->run(), nullptr);
}

} // namespace
